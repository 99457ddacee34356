// Conversions checked against the examples the program's texts, settings and
// files rely on, and against the runtime behaviour at the edges.
#include "platform/basic/Basic.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>

using namespace platform::basic;

// Val reads as much of the start of a text as forms a number and gives 0 when there is none;
// trailing characters are no error. Hexadecimal texts are signed by their size: &HFFFF fills 16
// bits and reads -1, &H10000 needs more and reads 65536, and &HFFFFFFFF fills 32 bits and reads -1
// again.
TEST(Basic, ValReadsTheLeadingNumber) {
    struct {
        // A std::string and not a char pointer, because one case holds a NUL inside its four
        // characters and its length must survive.
        std::string text;
        double expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"2xyz", 2},  // Edgeoffset "2" followed by letters
        {"12pt", 12}, // a TextSize of 12pt
        {" -3.5e2", -350},
        {"3 4", 34}, // blanks inside are skipped
        {" - 3", -3},
        {"\t\n7", 7},
        {"5-", 5},
        {"0.05-", 0.05}, // the keypad's trailing minus
        {"0,5", 0},      // a comma ends the number
        {"1,000", 1},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+4", 4},
        {"--4", 0},
        {"-", 0},
        {".", 0},
        {"1e", 1},      // exponent marker without digits
        {"1.5D2", 150}, // D exponent
        {"2.5E-1x", 0.25},
        {std::string("2\0"
                     "99",
                     4),
         2},            // reading stops at the buffer's NUL
        {"0.12", 0.12}, // Light "0.125" cut to four characters
        {"&H287", 647}, // B_Type_ADDRESS default
        {"&h2A7", 679},
        {"&H300", 768},
        {"&H7FFF", 32767},
        {"&HFFFF", -1}, // 16-bit while it fits in 16 bits
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"&Hxyz", 0},
        {"&", 0},
        {"1e-400", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Val(c.text), c.expected);
    }
    // Only values too large throw: 1e400 is beyond a double, while 1e-400 in the table quietly
    // reads 0. The hexadecimal text has nine digits, more than 32 bits hold.
    EXPECT_THROW(Val("1e400"), OverflowError);
    EXPECT_THROW(Val("&H123456789"), OverflowError);
}

// Here the whole text must be a number, unlike Val: "12abc", "1 2" and "5-" are refused although
// Val reads 12, 12 and 5 from such texts. Blanks around the number are allowed, and the decimal
// mark decides too: "1.5" is no number when the mark is a comma.
TEST(Basic, NumericTestAndConversionUnderADecimalMark) {
    struct {
        const char* text;
        char mark;
        bool numeric;
        double value;
    } cases[] = {
        {"1.5", '.', true, 1.5},  {" -1.5 ", '.', true, -1.5}, {"1e5", '.', true, 1e5},
        {"1,5", ',', true, 1.5},  {"-,25", ',', true, -0.25},  {"&H1F", '.', true, 31},
        {"", '.', false, 0},      {"  ", '.', false, 0},       {"abc", '.', false, 0},
        {"12abc", '.', false, 0}, {".", '.', false, 0},        {"1 2", '.', false, 0},
        {"1.5", ',', false, 0},   {"1,5", '.', false, 0},      {"5-", '.', false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumeric(c.text, c.mark), c.numeric);
        // The value column counts only for numeric rows; for the others the 0 is a filler and the
        // conversion must throw.
        if (c.numeric)
            EXPECT_DOUBLE_EQ(ToNumber(c.text, c.mark), c.value);
        else
            EXPECT_THROW(ToNumber(c.text, c.mark), TypeMismatchError);
    }
}

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.5000001 is past the
// half and gives 3. The range is judged after rounding: 32767.4 becomes 32767 and fits.
TEST(Basic, IntegerConversionRoundsHalvesToEven) {
    struct {
        double v;
        int expected;
    } cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},         {3.5, 4},           {-0.5, 0},
        {-1.5, -2}, {-2.5, -2}, {2.4999999, 2},   {2.5000001, 3},     {12.5, 12},
        {13.5, 14}, {-0.49, 0}, {32767.4, 32767}, {-32768.5, -32768}, {1e-300, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(CInt(c.v), c.expected);
        EXPECT_EQ(CLng(c.v), c.expected);
        EXPECT_EQ(RoundHalfEven(c.v), c.expected);
    }
    // 32767.5 rounds to the even 32768 and is out of range, and -32768.51 rounds to -32769. By
    // contrast -32768.5 in the table rounds to -32768, the lowest value that fits.
    for (double bad : {32767.5, 32768.0, -32768.51, 1e10, std::nan(""),
                       std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CInt(bad), OverflowError);
    }
    EXPECT_EQ(CLng(32768.0), 32768);
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
    // The lowest 32-bit value is written as a subtraction because 2147483648 by itself does not
    // fit an int.
    EXPECT_EQ(CLng(-2147483648.4), -2147483647 - 1);
    EXPECT_THROW(CLng(2147483647.5), OverflowError);
    try {
        CInt(40000);
        // Reached only when CInt did not throw. The handler below catches the base class, so the
        // number and text are checked as general error handling would see them.
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 6);
        EXPECT_STREQ(e.what(), "Overflow");
    }
    // Int floors, Fix truncates (a lower tolerance of -0.00015 counts as -1).
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.7), 2);
    // The product is about -1.5: Fix cuts it to -1, where Int would go down to -2.
    EXPECT_EQ(Fix(-0.00015 * 10000), -1);
}

