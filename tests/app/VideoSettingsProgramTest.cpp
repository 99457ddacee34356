// The capture card's video adjustment in the running program: the dialog
// from the Image menu, the live picture following its brightness slider, Ok
// kept over a restart, Default and Cancel, and the demo configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "AppReach.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "app/OpticsLink.h"
#include "image/frmIMAGE.h"
#include "optics/frmSetting.h"

namespace {

struct VideoSettingsProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    optics::frmSetting* OpenDialog() {
        Main().show();
        ChooseMenuItem(Main(), Main().MenuItem("mnuImageSet"));
        optics::frmSetting* d = application->MainWindow()->findChild<optics::frmSetting*>();
        return d && d->isVisible() ? d : nullptr;
    }
    QScrollBar* Brightness(optics::frmSetting& d) { return d.HScroll[2]; }
    // A click in the slider's track right of its thumb: one page up.
    static void PageUp(QScrollBar* bar) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 25, bar->height() / 2));
    }
    double MeanGray() {
        const auto& f = Camera().Frame();
        double sum = 0;
        for (uint8_t g : f)
            sum += g;
        return sum / static_cast<double>(f.size());
    }
    std::string IniText() {
        std::ifstream in(home.file("Tav25D.INI"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The settings file in small letters (keys match without regard to case).
    std::string IniSmall() {
        std::string t = IniText();
        std::transform(t.begin(), t.end(), t.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return t;
    }
    void Restart() {
        const std::string ini = IniText();
        application.reset();
        Start(ini);
    }
};

} // namespace

TEST_F(VideoSettingsProgram, BrightnessSliderMovesTheLivePictureAndOkKeepsItOverARestart) {
    Start("[SYSTEM]\n");
    optics::frmSetting* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    // No "readdemo": the demo configuration, and the levels cannot be moved.
    EXPECT_TRUE(d->Check4->isChecked());
    EXPECT_FALSE(Brightness(*d)->isEnabled());
    EXPECT_FALSE(d->Command2->isEnabled());
    QTest::mouseClick(d->Check4, Qt::LeftButton, {}, QPoint(4, d->Check4->height() / 2));
    ASSERT_FALSE(d->Check4->isChecked());
    ASSERT_TRUE(Brightness(*d)->isEnabled());
    EXPECT_EQ(Brightness(*d)->value(), 128);

    // The picture as it is now, lifted by 50 gray levels (clipped at white),
    // is what the camera must show after five page clicks.
    std::vector<uint8_t> before = Camera().Frame();
    double lifted = 0;
    for (uint8_t g : before)
        lifted += std::min(255, g + 50);
    lifted /= static_cast<double>(before.size());
    double plain = 0;
    for (uint8_t g : before)
        plain += g;
    plain /= static_cast<double>(before.size());
    for (int i = 0; i < 5; ++i)
        PageUp(Brightness(*d));
    EXPECT_EQ(Brightness(*d)->value(), 178);
    EXPECT_EQ(d->Text[2]->text(), "178");
    const auto& calls = AppReach::Image(*application).Iv4().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "IV4SetBrightness(178)"), 1);
    EXPECT_EQ(Camera().Levels().brightness, 178);
    // The noise differs from frame to frame; its mean over the picture
    // stays well inside half a level.
    EXPECT_GT(lifted - plain, 30);
    EXPECT_NEAR(MeanGray(), lifted, 0.5);

    QTest::mouseClick(d->Command1, Qt::LeftButton);
    QApplication::processEvents();
    const optics::frmSetting* closed = application->MainWindow()->findChild<optics::frmSetting*>();
    EXPECT_TRUE(!closed || !closed->isVisible());
    const std::string ini = IniSmall();
    EXPECT_NE(ini.find("defaultbrightness=178"), std::string::npos) << ini;
    EXPECT_NE(ini.find("readdemo=0"), std::string::npos) << ini;

    Restart();
    EXPECT_EQ(ImageWindowOf(*application)->Video.VideoBrightness, 178);
    EXPECT_EQ(Camera().Levels().brightness, 178);
    EXPECT_NEAR(MeanGray(), lifted, 0.5);
}

TEST_F(VideoSettingsProgram, CancelUndoesNothingAndDefaultPutsTheBuiltInValuesWithoutStoring) {
    Start("[SYSTEM]\nreaddemo=0\nDefaultBrightness=100\nDefaultContrast=30\n");
    EXPECT_EQ(Camera().Levels().brightness, 100);
    optics::frmSetting* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Check4->isChecked());
    EXPECT_EQ(Brightness(*d)->value(), 100);
    EXPECT_EQ(d->HScroll[3]->value(), 30);
    PageUp(Brightness(*d));
    EXPECT_EQ(Camera().Levels().brightness, 110);
    QTest::mouseClick(d->Command3, Qt::LeftButton);
    QApplication::processEvents();
    // Cancel: the card keeps what it was sent, the file what it held.
    EXPECT_EQ(Camera().Levels().brightness, 110);
    EXPECT_NE(IniText().find("DefaultBrightness=100"), std::string::npos);

    // A new opening reads the file afresh.
    d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Brightness(*d)->value(), 100);
    QTest::mouseClick(d->Command2, Qt::LeftButton);
    EXPECT_EQ(Brightness(*d)->value(), 128);
    EXPECT_EQ(d->HScroll[3]->value(), 64);
    EXPECT_EQ(d->HScroll[1]->value(), 64);
    EXPECT_TRUE(d->Check1->isChecked());
    EXPECT_EQ(Camera().Levels().brightness, 128);
    EXPECT_EQ(Camera().Levels().contrast, 64);
    EXPECT_NE(IniText().find("DefaultBrightness=100"), std::string::npos);
    QTest::mouseClick(d->Command3, Qt::LeftButton);
}

TEST_F(VideoSettingsProgram, DemoModeTakesTheLevelsFromTheDemoFile) {
    const std::string demo = home.file("civ4demo.ini").string();
    std::ofstream(demo) << "[IV-400-DEMO]\nDefaultBrightness=60\nDefaultContrast=90\n";
    Start("[SYSTEM]\nreaddemo=1\nDefaultBrightness=200\nciv4inifile=" + demo + "\n");
    EXPECT_EQ(Camera().Levels().brightness, 60);
    EXPECT_EQ(Camera().Levels().contrast, 90);
    optics::frmSetting* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Check4->isChecked());
    EXPECT_EQ(Brightness(*d)->value(), 60);
    // Clearing the box shows and sends the [SYSTEM] values.
    QTest::mouseClick(d->Check4, Qt::LeftButton, {}, QPoint(4, d->Check4->height() / 2));
    EXPECT_EQ(Brightness(*d)->value(), 200);
    EXPECT_EQ(Camera().Levels().brightness, 200);
    // Ticking it again brings the demo values back; Ok stores only the flag.
    QTest::mouseClick(d->Check4, Qt::LeftButton, {}, QPoint(4, d->Check4->height() / 2));
    EXPECT_EQ(Brightness(*d)->value(), 60);
    QTest::mouseClick(d->Command1, Qt::LeftButton);
    const std::string ini = IniSmall();
    EXPECT_NE(ini.find("readdemo=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("defaultbrightness=200"), std::string::npos) << ini;
}
