#include "platform/db/Database.h"
#include "DbDamage.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <cerrno>
#include <unistd.h>

#include "platform/files/Files.h"

using namespace platform::db;

namespace {
constexpr const char* kLayout = "CREATE TABLE T (NO INTEGER, NAME TEXT, V REAL);"
                                "INSERT INTO T (NO, NAME, V) VALUES (1, 'one', 1.5);";
}

TEST(Database, NewFileIsLaidOutOnceAndKeptOnReopen) {
    TempHome home;
    auto file = home.file("t.db");
    {
        auto db = Database::Open(file, kLayout);
        db.Prepare("UPDATE T SET NAME = ?1 WHERE NO = 1").Bind(1, "changed").Run();
    }
    auto db = Database::Open(file, kLayout); // layout must not run again on an existing file
    auto q = db.Prepare("SELECT COUNT(*), MAX(NAME) FROM T");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnInt(0), 1);
    EXPECT_EQ(q.ColumnText(1), "changed");
}

TEST(Database, FailedLayoutLeavesNoFileBehind) {
    TempHome home;
    auto file = home.file("bad.db");
    EXPECT_THROW(Database::Open(file, "CREATE TABLE A (X); THIS IS NOT SQL;"), DbError);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Database, BoundTextIsDataNeverSql) {
    TempHome home;
    auto db = Database::Open(home.file("t.db"), kLayout);
    const char* hostile = "x'; DROP TABLE T; --";
    db.Prepare("INSERT INTO T (NO, NAME, V) VALUES (?1, ?2, ?3)")
        .Bind(1, 2)
        .Bind(2, hostile)
        .Bind(3, 2.25f)
        .Run();
    auto q = db.Prepare("SELECT NAME, V FROM T WHERE NO = ?1");
    q.Bind(1, 2);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnText(0), hostile);
    EXPECT_EQ(static_cast<float>(q.ColumnDouble(1)), 2.25f);
    EXPECT_FALSE(q.Step());
}

TEST(Database, TypedReadsAndNulls) {
    TempHome home;
    auto db = Database::Open(home.file("t.db"), kLayout);
    db.Prepare("INSERT INTO T (NO) VALUES (7)").Run();
    auto q = db.Prepare("SELECT NAME, V, NO FROM T WHERE NO = 7");
    ASSERT_TRUE(q.Step());
    EXPECT_TRUE(q.IsNull(0));
    EXPECT_EQ(q.ColumnText(0), "");
    EXPECT_EQ(q.ColumnInt(2), 7);
    // A float written and read back is the same 32-bit value.
    const float f = 0.1f;
    db.Prepare("UPDATE T SET V = ?1 WHERE NO = 7").Bind(1, f).Run();
    EXPECT_EQ(db.Changes(), 1);
    q.Reset();
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(static_cast<float>(q.ColumnDouble(1)), f);
}

TEST(Database, TransactionRollsBackUnlessCommitted) {
    TempHome home;
    auto db = Database::Open(home.file("t.db"), kLayout);
    {
        Transaction tx(db);
        db.Prepare("UPDATE T SET V = 9 WHERE NO = 1").Run();
    }
    {
        Transaction tx(db);
        db.Prepare("UPDATE T SET NAME = 'kept' WHERE NO = 1").Run();
        tx.Commit();
    }
    auto q = db.Prepare("SELECT V, NAME FROM T WHERE NO = 1");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnDouble(0), 1.5);
    EXPECT_EQ(q.ColumnText(1), "kept");
}

TEST(Database, ErrorsCarryCodeAndDescription) {
    TempHome home;
    auto db = Database::Open(home.file("t.db"), kLayout);
    try {
        db.Prepare("SELECT NOPE FROM T");
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos);
    }
    EXPECT_THROW(Database::Open(home.file("no/such/folder/t.db")), DbError);
}

