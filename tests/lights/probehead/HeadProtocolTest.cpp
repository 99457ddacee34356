// The head's command texts, replies and the "G10" line checker.
#include <gtest/gtest.h>

#include "TempHome.h"
#include "lights/probehead/HeadProtocol.h"
#include "platform/profile/Profile.h"

using namespace lights::probehead;

TEST(HeadProtocol, AngleListsRunInStepsOfSevenAndAHalf) {
    const auto a = AngleListA(), b = AngleListB();
    // From 0 to 105 in steps of 7.5 gives 105 / 7.5 + 1 = 15 texts, and from -180 to 180 gives 360
    // / 7.5 + 1 = 49.
    ASSERT_EQ(a.size(), 15u);
    ASSERT_EQ(b.size(), 49u);
    EXPECT_EQ(a.front(), "0.0");
    EXPECT_EQ(a[1], "7.5");
    EXPECT_EQ(a.back(), "105.0");
    EXPECT_EQ(b.front(), "-180.0");
    // The middle entry is -180 + 24 * 7.5 = 0, and it must read "0.0", without a minus sign.
    EXPECT_EQ(b[24], "0.0");
    EXPECT_EQ(b.back(), "180.0");
}

TEST(HeadProtocol, TurnCommandsSendOnlyTheAxesThatDifferAsText) {
    // The field want is a bit mask: 1 for A, 2 for B, 3 for both. An empty target leaves its axis
    // alone, while an empty head angle means the position is unknown, so a given target is sent.
    struct Case {
        const char *a, *b, *headA, *headB;
        int want;
        const char* sent;
    } cases[] = {
        {"15", "30", "", "", 3, "A15.0B30.0\rU\r"},          // after load: both axes
        {"7.5", "", "7.5", "0.0", 0, ""},                    // already there
        {"7.5", "-180", "7.5", "-180.0", 2, "B-180.0\rU\r"}, // compared as text
        {"", "90.0", "7.5", "0.0", 2, "B90.0\rU\r"},
        {"105.0", "", "7.5", "0.0", 1, "A105.0\rU\r"},
        {"", "", "", "", 0, ""},
        // A typed text beyond a double or beyond the head's reach is not sent.
        {"1E999", "30", "", "", 2, "B30.0\rU\r"},
        {"112.5", "-1E999", "", "", 0, ""},
    };
    for (const Case& c : cases) {
        // Targets are brought to one decimal before they go out, so "15" becomes "A15.0". With
        // nothing to turn, the text stays empty and lacks even the closing "U".
        const TurnCommand t = PlanTurn(c.a, c.b, c.headA, c.headB);
        EXPECT_EQ(t.want, c.want) << c.a << " " << c.b;
        EXPECT_EQ(t.text, c.sent) << c.a << " " << c.b;
    }
}

TEST(HeadProtocol, RepliesAreTakenWhenCompleteAndRefusedWithAQuestionMark) {
    // A reply counts as complete once a carriage return follows the angles. Characters before the
    // "A" are skipped, as in "xyA105.0B-172.5", but a return that comes before the "A" completes
    // nothing.
    struct Case {
        const char* buffer;
        HeadReply::Kind kind;
        const char *a, *b;
    } cases[] = {
        {"A7.5B-90.0\r", HeadReply::Accepted, "7.5", "-90.0"},
        {"xyA105.0B-172.5\r", HeadReply::Accepted, "105.0", "-172.5"},
        {"A1", HeadReply::Incomplete, "", ""},
        {"A15.0B9", HeadReply::Incomplete, "", ""},
        {"A15.0B90.0\r", HeadReply::Accepted, "15.0", "90.0"},
        {"?\r", HeadReply::Rejected, "", ""},
        {"A?B0.0\r", HeadReply::Rejected, "", ""},
        {"B0.0A7.5\r", HeadReply::Rejected, "", ""}, // "A" after "B"
        {"A3.7B0.0\r", HeadReply::Rejected, "", ""}, // no angle of the head
        {"\rA7.5", HeadReply::Incomplete, "", ""},
    };
    for (const Case& c : cases) {
        const HeadReply r = ParseProbeHeadReply(c.buffer);
        EXPECT_EQ(r.kind, c.kind) << c.buffer;
        // The angles are filled in for an accepted reply only; incomplete and rejected ones leave
        // both texts empty.
        EXPECT_EQ(r.a, c.a) << c.buffer;
        EXPECT_EQ(r.b, c.b) << c.buffer;
    }
}

