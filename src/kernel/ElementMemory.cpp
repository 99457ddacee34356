#include "kernel/ElementMemory.h"

#include <exception>

#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/files/Files.h"
#include "programlines/ProgramLines.h"

namespace kernel {

namespace {

using platform::basic::kMmPerInch;

// Both tables, every element number's row, and nothing that an existing file
// already has: run at every open, so a file that lost rows gets them back.
constexpr const char* kLayout = R"sql(
CREATE TABLE IF NOT EXISTS ELEMMEMO (
    ADDRESSNO INTEGER, NAME TEXT, Symbol TEXT,
    D1 REAL, D2 REAL, D3 REAL, D4 REAL, D5 REAL, D6 REAL,
    D7 REAL, D8 REAL, D9 REAL, D10 REAL, D11 REAL, D12 REAL);
CREATE INDEX IF NOT EXISTS ELEMMEMO_ADDRESSNO ON ELEMMEMO (ADDRESSNO);
CREATE TABLE IF NOT EXISTS SPLINE (
    SegmentNo INTEGER, PointNo INTEGER, PointX REAL, PointY REAL, PointZ REAL);
CREATE INDEX IF NOT EXISTS SPLINE_SegmentNo ON SPLINE (SegmentNo);
CREATE INDEX IF NOT EXISTS SPLINE_SegmentPoint ON SPLINE (SegmentNo, PointNo);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000)
INSERT INTO ELEMMEMO (ADDRESSNO, NAME, Symbol, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12)
SELECT x, '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM n
WHERE NOT EXISTS (SELECT 1 FROM ELEMMEMO WHERE ADDRESSNO = n.x);
)sql";

// The first row carrying the number, as the lookup by "ADDRESSNO =" found it.
constexpr const char* kFindRow =
    "SELECT rowid FROM ELEMMEMO WHERE ADDRESSNO = ?1 ORDER BY rowid LIMIT 1";

// SQLite's "not found" code, used when the number has no row.
constexpr int kNoRowCode = 12;

std::optional<int64_t> FindRow(platform::db::Database& db, int16_t no) {
    auto q = db.Prepare(kFindRow);
    q.Bind(1, static_cast<int64_t>(no));
    if (!q.Step()) return std::nullopt;
    return q.ColumnInt(0);
}

// Writes Symbol and the named D fields (1-based, ascending) of the row found
// for `no`. Throws DbError; a missing row throws too, so a transaction around
// several writes is undone as a whole.
void UpdateFields(platform::db::Database& db, int16_t no, const std::string& symbol,
                  const std::array<float, 12>& d, int firstD, int lastD) {
    auto row = FindRow(db, no);
    if (!row)
        throw platform::db::DbError(kNoRowCode, "element number " + std::to_string(no) +
                                                    " has no row in table ELEMMEMO");
    std::string sql = "UPDATE ELEMMEMO SET Symbol = ?1";
    for (int i = firstD; i <= lastD; ++i)
        sql += ", D" + std::to_string(i) + " = ?" + std::to_string(i - firstD + 2);
    sql += " WHERE rowid = ?" + std::to_string(lastD - firstD + 3);
    auto up = db.Prepare(sql);
    up.Bind(1, symbol);
    for (int i = firstD; i <= lastD; ++i)
        up.Bind(i - firstD + 2, d[i - 1]);
    up.Bind(lastD - firstD + 3, *row);
    up.Run();
}

} // namespace

// ---- the database -----------------------------------------------------------

std::filesystem::path ElementMemory::DefaultFile() {
    return platform::files::ProgramFolder() / "Elemmemo.db";
}

ElementMemory::ElementMemory(const std::filesystem::path& file)
    : db_(platform::db::Database::OpenOwn(file, kLayout, "the element memory")) {
    // OpenOwn set a damaged file aside; one damaged since is refused as it
    // is, before anything is written to it.
    db_.CheckIntact("the element memory");
    // An existing file: make sure the tables and every row are there.
    platform::db::Transaction tx(db_);
    db_.ExecFixed(kLayout);
    tx.Commit();
}

