/*
 * Tests reading and writing of INI settings files, working in temporary home folders so that no
 * file carries over from one test to the next. Two tables drive most of the checks: one puts a
 * file in place and reads a single key, the other makes a single write and compares the whole file
 * byte for byte. The remaining tests cover name lookup, length limits, links, refused texts and
 * failures. Injected faults must be cleared before the file is read back, and a replaced failure
 * reporter is put back at the end.
 */
#include "platform/profile/Profile.h"
#include "FileFaults.h"
#include "TempHome.h"
#include "platform/files/Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace platform::profile;
using platform::files::ReadWholeFile;
using platform::files::ReplaceFile;

namespace {

const char* const kIni = "Tav25D.INI";

// The assertion leaves only this helper when it fails; the calling test is marked as failed but
// runs on.
void putFile(const TempHome& home, const std::string& bytes, const char* name = kIni) {
    ASSERT_TRUE(ReplaceFile(home.file(name), bytes));
}
// A file that cannot be read yields a marker text, so a comparison fails with a readable message
// instead of an exception from an empty optional.
std::string fileText(const TempHome& home, const char* name = kIni) {
    return ReadWholeFile(home.file(name)).value_or("<missing>");
}

// The length counts a closing zero as a C buffer would, so at most length - 1 characters come
// back: length 2 reads 12 as 1, and lengths 1 and 0 give an empty text even where the key exists.
struct ReadCase {
    const char* name;
    const char* file; // nullptr: no file at all
    const char* section;
    const char* key;
    const char* def;
    int length;
    const char* expected;
};

// The cut counts characters, not bytes. A valid UTF-8 sequence is one character, so length 2
// returns both bytes of C3 84, while a byte that belongs to no valid sequence counts as one by
// itself, so length 3 returns two of the BA bytes. The default goes through the same cut and also
// loses its trailing blanks. A key that is present with an empty value reads as empty, not as the
// default.
const ReadCase kReads[] = {
    {"no file gives the default", nullptr, "SYSTEM", "DecimalMark", ".", 2, "."},
    {"missing section", "[OTHER]\r\nDecimalMark=,\r\n", "SYSTEM", "DecimalMark", ".", 2, "."},
    {"missing key", "[SYSTEM]\r\nOther=1\r\n", "SYSTEM", "Edgeoffset", "0", 10, "0"},
    {"plain value", "[SYSTEM]\r\nDecimalMark=,\r\n", "SYSTEM", "DecimalMark", ".", 2, ","},
    {"cut at length 2", "[SYSTEM]\r\nDecimalMark=,x\r\n", "SYSTEM", "DecimalMark", ".", 2, ","},
    {"LimitPoint 12 reads 1", "[SYSTEM]\r\nLimitPoint=12\r\n", "SYSTEM", "LimitPoint", "0", 2, "1"},
    {"stray continuation bytes count one each",
     "[SYSTEM]\r\nDecimals=\xBA\xBA\xBA"
     "4\r\n",
     "SYSTEM", "Decimals", "4", 3, "\xBA\xBA"},
    {"code page bytes count one each", "[SYSTEM]\r\nDecimalMark=\xB4\xFA,\r\n", "SYSTEM",
     "DecimalMark", ".", 2, "\xB4"},
    {"UTF-8 sequence whole", "[SYSTEM]\r\nDecimalMark=\xC3\x84x\r\n", "SYSTEM", "DecimalMark", ".",
     2, "\xC3\x84"},
    {"cut at length 10", "[S]\r\nk=0123456789abc\r\n", "S", "k", "", 10, "012345678"},
    {"length 256 keeps 255", nullptr, "S", "k", "", 256, ""},
    {"length 1 gives nothing", "[S]\r\nk=abc\r\n", "S", "k", "d", 1, ""},
    {"length 0 gives nothing", "[S]\r\nk=abc\r\n", "S", "k", "d", 0, ""},
    {"default is cut too", nullptr, "S", "k", "12345", 3, "12"},
    {"default loses trailing blanks", nullptr, "S", "k", "ab  ", 256, "ab"},
    {"section without regard to case", "[system]\r\nUnit=1\r\n", "SYSTEM", "Unit", "0", 2, "1"},
    {"key without regard to case", "[SYSTEM]\r\nUNIT=1\r\n", "System", "unit", "0", 2, "1"},
    {"key written with trailing blank", "[SYSTEM]\r\nDecimals =3\r\n", "SYSTEM", "Decimals", "4", 2,
     "3"},
    {"reader passing the blank too", "[SYSTEM]\r\nDecimals=3\r\n", "SYSTEM", "Decimals ", "4", 2,
     "3"},
    {"blanks around '='", "[S]\r\n  key  =  some value  \r\n", "S", "key", "", 256, "some value"},
    {"'=' inside the value", "[S]\r\nExpr=a=b=c\r\n", "S", "Expr", "", 256, "a=b=c"},
    {"empty value is not the default", "[S]\r\nk=\r\n", "S", "k", "dflt", 256, ""},
    {"duplicate key: first wins", "[S]\r\nk=first\r\nk=second\r\n", "S", "k", "", 256, "first"},
    {"key of another section", "[A]\r\nk=a\r\n[B]\r\nk=b\r\n", "B", "k", "", 256, "b"},
    {"second block of same section", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nk=2\r\n", "A", "k", "", 256, "2"},
    {"LF line ends", "[S]\nk=lf\n", "S", "k", "", 256, "lf"},
    {"last line without line end", "[S]\r\nk=end", "S", "k", "", 256, "end"},
    {"quotes removed", "[S]\r\nk=\"  x  \"\r\n", "S", "k", "", 256, "  x  "},
    {"lone quote kept", "[S]\r\nk=\"x\r\n", "S", "k", "", 256, "\"x"},
    {"blanks in section header", "[ SYSTEM ]\r\nk=v\r\n", "SYSTEM", "k", "", 256, "v"},
    {"key before any section is not in one", "k=v\r\n[S]\r\n", "S", "k", "d", 256, "d"},
    {"comment line is no key", "[S]\r\n;k=v\r\n", "S", "k", "d", 256, "d"},
    {"section name with slash", "[VEMOEditor/Print/pageSetup]\r\nm=5\r\n",
     "VEMOEditor/Print/PageSetup", "m", "", 256, "5"},
    {"byte-order mark before the first section", "\xEF\xBB\xBF[SYSTEM]\r\nUnit=1\r\n", "SYSTEM",
     "Unit", "0", 2, "1"},
    {"cut never splits a character", "[S]\r\nk=\xC3\xA9\xC3\xA9\r\n", "S", "k", "", 2, "\xC3\xA9"},
};

} // namespace

TEST(Profile, ReadTable) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // A null file leaves the home without one, which is a different case from a file with no
        // content.
        if (c.file) putFile(home, c.file);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, c.length, kIni), c.expected);
    }
}

