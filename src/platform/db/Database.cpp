#include "platform/db/Database.h"

#include <sqlite3.h>

#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/Files.h"

namespace platform::db {

namespace {

// Whether SQLite's answer `rc` is about the file rather than the statement
// (a full disk, a lock, no access, damage): its message then names the file.
bool AboutTheFile(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOLFS:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// `text`, followed by the name of the file when `rc` is about the file.
std::string Named(std::string text, int rc, const std::string& file) {
    if (AboutTheFile(rc) && !file.empty()) text += ": " + file;
    return text;
}

std::string FileOf(sqlite3* db) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? name : "";
}

[[noreturn]] void Throw(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(rc, Named(std::move(text), rc, FileOf(db)));
}

// Whether SQLite's answer `rc` to a reading of fixed SQL says the file is
// no usable database (damaged, no database, a format SQLite does not read),
// as opposed to a file that cannot be reached now (busy, locked, no access,
// a failed read), which is kept as it is.
bool SaysUnusable(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR: // "unsupported file format", an unknown schema
        return true;
    default:
        return false;
    }
}

// Runs fixed `sql` on `db` and hands `row` the text of each row's first
// column until it returns false. Throws DbError with SQLite's bare message.
void EachRow(sqlite3* db, const std::string& sql, const std::function<bool(std::string)>& row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        throw DbError(rc, text);
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!row(text ? text : "")) {
            rc = SQLITE_DONE;
            break;
        }
    }
    const std::string text = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw DbError(rc, text);
}

// What SQLite finds wrong in `db`, in its first words; empty when nothing.
// Its full integrity check (which, unlike the quick check, also finds index
// entries that disagree with their rows, so a lookup by number misses a
// stored row) and one read of every row of every table. Throws DbError,
// with SQLite's bare message, when the file cannot be read.
std::string Findings(sqlite3* db) {
    std::string verdict = "no answer";
    EachRow(db, "PRAGMA integrity_check", [&verdict](std::string text) {
        verdict = std::move(text);
        return false;
    });
    if (verdict != "ok") {
        // The first line that names a fault, past "*** in database main ***".
        size_t at = 0;
        while (verdict.compare(at, 3, "***") == 0 && verdict.find('\n', at) != std::string::npos)
            at = verdict.find('\n', at) + 1;
        return verdict.substr(at, verdict.find('\n', at) - at);
    }
    std::vector<std::string> tables;
    EachRow(db, "SELECT name FROM sqlite_master WHERE type = 'table'", [&tables](std::string t) {
        tables.push_back(std::move(t));
        return true;
    });
    for (const std::string& table : tables) {
        // Names come from the file's own schema: quoted as identifiers.
        std::string quoted = "\"";
        for (char c : table)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        EachRow(db, "SELECT * FROM " + quoted, [](const std::string&) { return true; });
    }
    return {};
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

// Why a file that SQLite could not read is shorter than its own header
// says: a cut copy or a write that ended part way. Empty when it is not
// (bytes beyond its last page cut nothing off).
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
    if (counted && size < whole)
        return "it is cut short (" + std::to_string(size) + " of " + std::to_string(whole) +
               " bytes)";
    // Without a count of its own a file may have lost the rest of its last
    // page or gained bytes after it: which, nothing tells.
    if (!counted && page != 0 && size % page != 0)
        return "it ends part way through a page (" + std::to_string(size) + " bytes, pages of " +
               std::to_string(page) + ")";
    return {};
}

// The tables of `db` and the fields of each, upper case. Throws DbError
// with SQLite's bare message: the caller names the file.
std::map<std::string, std::set<std::string>> TablesOf(sqlite3* db) {
    std::map<std::string, std::set<std::string>> tables;
    sqlite3_stmt* names = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT upper(m.name), upper(f.name) FROM sqlite_master m, "
                           "pragma_table_info(m.name) f WHERE m.type = 'table'",
                           -1, &names, nullptr) != SQLITE_OK) {
        const int rc = sqlite3_errcode(db);
        throw DbError(rc, sqlite3_errmsg(db));
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(names)) == SQLITE_ROW)
        tables[reinterpret_cast<const char*>(sqlite3_column_text(names, 0))].insert(
            reinterpret_cast<const char*>(sqlite3_column_text(names, 1)));
    const std::string text = sqlite3_errmsg(db);
    sqlite3_finalize(names);
    if (rc != SQLITE_DONE) throw DbError(rc, text);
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

