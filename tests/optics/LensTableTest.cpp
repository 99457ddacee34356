/*
 * Drives the lens dialog's model without a window. Each test writes an INI text into a temporary
 * home, loads a LensDialogModel from it, sets its fields and calls its commands as a user would,
 * then checks the stored keys, the lens and table, and the recorded messages. The host callbacks
 * return fixed text or record their calls. Lens, table and recordings belong to the fixture, so
 * they carry over from one dialog to the next within a test, and Settings has to come before
 * Dialog, which loads at once.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "RecordingPrompt.h"
#include "TempHome.h"
#include "optics/LensTable.h"
#include "platform/profile/Profile.h"

using namespace optics;

namespace {

struct LensFixture : ::testing::Test {
    TempHome home;
    platform::RecordingPrompt ui;
    LensCalibration lens;
    ScaleTable table;
    std::vector<std::string> status, rescaled;
    const std::string ini = "Tav25D.INI";

    // Replaces the whole file, so keys stored by an earlier dialog are gone. The temporary stream
    // closes at the end of the statement, before anything reads the file.
    void Settings(const std::string& text) { std::ofstream(home.file(ini)) << text; }
    std::string Key(const std::string& key) {
        return platform::profile::GetPrivateProfileString("SCALE", key, "<none>", 256, ini);
    }
    // The model works on the fixture's own lens, table and prompt, and its callbacks capture the
    // fixture, so it must not outlive the test.
    LensDialogModel Dialog(bool selectLayout = false) {
        LensDialogHost h;
        // Messages come out as their number, so the tests check which message was chosen and not
        // its wording.
        h.GetMsgText = [](int16_t n) { return "msg" + std::to_string(n); };
        h.Set_StatusBar = [this](const std::string& k, const std::string& t) {
            status.push_back(k + "=" + t);
        };
        h.Get_StatusBar = [](const std::string&) { return std::string("6X"); };
        h.LoadRescaleTable = [this](int16_t n) { rescaled.push_back(std::to_string(n)); };
        LensDialogModel m(lens, table, h, ui, "Tav25D", ini, '.', selectLayout);
        m.Load();
        return m;
    }
    // Gives the last message of the whole test, not of the last dialog; clear ui.shown first where
    // "no message" is to be checked.
    std::string LastMessage() const { return ui.shown.empty() ? "" : ui.shown.back().text; }
};

// Each length is 8 times the entry number, so a value shows where it came from: 32 belongs to
// entry 4. Only entry 3 has an angle, to see whether a deletion moves it.
const char* kFive = "[SCALE]\nScaleNum=5\nScaleNo=2\n"
                    "ScaleName1=1x\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n"
                    "ScaleName2=2x\nScaleLength2=16\nScaleLengthX2=16\nScaleLengthY2=-16\n"
                    "ScaleName3=3x\nScaleLength3=24\nScaleLengthX3=24\nScaleLengthY3=-24\n"
                    "ScaleName4=4x\nScaleLength4=32\nScaleLengthX4=32\nScaleLengthY4=-32\n"
                    "ScaleName5=5x\nScaleLength5=40\nScaleLengthX5=40\nScaleLengthY5=-40\n"
                    "ScaleAngle3=0.01\n";

} // namespace

TEST_F(LensFixture, LoadStepFillsTheListAndPicksTheCurrentEntry) {
    struct Case {
        const char* ini;
        std::vector<std::string> list;
        // An index from 0, while ScaleNo counts from 1: ScaleNo 5 gives 4. It is -1 when ScaleNo
        // names no listed entry. The list stops at five entries, so ScaleNum 9 gives five, as does
        // a count that is no number.
        int selected;
    } cases[] = {
        {"[SYSTEM]\nX=1\n", {"1x"}, 0},                               // no [SCALE]
        {"[SCALE]\nScaleNum=0\n", {"10x"}, 0},                        // placeholder
        {"[SCALE]\nScaleNum=3\nScaleNo=4\n", {"1x", "1x", "1x"}, -1}, // no fourth entry
        {"[SCALE]\nScaleNum=9\nScaleNo=5\nScaleName5=E\n", {"1x", "1x", "1x", "1x", "E"}, 4},
        {"[SCALE]\nScaleNum=abc\nScaleNo=x\n", {"1x", "1x", "1x", "1x", "1x"}, -1},
        {"[SCALE]\nScaleNum=-2\n", {"10x"}, 0},
    };
    for (const Case& c : cases) {
        Settings(c.ini);
        // Set to -1 each time so that the 0 expected below can only come from Load.
        lens.ScaleChosen = -1;
        LensDialogModel m = Dialog();
        EXPECT_EQ(m.List, c.list) << c.ini;
        EXPECT_EQ(m.Selected, c.selected) << c.ini;
        EXPECT_EQ(lens.ScaleChosen, 0);
        // Records is indexed by entry number from 1. The third has the default name even where the
        // list is shorter.
        EXPECT_EQ(table.Records[3].ScaleName, "1x");
        EXPECT_EQ(table.Records[3].ScaleLengthX, 0); // no calibration
    }
    // The select layout shows the current name and picks nothing.
    Settings(kFive);
    LensDialogModel s = Dialog(true);
    EXPECT_EQ(s.txtSelectMag, "6X");
    EXPECT_EQ(s.Selected, -1);
    s.ListClick(2);
    EXPECT_EQ(s.txtSelectMag, "3x");
}

TEST_F(LensFixture, AddComparesTrimmedNamesWithCaseAndStoresThemAsTyped) {
    Settings("[SCALE]\nScaleNum=2\nScaleNo=1\nScaleName1=1x\nScaleName2=10x\n");
    LensDialogModel m = Dialog();
    m.txtMag = " 20x ";
    m.Add();
    EXPECT_TRUE(m.Closed);
    EXPECT_EQ(m.List.back(), " 20x ");
    // Written with its blanks (a profile read trims them again).
    std::ifstream in(home.file(ini), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(file.find("ScaleName3= 20x \n"), std::string::npos) << file;
    EXPECT_EQ(Key("ScaleNum"), "3");
    EXPECT_EQ(Key("ScaleNo"), "3");
    // No name is written for an entry that was not typed.
    EXPECT_EQ(Key("ScaleName4"), "<none>");
    EXPECT_EQ(Key("ScaleName5"), "<none>");
    // Add leaves ScaleChosen at -1, as Change does, where Load had set it to 0.
    EXPECT_EQ(lens.ScaleChosen, -1);
    EXPECT_EQ(lens.ScaleNo, 3);
    EXPECT_EQ(status.back(), "Mag_V= 20x ");
    EXPECT_EQ(rescaled.back(), "3");
    EXPECT_EQ(Key("ScaleLength3"), "<none>"); // the calibration stores it

    struct Case {
        // " 10x" equals the stored "10x" once trimmed and is refused; "10X" differs in case and is
        // added as a third entry.
        const char* typed;
        const char* message; // "" none
        bool closes;
    } cases[] = {
        {"10x", "msg1487", false}, {" 10x", "msg1487", false}, {"10X", "", true},
        {"-5x", "msg1489", false}, {"  ", "msg1488", false},
    };
    for (const Case& c : cases) {
        Settings("[SCALE]\nScaleNum=2\nScaleNo=1\nScaleName1=1x\nScaleName2=10x\n");
        // Without this the "10X" case, which expects no message, would see the one from the case
        // before.
        ui.shown.clear();
        LensDialogModel d = Dialog();
        d.txtMag = c.typed;
        d.Add();
        EXPECT_EQ(d.Closed, c.closes) << c.typed;
        EXPECT_EQ(LastMessage(), c.message) << c.typed;
        if (std::string(c.message) == "msg1487") {
            // A duplicate selects the entry that already has the name and empties the text field.
            EXPECT_EQ(d.Selected, 1);
            EXPECT_EQ(d.txtMag, "");
        }
    }
    Settings(kFive);
    // Five entries are the limit, so a sixth name is refused although it is new.
    LensDialogModel full = Dialog();
    full.txtMag = "6x";
    full.Add();
    EXPECT_EQ(LastMessage(), "msg1486");
    EXPECT_FALSE(full.Closed);
}

TEST_F(LensFixture, DeleteMovesLaterEntriesDownAndLeavesTheRest) {
    Settings(kFive);
    LensDialogModel m = Dialog();
    m.Selected = 1;
    ui.answers = {platform::vbNo};
    m.Delete();
    EXPECT_EQ(m.List.size(), 5u);
    EXPECT_EQ(ui.shown.back().title, "Scale Set up");
    EXPECT_EQ(ui.shown.back().style,
              platform::vbYesNo + platform::vbDefaultButton2 + platform::vbCritical);
    // The refused Delete kept the selection at 1, so this one removes "2x" without picking it
    // again.
    ui.answers = {platform::vbYes};
    m.Delete();
    EXPECT_FALSE(m.Closed);
    EXPECT_EQ(m.List, (std::vector<std::string>{"1x", "3x", "4x", "5x"}));
    EXPECT_EQ(m.Selected, -1);
    EXPECT_EQ(Key("ScaleNum"), "4");
    // The number stays 2 although its entry was deleted; it now stands for "3x", which moved into
    // that place.
    EXPECT_EQ(Key("ScaleNo"), "2");
    EXPECT_EQ(Key("ScaleName2"), "3x");
    // The lengths move with the name: 32 was stored under entry 4.
    EXPECT_EQ(Key("ScaleLengthX3"), "32");
    EXPECT_EQ(Key("ScaleName4"), "5x");
    EXPECT_EQ(Key("ScaleName5"), "5x");    // entry 5 stays under its number too
    EXPECT_EQ(Key("ScaleAngle3"), "0.01"); // per-lens keys do not move
    EXPECT_EQ(table.Records[2].ScaleName, "3x");
    // Nothing selected: Delete and Exit ask for a selection.
    m.Delete();
    EXPECT_EQ(LastMessage(), "msg1491");
    m.Exit();
    EXPECT_EQ(LastMessage(), "msg1490");
    // Every entry deleted, then an empty name.
    for (int i = 0; i < 4; ++i) {
        // Delete clears the selection, so each round has to pick the first entry again.
        m.Selected = 0;
        ui.answers = {platform::vbYes};
        m.Delete();
    }
    EXPECT_TRUE(m.List.empty());
    m.txtMag = "";
    m.Add();
    EXPECT_EQ(LastMessage(), "msg1488");
}

TEST_F(LensFixture, ExitAndOKMakeTheChosenEntryCurrent) {
    Settings("[SCALE]\nScaleNum=0\n");
    LensDialogModel p = Dialog();
    p.Exit(); // the placeholder "10x" is entry 1
    EXPECT_TRUE(p.Closed);
    EXPECT_EQ(Key("ScaleNum"), "1");
    EXPECT_EQ(Key("ScaleNo"), "1");
    // The stored name is the default "1x", not the "10x" that the list showed, and no keys are
    // written for entry 2.
    EXPECT_EQ(Key("ScaleName1"), "1x");
    EXPECT_EQ(Key("ScaleName2"), "<none>");
    EXPECT_EQ(Key("ScaleLength2"), "<none>");
    EXPECT_EQ(status.back(), "Mag_V=1x");

    Settings(kFive);
    LensDialogModel m = Dialog();
    m.Selected = 3;
    // No entry in the file has this angle, so finding it again after Exit shows that Exit left it
    // alone.
    lens.ScaleAngle = 0.5;
    // A calibration stored while the dialog is open: Exit neither undoes it
    // nor cuts it to 32 bits.
    platform::profile::WritePrivateProfileString("SCALE", "ScaleLengthX4", "31.987654321012", ini);
    m.Exit();
    EXPECT_EQ(Key("ScaleLengthX4"), "31.987654321012");
    EXPECT_EQ(lens.ScaleNo, 4);
    // Exit takes the lengths from the file as it is now; the value read when the dialog opened was
    // 32.
    EXPECT_EQ(lens.ScaleLengthX, 31.987654321012);
    EXPECT_EQ(lens.ScaleLengthY, -32);
    EXPECT_EQ(lens.ScaleAngle, 0.5); // the angle is the calibration's
    EXPECT_EQ(rescaled.back(), "4");

    Settings(kFive);
    LensDialogModel s = Dialog(true);
    s.OK();
    EXPECT_EQ(LastMessage(), "msg1490");
    // The select layout starts without a selection, so OK is refused until a click picks an entry,
    // here the fifth.
    s.ListClick(4);
    s.OK();
    EXPECT_TRUE(s.Closed);
    EXPECT_EQ(Key("ScaleNo"), "5");
    EXPECT_EQ(lens.ScaleLength, 40);

    // Change picks the entry for a calibration and leaves the scales alone.
    Settings(kFive);
    LensDialogModel c = Dialog();
    c.Selected = 2;
    c.Change();
    EXPECT_EQ(Key("ScaleNo"), "3");
    EXPECT_EQ(lens.ScaleChosen, -1);
    // Still the 40 that OK applied from entry 5 above; entry 3, picked here, would have given 24.
    EXPECT_EQ(lens.ScaleLength, 40);
    // Disabled editing does nothing; Cancel closes.
    LensDialogModel r = Dialog();
    r.AddEnabled = r.ChangeEnabled = r.DeleteEnabled = false;
    r.txtMag = "7x";
    r.Add();
    r.Change();
    r.Delete();
    EXPECT_FALSE(r.Closed);
    r.Cancel();
    EXPECT_TRUE(r.Closed);
}

TEST_F(LensFixture, ALostOrDamagedScaleStaysUncalibratedThroughTheDialog) {
    // Cut inside the table: step 3 has lost its lengths, step 2 holds a
    // damaged one.
    const std::string cut = "[SCALE]\nScaleNum=3\nScaleNo=1\n"
                            "ScaleName1=1x\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n"
                            "ScaleName2=2x\nScaleLength2=1E999\nScaleLengthX2=16\n"
                            "ScaleLengthY2=-16\nScaleName3=3x\n";
    Settings(cut);
    LensDialogModel m = Dialog();
    m.Selected = 2;
    m.Exit();
    EXPECT_EQ(Key("ScaleNo"), "3");
    // The key was absent and is now present but empty, so a later load still finds no scale in it.
    EXPECT_EQ(Key("ScaleLength3"), ""); // never a made-up 1
    EXPECT_EQ(Key("ScaleLength2"), "1E999");
    EXPECT_EQ(lens.ScaleNo, 3);
    // Length 0 stands for "not calibrated", and Unusable names the key that was at fault.
    EXPECT_EQ(lens.ScaleLength, 0);
    EXPECT_NE(lens.Unusable.find("ScaleLength3"), std::string::npos);

    // Deleting step 2 moves the lost step down: entry 2 has no scale then.
    Settings(cut);
    LensDialogModel d = Dialog();
    d.Selected = 1;
    ui.answers = {platform::vbYes};
    d.Delete();
    EXPECT_EQ(Key("ScaleName2"), "3x");
    // The empty lengths of the moved entry replace those of the deleted one. Otherwise "3x" would
    // take over the 16 stored for "2x" and measure with a wrong scale.
    EXPECT_EQ(Key("ScaleLength2"), "");
    EXPECT_EQ(Key("ScaleLengthX2"), "");
    // Delete left nothing selected, and OK needs a selection; index 1 is the moved entry.
    d.ListClick(1);
    d.OK();
    EXPECT_EQ(lens.ScaleLength, 0);
    EXPECT_NE(lens.Unusable.find("ScaleLength2"), std::string::npos);
}
