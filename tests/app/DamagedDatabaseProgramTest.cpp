// The tip and coordinate-system databases as a kill during their first
// making left them (empty, with or without SQLite's journal beside them),
// with a header byte SQLite cannot read by, with a page overwritten, or a
// folder in their place: the operator is told once which file was set aside,
// why and where, and the tip loads and a work system is stored and recalled
// on a new file. A tip table laid out anew holds no calibration: the box says
// so, every choice of a tip says so again, and a measurement with such a tip
// is refused until the tip is calibrated on the reference sphere. A file
// SQLite reads whole with bytes after its last page keeps its rows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "AppReach.h"
#include "DbDamage.h"
#include "FileFaults.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "SphereTouches.h"
#include "WindowHand.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "coordsys/CoordTable.h"
#include "coordsys/TipTable.h"
#include "dialogs/Form10.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "measuring/MeasuringSettings.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

enum class Harm {
    Empty,      // a kill during its first making left it empty
    Journal,    // the same, with SQLite's journal beside it
    HeaderByte, // one byte of its header changed: a schema format SQLite does not read
    Page,       // its table's page overwritten, as a failing disk leaves it
    Cut,        // its last page cut off, as a copy that ended part way
    Folder,     // a folder in its place
    Gone,       // deleted or moved away from the folder that had it
    Unmounted,  // a link to a disk not mounted in its place
};

struct Damage {
    const char* name;
    const char* file;
    Harm harm;
    const char* reason; // as the box gives it
};

const Damage kDamages[] = {
    {"EmptyTipTable", "TIPDATA.db", Harm::Empty, "it is empty"},
    {"TipTableWithJournal", "TIPDATA.db", Harm::Journal, "it is empty"},
    {"TipTableHeaderByte", "TIPDATA.db", Harm::HeaderByte,
     "SQLite cannot read it (unsupported file format)"},
    {"TipTablePage", "TIPDATA.db", Harm::Page, "it is damaged ("},
    {"EmptyCoordTable", "Coord.db", Harm::Empty, "it is empty"},
    {"CoordTableWithJournal", "Coord.db", Harm::Journal, "it is empty"},
    {"CoordTableHeaderByte", "Coord.db", Harm::HeaderByte,
     "SQLite cannot read it (unsupported file format)"},
    {"CoordTablePage", "Coord.db", Harm::Page, "it is damaged ("},
    {"TipTableFolder", "TIPDATA.db", Harm::Folder, "it is a folder, not a file"},
    {"CoordTableFolder", "Coord.db", Harm::Folder, "it is a folder, not a file"},
};

// A tip table with tip 2 calibrated: D 1.5 mm, offsets (5, 0, -10) from tip 1.
const coordsys::TipRow kTip2{5, 0, -10, 1.5};
void PutCalibratedTip2(const std::filesystem::path& file) {
    coordsys::TipTable tips(file, 2);
    ASSERT_TRUE(tips.Put(2, kTip2));
}

// `file` harmed as `harm` says (a file of the program's own already there,
// but for Empty, Journal and Folder).
void Harmed(const std::filesystem::path& file, Harm harm) {
    if (harm == Harm::Journal) {
        ASSERT_TRUE(dbdamage::KilledDuringFirstMaking(file));
        return;
    }
    if (harm == Harm::Empty) {
        ASSERT_TRUE(platform::files::ReplaceFile(file, ""));
        return;
    }
    if (harm == Harm::Gone || harm == Harm::Unmounted) {
        std::filesystem::remove(file);
        if (harm == Harm::Unmounted)
            std::filesystem::create_symlink(file.parent_path() / "disk" / file.filename(), file);
        return;
    }
    if (harm == Harm::Folder) {
        std::filesystem::remove(file);
        ASSERT_TRUE(std::filesystem::create_directory(file));
        ASSERT_TRUE(platform::files::ReplaceFile(file / "inside.txt", "kept"));
        return;
    }
    std::string bytes = platform::files::ReadWholeFile(file).value();
    const size_t page =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    ASSERT_GE(bytes.size(), 2 * page);
    if (harm == Harm::HeaderByte)
        bytes[47] = 9;
    else if (harm == Harm::Cut)
        bytes.resize(bytes.size() - page);
    else
        for (size_t i = 0; i < 16; ++i)
            bytes[bytes.size() - page + i] = static_cast<char>(0xA5 ^ i);
    ASSERT_TRUE(platform::files::ReplaceFile(file, bytes));
}

