// The FlashPoint card's video input dialog in the running program: the
// image window's load for that card makes it hidden and configures the card
// once more through its handlers; no other source has one.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <algorithm>

#include "AppReach.h"
#include "ImageProgram.h"
#include "optics/frmVideo.h"
#include "shell/MDIFormType.h"

namespace {

struct VideoInputProgram : ImageProgramFixture {};

} // namespace

TEST_F(VideoInputProgram, LoadedHiddenForTheFlashPointCardOnly) {
    StartCalibrated("[SYSTEM]\nGrabCard=2\n");
    optics::frmVideo* dialog = application->MainWindow()->findChild<optics::frmVideo*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->optComposite->isChecked());
    EXPECT_TRUE(dialog->optNTSC->isChecked());
    const auto& calls = AppReach::FlashPoint(AppReach::Image(*application)).calls;
    // The composite option's own configuration, after the load's.
    const auto live = std::find(calls.begin(), calls.end(), "FPV_VideoLive(-1,2)");
    ASSERT_NE(live, calls.end());
    EXPECT_NE(std::find(live, calls.end(), "FPV_SetVideoConfig(0,0,1,0)"), calls.end());
    EXPECT_TRUE(ui.shown.empty());

    application.reset();
    StartCalibrated();
    EXPECT_EQ(application->MainWindow()->findChild<optics::frmVideo*>(), nullptr);
}
