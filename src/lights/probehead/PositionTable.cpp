/*
 * Keeps the probe head's orientation rows in an SQLite table and hands them out as HeadRow values.
 * The constructor opens or creates the file and checks it before any row is read. Row queries
 * share one column list and go through ReadRow, which turns unusable numbers into empty optionals.
 * Store finds its row by angles, ClearRow and Edit find theirs by rowid, and all three then write
 * by rowid. The two clearing operations delete and insert rows inside a transaction, so rowids
 * held from before may no longer fit.
 */
#include "lights/probehead/PositionTable.h"

#include "lights/probehead/HeadProtocol.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

#include <array>
#include <cmath>
#include <set>

namespace lights::probehead {

namespace b = platform::basic;
using platform::db::DbError;

namespace {

// The table as it is created, and its 735 rows: probe numbers 1..735 in the
// order A ascending, B ascending within A; no offsets until calibrated.
constexpr const char* kLayout = R"sql(
CREATE TABLE Ph10sr(ProbeNo integer,Anglea Single,Angleb Single,X Single,Y Single,Z Single,d single,CREATEdATE DATE,CREATETIME TIME,remark Text(30));
WITH RECURSIVE i(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM i WHERE v < 14),
               w(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM w WHERE v < 48)
INSERT INTO Ph10sr(ProbeNo, Anglea, Angleb, CREATEdATE, CREATETIME, remark)
SELECT i.v * 49 + w.v + 1, 7.5 * i.v, 7.5 * w.v - 180, date('now', 'localtime'),
       time('now', 'localtime'), 'Explame Text33'
FROM i, w ORDER BY i.v, w.v;
)sql";

// The order fixes the column numbers in ReadRow: rowid is 0, ProbeNo 1, remark 10. A column added
// or moved here must be moved there too.
constexpr const char* kColumns =
    "rowid, ProbeNo, Anglea, Angleb, X, Y, Z, d, CREATEdATE, CREATETIME, remark";

// Equals the Text(30) of the table. SQLite does not enforce a declared length, so Store and Edit
// apply it themselves.
constexpr int kRemarkLength = 30;

// NULL and a value refused for kCoordinateRange both come back empty, so a caller cannot tell a
// field never set from an unusable one.
std::optional<double> Number(platform::db::Statement& st, int column) {
    if (st.IsNull(column)) return std::nullopt;
    return b::CheckedDouble(st.ColumnDouble(column), b::kCoordinateRange);
}

HeadRow ReadRow(platform::db::Statement& st) {
    HeadRow r;
    r.rowid = st.ColumnInt(0);
    if (const auto n = Number(st, 1)) r.ProbeNo = b::CheckedInt16(*n);
    r.Anglea = Number(st, 2);
    r.Angleb = Number(st, 3);
    r.X = Number(st, 4);
    r.Y = Number(st, 5);
    r.Z = Number(st, 6);
    r.d = Number(st, 7);
    // A negative diameter is dropped, which also makes Calibrated() false for the row even when X,
    // Y and Z are there.
    if (r.d && *r.d < 0) r.d.reset();
    r.CreateDate = st.IsNull(8) ? "" : st.ColumnText(8);
    r.CreateTime = st.IsNull(9) ? "" : st.ColumnText(9);
    r.Remark = st.IsNull(10) ? "" : st.ColumnText(10);
    return r;
}

// The table and its fields must be there (names without regard to case).
void CheckLayout(platform::db::Database& db) {
    auto st = db.Prepare("SELECT name FROM pragma_table_info('Ph10sr')");
    std::set<std::string> names;
    while (st.Step())
        names.insert(b::UCase(st.ColumnText(0)));
    for (const char* f :
         {"PROBENO", "ANGLEA", "ANGLEB", "X", "Y", "Z", "D", "CREATEDATE", "CREATETIME", "REMARK"})
        if (!names.count(f))
            throw DbError(26, "the probe-head position table " + db.file().string() +
                                  " holds no table Ph10sr with the field " + f);
}

} // namespace

std::vector<std::pair<double, double>> Orientations() {
    std::vector<std::pair<double, double>> all;
    // The loops nest as the INSERT in kLayout does, w running fastest, so the pair at index i * 49
    // + w belongs to probe number i * 49 + w + 1. For i = 1 and w = 24 that is index 73 and probe
    // number 74.
    for (int i = 0; i <= 14; ++i)
        for (int w = 0; w <= 48; ++w)
            all.emplace_back(kStep * i, kStep * w - 180);
    return all;
}