// The main window's tip panel, the tip window's key `key` and OK.
void ChooseTipOn(app::Application& application, int key) {
    WhenModal("frmVEPBNO", [key](QWidget& w) {
        auto& d = static_cast<keyin::frmVEPBNO&>(w);
        QTest::mouseClick(d.SSCommand[static_cast<size_t>(key)], Qt::LeftButton);
        QTest::mouseClick(d.scmdOK, Qt::LeftButton);
        if (d.isVisible()) QTest::mouseClick(d.scmdCancel, Qt::LeftButton);
    });
    application.MainWindow()->StatusBar1_PanelClick("Tip");
}

struct DamagedDatabase : ProgramFixture, ::testing::WithParamInterface<Damage> {
    std::filesystem::path File() const {
        return platform::files::ProgramFolder() / GetParam().file;
    }
    std::filesystem::path Aside() const {
        const std::filesystem::path f = File();
        return f.parent_path() / (f.stem().string() + " (damaged)" + f.extension().string());
    }
    std::string damaged; // the damaged file's bytes
    void BeforeStart() override {
        CopyShippedSettings();
        const Harm harm = GetParam().harm;
        if (harm == Harm::HeaderByte || harm == Harm::Page || harm == Harm::Cut) {
            if (std::string(GetParam().file) == "TIPDATA.db")
                coordsys::TipTable(File(), 2);
            else
                coordsys::CoordTable{File()};
        }
        Harmed(File(), harm);
        damaged = platform::files::ReadWholeFile(File()).value_or("(a folder)");
    }
    // Tip `key` chosen in the tip window, which the status bar's tip panel
    // opens.
    void ChooseTip(int key) { ChooseTipOn(*application, key); }
    // The store (Command3D9) or recall (Command3D10) button of the measuring
    // window, the digit key `digit` and OK.
    void StoreOrRecall(const char* button, int digit) {
        auto* b = MeasuringWindowOf(*application)->findChild<QPushButton*>(button);
        ASSERT_TRUE(b && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        coordsys::CoordAddressDialog* shown = nullptr;
        for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
            if (d->isVisible()) shown = d;
        ASSERT_NE(shown, nullptr);
        for (QPushButton* key : shown->Digit)
            if (key->text() == QString::number(digit)) QTest::mouseClick(key, Qt::LeftButton);
        ASSERT_EQ(shown->Text1->text(), QString::number(digit));
        QTest::mouseClick(shown->Command1, Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
    }
};

} // namespace

TEST_P(DamagedDatabase, IsSetAsideWithOneMessageAndANewOneServes) {
    const bool tips = std::string(GetParam().file) == "TIPDATA.db";
    const std::string tipHoldsNone = std::string(measuring::kTipHoldsNoCalibrationText) + " 1";
    if (tips) {
        AppReach::Cycle(*application).State().ProbeDia = 0;
        ChooseTip(1);
        // The new table's tips have the diameter of the settings, and hold
        // no calibration: the choice says so.
        EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 2);
        EXPECT_EQ(MeasuringWindowOf(*application)->findChild<QLabel*>("pnlProbeDimeter")->text(),
                  "2.000");
        EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "1");
        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_EQ(ui.shown[1].text, tipHoldsNone);
        ui.shown.pop_back();
    } else {
        auto& ks = AppReach::Kernel(*application);
        const coordsys::Frame tilted{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
        coordsys::PutWorkFrame(ks, tilted);
        StoreOrRecall("Command3D9", 3);
        coordsys::PutWorkFrame(ks, coordsys::Frame{});
        StoreOrRecall("Command3D10", 3);
        EXPECT_EQ(coordsys::WorkFrame(ks), tilted);
    }
    // One box from the start on: the heading, the file and where it went.
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    EXPECT_EQ(box.rfind(shell::GetMsgText(1973, &ui) + "\n" + File().string() + " (", 0), 0u)
        << box;
    EXPECT_NE(box.find(GetParam().reason), std::string::npos) << box;
    EXPECT_NE(box.find("; " + shell::GetMsgText(1966, &ui) + " " + Aside().string()),
              std::string::npos)
        << box;
    // The tip table's box says what went with it.
    EXPECT_EQ(box.find(measuring::kTipsToCalibrateText) != std::string::npos, tips) << box;
    // Kept as it was, with its journal; none is left beside the new file.
    if (GetParam().harm == Harm::Folder)
        EXPECT_EQ(platform::files::ReadWholeFile(Aside() / "inside.txt"), "kept");
    else
        EXPECT_EQ(platform::files::ReadWholeFile(Aside()), damaged);
    EXPECT_EQ(std::filesystem::exists(Aside().string() + "-journal"),
              GetParam().harm == Harm::Journal);
    EXPECT_FALSE(std::filesystem::exists(File().string() + "-journal"));
    EXPECT_TRUE(std::filesystem::is_regular_file(File()));

    // Done again, the set-aside is not told again; the tip's own word is.
    if (tips)
        ChooseTip(1);
    else
        StoreOrRecall("Command3D10", 3);
    ASSERT_EQ(ui.shown.size(), tips ? 2u : 1u);
    if (tips) {
        EXPECT_EQ(ui.shown[1].text, tipHoldsNone);
    }
}

