// The typed-length dialog's arithmetic: the scale from the clicked or
// measured image length and the typed actual length, the unit signs the
// method leaves, what is stored and when the dialog stays open.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TempHome.h"
#include "optics/ScaleCommand.h"
#include "platform/profile/Profile.h"

using namespace optics;

namespace {

struct SetScale {
    TempHome home;
    OpticsState o;
    int commonEnds = 0;
    bool lensChanger = false;
    std::unique_ptr<ScaleCommand> c;
    explicit SetScale(int16_t method, double signX, double signY) {
        o.Cal_Scalemode = method;
        o.Lens.ScaleNo = 2;
        o.Lens.ScaleChosen = -1;
        o.Lens.ScaleLength = 1;
        o.Lens.ScaleLengthX = signX;
        o.Lens.ScaleLengthY = signY;
        ScaleCommandHost h;
        h.StagePosition = [](float& x, float& y) { x = 12.5f, y = -3.25f; };
        h.LensChangerFitted = [this] {
            ++commonEnds;
            return lensChanger;
        };
        c = std::make_unique<ScaleCommand>(o, std::move(h), "Tav25D.INI", ',');
    }
    std::string Key(const std::string& k, const char* section = "SCALE") {
        return platform::profile::GetPrivateProfileString(section, k, "-", 256, "Tav25D.INI");
    }
};

} // namespace

TEST(SetScaleDialog, ScalesFromTheTypedLength) {
    struct Case {
        int16_t method;
        double signX, signY;
        const char *length, *pic;
        bool stored;
        double scale, x, y;
    } cases[] = {
        // method 1: 100 clicked pixels over 2 mm
        {1, 1, -1, "2", "", true, 50, 50, -50},
        {1, 1, -1, " 2.5 ", "", true, 40, 40, -40}, // "." read as the decimal mark
        {1, 1, -1, "2,5", "", true, 40, 40, -40},
        {1, 1, -1, "0", "", true, 1, 1, -1}, // not above 0: the unit signs
        {1, 1, -1, "-4", "", true, 1, 1, -1},
        {1, 1, -1, "abc", "", false, 0, 0, 0}, // no number: stays open
        {1, 1, -1, "", "", false, 0, 0, 0},
        // method 2: the image length over the typed one, with its signs
        {2, -1, 1, "4", "80", true, 20, -20, 20},
        {2, 1, 1, "4", "0", false, 0, 0, 0}, // a scale of 0 stays open
        {2, 1, 1, "4", "x", false, 0, 0, 0},
        {2, 1, -1, "0", "x", true, 1, 1, -1}, // the image box is not read then
    };
    for (const Case& k : cases) {
        SetScale s(k.method, k.signX, k.signY);
        s.c->CalPixelDist = 100;
        s.c->CalLineGap = 80;
        const std::string what = std::string(k.length) + " / " + k.pic;
        ASSERT_EQ(s.c->SetScaleOK(k.length, k.pic), k.stored) << what;
        if (!k.stored) {
            EXPECT_EQ(s.Key("ScaleLength2"), "-") << what;
            EXPECT_EQ(s.o.Lens.ScaleLengthX, k.signX) << what;
            continue;
        }
        EXPECT_DOUBLE_EQ(s.o.Lens.ScaleLength, k.scale) << what;
        EXPECT_DOUBLE_EQ(s.o.Lens.ScaleLengthX, k.x) << what;
        EXPECT_DOUBLE_EQ(s.o.Lens.ScaleLengthY, k.y) << what;
        EXPECT_EQ(s.o.Lens.SaveROx, 12.5f) << what;
        EXPECT_EQ(std::stod(s.Key("ScaleLengthX2")), k.x) << what;
        EXPECT_EQ(s.Key("ScaleAngle2"), "-") << what; // no angle
        EXPECT_EQ(s.Key("SaveROy"), "-3,25") << what;
        // Method 1 has no finish after the dialog: it ends the calibration
        // itself; method 2's finish does that after the dialog.
        EXPECT_EQ(s.commonEnds, k.method == 1 ? 1 : 0) << what;
        EXPECT_EQ(s.o.Lens.ScaleChosen, k.method == 1 ? 0 : -1) << what;
    }
}

TEST(SetScaleDialog, OpensWithTheImageLengthOfItsMethod) {
    SetScale one(1, 1, -1);
    one.c->CalPixelDist = 161.5f;
    one.c->CalLineGap = 7;
    EXPECT_EQ(one.c->SetScaleLoad().LengthPic, "161,5");
    EXPECT_EQ(one.c->SetScaleLoad().Length, "");
    SetScale two(2, 1, -1);
    two.c->CalPixelDist = 161.5f;
    two.c->CalLineGap = 7.25f;
    EXPECT_EQ(two.c->SetScaleLoad().LengthPic, "7,25");
}

// Where the result goes: lens 0 (no lens table) into [SYSTEM] without an
// angle; with a lens changer the lens position in place is paired with the
// calibrated entry in [NCNTlens], a blank before the entry's number.
TEST(SetScaleDialog, NoLensTableAndTheLensChangersPairing) {
    SetScale none(1, 1, -1);
    none.o.Lens.ScaleNo = 0;
    none.c->CalPixelDist = 100;
    ASSERT_TRUE(none.c->SetScaleOK("2", ""));
    EXPECT_EQ(none.Key("ScaleLengthX", "SYSTEM"), "50");
    EXPECT_EQ(none.Key("SaveROx", "SYSTEM"), "12,5");
    EXPECT_EQ(none.Key("ScaleLengthX0"), "-");
    EXPECT_EQ(none.Key("ScaleAngle", "SYSTEM"), "-");

    struct Case {
        uint8_t lensNo;
        const char* written; // [NCNTlens] NCNT<lensNo> as it stands in the file, "" none
    } cases[] = {{2, "NCNT2= 3"}, {0, ""}, {6, ""}};
    for (const Case& k : cases) {
        SetScale s(1, 1, -1);
        s.lensChanger = true;
        s.o.Lens.ScaleNo = 3;
        s.o.Lens.LensNo = k.lensNo;
        s.c->CalPixelDist = 100;
        ASSERT_TRUE(s.c->SetScaleOK("2", ""));
        std::ifstream in(s.home.file("Tav25D.INI"));
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(file.find("NCNT") == std::string::npos, *k.written == '\0') << file;
        if (*k.written) {
            EXPECT_NE(file.find(k.written), std::string::npos) << file;
        }
        EXPECT_EQ(s.o.Lens.ScaleChosen, 0);
    }
}