PositionTable::PositionTable(const std::filesystem::path& file, bool* created)
    : db_([&] {
          std::error_code ec;
          // Asked before Open, which creates a missing file; afterwards the answer would be lost.
          // The caller's flag is set even when Open or a later check throws.
          const bool fresh = !std::filesystem::exists(file, ec);
          if (created) *created = fresh;
          return platform::db::Database::Open(file, kLayout);
      }()) {
    db_.CheckIntact("the probe-head position table");
    CheckLayout(db_);
}

std::vector<HeadRow> PositionTable::Rows(RowOrder order) {
    // The ORDER BY clause of each order, in the order of RowOrder.
    static constexpr const char* kOrderBy[] = {
        "CREATEdATE, rowid",                  // CreateDate
        "ProbeNo, rowid",                     // ProbeNoAsc
        "ProbeNo DESC, rowid",                // ProbeNoDesc
        "CREATEdATE, CREATETIME, rowid",      // DateAsc
        "CREATEdATE DESC, CREATETIME, rowid", // DateDesc
    };
    // The enum value is the index, so a new RowOrder needs its clause at the same place. The
    // closing rowid in each clause settles ties, and SQLite sorts NULL lowest, so rows without a
    // probe number come first ascending and last descending.
    const char* by = kOrderBy[static_cast<size_t>(order)];
    auto st = db_.Prepare(std::string("SELECT ") + kColumns + " FROM Ph10sr ORDER BY " + by);
    std::vector<HeadRow> rows;
    while (st.Step())
        rows.push_back(ReadRow(st));
    return rows;
}

// Angles match within 1e-4, so 7.50005 finds the row at 7.5 and 7.6 does not. A row with a NULL
// angle never matches, because the comparison gives NULL. Among duplicates the lowest rowid wins.
std::optional<HeadRow> PositionTable::Find(double a, double bAngle) {
    if (!std::isfinite(a) || !std::isfinite(bAngle)) return std::nullopt;
    // Stored as 32-bit values; the head's angles are exact in them.
    auto st = db_.Prepare(std::string("SELECT ") + kColumns +
                          " FROM Ph10sr WHERE abs(Angleb - ?1) < 1e-4 AND abs(Anglea - ?2) < 1e-4"
                          " ORDER BY rowid LIMIT 1");
    // Parameter 1 is the rotation and 2 the tilt, the reverse of the argument order.
    st.Bind(1, bAngle).Bind(2, a);
    if (!st.Step()) return std::nullopt;
    return ReadRow(st);
}

std::optional<HeadRow> PositionTable::FindProbeNo(int probeNo) {
    auto st = db_.Prepare(std::string("SELECT ") + kColumns +
                          " FROM Ph10sr WHERE ProbeNo = ?1 ORDER BY ProbeNo, rowid LIMIT 1");
    st.Bind(1, probeNo);
    if (!st.Step()) return std::nullopt;
    return ReadRow(st);
}

std::optional<HeadRow> PositionTable::Row(int64_t rowid) {
    auto st = db_.Prepare(std::string("SELECT ") + kColumns + " FROM Ph10sr WHERE rowid = ?1");
    st.Bind(1, rowid);
    if (!st.Step()) return std::nullopt;
    return ReadRow(st);
}

bool PositionTable::Store(double a, double bAngle, double x, double y, double z, double d,
                          const std::string& remark, const std::string& date,
                          const std::string& time) {
    // The row and all four numbers are checked before the UPDATE, so a refused call leaves the
    // table as it was. The probe number and the angles are not touched.
    const auto row = Find(a, bAngle);
    if (!row) return false;
    for (double v : {x, y, z, d})
        if (!b::CheckedDouble(v, b::kCoordinateRange)) return false;
    auto st = db_.Prepare("UPDATE Ph10sr SET X = ?2, Y = ?3, Z = ?4, d = ?5, CREATEdATE = ?6, "
                          "CREATETIME = ?7, remark = ?8 WHERE rowid = ?1");
    st.Bind(1, row->rowid).Bind(2, x).Bind(3, y).Bind(4, z).Bind(5, d).Bind(6, date);
    st.Bind(7, time).Bind(8, b::Left(remark, kRemarkLength));
    st.Run();
    return db_.Changes() == 1;
}