TEST(Database, IntegrityCheckTakesASoundFileAndRefusesAMisfiledIndexEntry) {
    TempHome home;
    const auto file = home.file("i.db");
    {
        auto db = Database::Open(file, "CREATE TABLE N (NO INTEGER, NAME TEXT);"
                                       "CREATE INDEX N_NO ON N (NO);");
        Transaction tx(db);
        for (int no = 1; no <= 100; ++no)
            db.Prepare("INSERT INTO N (NO, NAME) VALUES (?1, '')").Bind(1, no).Run();
        tx.Commit();
        EXPECT_NO_THROW(db.CheckIntact("the list"));
    }
    ASSERT_TRUE(dbdamage::MisfileIndexEntry(file, 17, 17));
    auto db = Database::Open(file);
    // The quick check passes the file, yet number 17 can no longer be found.
    auto quick = db.Prepare("PRAGMA quick_check");
    ASSERT_TRUE(quick.Step());
    EXPECT_EQ(quick.ColumnText(0), "ok");
    EXPECT_FALSE(db.Prepare("SELECT 1 FROM N WHERE NO = 17").Step());
    try {
        db.CheckIntact("the list");
        FAIL() << "a misfiled index entry passed";
    } catch (const DbError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("the list " + file.string() + " is damaged"), std::string::npos)
            << what;
    }
}

namespace {

// A table of several pages, so that a cut copy loses some of them.
constexpr const char* kOwnLayout =
    "CREATE TABLE T (NO INTEGER, NAME TEXT, V REAL);"
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 400) "
    "INSERT INTO T SELECT x, printf('%040d', x), x FROM n;";

// The files set aside while one lives, as the reporter is told of them.
struct SetAsideLog {
    std::vector<SetAsideFile> told;
    SetAsideReporter before;
    SetAsideLog() {
        before = SetSetAsideReporter([this](const SetAsideFile& f) { told.push_back(f); });
    }
    ~SetAsideLog() { SetSetAsideReporter(before); }
};

std::string Bytes(const std::filesystem::path& file) {
    return platform::files::ReadWholeFile(file).value_or("(missing)");
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
    ASSERT_TRUE(platform::files::ReplaceFile(file, bytes));
}

// `file` with its byte at `offset` set to `value` (a negative offset counts
// from the end).
void ChangeByte(const std::filesystem::path& file, long offset, char value) {
    std::string bytes = Bytes(file);
    bytes.at(offset < 0 ? bytes.size() - static_cast<size_t>(-offset)
                        : static_cast<size_t>(offset)) = value;
    Write(file, bytes);
}

// A file of kOwnLayout with its byte at `offset` set to `value`.
std::function<void(const std::filesystem::path&)> Damaged(long offset, char value) {
    return [offset, value](const std::filesystem::path& f) {
        { auto db = Database::Open(f, kOwnLayout); }
        ChangeByte(f, offset, value);
    };
}

int64_t Rows(Database& db) {
    auto q = db.Prepare("SELECT COUNT(*) FROM T");
    return q.Step() ? q.ColumnInt(0) : -1;
}

} // namespace