INSTANTIATE_TEST_SUITE_P(KilledOrDamaged, DamagedDatabase, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A table with tip 2 calibrated, then harmed.
struct LostCalibration : ProgramFixture, ::testing::WithParamInterface<Harm> {
    std::filesystem::path File() const { return platform::files::ProgramFolder() / "TIPDATA.db"; }
    void BeforeStart() override {
        CopyShippedSettings();
        PutCalibratedTip2(File());
        Harmed(File(), GetParam());
    }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    void ChooseTip(int key) { ChooseTipOn(*application, key); }
    std::string Diameter() {
        return MeasuringWindowOf(*application)
            ->findChild<QLabel*>("pnlProbeDimeter")
            ->text()
            .toStdString();
    }
    // Four touches on the wall of the first bore with the circle of the
    // element menu.
    void ProbeBore() {
        const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
        std::vector<std::pair<Vec3, Vec3>> touches;
        for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{-1, 0, 0}, Vec3{0, -1, 0}})
            touches.push_back({{bore.cx, bore.cy, -5}, dir});
        ProbeFromMenu("mPRG141", touches);
    }
};

} // namespace

TEST_P(LostCalibration, TipsOfATableLaidOutAnewMeasureNothingUntilCalibrated) {
    ShowFrame();
    const std::string holdsNone = std::string(measuring::kTipHoldsNoCalibrationText) + " 2";
    const std::string notMeasured = std::string(measuring::kTipNotCalibratedText) + " 2";
    auto& cs = AppReach::Counters(*application).State();
    ChooseTip(2);
    // The set-aside box says the calibrations are gone; the choice says
    // the tip holds none. Its values are the new table's, not tip 2's.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[0].text.find(File().string() + " (the probe-tip table): "),
              std::string::npos)
        << ui.shown[0].text;
    EXPECT_NE(ui.shown[0].text.find(std::string("\n") + measuring::kTipsToCalibrateText),
              std::string::npos)
        << ui.shown[0].text;
    EXPECT_EQ(ui.shown[1].text, holdsNone);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "2");
    EXPECT_EQ(Diameter(), "2.000");
    EXPECT_EQ(cs.PosiOffsetX, 0);
    ui.shown.clear();
    // A link is kept aside as it was, never followed or removed.
    const auto aside = platform::files::ProgramFolder() / "TIPDATA (damaged).db";
    if (GetParam() == Harm::Unmounted) {
        EXPECT_TRUE(std::filesystem::is_symlink(aside));
        EXPECT_EQ(std::filesystem::read_symlink(aside),
                  platform::files::ProgramFolder() / "disk" / "TIPDATA.db");
    }
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(aside)),
              GetParam() != Harm::Gone);

    // A point and a bore measured with it: refused each time, nothing on
    // the stack, no measure number spent; the command waits for its points
    // again (the bore's fourth touch already counts for the next try).
    const int32_t measureNo = AppReach::Cycle(*application).Get_MeasuNo();
    const std::string stackTop = Ks().ElemStack[1].Type;
    application->MainWindow()->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    ProbeBore();
    ASSERT_EQ(ui.shown.size(), 2u);
    for (const auto& box : ui.shown)
        EXPECT_EQ(box.text, notMeasured);
    EXPECT_EQ(Ks().ElemStack[1].Type, stackTop);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measureNo);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    EXPECT_GT(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text().toInt(), 0);
    ui.shown.clear();

    // Chosen again, and after a restart of the table: said again.
    ChooseTip(2);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, holdsNone);
    EXPECT_FALSE(coordsys::TipTable(File(), 2).Calibrated(2));
    ui.shown.clear();

    // Calibrated on the reference sphere: the tip's row holds its
    // calibration, and the bore measures as the part has it.
    const auto& sphere = *truth::SphereNamed(Machine().Workpiece(), "sphere1");
    application->MainWindow()->MenuItem("mnuPrg415")->trigger();
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "415");
    TouchSphere(*this, sphere.centre, {{0, 0}, {90, 10}, {180, 0}, {270, 20}, {45, 80}});
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    {
        coordsys::TipTable tips(File(), 2);
        EXPECT_TRUE(tips.Calibrated(2));
        EXPECT_FALSE(tips.Calibrated(1));
        ASSERT_TRUE(tips.Row(2));
        EXPECT_NEAR(tips.Row(2)->D, Machine().Probe().tipDiameter, 2e-3);
    }
    ChooseTip(2);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    ProbeBore();
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    const kernel::ElemRecord circle = Ks().ElemStack[1];
    ASSERT_EQ(circle.Type, "CI");
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    EXPECT_NEAR(circle.V1, bore.cx - sphere.centre.x, 2e-3);
    EXPECT_NEAR(circle.V2, bore.cy - sphere.centre.y, 2e-3);
    EXPECT_NEAR(circle.V7, bore.diameter, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(HarmedTable, LostCalibration,
                         ::testing::Values(Harm::HeaderByte, Harm::Page, Harm::Cut, Harm::Gone,
                                           Harm::Unmounted),
                         [](const auto& info) {
                             return std::string(info.param == Harm::HeaderByte ? "HeaderByte"
                                                : info.param == Harm::Page     ? "Page"
                                                : info.param == Harm::Cut      ? "Cut"
                                                : info.param == Harm::Gone     ? "Gone"
                                                                               : "Unmounted");
                         });

namespace {

// A new machine: the first tip table.
struct FirstTipTable : LostCalibration {
    void BeforeStart() override { CopyShippedSettings(); }
};

} // namespace

// A first table claims no calibration but the master tip's: tip 1 measures
// at once and says nothing; tip 2 says it holds none and its bore is
// refused, with no box at the start.
TEST_F(FirstTipTable, OnlyTheMasterTipMeasuresUntilTheOthersAreCalibrated) {
    ShowFrame();
    ChooseTip(1);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    ChooseTip(2);
    ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    EXPECT_EQ(ui.shown[0].text, std::string(measuring::kTipHoldsNoCalibrationText) + " 2");
    ui.shown.clear();
    const int32_t measureNo = AppReach::Cycle(*application).Get_MeasuNo();
    ProbeBore();
    ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    EXPECT_EQ(ui.shown[0].text, std::string(measuring::kTipNotCalibratedText) + " 2");
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measureNo);
    ui.shown.clear();
    ChooseTip(1);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    EXPECT_FALSE(
        std::filesystem::exists(platform::files::ProgramFolder() / "TIPDATA (damaged).db"));
}

