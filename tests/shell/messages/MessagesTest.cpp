#include "shell/messages/Messages.h"
#include "FileFaults.h"
#include "TempHome.h"

#include "RecordingPrompt.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using platform::RecordingPrompt;
using platform::files::ReadWholeFile;
using platform::files::ReplaceFile;
using namespace shell;

namespace {

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

void WriteSource(const TempHome& home, const std::string& name, const std::string& text) {
    ASSERT_TRUE(ReplaceFile(home.file(name), text));
}

std::string Read(const TempHome& home, const std::string& name) {
    return ReadWholeFile(home.file(name)).value_or("<missing>");
}

} // namespace

TEST(MessageCatalogue, FirstLineAbcGivesTheDocumentedBytes) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "abc\r\nxyz\r\n");
    std::string error;
    ASSERT_TRUE(BuildMessageCatalogue(2, &error)) << error;
    EXPECT_EQ(Read(home, "VEMO.INX"), Bytes({0x00, 0x00, 0x06, 0x00}));
    EXPECT_EQ(Read(home, "VEMO.MSG"), "abc$\r\nxyz$\r\n");
    RecordingPrompt prompt;
    EXPECT_EQ(GetMsgText(1, &prompt), "abc");
    EXPECT_EQ(GetMsgText(2, &prompt), "xyz");
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(MessageCatalogue, LineEndingsAndEmptyLines) {
    TempHome home;
    // LF and CR LF mixed, an empty message, a last line without ending.
    WriteSource(home, "VEMOE.MSG", "one\n\r\nthree\r\n\nfive");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    EXPECT_EQ(Read(home, "VEMO.MSG"), "one$\r\n$\r\nthree$\r\n$\r\nfive$\r\n");
    const char* expected[] = {"one", "", "three", "", "five"};
    for (int16_t n = 1; n <= 5; ++n)
        EXPECT_EQ(GetMsgText(n), expected[n - 1]) << "message " << n;
    // Entry 2 points at its "$".
    std::string index = Read(home, "VEMO.INX");
    ASSERT_EQ(index.size(), 10u);
    EXPECT_EQ(Read(home, "VEMO.MSG")[static_cast<unsigned char>(index[2])], '$');
}

TEST(MessageCatalogue, NumbersOutsideTheCatalogueGiveEmptyText) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "first\r\nsecond\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    RecordingPrompt prompt;
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(3), int16_t(32767)})
        EXPECT_EQ(GetMsgText(n, &prompt), "") << "message " << n;
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(MessageCatalogue, MultiByteMessageComesBackWhole) {
    TempHome home;
    const std::string chinese = "\xE6\xB8\xAC\xE9\x87\x8F\xE5\x80\xBC"; // three CJK characters
    const std::string mixed = "\xC3\x98 12.5 mm \xC2\xB1 0.01";
    WriteSource(home, "VEMOC.MSG", chinese + "\r\n" + mixed + "\r\nend\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(1));
    EXPECT_EQ(GetMsgText(1), chinese);
    EXPECT_EQ(GetMsgText(2), mixed);
    EXPECT_EQ(GetMsgText(3), "end");
    EXPECT_EQ(Read(home, "VEMO.INX"), Bytes({0, 0, 12, 0, int(12 + mixed.size() + 3), 0}));
}

TEST(MessageCatalogue, ShorterRebuildKeepsOldBytesAndReadsCorrectly) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "a long first message\r\nsecond\r\nthird\r\n");
    WriteSource(home, "VEMOJ.MSG", "x\r\ny\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    const std::string oldIndex = Read(home, "VEMO.INX");
    const std::string oldText = Read(home, "VEMO.MSG");
    ASSERT_TRUE(BuildMessageCatalogue(3));
    std::string index = Read(home, "VEMO.INX");
    std::string text = Read(home, "VEMO.MSG");
    EXPECT_EQ(index, Bytes({0, 0, 4, 0}) + oldIndex.substr(4));
    EXPECT_EQ(text, "x$\r\ny$\r\n" + oldText.substr(8));
    EXPECT_EQ(GetMsgText(1), "x");
    EXPECT_EQ(GetMsgText(2), "y");
}

