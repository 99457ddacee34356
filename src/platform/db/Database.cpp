#include "platform/db/Database.h"

#include <sqlite3.h>

#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/Files.h"

namespace platform::db {

namespace {

[[noreturn]] void Throw(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(rc, text);
}

struct Reporting {
    SetAsideReporter reporter;
    std::vector<SetAsideFile> waiting;
};

Reporting& reporting() {
    static Reporting r;
    return r;
}

void Tell(SetAsideFile f) {
    Reporting& r = reporting();
    if (r.reporter)
        r.reporter(f);
    else
        r.waiting.push_back(std::move(f));
}

// What SQLite leaves beside a database file while it writes it.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

std::filesystem::path Companion(const std::filesystem::path& file, const char* suffix) {
    return std::filesystem::path(file.string() + suffix);
}

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Why a file that SQLite opened is shorter than its own header says: a cut
// copy or a write that ended part way. Empty when it is whole.
std::string CutShort(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {};
    if (size == 0) return "it is empty";
    unsigned char header[100] = {};
    std::ifstream in(file, std::ios::binary);
    if (size < sizeof header || !in.read(reinterpret_cast<char*>(header), sizeof header))
        return "it is cut short (" + std::to_string(size) + " bytes)";
    const uint32_t page =
        header[16] == 0 && header[17] == 1 ? 65536u : (uint32_t(header[16]) << 8) | header[17];
    // The page count is the header's own when the file's last writer kept it.
    const uint32_t pages = BigEndian32(header + 28);
    const bool counted = pages > 0 && BigEndian32(header + 24) == BigEndian32(header + 92);
    const uintmax_t whole = counted ? uintmax_t(pages) * page : 0;
    if ((page != 0 && size % page != 0) || size < whole)
        return "it is cut short (" + std::to_string(size) + " of " +
               std::to_string(counted ? whole : (size / page + 1) * page) + " bytes)";
    return {};
}

// The tables `layout` makes and the fields of each, upper case.
std::map<std::string, std::set<std::string>> TablesOf(sqlite3* db) {
    std::map<std::string, std::set<std::string>> tables;
    sqlite3_stmt* names = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT upper(m.name), upper(f.name) FROM sqlite_master m, "
                           "pragma_table_info(m.name) f WHERE m.type = 'table'",
                           -1, &names, nullptr) != SQLITE_OK)
        Throw(db, sqlite3_errcode(db));
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(names)) == SQLITE_ROW)
        tables[reinterpret_cast<const char*>(sqlite3_column_text(names, 0))].insert(
            reinterpret_cast<const char*>(sqlite3_column_text(names, 1)));
    sqlite3_finalize(names);
    if (rc != SQLITE_DONE) Throw(db, rc);
    return tables;
}

std::map<std::string, std::set<std::string>> TablesOfLayout(std::string_view layout) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw DbError(SQLITE_NOMEM, "no room for a database in memory");
    }
    const std::string text(layout);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    const std::string why = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw DbError(rc, why);
    }
    auto tables = TablesOf(db);
    sqlite3_close(db);
    return tables;
}

// Why the existing `file` cannot be a file of `layout`, in the operator's
// words; empty when it can. Reading it rolls back what an interrupted write
// left in a journal beside it. Throws for a file that could not be read at
// all (locked, no access), which is no reason to set it aside.
std::string Unfit(const std::filesystem::path& file, std::string_view layout) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) == 0 && !ec) return "it is empty";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw DbError(rc, text + ": " + file.string());
    }
    sqlite3_busy_timeout(db, 2000);
    std::map<std::string, std::set<std::string>> found;
    std::string reason;
    try {
        found = TablesOf(db);
    } catch (const DbError& e) {
        sqlite3_close(db);
        if (e.code() == SQLITE_NOTADB) return "it is no database";
        if (e.code() != SQLITE_CORRUPT) throw DbError(e.code(), e.what() + (": " + file.string()));
        reason = CutShort(file);
        return reason.empty() ? std::string("its tables cannot be read (") + e.what() + ")"
                              : reason;
    }
    sqlite3_close(db);
    reason = CutShort(file);
    if (!reason.empty()) return reason;
    for (const auto& [table, fields] : TablesOfLayout(layout)) {
        const auto it = found.find(table);
        if (it == found.end()) return "it holds no table " + table;
        for (const std::string& f : fields)
            if (!it->second.count(f)) return "its table " + table + " holds no field " + f;
    }
    return {};
}

// Renames `file` (and what SQLite left beside it) to a free "<stem>
// (damaged)<ext>"; where it went.
std::filesystem::path SetAside(const std::filesystem::path& file) {
    const std::filesystem::path aside = platform::files::FreeFileName(
        file.parent_path() / (file.stem().string() + " (damaged)" + file.extension().string()));
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    // A journal left beside a new file would be rolled into it: it goes
    // along, or nothing is laid out.
    for (const char* suffix : kCompanions)
        if (!ec && std::filesystem::exists(Companion(file, suffix)))
            std::filesystem::rename(Companion(file, suffix), Companion(aside, suffix), ec);
    if (ec)
        throw DbError(SQLITE_CANTOPEN, file.string() + " cannot be set aside as " + aside.string() +
                                           ": " + ec.message());
    return aside;
}

} // namespace

std::vector<SetAsideFile> TakeSetAsideFiles() {
    return std::exchange(reporting().waiting, {});
}

SetAsideReporter SetSetAsideReporter(SetAsideReporter reporter) {
    Reporting& r = reporting();
    SetAsideReporter before = std::exchange(r.reporter, std::move(reporter));
    if (r.reporter)
        for (SetAsideFile& f : std::exchange(r.waiting, {}))
            r.reporter(f);
    return before;
}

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
    if (!layout.empty() && !std::filesystem::exists(file, ec)) {
        // Made whole under a temporary name and renamed into place.
        std::exception_ptr failed;
        std::string why;
        const bool made = platform::files::ProduceFile(
            file,
            [&](const std::filesystem::path& temp, std::string&) {
                try {
                    Database fresh = Open(temp);
                    // The temporary file is nobody's yet: no journal is
                    // left beside it if the making is cut off.
                    fresh.ExecFixed("PRAGMA journal_mode = MEMORY");
                    Transaction tx(fresh);
                    fresh.ExecFixed(layout);
                    tx.Commit();
                    return true;
                } catch (...) {
                    failed = std::current_exception();
                    return false;
                }
            },
            &why);
        if (failed) std::rethrow_exception(failed);
        if (!made) throw DbError(SQLITE_CANTOPEN, why);
    }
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
    return db;
}

Database Database::OpenOwn(const std::filesystem::path& file, std::string_view layout,
                           std::string_view what, bool* laidOut) {
    std::error_code ec;
    const bool there = std::filesystem::exists(file, ec);
    if (there) {
        const std::string reason = Unfit(file, layout);
        if (reason.empty()) {
            if (laidOut) *laidOut = false;
            return Open(file);
        }
        const std::filesystem::path aside = SetAside(file);
        Database db = Open(file, layout);
        if (laidOut) *laidOut = true;
        Tell({file, aside, std::string(what), reason});
        return db;
    }
    // A journal without its file (the file was moved away by hand) would be
    // rolled into the new one.
    for (const char* suffix : kCompanions)
        if (std::filesystem::exists(Companion(file, suffix), ec)) {
            SetAside(Companion(file, suffix));
        }
    Database db = Open(file, layout);
    if (laidOut) *laidOut = true;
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
