/*
 * Drives the image window without hardware: simulated capture libraries log the calls made to
 * them, a fake host records what the window asks of its surroundings, and a local server plays the
 * edge sensor program. A test writes the [SYSTEM] keys, loads the window and then compares call
 * logs, composed pixels, captions and timer state. GrabCard selects the path, and the later tests
 * cover its fallbacks and failures. Fault codes, profile values and the sensor server have to be
 * in place before the load, because Form_Load does the set-up.
 */
#include "DeviceLog.h"
#include "ManualClock.h"
#include "SimFlashPointReach.h"
#include "SimIv4Reach.h"
#include "image/EdgeSensorLink.h"
#include "image/frmIMAGE.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "EdgeSensorServer.h"
#include "TempHome.h"
#include "imagetools/ToolFigures.h"
#include "platform/devices/SimCaptureLibs.h"

using namespace image;
using platform::devices::SimIv4;
using platform::devices::SimIv4Reach;

namespace {

struct FakeHost : ImageHost {
    std::map<std::string, std::string> bar;
    std::vector<std::string> messages;
    // An item the window never set has no entry, so count() can tell an untouched item from one
    // set to false, while operator[] would add it as false.
    std::map<std::string, bool> enabled, visible;
    std::string probeCaption = "Ima";
    bool probeDisabled = false;
    void Set_StatusBar(const std::string& k, const std::string& v) override { bar[k] = v; }
    // The number is kept in the text, so a test can tell from the messages which one was asked
    // for.
    std::string GetMsgText(int16_t n) override { return "text " + std::to_string(n); }
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void SetMenuEnabled(const std::string& i, bool e) override { enabled[i] = e; }
    void SetMenuVisible(const std::string& i, bool v) override { visible[i] = v; }
    // Buttons share the map with the menus under names such as button15.
    void SetToolbarButtonVisible(int index, bool v) override {
        visible["button" + std::to_string(index)] = v;
    }
    std::string ProbeButtonCaption() override { return probeCaption; }
    void DisableProbeButton() override { probeDisabled = true; }
};

// The window gets pointers to the host and the simulated libraries, so w is declared last and goes
// first. The old TMPDIR is kept with a separate flag because an unset variable and an empty one
// both read as an empty QByteArray.
struct WindowFixture : ::testing::Test {
    TempHome home;
    bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray oldTmp = qgetenv("TMPDIR");
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    SimIv4 iv4{cam};
    platform::devices::SimFlashPoint fp{cam};
    platform::devices::SimVcmd vcmd{cam};
    FakeHost host;
    std::unique_ptr<frmIMAGE> w;

    void SetUp() override {
        // QDir::tempPath() follows TMPDIR on Unix, so a server started by a test and the window
        // meet in this test's own directory.
        qputenv("TMPDIR", QByteArray::fromStdString(home.path().string())); // the sensor's socket
    }
    void TearDown() override {
        // The window goes while the simulated libraries still exist and before TMPDIR is put back.
        w.reset();
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    // The file, the host and the libraries must be ready before Form_Load, which uses all three.
    // On a second call the new window is constructed before the assignment destroys the old one.
    void Load(const std::string& system) {
        std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\n" << system;
        w = std::make_unique<frmIMAGE>();
        w->SetHost(&host);
        w->SetCaptureLibs({&iv4, &fp, &vcmd});
        w->Form_Load();
    }
};

} // namespace

TEST_F(WindowFixture, Iv4SetUpCallsInOrderAndUnloadCloses) {
    Load("GrabCard=1\n");
    // Comparing the whole list fixes the order as well as the arguments, and an extra call fails
    // too. Saturation and contrast 63 are the values read for missing keys, not the 64 of the
    // default button.
    EXPECT_EQ(iv4.calls,
              (std::vector<std::string>{
                  "IV4InquireSDKVersion()", "IV4Open(1024)", "IV4Init(0)",
                  "IV4SetRGBColorKey(0,255,255)", "IV4SetTVStandard(0)", "IV4SetChannel(0)",
                  "IV4SetGrabWindow(68,51,10,640,480)", "IV4SetScaleFactors(0,0)",
                  "IV4SetVideoFrame(1,0,0,0)", "IV4SetImageFrameOnVideoFrame(0,0,640,480)",
                  "IV4SetRGBColorKey(0,255,255)", "IV4SetOverlayMode(83886080)",
                  "IV4SetImageWndOnScreen(0,78)", "IV4SetHue(0)", "IV4SetSaturation(63)",
                  "IV4SetContrast(63)", "IV4SetBrightness(128)", "IV4StartGrab(1)"}));
    EXPECT_EQ(w->CaptureSource(), 1);
    EXPECT_EQ(host.visible["mnuCapture"], false);
    // The colour value has blue in the high byte, so 0xFFFF00 is red 0, green 255, blue 255, the
    // same cyan as the overlay key in the next check.
    EXPECT_EQ(w->Reticle.Line4.BorderColor, 0xFFFF00); // cyan
    EXPECT_EQ(w->Composite().pixel(100, 0), qRgb(0, 255, 255));
    // The card's overlay follows the window: put under it where it shows
    // and wherever it moves, not again while it stays there (shown again).
    auto placed = [&](int x, int y) {
        return "IV4SetImageWndOnScreen(" + std::to_string(x) + "," + std::to_string(y) + ")";
    };
    iv4.calls.clear();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_FALSE(iv4.calls.empty());
    w->move(30, 45);
    // The move arrives through the event loop, so the test waits for the last logged call to
    // match. back() needs a non-empty log, which the assertion before the move ensures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return iv4.calls.back() == placed(30, 45); }));
    iv4.calls.clear();
    w->hide();
    w->show();
    EXPECT_TRUE(iv4.calls.empty());
    w->move(60, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !iv4.calls.empty(); }));
    // Exactly one placement is expected for one move, so a repeated call at the same spot would
    // fail here.
    EXPECT_EQ(iv4.calls, std::vector<std::string>{placed(60, 20)});
    w->hide();
    iv4.calls.clear();
    w->Form_Unload();
    EXPECT_EQ(iv4.calls, std::vector<std::string>{"IV4Close()"});
}

