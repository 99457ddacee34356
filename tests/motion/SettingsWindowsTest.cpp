// The home window and the machine settings over the simulated controller:
// the search per ticked axes, the soft-limit counts per motor type, and
// both windows left inert without the controller; the settings' defaults,
// their key spellings and a negative gear ratio.
#include "MotionFixture.h"
#include "SimMotionLibReach.h"
#include "motion/windows/frmEdgeIndex.h"
#include "motion/windows/frmMachineSetting.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>

using namespace motiontest;
using platform::devices::SimMotionLibReach;

namespace {

std::string Stored(const char* section, const char* key) {
    return platform::profile::GetPrivateProfileString(section, key, "<none>", 256, "Tav25D.INI");
}
void Store(const char* section, const char* key, const char* value) {
    platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
}

struct HomeWindow : MotionFixture {
    motion::frmEdgeIndex w{mc};
    void SetUp() override {
        Open();
        Store("CNC", "HomeSPX", "300000");
        Store("CNC", "HomeSPY", "300000");
        Store("CNC", "HomeSPZ", "300000");
        // The wait lets the window's status tick run, as its timer would.
        host.events = [this] {
            clock.Advance(0.02);
            w.Timer1_Timer();
        };
    }
    // The motion commands of a search, without the status and input polls.
    std::vector<std::string> Motion() const {
        std::vector<std::string> out;
        for (const auto& s : SimMotionLibReach::Received(lib))
            for (const char* head : {"JG", "BG", "ST", "AM", "WT", "XQ"})
                if (s.rfind(head, 0) == 0) out.push_back(s);
        return out;
    }
};

} // namespace

TEST_F(HomeWindow, SearchPerTickedAxes) {
    struct Case {
        const char* what;
        bool x, y, z;
        const char* directionX;
        const char* speedX;
        std::vector<std::string> sent;
        std::array<int, 3> end; // the travel end whose index mark was found: +1, -1, 0 none
    } cases[] = {
        {"all three",
         true,
         true,
         true,
         "1",
         "300000",
         {"ST", "WT50", "JG300000,300000,300000", "BGX", "BGY", "BGZ", "ST", "AMXYZW", "WT200",
          "JG-300000,-300000,-300000", "XQ#FIND3I"},
         {1, 1, 1}},
        {"X and Z: X only",
         true,
         false,
         true,
         "1",
         "300000",
         {"ST", "WT50", "JG300000", "BGX", "ST", "AMXYZW", "WT200", "JG-300000", "XQ#FINDXI"},
         {1, 0, 0}},
        {"Z only: its own stop before the reverse",
         false,
         false,
         true,
         "1",
         "300000",
         {"ST", "WT50", "JG,,300000", "BGZ", "ST", "AMXYZW", "WT200", "ST", "AMZ", "JG,,-300000",
          "XQ#FINDZI"},
         {0, 0, 1}},
        {"X reverse at 5000",
         true,
         false,
         false,
         "-1",
         "5000",
         {"ST", "WT50", "JG-5000", "BGX", "ST", "AMXYZW", "WT200", "JG5000", "XQ#FINDXI"},
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::sim::Vec3 start{150, 100, 30};
        machine.SetPosition(start);
        Store("CNC", "HomeDirectionX", c.directionX);
        Store("CNC", "HomeSPX", c.speedX);
        w.Form_Load();
        w.Checkx->setChecked(c.x), w.Checky->setChecked(c.y), w.Checkz->setChecked(c.z);
        SimMotionLibReach::ClearReceived(lib);
        w.cmdGo_Click();
        EXPECT_EQ(Motion(), c.sent);
        EXPECT_TRUE(w.cmdGo->isEnabled());
        // The routine runs on: the marks lie 2 mm inside the searched ends.
        clock.Advance(120);
        motion::SendGalilCmd(mc, "TSXYZW");
        const platform::sim::Vec3 p = machine.Position();
        const double at[3] = {p.x, p.y, p.z}, from[3] = {start.x, start.y, start.z};
        const char* flags[3] = {"INDEXX", "INDEXY", "INDEXZ"};
        const double inset = platform::devices::SimMotionLib::kIndexInset;
        for (int a = 0; a < 3; ++a) {
            const auto& ax = machine.Axis(a);
            const int e = c.end[static_cast<size_t>(a)];
            const double mark = e > 0 ? ax.travelMax - inset : ax.travelMin + inset;
            EXPECT_NEAR(at[a], e == 0 ? from[a] : mark, 1e-6) << a;
            if (e != 0) {
                EXPECT_EQ(lib.Variable(flags[a]), 1) << a;
            }
        }
    }
}

// A stop while the axes jog onto their switches ends the search there: no
// reverse jog, no index routine, and Go comes back once the search returns.
TEST_F(HomeWindow, StopEndsTheSearchWithoutTheIndexRoutine) {
    machine.SetPosition({150, 100, 30});
    w.Form_Load();
    bool goWhileWaiting = true;
    int ticks = 0;
    host.events = [&] {
        clock.Advance(0.02);
        w.Timer1_Timer();
        if (++ticks == 5) {
            goWhileWaiting = w.cmdGo->isEnabled();
            w.cmdStop_Click();
        }
    };
    SimMotionLibReach::ClearReceived(lib);
    w.cmdGo_Click();
    EXPECT_FALSE(goWhileWaiting);
    EXPECT_TRUE(w.cmdGo->isEnabled());
    EXPECT_EQ(ms.MotionAbort, -1);
    EXPECT_EQ(IndexOf("XQ#FIND3I"), std::string::npos);
    EXPECT_EQ(IndexOf("JG-300000,-300000,-300000"), std::string::npos);
    EXPECT_NE(IndexOf("AMXYZW"), std::string::npos);
    EXPECT_FALSE(machine.Moving());
}

// The soft-limit counts by motor type: a stepper's gear ratio and a servo's
// scale factor divide the length; another motor type sends no limit but
// the boxes and the caption change all the same. The keys keep the texts.
TEST_F(HomeWindow, SoftLimitCountsPerMotorType) {
    struct Case {
        int motorType;
        float gear, offset;
        const char *reverse, *forward;
        std::vector<std::string> sent;
    } cases[] = {
        {2, 1, 0.5f, "12.5", "100", {"BL25000", "FL200000"}},
        {1, 0.5f, 4, "-5", "12.5", {"BL-2500", "FL6250"}},
        {3, 1, 0.5f, "12.5", "100", {}},
    };
    w.Form_Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motorType);
        ms.MotorType = static_cast<int16_t>(c.motorType);
        ms.GearRatioX = c.gear;
        cs.Xoffset = c.offset;
        w.txtsoftlimR[0]->setText(c.reverse);
        w.txtsoftlimF[0]->setText(c.forward);
        SimMotionLibReach::ClearReceived(lib);
        w.ComSoftlim_Click(0);
        std::vector<std::string> limits;
        for (const auto& s : SimMotionLibReach::Received(lib))
            if (s.rfind("BL", 0) == 0 || s.rfind("FL", 0) == 0) limits.push_back(s);
        EXPECT_EQ(limits, c.sent);
        EXPECT_FALSE(w.txtsoftlimR[0]->isEnabled());
        EXPECT_FALSE(w.txtsoftlimF[0]->isEnabled());
        EXPECT_EQ(w.ComSoftlim[0]->text(), "Disable");
        EXPECT_EQ(Stored("CNC", "SoftlimXR"), c.reverse);
        EXPECT_EQ(Stored("CNC", "SoftlimXF"), c.forward);
        // Pressed again the limits open, whatever the type.
        SimMotionLibReach::ClearReceived(lib);
        w.ComSoftlim_Click(0);
        EXPECT_TRUE(WasSent("BL-2147483647"));
        EXPECT_TRUE(WasSent("FL2147483647"));
        EXPECT_EQ(w.ComSoftlim[0]->text(), "Enable");
    }
}