// A file that cannot be the program's own is renamed aside with whatever
// SQLite left beside it, told once with its name and reason, and a new one is
// laid out in its place; a sound file is taken as it is.
TEST(Database, OwnFileThatCannotBeOneIsSetAsideAndLaidOutAnew) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason; // empty: kept as it is
    } cases[] = {
        {"empty", [](const auto& f) { Write(f, ""); }, "it is empty"},
        {"journal left by a kill during its making",
         [](const auto& f) { ASSERT_TRUE(dbdamage::KilledDuringFirstMaking(f)); }, "it is empty"},
        {"cut to half its pages",
         [](const auto& f) {
             { auto db = Database::Open(f, kOwnLayout); }
             const std::string whole = Bytes(f);
             Write(f, whole.substr(0, whole.size() / 2));
         },
         "it is cut short ("},
        {"cut inside its header", [](const auto& f) { Write(f, "SQLite format 3"); },
         "it is no database"},
        {"no database", [](const auto& f) { Write(f, "NO,NAME\r\n1,one\r\n"); },
         "it is no database"},
        {"without its table",
         [](const auto& f) { Database::Open(f, "CREATE TABLE OTHER (NO INTEGER);"); },
         "it holds no table T"},
        {"without a field",
         [](const auto& f) { Database::Open(f, "CREATE TABLE T (NO INTEGER, NAME TEXT);"); },
         "its table T holds no field V"},
        // One byte of the header: the schema format, the write format,
        // the magic text, the bytes each page keeps spare.
        {"schema format unknown", Damaged(47, 9),
         "SQLite cannot read it (unsupported file format)"},
        {"write format unknown", Damaged(18, 3),
         "its header names a write format SQLite does not write (3)"},
        {"magic text changed", Damaged(0, 'Q'), "it is no database"},
        {"spare bytes per page changed", Damaged(20, 1), "it is damaged (On tree page"},
        // Damage inside: the last page (a leaf of T) no page SQLite knows.
        {"a page damaged", Damaged(-4096, 0x7F), "it is damaged ("},
        {"sound, a row changed",
         [](const auto& f) {
             auto db = Database::Open(f, kOwnLayout);
             db.ExecFixed("DELETE FROM T WHERE NO > 1");
         },
         ""},
        // Bytes after the last page: SQLite reads by its header and finds
        // the file whole, so it is kept; a damaged one is told as damaged,
        // never as cut short.
        {"sound, ten bytes appended",
         [](const auto& f) {
             {
                 auto db = Database::Open(f, kOwnLayout);
                 db.ExecFixed("DELETE FROM T WHERE NO > 1");
             }
             Write(f, Bytes(f) + "0123456789");
         },
         ""},
        {"a page damaged, ten bytes appended",
         [](const auto& f) {
             Damaged(-4096, 0x7F)(f);
             Write(f, Bytes(f) + "0123456789");
         },
         "it is damaged ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const auto file = home.file("own.db");
        c.make(file);
        const std::string before = Bytes(file);
        const bool hadJournal = std::filesystem::exists(file.string() + "-journal");
        SetAsideLog log;
        bool laidOut = true;
        auto db = Database::OpenOwn(file, kOwnLayout, "the list", &laidOut);
        EXPECT_EQ(laidOut, *c.reason != '\0');
        if (!laidOut) {
            EXPECT_TRUE(log.told.empty());
            EXPECT_EQ(Rows(db), 1);
            continue;
        }
        EXPECT_EQ(Rows(db), 400);
        ASSERT_EQ(log.told.size(), 1u);
        const SetAsideFile& told = log.told[0];
        EXPECT_EQ(told.file, file);
        EXPECT_EQ(told.aside, home.file("own (damaged).db"));
        EXPECT_EQ(told.what, "the list");
        EXPECT_EQ(told.reason.rfind(c.reason, 0), 0u) << told.reason;
        // Kept as it was, and what SQLite left beside it went along.
        EXPECT_EQ(Bytes(told.aside), before);
        EXPECT_EQ(std::filesystem::exists(told.aside.string() + "-journal"), hadJournal);
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
        // The next open takes the new file without a word.
        db = Database(Database::OpenOwn(file, kOwnLayout, "the list", &laidOut));
        EXPECT_FALSE(laidOut);
        EXPECT_EQ(log.told.size(), 1u);
    }
}

// A second damaged file does not overwrite the first one set aside; files
// set aside before anyone listens are told when someone does.
TEST(Database, SetAsideFilesAreKeptApartAndToldWhenAReporterComes) {
    TempHome home;
    const auto file = home.file("own.db");
    SetAsideReporter before = SetSetAsideReporter({});
    Write(file, "");
    Database::OpenOwn(file, kOwnLayout, "the list");
    Write(file, "x");
    Database::OpenOwn(file, kOwnLayout, "the list");
    std::vector<std::string> told;
    SetSetAsideReporter([&told](const SetAsideFile& f) { told.push_back(f.aside.string()); });
    EXPECT_EQ(told, (std::vector<std::string>{home.file("own (damaged).db").string(),
                                              home.file("own (damaged) (2).db").string()}));
    EXPECT_EQ(Bytes(home.file("own (damaged).db")), "");
    EXPECT_EQ(Bytes(home.file("own (damaged) (2).db")), "x");
    SetSetAsideReporter(before);
}

// A file whose pages are whole but whose index disagrees with its rows (a
// lookup by number would miss a stored row) is set aside as well.
TEST(Database, OwnFileWhoseIndexDisagreesWithItsRowsIsSetAside) {
    TempHome home;
    const auto file = home.file("own.db");
    const char* layout = "CREATE TABLE N (NO INTEGER, NAME TEXT);"
                         "CREATE INDEX N_NO ON N (NO);";
    Database::Open(file, std::string(layout) +
                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                             "WHERE x < 100) INSERT INTO N SELECT x, '' FROM n;");
    ASSERT_TRUE(dbdamage::MisfileIndexEntry(file, 17, 17));
    const std::string bytes = Bytes(file);
    SetAsideLog log;
    auto db = Database::OpenOwn(file, layout, "the list");
    EXPECT_NO_THROW(db.CheckIntact("the list"));
    ASSERT_EQ(log.told.size(), 1u);
    EXPECT_EQ(log.told[0].reason.rfind("it is damaged (", 0), 0u) << log.told[0].reason;
    EXPECT_EQ(Bytes(home.file("own (damaged).db")), bytes);
}