TEST(MessageCatalogue, LanguageSelectsTheSourceWithoutRegardToCase) {
    TempHome home;
    WriteSource(home, "vemoc.msg", "chinese\r\n");
    WriteSource(home, "VemoE.Msg", "english\r\n");
    WriteSource(home, "VEMOJ.MSG", "others\r\n");
    struct Case {
        int16_t language;
        const char* text;
    } cases[] = {{1, "chinese"}, {2, "english"}, {3, "others"},
                 {0, "others"},  {9, "others"},  {1, "chinese"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(BuildMessageCatalogue(c.language)) << c.language;
        EXPECT_EQ(GetMsgText(1), c.text) << "language " << c.language;
    }
}

TEST(MessageCatalogue, ExistingCatalogueIsFoundWithoutRegardToCase) {
    TempHome home;
    ASSERT_TRUE(ReplaceFile(home.file("Vemo.INX"), Bytes({0, 0, 6, 0})));
    ASSERT_TRUE(ReplaceFile(home.file("Vemo.MSG"), "old$\r\nother$\r\n"));
    EXPECT_EQ(GetMsgText(2), "other");
    WriteSource(home, "VEMOE.MSG", "new\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    // Rewritten under their existing names, no second pair of files.
    EXPECT_EQ(Read(home, "Vemo.MSG"), "new$\r\nother$\r\n");
    EXPECT_FALSE(std::filesystem::exists(home.file("VEMO.MSG")));
    EXPECT_EQ(GetMsgText(1), "new");
}

TEST(MessageCatalogue, MissingFilesAreReportedThroughThePrompt) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "first\r\nsecond\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));

    // No index: the error box, then the text of message 1.
    std::filesystem::remove(home.file("VEMO.INX"));
    RecordingPrompt prompt;
    EXPECT_EQ(GetMsgText(2, &prompt), "first");
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "The error message for error number 53 is:\"File not found\"");
    EXPECT_EQ(prompt.shown[0].style, platform::vbOKOnly);
    EXPECT_EQ(GetMsgText(2), "first"); // no prompt given: silent

    // No text file either: two boxes and the empty text.
    std::filesystem::remove(home.file("VEMO.MSG"));
    prompt.shown.clear();
    EXPECT_EQ(GetMsgText(2, &prompt), "");
    EXPECT_EQ(prompt.shown.size(), 2u);
}

TEST(MessageCatalogue, TextWithoutEndingStopsBeforeTheLastByte) {
    TempHome home;
    ASSERT_TRUE(ReplaceFile(home.file("VEMO.INX"), Bytes({0, 0, 6, 0, 50, 0})));
    ASSERT_TRUE(ReplaceFile(home.file("VEMO.MSG"), "abc$\r\ntail"));
    EXPECT_EQ(GetMsgText(2), "tai");
    EXPECT_EQ(GetMsgText(3), ""); // offset past the end
}

TEST(MessageCatalogue, MissingSourceFailsAndLeavesTheCatalogue) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "english\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    const std::string index = Read(home, "VEMO.INX");
    const std::string text = Read(home, "VEMO.MSG");
    std::string error;
    EXPECT_FALSE(BuildMessageCatalogue(1, &error));
    EXPECT_NE(error.find("VEMOC.MSG"), std::string::npos) << error;
    EXPECT_EQ(Read(home, "VEMO.INX"), index);
    EXPECT_EQ(Read(home, "VEMO.MSG"), text);
    EXPECT_EQ(GetMsgText(1), "english");
}