// Without the controller the home window and the machine settings do
// nothing: no command, no key written, the stored home keys kept.
TEST_F(HomeWindow, WithoutTheControllerBothWindowsStayInert) {
    cs.GalilDMC = 0;
    Store("CNC", "HomeDirectionX", "-1");
    Store("CNC", "HomeSPX", "4000");
    Store("CNC", "DMC_SPEED", "45000");
    Store("CNC", "Fdirection", "1");
    const auto before =
        platform::files::ReadWholeFile(platform::profile::ResolveProfilePath("Tav25D.INI"));
    ASSERT_TRUE(before.has_value());
    SimMotionLibReach::ClearReceived(lib);
    w.Form_Load();
    w.Timer1_Timer();
    w.Form_Unload();
    // The unload's stop and idle routine only, as it sends them on any machine.
    EXPECT_EQ(SimMotionLibReach::Received(lib), (std::vector<std::string>{"ST", "XQ#BBB"}));
    SimMotionLibReach::ClearReceived(lib);
    motion::frmMachineSetting s{mc};
    s.Form_Load();
    EXPECT_EQ(s.CmbAutoZoomModel->count(), 3);
    s.txtDMC_SP->setText("9999");
    s.cmdok_Click();
    EXPECT_TRUE(SimMotionLibReach::Received(lib).empty())
        << SimMotionLibReach::Received(lib).front();
    EXPECT_EQ(Stored("CNC", "HomeDirectionX"), "-1");
    EXPECT_EQ(Stored("CNC", "HomeSPX"), "4000");
    EXPECT_EQ(Stored("CNC", "DMC_SPEED"), "45000");
    EXPECT_EQ(platform::files::ReadWholeFile(platform::profile::ResolveProfilePath("Tav25D.INI")),
              before);
}

