#pragma once
// The few record-set operations the program needs, over the SQLite C API:
// a database file opened (and laid out when new), prepared statements whose
// values are always bound, never pasted into the SQL text, a transaction that
// rolls back unless committed, and typed reads of the current row.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

// A failed database operation: SQLite's result code and its description.
class DbError : public std::runtime_error {
public:
    DbError(int code, const std::string& description)
        : std::runtime_error(description), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

class Database;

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

    int ColumnCount() const;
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
    // statements allowed) runs when the file was created by this call, inside
    // one transaction, so a new file is either complete or removed again.
    static Database Open(const std::filesystem::path& file, std::string_view layout = {});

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
