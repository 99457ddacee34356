// The edge-detection settings dialog on a settings file of the test: what it
// shows, what OK stores and hands to the image window, and what Cancel
// leaves alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "TempHome.h"
#include "optics/frmSet.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

using namespace optics;

namespace {

struct Dialog {
    TempHome home;
    image::ImageSettings vars;
    int changed = 0;
    frmSet d;
    explicit Dialog(const std::string& ini, char mark = '.') {
        std::ofstream(home.file("Tav25D.INI")) << ini;
        EdgeSetHost h;
        h.DecimalMark = mark;
        h.Msg = [](int16_t n) { return "#" + std::to_string(n); };
        h.ImageVariables = [this] { return &vars; };
        h.ImageVariablesChanged = [this] { ++changed; };
        d.SetHost(std::move(h));
    }
    // Opens the dialog; `act` runs inside it and ends with OK or Cancel.
    int Open(int16_t type, const std::function<void()>& act, bool full = true) {
        QTimer::singleShot(0, [this, act] {
            act();
            if (d.isVisible()) d.reject();
        });
        return d.Open(type, full);
    }
    std::string Get(const char* section, const char* key) {
        return platform::profile::GetPrivateProfileString(section, key, "-", 256, "Tav25D.INI");
    }
    void OK() { QTest::mouseClick(d.Command1, Qt::LeftButton); }
};

} // namespace

TEST(EdgeSetDialog, ShowsTheStoredValuesCutToFourCharacters) {
    Dialog t("[IMAGE]\nscan_rel=0.125\nminDis_max=7\n[CircleStruct]\nPoint=36\nDef=0.6\nTrim=0.5\n"
             "Result=2\nGray=0\n");
    t.Open(3, [&] {
        EXPECT_EQ(t.d.windowTitle(), "#1134");
        EXPECT_EQ(t.d.Text[0]->text(), "0.12");
        EXPECT_EQ(t.d.Text[1]->text(), "18"); // angle_denom absent: the dialog's own default
        EXPECT_EQ(t.d.Text[3]->text(), "7");
        EXPECT_EQ(t.d.HPointScr->value(), 36);
        EXPECT_EQ(t.d.HDefScr->value(), 240);
        EXPECT_EQ(t.d.DefLab->text(), "0.60");
        EXPECT_EQ(t.d.HTcroll1->value(), 350);
        EXPECT_EQ(t.d.TrimLab->text(), "0.50");
        EXPECT_TRUE(t.d.OptMin->isChecked());
        EXPECT_TRUE(t.d.OptWtoB->isChecked()); // every polarity but 1
        EXPECT_TRUE(t.d.OptNone->isChecked());
    });
}

