/*
 * Keeps the marks in an SQLite file that is opened on first use and held open from then on. Each
 * public operation hands its SQL as a lambda to Run, which asks Db for the connection and turns a
 * DbError into false by way of Fail. Db takes over an existing file only after an integrity check
 * and a look at its columns. Rows are looked up by num but told apart by rowid, and numbers read
 * back are brought into range before the caller sees them.
 */
#include "marks/MarkDatabase.h"

#include "platform/db/Database.h"
#include "platform/files/Files.h"

#include <climits>
#include <cmath>
#include <set>
#include <system_error>

namespace marks {

using platform::db::Database;
using platform::db::DbError;
using platform::db::Statement;

namespace {

// num carries no unique constraint, so two rows may share a number; the statements that change or
// delete one mark pick a single rowid for that reason. Top and Left are quoted because LEFT is an
// SQL keyword.
constexpr const char* kLayout = R"sql(
CREATE TABLE markword(num INTEGER, FontColor INTEGER, FontName TEXT, FontBold INTEGER, FontItalic INTEGER, FontSize REAL, caption TEXT, "Top" REAL, "Left" REAL);
CREATE TABLE markline(num INTEGER, LineColor INTEGER, LineType INTEGER, LineSize INTEGER, pt1x REAL, pt1y REAL, pt2x REAL, pt2y REAL);
CREATE TABLE markrect(num INTEGER, LineColor INTEGER, LineType INTEGER, LineSize INTEGER, pt1x REAL, pt1y REAL, pt2x REAL, pt2y REAL);
CREATE TABLE markdis(num INTEGER, LineColor INTEGER, LineType INTEGER, LineSize INTEGER, pt1x REAL, pt1y REAL, pt2x REAL, pt2y REAL);
)sql";

// Table names are fixed texts, never taken from input.
const char* TableName(MarkTable t) {
    switch (t) {
    case MarkTable::Word:
        return "markword";
    case MarkTable::Line:
        return "markline";
    case MarkTable::Rect:
        return "markrect";
    case MarkTable::Dist:
        break;
    }
    return "markdis";
}

// Names are compared in upper case, so the file's own spelling doesn't matter, and extra columns
// pass. A missing table yields no names and fails at its first field in sorted order: without
// markword the message names CAPTION.
void CheckLayout(Database& db) {
    const struct {
        const char* table;
        std::set<std::string> fields;
    } wanted[] = {
        {"markword",
         {"NUM", "FONTCOLOR", "FONTNAME", "FONTBOLD", "FONTITALIC", "FONTSIZE", "CAPTION", "TOP",
          "LEFT"}},
        {"markline", {"NUM", "LINECOLOR", "LINETYPE", "LINESIZE", "PT1X", "PT1Y", "PT2X", "PT2Y"}},
        {"markrect", {"NUM", "LINECOLOR", "LINETYPE", "LINESIZE", "PT1X", "PT1Y", "PT2X", "PT2Y"}},
        {"markdis", {"NUM", "LINECOLOR", "LINETYPE", "LINESIZE", "PT1X", "PT1Y", "PT2X", "PT2Y"}},
    };
    for (const auto& w : wanted) {
        Statement st = db.Prepare("SELECT upper(name) FROM pragma_table_info(?1)");
        st.Bind(1, w.table);
        std::set<std::string> names;
        while (st.Step())
            names.insert(st.ColumnText(0));
        for (const std::string& f : w.fields)
            if (!names.count(f))
                throw DbError(26,
                              std::string("it holds no table ") + w.table + " with the field " + f);
    }
}

// NaN, infinities and magnitudes of 1e7 or more read as 0, so a spoilt row can't put wild
// coordinates into the drawing: -250.5 stays, 12345678 becomes 0.
float Single(const Statement& st, int column) {
    const double v = st.ColumnDouble(column);
    return std::isfinite(v) && std::abs(v) < 1e7 ? static_cast<float>(v) : 0.0f;
}

// A shape's seven columns, LineColor to pt2y, bound from parameter `first` on.
Statement& BindShape(Statement& st, int first, const MarkRecord& m) {
    // The order must match both statements that use it. AddShape starts at 2, behind num, and
    // fills ?2 to ?8; ChangeShape starts at 1 and fills ?1 to ?7, which leaves ?8 for num.
    return st.Bind(first, m.LineColor)
        .Bind(first + 1, static_cast<int>(m.LineType))
        .Bind(first + 2, m.LineSize)
        .Bind(first + 3, m.pt1x)
        .Bind(first + 4, m.pt1y)
        .Bind(first + 5, m.pt2x)
        .Bind(first + 6, m.pt2y);
}

// A value that doesn't fit becomes 0 instead of being cut down to its low 32 bits, where
// 4294967297 would pass for mark 1.
int32_t Int32(const Statement& st, int column) {
    const int64_t v = st.ColumnInt(column);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

} // namespace

MarkDatabase::MarkDatabase(std::filesystem::path file) : file_(std::move(file)) {}
MarkDatabase::~MarkDatabase() = default;

// db_ is set only once both checks have passed. When one throws, the local connection is destroyed
// before the handler runs, so the file is no longer held by it when it is renamed.
Database* MarkDatabase::Db() {
    if (db_) return db_.get();
    std::error_code ec;
    if (std::filesystem::exists(file_, ec)) {
        try {
            auto db = std::make_unique<Database>(Database::Open(file_));
            db->CheckIntact("The marks database");
            CheckLayout(*db);
            db_ = std::move(db);
            return db_.get();
        } catch (const DbError& e) {
            // Kept aside for whoever wants to look at it; a fresh file serves.
            const std::filesystem::path aside = platform::files::FreeFileName(
                file_.parent_path() /
                (file_.stem().string() + " (damaged)" + file_.extension().string()));
            // If the move fails, nothing is created over the old file. db_ is still empty then, so
            // the next operation goes through the whole opening again.
            std::filesystem::rename(file_, aside, ec);
            if (ec) return Fail(e.what()), nullptr;
            if (Report)
                Report(kMsgMarksDbSetAside,
                       file_.string() + " (" + e.what() + ") -> " + aside.string());
        }
    }
    try {
        db_ = std::make_unique<Database>(Database::Open(file_, kLayout));
    } catch (const DbError& e) {
        Fail(e.what());
        return nullptr;
    }
    return db_.get();
}

// Returns false in every case, so that callers can return its result directly. told_ silences
// later failures until DeleteAll succeeds and clears it.
bool MarkDatabase::Fail(const std::string& what) {
    if (!told_ && Report) Report(kMsgMarksDbFailed, file_.string() + ": " + what);
    told_ = true;
    return false;
}

// Only DbError is caught; anything else thrown by the work passes on to the caller.
bool MarkDatabase::Run(const std::function<void(Database&)>& work) {
    Database* db = Db();
    if (!db) return false;
    try {
        work(*db);
        return true;
    } catch (const DbError& e) {
        return Fail(e.what());
    }
}

bool MarkDatabase::AddWord(const WordRow& r) {
    return Run([&](Database& db) {
        db.Prepare("INSERT INTO markword(num, FontColor, FontName, FontBold, FontItalic, "
                   "FontSize, caption, \"Top\", \"Left\") VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)")
            .Bind(1, r.num)
            .Bind(2, r.FontColor)
            .Bind(3, r.FontName)
            .Bind(4, r.FontBold ? 1 : 0)
            .Bind(5, r.FontItalic ? 1 : 0)
            .Bind(6, r.FontSize)
            .Bind(7, r.caption)
            .Bind(8, r.Top)
            .Bind(9, r.Left)
            .Run();
    });
}

bool MarkDatabase::MoveWord(int32_t num, float top, float left) {
    return Run([&](Database& db) {
        // The subquery narrows the update to the oldest row with this number: with num 3 at rowids
        // 5 and 9, only rowid 5 moves. No such row leaves the table as it was and still counts as
        // success.
        db.Prepare("UPDATE markword SET \"Top\" = ?1, \"Left\" = ?2 WHERE rowid = (SELECT rowid "
                   "FROM markword WHERE num = ?3 ORDER BY rowid LIMIT 1)")
            .Bind(1, top)
            .Bind(2, left)
            .Bind(3, num)
            .Run();
    });
}

bool MarkDatabase::AddShape(MarkTable table, int32_t num, const MarkRecord& m) {
    return Run([&](Database& db) {
        Statement st = db.Prepare(std::string("INSERT INTO ") + TableName(table) +
                                  "(num, LineColor, LineType, LineSize, pt1x, pt1y, pt2x, pt2y) "
                                  "VALUES(?1,?2,?3,?4,?5,?6,?7,?8)");
        st.Bind(1, num);
        BindShape(st, 2, m).Run();
    });
}

bool MarkDatabase::ChangeShape(MarkTable table, int32_t num, const MarkRecord& m) {
    const std::string t = TableName(table);
    return Run([&](Database& db) {
        Statement st =
            db.Prepare("UPDATE " + t +
                       " SET LineColor = ?1, LineType = ?2, LineSize = ?3, pt1x = ?4, pt1y = ?5, "
                       "pt2x = ?6, pt2y = ?7 WHERE rowid = (SELECT rowid FROM " +
                       t + " WHERE num = ?8 ORDER BY rowid LIMIT 1)");
        BindShape(st, 1, m).Bind(8, num).Run();
    });
}

bool MarkDatabase::Delete(MarkTable table, int32_t num) {
    const std::string t = TableName(table);
    return Run([&](Database& db) {
        db.Prepare("DELETE FROM " + t + " WHERE rowid = (SELECT rowid FROM " + t +
                   " WHERE num = ?1 ORDER BY rowid LIMIT 1)")
            .Bind(1, num)
            .Run();
    });
}

bool MarkDatabase::DeleteAll() {
    return Run([&](Database& db) {
        // The commit comes after all four deletes, so a failure in one of them doesn't leave some
        // kinds emptied and others not. told_ is cleared only when the commit has gone through.
        platform::db::Transaction tr(db);
        for (MarkTable t : {MarkTable::Word, MarkTable::Line, MarkTable::Rect, MarkTable::Dist})
            db.Prepare(std::string("DELETE FROM ") + TableName(t)).Run();
        tr.Commit();
        told_ = false; // a new picture: a later failure is told again
    });
}

bool MarkDatabase::Words(std::vector<WordRow>& rows) {
    // Cleared before the file is opened, so a failure leaves no rows of an earlier call. Rows read
    // before a failing step do stay in the vector.
    rows.clear();
    return Run([&](Database& db) {
        Statement st = db.Prepare("SELECT num, FontColor, FontName, FontBold, FontItalic, "
                                  "FontSize, caption, \"Top\", \"Left\" FROM markword ORDER BY "
                                  "rowid");
        while (st.Step()) {
            WordRow r;
            r.num = Int32(st, 0);
            r.FontColor = Int32(st, 1);
            r.FontName = st.IsNull(2) ? "" : st.ColumnText(2);
            r.FontBold = st.ColumnInt(3) != 0;
            r.FontItalic = st.ColumnInt(4) != 0;
            r.FontSize = Single(st, 5);
            r.caption = st.IsNull(6) ? "" : st.ColumnText(6);
            r.Top = Single(st, 7);
            r.Left = Single(st, 8);
            rows.push_back(std::move(r));
        }
    });
}

bool MarkDatabase::Shapes(MarkTable table, std::vector<ShapeRow>& rows) {
    rows.clear();
    return Run([&](Database& db) {
        Statement st = db.Prepare(
            std::string("SELECT num, LineColor, LineType, LineSize, pt1x, pt1y, pt2x, pt2y FROM ") +
            TableName(table) + " ORDER BY rowid");
        while (st.Step()) {
            ShapeRow r;
            r.num = Int32(st, 0);
            r.mark.LineColor = Int32(st, 1);
            const int64_t type = st.ColumnInt(2);
            // Styles outside 0 to 6 fall back to 0, checked on the 64-bit value before it is
            // narrowed.
            r.mark.LineType = static_cast<int16_t>(type >= 0 && type <= 6 ? type : 0);
            const int64_t size = st.ColumnInt(3);
            // A width outside 0 to 100 becomes 1 and is not clamped to the nearer end: 250 reads
            // as 1.
            r.mark.LineSize = static_cast<int32_t>(size >= 0 && size <= 100 ? size : 1);
            r.mark.pt1x = Single(st, 4);
            r.mark.pt1y = Single(st, 5);
            r.mark.pt2x = Single(st, 6);
            r.mark.pt2y = Single(st, 7);
            rows.push_back(r);
        }
    });
}

} // namespace marks