// Str puts a blank where a minus would stand and drops the zero before the point; CStr does
// neither, so 0.5 gives " .5" from one and "0.5" from the other. The argument's type picks the
// precision: 1.0 / 3 prints 15 digits, 1.0f / 3 prints 7.
TEST(Basic, NumberTexts) {
    struct {
        std::string got, expected;
    } cases[] = {
        {Str(2.5), " 2.5"},
        {Str(-1), "-1"},
        {Str(3), " 3"},
        {Str(255), " 255"},
        {Str(0.5), " .5"}, // no digit before the point
        {Str(-0.25), "-.25"},
        {Str(0.0), " 0"},
        {Str(-0.0), " 0"},
        {Str(0.0001), " .0001"},
        {Str(1.5e-5), " 1.5E-05"},
        {Str(1e15), " 1E+15"},
        {Str(123456789012345.0), " 123456789012345"},
        {Str(1.0 / 3), " .333333333333333"},
        {Str(1.0f / 3), " .3333333"}, // 7 digits for a 32-bit value
        {Str(0.1f), " .1"},
        {Str(1e7f), " 1E+07"},
        {Str(1234567.0f), " 1234567"},
        {Str(int16_t{-32768}), "-32768"},
        {CStr(0.5), "0.5"},
        {CStr(-0.7071068f), "-0.7071068"},
        {CStr(100), "100"},
        {CStr(1.5, ','), "1,5"},
        {CStr(1.5e-5), "1.5E-05"},
        {Hex(255), "FF"},
        {Hex(647), "287"},
        {Hex(-1), "FFFFFFFF"},
        {Hex(0), "0"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// Format rounds halves away from zero, unlike CInt: 12.5 under "###" gives 13, where CInt gives
// 12. Rounding can carry into new whole digits, as 9.99996 with four decimals becomes 10.0000.
// Literals inside a pattern split the digits from the right, so 12345 under "0-00" is 123-45. An
// empty negative section falls back to the first one with a minus sign.
TEST(Basic, FormatPatterns) {
    struct {
        double v;
        const char* pattern;
        const char* expected;
    } cases[] = {
        // Position texts of the part-program lines.
        {12.5, "0000.000", "0012.500"},
        {-3.25, "0000.000", "-0003.250"},
        {0, "0000.000", "0000.000"},
        {12345.5, "0000.000", "12345.500"}, // every whole digit is written
        {-0.0004, "0.000", "-0.000"},       // the sign stays when the digits round to 0
        // Result-value patterns: blanks are literal, "-" stands before the digits.
        {10, "   0.0000   ", "   10.0000   "},
        {9.99996, "   0.0000   ", "   10.0000   "},
        {-1.23449, "   0.0000   ", "   -1.2345   "},
        {-123456.7, "   0.0000   ", "   -123456.7000   "},
        {0.5, "   0.00     ", "   0.50     "},
        {12.34, " 0.0", " 12.3"},
        // Halves go away from zero, on the decimal digits the value prints as.
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {1.005, "0.00", "1.01"},
        {2.675, "0.00", "2.68"},
        {0.0049, "0.00", "0.00"},
        {0.005, "0.00", "0.01"},
        {99.95, "0.0", "100.0"},
        // The drawing-file number form.
        {12.5, "####0.0###", "12.5"},
        {3, "####0.0###", "3.0"},
        {0.70710678, "####0.0###", "0.7071"},
        {-41.25, "####0.0###", "-41.25"},
        {1234.5, "####0.0###", "1234.5"},
        {12.345678, "####0.0###", "12.3457"},
        {2.00004, "####0.0###", "2.0"},
        {-0.5, "####0.0###", "-0.5"},
        // Optional digits: the point stays even without decimals.
        {12, "#0.##", "12."},
        {0, "#0.##", "0."},
        {45.678, "#0.##", "45.68"},
        {-7.5, "#0.##", "-7.5"},
        {3.14159, "###0.##", "3.14"},
        {0.5, "###.00", ".50"},
        {-0.5, "###.00", "-.50"},
        {123.456, "###.00", "123.46"},
        {12, "###", "12"},
        {0, "###", ""},
        {12.5, "###", "13"},
        {1234, "###", "1234"},
        {5, "00", "05"},
        {123, "00", "123"},
        {12.5, "000000.00000", "000012.50000"},
        {0.000001, "00000.00000", "00000.00000"},
        // Groups of three.
        {7.5, "##,##0.0", "7.5"},
        {-90, "##,##0.0", "-90.0"},
        {-180, "##,##0.0", "-180.0"},
        {12345.67, "##,##0.0", "12,345.7"},
        {1234567, "##,##0.0", "1,234,567.0"},
        {0.25, "#,##0", "0"},
        // Sections, percent, literals.
        {-1.5, "0.0;(0.0);zero", "(1.5)"},
        {0, "0.0;(0.0);zero", "zero"},
        {2, "0.0;(0.0);zero", "2.0"},
        {-2, "0.0;;zero", "-2.0"},
        {0.25, "0%", "25%"},
        {5, "0\"mm\"", "5mm"},
        {5, "\\#0", "#5"},
        {12345, "0-00", "123-45"},
        {1e20, "0.0", "100000000000000000000.0"},
        {1.5, "", "1.5"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " of " + std::to_string(c.v));
        EXPECT_EQ(Format(c.v, c.pattern), c.expected);
    }
}

TEST(Basic, FormatMarksAndPrecision) {
    EXPECT_EQ(Format(1.5, "0.000", ','), "1,500");
    // The pattern keeps its own point and comma whatever the marks are; the third argument
    // replaces the point in the result and the fourth the comma.
    EXPECT_EQ(Format(1234.5, "#,##0.00", ',', '.'), "1.234,50");
    // A 32-bit value rounds on its 7 significant digits: 2.675f is
    // 2.67499995... as a double, but the runtime prints it as 2.675.
    EXPECT_EQ(Format(2.675f, "0.00"), "2.68");
    // Widened to double, the same value shows digits just below the half, so it rounds down to
    // 2.67.
    EXPECT_EQ(Format(static_cast<double>(2.675f), "0.00"), "2.67");
    EXPECT_EQ(Format(35, "0"), "35");
    // The minus does not use up a digit place: two digits are still written after it.
    EXPECT_EQ(Format(int16_t{-7}, "00"), "-07");
}

TEST(Basic, FormatDatePatterns) {
    DateTime t{1999, 4, 21, 15, 7, 9};
    // "mm" is the month after "yy" but the minutes after "hh", giving 04 and 07 from one pattern.
    EXPECT_EQ(FormatDate(t, "yymmdd.hhmmss"), "990421.150709");
    EXPECT_EQ(FormatDate(t, "yyyy.mm.dd"), "1999.04.21");
    EXPECT_EQ(FormatDate(t, "mm-dd-yyyy"), "04-21-1999");
    EXPECT_EQ(FormatDate(t, "hh:nn:ss"), "15:07:09");
    // The first m follows h and is the minute, 7; the second follows d and is the month, 4.
    EXPECT_EQ(FormatDate(t, "h:m d/m"), "15:7 21/4");
    EXPECT_EQ(FormatDate(t, "\"at\" hh\\h"), "at 15h");
    // 31 days of January, 29 of February and 1 of March make 61.
    EXPECT_EQ(FormatDate({2024, 3, 1}, "y"), "61"); // day of the year, leap year

    const char* oldTz = std::getenv("TZ");
    // Copied before setenv runs, since the pointer from getenv may no longer hold the old text
    // afterwards.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // One day plus 3661 seconds, which is 1 hour, 1 minute and 1 second, hence January 2 at
    // 01:01:01. The zone is pinned to UTC because the result is local time.
    DateTime epoch = LocalDateTime(86400 + 3661);
    EXPECT_EQ(FormatDate(epoch, "yyyy-mm-dd hh:nn:ss"), "1970-01-02 01:01:01");
    // An unset TZ and an empty one differ, so the variable is removed again if it was not there.
    // The checks above are EXPECT and not ASSERT, so a mismatch still gets here.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Positions start at 1 and count characters, so the two bytes C3 B1 are one place. The literals
// are split before "b" because b is a hexadecimal digit and would be read into the escape.
TEST(Basic, SubstringsAndSearch) {
    struct {
        std::string got, expected;
    } cases[] = {
        {Mid("abcdef", 2, 3), "bcd"},
        {Mid("abcdef", 2), "bcdef"},
        {Mid("abc", 4), ""},
        {Mid("abc", 3, 10), "c"},
        {Mid("abc", 1, 0), ""},
        {Left("abc", 0), ""},
        {Left("abc", 5), "abc"},
        {Left("145XY", 3), "145"},
        {Right("abc", 2), "bc"},
        {Right("abc", 5), "abc"},
        {Right("", 1), ""},
        // Characters, not bytes.
        {Mid("a\xC3\xB1"
             "b",
             2, 1),
         "\xC3\xB1"},
        {Right("a\xC3\xB1"
               "b",
               2),
         "\xC3\xB1"
         "b"},
        {Left("\xE4\xB8\xAD\xE6\x96\x87", 1), "\xE4\xB8\xAD"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.expected);

    // An empty search text is found at the start position itself, up to one past the end: in "abc"
    // start 4 gives 4 and start 5 gives 0.
    struct {
        long got, expected;
    } positions[] = {
        {InStr("abcabc", "c"), 3},
        {InStr(4, "abcabc", "c"), 6},
        {InStr(7, "abcabc", "c"), 0},
        {InStr("abc", "x"), 0},
        {InStr("", "a"), 0},
        {InStr("abc", ""), 1},
        {InStr(3, "abc", ""), 3},
        {InStr(4, "abc", ""), 4},
        {InStr(5, "abc", ""), 0},
        {InStr(1, "aBc", "b", vbTextCompare), 2},
        {InStr(1, "aBc", "b"), 0},
        {InStr("a\xC3\xB1"
               "b",
               "b"),
         3},
        {InStr(3,
               "\xC3\xB1\xC3\xB1"
               "x\xC3\xB1",
               "\xC3\xB1"),
         4},
        {static_cast<long>(Len("a\xC3\xB1"
                               "b")),
         3},
    };
    for (auto& p : positions)
        EXPECT_EQ(p.got, p.expected);

    // A position past the end gives an empty text or 0, but a position of 0 or a negative length
    // throws.
    EXPECT_THROW(Mid("abc", 0), InvalidCallError);
    EXPECT_THROW(Mid("abc", 1, -1), InvalidCallError);
    EXPECT_THROW(Left("abc", -1), InvalidCallError);
    EXPECT_THROW(InStr(0, "abc", "a"), InvalidCallError);
}

// Widths count characters, so the two-byte letter set to width 2 gains one blank. RSet pads on the
// left, yet a text too long keeps its first characters, "abc" and not "def". Replace does not
// search what it has just inserted, so "aaa" with "a" doubled ends at six letters.
TEST(Basic, TrimCaseAndFixedWidth) {
    struct {
        std::string got, expected;
    } cases[] = {
        {Trim("  a b  "), "a b"},
        {LTrim("  a "), "a "},
        {RTrim("  a "), "  a"},
        {Trim("\ta\t"), "\ta\t"}, // only blanks
        {Trim("   "), ""},
        {UCase("plux"), "PLUX"},
        {UCase("a\xC3\xB1z"), "A\xC3\xB1Z"},
        {LCase("INCH"), "inch"},
        {Space(3), "   "},
        {RepeatChar(2, '0'), "00"},
        {LSet("abcdef", 3), "abc"},
        {RSet("ab", 5), "   ab"},
        {RSet("abcdef", 3), "abc"},
        {LSet("\xC3\xB1", 2), "\xC3\xB1 "},
        {Replace("1.5", ".", ","), "1,5"},
        {Replace("aaa", "a", "aa"), "aaaaaa"},
        {Replace("abc", "", "x"), "abc"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_THROW(Space(-1), InvalidCallError);
}