TEST(Profile, LongValueCutAt255) {
    TempHome home;
    std::string v(300, 'x');
    putFile(home, "[S]\r\nk=" + v + "\r\n");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 256, kIni), std::string(255, 'x'));
}

TEST(Profile, BareNameLiesInSystemFolderFoundWithoutRegardToCase) {
    TempHome home;
    // The name on disk differs in case from the one asked for. The resolved path must carry the
    // spelling on disk, since a case-sensitive file system would not open the other.
    putFile(home, "[S]\r\nk=v\r\n", "tav25d.ini");
    EXPECT_EQ(ResolveProfilePath(kIni), home.file("tav25d.ini"));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 256, kIni), "v");
    // A name with a folder is used as given.
    auto other = home.path() / "sub";
    std::filesystem::create_directory(other);
    ASSERT_TRUE(ReplaceFile(other / "x.ini", "[S]\nk=w\n"));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 256, (other / "x.ini").string()), "w");
}

struct WriteCase {
    const char* name;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// A write changes as little as it can. An existing key keeps its spelling and only the text after
// '=' is replaced, blanks in the new value included. A new key goes behind the last non-blank line
// of its section, before the blank lines that separate it from the next, and a new section is set
// off by one blank line. Line ends follow the file, with CR LF for a new or empty one, and a
// missing final line end is supplied before text is added.
const WriteCase kWrites[] = {
    {"first write creates the file", nullptr, "SETMEASU", "111", "/XY",
     "[SETMEASU]\r\n111=/XY\r\n"},
    {"value replaced, rest kept", "; settings\r\n[SYSTEM]\r\nA=1\r\n\r\nB=2\r\n[X]\r\nA=9\r\n",
     "SYSTEM", "A", "5", "; settings\r\n[SYSTEM]\r\nA=5\r\n\r\nB=2\r\n[X]\r\nA=9\r\n"},
    {"key spelled as in the file", "[system]\r\nUNIT =0\r\n", "SYSTEM", "Unit ", "1",
     "[system]\r\nUNIT =1\r\n"},
    {"new key after last line of section", "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n", "A", "z",
     "3", "[A]\r\nx=1\r\n; note\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"new key with trailing blank", "[SYSTEM]\r\nA=1\r\n", "SYSTEM", "Decimals ", "3",
     "[SYSTEM]\r\nA=1\r\nDecimals =3\r\n"},
    {"new section at end", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
    {"new section, file without final line end", "[A]\r\nx=1", "B", "y", "2",
     "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
    {"new key into last section without line end", "[A]\r\nx=1", "A", "y", "2",
     "[A]\r\nx=1\r\ny=2\r\n"},
    {"LF file stays LF", "[A]\nx=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"empty value", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
    {"value with '=' and blanks", nullptr, "A", "x", " a=b ", "[A]\r\nx= a=b \r\n"},
    {"first of duplicate keys", "[A]\r\nx=1\r\nx=2\r\n", "A", "x", "3", "[A]\r\nx=3\r\nx=2\r\n"},
    {"empty file", "", "A", "x", "1", "[A]\r\nx=1\r\n"},
    {"byte-order mark kept", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2",
     "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
    {"byte-order mark alone", "\xEF\xBB\xBF", "A", "x", "1", "\xEF\xBB\xBF[A]\r\nx=1\r\n"},
};

TEST(Profile, WriteTable) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        TempHome home;
        if (c.before) putFile(home, c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, kIni));
        EXPECT_EQ(fileText(home), c.after);
    }
}

TEST(Profile, WrittenValuesReadBack) {
    TempHome home;
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "Decimals ", "4", kIni));
    // The trailing blank in the key must not hide the line written just before; otherwise a second
    // Decimals line would be added and the first, with 4, would win on reading.
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "Decimals ", "3", kIni)); // same key again
    ASSERT_TRUE(WritePrivateProfileString("LIGHT", "CH1", "35", kIni));
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "Decimals", "0", 2, kIni), "3");
    EXPECT_EQ(GetPrivateProfileString("light", "ch1", "0", 256, kIni), "35");
    EXPECT_EQ(fileText(home), "[SYSTEM]\r\nDecimals =3\r\n\r\n[LIGHT]\r\nCH1=35\r\n");
}