TEST(EdgeSetDialog, OkStoresEveryValueAndSetsTheImageWindowsVariables) {
    Dialog t("[IMAGE]\nscan_rel=0.125\n");
    t.vars.Text_para_mod_ave = 0.1f;
    t.Open(2, [&] {
        // Defaults: Trim 0.33 is the scroll value 231.
        EXPECT_EQ(t.d.HTcroll1->value(), 231);
        EXPECT_EQ(t.d.TrimLab->text(), "0.33");
        EXPECT_EQ(t.d.HDefScr->value(), 300);
        t.d.HDefScr->triggerAction(QAbstractSlider::SliderSingleStepAdd); // one step: 0.01
        EXPECT_EQ(t.d.DefLab->text(), "0.76");
        t.d.OptWtoB->setChecked(true);
        t.d.OptMax->setChecked(true);
        t.d.OptLine->setChecked(true);
        t.d.Check_always_get_border->setChecked(true);
        t.d.Text[3]->setText("12"); // minDis_max beyond 10
        t.OK();
    });
    EXPECT_EQ(t.Get("IMAGE", "scan_rel"), "0.12");
    EXPECT_EQ(t.Get("IMAGE", "minDis_max"), "5");
    EXPECT_EQ(t.d.Text[3]->text(), "5");
    EXPECT_EQ(t.vars.Text_minDis_max, 5);
    EXPECT_EQ(t.Get("IMAGE", "angle_denom"), "18");
    EXPECT_EQ(t.vars.Text_angle_denom, 18);
    EXPECT_EQ(t.vars.Text_para_mod_ave, 0.7f);
    EXPECT_EQ(t.Get("IMAGE", "OffsetType"), "1");
    EXPECT_EQ(t.Get("IMAGE", "CheckAlwaysGetBorder"), "1");
    EXPECT_EQ(t.Get("RectangStruct", "Point"), "20");
    EXPECT_EQ(t.Get("RectangStruct", "Def"), "0.76");
    EXPECT_EQ(t.Get("RectangStruct", "Trim"), "0.33");
    EXPECT_EQ(t.Get("RectangStruct", "Result"), "1");
    EXPECT_EQ(t.Get("RectangStruct", "Gray"), "2");
    EXPECT_DOUBLE_EQ(t.vars.RT_para_mod_ave, 0.76);
    EXPECT_DOUBLE_EQ(t.vars.RT_Trim_mod_ave, 0.33);
    EXPECT_EQ(t.vars.RT_Gray, 2);
    EXPECT_EQ(t.vars.RT_Result, 1);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.Get("CircleStruct", "Def"), "-");
}

TEST(EdgeSetDialog, DecimalMarkInBoxesAndFile) {
    Dialog t("[IMAGE]\nscan_rel=0.5\n", ',');
    t.Open(2, [&] {
        EXPECT_EQ(t.d.Text[0]->text(), "0,5");
        t.d.Text[5]->setText("0.6"); // a typed point becomes the mark
        t.OK();
    });
    EXPECT_EQ(t.Get("IMAGE", "para_mod_ave"), "0,6");
    EXPECT_EQ(t.Get("RectangStruct", "Def"), "0,75");
    EXPECT_EQ(t.vars.Text_para_mod_ave, 0.6f);
    EXPECT_DOUBLE_EQ(t.vars.RT_para_mod_ave, 0.75);
}

TEST(EdgeSetDialog, LineAndPointToolsStoreOnlyTheirKeys) {
    Dialog line("[LineStruct]\nDef=0.5\n");
    line.Open(1, [&] {
        EXPECT_FALSE(line.d.HPointScr->isEnabled());
        EXPECT_FALSE(line.d.HTcroll1->isEnabled());
        EXPECT_FALSE(line.d.fraGray->isEnabled());
        EXPECT_TRUE(line.d.HDefScr->isEnabled());
        line.OK();
    });
    EXPECT_EQ(line.Get("LineStruct", "Def"), "0.50");
    EXPECT_EQ(line.Get("LineStruct", "Gray"), "-");
    EXPECT_DOUBLE_EQ(line.vars.LI_para_mod_ave, 0.5);
    EXPECT_EQ(line.Get("IMAGE", "para_mod_ave"), "0.7");

    Dialog point("[PointStruct]\npoint_para_mod_ave=0.4\n");
    point.vars.Text_para_mod_ave = 0.1f;
    point.Open(5, [&] {
        EXPECT_EQ(point.d.Text[5]->text(), "0.4");
        EXPECT_FALSE(point.d.HDefScr->isEnabled());
        point.d.Text[5]->setText("0.3");
        point.OK();
    });
    EXPECT_EQ(point.Get("PointStruct", "point_para_mod_ave"), "0.3");
    EXPECT_EQ(point.Get("IMAGE", "para_mod_ave"), "-");
    EXPECT_EQ(point.vars.Point_para_mod_ave, 0.3f);
    EXPECT_EQ(point.vars.Text_para_mod_ave, 0.1f);
}

