#pragma once
// The few record-set operations the program needs, over the SQLite C API:
// a database file opened (and laid out when new, or set aside and laid out
// anew when it cannot be the program's), prepared statements whose
// values are always bound, never pasted into the SQL text, a transaction that
// rolls back unless committed, and typed reads of the current row.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

// A failed database operation: SQLite's result code and its description,
// which names the file when the fault is the file's (a full disk, a lock,
// no access, damage).
class DbError : public std::runtime_error {
public:
    DbError(int code, const std::string& description)
        : std::runtime_error(description), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Database;

// A database file found unusable at its open and put aside, kept for
// whoever wants to look at it (or, of a file the folder has had, found
// missing); a new one was laid out under its name.
struct SetAsideFile {
    std::filesystem::path file;  // its name, which the new file now has
    std::filesystem::path aside; // where it is kept; empty when it was not there
    std::string what;            // what it is to the program ("the probe-tip table")
    std::string reason; // what was wrong with it ("it is empty", "it is a folder, not a file")
    std::string lost;   // what its owner says went with it; may be empty
};

// What a file laid out in place of one that could not be read holds beyond
// its layout, and what its owner tells with it; what a first file holds.
struct LaidOutAnew {
    std::string_view layout; // fixed SQL run after the layout, in the same making
    std::string lost;        // told with the file set aside (SetAsideFile::lost)
    // Fixed SQL run after the layout in a first file, in the same making.
    std::string_view first;
    // Whether a file that once was there counts as lost when it is missing:
    // a mark beside it ("<name>.made") says the folder has had it, so that
    // a missing file (deleted, moved, or gone at a stop between the set-aside
    // of a damaged one and the rename of its replacement) is laid out as one
    // in place of a lost file (`layout`, told with `lost`), not as a first
    // one (`first`, told nothing).
    bool marked = false;
};

// Told of each file set aside as it happens; files set aside while none is
// set wait for the next one. Returns the one set before.
using SetAsideReporter = std::function<void(const SetAsideFile&)>;
SetAsideReporter SetSetAsideReporter(SetAsideReporter reporter);
// The files set aside that wait for a reporter, taken from the wait.
std::vector<SetAsideFile> TakeSetAsideFiles();

// One prepared statement. Parameters are numbered from 1 as in the SQL text
// ("?1", "?2" or plain "?"); columns of the current row from 0.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, float value) { return Bind(index, static_cast<double>(value)); }
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& BindNull(int index);

    // Advances to the next row: true while a row is there, false when done.
    bool Step();
    // Runs a statement that returns no rows to its end.
    void Run();
    // Back to before the first row; the bound values stay.
    void Reset();

    bool IsNull(int column) const;
    int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    void Check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    // Opens `file`, creating it when missing. `layout` (fixed SQL, several
    // statements allowed) lays a missing file out: it is made whole under a
    // temporary name beside it and renamed into place, so a file under the
    // name is complete or not there, whatever interrupts its making.
    static Database Open(const std::filesystem::path& file, std::string_view layout = {});
    // Opens a file of the program's own laid out by `layout`, as Open does,
    // and sets aside what SQLite cannot use as one: a folder, an empty file,
    // one cut short, no database, a header SQLite cannot read or write by,
    // without a table or field that `layout` makes, or damaged inside (what
    // CheckIntact finds). A file SQLite reads and finds whole is kept, bytes
    // beyond its last page or not. The new file (`layout`, then
    // `anew.layout`) is made whole under a temporary name first; only then
    // is the old one renamed "<stem> (damaged)<ext>" (a journal left beside
    // it goes along), never removed, the new one renamed into place and the
    // reporter told (file, where it went, `what`, why, `anew.lost`). When no
    // new file can be made (a full disk) nothing is set aside or told: the
    // open throws, saying the old file is kept as it was. A file that cannot
    // be read now (locked, busy, no access, a failed read) is not set aside
    // either: the open throws, naming it. A link to nothing (a disk not
    // mounted) is set aside as such a file is, the link itself kept, never
    // followed or removed. A missing file is laid out as a first one
    // (`layout`, then `anew.first`), or, with `anew.marked` where the folder
    // has had it, as one in place of a lost file, told with no file set
    // aside. `laidOut` tells whether this call laid the file out.
    static Database OpenOwn(const std::filesystem::path& file, std::string_view layout,
                            std::string_view what, bool* laidOut = nullptr,
                            const LaidOutAnew& anew = {});

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    Statement Prepare(std::string_view sql);
    // Runs fixed SQL text without values (layout, pragmas); never built from input.
    void ExecFixed(std::string_view sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t Changes() const;
    // Refuses a damaged file before anything is written to it: SQLite's full
    // integrity check (which, unlike the quick check, also finds index entries
    // that disagree with their rows, so a lookup by number misses a stored row)
    // and one read of every row of every table. Throws DbError (SQLITE_CORRUPT)
    // "<what> <file> is damaged (<first finding>)".
    void CheckIntact(std::string_view what);
    const std::filesystem::path& file() const { return file_; }

private:
    Database(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

// Rolls back on destruction unless Commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace platform::db