TEST(HeadProtocol, G10LinesAreCheckedAndAxesInPlaceComeBackEmpty) {
    // The accepted form is strict: one blank between the parts, exactly one decimal, and angles
    // from the head's own lists. Letter case and blanks around the whole line do not matter.
    struct Case {
        const char* line;
        bool valid;
        const char *a, *b;
    } cases[] = {
        {"G10 A7.5 B-90.0", true, "7.5", "-90.0"},
        {"g10 a105.0 b180.0", true, "105.0", "180.0"},
        {"  G10 A0.0 B0.0  ", true, "0.0", "0.0"},
        {"G10 A07.5 B0.0", false, "", ""},  // leading zero
        {"G10 A7.50 B0.0", false, "", ""},  // two decimals
        {"G10 A7.5  B0.0", false, "", ""},  // two blanks
        {"G10 A3.7 B0.0", false, "", ""},   // not a 7.5 step
        {"G10 A-7.5 B0.0", false, "", ""},  // negative A
        {"G10 A112.5 B0.0", false, "", ""}, // beyond 105
        {"G10 A0.0 B-0.0", false, "", ""},  // minus zero
        {"G10 A7.5 B+7.5", false, "", ""},  // plus sign
        {"G10 A7 B0.0", false, "", ""},     // no decimal in A
        {"G10 A7.5 B187.5", false, "", ""}, // beyond 180
        {"G10 A7.5B0.0", false, "", ""},    // no blank
        {"G10 A7.5 B0.0 ;", false, "", ""},
        {"G01 A7.5 B0.0", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string a = "", b = "";
        // Both head angles are passed as empty, so no axis counts as in place and a valid line
        // returns both of its angles.
        EXPECT_EQ(PH10ParseStringManualInput(c.line, "", "", a, b), c.valid) << c.line;
        EXPECT_EQ(a, c.a) << c.line;
        EXPECT_EQ(b, c.b) << c.line;
    }
    // The head already at A 7.5: only B comes back.
    std::string a = "x", b = "y";
    // The outputs start as "x" and "y" to show that the call overwrites them: A is emptied because
    // the head is already there, and B takes its new angle.
    ASSERT_TRUE(PH10ParseStringManualInput("G10 A7.5 B90.0", "7.5", "0.0", a, b));
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "90.0");
    // A refused line leaves them as they were.
    ASSERT_FALSE(PH10ParseStringManualInput("G10 A3.7 B0.0", "", "", a, b));
    EXPECT_EQ(b, "90.0");
}

TEST(HeadProtocol, AngleTextsThatAreNoAnglesFindNothing) {
    // The second argument selects the axis: true applies the range of A, which starts at 0, and
    // false that of B, which goes down to -180. That is why -7.5 is found for B but not for A. A
    // whole number without a decimal, such as "-180", is accepted here, unlike in a G10 line.
    EXPECT_EQ(AngleValue("15.0", true), 15.0);
    EXPECT_EQ(AngleValue("-180", false), -180.0);
    for (const char* t : {"0 or 1=1", "3.7", "7.5x", "", "112.5", "1e1", "&H1"})
        EXPECT_FALSE(AngleValue(t, true)) << t;
    EXPECT_FALSE(AngleValue("-7.5", true));
    EXPECT_TRUE(AngleValue("-7.5", false));
}

TEST(HeadProtocol, SettingsHoldBaudRatesAbove16BitsAndReportWhatTheyCannotRead) {
    TempHome home;
    const std::string ini = home.file("Tav25D.INI").string();
    platform::profile::WritePrivateProfileString("Probe", "ProbeType", "1", ini);
    platform::profile::WritePrivateProfileString("Probe", "PH10PortNo", "3 (head)", ini);
    // 38400 exceeds 32767, the largest signed 16-bit value, so the setting needs a wider type.
    platform::profile::WritePrivateProfileString("Probe", "PH10Baud", "38400", ini);
    ProbeSettings s = ReadProbeSettings(ini);
    EXPECT_EQ(s.ProbeType, 1);
    // The number in front is taken and the text after it ignored, without an entry in refused.
    EXPECT_EQ(s.PH10PortNo, 3);
    EXPECT_EQ(s.PH10Baud, 38400);
    EXPECT_TRUE(s.refused.empty());
    platform::profile::WritePrivateProfileString("Probe", "ProbeType", "yes", ini);
    platform::profile::WritePrivateProfileString("Probe", "PH10Baud", "fast", ini);
    s = ReadProbeSettings(ini);
    // An unreadable value falls back to its default, 0 for the type and 9600 for the baud rate,
    // and each adds one entry to refused. The port number still reads well and adds none.
    EXPECT_EQ(s.ProbeType, 0);
    EXPECT_EQ(s.PH10Baud, 9600);
    EXPECT_EQ(s.refused.size(), 2u);
}
