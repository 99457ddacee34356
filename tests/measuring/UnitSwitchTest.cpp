// The measuring window's unit switch: values converted once per click, the
// motorised stage keeping millimetres, the number formats per unit.
#include <gtest/gtest.h>

#include "MachineParts.h"
#include "counters/CounterContext.h"
#include "counters/CounterWindowHooks.h"
#include "kernel/KernelState.h"
#include "measuring/UnitSwitch.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/sim/SimMachine.h"

namespace {

// Runs clicks on the unit caption against recorders for everything outside the conversion. The
// fixture seeds offsets, origins and one stack element in millimetres, and `Click` hands them with
// the probe caption to `Unit_Click`. The tests then read the converted state in `cs` and `ks`, the
// caption, and what `Hooks` and `Host` were told. A click flips the unit it finds, so the expected
// values depend on the clicks before it.
struct Hooks : counters::CounterWindowHooks {
    float probe = 2, org = 25;
    bool inchOption = false;
    int decimalsOption = 0;
    std::string keypad;
    float* ProbeDia() override { return &probe; }
    std::optional<float> OrgProbeDimeter() const override { return org; }
    void ConvertOrgProbeDimeter(bool inch) override {
        org = static_cast<float>(inch ? org / 25.4 : org * 25.4);
    }
    void SelectSystemUnitOption(bool inch) override { inchOption = inch; }
    void SelectSystemDecimalsOption(int d) override { decimalsOption = d; }
    void SetKeypadText(const std::string& t) override { keypad = t; }
};

struct Host : measuring::UnitSwitchHost {
    std::string status;
    bool drawing = false;
    int redraws = 0;
    void SetStatusUnit(const std::string& u) override { status = u; }
    bool DrawingOpen() override { return drawing; }
    void ResetPlotAndRedraw() override { ++redraws; }
};

struct UnitSwitch : ::testing::Test, CounterParts {
    Hooks hooks;
    Host host;
    std::string probeCaption = "2.000";

    UnitSwitch() {
        cs.Xoffset = 0.5f, cs.Yoffset = -0.5f, cs.Zoffset = 0.25f;
        ks.WcsOrgX = 100, ks.WcsOrgY = -37.5f, ks.WcsOrgZ = 12;
        cs.PosiOffsetX = 3, cs.PosiOffsetY = 4, cs.PosiOffsetZ = 5;
        ks.ElemStack[1].Type = "PT";
        // Round inch values with both signs make a missed or doubled conversion plain: 25.4, 50.8
        // and -2.54 mm are 1, 2 and -0.1 inch.
        ks.ElemStack[1].V1 = 25.4f, ks.ElemStack[1].V2 = 50.8f, ks.ElemStack[1].V3 = -2.54f;
    }
    // With 4 decimals set, millimetres show four places and inches five, so the default covers
    // both branches of the format choice.
    void Click(int16_t decimals = 4) {
        measuring::Unit_Click(ctx, hooks, host, probeCaption, decimals);
    }
};

TEST_F(UnitSwitch, ToInchAndBackConvertsEveryValueOnce) {
    Click();
    EXPECT_EQ(ks.Unit, "INCH");
    EXPECT_EQ(host.status, "INCH");
    // 2 / 25.4 = 0.07874, shown with four places.
    EXPECT_EQ(probeCaption, "0.0787");
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f / 25.4f);
    EXPECT_FLOAT_EQ(ks.WcsOrgX, 100 / 25.4f);
    EXPECT_FLOAT_EQ(cs.PosiOffsetZ, 5 / 25.4f);
    EXPECT_FLOAT_EQ(hooks.probe, 2 / 25.4f);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V1, 1.0f);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V3, -0.1f);
    EXPECT_TRUE(hooks.inchOption);
    // The reference diameter, 25 / 25.4 = 0.98425, rounded to four places.
    EXPECT_EQ(hooks.keypad, "0.9843");
    EXPECT_EQ(hooks.decimalsOption, 5);
    EXPECT_EQ(cs.DecimalFmt, "   0.00000  ");

    Click();
    EXPECT_EQ(ks.Unit, "mm");
    EXPECT_EQ(host.status, "mm");
    // 0.0787 * 25.4 = 1.99898, so the caption loses a thousandth on the round trip while the
    // stored values come back.
    EXPECT_EQ(probeCaption, "1.999"); // the shown 0.0787 in, not the stored value
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f);
    EXPECT_FLOAT_EQ(cs.Yoffset, -0.5f);
    EXPECT_FLOAT_EQ(ks.WcsOrgY, -37.5f);
    EXPECT_FLOAT_EQ(cs.PosiOffsetY, 4);
    EXPECT_FLOAT_EQ(hooks.org, 25);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V2, 50.8f);
    EXPECT_FALSE(hooks.inchOption);
    EXPECT_EQ(hooks.keypad, "25.000");
    EXPECT_EQ(cs.DecimalFmt, "   0.0000   ");
}

TEST_F(UnitSwitch, MotorisedStageKeepsMillimetres) {
    // Card "O" selects the stage whose stored values stay in millimetres; only the unit and the
    // shown texts change.
    cs.LinearCard = "O";
    Click();
    EXPECT_EQ(ks.Unit, "INCH");
    EXPECT_EQ(probeCaption, "0.0787");
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f);
    EXPECT_FLOAT_EQ(ks.WcsOrgX, 100);
    EXPECT_FLOAT_EQ(hooks.org, 25);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V1, 25.4f);
    EXPECT_EQ(hooks.keypad, "0.9843"); // shown in inches, stored in mm
}

TEST_F(UnitSwitch, DecimalsPerUnitAndOddCaptions) {
    struct Case {
        bool inch;
        int16_t decimals, option;
        // In inches one place more than the setting is shown (1 gives 2, 4 gives 5); settings
        // outside the accepted ones fall back to 4. The blanks pad each format to 12 characters.
        const char* fmt;
    } cases[] = {{false, 2, 2, "   0.00     "}, {false, 5, 5, "   0.00000  "},
                 {false, 7, 4, "   0.0000   "}, {true, 1, 2, "   0.00     "},
                 {true, 4, 5, "   0.00000  "},  {true, 5, 4, "   0.0000   "},
                 {true, 0, 4, "   0.0000   "}};
    for (const Case& c : cases) {
        const auto f = measuring::FormatForUnit(c.inch, c.decimals);
        EXPECT_EQ(f.Option, c.option) << c.inch << " " << c.decimals;
        EXPECT_EQ(f.DecimalFmt, c.fmt) << c.inch << " " << c.decimals;
    }
    // A caption other than "mm" counts as inches; a probe caption that is no
    // number stays; the plot is redrawn only while the drawing is open.
    ks.Unit = "inch?";
    probeCaption = "n/a";
    host.drawing = true;
    Click();
    EXPECT_EQ(ks.Unit, "mm");
    EXPECT_EQ(probeCaption, "n/a");
    // The odd caption counted as inches, so the offset is multiplied: 0.5 becomes 12.7.
    EXPECT_FLOAT_EQ(cs.Xoffset, 0.5f * 25.4f);
    EXPECT_EQ(host.redraws, 1);
    host.drawing = false;
    Click();
    EXPECT_EQ(host.redraws, 1);
}

} // namespace
