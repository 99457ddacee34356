// The position table: its creation, the store of a calibration, clearing,
// the grid's edit rules and a damaged or foreign file.
#include <gtest/gtest.h>

#include "TempHome.h"
#include "lights/probehead/PositionTable.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"

using namespace lights::probehead;

namespace {
// GoogleTest builds a new fixture for each test, so every test starts in its own home without a
// table file. The member home must stay declared before file, because file is initialised from it.
struct Table : ::testing::Test {
    TempHome home;
    std::filesystem::path file = home.file("ph10sr.db");
};
} // namespace

TEST_F(Table, ANewFileHoldsEveryOrientationWithNumbersAndNoOffsets) {
    bool created = false;
    PositionTable t(file, &created);
    EXPECT_TRUE(created);
    const auto rows = t.Rows(RowOrder::ProbeNoAsc);
    // One row for each pair of angles: 15 A angles times 49 B angles make 735.
    ASSERT_EQ(rows.size(), 735u);
    struct Case {
        int no;
        double a, b;
    } cases[] = {{1, 0, -180}, {25, 0, 0}, {49, 0, 180}, {50, 7.5, -180}, {735, 105, 180}};
    // B runs fastest, so the number is 49 times the index of A, plus the index of B, plus 1. For A
    // 7.5 and B -180 that is 49 * 1 + 0 + 1 = 50, and for the last pair 49 * 14 + 48 + 1 = 735.
    for (const Case& c : cases) {
        const HeadRow& r = rows[static_cast<size_t>(c.no - 1)];
        EXPECT_EQ(r.ProbeNo, c.no);
        EXPECT_EQ(r.Anglea, c.a) << c.no;
        EXPECT_EQ(r.Angleb, c.b) << c.no;
        // These fields are optional, so the test asks whether a value is present; a stored 0 would
        // count as an offset and fail here.
        EXPECT_FALSE(r.X || r.Y || r.Z || r.d) << c.no;
        EXPECT_FALSE(r.CreateDate.empty());
    }
    bool again = true;
    // The flag starts as true so that the constructor has to clear it when it finds the file in
    // place.
    PositionTable reopened(file, &again);
    EXPECT_FALSE(again);
}

TEST_F(Table, ACalibrationLandsInItsOrientationsRowOnly) {
    PositionTable t(file);
    ASSERT_TRUE(t.Store(7.5, -90, 1.25, -2.5, 3.75, 2.001, " ", "2026-12-13", "23:59:00"));
    const auto r = t.Find(7.5, -90);
    ASSERT_TRUE(r && r->Calibrated());
    EXPECT_EQ(*r->X, 1.25);
    EXPECT_EQ(*r->Z, 3.75);
    // The value d is compared within a tolerance, unlike X and Z, whose test values are exact in
    // binary; 2.001 is not.
    EXPECT_NEAR(*r->d, 2.001, 1e-6);
    EXPECT_EQ(r->CreateDate, "2026-12-13");
    EXPECT_EQ(r->Remark, " ");
    // Counting over the whole table shows that the store touched no other orientation.
    int calibrated = 0;
    for (const HeadRow& row : t.Rows(RowOrder::CreateDate))
        calibrated += row.Calibrated();
    EXPECT_EQ(calibrated, 1);
    // No row at A 3.7: nothing stored, the table unchanged.
    const auto bytes = platform::files::ReadWholeFile(file);
    EXPECT_FALSE(t.Store(3.7, 0, 1, 1, 1, 1, " ", "d", "t"));
    // Comparing the whole file shows that a refused store leaves no trace on disk, not even in a
    // date or a remark.
    EXPECT_EQ(platform::files::ReadWholeFile(file), bytes);
    EXPECT_TRUE(t.FindProbeNo(25));
    EXPECT_FALSE(t.FindProbeNo(736));
}

