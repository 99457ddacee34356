// The result log printout: page heads, page breaks, the last line without a
// line break, and the text read back from the printed PDF.
#include <gtest/gtest.h>

#include "PdfText.h"
#include "TempHome.h"
#include "measuring/LogPrintout.h"
#include "platform/prompt/UserPrompt.h"

namespace {

using measuring::PaginateLog;

TEST(LogPrintout, PagesHeadsAndTheLastLine) {
    auto pages = PaginateLog("a\r\nb\r\nc\r\n", 0.2, "01-02-2026");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Head, "01-02-2026 ///  Page: 1");
    EXPECT_EQ(pages[0].Lines, (std::vector<std::string>{"a", "b", "c"}));

    pages = PaginateLog("a\r\nlast", 0.2, "d");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Lines, (std::vector<std::string>{"a", "last"}));

    EXPECT_TRUE(PaginateLog("", 0.2, "d").empty());

    // Height 1 in: head and blank take 2 in; a break once less than 4 in
    // remain, i.e. after the fifth line (11 - 7 = 4 stays, 11 - 8 < 4).
    std::string text;
    for (int i = 1; i <= 8; ++i)
        text += "L" + std::to_string(i) + "\r\n";
    pages = PaginateLog(text, 1.0, "d");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Lines.size(), 6u);
    EXPECT_EQ(pages[1].Head, "d ///  Page: 2");
    EXPECT_EQ(pages[1].Lines, (std::vector<std::string>{"L7", "L8"}));
}

TEST(LogPrintout, PrintedPdfReadsBack) {
    TempHome home;
    platform::RecordingPrompt ui;
    std::string log;
    for (int i = 1; i <= 120; ++i)
        log += "No. " + std::to_string(i) + " X 12.3456\r\n";
    log += "the last line";
    const auto pdf = home.file("log.pdf");
    ASSERT_TRUE(measuring::PrintResultLog(log, pdf.string(), ui,
                                          [](int16_t n) { return "m" + std::to_string(n); }));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("No. 1 X 12.3456"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("No. 120 X 12.3456"), std::string::npos);
    EXPECT_NE(text.find("the last line"), std::string::npos);
    EXPECT_NE(text.find("Page: 1"), std::string::npos);
    EXPECT_NE(text.find("Page: 2"), std::string::npos);
    EXPECT_NE(text.find('\f'), std::string::npos); // more than one page

    // A file that cannot be written: reported, No retries, Yes gives up.
    ui.shown.clear();
    ui.answers = {platform::vbOK, platform::vbNo, platform::vbOK, platform::vbYes};
    EXPECT_FALSE(measuring::PrintResultLog(log, (home.path() / "no" / "x.pdf").string(), ui,
                                           [](int16_t n) { return "m" + std::to_string(n); }));
    EXPECT_EQ(ui.beeps, 2);
    ASSERT_EQ(ui.shown.size(), 4u);
    EXPECT_EQ(ui.shown[1].text, "m370");
    EXPECT_EQ(ui.shown[1].title, "m371");
    EXPECT_EQ(ui.shown[1].style, platform::vbYesNo);
}

} // namespace
