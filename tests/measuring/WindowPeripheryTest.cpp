// The measuring window's periphery as the operator reaches it: the switch
// panels, the unit panel, the log with its print button and the command entry.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "CycleParts.h"
#include "MeasuringControls.h"
#include "PdfText.h"
#include "WindowHand.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/LogPrintout.h"
#include "measuring/MeasuringHost.h"
#include "measuring/frmVEMM.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/forms/FontColourDialog.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/sim/SimMachine.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace {

// Drives a `frmVEMM` window with simulated mouse and key events and checks what the operator would
// see. The fixture joins the window to a cycle; clicks change the cycle's model, the counter
// settings or the log, and the tests read these together with the panel texts. Work that leaves
// the window goes to recorders: `Runner` for typed step lines, `Calls` for the services given to
// `SetServices`, `Lights` for the light controller. Dialogs that block are answered by handlers
// registered before the click that opens them.
struct Runner : measuring::RepeatLineRunner {
    std::vector<std::string> lines;
    int16_t no = 1;
    void RunRepeatLine(const std::string& l) override { lines.push_back(l), ++no; }
    int16_t RepeatLineNo() override { return no; }
    void SetRepeatLineNo(int16_t n) override { no = n; }
};

struct Periphery : ::testing::Test, CycleParts<> {
    // `bar` comes from the base class, which is constructed before this member, so the window can
    // take it here.
    measuring::frmVEMM window{bar, "Tav25D.INI"};
    Runner runner;

    Periphery() {
        // Message texts become their numbers, so a panel reading "m389" shows which message was
        // chosen, whatever the language of the text.
        ctx.msgText = [](int16_t n) { return "m" + std::to_string(n); };
        window.AttachCycle(cycle);
        window.LineRunner = &runner;
    }
    QLabel* Label(const char* name) { return window.findChild<QLabel*>(name); }
    std::string Text(QLabel* l) { return l->text().toStdString(); }
};

