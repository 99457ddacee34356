#include "RecordingPrompt.h"
#include "RingPictureReach.h"
#include "lights/LEDSerial.h"
#include "lights/LEDSet.h"
#include "lights/LightHost.h"
#include "lights/RingPicture.h"
#include "platform/profile/Profile.h"
#include "platform/serial/SerialPort.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "TempHome.h"

using namespace lights;

namespace {

// The measuring window's side as the light window sees it: levels kept per
// channel and every LC_Control call recorded.
struct FakeHost : LightHost {
    int16_t type = 1, use = 1;
    std::array<int16_t, 6> levels{};
    std::vector<std::pair<int, int>> sent;
    platform::serial::SerialPort comm3, comm4;
    platform::RecordingPrompt prompt;
    bool teaching = false;
    bool replyInTime = true;

    int16_t ControlType() override { return type; }
    int16_t UseLightControl() override { return use; }
    void SetUseLightControl(int16_t v) override { use = v; }
    std::array<int16_t, 6> Levels() override { return levels; }
    void LC_Control(int16_t ch, int16_t level) override {
        sent.emplace_back(ch, level);
        levels[static_cast<size_t>(ch - 1)] = level;
    }
    platform::serial::SerialPort& Comm3() override { return comm3; }
    platform::serial::SerialPort& Comm4() override { return comm4; }
    std::string IniFile() override { return "LightWin.INI"; }
    std::string Msg(int n) override { return "text " + std::to_string(n); }
    platform::UserPrompt& Prompt() override { return prompt; }
    std::string AppTitle() override { return "Title"; }
    bool Teaching() override { return teaching; }
    int Shown(const std::string& text) const {
        int n = 0;
        for (const auto& b : prompt.shown)
            n += b.text == text;
        return n;
    }
};

struct LightWindow : ::testing::Test {
    TempHome home;
    FakeHost host;
    std::unique_ptr<LEDSet> w;
    void Load(int16_t type, int16_t use = 1) {
        host.type = type;
        host.use = use;
        w = std::make_unique<LEDSet>(host);
        w->ProbeRing = [this] {
            host.LC_Control(6, 1);
            return host.replyInTime;
        };
        w->Form_Load();
        w->show();
        host.sent.clear();
    }
    void Type(int n, const char* text) {
        QLineEdit* box = w->CH[static_cast<size_t>(n - 1)];
        box->selectAll();
        box->insert(text); // pasted: one change
    }
};

} // namespace

TEST_F(LightWindow, BoxEntriesWithinTheRangeAreSentAndOthersGoBack) {
    struct Case {
        int16_t type;
        const char* text;
        int slider;      // the slider's value afterwards
        const char* box; // the box's text afterwards
        int lastSent;    // the level last sent on channel 2 (-1: none)
    } cases[] = {
        {1, "300", 50, "50", -1},  {1, "254", 254, "254", 254}, {1, "-1", 50, "50", -1},
        {1, "12.6", 13, "13", 13}, {5, "255", 255, "255", 255}, {5, "ab", 0, "0", 0},
        {2, "64", 50, "50", -1},   {2, "0", 50, "50", -1},      {2, "63", 63, "63", 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
        host.levels = {0, 50, 0, 0, 0, 0};
        Load(c.type);
        Type(2, c.text);
        EXPECT_EQ(w->HScroll[1]->value(), c.slider);
        EXPECT_EQ(w->CH[1]->text().toStdString(), c.box);
        int last = -1;
        for (const auto& [ch, level] : host.sent)
            if (ch == 2) last = level;
        EXPECT_EQ(last, c.lastSent);
    }
}

TEST_F(LightWindow, ARefusedMoveSnapsBackWithOneMessage) {
    Load(1, 0);
    w->HScroll[2]->setValue(40);
    EXPECT_EQ(w->HScroll[2]->value(), 0);
    EXPECT_EQ(host.Shown("text 1494"), 1);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(w->OffMsgToggle);
    // Type 2 leaves its own sliders where they went, silently.
    Load(2, 0);
    host.prompt.shown.clear();
    w->HScroll[0]->setValue(40);
    EXPECT_EQ(w->HScroll[0]->value(), 40);
    EXPECT_TRUE(host.prompt.shown.empty());
}

TEST_F(LightWindow, MinMaxAndCancelFollowTheType) {
    Load(1);
    host.levels = {};
    QTest::mouseClick(w->maxButton[0], Qt::LeftButton);
    QTest::mouseClick(w->maxButton[0], Qt::LeftButton); // at the maximum: nothing more
    QTest::mouseClick(w->minButton[3], Qt::LeftButton); // already 0
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 254}}));
    // "Cancel" returns to the levels the window opened with.
    host.sent.clear();
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 0}}));

    host.levels = {};
    Load(2);
    QTest::mouseClick(w->maxButton[0], Qt::LeftButton);
    QTest::mouseClick(w->minButton[1], Qt::LeftButton);
    EXPECT_EQ(w->HScroll[0]->value(), 63);
    EXPECT_EQ(w->HScroll[1]->value(), 1);

    // Type 5: "Cancel" returns to the levels of the last "Exit".
    host.levels = {};
    Load(5);
    w->HScroll[0]->setValue(100);
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    w->HScroll[0]->setValue(7);
    host.sent.clear();
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 100}}));
}