// A sound file that cannot be read now (another program holds it, or it
// may not be read) is never set aside: the open fails naming the file, and
// the file stays as it is.
TEST(Database, OwnFileHeldOrUnreadableIsKeptAsItIs) {
    TempHome home;
    const auto file = home.file("own.db");
    { auto db = Database::Open(file, kOwnLayout); }
    const std::string bytes = Bytes(file);
    SetAsideLog log;
    {
        auto holder = Database::Open(file);
        holder.ExecFixed("BEGIN EXCLUSIVE; UPDATE T SET V = 0;");
        try {
            Database::OpenOwn(file, kOwnLayout, "the list");
            FAIL() << "a held file was opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), SQLITE_BUSY);
            // Named once.
            const std::string what = e.what();
            const size_t at = what.find(file.string());
            EXPECT_NE(at, std::string::npos) << what;
            EXPECT_EQ(what.find(file.string(), at + 1), std::string::npos) << what;
        }
    }
    if (geteuid() != 0) { // the superuser reads any file
        std::filesystem::permissions(file, std::filesystem::perms::none);
        EXPECT_THROW(Database::OpenOwn(file, kOwnLayout, "the list"), DbError);
        std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
    }
    EXPECT_TRUE(log.told.empty());
    EXPECT_EQ(Bytes(file), bytes);
    EXPECT_FALSE(std::filesystem::exists(home.file("own (damaged).db")));
}

namespace {

// A full disk under one folder: SQLite's writes of files there fail with
// ENOSPC while one lives.
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& folder) {
        folder_() = std::filesystem::canonical(folder).string() + "/";
        vfs_ = sqlite3_vfs_find(nullptr);
        vfs_->xSetSystemCall(vfs_, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&Write));
    }
    ~FullDisk() { vfs_->xSetSystemCall(vfs_, "pwrite64", nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    static std::string& folder_() {
        static std::string f;
        return f;
    }
    static ssize_t Write(int fd, const void* buf, size_t count, off_t offset) {
        char target[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(folder_(), 0) == 0) {
            errno = ENOSPC;
            return -1;
        }
        return pwrite(fd, buf, count, offset);
    }
    sqlite3_vfs* vfs_ = nullptr;
};

} // namespace

// On a full disk a change, and the laying out of a new file, fail naming the
// file (never the temporary one it is made under), the file keeps what it
// held, and nothing is left half-made.
TEST(Database, FullDiskNamesTheFile) {
    TempHome home;
    const auto file = home.file("own.db");
    auto db = Database::OpenOwn(file, kOwnLayout, "the list");
    const auto damaged = home.file("damaged.db");
    Write(damaged, "x");
    SetAsideLog log;
    {
        FullDisk full(home.path());
        try {
            Transaction tx(db);
            db.Prepare("UPDATE T SET V = 0").Run();
            tx.Commit();
            FAIL() << "a change was written to a full disk";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code() & 0xFF, SQLITE_FULL);
            EXPECT_EQ(std::string(e.what()), "database or disk is full: " + file.string());
        }
        try {
            Database::OpenOwn(home.file("new.db"), kOwnLayout, "the list");
            FAIL() << "a new file was laid out on a full disk";
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "database or disk is full: " + home.file("new.db").string());
        }
        // A damaged file, or a folder in a file's place, that no new file
        // can replace is kept where it is, nothing is told as set aside, and
        // the refusal says so.
        std::filesystem::create_directory(home.file("folder.db"));
        for (const auto& [name, reason] :
             {std::pair{damaged, "it holds no table T"},
              std::pair{home.file("folder.db"), "it is a folder, not a file"}}) {
            try {
                Database::OpenOwn(name, kOwnLayout, "the list");
                FAIL() << "a new file was laid out on a full disk";
            } catch (const DbError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "the list " + name.string() + " cannot be used (" + reason +
                              "), and no new file could be laid out in its place (database or "
                              "disk is full): nothing was written, it is kept as it was");
            }
        }
        EXPECT_TRUE(log.told.empty());
        EXPECT_EQ(Bytes(damaged), "x");
        EXPECT_TRUE(std::filesystem::is_directory(home.file("folder.db")));
    }
    auto sum = db.Prepare("SELECT SUM(V) FROM T");
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.ColumnDouble(0), 400 * 401 / 2);
    EXPECT_FALSE(std::filesystem::exists(home.file("new.db")));
    EXPECT_EQ(EntriesIn(home.path()), 3);
}