TEST_F(Periphery, PanelClicksToggleTheirSwitches) {
    QTest::mouseClick(Label("Panel3D16"), Qt::LeftButton);
    // On these panels message 389 goes with off and 451 with on. The switch starts on, so the
    // first click turns it off.
    EXPECT_EQ(Text(Label("Panel3D17")), "m389");
    EXPECT_FALSE(cycle.Model().PointInputOn);
    QTest::mouseClick(Label("Panel3D16"), Qt::LeftButton);
    EXPECT_EQ(Text(Label("Panel3D17")), "m451");
    EXPECT_TRUE(cycle.Model().PointInputOn);

    // Printing is off as loaded: the first click turns it on. The lines
    // printed meanwhile go out as one job when it is switched off (a new PDF
    // without a printer).
    EXPECT_EQ(Text(Label("Panel3D5")), "m33");
    QTest::mouseClick(Label("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(Text(Label("Panel3D5")), "m451");
    EXPECT_EQ(cycle.Model().Printing, measuring::PrintSwitch::On);
    // Written straight into the model in place of a measured line; switching off has to send it
    // out and empty the document.
    cycle.Model().PrintDoc = "No. 1 Circle\r\n";
    window.PrintPdfFile = home.file("Lines.pdf").string();
    QTest::mouseClick(Label("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(Text(Label("Panel3D5")), "m389");
    EXPECT_TRUE(cycle.Model().PrintDoc.empty());
    if (!measuring::HasSystemPrinter()) {
        EXPECT_NE(PdfText(home.file("Lines.pdf")).find("No. 1 Circle"), std::string::npos);
    }
    QTest::mouseClick(Label("Panel3D4"), Qt::LeftButton);
    EXPECT_EQ(Text(Label("Panel3D5")), "m451");
    // Lines still in the document when the window unloads go out then.
    cycle.Model().PrintDoc = "No. 2 Line\r\n";
    window.PrintPdfFile = home.file("AtEnd.pdf").string();
    // Printing was switched on again just above, so the unload meets an open document and must
    // send it as the switch-off does.
    window.Form_Unload();
    EXPECT_TRUE(cycle.Model().PrintDoc.empty());
    if (!measuring::HasSystemPrinter()) {
        EXPECT_NE(PdfText(home.file("AtEnd.pdf")).find("No. 2 Line"), std::string::npos);
    }

    cycle.Model().Text1 = "No. 1\r\n";
    QTest::mouseClick(Label("Panel3D24"), Qt::LeftButton);
    EXPECT_EQ(Text(Label("Panel3D35")), "ON");
    // `rfind` from position 0 is a starts-with test: the click has put a heading and a rule at the
    // front of the log.
    EXPECT_EQ(cycle.Model().Text1.rfind("m391\r\n---", 0), 0u);
    QTest::mouseClick(Label("Panel3D24"), Qt::LeftButton);
    EXPECT_EQ(Text(Label("Panel3D35")), "OFF");

    measuring::RetryState retry{true, 0, 9, 4, 0, 3};
    // The window asks for the state through this function and changes it through the pointer, so
    // the result can be read from the local `retry` after the click.
    window.Retry = [&] { return &retry; };
    QTest::mouseClick(Label("Panel3D29"), Qt::LeftButton);
    EXPECT_EQ(retry.RepeatLineNo, 4);
    EXPECT_EQ(retry.StepReady, -1);
}

// Either panel, `Unit` or `Panel3D21`, switches the unit. The caption is filled from `ProbeDia` by
// `Redraw`, so that call must come before the first click. `ProbeDia` returns to 2, as it is
// converted itself and not read back from the rounded caption.
TEST_F(Periphery, UnitPanelSwitchesAndBack) {
    cs.Xoffset = 0.5f;
    cycle.State().ProbeDia = 2;
    window.Redraw();
    EXPECT_EQ(Text(Label("pnlProbeDimeter")), "2.000");
    QTest::mouseClick(VemmPanel(&window, "Unit"), Qt::LeftButton);
    EXPECT_EQ(Text(VemmPanel(&window, "Unit")), "INCH");
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f / 25.4f);
    EXPECT_EQ(Text(Label("pnlProbeDimeter")), "0.0787");
    QTest::mouseClick(Label("Panel3D21"), Qt::LeftButton);
    EXPECT_EQ(Text(VemmPanel(&window, "Unit")), "mm");
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f);
    EXPECT_FLOAT_EQ(cycle.State().ProbeDia, 2);
}

TEST_F(Periphery, LogLimitPrintButtonAndPrintout) {
    EXPECT_FALSE(VemmButton(&window, "Command3D13")->isEnabled());
    // The log is shortened during `Redraw`, not when text is added: 15001 characters go in and
    // 10000 remain.
    cycle.Model().Text1 = std::string(15001, 'x');
    window.Redraw();
    EXPECT_EQ(cycle.Model().Text1.size(), 10000u);
    EXPECT_TRUE(VemmButton(&window, "Command3D13")->isEnabled());
    cycle.Model().Text1 = "No. 7 X 1.5\r\nlast";
    window.Redraw();
    ASSERT_TRUE(window.Command3D13_Click(home.file("log.pdf").string()));
    EXPECT_TRUE(std::filesystem::file_size(home.file("log.pdf")) > 0);
    // The button follows the log's content at each `Redraw`: enabled with text, disabled again
    // once the text is cleared.
    cycle.Model().Text1.clear();
    window.Redraw();
    EXPECT_FALSE(VemmButton(&window, "Command3D13")->isEnabled());
}

TEST_F(Periphery, WithoutAPrinterThePrintoutIsANewPdf) {
    // With a printer the PDF branch is not the one taken, so the file checks below would have
    // nothing to look at.
    if (measuring::HasSystemPrinter()) GTEST_SKIP() << "this machine has a printer";
    window.PrintPdfFile = home.file("ResultLog.pdf").string();
    cycle.Model().Text1 = "earlier\r\n";
    window.Redraw();
    ASSERT_TRUE(VemmButton(&window, "Command3D13")->isEnabled());
    VemmButton(&window, "Command3D13")->click(); // the first printout takes the name
    VemmButton(&window, "Command3D13")->click(); // the second never writes over it
    EXPECT_TRUE(std::filesystem::exists(home.file("ResultLog.pdf")));
    EXPECT_TRUE(std::filesystem::exists(home.file("ResultLog (2).pdf")));
    // One message per printout; the second must give the numbered name, as the operator could not
    // find the file otherwise.
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_NE(prompt.shown[1].text.find("ResultLog (2).pdf"), std::string::npos);
}

// A line the entry accepts is run and the field emptied. One it refuses stays in the field for
// correction and is quoted in the message.
TEST_F(Periphery, CommandEntryRunsStepLinesAndRefusesOthers) {
    VemmEntry(&window)->setText("#141.8");
    QTest::keyClick(VemmEntry(&window), Qt::Key_Return);
    EXPECT_EQ(runner.lines, std::vector<std::string>{"#141.8"});
    EXPECT_EQ(VemmEntry(&window)->text(), "");
    // `Runner` raised its number to 2 while running the line; 1 here shows that the window put the
    // program's line number back, so a typed line does not move the program on.
    EXPECT_EQ(runner.no, 1);
    VemmEntry(&window)->setText("go home");
    QTest::keyClick(VemmEntry(&window), Qt::Key_Return);
    EXPECT_EQ(runner.lines.size(), 1u);
    EXPECT_EQ(VemmEntry(&window)->text(), "go home");
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_NE(prompt.shown.back().text.find("go home"), std::string::npos);
}

} // namespace

namespace {

// The two choices are replaced by functions, so no dialog opens. An empty optional means
// cancelled: at the colour step it must also keep the font step from being asked.
TEST_F(Periphery, RightClickOnTheLogChoosesColourThenFontAndCancelEndsIt) {
    int fontAsked = 0;
    window.ChooseColor = [](const QColor& start) -> std::optional<QColor> {
        // The colour choice is opened with the log's present back colour.
        EXPECT_EQ(start, QColor(0, 0, 128));
        return std::nullopt; // cancelled
    };
    window.ChooseFont = [&](const measuring::LogLook& now) -> std::optional<measuring::LogLook> {
        ++fontAsked;
        // Starting from the look handed in keeps its other properties; only the point size
        // changes.
        measuring::LogLook look = now;
        look.font.setPointSize(21);
        return look;
    };
    const QColor before = VemmLog(&window)->palette().color(QPalette::Base);
    QTest::mouseClick(VemmLog(&window)->viewport(), Qt::RightButton);
    EXPECT_EQ(fontAsked, 0);
    EXPECT_EQ(VemmLog(&window)->palette().color(QPalette::Base), before);

    window.ChooseColor = [](const QColor&) -> std::optional<QColor> { return QColor(1, 2, 3); };
    QTest::mouseClick(VemmLog(&window)->viewport(), Qt::RightButton);
    EXPECT_EQ(fontAsked, 1);
    EXPECT_EQ(VemmLog(&window)->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_EQ(VemmLog(&window)->font().pointSize(), 21);
}

// The font step sets the text colour too, through the real dialog: the log
// then draws its text in that colour. A cancelled step keeps font and colour.
TEST_F(Periphery, FontStepChoosesTheFontAndTheTextColourTheLogShows) {
    // A white ground lets the pixel count below tell text in the chosen red from the background.
    window.ChooseColor = [](const QColor&) -> std::optional<QColor> {
        return QColor(255, 255, 255);
    };
    const QColor red(200, 0, 0);
    QFont chosen;
    // The handler has to be registered before the right click, because the click does not return
    // until the modal dialog is closed. The colour dialog inside it is prepared the same way,
    // before its button is pressed.
    WhenModal("LogFontDialog", [&](QWidget& dialog) {
        auto& d = static_cast<platform::forms::FontColourDialog&>(dialog);
        QFont f = d.FontChoice->currentFont();
        f.setPointSize(30);
        f.setUnderline(true);
        f.setStrikeOut(true);
        d.FontChoice->setCurrentFont(f);
        WhenModal("ColourChoice", [&](QWidget& colour) {
            static_cast<QColorDialog&>(colour).setCurrentColor(red);
            static_cast<QDialog&>(colour).accept();
        });
        Click(d.cmdColour);
        // Taken from the dialog and not from `f`, so the log is compared with the font the dialog
        // really holds. It must be read before `accept` ends the step.
        chosen = d.FontChoice->currentFont();
        d.accept();
    });
    QTest::mouseClick(VemmLog(&window)->viewport(), Qt::RightButton);
    EXPECT_EQ(VemmLog(&window)->palette().color(QPalette::Text), red);
    EXPECT_EQ(VemmLog(&window)->font(), chosen);
    EXPECT_EQ(VemmLog(&window)->font().pointSize(), 30);
    EXPECT_TRUE(VemmLog(&window)->font().underline());
    EXPECT_TRUE(VemmLog(&window)->font().strikeOut());

    VemmLog(&window)->setPlainText("CI 1  X 100.0000");
    VemmLog(&window)->resize(400, 200);
    // The palette alone does not prove what is painted, so the viewport is drawn into an image and
    // its pixels are counted.
    const QImage shown = VemmLog(&window)->viewport()->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            redPixels += shown.pixelColor(x, y) == red;
    // Smoothed edges blend red with white and do not match, so only fully covered pixels count.
    // The large size, the underline and the strike-out give well over the 20 needed.
    EXPECT_GT(redPixels, 20) << "the log's text is not drawn in the chosen colour";

    // Cancel in the font step: the new back colour stays, font and text
    // colour stay as they were; the colour key's own cancel keeps its colour.
    window.ChooseColor = [](const QColor&) -> std::optional<QColor> { return QColor(0, 64, 0); };
    WhenModal("LogFontDialog", [&](QWidget& dialog) {
        auto& d = static_cast<platform::forms::FontColourDialog&>(dialog);
        // The dialog opens with the log's present text colour, the one accepted in the first
        // round.
        EXPECT_EQ(d.SelectedColour(), red);
        WhenModal("ColourChoice", [](QWidget& colour) {
            static_cast<QColorDialog&>(colour).setCurrentColor(Qt::blue);
            static_cast<QDialog&>(colour).reject();
        });
        Click(d.cmdColour);
        // Blue was set in the colour dialog but rejected, so the selection must still be red.
        EXPECT_EQ(d.SelectedColour(), red);
        QFont f = d.FontChoice->currentFont();
        // Size 9 is set before Escape so that a step wrongly applied would show: the log must
        // still have 30 afterwards.
        f.setPointSize(9);
        d.FontChoice->setCurrentFont(f);
        QTest::keyClick(d.FontChoice, Qt::Key_Escape); // Escape on the page cancels the step
    });
    QTest::mouseClick(VemmLog(&window)->viewport(), Qt::RightButton);
    EXPECT_EQ(VemmLog(&window)->palette().color(QPalette::Base), QColor(0, 64, 0));
    EXPECT_EQ(VemmLog(&window)->palette().color(QPalette::Text), red);
    EXPECT_EQ(VemmLog(&window)->font().pointSize(), 30);

    // Nothing of it is kept: a new window shows the log as designed.
    measuring::frmVEMM fresh{bar, "Tav25D.INI"};
    EXPECT_NE(VemmLog(&fresh)->palette().color(QPalette::Text), red);
    EXPECT_NE(VemmLog(&fresh)->font().pointSize(), 30);
}

} // namespace

namespace {

// Collects the calls in the order they arrive, so a test can check order, arguments and the
// absence of further calls with one comparison.
struct Calls {
    std::vector<std::string> log;
    void operator()(const std::string& s) { log.push_back(s); }
};

// The application's actions behind the buttons, recorded.
measuring::WindowServices RecordingServices(Calls& calls) {
    // The services keep a reference to `calls`, so that object has to live for as long as a
    // service can still be called.
    measuring::WindowServices s;
    s.ShowNumberKeypad = [&](int16_t mode) { calls("keypad " + std::to_string(mode)); };
    s.ShowElementKeypad = [&] { calls("memory keypad"); };
    // The flag is turned into different words, so the log tells a recall with OK and Cancel from
    // one without.
    s.ShowRecallDialog = [&](bool withButtons) { calls(withButtons ? "recall ok" : "recall"); };
    s.StartPointKeyin = [&] { calls("key-in"); };
    // One recorder per command code. The code is copied into its function, since the loop variable
    // changes with each round; a call reads for instance "521(0)", with the argument in brackets.
    for (const char* code :
         {"521", "522", "531", "541", "561", "562", "415", "212", "291", "211", "221"})
        s.Commands[code] = [&calls, code = std::string(code)](int16_t arg) {
            calls(code + "(" + std::to_string(arg) + ")");
        };
    s.RecallElement = [&](int16_t mode) { calls("recall element " + std::to_string(mode)); };
    s.ShowRepeatWindow = [&] { calls("run window"); };
    s.SwitchMcsWcs = [&] { calls("mcs/wcs"); };
    s.SetProbeDia = [&] { calls("probe dia"); };
    s.SelWorkPlane = [&](int16_t flag) { calls("plane " + std::to_string(flag)); };
    s.ShowProbeTipKeypad = [&](const std::string& t) { calls("tip " + t); };
    s.ShowTaughtSteps = [&] { calls("steps"); };
    s.ShowMeasuPanelModal = [&] { calls("items modal"); };
    // The third argument is not recorded; tests using this entry check the pixel position only.
    s.DrawImgCrossLine = [&](int16_t x, int16_t y, float) {
        calls("cross " + std::to_string(x) + "," + std::to_string(y));
    };
    return s;
}

void Space(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Space);
}

// A control whose service is absent must not be pressable, so `SetServices` has to enable it. The
// same names are checked before and after to show that this call makes the difference.
TEST_F(Periphery, ControlsWithoutAnActionStayDisabled) {
    for (const char* name : {"cmdMemo", "cmdRecall", "Command3D2", "Command3D11", "Command3D16",
                             "Picture7", "Panel3D23", "Panel3D27"})
        EXPECT_FALSE(window.findChild<QWidget*>(name)->isEnabled()) << name;
    Calls calls;
    window.SetServices(RecordingServices(calls));
    for (const char* name : {"cmdMemo", "cmdRecall", "Command3D2", "Command3D11", "Command3D16",
                             "Picture7", "Panel3D23", "Panel3D27"})
        EXPECT_TRUE(window.findChild<QWidget*>(name)->isEnabled()) << name;
}

TEST_F(Periphery, FunctionPicturesArmTheirCommandsAndSwapIcons) {
    std::vector<std::string> armed;
    window.StartCommand = [&](const std::string& code, int16_t hide) {
        // The second number tells the quiet form (1) from the one with the output-item panel (0).
        armed.push_back(code + "/" + std::to_string(hide));
    };
    int points = 0;
    window.PointInput = [&] { ++points; };
    Calls calls;
    window.SetServices(RecordingServices(calls));
    // The shipped icons, one of them in another letter case on disk.
    window.IconFolder = home.file("icons").string();
    std::filesystem::create_directories(home.file("icons") / "v25d-img");
    // Each file in a red of its own, so that the picture tells which one it shows.
    const std::vector<std::string> files = {"PLDOWN.ICO", "PLUP.ICO", "v25d-img/LNDOWN.ICO",
                                            "v25d-img/LNUP.ICO", "plosdown.ico"};
    // Gives reds of 20, 60, 100, 140 and 180 for the five files. A sixth would get 220; a seventh
    // would reach 260, beyond the 255 a colour part can hold.
    auto red = [](size_t k) { return QColor(40 * static_cast<int>(k) + 20, 0, 0); };
    for (size_t k = 0; k < files.size(); ++k) {
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(red(k));
        ASSERT_TRUE(
            icon.save(QString::fromStdString((home.file("icons") / files[k]).string()), "ICO"));
    }
    // The file whose picture function picture n shows, or its built-in one.
    auto shown = [&](int n) -> std::string {
        const QIcon icon = VemmPicture(&window, n)->icon();
        // The files are filled with a single colour, so one pixel from the middle identifies the
        // icon.
        const QColor c = icon.pixmap(32, 32).toImage().pixelColor(16, 16);
        for (size_t k = 0; k < files.size(); ++k)
            if (!icon.isNull() && c == red(k)) return files[k];
        return "built in";
    };

    QPushButton* plane = VemmPicture(&window, 5);
    QTest::mouseClick(plane, Qt::LeftButton);  // quiet: stored items, no panel
    QTest::mouseDClick(plane, Qt::LeftButton); // with the output-item panel
    // Exactly two entries: the double click arms the form with the panel and leaves no second
    // quiet "131/1" behind.
    EXPECT_EQ(armed, (std::vector<std::string>{"131/1", "131/0"}));

    QTest::mousePress(plane, Qt::RightButton);
    EXPECT_EQ(shown(5), "PLDOWN.ICO");
    QTest::mouseRelease(plane, Qt::RightButton);
    EXPECT_EQ(shown(5), "PLUP.ICO");
    QTest::mousePress(VemmPicture(&window, 3), Qt::LeftButton);
    EXPECT_EQ(shown(3), "v25d-img/LNDOWN.ICO");
    // There is a file for this picture's pressed state but none for its released state, which the
    // next steps rely on.
    QTest::mousePress(VemmPicture(&window, 6), Qt::LeftButton);
    EXPECT_EQ(shown(6), "plosdown.ico"); // PlosDOWN.ICO, found in another letter case
    // A missing icon file leaves the picture as it was; the point never changes.
    QTest::mouseRelease(VemmPicture(&window, 6), Qt::LeftButton);
    EXPECT_EQ(shown(6), "plosdown.ico"); // PlosDOWN.ICO, found in another letter case
    QTest::mousePress(VemmPicture(&window, 2), Qt::LeftButton);
    EXPECT_EQ(shown(2), "built in");

    // The key-in opens at once and has no double click.
    armed.clear();
    QTest::mouseClick(VemmPicture(&window, 7), Qt::LeftButton);
    QTest::mouseDClick(VemmPicture(&window, 7), Qt::LeftButton);
    // One entry for a click and a double click together: the second gesture must not open the
    // key-in again.
    EXPECT_EQ(calls.log, std::vector<std::string>{"key-in"});
    EXPECT_TRUE(armed.empty());

    // The space bar takes a point on the point, line, step line and circle.
    for (int n : {2, 3, 4, 8})
        Space(VemmPicture(&window, n));
    // A QPushButton normally takes the space bar as a press. Here these pictures must do nothing
    // with it: `points` stays at the 4 from the loop above and no command is armed.
    for (int n : {1, 5, 9})
        Space(VemmPicture(&window, n));
    EXPECT_EQ(points, 4);
    EXPECT_TRUE(armed.empty());
}

// Presses are checked by their effects: points counted, services logged in press order, beeps and
// messages from the prompt. The counts run on through the test, so a press added in the middle
// changes the expectations after it.
TEST_F(Periphery, ButtonsForwardWithTheirRules) {
    int points = 0;
    window.PointInput = [&] { ++points; };
    Calls calls;
    window.SetServices(RecordingServices(calls));
    auto button = [&](const char* name) { return window.findChild<QPushButton*>(name); };

    // The first press after a program file was opened is swallowed.
    for (const char* name : {"cmdPointInput", "cmdMemo", "cmdRecall"}) {
        // -1 marks a program file as just opened. The first press only sets it back to 0; the
        // second acts.
        window.SetRepeatLoaded(-1);
        button(name)->click();
        EXPECT_EQ(window.RepeatLoaded(), 0);
        button(name)->click();
    }
    // `cmdPointInput` was clicked twice but counts once, which shows that the first press was
    // swallowed.
    EXPECT_EQ(points, 1);
    // The memo button opened the number keypad in mode 4, and the window remembers that mode for
    // the number to come.
    EXPECT_EQ(window.NoInputMode, 4);

    // Recall shows OK and Cancel only while the command waits.
    cycle.Model().pnlPointCount = 2;
    button("Command3D1")->click();
    button("Command3D19")->click(); // a point without the guard
    EXPECT_EQ(points, 2);

    button("Command3D2")->click();
    button("Command3D6")->click();
    button("Command3D33")->click();
    QTest::mouseClick(button("Command3D11"), Qt::RightButton);
    QTest::mouseClick(button("Command3D11"), Qt::LeftButton);
    QTest::mouseClick(button("Command3D16"), Qt::LeftButton);
    EXPECT_EQ(prompt.beeps, 3);     // two for the right button, one for the projection
    button("Command3D12")->click(); // the space intersection arms quietly
    // On these two buttons the space bar takes a point and does not press them, which brings the
    // count from 2 to 4.
    Space(button("Command3D16"));
    Space(button("Command3D4"));
    Space(button("cmdQuit")); // an ordinary button: the space bar presses it
    EXPECT_EQ(points, 4);

    EXPECT_EQ(calls.log, (std::vector<std::string>{"keypad 4", "recall", "recall ok", "521(0)",
                                                   "recall element 3", "531(1)", "562(0)", "415(0)",
                                                   "211(0)", "212(1)"}));

    // The run window only from normal measuring: as loaded or after a replay.
    calls.log.clear();
    // During teaching the press is answered with a message. As the log was just cleared, the two
    // entries expected below also show that this press opened nothing.
    cycle.Model().RunMode = shell::RunMode::Teaching;
    button("Command3D8")->click();
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().text, "m373");
    EXPECT_EQ(prompt.shown.back().title, "VEMO");
    for (auto mode : {shell::RunMode::Loaded, shell::RunMode::Ended}) {
        cycle.Model().RunMode = mode;
        button("Command3D8")->click();
    }
    EXPECT_EQ(calls.log, (std::vector<std::string>{"run window", "run window"}));
}

TEST_F(Periphery, NamePanelsOpenTheirDialogs) {
    Calls calls;
    window.SetServices(RecordingServices(calls));
    // The panel text holds a point, but the keypad must get the user's mark: "1.5" arrives as
    // "1,5".
    ctx.decimalMark = ',';
    Label("Panel3D32")->setText("1.5");
    for (const char* name :
         {"Panel3D22", "Panel3D23", "Panel3D26", "Panel3D32", "Panel3D28", "Panel3D18"})
        QTest::mouseClick(Label(name), Qt::LeftButton);
    // In the loop above `Panel3D18` logged nothing, as teaching was not on: six clicks gave five
    // entries. The same click now adds "steps".
    cycle.Model().RunMode = shell::RunMode::Teaching; // the taught steps open
    QTest::mouseClick(Label("Panel3D18"), Qt::LeftButton);
    QTest::mouseDClick(VemmLog(&window)->viewport(), Qt::LeftButton);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"keypad 1", "mcs/wcs", "probe dia", "tip 1,5",
                                                   "plane 0", "steps", "items modal"}));
    // Left by the first click, which opened the number keypad in mode 1; the later dialogs do not
    // change it.
    EXPECT_EQ(window.NoInputMode, 1);
}

