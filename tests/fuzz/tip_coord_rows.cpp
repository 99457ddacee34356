// Probe-tip and coordinate-system stores: any bytes as TIPDATA.db or Coord.db
// (the first byte chooses). The open refuses the file (a database error) or
// every row that is read, every tip that loads and every system that is
// recalled holds finite values within the stage's reach.
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "coordsys/CoordTable.h"
#include "coordsys/TipTable.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"

#include <cmath>
#include <string>

namespace {
bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= 999999;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool tips = data[0] & 1;
    const auto& home = fuzz::ScratchHome();
    const auto file = home / (tips ? "TIPDATA.db" : "Coord.db");
    std::error_code ec;
    for (const char* extra : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(file.string() + extra, ec);
    if (!platform::files::ReplaceFile(file, fuzz::Bytes(data + 1, size - 1))) std::abort();
    try {
        if (tips) {
            coordsys::TipTable table(file, 2);
            for (int no : {1, 2, 29, 30}) {
                if (const auto row = table.Row(no)) {
                    FUZZ_CHECK(WithinReach(row->X) && WithinReach(row->Y) && WithinReach(row->Z));
                    // A probe tip has a size; the camera's row may hold none.
                    FUZZ_CHECK(WithinReach(row->D) && (no == 30 ? row->D >= 0 : row->D > 0));
                }
            }
            table.TipNumber("1");
        } else {
            coordsys::CoordTable table(file);
            for (const char* address : {"1", "2", "19"}) {
                coordsys::Frame f;
                if (table.Recall(address, f, true) == coordsys::AddressCheck::Valid)
                    for (float v : {f.OrgX, f.OrgY, f.OrgZ, f.ZL, f.ZM, f.ZN, f.XL, f.XM, f.XN})
                        FUZZ_CHECK(WithinReach(v));
            }
        }
    } catch (const platform::db::DbError&) {
    }
    return 0;
}
