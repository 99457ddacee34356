/*
 * Exercises the element memory, a database table of rows 1 to 1000 that keeps elements in
 * millimetres. A save takes the row number as text from the host and the element from record 1 of
 * the stack, converts lengths if the working unit is inch, writes the row, and then has the host
 * draw it. FakeHost records those calls, so the tests can also prove that a refused or failed save
 * stops before them. Other tests reopen or damage the file, recall a row into a record, and save
 * the work coordinate system into rows 990 to 995 as one unit.
 */
#include "kernel/ElementMemory.h"
#include "DbDamage.h"
#include "MessageFixture.h"
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kernel;

namespace {

// Replaces the user interface: the number text is a plain string, and each call back is recorded
// for the test to inspect.
struct FakeHost : ElemMemoHost {
    std::string mno;
    bool teaching = false;
    std::vector<std::string> steps;
    std::vector<std::pair<std::string, int16_t>> drawn;
    // Holds the values of the latest draw only, while drawn keeps the whole sequence.
    std::array<float, 12> drawnValues{};
    int afterCoord = 0;
    bool refreshed = false;

    std::string MNoText() override { return mno; }
    void SetMNoText(const std::string& t) override { mno = t; }
    bool Teaching() override { return teaching; }
    void AddTeachStep(const std::string& line) override { steps.push_back(line); }
    void DrawElemByKind(const std::string& type, int16_t no, const std::array<float, 12>& d,
                        const std::optional<std::array<float, 12>>&) override {
        drawn.emplace_back(type, no);
        drawnValues = d;
    }
    void AfterCoordSaved(bool refresh) override {
        ++afterCoord;
        refreshed = refresh;
    }
};

// Member order matters: home is built before the memory opens its file there and is destroyed
// after the memory has closed it. The optional lets a test close and reopen the memory.
struct ElemMemoFixture : ::testing::Test {
    TempHome home;
    KernelState ks;
    FakeHost host;
    std::optional<ElementMemory> memo;

    void SetUp() override { memo.emplace(); }
    // Every row as text, to prove that a failed write changed nothing.
    std::string Snapshot() {
        // The column count comes from the schema, so the snapshot covers the whole row whatever
        // columns the table has.
        auto columns = memo->db().Prepare("SELECT COUNT(*) FROM pragma_table_info('ELEMMEMO')");
        const int count = columns.Step() ? static_cast<int>(columns.ColumnInt(0)) : 0;
        auto q = memo->db().Prepare("SELECT * FROM ELEMMEMO ORDER BY rowid");
        std::string all;
        while (q.Step())
            for (int c = 0; c < count; ++c)
                all += q.ColumnText(c) + "|";
        return all;
    }
    void SetRecord1(const ElemRecord& r) { ks.ElemStack[1] = r; }
};

// V(i) of a record lands in D[i - 1] of a row, so the diameter in V7 is read back as D[6].
ElemRecord Circle(float x, float y, float z, float dia) {
    ElemRecord r;
    r.Type = "CI";
    r.V1 = x, r.V2 = y, r.V3 = z, r.V6 = 1, r.V7 = dia, r.V8 = 0.002f;
    return r;
}

} // namespace

// Outer blanks and leading zeros are accepted; signs, fractions and exponents are not, even where
// the value would be a valid row, as with "+5". Zero can stand for a refusal because it is no
// valid number itself.
TEST(ElemMemoNo, OnlyWholeNumbersOfExistingRowsPass) {
    struct Case {
        const char* text;
        int expected; // 0 = refused
    } cases[] = {{"1", 1},   {"1000", 1000}, {" 12 ", 12}, {"007", 7},     {"1001", 0},
                 {"0", 0},   {"-3", 0},      {"5.5", 0},   {"abc", 0},     {"", 0},
                 {"   ", 0}, {"1e2", 0},     {"+5", 0},    {"99999999", 0}};
    for (const auto& c : cases) {
        auto no = ParseElemMemoNo(c.text);
        EXPECT_EQ(no.value_or(0), c.expected) << "'" << c.text << "'";
    }
}

