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
        // Every row is there; one that holds a value no element can have
        // reads as holding none, never as an infinite or far element.
        for (int16_t no : {int16_t(1), int16_t(17), int16_t(1000)}) {
            auto q = memo.db().Prepare("SELECT count(*) FROM ELEMMEMO WHERE ADDRESSNO = ?1");
            q.Bind(1, static_cast<int64_t>(no));
            FUZZ_CHECK(q.Step() && q.ColumnInt(0) >= 1);
            if (auto row = memo.Read(no))
                for (float d : row->D)
                    FUZZ_CHECK(std::isfinite(d) && std::abs(d) <= 999999);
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