// A folder where the file belongs is set aside like a damaged file, with
// what it holds, and a new file is laid out in its place; a file laid out in
// place of one set aside holds what its owner adds for it, a first one not.
TEST(Database, AFolderInTheFilesPlaceIsSetAsideAndTheNewFileSaysItCameAnew) {
    TempHome home;
    const auto file = home.file("own.db");
    std::filesystem::create_directory(file);
    Write(file / "inside.txt", "kept");
    const LaidOutAnew anew{.layout = "CREATE TABLE Anew (X);",
                           .lost = "every row must be written again"};
    SetAsideLog log;
    bool laidOut = false;
    auto db = Database::OpenOwn(file, kOwnLayout, "the list", &laidOut, anew);
    EXPECT_TRUE(laidOut);
    EXPECT_EQ(Rows(db), 400);
    EXPECT_TRUE(db.Prepare("SELECT name FROM sqlite_master WHERE name = 'Anew'").Step());
    ASSERT_EQ(log.told.size(), 1u);
    EXPECT_EQ(log.told[0].reason, "it is a folder, not a file");
    EXPECT_EQ(log.told[0].lost, "every row must be written again");
    EXPECT_EQ(Bytes(home.file("own (damaged).db") / "inside.txt"), "kept");
    const auto first = home.file("first.db");
    auto fresh = Database::OpenOwn(first, kOwnLayout, "the list", &laidOut, anew);
    EXPECT_TRUE(laidOut);
    EXPECT_FALSE(fresh.Prepare("SELECT name FROM sqlite_master WHERE name = 'Anew'").Step());
    EXPECT_EQ(log.told.size(), 1u);
}

// The first making is whole or not there: nothing but the finished file is
// left in the folder, and a failed layout leaves nothing.
TEST(Database, NewFileIsMadeAsideAndRenamedIntoPlace) {
    TempHome home;
    { auto db = Database::Open(home.file("t.db"), kOwnLayout); }
    EXPECT_EQ(EntriesIn(home.path()), 1);
    EXPECT_THROW(Database::OpenOwn(home.file("bad.db"), "CREATE TABLE A (X); NOT SQL;", "x"),
                 DbError);
    EXPECT_EQ(EntriesIn(home.path()), 1);
}

// A journal whose file was taken away is not rolled into the new file: it is
// kept aside.
TEST(Database, AJournalWithoutItsFileIsKeptAsideFromTheNewFile) {
    TempHome home;
    const auto file = home.file("own.db");
    ASSERT_TRUE(dbdamage::KilledDuringFirstMaking(file));
    const std::string journal = Bytes(file.string() + "-journal");
    std::filesystem::remove(file);
    SetAsideLog log;
    auto db = Database::OpenOwn(file, kOwnLayout, "the list");
    EXPECT_EQ(Rows(db), 400);
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-journal"));
    EXPECT_EQ(Bytes(home.file("own (damaged).db-journal")), journal);
}

// A link to nothing (a disk not mounted) in the file's place is set aside as
// the link it is, told once, and a new file laid out in its place; a link
// to a sound file is read through.
TEST(Database, ALinkToNothingIsSetAsideAsItIs) {
    TempHome home;
    const auto file = home.file("own.db");
    const auto target = home.file("disk") / "own.db";
    std::filesystem::create_symlink(target, file);
    SetAsideLog log;
    bool laidOut = false;
    {
        auto db = Database::OpenOwn(file, kOwnLayout, "the list", &laidOut);
        EXPECT_TRUE(laidOut);
        EXPECT_EQ(Rows(db), 400);
    }
    ASSERT_EQ(log.told.size(), 1u);
    EXPECT_EQ(log.told[0].reason, "it is a link to " + target.string() + ", which is not there");
    EXPECT_EQ(log.told[0].aside, home.file("own (damaged).db"));
    EXPECT_EQ(std::filesystem::read_symlink(home.file("own (damaged).db")), target);
    EXPECT_FALSE(std::filesystem::is_symlink(file));

    // The disk mounted, the link put back: its file is read where it is.
    std::filesystem::create_directory(home.file("disk"));
    std::filesystem::rename(file, target);
    std::filesystem::rename(home.file("own (damaged).db"), file);
    {
        auto db = Database::OpenOwn(file, kOwnLayout, "the list", &laidOut);
        EXPECT_FALSE(laidOut);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(log.told.size(), 1u);
}
