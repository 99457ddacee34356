// The edge-offset calibration items of the Image menu: shown with
// [SYSTEM] Edgeoffset, usable once the two-element distance they take their
// distance from can be armed.
#include <gtest/gtest.h>

#include "ImageProgram.h"
#include "commands/Arming.h"
#include "shell/MDIFormType.h"

namespace {
struct EdgeOffsetProgram : ImageProgramFixture {};
} // namespace

TEST_F(EdgeOffsetProgram, CalibrationItemsFollowTheSettingAndTheDistanceCommand) {
    Start("[SYSTEM]\nEdgeoffset=1\n");
    auto* main = application->MainWindow();
    for (const char* sub : {"mnuImageLineCalibration", "mnuImageRoundCalibration"})
        EXPECT_TRUE(main->MenuItem(sub)->isVisible()) << sub;
    for (const char* item : {"mnuImageLineCalibrationXDir", "mnuImageLineCalibrationYDir",
                             "mnuImageRoundCalibrationXDir", "mnuImageRoundCalibrationYDir"})
        EXPECT_EQ(main->MenuItem(item)->isEnabled(), commands::HasStart("215")) << item;
    application.reset();
    Start("[SYSTEM]\nEdgeoffset=0\n");
    EXPECT_FALSE(application->MainWindow()->MenuItem("mnuImageLineCalibration")->isVisible());
}
