#include "coordsys/CoordTable.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "programlines/ProgramLines.h"

namespace coordsys {
namespace {

using platform::basic::kMmPerInch;

// The rows are laid out in the machine system. The layout is the one files
// have always had (a file without one of its fields is set aside); the mark
// of a stored row is added to every file, new or old, once it is open.
constexpr const char* kLayout = R"sql(
CREATE TABLE IF NOT EXISTS Coord (
    ADDRESSNO REAL, OrgX REAL, OrgY REAL, OrgZ REAL,
    ML REAL, MM REAL, MN REAL, ML1 REAL, MM1 REAL, MN1 REAL);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20)
INSERT INTO Coord SELECT x, 0, 0, 0, 0, 0, 1, 1, 0, 0 FROM n;
)sql";

// The mark added: a row that differs from the machine system the file was
// laid out in was written by a store (in a new file, none).
constexpr const char* kMarkStoredRows = R"sql(
BEGIN IMMEDIATE;
ALTER TABLE Coord ADD COLUMN Stored INTEGER NOT NULL DEFAULT 0;
UPDATE Coord SET Stored = 1 WHERE NOT (
    OrgX IS 0 AND OrgY IS 0 AND OrgZ IS 0 AND ML IS 0 AND MM IS 0 AND MN IS 1 AND
    ML1 IS 1 AND MM1 IS 0 AND MN1 IS 0);
COMMIT;
)sql";

constexpr const char* kFindRow =
    "SELECT rowid, OrgX, OrgY, OrgZ, ML, MM, MN, ML1, MM1, MN1 FROM Coord "
    "WHERE ADDRESSNO = ?1 ORDER BY rowid LIMIT 1";

constexpr const char* kRowStored =
    "SELECT Stored FROM Coord WHERE ADDRESSNO = ?1 ORDER BY rowid LIMIT 1";

bool HasStoredColumn(platform::db::Database& db) {
    auto st = db.Prepare("SELECT name FROM pragma_table_info('Coord')");
    while (st.Step())
        if (st.ColumnText(0) == "Stored") return true;
    return false;
}

} // namespace

CoordTable::CoordTable(const std::filesystem::path& file)
    : db_(platform::db::Database::OpenOwn(file, kLayout, "the coordinate-system store")) {
    db_.CheckIntact("the coordinate-system store");
    if (!HasStoredColumn(db_)) db_.ExecFixed(kMarkStoredRows);
}

AddressCheck CoordTable::Check(std::string_view text, bool store, double& address) {
    const std::string trimmed = platform::basic::Trim(text);
    if (trimmed.empty() || !platform::basic::IsNumeric(trimmed)) return AddressCheck::NotNumeric;
    const auto typed = platform::basic::NumberChecked(trimmed);
    if (!typed) return AddressCheck::TooLarge; // beyond every number
    address = *typed;
    if (address <= 0) return AddressCheck::NotNumeric;
    constexpr double last = partprogram::kLastStoreAddress;
    if (store ? address > last : address >= last) return AddressCheck::TooLarge;
    if (!Row(address)) return AddressCheck::NoRow;
    if (!store && !Stored(address)) return AddressCheck::NotStored;
    return AddressCheck::Valid;
}

bool CoordTable::Stored(double address) {
    auto st = db_.Prepare(kRowStored);
    st.Bind(1, address);
    return st.Step() && st.ColumnInt(0) != 0;
}

std::optional<Frame> CoordTable::Row(double address) {
    auto st = db_.Prepare(kFindRow);
    st.Bind(1, address);
    if (!st.Step()) return std::nullopt;
    // A value that is not finite or lies beyond any stage position reads as
    // NaN, which the recall refuses as a damaged row.
    std::array<float, 9> v{};
    for (int c = 1; c <= 9; ++c)
        v[static_cast<size_t>(c - 1)] =
            platform::basic::CheckedFloat(st.ColumnDouble(c), platform::basic::kCoordinateRange)
                .value_or(std::numeric_limits<float>::quiet_NaN());
    return Frame{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
}

AddressCheck CoordTable::Store(std::string_view text, const Frame& fr, bool heldInInch) {
    double address = 0;
    const AddressCheck c = Check(text, true, address);
    if (c != AddressCheck::Valid) return c;
    const double k = heldInInch ? kMmPerInch : 1.0;
    auto st = db_.Prepare(
        "UPDATE Coord SET OrgX = ?1, OrgY = ?2, OrgZ = ?3, ML = ?4, MM = ?5, MN = ?6, "
        "ML1 = ?7, MM1 = ?8, MN1 = ?9, Stored = 1 WHERE rowid = (SELECT rowid FROM Coord "
        "WHERE ADDRESSNO = ?10 ORDER BY rowid LIMIT 1)");
    st.Bind(1, fr.OrgX * k).Bind(2, fr.OrgY * k).Bind(3, fr.OrgZ * k);
    st.Bind(4, fr.ZL).Bind(5, fr.ZM).Bind(6, fr.ZN);
    st.Bind(7, fr.XL).Bind(8, fr.XM).Bind(9, fr.XN);
    st.Bind(10, address);
    st.Run();
    return AddressCheck::Valid;
}

AddressCheck CoordTable::Recall(std::string_view text, Frame& f, bool heldInInch) {
    double address = 0;
    const AddressCheck c = Check(text, false, address);
    if (c != AddressCheck::Valid) return c;
    auto row = Row(address);
    if (!row) return AddressCheck::NoRow;
    const double zz =
        double(row->ZL) * row->ZL + double(row->ZM) * row->ZM + double(row->ZN) * row->ZN;
    const double xx =
        double(row->XL) * row->XL + double(row->XM) * row->XM + double(row->XN) * row->XN;
    const double zx =
        double(row->ZL) * row->XL + double(row->ZM) * row->XM + double(row->ZN) * row->XN;
    if (!(std::fabs(zz - 1) < 1e-4 && std::fabs(xx - 1) < 1e-4 && std::fabs(zx) < 1e-4) ||
        !std::isfinite(row->OrgX) || !std::isfinite(row->OrgY) || !std::isfinite(row->OrgZ))
        return AddressCheck::BadRow;
    if (heldInInch) {
        row->OrgX = static_cast<float>(row->OrgX / kMmPerInch);
        row->OrgY = static_cast<float>(row->OrgY / kMmPerInch);
        row->OrgZ = static_cast<float>(row->OrgZ / kMmPerInch);
    }
    f = *row;
    return AddressCheck::Valid;
}

} // namespace coordsys