ElementMemory::~ElementMemory() {
    try {
        Flush();
    } catch (const std::exception&) {
        // Closing: nobody is left to tell; the file keeps what it had.
    }
}

void ElementMemory::Queue() {
    if (Queued() == 1 && OnQueued) OnQueued();
    if (Queued() >= kQueueRows) Flush();
}

void ElementMemory::QueueWrite(const ElemMemoRecord& rec) {
    rows_.push_back(rec);
    Queue();
}

int64_t ElementMemory::QueueCurvePoint(int16_t no, double x, double y, double z) {
    int64_t pointNo = 0;
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        if (it->no == no) {
            pointNo = it->pointNo;
            break;
        }
    if (pointNo == 0) {
        // The index on (SegmentNo, PointNo) makes this a lookup.
        auto last =
            db_.Prepare("SELECT COALESCE(MAX(PointNo), 0) FROM SPLINE WHERE SegmentNo = ?1");
        last.Bind(1, static_cast<int64_t>(no));
        pointNo = last.Step() ? last.ColumnInt(0) : 0;
    }
    points_.push_back({no, pointNo + 1, x, y, z});
    Queue();
    return pointNo + 1;
}

void ElementMemory::Flush() {
    if (points_.empty() && rows_.empty()) return;
    std::vector<QueuedPoint> points = std::move(points_);
    std::vector<ElemMemoRecord> rows = std::move(rows_);
    points_.clear();
    rows_.clear();
    platform::db::Transaction tx(db_);
    if (!points.empty()) {
        auto insert = db_.Prepare("INSERT INTO SPLINE (SegmentNo, PointNo, PointX, PointY, PointZ) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)");
        for (const QueuedPoint& p : points) {
            insert.Reset();
            insert.Bind(1, static_cast<int64_t>(p.no))
                .Bind(2, p.pointNo)
                .Bind(3, p.x)
                .Bind(4, p.y)
                .Bind(5, p.z)
                .Run();
        }
    }
    for (const ElemMemoRecord& rec : rows)
        if (FindRow(db_, rec.ADDRESSNO)) UpdateFields(db_, rec.ADDRESSNO, rec.Symbol, rec.D, 1, 12);
    tx.Commit();
}

std::optional<ElemMemoRecord> ElementMemory::Read(int16_t no) {
    Flush();
    auto q = db_.Prepare(
        "SELECT ADDRESSNO, NAME, Symbol, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12 "
        "FROM ELEMMEMO WHERE ADDRESSNO = ?1 ORDER BY rowid LIMIT 1");
    q.Bind(1, static_cast<int64_t>(no));
    if (!q.Step()) return std::nullopt;
    ElemMemoRecord rec;
    rec.ADDRESSNO = static_cast<int16_t>(q.ColumnInt(0));
    rec.NAME = q.ColumnText(1);
    rec.Symbol = q.ColumnText(2);
    // A value that is not finite or lies beyond any stage position is no
    // element this program stored: the row reads as holding none.
    for (int i = 0; i < 12; ++i) {
        const auto d =
            platform::basic::CheckedFloat(q.ColumnDouble(3 + i), platform::basic::kCoordinateRange);
        if (!d) return std::nullopt;
        rec.D[i] = *d;
    }
    return rec;
}

bool ElementMemory::Write(const ElemMemoRecord& rec) {
    Flush();
    if (!FindRow(db_, rec.ADDRESSNO)) return false;
    UpdateFields(db_, rec.ADDRESSNO, rec.Symbol, rec.D, 1, 12);
    return true;
}

// ---- conversions ------------------------------------------------------------

std::optional<int16_t> ParseElemMemoNo(const std::string& text) {
    return partprogram::ReadStoredElementNumber(text);
}

