// The result log printout: page heads, page breaks, the last line without a
// line break, and the text read back from the printed PDF.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "PdfText.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "measuring/LogPrintout.h"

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

// A disk that fills up while the printout is written: the file-size limit
// makes every write past 4 KiB fail as a full disk does. The failure is
// reported and the earlier printout under that name stays whole.
TEST(LogPrintout, FailedWriteKeepsTheEarlierFile) {
    TempHome home;
    const auto pdf = home.file("log.pdf");
    const std::string earlier = "%PDF earlier printout";
    std::ofstream(pdf, std::ios::binary) << earlier;
    std::string log;
    for (int i = 1; i <= 400; ++i)
        log += "No. " + std::to_string(i) + " X 12.3456 Y 65.4321 D1 20.0000\r\n";

    platform::RecordingPrompt ui;
    ui.answers = {platform::vbOK, platform::vbYes}; // the reason, then give up
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool printed = measuring::PrintResultLog(
        log, pdf.string(), ui, [](int16_t n) { return "m" + std::to_string(n); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(printed);
    EXPECT_EQ(ui.beeps, 1);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_NE(ui.shown[0].text.find(pdf.string()), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(ui.shown[1].text, "m370");
    std::ifstream in(pdf, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
    // No half-written temporary file is left beside it.
    EXPECT_EQ(EntriesIn(home.path()), 1);

    // With room again the same call replaces it with the whole printout.
    ui.shown.clear();
    ASSERT_TRUE(measuring::PrintResultLog(log, pdf.string(), ui,
                                          [](int16_t n) { return "m" + std::to_string(n); }));
    EXPECT_NE(PdfText(pdf).find("No. 400 X 12.3456"), std::string::npos);
}

} // namespace