TEST(MessageCatalogue, FailedTextWriteLeavesTheIndexAsItWas) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "english\r\nsecond\r\n");
    WriteSource(home, "VEMOJ.MSG", "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    const std::string index = Read(home, "VEMO.INX");
    // A folder in the place of the text file: the index can be written, the
    // texts cannot.
    std::filesystem::remove(home.file("VEMO.MSG"));
    std::filesystem::create_directories(home.file("VEMO.MSG") / "inside");
    std::string error;
    EXPECT_FALSE(BuildMessageCatalogue(3, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read(home, "VEMO.INX"), index);

    // Without an index before, none is left behind.
    std::filesystem::remove(home.file("VEMO.INX"));
    EXPECT_FALSE(BuildMessageCatalogue(3));
    EXPECT_FALSE(std::filesystem::exists(home.file("VEMO.INX")));
}

TEST(MessageCatalogue, TextFileEndsAtThe16BitLimit) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "kept\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(2));
    const std::string index = Read(home, "VEMO.INX");
    const std::string text = Read(home, "VEMO.MSG");

    // 326 messages of 97 bytes (100 with "$" CR LF) and a last one of 164:
    // exactly 32767 bytes of catalogue text.
    std::string source;
    for (int i = 0; i < 326; ++i)
        source += std::string(97, 'm') + "\r\n";
    source += std::string(163, 'z') + "Z\r\n";
    WriteSource(home, "VEMOJ.MSG", source);
    std::string error;
    ASSERT_TRUE(BuildMessageCatalogue(3, &error)) << error;
    EXPECT_EQ(Read(home, "VEMO.MSG").size(), 32767u);
    EXPECT_EQ(Read(home, "VEMO.INX").substr(2 * 326, 2), Bytes({0x58, 0x7F})); // 32600
    const std::string last = GetMsgText(327);
    EXPECT_EQ(last.size(), 164u);
    EXPECT_EQ(last.back(), 'Z');

    // One byte more cannot be indexed: failure, and the catalogue stays.
    ASSERT_TRUE(BuildMessageCatalogue(2));
    WriteSource(home, "VEMOJ.MSG", "y" + source);
    EXPECT_FALSE(BuildMessageCatalogue(3, &error));
    EXPECT_NE(error.find("32767"), std::string::npos) << error;
    EXPECT_EQ(GetMsgText(1), "kept");
    // The rebuild from English left the longer files' tails in place; the
    // refused build changed nothing of them either.
    EXPECT_EQ(Read(home, "VEMO.INX").size(), 2u * 327);
    EXPECT_EQ(Read(home, "VEMO.INX").substr(0, 2), index);
    EXPECT_EQ(Read(home, "VEMO.MSG").substr(0, text.size()), text);
}

TEST(MessageCatalogue, EnsureBuildsFromEnglishOnlyWhenMissing) {
    TempHome home;
    std::string error;
    EXPECT_FALSE(EnsureMessageCatalogue(&error)); // no source at all
    EXPECT_FALSE(error.empty());

    WriteSource(home, "VEMOE.MSG", "english\r\n");
    WriteSource(home, "VEMOJ.MSG", "others\r\n");
    ASSERT_TRUE(EnsureMessageCatalogue(&error)) << error;
    EXPECT_EQ(GetMsgText(1), "english");

    ASSERT_TRUE(BuildMessageCatalogue(3));
    ASSERT_TRUE(EnsureMessageCatalogue());
    EXPECT_EQ(GetMsgText(1), "others"); // present: left alone

    std::filesystem::remove(home.file("VEMO.MSG"));
    ASSERT_TRUE(EnsureMessageCatalogue());
    EXPECT_EQ(GetMsgText(1), "english");
}