ElemMemoRecord ElemToMemoRecord(const KernelState& ks, const ElemRecord& rec, int16_t no) {
    ElemRecord mm = rec;
    if (ks.WorkUnitIsInch()) ScaleElemLengths(mm, kMmPerInch, /*curveLengths=*/true);
    ElemMemoRecord row;
    row.ADDRESSNO = no;
    row.Symbol = mm.Type;
    for (int i = 0; i < 12; ++i)
        row.D[i] = mm.V(i + 1);
    return row;
}

ElemRecord MemoRecordToElem(const KernelState& ks, const ElemMemoRecord& row) {
    ElemRecord rec;
    rec.Type = row.Symbol;
    for (int i = 0; i < 12; ++i)
        rec.V(i + 1) = row.D[i];
    if (ks.WorkUnitIsInch())
        ScaleElemLengths(rec, kMmPerInch, /*curveLengths=*/true, /*divide=*/true);
    return rec;
}

// ---- the writers --------------------------------------------------------------

MemoStore SaveElemToMemo(KernelState& ks, ElementMemory& memo, ElemMemoHost& host,
                         int16_t noTeach) {
    // Only whole numbers of existing rows: 0, negatives and 5.5 would find no
    // row or the wrong one.
    const auto no = ParseElemMemoNo(host.MNoText());
    if (!no) return {MemoStore::End::BadNumber};
    const std::string noText = std::to_string(*no);
    if (host.Teaching() && noTeach == 0) host.AddTeachStep(partprogram::WriteMemoLine(noText));

    const ElemMemoRecord row = ElemToMemoRecord(ks, ks.ElemStack[1], *no);
    try {
        platform::db::Transaction tx(memo.db());
        UpdateFields(memo.db(), *no, row.Symbol, row.D, 1, 12);
        tx.Commit();
    } catch (const platform::db::DbError& e) {
        return {MemoStore::End::DbError, *no, e.code(), e.what()};
    }
    host.DrawElemByKind(row.Symbol, *no, row.D, ks.ElemStack[1].Face);
    return {MemoStore::End::Stored, *no};
}

bool SaveCoordToMemo(KernelState& ks, ElementMemory& memo, ElemMemoHost& host, int16_t& flag) {
    try {
        // The three work axes in machine coordinates.
        std::array<std::array<float, 3>, 3> axis{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        for (auto& a : axis)
            WorkToMachDir(ks, a[0], a[1], a[2]);
        const double scale = ks.WorkUnitIsInch() ? kMmPerInch : 1.0;
        const std::array<float, 3> org{static_cast<float>(ks.WcsOrgX * scale),
                                       static_cast<float>(ks.WcsOrgY * scale),
                                       static_cast<float>(ks.WcsOrgZ * scale)};
        auto values = [&](const std::array<float, 3>& a, const std::array<float, 3>& b) {
            std::array<float, 12> d{};
            for (int i = 0; i < 3; ++i) {
                d[i] = org[i];
                d[3 + i] = a[i];
                d[6 + i] = b[i];
            }
            return d;
        };
        const std::array<float, 3> wcsZ{ks.WcsZL, ks.WcsZM, ks.WcsZN};
        const std::array<float, 3> wcsX{ks.WcsXL, ks.WcsXM, ks.WcsXN};

        // One transaction: a failure never leaves half a coordinate system.
        platform::db::Transaction tx(memo.db());
        UpdateFields(memo.db(), 990, "PL", values(wcsZ, wcsX), 1, 9);
        UpdateFields(memo.db(), 991, "PL", values(axis[0], axis[1]), 1, 9);
        UpdateFields(memo.db(), 992, "PL", values(axis[1], axis[2]), 1, 9);
        UpdateFields(memo.db(), 993, "LI", values(axis[0], {}), 1, 6);
        UpdateFields(memo.db(), 994, "LI", values(axis[1], {}), 1, 6);
        UpdateFields(memo.db(), 995, "LI", values(axis[2], {}), 1, 6);
        tx.Commit();
    } catch (const std::exception&) {
        return false;
    }
    host.SetMNoText(std::to_string(kWcsMemoLast));
    host.AfterCoordSaved(flag == 0);
    return true;
}

} // namespace kernel