namespace {

struct SettingsWindow : MotionFixture {
    void SetUp() override { Open(); }
};

} // namespace

// A settings file without [CNC] keys loads the defaults; OK writes them back.
TEST_F(SettingsWindow, AnEmptyCncSectionLoadsTheDefaultsAndOkWritesThemBack) {
    motion::frmMachineSetting s{mc};
    s.Form_Load();
    EXPECT_EQ(ms.DMC_SPEED, 30000);
    EXPECT_EQ(s.txtDMC_SP->text(), "30000");
    struct Field {
        QLineEdit* field;
        const char* key;
        const char* value;
    } fields[] = {
        {s.txtAC[0], "MoveACX", "30000"},
        {s.txtDC[2], "MoveDCZ", "30000"},
        {s.txtMaxJoy[1], "MaxJoyY", "1000"},
        {s.txtLowJoy[2], "LowJoyZ", "10"},
        {s.txtFocusSpeed, "FocusSpeed", "30000"},
        {s.txtAutoFocusDist, "AutoFocusDist", "2"},
        {s.txtAutoFocusDist1, "AutoFocusDistFinesearch", "0.2"},
        {s.txtFocusSpeed1, "FocusSpeedFinesearch", "500"},
        {s.txtGearRatio[0], "GearRatioX", "0.1"},
        {s.txtReturnSpeed, "ReturnSP", "10000"},
        // Millimetres, shared with the CNC box's driver and the joystick's
        // probe return: the same default everywhere.
        {s.txtReturnDist, "ReturnDist", "3"},
        {s.txtSearchDist, "SearchDist", "5000"},
        {s.txtMeasureSpeed, "MeasureSP", "10000"},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.field->text().toStdString(), f.value) << f.key;
    EXPECT_EQ(s.Slider1[0]->value(), 5);
    EXPECT_FLOAT_EQ(ms.GearRatioX, 0.1f);
    EXPECT_EQ(s.txtZoomPosition[4]->text(), "0");
    s.cmdok_Click();
    for (const Field& f : fields)
        EXPECT_EQ(Stored("CNC", f.key), f.value) << f.key;
    EXPECT_EQ(Stored("CNC", "JoyZoneX"), "5");
    EXPECT_EQ(Stored("ZOOM", "Zoom1"), "0");
    EXPECT_TRUE(WasSent("VS30000"));
}

// A negative gear ratio shows as stored but moves by its size; the focus
// direction is read as "Fdirection" and written as "FDirection", one entry;
// another motor type keeps both frames as they were and sends no smoothing.
TEST_F(SettingsWindow, GearSignFocusDirectionKeyAndAnUnknownMotorType) {
    Store("CNC", "GearRatioY", "-0.5");
    Store("CNC", "Fdirection", "-1");
    Store("CNC", "Xdirection", "0");
    motion::frmMachineSetting s{mc};
    s.Form_Load();
    EXPECT_EQ(s.txtGearRatio[1]->text(), "-0.5");
    EXPECT_FLOAT_EQ(ms.GearRatioY, 0.5f);
    EXPECT_EQ(s.txtFDirection->text(), "-1");
    EXPECT_FALSE(s.Option1[0]->isChecked()); // any value but 1 is reverse
    EXPECT_TRUE(s.Option1[1]->isChecked());
    s.txtFDirection->setText("1");
    ms.GearRatioY = 7;
    s.cmdok_Click();
    EXPECT_EQ(Stored("CNC", "GearRatioY"), "-0.5");
    EXPECT_FLOAT_EQ(ms.GearRatioY, 0.5f);
    EXPECT_EQ(Stored("CNC", "FDirection"), "1");
    EXPECT_EQ(Stored("CNC", "Xdirection"), "-1");
    const auto ini =
        platform::files::ReadWholeFile(platform::profile::ResolveProfilePath("Tav25D.INI"));
    ASSERT_TRUE(ini.has_value());
    const QString text = QString::fromStdString(*ini).toLower();
    EXPECT_EQ(text.count("fdirection="), 1) << *ini; // one entry, whatever its spelling
    EXPECT_TRUE(WasSent("IT1,1,1"));

    ms.MotorType = 3;
    const bool gear = s.FraGear->isVisibleTo(&s), pid = s.frmMotorPID->isVisibleTo(&s);
    s.Form_Load();
    EXPECT_EQ(s.FraGear->isVisibleTo(&s), gear);
    EXPECT_EQ(s.frmMotorPID->isVisibleTo(&s), pid);
    SimMotionLibReach::ClearReceived(lib);
    s.cmdok_Click();
    EXPECT_TRUE(WasSent("VS30000"));
    for (const auto& c : SimMotionLibReach::Received(lib))
        EXPECT_TRUE(c.rfind("IT", 0) != 0 && c.rfind("VT", 0) != 0) << c;
}
