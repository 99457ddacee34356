// Focusing in the running program on the simulated machine. With the motion
// controller, Image > Auto Focus sweeps Z over bore 1's wall, rated as a
// texture and then as a profile, and ends on the camera's true sharp plane;
// no frame file is left behind. Without it, the quick panel's focus button
// opens the focus indicator window, whose best value and best Z follow the
// operator's hand through focus, and the image window's focus button shows
// its hints and stops when another tool command starts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "ReplayRun.h"
#include "app/AutoToolsLink.h"
#include "image/frmIMAGE.h"
#include "optics/frmFocus.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

// Frames left in the system's temporary folder by a sweep.
int FrameFolders() {
    int n = 0;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec))
        n += e.path().filename().string().rfind("tav-focus-", 0) == 0;
    return n;
}

struct FocusProgram : ImageProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    image::frmIMAGE* Image() { return application->ImageWindow(); }
    std::string Boxes() { return TakeBoxes(ui); }
};

} // namespace

// The sweep's frames come as fast as the live picture is saved, so the
// coarse jog is slowed to 2000 x sqrt(2) counts/s (2.8 mm/s on the 1 um
// scales) to keep its frames dense on a loaded machine. The fine phase jogs
// at 400 counts/s, 0.4 mm/s; frames at most 25 ms apart lie 10 um apart and
// the fitted V of the blur takes its vertex between them: 0.02 mm covers the
// spacing twice over.
TEST_F(FocusProgram, AutoFocusFindsTheSharpPlaneAsTextureAndAsProfile) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\nLinearCard=O\nGalilDMC=1\nMotorType=1\n"
                    "[CNC]\nDMC_SPEED=400000\nGearRatioX=1\nGearRatioY=1\nGearRatioZ=1\n"
                    "MoveACX=20000000\nMoveACY=20000000\nMoveACZ=20000000\nFocusSpeed=2000\n"
                    "FocusSpeedFinesearch=400\nAutoFocusDist=1\nAutoFocusDistFinesearch=0.2\n");
    ASSERT_TRUE(application->Motion().ControllerOpen());
    const double sharp = Camera().focusZ;
    const int before = FrameFolders();
    struct Case {
        const char* type;
        double off;
    } cases[] = {{"1", 0.7}, {"2", -0.7}};
    for (const Case& c : cases) {
        platform::profile::WritePrivateProfileString("SYSTEM", "FocusType", c.type, "Tav25D.INI");
        Machine().SetPosition({110, 80, sharp + c.off});
        ChooseMenuItem(*Main(), Main()->MenuItem("mnuAutoFocus"));
        EXPECT_EQ(Boxes(), "") << c.type;
        EXPECT_NEAR(Machine().Position().z, sharp, 0.02) << c.type;
        EXPECT_EQ(FrameFolders(), before) << c.type;
    }
}