// The position is read from the settings at activation, and only for the reticle "Cross". The
// first activation therefore draws at 320,240 although 300 and 200 are already stored.
TEST_F(Periphery, ActivationPlacesTheCrossHairFromTheSettings) {
    Calls calls;
    window.SetServices(RecordingServices(calls));
    // The blanks around the number must not stop it from being read as 300.
    platform::profile::WritePrivateProfileString("SYSTEM", "CroseLineXPosi", " 300 ", "Tav25D.INI");
    platform::profile::WritePrivateProfileString("SYSTEM", "CroseLineYPosi", "200", "Tav25D.INI");
    bar.Set_StatusBar("Cross_L", "Circle-1");
    window.Form_Activate(); // other reticle: the place stays
    bar.Set_StatusBar("Cross_L", "Cross");
    window.Form_Activate();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"cross 320,240", "cross 300,200"}));

    // A place on the picture is a pixel: not below 0 and within 16 bits.
    // Anything else is placed at the default and noted with its value, not
    // pushed to the nearest 16-bit number.
    struct Case {
        const char* text;
        const char* placed;
    } cases[] = {{"32767", "cross 32767,200"}, {"32768", "cross 320,200"},
                 {"0", "cross 0,200"},         {"-1", "cross 320,200"},
                 {"1E30", "cross 320,200"},    {"1E-300", "cross 0,200"},
                 {"inf", "cross 0,200"}}; // no leading number reads 0, as every setting
    for (const Case& c : cases) {
        // Notes left from an earlier case would spoil the count, so both the notes and the call
        // log are emptied before each activation.
        platform::profile::ResetReplacedSettings();
        calls.log.clear();
        platform::profile::WritePrivateProfileString("SYSTEM", "CroseLineXPosi", c.text,
                                                     "Tav25D.INI");
        window.Form_Activate();
        EXPECT_EQ(calls.log, std::vector<std::string>{c.placed}) << c.text;
        const auto noted = platform::profile::TakeReplacedSettings();
        // No case stores 320 itself, so a cross at 320 can only be the default put in for a
        // refused value. A value read as 0 is accepted and must not be noted.
        const bool refused = std::string(c.placed) == "cross 320,200";
        ASSERT_EQ(noted.size(), refused ? 1u : 0u) << c.text;
        if (refused) {
            EXPECT_EQ(noted[0].key, "CroseLineXPosi");
            EXPECT_EQ(noted[0].found, c.text);
        }
    }
}

