#include <gtest/gtest.h>

#include <fstream>

#include "TempHome.h"
#include "optics/ToolButtonEditor.h"
#include "shell/AccessCode.h"

using shell::AccessKey;

TEST(AccessCode, ShippedCodesUpperCasedNotTrimmed) {
    TempHome home;
    struct Case {
        const char* entry;
        AccessKey key;
        bool matches;
    } cases[] = {
        {"PLUX", AccessKey::Code, true},   {"plux", AccessKey::Code, true},
        {"PlUx", AccessKey::Code, true},   {" PLUX", AccessKey::Code, false},
        {"PLUX ", AccessKey::Code, false}, {"", AccessKey::Code, false},
        {"ZEBO", AccessKey::Code, false},  {"zebo", AccessKey::Low, true},
        {"PLUX", AccessKey::Low, false},   {"PLU", AccessKey::Code, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::AccessCodeMatches(c.entry, c.key, "Tav25D.INI"), c.matches)
            << '"' << c.entry << '"';
    // No code is stored in the clear.
    EXPECT_EQ(shell::DefaultAccessCodeHash(AccessKey::Code).find("PLUX"), std::string::npos);
}

TEST(AccessCode, CodesOfTheSettingsFileReplaceTheShippedOnes) {
    TempHome home;
    // "Secret 7" as tools/access_code_hash.py stores it, salted with "salt of this machine".
    const std::string own = "pbkdf2-sha256$1000$73616c74206f662074686973206d616368696e65$"
                            "5d16215653875a315a2ee194936136b63327fabee2b8865534a2bac4c5393e86";
    std::ofstream(home.file("Tav25D.INI"))
        << "[SYSTEM]\nAccessCode=" << own << "\nAccessCodeLow=PLUX\n";
    EXPECT_TRUE(shell::AccessCodeMatches("secret 7", AccessKey::Code, "Tav25D.INI"));
    EXPECT_FALSE(shell::AccessCodeMatches("PLUX", AccessKey::Code, "Tav25D.INI"));
    // A value that is no hash of this form opens nothing, not even as typed.
    EXPECT_FALSE(shell::AccessCodeMatches("PLUX", AccessKey::Low, "Tav25D.INI"));
    EXPECT_FALSE(shell::AccessCodeMatches("ZEBO", AccessKey::Low, "Tav25D.INI"));
}

// The tool-button editor's codes: the full view on the second code for every
// tool button; the reduced view on an empty entry, or on the first code for
// the line tool and buttons 40 and 41.
TEST(AccessCode, ToolButtonEditorViews) {
    TempHome home;
    using optics::EditorView;
    struct Case {
        int button;
        const char* entry;
        EditorView view;
    } cases[] = {
        {20, "", EditorView::Reduced},      {20, "zebo", EditorView::Full},
        {20, "plux", EditorView::Refused},  {20, " ", EditorView::Refused},
        {39, "", EditorView::Reduced},      {30, "", EditorView::None},
        {30, "plux", EditorView::Reduced},  {30, "ZEBO", EditorView::Full},
        {41, " PLUX", EditorView::Refused}, {40, "x", EditorView::Refused},
        {26, "ZEBO", EditorView::None}, // no edge settings
    };
    for (const Case& c : cases)
        EXPECT_EQ(optics::ToolButtonEditorView(c.button, c.entry, "Tav25D.INI"), c.view)
            << c.button << " \"" << c.entry << '"';
    const int types[][2] = {{20, 2}, {21, 2}, {22, 3}, {23, 4}, {24, 4}, {25, 5}, {30, 1}, {31, 2},
                            {32, 2}, {33, 3}, {34, 4}, {35, 4}, {39, 2}, {40, 4}, {41, 2}, {38, 0}};
    for (const auto& t : types)
        EXPECT_EQ(optics::EdgeSetToolTypeOf(t[0]), t[1]) << t[0];
}