TEST_F(LightWindow, ExitWhileTeachingMarksTheLevelsForTheNextStep) {
    const int16_t uses[][2] = {{1, 2}, {0, 0}, {2, 2}};
    for (const auto& u : uses) {
        Load(1, u[0]);
        host.teaching = true;
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
        EXPECT_EQ(host.use, u[1]);
    }
}

TEST_F(LightWindow, RingSegmentsTakeTheRingSlidersLevel) {
    host.levels = {10, 20, 30, 40, 50, 0};
    Load(3);
    EXPECT_EQ(RingPictureReach::Picture(*w->Image1), 16);
    w->Form_Activate();
    EXPECT_FALSE(w->RingNoReply);
    host.sent.clear();
    // Top left and bottom left chosen (picture 6); nothing is sent by a click.
    QTest::mouseClick(w->Image1, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(w->Image1, Qt::LeftButton, {}, QPoint(10, 100));
    EXPECT_EQ(RingPictureReach::Picture(*w->Image1), 6);
    EXPECT_TRUE(host.sent.empty());
    w->HScroll[0]->setValue(100);
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 100}, {3, 100}}));
    // "max" at the maximum sends again, to segments chosen since too.
    QTest::mouseClick(w->maxButton[0], Qt::LeftButton);
    w->Image1_MouseDown(599.5, 100);
    host.sent.clear();
    QTest::mouseClick(w->maxButton[0], Qt::LeftButton);
    EXPECT_EQ(host.sent, (std::vector<std::pair<int, int>>{{1, 254}, {3, 254}, {4, 254}}));
    // "Cancel": no segment, box 1 "0", the levels of the load.
    host.sent.clear();
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(RingPictureReach::Picture(*w->Image1), 16);
    EXPECT_EQ(w->CH[0]->text(), "0");
    EXPECT_EQ(host.sent,
              (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}));
    // A controller that does not answer the probe leaves rows 1 and 2 silent.
    host.replyInTime = false;
    w->Form_Activate();
    EXPECT_TRUE(w->RingNoReply);
    host.sent.clear();
    w->HScroll[1]->setValue(77);
    EXPECT_EQ(w->CH[1]->text(), "77");
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(LightWindow, PortDialogAppliesAndWritesOnlyOnOk) {
    host.type = 1;
    LEDSerial d(host);
    std::vector<std::string> status;
    d.SetStatus = [&](bool on, const QString& port, const QString& baud) {
        status.push_back((on ? "Enable " : "Disable ") + port.toStdString() + " " +
                         baud.toStdString());
    };
    d.Form_Load();
    EXPECT_EQ(d.Combo1->currentText(), "COM1");
    EXPECT_EQ(d.Combo2->currentText(), "9600");
    EXPECT_TRUE(d.Option2->isChecked());
    QTest::mouseClick(d.Command1, Qt::LeftButton);
    QTest::mouseClick(d.Command3, Qt::LeftButton);
    EXPECT_TRUE(d.unloaded);
    EXPECT_EQ(platform::profile::GetPrivateProfileString("LIGHT", "PortNo", "-", 8, "LightWin.INI"),
              "-");
    EXPECT_EQ(status, (std::vector<std::string>{"Disable COM2 9600"}));

    // Type 2: the box may not take the counter interface's port.
    host.type = 2;
    d.SetNo = [] { return std::string("1"); };
    d.Form_Load();
    d.Combo1->setCurrentIndex(1); // COM2, [SYSTEM] PortNo2 defaults to 2
    QTest::mouseClick(d.Command2, Qt::LeftButton);
    ASSERT_EQ(host.prompt.shown.size(), 1u);
    EXPECT_EQ(host.prompt.shown[0].text, "The COM2text 1493");
    EXPECT_EQ(platform::profile::GetPrivateProfileString("LIGHT", "PortNo", "-", 8, "LightWin.INI"),
              "-");
    // A port that cannot be opened: the error box, the controller off.
    host.type = 1;
    host.prompt.shown.clear();
    d.Combo1->setCurrentIndex(15);
    d.Option1->setChecked(true);
    QTest::mouseClick(d.Command2, Qt::LeftButton);
    ASSERT_EQ(host.prompt.shown.size(), 1u);
    EXPECT_EQ(host.prompt.shown[0].title, "Error");
    EXPECT_EQ(host.prompt.shown[0].text.rfind("8002=", 0), 0u) << host.prompt.shown[0].text;
    EXPECT_EQ(host.use, 0);
}