TEST_F(WindowFixture, Iv4Variants) {
    // The load reads the video settings: from the demo file in demo mode,
    // else from [SYSTEM].
    const std::string demo = home.file("civ4demo.ini").string();
    std::ofstream(demo) << "[IV-400-DEMO]\nDefaultChannel=5\n";
    struct Case {
        std::string ini;
        // Calls in present must occur exactly once and those in absent not at all; calls in
        // neither list are not checked.
        std::vector<std::string> present, absent;
    } cases[] = {
        {"IV4XXX=1\n",
         {"IV4XXInit()", "IV4SetGrabWindow(68,74,12,640,480)"},
         {"IV4Open(1024)", "IV4Init(0)", "IV4SetHue(0)", "IV4SetTVStandard(0)"}},
        // No demo file: its defaults.
        {"readdemo=1\n", {"IV4SetTVStandard(0)", "IV4SetChannel(0)"}, {"IV4SetVCRMode(1)"}},
        // A channel no input has reads as the default one.
        {"readdemo=1\nciv4inifile= " + demo + " \n",
         {"IV4SetTVStandard(0)", "IV4SetChannel(0)"},
         {"IV4SetChannel(5)"}},
        {"readdemo=0\nDefaultChannel=5\nVCRMode=0\n", {"IV4SetVCRMode(0)", "IV4SetChannel(0)"}, {}},
        {"readdemo= 0 \nDefaultChannel=2\nDefaultTVStandard=1\nDefaultBrightness=200\n",
         {"IV4SetChannel(2)", "IV4SetGrabWindow(68,85,16,640,480)", "IV4SetBrightness(200)",
          "IV4SetVCRMode(1)", "IV4SetContrast(63)"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The log is shared by all the cases, and without clearing it the counts of exactly one
        // would add up from row to row.
        iv4.calls.clear();
        std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\n" << c.ini;
        w = std::make_unique<frmIMAGE>();
        w->SetHost(&host);
        w->SetCaptureLibs({&iv4, &fp, &vcmd});
        w->Form_Load();
        for (const auto& s : c.present)
            EXPECT_EQ(std::count(iv4.calls.begin(), iv4.calls.end(), s), 1) << s;
        for (const auto& s : c.absent)
            EXPECT_EQ(std::count(iv4.calls.begin(), iv4.calls.end(), s), 0) << s;
    }
}

TEST_F(WindowFixture, Iv4FailureCodesShowTheCardsMessagesAndTheSetUpGoesOn) {
    // The codes are set before Load because the set-up calls run inside it. The first two failures
    // give texts 1415 and 1419 in call order, and grabbing must still have started afterwards.
    iv4.codes["IV4Open"] = -33;
    iv4.codes["IV4SetOverlayMode"] = -37;
    iv4.codes["IV4SetHue"] = -30; // not one of the card's codes: no message
    Load("");
    EXPECT_EQ(host.messages, (std::vector<std::string>{"text 1415", "text 1419"}));
    EXPECT_TRUE(SimIv4Reach::Grabbing(iv4));
}

TEST_F(WindowFixture, LiveFrameShowsThroughTheKeyColourAndToolsOverIt) {
    Load("");
    m.SetPosition({150, 100, 30});
    QImage shown = w->Composite();
    const auto& frame = cam.Frame();
    for (auto [x, y] : {std::pair{100, 100}, {500, 400}, {20, 300}}) {
        // The frame is stored row by row, 640 pixels wide: point (100,100) is at index 100 * 640 +
        // 100 = 64100.
        const int g = frame[static_cast<size_t>(y) * 640 + x];
        EXPECT_EQ(shown.pixel(x, y), qRgb(g, g, g)) << x << "," << y;
    }
    // A tool drawn in black not-XOR on the key colour shows red; the gray
    // read still takes the frame.
    w->Tools.LineToolX1 = 50, w->Tools.LineToolY1 = 100, w->Tools.LineToolX2 = 200,
    w->Tools.LineToolY2 = 100;
    w->Tools.CurToolKind = 1;
    w->DelToolElem(1, 0);
    shown = w->Composite();
    // Not-XOR with black inverts each channel, so the key (0,255,255) becomes (255,0,0). That is
    // no longer the key colour, so the frame does not show through at this pixel.
    EXPECT_EQ(shown.pixel(100, 100), qRgb(255, 0, 0));
    const int g = frame[100 * 640 + 100];
    // The gray is repeated in the three low bytes: 40 would read as 40 + 10240 + 2621440 =
    // 2631720. The value comes from the frame and not from the red tool line on the screen.
    EXPECT_EQ(vcmd.VCMD_GetFrameBufPixel(100, 100), g | g << 8 | g << 16);
    w->DelToolElem(0, 1);
    EXPECT_EQ(w->Composite().pixel(100, 100), qRgb(g, g, g));
}

TEST_F(WindowFixture, StillPictureAndItsFallbacks) {
    std::filesystem::copy_file(std::filesystem::path(TAV_DATA_DIR) / "tav25d_p.bmp",
                               home.file("tav25d_p.bmp"));
    const QImage bmp(QString::fromStdString(home.file("tav25d_p.bmp").string()));
    ASSERT_FALSE(bmp.isNull());
    for (const char* ini : {"GrabCard=-1\nTwainIcon=1\n", "GrabCard=0\n"}) {
        SCOPED_TRACE(ini);
        // Assigning in place empties the records but keeps the address the window holds. After the
        // loop the host therefore knows just the GrabCard=0 pass, which the mnuFREEZE count below
        // relies on.
        host = FakeHost{};
        Load(ini);
        EXPECT_EQ(w->CaptureSource(), -1);
        EXPECT_EQ(w->EdgeSensorLinked, 0);
        const QImage shown = w->Composite();
        EXPECT_EQ(shown.pixel(300, 140), qRgb(40, 40, 40)); // the ring
        EXPECT_EQ(shown.pixel(300, 140), bmp.pixel(300, 140));
        EXPECT_EQ(shown.pixel(20, 20), bmp.pixel(20, 20));
        // Tools on the picture's copy are taken off by clearing.
        w->Tools.CircleToolCX = 100, w->Tools.CircleToolCY = 100, w->Tools.CircleToolR1 = 20,
        w->Tools.CircleToolR2 = 40, w->Tools.CurToolKind = 3;
        w->DelToolElem(1, 0);
        w->ClearTools(0);
        // The outer circle has its centre at x 100 and a radius of 40, so (140,100) lies on it and
        // would differ if the tool were still drawn.
        EXPECT_EQ(w->Composite().pixel(140, 100), bmp.pixel(140, 100));
    }
    EXPECT_EQ(host.enabled.count("mnuFREEZE"), 0u); // a fallback keeps the menus of GrabCard 0
    Load("GrabCard=-1\nTwainIcon=1\n");
    EXPECT_EQ(host.enabled["mnuFREEZE"], false);
    EXPECT_EQ(host.visible["mnuCapture"], true);
    EXPECT_EQ(host.visible["button15"], true);
    iv4.calls.clear();
    Load("GrabCard=3\n");
    EXPECT_TRUE(iv4.calls.empty());
    EXPECT_EQ(w->Reticle.Line4.BorderColor, 0xC0C0C0);
    EXPECT_EQ(w->Composite().pixel(20, 20), qRgb(255, 255, 255));
}

TEST_F(WindowFixture, FlashPointSetUp) {
    // Both the failing code and the profile entries steer the set-up, so they come before Load.
    // Contrast is stored as 77 and must reach the card, while brightness is left out on purpose
    // for the check further down.
    fp.codes["FPV_GetMiscParm"] = -1;
    fp.profile["[Video]NTSC"] = "1";
    fp.profile["[Video]Contrast"] = "77";
    Load("GrabCard=2\n");
    EXPECT_EQ(CallCount(fp.calls, "FPV_SetVideoConfig"), 2);
    // Live video has to be the last step, after the configuration and the adjustments.
    EXPECT_EQ(fp.calls[fp.calls.size() - 1], "FPV_VideoLive(-1,2)");
    EXPECT_NE(std::find(fp.calls.begin(), fp.calls.end(), "FPV_SetVideoConfig(0,0,1,0)"),
              fp.calls.end());
    EXPECT_NE(std::find(fp.calls.begin(), fp.calls.end(), "FPV_SetVideoConfig(0,1,1,0)"),
              fp.calls.end());
    EXPECT_NE(std::find(fp.calls.begin(), fp.calls.end(), "FPV_SetVideoAdjustments(3,77)"),
              fp.calls.end());
    // Brightness missing: the card's current value stays.
    EXPECT_NE(std::find(fp.calls.begin(), fp.calls.end(), "FPV_SetVideoAdjustments(2,128)"),
              fp.calls.end());
    EXPECT_TRUE(platform::devices::SimFlashPointReach::Live(fp));
    w->Form_Unload();
    EXPECT_FALSE(platform::devices::SimFlashPointReach::Live(fp));
    EXPECT_EQ(fp.calls.back(), "FPV_Cleanup()");
}

TEST_F(WindowFixture, EdgeSensorLinkedDespiteARefusedEdgeItemDrivesTheIndicator) {
    const std::string path = QDir::tempPath().toStdString() + "/IMGLINE|frmMain";
    // The server must be listening before Load, since the link is checked as soon as Form_Load
    // returns.
    EdgeSensorServer server(path, "lblYedge");
    host.probeCaption = "ON";
    Load("GrabCard=0\n");
    EXPECT_EQ(w->EdgeSensorLinked, -1);
    // The same GrabCard=0 gives -1 in the still picture test, where no sensor answers.
    EXPECT_EQ(w->CaptureSource(), 0);
    // The values arrive as label changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->lblXposi->Caption() == "42"; }, 60000));
    EXPECT_EQ(w->lblYedge->Caption(), "101");
    EXPECT_TRUE(w->Reticle.ConCircle[0].Visible);
    EXPECT_EQ(w->Reticle.Line5.X1, 270);
    EXPECT_EQ(w->Reticle.Line6.Y1, 290);
    // With the sensor linked the probe button shows and hides the rectangle.
    EXPECT_EQ(w->ImageProbeClick("Ima"), "ON");
    EXPECT_TRUE(w->Reticle.Shape1.Visible);
    EXPECT_EQ(w->ImageProbeClick("ON"), "Ima");
    EXPECT_FALSE(w->Reticle.Shape1.Visible);
    // A probe left running stops itself after one more tick.
    w->Timer2->SetEnabled(true);
    w->Timer2_Timer();
    EXPECT_FALSE(w->Timer2->Enabled());
    // The cross point goes to the sensor program as decimal text, and the
    // program is asked to bring its window up.
    w->Reticle.Line2.X1 = 300.5f;
    w->Reticle.Line1.Y1 = 200;
    PokeCrossPoint(*w);
    EXPECT_EQ(w->lblXposi->Caption(), "300.5");
    EXPECT_EQ(w->lblYposi->Caption(), "200");
    EXPECT_TRUE(BringEdgeSensorToFront(*w));
    // The whole traffic is compared, so x must come before y, SHOW last, and the probe clicks
    // above must have sent nothing.
    const std::string sent = "POKE lblXposi\t300.5\nPOKE lblYposi\t200\nSHOW\n";
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Received() == sent; }, 60000))
        << server.Received();
}