// Why SQLite, which read the existing `file`, can still not keep it: its
// header names a write format SQLite does not write (so the file opens for
// reading only, and every change to it fails). Empty when it can.
std::string WriteFormatFault(const std::filesystem::path& file) {
    unsigned char header[19] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    // Byte 18: 1 for the rollback journal, 2 for write-ahead logging.
    if (header[18] == 1 || header[18] == 2) return {};
    return "its header names a write format SQLite does not write (" + std::to_string(header[18]) +
           ")";
}

// Closes the connection it holds on leaving.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

// Why the existing `file` cannot be a file of `layout`, in the operator's
// words; empty when it can. Reading it rolls back what an interrupted write
// left in a journal beside it. Throws for a file that could not be read at
// all (locked, busy, no access, a failed read), which is no reason to set it
// aside: only what SQLite itself says is no usable database is.
std::string Unfit(const std::filesystem::path& file, std::string_view layout) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "it is a folder, not a file";
    if (std::filesystem::file_size(file, ec) == 0 && !ec) return "it is empty";
    Connection c;
    int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string text = c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc);
        throw DbError(rc, text + ": " + file.string());
    }
    sqlite3_busy_timeout(c.db, 2000);
    // A fault that SQLite does not call damage is the file's state now.
    auto unless = [&file](const DbError& e) {
        if (!SaysUnusable(e.code())) throw DbError(e.code(), e.what() + (": " + file.string()));
    };
    std::map<std::string, std::set<std::string>> found;
    try {
        found = TablesOf(c.db);
    } catch (const DbError& e) {
        unless(e);
        if ((e.code() & 0xFF) == SQLITE_NOTADB) return "it is no database";
        const std::string cut = CutShort(file);
        if (!cut.empty()) return cut;
        if ((e.code() & 0xFF) == SQLITE_CORRUPT)
            return std::string("its tables cannot be read (") + e.what() + ")";
        return std::string("SQLite cannot read it (") + e.what() + ")";
    }
    // Bytes beyond the last page are no reason: SQLite reads by its header.
    const std::string format = WriteFormatFault(file);
    if (!format.empty()) return format;
    for (const auto& [table, fields] : TablesOfLayout(layout)) {
        const auto it = found.find(table);
        if (it == found.end()) return "it holds no table " + table;
        for (const std::string& f : fields)
            if (!it->second.count(f)) return "its table " + table + " holds no field " + f;
    }
    std::string finding;
    try {
        finding = Findings(c.db);
    } catch (const DbError& e) {
        unless(e);
        finding = e.what();
    }
    return finding.empty() ? finding : "it is damaged (" + finding + ")";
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

// Puts a file set aside as `aside` back under its name `file`, with what
// went along; whether it is back.
bool PutBack(const std::filesystem::path& aside, const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return false;
    std::filesystem::rename(aside, file, ec);
    for (const char* suffix : kCompanions)
        if (!ec && std::filesystem::exists(Companion(aside, suffix)))
            std::filesystem::rename(Companion(aside, suffix), Companion(file, suffix), ec);
    return !ec;
}

// Rethrows `failed`, what stopped the laying out of `file` under a temporary
// name; a fault of the file names the file, not the temporary one.
[[noreturn]] void RethrowFor(const std::exception_ptr& failed, const std::filesystem::path& file) {
    try {
        std::rethrow_exception(failed);
    } catch (const DbError& e) {
        if (!AboutTheFile(e.code())) throw;
        throw DbError(e.code(), Named(sqlite3_errstr(e.code()), e.code(), file.string()));
    }
}

