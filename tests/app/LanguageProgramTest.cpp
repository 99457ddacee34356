// The language menu in the running program: after Traditional Chinese and a
// restart the menu captions and status texts taken from the catalogue read
// in Chinese and every glyph is drawn by an installed font (none falls back
// to the missing-glyph box); after Others and a restart a refusal of the
// image tools shows its text; English brings the English texts back.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>

#include "AppReach.h"
#include "DrawnText.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "platform/files/Files.h"
#include "resultdoc/frmEdit.h"
#include "shell/LoadTables.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

// Line `n` of a shipped language source.
std::string SourceLine(const char* file, int n) {
    const std::string text =
        platform::files::ReadWholeFile(std::filesystem::path(TAV_DATA_DIR) / file).value_or("");
    size_t start = 0;
    for (int i = 1; i < n && start != std::string::npos; ++i) {
        start = text.find("\r\n", start);
        if (start != std::string::npos) start += 2;
    }
    if (start == std::string::npos) return "<no line " + std::to_string(n) + ">";
    return text.substr(start, text.find("\r\n", start) - start);
}

bool HasHanCharacters(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

constexpr const char* kChineseFont = "AR PL UMing TW";

struct LanguageProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    // A language chosen from the System menu; the box confirming it.
    std::string ChooseLanguage(const char* item) {
        ui.shown.clear();
        ChooseMenuItem(Main(), Main().MenuItem(item));
        return ui.shown.empty() ? "<no box>" : ui.shown.back().text;
    }
    void Restart() {
        application.reset();
        ui.shown.clear();
        StartCalibrated();
    }
};

} // namespace

TEST_F(LanguageProgram, ChineseCaptionsAreDrawnInTheInstalledFontAndOthersFillEveryBox) {
    StartCalibrated();
    EXPECT_EQ(ChooseLanguage("mnuTriChinese"), SourceLine("VEMOC.MSG", 917));
    // The catalogue reads Chinese at once; the windows change at the restart.
    EXPECT_EQ(shell::GetMsgText(917), SourceLine("VEMOC.MSG", 917));
    Restart();

    // The font message 2 names is installed, and the windows take it.
    ASSERT_EQ(shell::GetMsgText(2), kChineseFont);
    EXPECT_EQ(QFontInfo(QFont(kChineseFont)).family(), kChineseFont);
    // Han characters come from it; Latin letters and digits keep the
    // desktop's sans family instead of the Chinese font's own small serif ones.
    ASSERT_NE(ResultDocumentOf(*application), nullptr);
    for (const QFont& font : {Main().statusBar()->font(), MeasuringWindowOf(*application)->font(),
                              ResultDocumentOf(*application)->tvOutLine->font()}) {
        EXPECT_TRUE(font.families().contains(kChineseFont))
            << font.families().join(",").toStdString();
        const DrawnText han = Draw(QString::fromUtf8("\xe5\x9c\x93"), font);
        EXPECT_EQ(han.families, QStringList{kChineseFont});
        const DrawnText latin = Draw("X = 12.3456 mm", font);
        EXPECT_EQ(latin.missing, 0);
        EXPECT_FALSE(latin.families.contains(kChineseFont))
            << latin.families.join(",").toStdString();
    }

    // Menu captions from the catalogue: Chinese, every glyph drawn.
    int captions = 0;
    for (auto table : {shell::ImageMenuCaptions(), shell::MarkMenuCaptions()})
        for (const shell::KeyedMessage& m : table) {
            QAction* item = Main().MenuItem(m.name);
            ASSERT_NE(item, nullptr) << m.name;
            const std::string want = SourceLine("VEMOC.MSG", m.message);
            EXPECT_EQ(item->text().toStdString(), want) << m.name;
            EXPECT_TRUE(HasHanCharacters(item->text())) << m.name;
            const DrawnText d = Draw(item->text(), Main().menuBar()->font());
            EXPECT_EQ(d.missing, 0) << m.name;
            ++captions;
        }
    EXPECT_GT(captions, 30);
    // Status texts from the catalogue, in the status bar's font.
    for (const shell::KeyedMessage& p : shell::StatusLoadMessages()) {
        const std::string text = AppReach::StatusBar(*application).Get_StatusBar(p.name);
        EXPECT_EQ(text, SourceLine("VEMOC.MSG", p.message)) << p.name;
        const DrawnText d = Draw(QString::fromStdString(text), Main().statusBar()->font());
        EXPECT_EQ(d.missing, 0) << p.name;
        EXPECT_TRUE(d.families.contains(kChineseFont)) << p.name;
    }
    EXPECT_TRUE(HasHanCharacters(
        QString::fromStdString(AppReach::StatusBar(*application).Get_StatusBar("RUN"))));

    // Others: English texts, none empty. A calculation with no tool drawn
    // says so.
    EXPECT_EQ(ChooseLanguage("mnuLangOthers"), SourceLine("VEMOJ.MSG", 917));
    Restart();
    QuickClick(20); // the box tool, not drawn
    QuickClick(37);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, SourceLine("VEMOJ.MSG", 1506));
    EXPECT_FALSE(ui.shown.back().text.empty());

    EXPECT_EQ(ChooseLanguage("mnuLangEnglish"), SourceLine("VEMOE.MSG", 917));
    Restart();
    EXPECT_EQ(Main().MenuItem("mnu_ZeroSet")->text().toStdString(), SourceLine("VEMOE.MSG", 1371));
}