// Notes each call as short text, a level as "channel=level". `Send` reports success each time, so
// failed transmissions are not covered here.
struct Lights : measuring::LightControllerLink {
    std::vector<std::string> log;
    void LC_initial(int16_t type) override { log.push_back("open " + std::to_string(type)); }
    bool Send(int16_t, int16_t ch, int16_t level) override {
        log.push_back(std::to_string(ch) + "=" + std::to_string(level));
        return true;
    }
    void Refused(int16_t type) override { log.push_back("refused " + std::to_string(type)); }
    void LC_Finish() override { log.push_back("finish"); }
};

// At the load the stored levels are sent and remembered; at the end they are written back and the
// lamps switched off. With the control not in use, neither happens.
TEST_F(Periphery, LightLevelsComeBackAtTheLoadAndAreSavedAtTheEnd) {
    const char* ini = "Tav25D.INI";
    using platform::profile::GetPrivateProfileString;
    using platform::profile::WritePrivateProfileString;
    WritePrivateProfileString("SYSTEM", "LC_ControlType", "1", ini);
    WritePrivateProfileString("SYSTEM", "UseLightControl", "1", ini);
    for (auto [key, value] : {std::pair{"CH1", "0"}, {"CH2", "35"}, {"CH3", "0"}, {"CH4", "80"}})
        WritePrivateProfileString("LIGHT", key, value, ini);
    Lights lights;
    window.Lights = &lights;
    window.Form_Load();
    // Channels stored as 0 are not sent: only 2 and 4 follow the opening.
    EXPECT_EQ(lights.log, (std::vector<std::string>{"open 1", "2=35", "4=80"}));
    // Channel n stands at index n - 1, so channel 2 with level 35 is the second entry.
    EXPECT_EQ(window.LightLevels(), (std::array<int16_t, 6>{0, 35, 0, 80, 0, 0}));

    window.LC_Control(3, 12);
    // Drops the entries of the load and of the level just set, so that only what the unload sends
    // is compared.
    lights.log.clear();
    window.Form_Unload();
    // The file keeps 35 although the lamp is sent 0 at the end: the working level is saved, not
    // the switched-off one, so the next load can restore it.
    EXPECT_EQ(GetPrivateProfileString("LIGHT", "CH2", "", 10, ini), "35");
    EXPECT_EQ(GetPrivateProfileString("LIGHT", "CH3", "", 10, ini), "12");
    // Channel 3 is among them because it was raised to 12 after the load; channel 1 stayed dark
    // and gets no message.
    EXPECT_EQ(lights.log, (std::vector<std::string>{"2=0", "3=0", "4=0"}));

    // Not in use: nothing sent at the load, a level set is refused (the
    // link tells the operator), nothing written at the end.
    WritePrivateProfileString("SYSTEM", "UseLightControl", "0", ini);
    // A second window is needed since the use of the control is read from the settings; type 1 is
    // still stored there and appears in the refusal.
    measuring::frmVEMM other{bar, ini};
    other.AttachCycle(cycle);
    other.Lights = &lights;
    lights.log.clear();
    other.Form_Load();
    other.LC_Control(2, 99);
    other.Form_Unload();
    EXPECT_EQ(GetPrivateProfileString("LIGHT", "CH2", "", 10, ini), "35");
    // The refusal is the only entry: no opening at the load and no zeros at the end.
    EXPECT_EQ(lights.log, (std::vector<std::string>{"refused 1"}));
    // Index 1 is channel 2: the refused 99 was not remembered, and the stored 35 was not taken
    // over either.
    EXPECT_EQ(other.LightLevels()[1], 0);
}

} // namespace
