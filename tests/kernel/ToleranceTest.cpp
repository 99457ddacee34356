/*
 * Checks JudgeTolerance, which reads the four text boxes of a tolerance dialog and writes one
 * result line back into it. The line has six fields split by tabs: measured value, nominal value,
 * upper and lower tolerance, deviation and verdict. The return value tells whether a judgement was
 * made; with an empty box the line carries the measured value alone. Because the call changes the
 * dialog it is given, each case builds a new one.
 */
#include "kernel/Tolerance.h"

#include <gtest/gtest.h>

using namespace kernel;

namespace {
std::string B(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

TolDialogState Dialog(std::string m, std::string n, std::string u, std::string l) {
    TolDialogState d;
    d.txtMeasuValue = std::move(m);
    d.txtNominal = std::move(n);
    d.UpperTol = std::move(u);
    d.LowerTol = std::move(l);
    return d;
}

// Field 6 (the judgement) of a result line.
std::string Verdict(const std::string& line) {
    auto tab = line.rfind('\t');
    // The 3 stands for the tab and the closing CR LF, so "\tNG\r\n" leaves "NG".
    return line.substr(tab + 1, line.size() - tab - 3);
}
} // namespace

TEST(Tolerance, JudgementInUnitsOfATenThousandth) {
    // Deviations and limits are compared as whole units of 0.0001, cut toward zero, and a limit
    // that is just met passes. So 10.00009 is 0.9 units over and counts as 0, while 10.0101 is 101
    // units against a limit of 100 and fails.
    struct Case {
        const char* name;
        const char *m, *n, *u, *l;
        const char* verdict;
    } cases[] = {
        {"exactly nominal", "10", "10", "0", "0", "OK"},
        {"below a unit does not count", "10.00009", "10", "0", "0", "OK"},
        {"one unit over", "10.0001", "10", "0", "0", "NG"},
        {"inside both limits", "9.9999", "10", "0.01", "-0.01", "OK"},
        {"below the lower limit", "9.9899", "10", "0.01", "-0.01", "NG"},
        {"upper limit exactly met", "10.01", "10", "0.01", "-0.01", "OK"},
        {"upper limit just missed", "10.0101", "10", "0.01", "-0.01", "NG"},
        {"lower limit exactly met", "9.99", "10", "0.01", "-0.01", "OK"},
        // -0.00015 counts as -1 unit (cut toward zero), so 9.9998 (-2) is out.
        {"negative lower cut toward zero, inside", "9.9999", "10", "0", "-0.00015", "OK"},
        {"negative lower cut toward zero, outside", "9.9998", "10", "0", "-0.00015", "NG"},
        {"box without number reads 0", "abc", "0", "0.1", "-0.1", "OK"},
    };
    for (const auto& c : cases) {
        auto d = Dialog(c.m, c.n, c.u, c.l);
        EXPECT_TRUE(JudgeTolerance(d, {})) << c.name;
        EXPECT_EQ(Verdict(d.txtTolJudgeResult), c.verdict) << c.name << ": " << d.txtTolJudgeResult;
    }
}

TEST(Tolerance, TwoSidedLineFields) {
    // The blanks follow the PadNumText2 bands: 4 before a positive value below 100, and 1 before a
    // small negative one.
    auto ok = Dialog("10.005", "10", "0.01", "-0.01");
    ASSERT_TRUE(JudgeTolerance(ok, {}));
    // The deviation of an accepted value has three decimals.
    EXPECT_EQ(ok.txtTolJudgeResult, B(4) + "10.0050" + B(3) + "\t" + B(4) + "10.0000" + B(3) +
                                        "\t" + B(4) + "0.0100" + B(3) + "\t" + B(1) + "-0.0100" +
                                        B(1) + "\t" + B(3) + "0.005" + B(2) + "\tOK\r\n");
    // A rejected value shows its deviation with four decimals and the wider padding, so the two
    // verdicts differ in field 5 as well.
    auto ng = Dialog("10.02", "10", "0.01", "-0.01");
    ASSERT_TRUE(JudgeTolerance(ng, {}));
    EXPECT_EQ(ng.txtTolJudgeResult, B(4) + "10.0200" + B(3) + "\t" + B(4) + "10.0000" + B(3) +
                                        "\t" + B(4) + "0.0100" + B(3) + "\t" + B(1) + "-0.0100" +
                                        B(1) + "\t" + B(4) + "0.0200" + B(3) + "\tNG\r\n");
}

TEST(Tolerance, OneSidedMaximum) {
    struct Case {
        const char* m;
        const char* verdict;
    } cases[] = {{"0.0199", "OK"}, {"0.02", "OK"}, {"0.0201", "NG"}};
    for (const auto& c : cases) {
        // With the marker in the upper box the nominal value itself is the largest allowed value,
        // and meeting it passes. The lower box is not used as a limit, but it must hold some text
        // or nothing is judged.
        auto d = Dialog(c.m, "0.02", kOneSidedMarker, " any text ");
        ASSERT_TRUE(JudgeTolerance(d, {}));
        EXPECT_EQ(Verdict(d.txtTolJudgeResult), c.verdict) << c.m;
        // The marker and the lower box stand in the line as typed.
        EXPECT_NE(d.txtTolJudgeResult.find(std::string("\t") + kOneSidedMarker + "\t any text \t"),
                  std::string::npos);
    }
}

TEST(Tolerance, EmptyBoxGivesMeasuredValueOnly) {
    for (int empty = 0; empty < 3; ++empty) {
        // Each pass empties one of the three boxes, since any one of them is enough to stop the
        // judgement. The five other fields then hold a single blank, so the line keeps its number
        // of columns.
        auto d = Dialog("1.5", "1", "0.1", "-0.1");
        (empty == 0 ? d.txtNominal : empty == 1 ? d.UpperTol : d.LowerTol).clear();
        EXPECT_FALSE(JudgeTolerance(d, {}));
        EXPECT_EQ(d.txtTolJudgeResult, B(4) + "1.5000" + B(3) + "\t \t \t \t \t \r\n");
    }
    // A blank is not empty.
    auto blank = Dialog("1.5", "1", "0.1", " ");
    EXPECT_TRUE(JudgeTolerance(blank, {}));
}

TEST(Tolerance, AbsoluteValueAndDecimalMark) {
    ToleranceSettings s;
    s.SetABS = true;
    auto d = Dialog("-0.5", "0.5", "0.01", "-0.01");
    ASSERT_TRUE(JudgeTolerance(d, s));
    // The sign is removed in the measured box itself and not only for the comparison. With it the
    // deviation would be -1 and the verdict NG.
    EXPECT_EQ(d.txtMeasuValue, "0.5");
    EXPECT_EQ(Verdict(d.txtTolJudgeResult), "OK");

    // Values typed with a comma are read with the system's mark replaced.
    ToleranceSettings comma;
    comma.DecimalMark = ',';
    auto c = Dialog("10,02", "10", "0,01", "-0,01");
    ASSERT_TRUE(JudgeTolerance(c, comma));
    // NG proves that the decimals were read: 0.02 over against a limit of 0.01. If reading stopped
    // at the comma, it would be 10 against 10 and pass.
    EXPECT_EQ(Verdict(c.txtTolJudgeResult), "NG");
}
