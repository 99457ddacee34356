#include "coordsys/TipTable.h"

#include <cmath>
#include <string>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace coordsys {
namespace {

constexpr const char* kLayout = R"sql(
CREATE TABLE IF NOT EXISTS TipData (TipNo REAL, X REAL, Y REAL, Z REAL, D REAL);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 30)
INSERT INTO TipData SELECT x, 0, 0, 0, 0 FROM n;
)sql";

// The mark of a row that holds a calibration: added to a file from before
// it with every row marked; laid out in the same making as a new file, so no
// restart finds one without its mark: in a first file only tip 1's row is
// marked (the master tip's offsets of 0 are the machine's own frame), in a
// file that replaces one that could not be read none is.
constexpr const char* kMarkOld =
    "ALTER TABLE TipData ADD COLUMN Calibrated INTEGER NOT NULL DEFAULT 1;";
constexpr const char* kMarkAnew =
    "ALTER TABLE TipData ADD COLUMN Calibrated INTEGER NOT NULL DEFAULT 0;";
constexpr const char* kMarkFirst =
    "ALTER TABLE TipData ADD COLUMN Calibrated INTEGER NOT NULL DEFAULT 0;"
    "UPDATE TipData SET Calibrated = 1 WHERE TipNo = 1;";

bool HasMark(platform::db::Database& db) {
    auto st = db.Prepare("SELECT name FROM pragma_table_info('TipData')");
    while (st.Step())
        if (st.ColumnText(0) == "Calibrated") return true;
    return false;
}

constexpr const char* kRowOf =
    "(SELECT rowid FROM TipData WHERE TipNo = ?1 ORDER BY rowid LIMIT 1)";

namespace b = platform::basic;

// The diameter of a probe tip's row; the camera's row has no tip and holds 0.
b::NumberRange DiameterRange(int tipNo) {
    return tipNo == kOpticalTipNo ? b::NumberRange{0, measuring::kMaxProbeDiameterMm}
                                  : measuring::kProbeDiameterRange;
}

// A field that holds no number reads as 0; one that is not finite or lies
// outside `range` (0 included) refuses its row.
std::optional<double> Field(platform::db::Statement& st, int column,
                            b::NumberRange range = b::kCoordinateRange) {
    return b::CheckedDouble(st.IsNull(column) ? 0.0 : st.ColumnDouble(column), range);
}

constexpr const char* kRowFields =
    "SELECT X, Y, Z, D FROM TipData WHERE TipNo = ?1 ORDER BY rowid LIMIT 1";

} // namespace

TipTable::TipTable(const std::filesystem::path& file, double tipDiameterMm, std::string lostWords)
    : file_(file),
      db_(platform::db::Database::OpenOwn(file, kLayout, "the probe-tip table", &fresh_,
                                          {kMarkAnew, std::move(lostWords), kMarkFirst, true})) {
    db_.CheckIntact("the probe-tip table");
    if (!HasMark(db_)) db_.ExecFixed(kMarkOld);
    if (!fresh_ || !measuring::kProbeDiameterRange.Holds(tipDiameterMm)) return;
    auto st = db_.Prepare("UPDATE TipData SET D = ?1 WHERE TipNo < 30");
    st.Bind(1, tipDiameterMm);
    st.Run();
}

std::optional<int> TipTable::TipNumber(std::string_view text) {
    const std::string t = platform::basic::Trim(text);
    const auto v = platform::basic::NumberChecked(t, '.', {1, 32767});
    if (!v || *v != std::floor(*v)) return std::nullopt;
    const int n = static_cast<int>(*v);
    auto st = db_.Prepare("SELECT 1 FROM TipData WHERE TipNo = ?1 LIMIT 1");
    st.Bind(1, n);
    if (!st.Step()) return std::nullopt;
    return n;
}

std::optional<TipRow> TipTable::Row(int tipNo) {
    auto st = db_.Prepare(kRowFields);
    st.Bind(1, tipNo);
    if (!st.Step()) return std::nullopt;
    const auto x = Field(st, 0), y = Field(st, 1), z = Field(st, 2),
               d = Field(st, 3, DiameterRange(tipNo));
    if (!x || !y || !z || !d) return std::nullopt;
    return TipRow{*x, *y, *z, *d};
}

std::string TipTable::RowFault(int tipNo) {
    auto st = db_.Prepare(kRowFields);
    st.Bind(1, tipNo);
    if (!st.Step()) return {};
    const char* names[4] = {"X", "Y", "Z", "D"};
    for (int c = 0; c < 4; ++c)
        if (!Field(st, c, c == 3 ? DiameterRange(tipNo) : b::kCoordinateRange))
            return std::string(names[c]) + " = " + b::CStr(st.ColumnDouble(c));
    return {};
}

bool TipTable::Calibrated(int tipNo) {
    auto st = db_.Prepare("SELECT Calibrated FROM TipData WHERE TipNo = ?1 ORDER BY rowid LIMIT 1");
    st.Bind(1, tipNo);
    return !st.Step() || st.ColumnInt(0) != 0;
}

bool TipTable::Put(int tipNo, const TipRow& r) {
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z) || !std::isfinite(r.D))
        return false;
    auto st = db_.Prepare(std::string("UPDATE TipData SET X = ?2, Y = ?3, Z = ?4, D = ?5, "
                                      "Calibrated = 1 WHERE rowid = ") +
                          kRowOf);
    st.Bind(1, tipNo).Bind(2, r.X).Bind(3, r.Y).Bind(4, r.Z).Bind(5, r.D);
    st.Run();
    return db_.Changes() == 1;
}

bool TipTable::PutDiameter(int tipNo, double d) {
    if (!std::isfinite(d)) return false;
    auto st = db_.Prepare(std::string("UPDATE TipData SET D = ?2 WHERE rowid = ") + kRowOf);
    st.Bind(1, tipNo).Bind(2, d);
    st.Run();
    return db_.Changes() == 1;
}

} // namespace coordsys