bool PositionTable::ClearRow(int64_t rowid) {
    // The angles must be read before the DELETE, since the new row is built from them. SQLite
    // gives that row a rowid one above the highest left: clearing rowid 5 of 735 brings it back as
    // 736.
    const auto row = Row(rowid);
    if (!row) return false;
    platform::db::Transaction tx(db_);
    auto del = db_.Prepare("DELETE FROM Ph10sr WHERE rowid = ?1");
    del.Bind(1, rowid);
    del.Run();
    auto add = db_.Prepare("INSERT INTO Ph10sr(Anglea, Angleb) VALUES(?1, ?2)");
    // A missing angle is written back as NULL, not as 0, which would be a real orientation.
    if (row->Anglea)
        add.Bind(1, *row->Anglea);
    else
        add.BindNull(1);
    if (row->Angleb)
        add.Bind(2, *row->Angleb);
    else
        add.BindNull(2);
    add.Run();
    tx.Commit();
    return true;
}

void PositionTable::ClearAll() {
    platform::db::Transaction tx(db_);
    db_.Prepare("DELETE FROM Ph10sr").Run();
    // One statement serves all 735 inserts; it must be reset after each run before it can take new
    // values.
    auto add = db_.Prepare("INSERT INTO Ph10sr(Anglea, Angleb) VALUES(?1, ?2)");
    for (const auto& [a, bAngle] : Orientations()) {
        add.Bind(1, a).Bind(2, bAngle);
        add.Run();
        add.Reset();
    }
    tx.Commit();
}

EditResult PositionTable::Edit(int64_t rowid, Field field, const std::string& text) {
    const auto row = Row(rowid);
    if (!row) return EditResult::Kept;
    const std::string t = b::Trim(text);
    // The column name is joined into the SQL text, so it must stay one of the literals in the
    // switch below; only the value is bound.
    auto set = [&](const char* column, auto value) {
        auto st =
            db_.Prepare(std::string("UPDATE Ph10sr SET ") + column + " = ?2 WHERE rowid = ?1");
        st.Bind(1, rowid).Bind(2, value);
        st.Run();
        return EditResult::Stored;
    };
    switch (field) {
    case Field::ProbeNo: {
        if (t.empty()) return EditResult::Beep;
        // A whole number 1..32767; one beyond a double ("1E999") is no number.
        const auto v = b::NumberChecked(t, '.', {1, 32767});
        // The range is checked by NumberChecked and the fraction here: "12" passes, "12.5" does
        // not.
        if (!v || *v != std::floor(*v)) return EditResult::NotANumber;
        const int16_t n = static_cast<int16_t>(*v);
        if (FindProbeNo(n)) return EditResult::Taken;
        return set("ProbeNo", static_cast<int>(n));
    }
    case Field::Anglea:
    case Field::Angleb: {
        const bool isA = field == Field::Anglea;
        // An angle can be filled in once but not changed. This test precedes the one for empty
        // text, so emptying a filled angle gives Kept, not Beep.
        if ((isA ? row->Anglea : row->Angleb).has_value()) return EditResult::Kept;
        if (t.empty()) return EditResult::Beep;
        const auto v = AngleValue(t, isA);
        if (!v) return EditResult::NotANumber;
        return set(isA ? "Anglea" : "Angleb", *v);
    }
    case Field::CreateDate:
    case Field::CreateTime: {
        const bool date = field == Field::CreateDate;
        if (!(date ? row->CreateDate : row->CreateTime).empty()) return EditResult::Kept;
        if (t.empty()) return EditResult::Beep;
        return set(date ? "CREATEdATE" : "CREATETIME", b::Left(t, kRemarkLength));
    }
    case Field::D: {
        // Unlike the other numbers, d may be emptied; the row then no longer counts as calibrated.
        if (t.empty()) {
            auto st = db_.Prepare("UPDATE Ph10sr SET d = NULL WHERE rowid = ?1");
            st.Bind(1, rowid);
            st.Run();
            return EditResult::Stored;
        }
        const auto v = b::NumberChecked(t, '.', {0, 1000});
        if (!v) return EditResult::NotANumber;
        return set("d", *v);
    }
    case Field::Remark:
        // The untrimmed text is measured because it is stored untrimmed. A remark of 31 characters
        // is refused here, whereas Store cuts it to 30.
        if (b::Len(text) > static_cast<size_t>(kRemarkLength)) return EditResult::Beep;
        return set("remark", text);
    }
    return EditResult::Kept;
}

} // namespace lights::probehead
