#include "coordsys/CoordTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace coordsys {
namespace {

class CoordTableTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir_.filePath("Coord.db").toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(CoordTableTest, StoreAndRecallInMillimetresAndInches) {
    CoordTable table(File());
    Frame f{10, 20, 30, 0, 0, 1, 1, 0, 0};
    ASSERT_EQ(table.Store("3", f, false), AddressCheck::Valid);
    EXPECT_EQ(*table.Row(3), f);

    Frame back;
    ASSERT_EQ(table.Recall("3", back, false), AddressCheck::Valid);
    EXPECT_EQ(back, f);

    // Held in inches: the table holds millimetres, the recall gives inches back.
    const Frame tilted{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
    ASSERT_EQ(table.Store("4", tilted, true), AddressCheck::Valid);
    const Frame row = *table.Row(4);
    EXPECT_FLOAT_EQ(row.OrgX, 254);
    EXPECT_FLOAT_EQ(row.OrgY, 508);
    EXPECT_FLOAT_EQ(row.OrgZ, 762);
    EXPECT_FLOAT_EQ(row.ZM, 0.6f);
    ASSERT_EQ(table.Recall("4", back, true), AddressCheck::Valid);
    EXPECT_FLOAT_EQ(back.OrgX, 10);
    EXPECT_FLOAT_EQ(back.OrgZ, 30);
    EXPECT_FLOAT_EQ(back.ZN, 0.8f);

    // The rows survive reopening the file; other rows are untouched.
    CoordTable again(File());
    EXPECT_EQ(*again.Row(3), f);
    EXPECT_EQ(*again.Row(5), Frame{});
}

TEST_F(CoordTableTest, AddressesAreCheckedBeforeAnyRowIsTouched) {
    CoordTable table(File());
    const Frame f{1, 2, 3, 0, 0, 1, 1, 0, 0};
    struct Case {
        const char* text;
        AddressCheck store, recall;
    };
    const Case cases[] = {
        {"20", AddressCheck::Valid, AddressCheck::TooLarge},
        {"21", AddressCheck::TooLarge, AddressCheck::TooLarge},
        {"1 OR 1=1", AddressCheck::NotNumeric, AddressCheck::NotNumeric},
        {"", AddressCheck::NotNumeric, AddressCheck::NotNumeric},
        {"0", AddressCheck::NotNumeric, AddressCheck::NotNumeric},
        {"-3", AddressCheck::NotNumeric, AddressCheck::NotNumeric},
        {"2.5", AddressCheck::NoRow, AddressCheck::NoRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(table.Store(c.text, f, false), c.store);
        Frame back{9, 9, 9, 0, 0, 1, 1, 0, 0};
        const Frame before = back;
        const AddressCheck r = table.Recall(c.text, back, false);
        EXPECT_EQ(r, c.recall);
        if (r != AddressCheck::Valid) {
            EXPECT_EQ(back, before);
        }
    }
    // Only row 20 was written; the injection text wrote nothing.
    EXPECT_EQ(*table.Row(20), f);
    for (int n = 1; n < 20; ++n)
        EXPECT_EQ(*table.Row(n), Frame{}) << n;
}

TEST_F(CoordTableTest, MissingOrDamagedRowsAreRefused) {
    { CoordTable table(File()); }
    {
        auto db = platform::db::Database::Open(File());
        db.Prepare("DELETE FROM Coord WHERE ADDRESSNO = 7").Run();
        // A stored row whose axes were damaged afterwards.
        db.Prepare("UPDATE Coord SET ML = 0, MM = 0, MN = 0, Stored = 1 WHERE ADDRESSNO = 8").Run();
    }
    CoordTable table(File());
    const Frame f{1, 2, 3, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(table.Store("7", f, false), AddressCheck::NoRow);
    EXPECT_FALSE(table.Row(7));
    Frame back;
    EXPECT_EQ(table.Recall("7", back, false), AddressCheck::NoRow);
    EXPECT_EQ(table.Recall("8", back, false), AddressCheck::BadRow);
    EXPECT_EQ(back, Frame{});
    for (int n : {6, 9})
        EXPECT_EQ(*table.Row(n), Frame{}) << n;
}

// A new table holds no system: a recall of an address no store has written
// is refused and changes nothing.
TEST_F(CoordTableTest, RecallOfAnAddressNeverStoredIsRefused) {
    CoordTable table(File());
    const Frame before{9, 9, 9, 0, 0, 1, 1, 0, 0};
    for (const char* address : {"3", "7", "19"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(table.Stored(std::stod(address)));
        Frame back = before;
        EXPECT_EQ(table.Recall(address, back, false), AddressCheck::NotStored);
        EXPECT_EQ(back, before);
    }
    // Storing is what makes a row recallable; the machine system itself too.
    ASSERT_EQ(table.Store("7", Frame{}, false), AddressCheck::Valid);
    EXPECT_TRUE(table.Stored(7));
    Frame back = before;
    EXPECT_EQ(table.Recall("7", back, false), AddressCheck::Valid);
    EXPECT_EQ(back, Frame{});
    // The mark survives reopening the file.
    CoordTable again(File());
    EXPECT_TRUE(again.Stored(7));
    EXPECT_FALSE(again.Stored(3));
}

// A file laid out before rows were marked keeps working: a row that differs
// from the machine system it was laid out in was stored, one that still is
// the machine system never was.
TEST_F(CoordTableTest, FileLaidOutBeforeTheMarkKeepsItsStoredRows) {
    {
        auto db = platform::db::Database::Open(File(), R"sql(
CREATE TABLE Coord (
    ADDRESSNO REAL, OrgX REAL, OrgY REAL, OrgZ REAL,
    ML REAL, MM REAL, MN REAL, ML1 REAL, MM1 REAL, MN1 REAL);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20)
INSERT INTO Coord SELECT x, 0, 0, 0, 0, 0, 1, 1, 0, 0 FROM n;
UPDATE Coord SET OrgX = 10, OrgY = 20 WHERE ADDRESSNO = 3;
UPDATE Coord SET MM = 0.6, MN = 0.8 WHERE ADDRESSNO = 4;
)sql");
    }
    CoordTable table(File());
    Frame back;
    ASSERT_EQ(table.Recall("3", back, false), AddressCheck::Valid);
    EXPECT_EQ(back, (Frame{10, 20, 0, 0, 0, 1, 1, 0, 0}));
    ASSERT_EQ(table.Recall("4", back, false), AddressCheck::Valid);
    EXPECT_FLOAT_EQ(back.ZM, 0.6f);
    for (int n : {1, 2, 5, 19})
        EXPECT_FALSE(table.Stored(n)) << n;
    EXPECT_EQ(table.Recall("5", back, false), AddressCheck::NotStored);
    // Marked once: a store and a second opening go on from the mark.
    ASSERT_EQ(table.Store("5", Frame{}, false), AddressCheck::Valid);
    CoordTable again(File());
    EXPECT_TRUE(again.Stored(3));
    EXPECT_TRUE(again.Stored(5));
    EXPECT_FALSE(again.Stored(6));
}

} // namespace
} // namespace coordsys