TEST(Profile, RefusedWritesLeaveTheFileAlone) {
    TempHome home;
    const std::string before = "[A]\r\nx=1\r\n";
    putFile(home, before);
    struct {
        const char* section;
        std::string key, value;
    } bad[] = {
        {"A", "x", "1\r\n[B]\r\ny=2"}, // would add a section and a key
        {"A", "x\ny", "1"},
        {"A\n", "x", "1"},
        {"A", "y=z", "1"},
        {"A", "[B]", "1"},
        {"", "x", "1"},
        {"A", " ", "1"},
    };
    for (auto& b : bad) {
        SCOPED_TRACE(b.key + "|" + b.value);
        EXPECT_FALSE(WritePrivateProfileString(b.section, b.key, b.value, kIni));
        EXPECT_EQ(fileText(home), before);
    }
}

TEST(Profile, UnwritableFileReportsFailureAndKeepsOldFile) {
    TempHome home;
    // A folder missing: no file can be made there.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", (home.path() / "no/dir/x.ini").string()));
    // An unreadable file is never overwritten with a fresh one.
    if (::geteuid() != 0) {
        // Root can read a file whatever its permission bits say, so the refusal can only be
        // provoked as an ordinary user.
        putFile(home, "[A]\r\nkeep=1\r\n");
        std::filesystem::permissions(home.file(kIni), std::filesystem::perms::none);
        EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", kIni));
        // The rights are given back first, because the check below has to read the file itself.
        std::filesystem::permissions(home.file(kIni), std::filesystem::perms::owner_all);
        EXPECT_EQ(fileText(home), "[A]\r\nkeep=1\r\n");
    }
}