// The rows must exist from the start, because a save to a number without a row fails instead of
// adding one.
TEST_F(ElemMemoFixture, NewFileHoldsEmptyRowsOneToThousand) {
    EXPECT_TRUE(std::filesystem::exists(home.file("Elemmemo.db")));
    for (int16_t no : {1, 500, 900, 990, 1000}) {
        auto row = memo->Read(no);
        ASSERT_TRUE(row) << no;
        EXPECT_EQ(row->Symbol, "");
        EXPECT_EQ(row->D[0], 0.0f);
    }
    EXPECT_FALSE(memo->Read(1001));
    EXPECT_FALSE(memo->Read(0));
    auto q = memo->db().Prepare("SELECT COUNT(*) FROM ELEMMEMO");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnInt(0), 1000);
}

// Opening adds only the rows that are missing. The count of 1000 shows that row 17 came back
// without duplicating others, and row 5 shows that stored data is not overwritten.
TEST_F(ElemMemoFixture, ReopeningRestoresLostRowsAndKeepsData) {
    SetRecord1(Circle(1, 2, 3, 4));
    host.mno = "5";
    ASSERT_TRUE(SaveElemToMemo(ks, *memo, host, 1).Stored());
    memo->db().Prepare("DELETE FROM ELEMMEMO WHERE ADDRESSNO = 17").Run();
    memo.reset();
    memo.emplace();
    ASSERT_TRUE(memo->Read(17));
    EXPECT_EQ(memo->Read(5)->Symbol, "CI");
    auto q = memo->db().Prepare("SELECT COUNT(*) FROM ELEMMEMO");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnInt(0), 1000);
}

// A file damaged inside (a page of the rows overwritten, as a failing disk
// leaves it; an index entry that disagrees with its row) is set aside as it
// is, told once, and a new memory with every row serves.
TEST_F(ElemMemoFixture, DamagedFileIsSetAsideAsItIs) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    } cases[] = {
        {"a page overwritten",
         [](const std::filesystem::path& file) {
             std::string bytes = platform::files::ReadWholeFile(file).value();
             // An SQLite header keeps the page size in bytes 16 and 17, high byte first: 0x10 0x00
             // means 4096. The casts stop bytes of 0x80 and above from turning negative.
             const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) |
                                     static_cast<unsigned char>(bytes[17]);
             ASSERT_GT(bytes.size(), 4 * pageSize);
             // Spoils the start of the fourth page. The first page, with the file header, and the
             // file length stay as they were, so the damage lies inside a file that still looks
             // like a database.
             for (size_t i = 0; i < 64; ++i)
                 bytes[3 * pageSize + i] = static_cast<char>(0xA5 ^ i);
             ASSERT_TRUE(platform::files::ReplaceFile(file, bytes));
         }},
        {"an index entry misfiled",
         [](const std::filesystem::path& file) {
             ASSERT_TRUE(dbdamage::MisfileIndexEntry(file, 17, 17));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memo.emplace();
        SetRecord1(Circle(1, 2, 3, 4));
        host.mno = "5";
        // Row 5 gets data so that an empty row 5 later proves a new file is serving.
        ASSERT_TRUE(SaveElemToMemo(ks, *memo, host, 1).Stored());
        // The memory must be closed before its file is changed from outside.
        memo.reset();
        const auto file = home.file("Elemmemo.db");
        c.damage(file);
        const std::string bytes = platform::files::ReadWholeFile(file).value();
        // Discards earlier reports, so that the one expected below can only come from the next
        // opening.
        platform::db::TakeSetAsideFiles();
        memo.emplace();
        const auto told = platform::db::TakeSetAsideFiles();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].file, file);
        // Finding the text at position 0 means the reason starts with it; the detail inside the
        // parentheses is left open.
        EXPECT_EQ(told[0].reason.rfind("it is damaged (", 0), 0u) << told[0].reason;
        // The bytes were read after the damage, so this shows that the file was set aside without
        // repair or rewriting.
        EXPECT_EQ(platform::files::ReadWholeFile(told[0].aside).value(), bytes);
        std::filesystem::remove(told[0].aside);
        EXPECT_EQ(memo->Read(5)->Symbol, "");
        auto q = memo->db().Prepare("SELECT COUNT(*) FROM ELEMMEMO");
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.ColumnInt(0), 1000);
    }
}

