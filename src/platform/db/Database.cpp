#include "platform/db/Database.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>
#include <vector>

namespace platform::db {

namespace {

[[noreturn]] void Throw(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(rc, text);
}

} // namespace

// ---- Statement -------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::Check(int rc) const {
    if (rc != SQLITE_OK) Throw(db_, rc);
}

Statement& Statement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement stays usable after a failed step once it is reset.
    sqlite3_reset(stmt_);
    Throw(db_, rc);
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_data_count(stmt_);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// ---- Database --------------------------------------------------------------

Database Database::Open(const std::filesystem::path& file, std::string_view layout) {
    std::error_code ec;
    const bool isNew = !std::filesystem::exists(file, ec);
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        sqlite3_close(raw);
        throw DbError(rc, text + ": " + file.string());
    }
    Database db(raw, file);
    // Another window or a drawing-file load may hold the file briefly.
    sqlite3_busy_timeout(raw, 2000);
    if (isNew && !layout.empty()) {
        try {
            Transaction tx(db);
            db.ExecFixed(layout);
            tx.Commit();
        } catch (...) {
            // A file without its tables would be taken for a laid-out one next time.
            sqlite3_close(db.db_);
            db.db_ = nullptr;
            std::filesystem::remove(file, ec);
            throw;
        }
    }
    return db;
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

Database::~Database() {
    sqlite3_close(db_);
}

Statement Database::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) Throw(db_, rc);
    if (!stmt) throw DbError(SQLITE_MISUSE, "empty statement");
    return Statement(db_, stmt);
}

void Database::CheckIntact(std::string_view what) {
    std::string finding;
    try {
        // One row "ok", or up to 100 rows naming what is wrong.
        auto check = Prepare("PRAGMA integrity_check");
        const std::string verdict = check.Step() ? check.ColumnText(0) : "no answer";
        if (verdict != "ok") {
            finding = verdict;
        } else {
            std::vector<std::string> tables;
            auto names = Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
            while (names.Step())
                tables.push_back(names.ColumnText(0));
            for (const std::string& table : tables) {
                // Names come from the file's own schema: quoted as identifiers.
                std::string quoted = "\"";
                for (char c : table)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                quoted += '"';
                auto rows = Prepare("SELECT * FROM " + quoted);
                while (rows.Step()) {
                }
            }
        }
    } catch (const DbError& e) {
        finding = e.what();
    }
    if (!finding.empty())
        throw DbError(SQLITE_CORRUPT,
                      std::string(what) + " " + file_.string() + " is damaged (" + finding + ")");
}

void Database::ExecFixed(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string description = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DbError(rc, description);
    }
}

int64_t Database::Changes() const {
    return sqlite3_changes64(db_);
}

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db) {
    db_.ExecFixed("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) {
        try {
            db_.ExecFixed("ROLLBACK");
        } catch (...) {
            // Nothing more can be done while unwinding; SQLite rolls back on close.
        }
    }
}

void Transaction::Commit() {
    db_.ExecFixed("COMMIT");
    open_ = false;
}

} // namespace platform::db
