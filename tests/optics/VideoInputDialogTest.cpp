// The FlashPoint card's video input dialog worked through its controls
// against the simulated card, which records every call.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "ManualClock.h"
#include "optics/frmVideo.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/Clock.h"
#include "platform/sim/SimCamera.h"

using platform::devices::SimFlashPoint;

namespace {

struct VideoInputDialog : ::testing::Test {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::sim::SimCamera camera{machine};
    SimFlashPoint card{camera};
    optics::frmVideo* dialog = nullptr;

    void SetUp() override {
        // Standard adjustments that tell input type and standard apart:
        // brightness 10 + index, contrast 20 + index, hue 30 + index,
        // saturation 40 + index for index = type * 2 + standard.
        for (int type = 0; type <= 3; ++type)
            for (int standard = 0; standard <= 1; ++standard) {
                const int i = type * 2 + standard;
                const std::string at = std::to_string(standard) + "," + std::to_string(type) + ",";
                card.standardAdjustment[at + "2"] = static_cast<int16_t>(10 + i);
                card.standardAdjustment[at + "3"] = static_cast<int16_t>(20 + i);
                card.standardAdjustment[at + "0"] = static_cast<int16_t>(30 + i);
                card.standardAdjustment[at + "1"] = static_cast<int16_t>(40 + i);
            }
        card.adjustment[0] = 5, card.adjustment[1] = 6, card.adjustment[2] = 7;
        card.adjustment[3] = 8, card.adjustment[6] = 9;
        dialog = new optics::frmVideo(card);
    }
    void TearDown() override { delete dialog; }
    // The calls after `from`, in order.
    std::vector<std::string> CallsSince(size_t from) const {
        return {card.calls.begin() + static_cast<long>(from), card.calls.end()};
    }
    bool Called(const std::string& call, size_t from = 0) const {
        const auto c = CallsSince(from);
        return std::find(c.begin(), c.end(), call) != c.end();
    }
};

} // namespace

// The image window's load on an S-video card in PAL: the card configured for
// S-video with its standard, the four sliders from the card, sharpness
// disabled; the composite input chosen then enables sharpness again and
// clears and disables green sync.
TEST_F(VideoInputDialog, LoadFromTheCardAndTheInputOptions) {
    card.FPV_SetVideoConfig(1, 1, 1, 0);
    const size_t before = card.calls.size();
    dialog->LoadFromCard();
    EXPECT_TRUE(Called("FPV_SetVideoConfig(1,1,1,0)", before));
    EXPECT_TRUE(dialog->optSVideo->isChecked());
    EXPECT_TRUE(dialog->optPAL->isChecked());
    EXPECT_FALSE(dialog->vsbSharpness->isEnabled());
    EXPECT_EQ(dialog->vsbBrightness->value(), 7);
    EXPECT_EQ(dialog->txtContrast->text(), "8");
    EXPECT_EQ(dialog->vsbHue->value(), 5);
    EXPECT_EQ(dialog->txtSaturation->text(), "6");
    EXPECT_EQ(dialog->vsbSharpness->value(), 9);
    EXPECT_EQ(dialog->Defaults.Brightness[3], 13); // S-video, PAL
    EXPECT_FALSE(dialog->isVisible());

    dialog->chkGreenSync->setEnabled(true);
    dialog->chkGreenSync->setChecked(true);
    QTest::mouseClick(dialog->optComposite, Qt::LeftButton);
    EXPECT_EQ(card.config[0], 0);
    EXPECT_EQ(card.config[1], 1);
    EXPECT_TRUE(dialog->vsbSharpness->isEnabled());
    EXPECT_FALSE(dialog->chkGreenSync->isChecked());
    EXPECT_FALSE(dialog->chkGreenSync->isEnabled());
    EXPECT_FALSE(dialog->optSVideo->isChecked());
}

// A change of standard keeps the input type and source the card reports
// and passes the green-sync state; green sync toggles it and sends the
// green-sync input.
TEST_F(VideoInputDialog, StandardAndGreenSync) {
    card.FPV_SetVideoConfig(4, 0, 3, 0);
    dialog->show();
    QTest::mouseClick(dialog->optPAL, Qt::LeftButton);
    EXPECT_TRUE(Called("FPV_SetVideoConfig(4,1,3,0)"));
    EXPECT_EQ(dialog->vsbBrightness->value(), 7); // read back from the card
    QTest::mouseClick(dialog->chkGreenSync, Qt::LeftButton);
    EXPECT_EQ(dialog->GreenSync, -1);
    EXPECT_TRUE(Called("FPV_SetVideoConfig(2,1,0,-1)"));
    QTest::mouseClick(dialog->optNTSC, Qt::LeftButton);
    EXPECT_TRUE(Called("FPV_SetVideoConfig(2,0,0,-1)"));
    QTest::mouseClick(dialog->chkGreenSync, Qt::LeftButton);
    EXPECT_EQ(dialog->GreenSync, 0);
    EXPECT_TRUE(Called("FPV_SetVideoConfig(2,0,0,0)"));
}

// A slider sends its adjustment and shows its value; Reset puts the
// defaults of the present input and standard back (composite PAL entry 1,
// S-video NTSC entry 2) and leaves sharpness; on the RS170 input, which
// has no defaults, Reset does nothing.
TEST_F(VideoInputDialog, SlidersAndReset) {
    dialog->LoadFromCard();
    dialog->show();
    dialog->cmdVideoReset->setEnabled(false);
    dialog->vsbSharpness->setValue(30);
    dialog->vsbBrightness->setValue(50);
    EXPECT_EQ(card.adjustment[2], 50);
    EXPECT_EQ(dialog->txtBrightness->text(), "50");
    EXPECT_EQ(card.adjustment[6], 30);
    EXPECT_TRUE(dialog->cmdVideoReset->isEnabled());

    struct Case {
        int16_t type, standard;
        int brightness, contrast, hue, saturation;
    } cases[] = {{0, 1, 11, 21, 31, 41}, {1, 0, 12, 22, 32, 42}};
    for (const Case& c : cases) {
        card.FPV_SetVideoConfig(c.type, c.standard, 1, -1);
        QTest::mouseClick(dialog->cmdVideoReset, Qt::LeftButton);
        EXPECT_EQ(card.config[3], 0) << c.type;
        EXPECT_EQ(card.adjustment[2], c.brightness) << c.type;
        EXPECT_EQ(card.adjustment[3], c.contrast) << c.type;
        EXPECT_EQ(card.adjustment[0], c.hue) << c.type;
        EXPECT_EQ(card.adjustment[1], c.saturation) << c.type;
        EXPECT_EQ(dialog->vsbHue->value(), c.hue) << c.type;
        EXPECT_EQ(dialog->txtSaturation->text(), QString::number(c.saturation)) << c.type;
        EXPECT_EQ(card.adjustment[6], 30) << c.type;
    }

    card.FPV_SetVideoConfig(4, 1, 1, 0);
    const size_t before = card.calls.size();
    QTest::mouseClick(dialog->cmdVideoReset, Qt::LeftButton);
    for (const std::string& call : CallsSince(before))
        EXPECT_EQ(call.rfind("FPV_Set", 0), std::string::npos) << call;
    EXPECT_EQ(dialog->vsbBrightness->value(), 12);

    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}