// Uses the highest valid number. The view must receive the same values as the row, after the store
// has succeeded.
TEST_F(ElemMemoFixture, StoreWritesRowAndDraws) {
    SetRecord1(Circle(10, 20, 30, 8));
    host.mno = "1000";
    const MemoStore store = SaveElemToMemo(ks, *memo, host, 0);
    ASSERT_TRUE(store.Stored());
    EXPECT_EQ(store.no, 1000);
    auto row = memo->Read(1000);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Symbol, "CI");
    EXPECT_EQ(row->D[0], 10.0f);
    EXPECT_EQ(row->D[6], 8.0f);
    EXPECT_EQ(row->D[7], 0.002f);
    ASSERT_EQ(host.drawn.size(), 1u);
    EXPECT_EQ(host.drawn[0], (std::pair<std::string, int16_t>{"CI", 1000}));
    EXPECT_EQ(host.drawnValues[6], 8.0f);
    EXPECT_TRUE(host.steps.empty()); // not teaching
}

TEST_F(ElemMemoFixture, RefusedNumbersWriteNothing) {
    SetRecord1(Circle(1, 1, 1, 1));
    // Teaching is on so that the empty step list below means something: a refused number must not
    // leave a MEMO step behind.
    host.teaching = true;
    const std::string before = Snapshot();
    for (const char* text : {"1001", "abc", "0", "-1", "5.5", ""}) {
        host.mno = text;
        EXPECT_EQ(SaveElemToMemo(ks, *memo, host, 0).end, MemoStore::End::BadNumber) << text;
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(host.drawn.empty());
    EXPECT_TRUE(host.steps.empty());
}

// In SQL an update that matches no row is not an error, so the save has to notice this case and
// report it itself.
TEST_F(ElemMemoFixture, MissingRowIsReportedAndNoOtherRowChanges) {
    memo->db().Prepare("DELETE FROM ELEMMEMO WHERE ADDRESSNO = 7").Run();
    const std::string before = Snapshot();
    SetRecord1(Circle(1, 1, 1, 1));
    host.mno = "7";
    const MemoStore store = SaveElemToMemo(ks, *memo, host, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(store.end, MemoStore::End::DbError);
    EXPECT_EQ(store.dbCode, 12); // SQLite's "not found"
    EXPECT_NE(store.dbText.find("element number 7"), std::string::npos) << store.dbText;
    EXPECT_TRUE(host.drawn.empty()); // nothing drawn for a store that did not reach its end
}

// The last argument decides: 0 is a save asked for by the user and is recorded, 1 is not, even
// while teaching is on.
TEST_F(ElemMemoFixture, TeachingAddsStepOnlyWhenAsked) {
    host.teaching = true;
    SetRecord1(Circle(1, 1, 1, 1));
    host.mno = "12";
    SaveElemToMemo(ks, *memo, host, 0);
    SaveElemToMemo(ks, *memo, host, 1); // automatic and load-time stores add none
    EXPECT_EQ(host.steps, std::vector<std::string>{"MEMO 12"});
}

// The conversion works on a copy: 1 inch goes to the file and the view as 25.4, while record 1
// still reads 1 for whatever uses the stack next.
TEST_F(ElemMemoFixture, InchModeStoresMillimetresAndKeepsTheStack) {
    ks.Unit = "INCH";
    // The unit label alone does not decide the working unit; the card counts too, as the second
    // half shows with "O".
    ks.LinearCard = "B";
    SetRecord1(Circle(1, 0, 0, 0.5f));
    host.mno = "3";
    ASSERT_TRUE(SaveElemToMemo(ks, *memo, host, 1).Stored());
    auto row = memo->Read(3);
    EXPECT_FLOAT_EQ(row->D[0], 25.4f);
    EXPECT_FLOAT_EQ(row->D[6], 12.7f);
    EXPECT_EQ(row->D[5], 1.0f); // a direction is never converted
    EXPECT_EQ(ks.ElemStack[1].V1, 1.0f);
    EXPECT_EQ(ks.ElemStack[1].V7, 0.5f);
    EXPECT_FLOAT_EQ(host.drawnValues[6], 12.7f); // the view gets millimetres

    // The motorised stage works in millimetres whatever the label shows.
    ks.LinearCard = "O";
    host.mno = "4";
    ASSERT_TRUE(SaveElemToMemo(ks, *memo, host, 1).Stored());
    EXPECT_EQ(memo->Read(4)->D[0], 1.0f);
    EXPECT_EQ(memo->Read(4)->D[6], 0.5f);
}

// For a curve only V1..V6 are lengths: V6 = 6 is stored as 152.4, but V7 = 7 stays 7. The
// comparison is exact, so the product must be formed in double and rounded once.
TEST_F(ElemMemoFixture, InchCurveConvertsFirstSixValuesOnly) {
    ks.Unit = "INCH";
    ks.LinearCard = "B";
    ElemRecord cu;
    cu.Type = "CU";
    for (int i = 1; i <= 12; ++i)
        cu.V(i) = static_cast<float>(i);
    SetRecord1(cu);
    host.mno = "8";
    ASSERT_TRUE(SaveElemToMemo(ks, *memo, host, 1).Stored());
    auto row = memo->Read(8);
    for (int i = 1; i <= 12; ++i) {
        const float expected = i <= 6 ? static_cast<float>(i * 25.4) : static_cast<float>(i);
        EXPECT_EQ(row->D[i - 1], expected) << "D" << i;
    }
}

// Store and recall through the file: values come back in the working unit, and
// the file holds millimetres either way.
TEST_F(ElemMemoFixture, StoreAndRecallRoundTripsInBothUnits) {
    ElemRecord cy;
    cy.Type = "CY";
    // V10..V12 are not lengths of a cylinder and must pass unchanged in both units. The zero in V4
    // gets a zero tolerance, so it must stay exactly 0.
    const float v[12] = {12.345f, -250.5f, 3.25f, 0, 0.6f, 0.8f, 20.125f, 0.0031f, 45.5f, 7, 8, 9};
    for (int i = 0; i < 12; ++i)
        cy.V(i + 1) = v[i];

    for (const char* unit : {"mm", "INCH"}) {
        SCOPED_TRACE(unit);
        ks.Unit = unit;
        ks.LinearCard = "B";
        ElemRecord stack = cy;
        // The sample is in millimetres, but the stack holds the working unit: 12.345 mm enters as
        // about 0.486 inch, and the save has to turn it back.
        if (ks.WorkUnitIsInch()) ScaleElemLengths(stack, 1 / 25.4, true);
        SetRecord1(stack);
        host.mno = "42";
        ASSERT_TRUE(SaveElemToMemo(ks, *memo, host, 1).Stored());
        auto row = memo->Read(42);
        ASSERT_TRUE(row);
        ElemRecord back = MemoRecordToElem(ks, *row);
        EXPECT_EQ(back.Type, "CY");
        for (int i = 1; i <= 12; ++i) {
            // Millimetres in the file, within the rounding of one inch/mm round trip.
            EXPECT_NEAR(row->D[i - 1], v[i - 1], std::abs(v[i - 1]) * 1e-6f) << "D" << i;
            EXPECT_NEAR(back.V(i), stack.V(i), std::abs(stack.V(i)) * 1e-6f) << "V" << i;
        }
        // Without a conversion there is no rounding to excuse, so the recalled values must be
        // identical.
        if (!ks.WorkUnitIsInch()) {
            for (int i = 1; i <= 12; ++i)
                EXPECT_EQ(back.V(i), stack.V(i)) << "exact in mm, V" << i;
        }
    }
}

namespace {
// A work system turned 90 degrees about Z, origin at (10, 20, 30) mm.
void TurnedSystem(KernelState& ks) {
    ks.WcsOrgX = 10, ks.WcsOrgY = 20, ks.WcsOrgZ = 30;
    ks.WcsZL = 0, ks.WcsZM = 0, ks.WcsZN = 1;
    // The Y axis is not given here; it follows as Z cross X = (-1, 0, 0), which is what rows 992
    // and 994 expect.
    ks.WcsXL = 0, ks.WcsXM = 1, ks.WcsXN = 0;
}
} // namespace

TEST_F(ElemMemoFixture, CoordinateSystemFillsReservedRows) {
    // Mark every value so that untouched fields can be told apart.
    memo->db()
        .Prepare("UPDATE ELEMMEMO SET D7 = -7, D8 = -8, D9 = -9, D10 = -10, D11 = -11, D12 = -12")
        .Run();
    TurnedSystem(ks);
    // With 0 the host is told to refresh after the save; with 1, as in the inch test below, it is
    // not.
    int16_t flag = 0;
    ASSERT_TRUE(SaveCoordToMemo(ks, *memo, host, flag));
    // The number field is left at the last of the six rows.
    EXPECT_EQ(host.mno, "995");
    EXPECT_EQ(host.afterCoord, 1);
    EXPECT_TRUE(host.refreshed);

    struct Row {
        int16_t no;
        const char* symbol;
        std::array<float, 9> d; // D1..D9; NAN = untouched
    };
    // Not a number cannot be mistaken for a real expected value. Where it stands, the marker must
    // have survived: index 6 is D7 and must still be -7.
    const float u = NAN;
    // A plane row holds the origin and two axes, nine values; a line row holds the origin and one
    // axis, six values, and its D7..D9 must not be written.
    const Row rows[] = {
        {990, "PL", {10, 20, 30, 0, 0, 1, 0, 1, 0}},  // Z axis, then X axis
        {991, "PL", {10, 20, 30, 0, 1, 0, -1, 0, 0}}, // X axis, Y axis
        {992, "PL", {10, 20, 30, -1, 0, 0, 0, 0, 1}}, // Y axis, Z axis
        {993, "LI", {10, 20, 30, 0, 1, 0, u, u, u}},  {994, "LI", {10, 20, 30, -1, 0, 0, u, u, u}},
        {995, "LI", {10, 20, 30, 0, 0, 1, u, u, u}},
    };
    for (const auto& r : rows) {
        auto got = memo->Read(r.no);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Symbol, r.symbol) << r.no;
        for (int i = 0; i < 9; ++i) {
            const float expected = std::isnan(r.d[i]) ? -(i + 1.0f) : r.d[i];
            EXPECT_NEAR(got->D[i], expected, 1e-6) << r.no << " D" << i + 1;
        }
        // D10..D12 keep their markers in plane and line rows alike.
        for (int i = 9; i < 12; ++i)
            EXPECT_EQ(got->D[i], -(i + 1.0f)) << r.no << " D" << i + 1;
    }
    // The rows on either side of the reserved block stay empty.
    EXPECT_EQ(memo->Read(989)->Symbol, "");
    EXPECT_EQ(memo->Read(996)->Symbol, "");
}

// Only the origin is a length in these rows, so -0.5 inch must arrive as -12.7 in each of the six.
TEST_F(ElemMemoFixture, CoordinateOriginInInchesIsStoredInMillimetres) {
    TurnedSystem(ks);
    ks.WcsOrgX = 1, ks.WcsOrgY = 2, ks.WcsOrgZ = -0.5f;
    ks.Unit = "INCH";
    ks.LinearCard = "B";
    int16_t flag = 1;
    ASSERT_TRUE(SaveCoordToMemo(ks, *memo, host, flag));
    EXPECT_FALSE(host.refreshed);
    for (int16_t no = 990; no <= 995; ++no) {
        auto got = memo->Read(no);
        EXPECT_FLOAT_EQ(got->D[0], 25.4f);
        EXPECT_FLOAT_EQ(got->D[1], 50.8f);
        EXPECT_FLOAT_EQ(got->D[2], -12.7f);
    }
    EXPECT_EQ(ks.WcsOrgX, 1.0f); // the live origin keeps the working unit
}

TEST_F(ElemMemoFixture, CoordinateSystemIsWrittenWholeOrNotAtAll) {
    // Row 994 is the fifth of the six, so the failure comes after earlier rows have been written.
    // With 990 missing instead, nothing would need undoing and the test would prove little.
    memo->db().Prepare("DELETE FROM ELEMMEMO WHERE ADDRESSNO = 994").Run();
    const std::string before = Snapshot();
    TurnedSystem(ks);
    int16_t flag = 0;
    EXPECT_FALSE(SaveCoordToMemo(ks, *memo, host, flag));
    EXPECT_EQ(Snapshot(), before); // rows 990..993 were rolled back
    // The host is not told of a save that was undone.
    EXPECT_EQ(host.afterCoord, 0);
}