namespace {

// Both tables with ten bytes after their last page, as a copy tool or a
// transfer may leave them: SQLite reads them whole.
struct AppendedBytes : ProgramFixture {
    const coordsys::Frame stored{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
    void BeforeStart() override {
        CopyShippedSettings();
        const auto folder = platform::files::ProgramFolder();
        PutCalibratedTip2(folder / "TIPDATA.db");
        coordsys::CoordTable{folder / "Coord.db"}.Store("3", stored, false);
        for (const char* name : {"TIPDATA.db", "Coord.db"}) {
            const std::string bytes = platform::files::ReadWholeFile(folder / name).value();
            ASSERT_TRUE(platform::files::ReplaceFile(folder / name, bytes + "0123456789"));
        }
    }
};

} // namespace

TEST_F(AppendedBytes, TablesKeepTheirRows) {
    ChooseTipOn(*application, 2);
    const auto& cs = AppReach::Counters(*application).State();
    EXPECT_FLOAT_EQ(AppReach::Cycle(*application).State().ProbeDia, 1.5f);
    EXPECT_FLOAT_EQ(cs.PosiOffsetX, 5);
    EXPECT_FLOAT_EQ(cs.PosiOffsetZ, -10);
    auto* recall = MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D10");
    ASSERT_TRUE(recall && recall->isEnabled());
    QTest::mouseClick(recall, Qt::LeftButton);
    coordsys::CoordAddressDialog* shown = nullptr;
    for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
        if (d->isVisible()) shown = d;
    ASSERT_NE(shown, nullptr);
    for (QPushButton* key : shown->Digit)
        if (key->text() == "3") QTest::mouseClick(key, Qt::LeftButton);
    QTest::mouseClick(shown->Command1, Qt::LeftButton);
    EXPECT_EQ(coordsys::WorkFrame(AppReach::Kernel(*application)), stored);
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    const auto folder = platform::files::ProgramFolder();
    EXPECT_FALSE(std::filesystem::exists(folder / "TIPDATA (damaged).db"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Coord (damaged).db"));
}

namespace {

struct ElementMemoryFolder : ProgramFixture {
    void BeforeStart() override {
        CopyShippedSettings();
        const auto folder = platform::files::ProgramFolder() / "Elemmemo.db";
        std::filesystem::remove(folder);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
};

} // namespace

// A folder where the element memory belongs: the memo button's store sets it
// aside, says so once, and stores the element in a new memory.
TEST_F(ElementMemoryFolder, IsSetAsideAndTheStoreGoesToANewMemory) {
    const auto file = platform::files::ProgramFolder() / "Elemmemo.db";
    application->MainWindow()->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    const auto operatorHand = AnswerShown<dialogs::Form10>([&](dialogs::Form10& keypad) {
        keypad.cm3DNum[1]->click();
        keypad.cm3DNum[2]->click();
        keypad.Command1->click();
    });
    VemmButton(MeasuringWindowOf(*application), "cmdMemo")->click();
    operatorHand->stop();
    ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    EXPECT_NE(
        ui.shown[0].text.find(file.string() + " (the element memory): it is a folder, not a file"),
        std::string::npos)
        << ui.shown[0].text;
    EXPECT_TRUE(
        std::filesystem::is_directory(platform::files::ProgramFolder() / "Elemmemo (damaged).db"));
    kernel::ElementMemory memo;
    const auto row = memo.Read(12);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Symbol, "PT");
}

namespace {

// A damaged table found on a full disk: no new file can be made.
struct FullDiskDamaged : ProgramFixture, ::testing::WithParamInterface<const char*> {
    std::filesystem::path File() const { return platform::files::ProgramFolder() / GetParam(); }
    bool Tips() const { return std::string(GetParam()) == "TIPDATA.db"; }
    std::string damaged;
    void BeforeStart() override {
        CopyShippedSettings();
        if (Tips())
            PutCalibratedTip2(File());
        else
            coordsys::CoordTable{File()};
        Harmed(File(), Harm::Page);
        damaged = platform::files::ReadWholeFile(File()).value();
    }
    // The tip window's tip 1, or the recall button of the measuring window.
    void UseTable() {
        if (Tips()) {
            ChooseTipOn(*application, 1);
            return;
        }
        auto* recall = MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D10");
        ASSERT_TRUE(recall && recall->isEnabled());
        QTest::mouseClick(recall, Qt::LeftButton);
        for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
            if (d->isVisible()) QTest::mouseClick(d->Command2, Qt::LeftButton);
    }
};

} // namespace

// Nothing is set aside while no new file can be laid out: the box says the
// damaged file is kept as it was and that nothing was written, and claims no
// new file; once the disk has room the file is set aside as usual.
TEST_P(FullDiskDamaged, KeepsTheFileAndSaysNoNewOneWasLaidOut) {
    filefaults::FailWritesUnder(platform::files::ProgramFolder());
    UseTable();
    filefaults::Clear();
    ASSERT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    const std::string box = ui.shown[0].text;
    EXPECT_NE(box.find(File().string() + " cannot be used (it is damaged ("), std::string::npos)
        << box;
    EXPECT_NE(box.find("no new file could be laid out in its place (database or disk is full): "
                       "nothing was written, it is kept as it was"),
              std::string::npos)
        << box;
    EXPECT_EQ(box.find(shell::GetMsgText(1973, &ui)), std::string::npos) << box;
    EXPECT_EQ(platform::files::ReadWholeFile(File()), damaged);
    const auto folder = platform::files::ProgramFolder();
    EXPECT_FALSE(std::filesystem::exists(folder / (File().stem().string() + " (damaged).db")));
    ui.shown.clear();

    UseTable();
    ASSERT_GE(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(1973, &ui), 0), 0u) << ui.shown[0].text;
    EXPECT_EQ(platform::files::ReadWholeFile(folder / (File().stem().string() + " (damaged).db")),
              damaged);
}

INSTANTIATE_TEST_SUITE_P(Tables, FullDiskDamaged, ::testing::Values("TIPDATA.db", "Coord.db"),
                         [](const auto& info) {
                             return std::string(info.param) == "Coord.db" ? "Coord" : "Tips";
                         });