TEST(EdgeSensorLines, OnlyItemsAskedForCarryValues) {
    const std::set<std::string> asked{"lblXedge", "lblYedge"};
    // The tab separates name and value, and the line end, here a carriage return and a line feed,
    // must not become part of the value.
    const auto v = EdgeSensorLink::ValueOfLine("lblXedge\t12.5\r\n", asked);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->first, "lblXedge");
    EXPECT_EQ(v->second, "12.5");
    // Another control of the window, an answer, a line without a tab.
    for (const char* line : {"lblCaption\t1\n", "OK lblXedge\n", "lblXedge 5\n", "\t5\n"})
        EXPECT_FALSE(EdgeSensorLink::ValueOfLine(line, asked)) << line;
}

TEST_F(WindowFixture, FrameBufferProbeThatFailsDisablesItself) {
    Load("");
    // Without a linked sensor the same click starts Timer2, which reads the frame buffer on its
    // ticks.
    EXPECT_EQ(w->ImageProbeClick("Ima"), "ON");
    EXPECT_TRUE(w->Timer2->Enabled());
    vcmd.missing = true;
    // Set by hand so that the check at the end can show the failing tick left the indicator alone.
    // The tick is called directly, so the test does not depend on the timer's interval.
    w->Reticle.ConCircle[0].Visible = true;
    w->Timer2_Timer();
    EXPECT_FALSE(w->Timer2->Enabled());
    EXPECT_TRUE(host.probeDisabled);
    EXPECT_TRUE(w->Reticle.ConCircle[0].Visible); // the last state stays
}