TEST(Profile, AReadErrorNeverLeadsToAWrite) {
    TempHome home;
    std::string ini = "[SYSTEM]\r\n";
    for (int i = 1; i <= 32; ++i)
        ini += "Key" + std::to_string(i) + "=" + std::to_string(i * 11) + "\r\n";
    putFile(home, ini);
    // The disk fails 120 bytes into the file: the keys behind that point read
    // as their defaults, and no write cuts the file short.
    filefaults::FailReadsAfter(home.file(kIni), 120);
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "Key30", "d", 256, kIni), "d");
    // Refused although the line of Key1 itself is readable: a write puts back the whole file, and
    // the part behind the fault would be lost. The same holds for adding a new section.
    EXPECT_FALSE(WritePrivateProfileString("SYSTEM", "Key1", "5", kIni));
    EXPECT_FALSE(WritePrivateProfileString("NEW", "Key", "5", kIni));
    filefaults::Clear();
    EXPECT_EQ(fileText(home), ini);

    // A folder in the file's place is neither read as empty nor replaced.
    std::filesystem::create_directory(home.file("Folder.INI"));
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", "Folder.INI"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Folder.INI")));
}

TEST(Profile, LinkedSettingsFileStaysALink) {
    TempHome home;
    putFile(home, "[A]\r\nx=1\r\n", "real.ini");
    std::filesystem::create_symlink(home.file("real.ini"), home.file(kIni));
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", kIni));
    // Renaming a new file onto the link's own name would replace the link and leave real.ini at
    // x=1, so the write has to go to the file the link points to.
    EXPECT_TRUE(std::filesystem::is_symlink(home.file(kIni)));
    EXPECT_EQ(fileText(home, "real.ini"), "[A]\r\nx=2\r\n");
}

// A write that fails for want of room or a readable file is told to the
// reporter with the file and the system's reason; a write refused for its
// texts is not a failure of the disk and is not told.
TEST(Profile, FailedWritesAreToldWithFileAndReason) {
    TempHome home;
    putFile(home, "[A]\r\nx=1\r\n");
    std::vector<std::pair<std::string, std::string>> told;
    // The previous reporter is kept and restored below, since the lambda refers to a local list
    // that is gone once the test ends.
    const auto before =
        SetWriteFailureReporter([&](const std::filesystem::path& f, const std::string& why) {
            told.emplace_back(f.filename().string(), why);
        });
    filefaults::FailWritesUnder(home.path());
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", kIni));
    filefaults::Clear();
    // A write reads the file first, so a read fault is enough to make it fail, and the reason told
    // is that of the read.
    filefaults::FailReadsAfter(home.file(kIni), 3);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "3", kIni));
    filefaults::Clear();
    EXPECT_FALSE(WritePrivateProfileString("A", "x=", "4", kIni));
    // Writing the value the key already has counts as success and tells the reporter nothing.
    EXPECT_TRUE(WritePrivateProfileString("A", "x", "1", kIni)); // already held
    SetWriteFailureReporter(before);
    // Of the four writes only the first two are told: the one without room and the one whose read
    // failed.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].first, kIni);
    EXPECT_NE(told[0].second.find("No space left on device"), std::string::npos) << told[0].second;
    EXPECT_EQ(told[1].first, kIni);
    EXPECT_NE(told[1].second.find("Input/output error"), std::string::npos) << told[1].second;
    EXPECT_EQ(fileText(home), "[A]\r\nx=1\r\n");
}