// Lays `layout` out in a new file made whole under a temporary name beside
// `file` and renamed onto it, so a file under the name is complete or not
// there, whatever interrupts its making. `ready` runs when the new file is
// whole, just before the rename; what it throws ends the making.
void LayOut(const std::filesystem::path& file, const std::string& layout,
            const std::function<void()>& ready = {}) {
    std::exception_ptr failed, readyFailed;
    std::string why;
    const bool made = platform::files::ProduceFile(
        file,
        [&](const std::filesystem::path& temp, std::string&) {
            try {
                Database fresh = Database::Open(temp);
                // The temporary file is nobody's yet: no journal is left
                // beside it if the making is cut off.
                fresh.ExecFixed("PRAGMA journal_mode = MEMORY");
                Transaction tx(fresh);
                fresh.ExecFixed(layout);
                tx.Commit();
            } catch (...) {
                failed = std::current_exception();
                return false;
            }
            try {
                if (ready) ready();
            } catch (...) {
                readyFailed = std::current_exception();
                return false;
            }
            return true;
        },
        &why);
    if (readyFailed) std::rethrow_exception(readyFailed);
    if (failed) RethrowFor(failed, file);
    if (!made) throw DbError(SQLITE_CANTOPEN, why);
}

// The mark beside `file` that says its folder has had it (LaidOutAnew::marked).
std::filesystem::path MarkOf(const std::filesystem::path& file) {
    return std::filesystem::path(file.string() + ".made");
}

bool HasMark(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(MarkOf(file), ec));
}

// Puts the mark beside `file`; whether it is there.
bool PutMark(const std::filesystem::path& file) {
    if (HasMark(file)) return true;
    return platform::files::ReplaceFile(
        MarkOf(file), "This folder has had " + file.filename().string() +
                          ": should it be missing, the one laid out in its place holds "
                          "nothing of the lost one.\n");
}

// `file` as a link whose target is not there: why it cannot be used; empty
// for anything else.
std::string LinkToNothing(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec)) ||
        std::filesystem::exists(file, ec))
        return {};
    const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
    return "it is a link to " + (ec ? std::string("a place") : target.string()) +
           ", which is not there";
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
    if (!layout.empty() && !std::filesystem::exists(file, ec)) LayOut(file, std::string(layout));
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
                           std::string_view what, bool* laidOut, const LaidOutAnew& anew) {
    std::error_code ec;
    std::string reason = LinkToNothing(file);
    const bool there = !reason.empty() || std::filesystem::exists(file, ec);
    if (there) {
        if (reason.empty()) reason = Unfit(file, layout);
        if (reason.empty()) {
            // A file of the folder's own: from now on its loss is one.
            if (anew.marked) PutMark(file);
            if (laidOut) *laidOut = false;
            return Open(file);
        }
        // The new file whole first; the old one is set aside only then.
        std::optional<std::filesystem::path> aside;
        try {
            // Should the making stop after the set-aside, the next open
            // finds the file missing where the folder has had it.
            if (anew.marked && !PutMark(file))
                throw DbError(SQLITE_CANTOPEN,
                              "its mark " + MarkOf(file).string() + " cannot be written");
            LayOut(file, std::string(layout) + "\n" + std::string(anew.layout),
                   [&] { aside = SetAside(file); });
        } catch (const DbError& e) {
            const std::string kept = !aside || PutBack(*aside, file)
                                         ? "it is kept as it was"
                                         : "it is kept as " + aside->string();
            const std::string why = AboutTheFile(e.code()) ? sqlite3_errstr(e.code()) : e.what();
            throw DbError(e.code(), std::string(what) + " " + file.string() + " cannot be used (" +
                                        reason + "), and no new file could be laid out in its " +
                                        "place (" + why + "): nothing was written, " + kept);
        }
        Tell({file, *aside, std::string(what), reason, anew.lost});
        if (laidOut) *laidOut = true;
        return Open(file);
    }
    // A journal without its file (the file was moved away by hand) would be
    // rolled into the new one.
    for (const char* suffix : kCompanions)
        if (std::filesystem::exists(Companion(file, suffix), ec)) {
            SetAside(Companion(file, suffix));
        }
    const bool lost = anew.marked && HasMark(file);
    LayOut(file, std::string(layout) + "\n" + std::string(lost ? anew.layout : anew.first));
    if (lost)
        Tell({file,
              {},
              std::string(what),
              "it is not there, though this folder has had it",
              anew.lost});
    else if (anew.marked)
        PutMark(file);
    if (laidOut) *laidOut = true;
    return Open(file);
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
        finding = Findings(db_);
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
        throw DbError(rc, Named(std::move(description), rc, FileOf(db_)));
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