TEST(MessageCatalogue, KillBetweenIndexAndTextsIsMendedAtTheNextStart) {
    TempHome home;
    std::string english, others;
    for (int i = 1; i <= 40; ++i) {
        english += "English message " + std::to_string(i) + "\r\n";
        others += "Texte numero " + std::to_string(i) + " de l'autre langue\r\n";
    }
    WriteSource(home, "VEMOE.MSG", english);
    WriteSource(home, "VEMOJ.MSG", others);
    ASSERT_TRUE(EnsureMessageCatalogue());
    ASSERT_EQ(GetMsgText(40), "English message 40");

    // The language switch is killed right after the new index is in place.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            filefaults::KillAfterRenameOnto(home.file("VEMO.INX"));
            BuildMessageCatalogue(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The other build's index over the old texts: messages come back cut or
    // shifted.
    EXPECT_NE(GetMsgText(2), "English message 2");
    EXPECT_NE(GetMsgText(2), "Texte numero 2 de l'autre langue");

    // The next start notices and finishes the switch.
    std::string error;
    ASSERT_TRUE(EnsureMessageCatalogue(&error)) << error;
    for (int16_t n = 1; n <= 40; ++n)
        EXPECT_EQ(GetMsgText(n), "Texte numero " + std::to_string(n) + " de l'autre langue");
    // A consistent pair is left as it is.
    const std::string index = Read(home, "VEMO.INX");
    ASSERT_TRUE(EnsureMessageCatalogue());
    EXPECT_EQ(Read(home, "VEMO.INX"), index);
}

TEST(MessageCatalogue, PairWithoutMarkIsKeptAndTextsChangedBehindTheMarkAreRebuilt) {
    TempHome home;
    WriteSource(home, "VEMOE.MSG", "english\r\n");
    WriteSource(home, "VEMOJ.MSG", "others\r\n");
    ASSERT_TRUE(BuildMessageCatalogue(3));
    // An installation from before the mark: the pair is taken as it is.
    std::filesystem::remove(home.file("VEMO.GEN"));
    ASSERT_TRUE(EnsureMessageCatalogue());
    EXPECT_EQ(GetMsgText(1), "others");
    EXPECT_TRUE(std::filesystem::exists(home.file("VEMO.GEN")));
    // Texts that no longer match the mark are rebuilt (in English, the mark
    // of an unmarked pair knows no other language).
    ASSERT_TRUE(ReplaceFile(home.file("VEMO.MSG"), "garbled$\r\n"));
    ASSERT_TRUE(EnsureMessageCatalogue());
    EXPECT_EQ(GetMsgText(1), "english");
    // A marked language whose source is gone falls back to English.
    ASSERT_TRUE(BuildMessageCatalogue(3));
    std::filesystem::remove(home.file("VEMOJ.MSG"));
    ASSERT_TRUE(ReplaceFile(home.file("VEMO.MSG"), "garbled$\r\n"));
    ASSERT_TRUE(EnsureMessageCatalogue());
    EXPECT_EQ(GetMsgText(1), "english");
}

// The language sources shipped with the program: each builds, every message
// reads back whole, and every message number the program asks for has a text.
namespace {

std::vector<int> RequiredNumbers() {
    std::vector<int> numbers;
    std::string list =
        ReadWholeFile(std::filesystem::path(TAV_MESSAGES_TEST_DIR) / "required_messages.txt")
            .value_or("");
    std::istringstream in(list);
    for (int n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

bool IsWholeNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Shipped(const char* name) {
    return ReadWholeFile(std::filesystem::path(TAV_DATA_DIR) / name).value_or("");
}

// The lines of a source ended by CR LF; a last line without one is kept as
// it stands, so the ending check below sees it.
std::vector<std::string> SourceLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// What keeps `other` from standing beside the English source: a different
// line count, a line not ended by CR LF, a "$" (it ends a message in the
// catalogue), or a line left empty where English has a text. A line may
// read the same as in English (a new message before its translation).
std::vector<std::string> SourceFaults(const std::string& english, const std::string& other) {
    std::vector<std::string> faults;
    const auto en = SourceLines(english), ot = SourceLines(other);
    if (en.size() != ot.size())
        faults.push_back(std::to_string(ot.size()) + " lines, English has " +
                         std::to_string(en.size()));
    for (const std::string* text : {&english, &other}) {
        if (text->find('$') != std::string::npos) faults.push_back("a \"$\" in the text");
        const std::string& t = *text;
        for (size_t i = 0; i < t.size(); ++i)
            if ((t[i] == '\n' && (i == 0 || t[i - 1] != '\r')) ||
                (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n'))) {
                faults.push_back("a line not ended by CR LF at byte " + std::to_string(i));
                break;
            }
        if (text->size() < 2 || text->substr(text->size() - 2) != "\r\n")
            faults.push_back("the last line not ended by CR LF");
    }
    for (size_t i = 0; i < std::min(en.size(), ot.size()); ++i)
        if (!en[i].empty() && ot[i].empty())
            faults.push_back("message " + std::to_string(i + 1) + " empty");
    return faults;
}

} // namespace

TEST(ShippedLanguageSources, StandLineForLineBesideEnglish) {
    const std::string english = Shipped("VEMOE.MSG");
    ASSERT_GT(SourceLines(english).size(), 1500u);
    for (const char* name : {"VEMOC.MSG", "VEMOJ.MSG"})
        EXPECT_EQ(SourceFaults(english, Shipped(name)), std::vector<std::string>{}) << name;
    EXPECT_EQ(SourceFaults(english, english), std::vector<std::string>{});

    // The check itself: a copy of the Chinese source with one line removed,
    // emptied, or ended by LF alone is caught.
    const std::string chinese = Shipped("VEMOC.MSG");
    const size_t at = chinese.find("\r\n", chinese.find("\r\n") + 2) + 2;       // line 3
    const size_t next = chinese.find("\r\n", chinese.find("\r\n", at) + 2) + 2; // line 5
    const std::string fifth = chinese.substr(next, chinese.find("\r\n", next) - next);
    ASSERT_FALSE(fifth.empty());
    const struct {
        const char* change;
        std::string copy;
    } broken[] = {
        {"line 5 removed",
         chinese.substr(0, next) + chinese.substr(chinese.find("\r\n", next) + 2)},
        {"line 5 emptied", chinese.substr(0, next) + chinese.substr(next + fifth.size())},
        {"line 5 ended by LF",
         chinese.substr(0, next + fifth.size()) + chinese.substr(next + fifth.size() + 1)},
        {"a dollar in line 5", chinese.substr(0, next) + "$" + chinese.substr(next)},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(SourceFaults(english, b.copy).empty()) << b.change;
}

TEST(ShippedLanguageSources, BuildReadBackWholeAndFillEveryRequiredMessage) {
    const std::vector<int> required = RequiredNumbers();
    ASSERT_GT(required.size(), 400u) << "required_messages.txt not found or short";
    const struct {
        int16_t language;
        const char* file;
        const char* font; // message 2: the font the windows' texts are drawn in
    } sources[] = {{1, "VEMOC.MSG", "AR PL UMing TW"},
                   {2, "VEMOE.MSG", "DejaVu Sans"},
                   {3, "VEMOJ.MSG", "DejaVu Sans"}};
    for (const auto& s : sources) {
        SCOPED_TRACE(s.file);
        TempHome home;
        const std::string text = Shipped(s.file);
        ASSERT_TRUE(ReplaceFile(home.file(s.file), text));
        std::string error;
        ASSERT_TRUE(BuildMessageCatalogue(s.language, &error)) << error;
        EXPECT_LE(Read(home, "VEMO.MSG").size(), 32767u);

        RecordingPrompt prompt;
        const std::vector<std::string> lines = SourceLines(text);
        for (size_t n = 1; n <= lines.size(); ++n)
            ASSERT_EQ(GetMsgText(static_cast<int16_t>(n), &prompt), lines[n - 1])
                << "message " << n;
        for (int n : required)
            EXPECT_NE(GetMsgText(static_cast<int16_t>(n), &prompt), "") << "message " << n;
        EXPECT_TRUE(prompt.shown.empty());

        // Font names, character set and font sizes are read as such.
        for (int16_t font : {2, 800, 1342})
            EXPECT_EQ(GetMsgText(font), s.font) << "font name message " << font;
        EXPECT_EQ(GetMsgText(1104), "0");
        for (int16_t size : {874, 888, 985, 986, 987, 988})
            EXPECT_TRUE(IsWholeNumber(GetMsgText(size))) << "font size message " << size;
    }
}