TEST_F(Table, ClearAndClearAllKeepOnlyTheAngles) {
    PositionTable t(file);
    ASSERT_TRUE(t.Store(15, 30, 1, 2, 3, 2, "r", "2026-12-13", "10:00:00"));
    const auto row = t.Find(15, 30);
    ASSERT_TRUE(row);
    ASSERT_TRUE(t.ClearRow(row->rowid));
    // The row is looked up by its angles again, since clearing empties its number but must keep
    // the orientation.
    const auto cleared = t.Find(15, 30);
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->ProbeNo || cleared->X || cleared->d);
    EXPECT_TRUE(cleared->CreateDate.empty() && cleared->Remark.empty());
    EXPECT_EQ(t.Rows(RowOrder::CreateDate).size(), 735u);
    t.ClearAll();
    const auto rows = t.Rows(RowOrder::ProbeNoAsc);
    ASSERT_EQ(rows.size(), 735u);
    for (const HeadRow& r : rows)
        ASSERT_FALSE(r.ProbeNo || r.X || r.d || !r.CreateDate.empty() || !r.Remark.empty());
    // With every number empty, sorting by ProbeNo can no longer tell the rows apart, so this pins
    // the order that remains: the sequence of Orientations(), A by A with B running fastest.
    const auto order = Orientations();
    for (size_t i = 0; i < rows.size(); ++i) // in the order of creation
        ASSERT_EQ(std::make_pair(*rows[i].Anglea, *rows[i].Angleb), order[i]) << i;
}

TEST_F(Table, GridEditsFollowTheirFieldsRules) {
    PositionTable t(file);
    const int64_t r15 = t.Find(15, 30)->rowid;
    // The edits run in order on one row and build on each other: "900" is stored the first time
    // and refused the second, because the row's own number counts as taken. A remark of 31
    // characters is refused with a beep.
    struct Case {
        Field field;
        std::string text;
        EditResult result;
    } before[] = {
        {Field::ProbeNo, "", EditResult::Beep},
        {Field::ProbeNo, "25", EditResult::Taken}, // another row's
        {Field::ProbeNo, "x", EditResult::NotANumber},
        {Field::ProbeNo, "2.5", EditResult::NotANumber},
        {Field::ProbeNo, "900", EditResult::Stored},
        {Field::ProbeNo, "900", EditResult::Taken},          // its own, too
        {Field::CreateDate, "2020-01-01", EditResult::Kept}, // holds a date
        {Field::Anglea, "22.5", EditResult::Kept},
        {Field::D, "2.5", EditResult::Stored},
        {Field::D, "abc", EditResult::NotANumber},
        {Field::Remark, "stylus 3", EditResult::Stored},
        {Field::Remark, std::string(31, 'x'), EditResult::Beep},
    };
    for (const Case& c : before)
        EXPECT_EQ(t.Edit(r15, c.field, c.text), c.result)
            << static_cast<int>(c.field) << " " << c.text;
    EXPECT_EQ(t.FindProbeNo(900)->rowid, r15);
    // Still 2.5, because the refused "abc" after it did not touch the stored value.
    EXPECT_NEAR(*t.Row(r15)->d, 2.5, 1e-6);
    // Cleared, the date takes a value, but not an empty one.
    ASSERT_TRUE(t.ClearRow(r15));
    // The rowid is read anew by angles, so the test does not depend on it surviving ClearRow.
    const int64_t fresh = t.Find(15, 30)->rowid;
    EXPECT_EQ(t.Edit(fresh, Field::CreateDate, ""), EditResult::Beep);
    EXPECT_EQ(t.Edit(fresh, Field::CreateDate, "2026-12-14"), EditResult::Stored);
    EXPECT_EQ(t.Row(fresh)->CreateDate, "2026-12-14");
}

TEST_F(Table, ADamagedOrForeignFileIsRefusedAndLeftAsItIs) {
    { PositionTable t(file); }
    // The table above is closed by its own scope first, so that the bytes read here are the
    // finished file.
    const auto whole = platform::files::ReadWholeFile(file);
    ASSERT_TRUE(whole && whole->size() > 8192);
    const std::string truncated = whole->substr(0, whole->size() / 2);
    ASSERT_TRUE(platform::files::ReplaceFile(file, truncated));
    // Opening must fail without repairing or recreating anything; otherwise the remains of the
    // user's calibrations would be lost.
    EXPECT_THROW(PositionTable{file}, platform::db::DbError);
    EXPECT_EQ(platform::files::ReadWholeFile(file), truncated);

    const auto foreign = home.file("foreign.db");
    { auto db = platform::db::Database::Open(foreign, "CREATE TABLE Other(a integer);"); }
    const auto bytes = platform::files::ReadWholeFile(foreign);
    // This file is a sound database that merely holds another table, so the refusal has to come
    // from a check of its contents.
    EXPECT_THROW(PositionTable{foreign}, platform::db::DbError);
    EXPECT_EQ(platform::files::ReadWholeFile(foreign), bytes);
}
