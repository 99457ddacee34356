// Element memory: any bytes as Elemmemo.db. The open either refuses the file
// (a database error) or gives a memory whose rows 1..1000 read and write.
#include "kernel/ElementMemory.h"
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& home = fuzz::ScratchHome();
    const auto file = home / "Elemmemo.db";
    std::error_code ec;
    for (const char* extra : {"Elemmemo.db-journal", "Elemmemo.db-wal", "Elemmemo.db-shm"})
        std::filesystem::remove(home / extra, ec);
    if (!platform::files::ReplaceFile(file, fuzz::Bytes(data, size))) std::abort();
    try {
        kernel::ElementMemory memo(file);
        for (int16_t no : {int16_t(1), int16_t(17), int16_t(1000)}) {
            auto row = memo.Read(no);
            FUZZ_CHECK(row.has_value());
        }
        kernel::ElemMemoRecord rec;
        rec.ADDRESSNO = 17;
        rec.Symbol = "CI";
        rec.D[0] = 1.5f;
        if (memo.Write(rec)) {
            auto row = memo.Read(17);
            FUZZ_CHECK(row && row->Symbol == "CI" && row->D[0] == 1.5f);
        }
    } catch (const platform::db::DbError&) {
    }
    return 0;
}
