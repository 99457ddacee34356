#include "platform/db/Database.h"
#include "DbDamage.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(q.ColumnCount(), 3);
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