TEST(EdgeSetDialog, CancelAndTheReducedLayoutChangeNothingUnseen) {
    Dialog t("[IMAGE]\nscan_rel=0.125\n");
    t.Open(2, [&] {
        t.d.Text[0]->setText("0.9");
        t.d.OptWtoB->setChecked(true);
        QTest::mouseClick(t.d.Command2, Qt::LeftButton);
    });
    EXPECT_EQ(t.Get("IMAGE", "scan_rel"), "0.125");
    EXPECT_EQ(t.Get("RectangStruct", "Gray"), "-");
    EXPECT_EQ(t.changed, 0);
    // Reduced: the hidden boxes are written back as loaded (cut to four).
    t.Open(
        2,
        [&] {
            EXPECT_FALSE(t.d.Frame1->isVisible());
            t.OK();
        },
        false);
    EXPECT_EQ(t.Get("IMAGE", "scan_rel"), "0.12");
}

// Stored values the scroll bars cannot show open on the keys' defaults, each
// key noted once for the operator with what it held (the dialog reads four
// characters of each).
TEST(EdgeSetDialog, DamagedValuesShowTheDefaultsAndAreNoted) {
    platform::profile::ResetReplacedSettings();
    Dialog t("[CircleStruct]\nPoint=-5\nDef=1E999\nTrim=nan\nResult=7\n[IMAGE]\nOffsetType=9\n");
    t.Open(3, [&] {
        EXPECT_EQ(t.d.HPointScr->value(), 20);
        EXPECT_EQ(t.d.HDefScr->value(), 300);
        EXPECT_EQ(t.d.HTcroll1->value(), 231);
    });
    std::vector<std::string> noted;
    for (const auto& r : platform::profile::TakeReplacedSettings())
        noted.push_back(r.section + " " + r.key + "=" + r.found + "->" + r.used);
    EXPECT_EQ(noted,
              (std::vector<std::string>{"CircleStruct Point=-5->20", "CircleStruct Def=1E999->0.75",
                                        "CircleStruct Trim=nan->0.33", "CircleStruct Result=7->0",
                                        "IMAGE OffsetType=9->0"}));
}

// Values longer than the image window's four characters: the dialog hands
// the image window the number the next start reads from what it stored
// (12.75 works as 12.7), shows that number when it opens again, and the
// start lists nothing. A cut through the whole-number part is no number
// the reader takes: the variable stays as it was.
TEST(EdgeSetDialog, TypedValuesWorkAsTheStartReadsThem) {
    platform::profile::ResetReplacedSettings();
    Dialog t("[IMAGE]\n");
    t.vars.Text_line_lenMin = 60;
    t.Open(2, [&] {
        t.d.Text[4]->setText("12.75");
        t.d.Text[5]->setText("0.755");
        t.d.Text[2]->setText("100000");
        t.OK();
    });
    EXPECT_EQ(t.Get("IMAGE", "test_length"), "12.75");
    EXPECT_FLOAT_EQ(t.vars.Text_test_length, 12.7f);
    EXPECT_FLOAT_EQ(t.vars.Text_para_mod_ave, 0.75f);
    EXPECT_FLOAT_EQ(t.vars.Text_line_lenMin, 60);

    image::ImageSettings start;
    image::LoadImageSettings(start, "Tav25D.INI", '.');
    EXPECT_FLOAT_EQ(start.Text_test_length, t.vars.Text_test_length);
    EXPECT_FLOAT_EQ(start.Text_para_mod_ave, t.vars.Text_para_mod_ave);
    std::vector<std::string> listed;
    for (const auto& r : platform::profile::TakeReplacedSettings())
        if (r.section == "IMAGE") listed.push_back(r.key + "=" + r.found);
    EXPECT_EQ(listed, std::vector<std::string>{"line_lenMin=100000"});

    t.Open(2, [&] {
        EXPECT_EQ(t.d.Text[4]->text(), "12.7");
        EXPECT_EQ(t.d.Text[5]->text(), "0.75");
    });
}