// Keys in the level boxes: Backspace on one character leaves "0" first and
// sends level 0; a released digit cuts the box to its whole number; type 5
// overwrites with the digits 1 to 8; with the controller off every key puts
// the slider's level back and says why.
TEST_F(LightWindow, BoxKeysFollowTheControllerType) {
    Load(1);
    QLineEdit* box = w->CH[0];
    box->setFocus();
    Type(1, "7");
    ASSERT_EQ(w->HScroll[0]->value(), 7);
    host.sent.clear();
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "0");
    EXPECT_EQ(w->HScroll[0]->value(), 0);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent.front(), std::make_pair(1, 0));
    // A digit typed into a box holding a fraction: the whole number stays.
    Type(1, "12");
    Type(1, "12.5");
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_0);
    EXPECT_EQ(box->text(), "12");
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_EQ(box->text(), QString::number(w->HScroll[0]->value()));

    // Type 5: "9" is typed, "4" overwrites the character at the caret.
    Load(5);
    box = w->CH[1];
    box->setFocus();
    Type(2, "100");
    box->setCursorPosition(1);
    QTest::keyClick(box, Qt::Key_4);
    EXPECT_EQ(box->text(), "140");
    EXPECT_EQ(w->HScroll[1]->value(), 140);
    box->end(false);
    QTest::keyClick(box, Qt::Key_2);
    EXPECT_EQ(box->text(), "140"); // "1402" is beyond 255: the slider's level is back
    EXPECT_EQ(w->HScroll[1]->value(), 140);

    // Controller off: each key press is undone with message 1494.
    for (int16_t type : {1, 5}) {
        Load(type, 0);
        box = w->CH[0];
        box->setFocus();
        host.prompt.shown.clear();
        QTest::keyClick(box, Qt::Key_5);
        EXPECT_EQ(box->text(), "0") << type;
        EXPECT_EQ(host.Shown("text 1494"), 1) << type;
        EXPECT_TRUE(host.sent.empty()) << type;
    }
}
