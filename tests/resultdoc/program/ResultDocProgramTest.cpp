// The result document in the running program, driven through its toolbar,
// the node menu, the file, font, colour and print dialogs, with the shipped
// settings and catalogue: three probed bores removed and restored, saved,
// opened and exported, restyled, selected and copied, printed to PDF; the
// new-drawing question; the result display window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <regex>

#include "AppReach.h"
#include "FileFaults.h"
#include "KeyinHand.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "PdfText.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "ResultDocReach.h"
#include "ResultFileCuts.h"
#include "ResultToolHand.h"
#include "app/ReportLink.h"
#include "dialogs/Form10.h"
#include "dialogs/frmVEMEASU.h"
#include "keyin/KeyinTable.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "resultdoc/EditDialogs.h"
#include "resultdoc/ResultFile.h"
#include "resultdoc/ResultText.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

using resultdoc::frmEdit;

struct ResultDocProgram : ProgramFixture {
    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    frmEdit& Edit() { return *ResultDocumentOf(*application); }
    resultdoc::ResultDocState& Doc() { return AppReach::Reports(*application).Document(); }
    std::string Msg(int16_t n) { return shell::GetMsgText(n); }

    // A bore on the simulated part probed with the circle command at depth z.
    void ProbeBore(double x, double y, double z) {
        const Vec3 c{x, y, z};
        ProbeFromMenu("mPRG141",
                      {{c, {1, 0, 0}}, {c, {0, 1, 0}}, {c, {-1, 0, 0}}, {c, {0, -1, 0}}});
    }
    void ThreeBores() {
        ProbeBore(100, 80, -5); // bore1, 20 across
        ProbeBore(180, 70, -5); // bore2, 12 across
        ProbeBore(155, 14, -3); // the ring gauge's bore, 5 across
    }
    // A toolbar button of the result window, clicked with the mouse.
    void Tool(const char* key) { ClickResultTool(Edit(), key); }
    void ClickNode(int index) {
        QTreeWidget* tree = Edit().tvOutLine;
        QTreeWidgetItem* item = tree->topLevelItem(index);
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
    }
    std::vector<std::string> NodeNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Edit().tvOutLine->topLevelItemCount(); ++i)
            names.push_back(Edit().tvOutLine->topLevelItem(i)->text(0).toStdString());
        return names;
    }
    // The file dialog of the result window answered with `file`, as a
    // person types the name and presses Enter.
    void WithFile(const std::filesystem::path& file, const char* key) {
        const auto hand = AnswerShown<QFileDialog>([file](QFileDialog& d) {
            if (d.objectName() != "cmDialog") return;
            d.selectFile(QString::fromStdString(file.string()));
            static_cast<QDialog&>(d).accept();
        });
        Tool(key);
    }
    // Format > Font for print font 3, answered with a font of `points`
    // points; `whileOpen` sees the format window before its OK.
    void ChooseFont(int points, const std::function<void(resultdoc::frmFormat&)>& whileOpen = {}) {
        const auto hand = AnswerShown<QFontDialog>([points](QFontDialog& d) {
            QFont f = d.currentFont();
            f.setPointSize(points);
            d.setCurrentFont(f);
            static_cast<QDialog&>(d).accept();
        });
        Tool("tlbtnFont");
        resultdoc::frmFormat* format = Edit().Format;
        if (whileOpen) whileOpen(*format);
        QTest::mouseClick(format->optFont[3], Qt::LeftButton);
        QTest::mouseClick(format->cmdOK, Qt::LeftButton);
    }
    // Format > Colour for the background, answered with `colour`.
    void ChooseBackground(const QColor& colour) {
        const auto hand = AnswerShown<QColorDialog>([colour](QColorDialog& d) {
            d.setCurrentColor(colour);
            static_cast<QDialog&>(d).accept();
        });
        Tool("tlbtnColor");
        QTest::mouseClick(Edit().Format->OptColour[1], Qt::LeftButton);
        QTest::mouseClick(Edit().Format->cmdOK, Qt::LeftButton);
    }
    std::string Bytes(const std::filesystem::path& file) {
        return platform::files::ReadWholeFile(file).value_or("<none>");
    }
    // The next measure number, typed on the measuring window's keypad.
    void SetMeasuNo(int no) {
        const auto hand = AnswerShown<dialogs::Form10>([no](dialogs::Form10& keypad) {
            keypad.Text1->setText(QString::number(no));
            keypad.Command1->click();
        });
        QTest::mouseClick(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D22"),
                          Qt::LeftButton);
        ASSERT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), no);
    }
    // The measure numbers of the outline's blocks, from their names.
    std::vector<int> NodeNumbers() {
        std::vector<int> numbers;
        for (const std::string& name : NodeNames()) {
            int no = 0;
            EXPECT_EQ(std::sscanf(name.c_str(), "No. %d ", &no), 1) << name;
            numbers.push_back(no);
        }
        return numbers;
    }
};

} // namespace

TEST_F(ResultDocProgram, ThreeBoresRemovedRestoredSavedOpenedAndExported) {
    ShowFrame();
    ThreeBores();
    ASSERT_EQ(Edit().tvOutLine->topLevelItemCount(), 3);
    const std::vector<std::string> names = NodeNames();
    // The diameters the report wrote are the bores' true ones.
    const std::regex dia(R"((?:^|\n)D\s*=\s*(-?[0-9.]+))");
    const double truth[] = {20, 12, 5};
    for (int i = 0; i < 3; ++i) {
        const int16_t no = Doc().ResultTextNos[static_cast<size_t>(i + 1)];
        std::smatch m;
        const std::string detail = Doc().Record(no).DetailText;
        ASSERT_TRUE(std::regex_search(detail, m, dia)) << detail;
        EXPECT_NEAR(std::stod(m[1]), truth[i], 5e-3) << detail;
    }

    // The second block removed, restored in its place, removed again, restored.
    ClickNode(1);
    Tool("tlbtnDelNode");
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{names[0], names[2]}));
    EXPECT_EQ(Doc().plModified, -1);
    Tool("tlbtnUndoNode");
    EXPECT_EQ(NodeNames(), names);
    Tool("tlbtnRedoNode");
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{names[0], names[2]}));
    Tool("tlbtnUndoNode");
    EXPECT_EQ(NodeNames(), names);
    EXPECT_NE(Doc().Record(2).DetailText.find("D ="), std::string::npos); // came back whole

    // Save, New, Open: the same document.
    const auto folder = platform::files::ProgramFolder();
    WithFile(folder / "a.tav", "tlbtnSave");
    EXPECT_EQ(Doc().plModified, 0);
    const std::string saved = Bytes(folder / "a.tav");
    EXPECT_EQ(saved, resultdoc::ResultFileText(Doc()));
    Tool("tlbtnNew");
    EXPECT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
    WithFile(folder / "a.tav", "tlbtnOpen");
    EXPECT_EQ(NodeNames(), names);
    // The same blocks and texts, read back byte for byte (the blank line
    // between blocks included).
    ASSERT_NE(saved.find("#%%\r\n"), std::string::npos) << saved;
    EXPECT_EQ(resultdoc::ResultFileText(Doc()), saved);
    EXPECT_TRUE(Edit().windowTitle().endsWith("a.tav"));

    // Saved, reopened and saved again: the same bytes.
    WithFile(folder / "b.tav", "tlbtnSave");
    WithFile(folder / "b.tav", "tlbtnOpen");
    WithFile(folder / "c.tav", "tlbtnSave");
    EXPECT_EQ(Bytes(folder / "b.tav"), Bytes(folder / "c.tav"));

    // The same file without the line end after its last end tag: its last
    // line was cut, which the box says naming it; the document stays.
    const std::string whole = Bytes(folder / "c.tav");
    ASSERT_EQ(whole.substr(whole.size() - 5), "#@@\r\n");
    ASSERT_TRUE(platform::files::ReplaceFile(folder / "e.tav", whole.substr(0, whole.size() - 2)));
    const size_t boxes = ui.shown.size();
    WithFile(folder / "e.tav", "tlbtnOpen");
    ASSERT_EQ(ui.shown.size(), boxes + 1);
    const auto lastLine = std::count(whole.begin(), whole.end(), '\n');
    EXPECT_NE(ui.shown.back().text.find((folder / "e.tav").string() + ":" +
                                        std::to_string(lastLine) + ": " +
                                        Msg(resultdoc::kMsgCutOff)),
              std::string::npos)
        << ui.shown.back().text;
    EXPECT_EQ(NodeNames(), names);
    EXPECT_EQ(resultdoc::ResultFileText(Doc()), whole);
    EXPECT_FALSE(Edit().windowTitle().endsWith("e.tav"));

    // "Save" as a .txt: the text "Copy Node" puts on the clipboard, and CR LF.
    application->MainWindow()->MenuItem("mnucpnd")->trigger();
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_FALSE(copied.empty());
    EXPECT_NE(copied.find(names[1]), std::string::npos);
    WithFile(folder / "d.txt", "tlbtnSave");
    EXPECT_EQ(Bytes(folder / "d.txt"), copied + "\r\n");
}

TEST_F(ResultDocProgram, DamagedFilesAreRefusedAndTheDocumentKept) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    const std::vector<std::string> names = NodeNames();
    const auto folder = platform::files::ProgramFolder();
    // One block's detail with more line ends than the document can count.
    std::string longDetail = "NNo. 1\r\n#**   \r\n#%%###\r\n";
    for (int i = 0; i <= 32767; ++i)
        longDetail += "#@@X=1\r\n";
    // One detail value holding more line breaks than a block can show.
    const std::string breaks =
        "NNo. 1\r\n#**   \r\n#%%###\r\n#@@X=1" + std::string(33000, '\r') + "Y=2\r\n#@@\r\n";
    struct File {
        const char* name;
        std::string bytes;
        int16_t why;
    } files[] = {
        {"cut.tav", "NNo. 1\r\n#**   \r\n#%%CIR", resultdoc::kMsgCutOff},
        {"tag.tav", "NNo. 1\r\n#**   \r\n#!!odd\r\n", resultdoc::kMsgUnknownLine},
        {"empty.tav", "", resultdoc::kMsgEmptyFile},
        {"long.tav", longDetail, resultdoc::kMsgFileTooLong},
        {"breaks.tav", breaks, resultdoc::kMsgFileTooLong},
    };
    const QString title = Edit().windowTitle();
    const std::string kept = resultdoc::ResultFileText(Doc());
    for (const File& f : files) {
        ASSERT_TRUE(platform::files::ReplaceFile(folder / f.name, f.bytes));
        ui.answers.push_back(platform::vbNo); // the changed document is not saved first
        const size_t boxes = ui.shown.size();
        WithFile(folder / f.name, "tlbtnOpen");
        ASSERT_EQ(ui.shown.size(), boxes + 2) << f.name;
        const std::string& refusal = ui.shown.back().text;
        EXPECT_EQ(refusal.rfind(Msg(1628), 0), 0u) << refusal;
        EXPECT_NE(refusal.find(f.name), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(Msg(f.why)), std::string::npos) << refusal;
        // Title, outline and document stay those of the document kept.
        EXPECT_EQ(Edit().windowTitle(), title) << f.name;
        EXPECT_EQ(NodeNames(), names) << f.name;
        EXPECT_EQ(resultdoc::ResultFileText(Doc()), kept) << f.name;
        EXPECT_EQ(Doc().plModified, -1);
    }
    EXPECT_FALSE(Msg(resultdoc::kMsgEmptyFile).empty());
}

// The three bores saved, then the file as a failed copy or another system
// leaves it: cut inside the last block's X value ("X = 3" of "X = 30..."),
// or at the end of that line, the later lines gone, it is refused naming the
// file and the line; with its lines ended by LF alone or CR alone, by both
// kinds, or after a byte-order mark it opens whole and saves the same bytes
// the program wrote.
TEST_F(ResultDocProgram, ACutFileIsRefusedWithItsLineAndOtherLineEndsOpenWhole) {
    ShowFrame();
    ThreeBores();
    const std::vector<std::string> names = NodeNames();
    const auto folder = platform::files::ProgramFolder();
    WithFile(folder / "day.tav", "tlbtnSave");
    const std::string saved = Bytes(folder / "day.tav");
    // The last block's X value cut after its first digit.
    const size_t lastBlock = saved.rfind("\r\nN");
    const size_t at = saved.find("#@@X", lastBlock);
    ASSERT_NE(at, std::string::npos) << saved;
    std::smatch value;
    const std::string fromX = saved.substr(at);
    ASSERT_TRUE(std::regex_search(fromX, value, std::regex("^#@@X\\s*=\\s*-?[0-9]")));
    const std::string inValue = saved.substr(0, at + static_cast<size_t>(value.length(0)));
    const std::string atLineEnd = saved.substr(0, saved.find("\r\n", at) + 2);
    Tool("tlbtnNew");
    const size_t boxes = ui.shown.size();
    for (const std::string& cut : {inValue, atLineEnd}) {
        const auto line = std::count(cut.begin(), cut.end() - 1, '\n') + 1; // the X line
        ASSERT_TRUE(platform::files::ReplaceFile(folder / "cut.tav", cut));
        const size_t before = ui.shown.size();
        WithFile(folder / "cut.tav", "tlbtnOpen");
        ASSERT_EQ(ui.shown.size(), before + 1);
        const std::string& refusal = ui.shown.back().text;
        EXPECT_EQ(refusal.rfind(Msg(1628), 0), 0u) << refusal;
        EXPECT_NE(refusal.find((folder / "cut.tav").string() + ":" + std::to_string(line) + ": " +
                               Msg(resultdoc::kMsgCutOff)),
                  std::string::npos)
            << refusal;
        EXPECT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
    }

    std::string mixed = saved; // every other line end an LF alone
    for (size_t p = mixed.find("\r\n"), n = 0; p != std::string::npos;
         p = mixed.find("\r\n", p + 1), ++n)
        if (n % 2 == 1) mixed.erase(p, 1);
    const struct {
        const char* name;
        std::string bytes;
    } copies[] = {{"lf.tav", std::regex_replace(saved, std::regex("\r\n"), "\n")},
                  {"cr.tav", std::regex_replace(saved, std::regex("\r\n"), "\r")},
                  {"mixed.tav", mixed},
                  {"bom.tav", "\xEF\xBB\xBF" + saved}};
    for (const auto& c : copies) {
        const std::string& bytes = c.bytes;
        ASSERT_TRUE(platform::files::ReplaceFile(folder / c.name, bytes));
        Tool("tlbtnNew");
        WithFile(folder / c.name, "tlbtnOpen");
        EXPECT_EQ(ui.shown.size(), boxes + 2) << c.name << ": " << ui.shown.back().text;
        EXPECT_EQ(NodeNames(), names) << c.name;
        EXPECT_TRUE(Edit().windowTitle().endsWith(c.name));
        EXPECT_EQ(resultdoc::ResultFileText(Doc()), saved) << c.name;
        const std::string again = std::string("again-") + c.name;
        WithFile(folder / again, "tlbtnSave");
        EXPECT_EQ(Bytes(folder / again), saved) << c.name;
    }
}

// The program's own document of seven blocks (two bores, a typed point, a
// line, a typed circle, a plane and a point; a bore removed after the
// first), saved
// and cut at every byte: every cut its layout tells is refused naming its
// line, every other one is a place the README lists (right after a heading,
// inside a block's text lines before its marker other than a key-in's,
// after a block's last line, after an empty detail line) and opens as the
// blocks before it. Through the window: a cut inside the first block, one
// inside the typed point's lines, one after a block; the file in UTF-16 is
// refused as such, with CR alone (the last line ended by CR LF) it opens.
TEST_F(ResultDocProgram, ACutDocumentIsRefusedNamingItsLineWhereverItsLayoutTellsIt) {
    ShowFrame();
    auto typed = [this](const char* item, const std::vector<const char*>& texts) {
        KeyInElement(
            [this, item] {
                ChooseMenuItem(*application->MainWindow(),
                               application->MainWindow()->MenuItem(item));
            },
            texts);
    };
    ProbeBore(100, 80, -5);
    ProbeBore(180, 70, -5);
    typed("mPRG119", {"10", "20", "0"});
    ProbeBore(155, 14, -3);
    ProbeFromMenu("mPRG121", {{{70, 30, -10}, {0, 1, 0}}, {{140, 30, -10}, {0, 1, 0}}});
    typed("mPRG149", {"5", "6", "0", "0", "0", "1", "8"});
    ProbeFromMenu(
        "mPRG131",
        {{{60, 50, 5}, {0, 0, -1}}, {{200, 50, 5}, {0, 0, -1}}, {{60, 150, 5}, {0, 0, -1}}});
    ProbeFromMenu("mPRG111", {{{180, 140, 5}, {0, 0, -1}}});
    ClickNode(1);
    Tool("tlbtnDelNode");
    const std::vector<std::string> names = NodeNames();
    ASSERT_EQ(names.size(), 7u);
    const auto folder = platform::files::ProgramFolder();
    WithFile(folder / "seven.tav", "tlbtnSave");
    const std::string saved = Bytes(folder / "seven.tav");
    ASSERT_NE(saved.find("\r\n\r\n"), std::string::npos) << saved; // the removed bore
    std::vector<std::string> heads;
    for (const keyin::KeyinKind& kind : keyin::KeyinKinds())
        heads.push_back(Msg(kind.logMsg));
    const size_t typedPoint = saved.find("#%%" + Msg(570) + "\r\n");
    ASSERT_NE(typedPoint, std::string::npos) << saved;

    int told = 0, opened = 0;
    for (size_t p = 1; p < saved.size(); ++p) {
        const std::string cut = saved.substr(0, p);
        const int refused = resultcuts::RefusedAt(saved, "\r\n", p, heads);
        resultdoc::ResultFileRead read = resultdoc::ParseResultFile(cut, {}, heads);
        if (refused) {
            ++told;
            EXPECT_EQ(read.errorMessage, resultdoc::kMsgCutOff) << p << ": " << cut;
            EXPECT_EQ(read.errorLine, refused) << p << ": " << cut;
            continue;
        }
        ++opened;
        ASSERT_TRUE(read.ok()) << p << ": " << read.errorLine << "\n" << cut;
        // The blocks before the cut, saved again as the file up to it.
        resultdoc::ResultDocState part;
        resultdoc::InstallReadDocument(part, std::move(read.records));
        EXPECT_EQ(resultdoc::ResultFileText(part), cut) << p;
    }
    EXPECT_GT(told, opened);

    // Through the window, into a new document: each refusal names the
    // file and the line, and the document stays empty.
    Tool("tlbtnNew");
    const size_t firstDetail = saved.find("\r\n#@@") + 2;
    auto lines = [](const std::string& bytes) {
        return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    };
    const std::string first = saved.substr(0, saved.find("\r\n", firstDetail) + 2);
    const std::string typedCut = saved.substr(0, typedPoint + 3 + Msg(570).size() + 2);
    const struct {
        const char* name;
        std::string bytes;
        int line; // 0: opens
    } files[] = {
        {"first.tav", first, lines(first)},
        {"typed.tav", typedCut, lines(typedCut)},
        {"blocks.tav", saved.substr(0, saved.find("\r\nN", firstDetail) + 2), 0},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(platform::files::ReplaceFile(folder / f.name, f.bytes));
        const size_t before = ui.shown.size();
        WithFile(folder / f.name, "tlbtnOpen");
        if (f.line == 0) {
            EXPECT_EQ(ui.shown.size(), before);
            EXPECT_EQ(NodeNames(), std::vector<std::string>{names[0]});
            Tool("tlbtnNew");
            continue;
        }
        ASSERT_EQ(ui.shown.size(), before + 1);
        EXPECT_NE(ui.shown.back().text.find((folder / f.name).string() + ":" +
                                            std::to_string(f.line) + ": " +
                                            Msg(resultdoc::kMsgCutOff)),
                  std::string::npos)
            << ui.shown.back().text;
        EXPECT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
    }
    QString text = QString::fromStdString(saved);
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(
        platform::files::ReplaceFile(folder / "utf16.tav", "\xFF\xFE" + utf16.toStdString()));
    const size_t before = ui.shown.size();
    WithFile(folder / "utf16.tav", "tlbtnOpen");
    ASSERT_EQ(ui.shown.size(), before + 1);
    EXPECT_NE(ui.shown.back().text.find((folder / "utf16.tav").string() +
                                        " (UTF-16LE): " + Msg(resultdoc::kMsgUtf16File)),
              std::string::npos)
        << ui.shown.back().text;
    const std::string cr = std::regex_replace(saved, std::regex("\r\n"), "\r");
    ASSERT_TRUE(platform::files::ReplaceFile(folder / "cr.tav", cr + "\n"));
    WithFile(folder / "cr.tav", "tlbtnOpen");
    EXPECT_EQ(ui.shown.size(), before + 1) << ui.shown.back().text;
    EXPECT_EQ(NodeNames(), names);
    EXPECT_EQ(resultdoc::ResultFileText(Doc()), saved);
}

TEST_F(ResultDocProgram, ThousandsOfBlocksAreSavedAndOpenedUnchanged) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    // A long day's text blocks after the measurement, as the commands add
    // them while the window is closed; the window then shows them.
    const int16_t quiet = 0;
    for (int b = 1; b <= 1100; ++b) {
        resultdoc::TextDecaler::AddResultText(Doc(), nullptr, 0, "Probe " + std::to_string(b),
                                              quiet);
        resultdoc::TextDecaler::AddResultText(Doc(), nullptr, Doc().CurResultTextNo,
                                              "X = " + std::to_string(b), quiet);
    }
    Edit().ChangeINTolOFF();
    struct Block {
        std::string name, detail;
        std::vector<std::string> lines;
    };
    auto blocks = [this] {
        std::vector<Block> out;
        for (int16_t no : Doc().DocOrder) {
            const resultdoc::ResultRecord& r = Doc().Record(no);
            if (r.OwnerSlot < 1) continue;
            // A file keeps no blanks at the ends of lines.
            Block b{r.Name, std::regex_replace(r.DetailText, std::regex(" +\r\n"), "\r\n"), {}};
            for (int j = 1; j <= r.LineCount; ++j)
                b.lines.push_back(platform::basic::RTrim(r.Lines[static_cast<size_t>(j)]));
            out.push_back(std::move(b));
        }
        return out;
    };
    const std::vector<Block> before = blocks();
    ASSERT_EQ(before.size(), 1101u);

    const auto folder = platform::files::ProgramFolder();
    WithFile(folder / "day.tav", "tlbtnSave");
    Tool("tlbtnNew");
    ASSERT_EQ(Doc().DocOrder.size(), 0u);
    const size_t boxes = ui.shown.size();
    WithFile(folder / "day.tav", "tlbtnOpen");
    EXPECT_EQ(ui.shown.size(), boxes); // opened without a word
    EXPECT_TRUE(Edit().windowTitle().endsWith("day.tav"));
    const std::vector<Block> after = blocks();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name) << i;
        EXPECT_EQ(after[i].lines, before[i].lines) << i;
        EXPECT_EQ(after[i].detail, before[i].detail) << i;
    }
    // Every block read has its node, in the file's order.
    ASSERT_EQ(Edit().tvOutLine->topLevelItemCount(), 1101);
}

// A day's result file of 4000 measured blocks, one of them with a CR alone
// inside a detail value: the window keeps answering while it opens (the
// event loop turns, a timer is served), shows every block, and Save As
// writes the same bytes again.
TEST_F(ResultDocProgram, FourThousandBlocksOpenWhileTheWindowAnswersAndSaveUnchanged) {
    ShowFrame();
    std::string file;
    for (int b = 1; b <= 4000; ++b) {
        const std::string x = std::to_string(b) + (b == 2500 ? ".0000\r(mm)" : ".0000");
        file += "NNo. " + std::to_string(b) + "    Circle\r\n#**   \r\n#%%CIRCLE\r\n#%%###\r\n" +
                "#$$D = 20.0012\t20.0000\t0.0100\t-0.0100\t0.0012\tOK\r\n" + "#$$X = " + x +
                "\t100.0000\t0.0100\t-0.0100\t0.0000\tNG\r\n#$$\r\n";
    }
    const auto folder = platform::files::ProgramFolder();
    ASSERT_TRUE(platform::files::ReplaceFile(folder / "day.tav", file));

    // Turns of the event loop seen while the open is under way.
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [this, &turns] {
        if (Edit().findChild<QWidget*>("ResultFileProgress")) ++turns;
    });
    beat.start(0);
    const size_t boxes = ui.shown.size();
    WithFile(folder / "day.tav", "tlbtnOpen");
    beat.stop();
    EXPECT_GT(turns, 0);
    EXPECT_EQ(ui.shown.size(), boxes); // opened without a word
    EXPECT_EQ(Edit().findChild<QWidget*>("ResultFileProgress"), nullptr);
    EXPECT_TRUE(Edit().windowTitle().endsWith("day.tav"));
    QTreeWidget* tree = Edit().tvOutLine;
    ASSERT_EQ(tree->topLevelItemCount(), 4000);
    for (int i : {0, 2499, 3999}) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        EXPECT_EQ(node->text(0).toStdString(), "No. " + std::to_string(i + 1) + "    Circle");
        EXPECT_TRUE(node->isExpanded()) << i;
        // The CR alone breaks its line on the screen, as a line end does.
        ASSERT_EQ(node->childCount(), i == 2499 ? 3 : 2) << i;
        EXPECT_EQ(node->child(node->childCount() - 1)->foreground(0).color(), QColor(255, 0, 0));
    }
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(3999));

    WithFile(folder / "again.tav", "tlbtnSaveAs");
    EXPECT_EQ(ui.shown.size(), boxes);
    EXPECT_EQ(Bytes(folder / "again.tav"), file);
}

// The event loop turns while a file is read, so a measurement may be
// reported meanwhile: it stays in the document and the file is not opened
// over it.
TEST_F(ResultDocProgram, AMeasurementReportedDuringAnOpenIsKept) {
    ShowFrame();
    std::string file;
    for (int b = 1; b <= 3000; ++b)
        file += "NNo. " + std::to_string(b) + "    Circle\r\n#**   \r\n#%%###\r\n#@@D=20\r\n";
    const auto folder = platform::files::ProgramFolder();
    ASSERT_TRUE(platform::files::ReplaceFile(folder / "day.tav", file));
    const QString title = Edit().windowTitle();
    bool reported = false;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [this, &reported] {
        if (reported || !Edit().findChild<QWidget*>("ResultFileProgress")) return;
        AppReach::Reports(*application).AddResultText("Measured meanwhile");
        reported = true;
    });
    beat.start(0);
    const size_t boxes = ui.shown.size();
    WithFile(folder / "day.tav", "tlbtnOpen");
    beat.stop();
    ASSERT_TRUE(reported);
    ASSERT_EQ(ui.shown.size(), boxes + 1);
    const std::string& refusal = ui.shown.back().text;
    EXPECT_EQ(refusal.rfind(Msg(1628), 0), 0u) << refusal;
    EXPECT_NE(refusal.find(Msg(resultdoc::kMsgReportedWhileRead)), std::string::npos) << refusal;
    EXPECT_EQ(Edit().windowTitle(), title);
    bool kept = false;
    for (const resultdoc::ResultRecord& record : Doc().ResultRecords)
        for (const std::string& line : record.Lines)
            kept = kept || line.find("Measured meanwhile") != std::string::npos;
    EXPECT_TRUE(kept);
    EXPECT_LT(Edit().tvOutLine->topLevelItemCount(), 3000);
    EXPECT_EQ(Doc().plModified, -1);
}

TEST_F(ResultDocProgram, SaveAsWritesWhatOpenReadsForEachType) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    ProbeBore(180, 70, -5);
    const std::vector<std::string> names = NodeNames();
    const auto folder = platform::files::ProgramFolder();
    QStringList offered;
    // The operator types a name without extension and picks the type: the
    // type adds its extension.
    struct Type {
        int index;
        const char* name;
        const char* file;
    } types[] = {{0, "saved", "saved.tav"}, {1, "kept", "kept.txt"}};
    for (const Type& t : types) {
        const std::string lines = resultdoc::ResultFileText(Doc());
        {
            const auto hand = AnswerShown<QFileDialog>([&offered, t](QFileDialog& d) {
                if (d.objectName() != "cmDialog") return;
                offered = d.nameFilters();
                auto* combo = d.findChild<QComboBox*>("fileTypeCombo");
                auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                if (!combo || !edit) return;
                for (int i = combo->currentIndex(); i < t.index; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
                edit->clear();
                QTest::keyClicks(edit, t.name);
                static_cast<QDialog&>(d).accept();
            });
            Tool("tlbtnSaveAs");
        }
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_TRUE(offered.front().startsWith("Result File")) << offered.join(";").toStdString();
        ASSERT_TRUE(std::filesystem::exists(folder / t.file)) << t.file;
        EXPECT_EQ(Bytes(folder / t.file), lines) << t.file;

        Tool("tlbtnNew");
        ASSERT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
        const size_t boxes = ui.shown.size();
        WithFile(folder / t.file, "tlbtnOpen");
        EXPECT_EQ(ui.shown.size(), boxes) << t.file; // opened without a word
        EXPECT_EQ(NodeNames(), names) << t.file;
        EXPECT_TRUE(Edit().windowTitle().endsWith(t.file));
    }
}

TEST_F(ResultDocProgram, EachPrintWithoutAPrinterIsKept) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    const auto folder = platform::files::ProgramFolder();
    auto printed = [&folder] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("ResultPrint", 0) == 0 && e.path().extension() == ".pdf")
                files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    std::vector<std::string> told;
    for (const char* who : {"Ann", "Ben"}) {
        Tool("tlbtnPrint");
        resultdoc::frmPrint* dialog = Edit().PrintSetup;
        ASSERT_TRUE(dialog && dialog->isVisible())
            << (ui.shown.empty() ? std::string() : ui.shown.back().text);
        dialog->NameText->clear();
        QTest::keyClicks(dialog->NameText, who);
        QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
        told.push_back(ui.shown.back().text);
        // The closed dialog goes, as it does before the operator's next click.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const std::vector<std::string> files = printed();
    ASSERT_EQ(files.size(), 2u);
    // Each print is its own file, and the operator is told which.
    const std::string first = PdfText(folder / files[0]);
    const std::string second = PdfText(folder / files[1]);
    EXPECT_NE(first.find("Ann") == std::string::npos, second.find("Ann") == std::string::npos);
    EXPECT_NE(first.find("Ben") == std::string::npos, second.find("Ben") == std::string::npos);
    EXPECT_NE(told[0], told[1]);
    for (const std::string& t : told)
        EXPECT_NE(t.find("ResultPrint"), std::string::npos) << t;
    EXPECT_TRUE(told[0].find(files[0]) != std::string::npos ||
                told[0].find(files[1]) != std::string::npos)
        << told[0];
}

TEST_F(ResultDocProgram, TwoTabsInARowGiveNoEmptyToleranceCell) {
    ShowFrame();
    const auto folder = platform::files::ProgramFolder();
    ASSERT_TRUE(platform::files::ReplaceFile(
        folder / "tabs.tav", "NNo. 1    Circle\r\n#**   \r\n#%%Circle\r\n#%%###\r\n"
                             "#$$D = 20.0012\t\t20.0000\t0.0100\t-0.0100\t0.0012\tOK\r\n#$$\r\n"));
    WithFile(folder / "tabs.tav", "tlbtnOpen");
    ASSERT_EQ(NodeNames().size(), 1u);
    Edit().cmbViewType->setCurrentIndex(2); // "Tolerance On"
    std::vector<std::string> texts;
    for (const resultdoc::DrawOp& op : ResultDocReach::LastPage(Edit()).ops)
        if (op.kind == resultdoc::DrawOp::Kind::Text && op.font == 3) texts.push_back(op.text);
    // The row: label, measured value, nominal, upper, lower, deviation, judgement.
    EXPECT_EQ(texts, (std::vector<std::string>{"D =", "20.0012", "20.0000", "0.0100", "-0.0100",
                                               "0.0012", "OK"}));
}

TEST_F(ResultDocProgram, NewDrawingAsksAboutUnsavedResults) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    ui.answers.push_back(platform::vbCancel);
    application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, Msg(1445) + "\r\n");
    EXPECT_EQ(Edit().tvOutLine->topLevelItemCount(), 1);       // document kept
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 2); // and the drawing
    ui.answers.push_back(platform::vbNo);
    application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
    EXPECT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
    // Nothing unsaved: no question.
    const size_t boxes = ui.shown.size();
    application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
    EXPECT_EQ(ui.shown.size(), boxes);
}

// Exit unloads the window, frame and all; the window menu brings it back with
// the blocks measured meanwhile.
TEST_F(ResultDocProgram, ExitUnloadsTheWindowAndTheMenuBringsItBack) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    const std::vector<std::string> names = NodeNames();
    QMdiArea* area = application->MainWindow()->MdiArea();
    const auto frames = area->subWindowList().size();
    Tool("tlbtnExit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ResultDocumentOf(*application), nullptr);
    EXPECT_EQ(area->subWindowList().size(), frames - 1);
    ProbeBore(180, 70, -5);
    application->MainWindow()->MenuItem("mnuEditShow")->trigger();
    ASSERT_NE(ResultDocumentOf(*application), nullptr);
    ASSERT_EQ(NodeNames().size(), 2u);
    EXPECT_EQ(NodeNames()[0], names[0]);
}

TEST_F(ResultDocProgram, FontAndColourChangeTheViewAndComeBackAfterARestart) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    const int32_t lineBefore = ResultDocReach::LastPage(Edit()).DrawnLineYs.at(2) -
                               ResultDocReach::LastPage(Edit()).DrawnLineYs.at(1);
    ChooseFont(20, [](resultdoc::frmFormat& format) {
        ASSERT_TRUE(format.isVisible());
        EXPECT_FALSE(format.FrameColor->isEnabled());
    });
    EXPECT_EQ(Edit().ftSize[3], 20.0f);
    // Only the size was chosen: the font stays upright and regular.
    EXPECT_EQ(Edit().ftItalic[3], 0);
    EXPECT_EQ(Edit().ftBold[3], 0);
    EXPECT_EQ(Edit().hFont[3].pixelSize(), 27); // 20 points at 15 twips a pixel
    EXPECT_GT(ResultDocReach::LastPage(Edit()).DrawnLineYs.at(2) -
                  ResultDocReach::LastPage(Edit()).DrawnLineYs.at(1),
              lineBefore);
    ChooseBackground(QColor(0, 0, 255));
    const QImage surface = ResultDocReach::Surface(Edit());
    EXPECT_EQ(surface.pixelColor(surface.width() - 1, surface.height() - 1), QColor(0, 0, 255));

    // The next start reads them back.
    application.reset();
    application = std::make_unique<app::Application>(ui);
    StartMainWindow(*application);
    MeasuringWindowOf(*application)->SetPolling(false);
    EXPECT_EQ(Edit().hColor[1], 0xFF0000u); // blue, red in the low byte
    EXPECT_EQ(Edit().ftSize[3], 20.0f);
    EXPECT_EQ(Edit().hFont[3].pixelSize(), 27);
}

// With no room left in the home folder, a font or colour chosen for the
// result window is told once naming the settings file, and the window goes
// on showing what the file holds; with room again the same choice holds.
TEST_F(ResultDocProgram, FontAndColourOnAFullHomeStayAsStored) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    const uint32_t colour = Edit().hColor[1];
    const float size = Edit().ftSize[3];
    const int pixels = Edit().hFont[3].pixelSize();
    const std::string told = shell::GetMsgText(1600) + "\n" + home.file("Tav25D.INI").string();
    auto chooseFont = [this] { ChooseFont(20); };
    auto chooseColour = [this] { ChooseBackground(QColor(0, 0, 255)); };
    struct Unarm {
        ~Unarm() { filefaults::Clear(); }
    } unarm;
    filefaults::FailWritesUnder(home.file("Tav25D.INI").parent_path());
    for (const auto& choose :
         {std::function<void()>(chooseFont), std::function<void()>(chooseColour)}) {
        ui.shown.clear();
        choose();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text.rfind(told, 0), 0u) << ui.shown[0].text;
        EXPECT_NE(ui.shown[0].text.find("No space left on device"), std::string::npos);
    }
    filefaults::Clear();
    EXPECT_EQ(Edit().hColor[1], colour);
    EXPECT_EQ(Edit().ftSize[3], size);
    EXPECT_EQ(Edit().hFont[3].pixelSize(), pixels);
    EXPECT_EQ(Edit().palette().color(QPalette::Window), resultdoc::frmEdit::ColorOf(colour));
    const QImage surface = ResultDocReach::Surface(Edit());
    EXPECT_NE(surface.pixelColor(surface.width() - 1, surface.height() - 1), QColor(0, 0, 255));

    ui.shown.clear();
    chooseFont();
    chooseColour();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(Edit().ftSize[3], 20.0f);
    EXPECT_EQ(Edit().hColor[1], 0xFF0000u);
}

TEST_F(ResultDocProgram, SelectedLinesAreCopiedAndWideTablesScroll) {
    ShowFrame();
    ThreeBores();
    frmEdit& edit = Edit();
    // Narrow, so that a grid row is wider than the text panel.
    if (QWidget* sub = edit.parentWidget()) sub->resize(380, 360);
    QCoreApplication::processEvents();
    ClickNode(0); // the first block at the top of the text
    QWidget* panel = edit.picText;
    const auto ys = ResultDocReach::LastPage(edit).DrawnLineYs;
    ASSERT_GT(ys.size(), 4u);
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, ys[1] - 1));
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, ys[3] - 1),
                     panel->mapToGlobal(QPointF(5, ys[3] - 1)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &drag);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, ys[3] - 1));
    // The band of lines 2 and 3 is inverted on the white page.
    EXPECT_EQ(
        ResultDocReach::Surface(edit).pixelColor(ResultDocReach::Surface(edit).width() - 2, ys[2]),
        QColor(5, 5, 5));
    Tool("tlbtnCopy");
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    const std::string expected =
        resultdoc::SelectionText(Doc(), 1, edit.SelStartLine, edit.SelEndLine);
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 2);

    ASSERT_GT(edit.hscEdit->maximum(), 0);
    const QImage before = panel->grab().toImage();
    QTest::mouseClick(edit.hscEdit, Qt::LeftButton, {},
                      QPoint(edit.hscEdit->width() - 4, edit.hscEdit->height() / 2));
    EXPECT_GT(edit.hscEdit->value(), 0);
    EXPECT_NE(panel->grab().toImage(), before);
}

TEST_F(ResultDocProgram, PrintsTwoGreyCopiesOfTheToleranceOnView) {
    ShowFrame();
    ThreeBores();
    Edit().cmbViewType->setCurrentIndex(2); // "Tolerance On"
    Tool("tlbtnPrint");
    resultdoc::frmPrint* dialog = Edit().PrintSetup;
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(dialog->cmdPreview->isEnabled());
    // The dialog's checks: no name, a bad margin, From above To.
    dialog->NameText->clear();
    QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
    EXPECT_EQ(ui.shown.back().text, Msg(1478));
    QTest::keyClicks(dialog->NameText, "Ann");
    dialog->txtPage[1]->setText("0,8");
    QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
    EXPECT_EQ(ui.shown.back().text, Msg(1479));
    dialog->txtPage[1]->setText("0.8");
    // The margin's arrows step by a tenth within 0 and the top's 4 cm.
    auto arrow = [dialog](const char* name) {
        auto* b = dialog->findChild<QToolButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        if (b) QTest::mouseClick(b, Qt::LeftButton);
    };
    arrow("UpDw1Down");
    EXPECT_EQ(dialog->txtPage[1]->text(), "0.7");
    arrow("UpDw1Up");
    EXPECT_EQ(dialog->txtPage[1]->text(), "0.8");
    dialog->txtPrint[1]->setText("5");
    dialog->txtPrint[2]->setText("3");
    QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
    EXPECT_EQ(ui.shown.back().text,
              " THE SCOPE TO PRINT IS INVALID OR THE COPIES VALUE IS INVALID");

    dialog->txtPrint[1]->setText("1");
    dialog->txtPrint[2]->setText("999");
    arrow("UpDwPrn3Up"); // copies 1 -> 2
    EXPECT_EQ(dialog->txtPrint[3]->text(), "2");
    QTest::keyClicks(dialog->NotesText, "Batch 7");
    dialog->ColorMode->setChecked(false); // the grey picture
    QTest::mouseClick(dialog->cmdOk, Qt::LeftButton);
    EXPECT_TRUE(!Edit().PrintSetup || !Edit().PrintSetup->isVisible()); // printed and closed
    EXPECT_TRUE(std::filesystem::exists(platform::files::ProgramFolder() / "corvaCtoM.bmp"));

    for (int copy = 1; copy <= 2; ++copy) {
        const std::string text = PdfText(frmEdit::PrintFile(copy));
        ASSERT_FALSE(text.empty()) << copy;
        EXPECT_NE(text.find("Ann"), std::string::npos);
        EXPECT_NE(text.find("Batch 7"), std::string::npos);
        EXPECT_NE(text.find(platform::basic::Trim(Msg(1132))), std::string::npos);
        for (int i = 1; i <= 3; ++i) {
            const int16_t no = Doc().ResultTextNos[static_cast<size_t>(i)];
            EXPECT_NE(text.find("No. " + std::to_string(i)), std::string::npos) << text;
            // Every printed value is the measured one.
            std::smatch m;
            const std::string detail = Doc().Record(no).DetailText;
            ASSERT_TRUE(std::regex_search(detail, m, std::regex(R"((?:^|\n)D\s*=\s*(-?[0-9.]+))")));
            EXPECT_NE(text.find(m[1].str()), std::string::npos) << m[1];
        }
    }
}

TEST_F(ResultDocProgram, ResultDisplayWindowFillsTheLogAndEndsAReplay) {
    ShowFrame();
    application->MainWindow()->MenuItem("mnuResultShow")->trigger();
    auto* result = application->MainWindow()->findChild<resultdoc::frmRESULT*>();
    ASSERT_TRUE(result && result->isVisible());
    QTest::keyClicks(result->Text1, "part 7 ok");
    EXPECT_NE(
        VemmLog(MeasuringWindowOf(*application))->toPlainText().toStdString().find("part 7 ok"),
        std::string::npos);

    AppReach::SetHandTicks(AppReach::Program(*application));
    OpenSaved(*application, {"#141", "#999"}, "WAIT.REP");
    ASSERT_TRUE(Replaying(*application));
    QTest::mouseDClick(result->Text1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(Replaying(*application));
    EXPECT_EQ(ui.shown.back().text, Msg(1389));
    ASSERT_NE(MeasuPanelOf(*application), nullptr);
    EXPECT_TRUE(MeasuPanelOf(*application)->isVisible());
}

namespace {

// The centre a block shows, from texts such as "X = -50.0000": in the
// outline its result lines, on the page its grid cells (label, value).
struct Centre {
    std::optional<double> x, y;
};

void TakeValue(Centre& c, const std::string& label, const std::string& value) {
    const std::string l = platform::basic::Trim(label);
    if (value.empty() || !platform::basic::IsNumeric(value)) return;
    if (l == "X" && !c.x) c.x = std::stod(value);
    if (l == "Y" && !c.y) c.y = std::stod(value);
}

Centre CentreOfNode(const QTreeWidgetItem& node) {
    Centre c;
    for (int i = 0; i < node.childCount(); ++i) {
        const auto [label, value] =
            resultdoc::SplitLabelValue(node.child(i)->text(0).toStdString());
        TakeValue(c, label, value);
    }
    return c;
}

// The blocks on a page, in order: each title line with the label and value
// cells below it, up to the next title.
std::vector<std::pair<std::string, Centre>> BlocksOnPage(const resultdoc::LayoutPage& page) {
    std::vector<std::pair<std::string, Centre>> blocks;
    const std::vector<resultdoc::DrawOp>& ops = page.ops;
    for (size_t i = 0; i < ops.size(); ++i) {
        const resultdoc::DrawOp& op = ops[i];
        if (op.kind != resultdoc::DrawOp::Kind::Text) continue;
        if (op.font == 1) { // a title line
            blocks.push_back({op.text, {}});
            continue;
        }
        if (!blocks.empty() && op.font == 3 && op.text.size() > 1 && op.text.back() == '=' &&
            i + 1 < ops.size())
            TakeValue(blocks.back().second, op.text.substr(0, op.text.size() - 1),
                      platform::basic::Trim(ops[i + 1].text));
    }
    return blocks;
}

} // namespace

// Forty circles probed in turn in bore 1 and bore 2: every outline node and
// the page its click lays out show the same block, and every block on those
// pages shows the centre of the bore its measurement touched. The second
// case types a measure number on the measuring window's keypad after the
// first two circles, so that the numbers run from 482 past 500: the ring
// wraps, and measurements 501 and 502 take the slots of measurements 1 and
// 2, whose blocks leave the document and give their record numbers to the
// new ones; 503 on take slots no block holds, and every other block stays.
struct AlternatingBores : ResultDocProgram, ::testing::WithParamInterface<int> {};

TEST_P(AlternatingBores, OutlineAndPageAgreeBlockByBlock) {
    ShowFrame();
    const auto& bores = Machine().Workpiece().bores;
    auto bore = [&](const char* name) {
        for (const auto& b : bores)
            if (b.name == name) return b;
        ADD_FAILURE() << name;
        return bores.front();
    };
    const auto b1 = bore("bore1"), b2 = bore("bore2");
    constexpr int kCircles = 40;
    const int first = GetParam();
    std::vector<int> numbers; // measure number of each circle, in order
    for (int i = 0; i < kCircles; ++i) {
        if (i == 2 && first > 1) SetMeasuNo(first + 2);
        numbers.push_back(AppReach::Cycle(*application).Get_MeasuNo());
        const auto& b = i % 2 == 0 ? b1 : b2;
        ProbeBore(b.cx, b.cy, -5);
    }
    // A measure number above 500 takes the block of the measurement 500
    // lower (the one in its ring slot) out of the document.
    std::vector<int> kept;
    for (int i = 0; i < kCircles; ++i) {
        const int n = numbers[static_cast<size_t>(i)];
        if (std::none_of(numbers.begin() + i + 1, numbers.end(),
                         [n](int later) { return later > n && (later - n) % 500 == 0; }))
            kept.push_back(i);
    }
    if (first > 1) {
        EXPECT_EQ(kept.size(), size_t{kCircles - 2});
    }
    const auto pageAtEnd = BlocksOnPage(ResultDocReach::LastPage(Edit()));
    std::vector<std::vector<std::pair<std::string, Centre>>> pages;
    QTreeWidget* tree = Edit().tvOutLine;
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(kept.size()));
    for (int node = 0; node < tree->topLevelItemCount(); ++node) {
        const int i = kept[static_cast<size_t>(node)];
        SCOPED_TRACE("node " + std::to_string(node + 1));
        const auto& b = i % 2 == 0 ? b1 : b2;
        const double tx = b.cx - zero.x, ty = b.cy - zero.y; // the scales were zeroed at start
        QTreeWidgetItem* item = tree->topLevelItem(node);
        const std::string name = item->text(0).toStdString();
        EXPECT_EQ(name.rfind("No. " + std::to_string(numbers[static_cast<size_t>(i)]) + " ", 0), 0u)
            << name;
        const Centre inTree = CentreOfNode(*item);
        ASSERT_TRUE(inTree.x && inTree.y) << name;
        EXPECT_NEAR(*inTree.x, tx, 5e-3) << name;
        EXPECT_NEAR(*inTree.y, ty, 5e-3) << name;

        ClickNode(node);
        const auto blocks = BlocksOnPage(ResultDocReach::LastPage(Edit()));
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.front().first, name);
        pages.push_back(blocks);
    }
    // Every block on every page shows the centre of the bore its measurement
    // touched, the page left by the last measurement among them.
    pages.push_back(pageAtEnd);
    for (const auto& page : pages)
        for (const auto& [title, c] : page) {
            // The page's bottom may cut its last block off below the title.
            if (&c == &page.back().second && !c.x && !c.y) continue;
            const auto at = std::find_if(numbers.begin(), numbers.end(), [&](int n) {
                return title.rfind("No. " + std::to_string(n) + " ", 0) == 0;
            });
            ASSERT_NE(at, numbers.end()) << title;
            const auto& b = (at - numbers.begin()) % 2 == 0 ? b1 : b2;
            ASSERT_TRUE(c.x && c.y) << title;
            EXPECT_NEAR(*c.x, b.cx - zero.x, 5e-3) << title;
            EXPECT_NEAR(*c.y, b.cy - zero.y, 5e-3) << title;
        }
}

INSTANTIATE_TEST_SUITE_P(FromOneAndAcrossTheRingWrap, AlternatingBores, ::testing::Values(1, 480));

TEST_F(ResultDocProgram, AKeyInsLinesOpenItsOwnBlock) {
    ShowFrame();
    ProbeBore(100, 80, -5);
    const int16_t bore = Doc().DocOrder.back();
    const std::vector<std::string> boreLines(Doc().Record(bore).Lines.begin() + 1,
                                             Doc().Record(bore).Lines.end());
    KeyInElement(
        [this] {
            ChooseMenuItem(*application->MainWindow(),
                           application->MainWindow()->MenuItem("mPRG119"));
        },
        {"10", "20", "0"});
    const int16_t typed = Doc().DocOrder.back();
    ASSERT_NE(typed, bore);
    const resultdoc::ResultRecord& block = Doc().Record(typed);
    ASSERT_GE(block.LineCount, 2);
    EXPECT_EQ(block.Lines[1], Msg(570));
    EXPECT_EQ(block.Lines[2], "X =10     Y = 20     Z = 0");
    // The bore's block has only gained the blank line that closes it.
    const resultdoc::ResultRecord& before = Doc().Record(bore);
    std::vector<std::string> closed = boreLines;
    closed.push_back(" ");
    EXPECT_EQ(std::vector<std::string>(before.Lines.begin() + 1, before.Lines.end()), closed);

    // The saved file has them under the typed point's name, and so has the
    // printout.
    const auto folder = platform::files::ProgramFolder();
    WithFile(folder / "typed.tav", "tlbtnSave");
    const std::string bytes = Bytes(folder / "typed.tav");
    const size_t name = bytes.find("N" + block.Name + "\r\n");
    const size_t echo = bytes.find("#%%" + Msg(570) + "\r\n#%%X =10");
    ASSERT_NE(name, std::string::npos) << bytes;
    EXPECT_GT(echo, name) << bytes;
    EXPECT_EQ(bytes.find("#%%X =10"), echo + 3 + Msg(570).size() + 2) << bytes;
}

// A block removed by hand comes back where it stood in the document, even
// when the block that followed it has left with the ring wrap since and its
// number serves a new measurement at the end: measurements 2 and 4 removed,
// their followers 3 and 5 (the last block) taken by the wrap, then both
// removals undone.
TEST_F(ResultDocProgram, UndoAfterTheRingWrapRestoresTheBlockInItsPlace) {
    ShowFrame();
    ThreeBores();
    ProbeBore(100, 80, -5);
    ProbeBore(180, 70, -5);
    ASSERT_EQ(NodeNumbers(), (std::vector<int>{1, 2, 3, 4, 5}));
    const int16_t third = Doc().ResultTextNos[3];
    const int16_t fifth = Doc().ResultTextNos[5];
    ClickNode(1);
    Tool("tlbtnDelNode"); // measurement 2, followed by 3
    ClickNode(2);
    Tool("tlbtnDelNode"); // measurement 4, followed by 5
    ASSERT_EQ(NodeNumbers(), (std::vector<int>{1, 3, 5}));
    SetMeasuNo(503); // slot 3: measurement 3 leaves
    ProbeBore(155, 14, -3);
    SetMeasuNo(505); // slot 5: measurement 5 leaves
    ProbeBore(180, 70, -5);
    ASSERT_EQ(NodeNumbers(), (std::vector<int>{1, 503, 505}));
    // The new measurements took the numbers of the blocks that left.
    ASSERT_EQ(Doc().ResultTextNos[3], third);
    ASSERT_EQ(Doc().ResultTextNos[5], fifth);

    Tool("tlbtnUndoNode");
    EXPECT_EQ(NodeNumbers(), (std::vector<int>{1, 4, 503, 505}));
    Tool("tlbtnUndoNode");
    const std::vector<int> order{1, 2, 4, 503, 505};
    EXPECT_EQ(NodeNumbers(), order);
    // The page shows the blocks in the outline's order, as many as it holds.
    ClickNode(0);
    std::vector<int> onPage;
    for (const auto& [title, centre] : BlocksOnPage(ResultDocReach::LastPage(Edit()))) {
        int no = 0;
        if (std::sscanf(title.c_str(), "No. %d ", &no) == 1) onPage.push_back(no);
    }
    ASSERT_FALSE(onPage.empty());
    EXPECT_EQ(onPage, std::vector<int>(order.begin(),
                                       order.begin() + std::min(onPage.size(), order.size())));
    // Saved and opened again, the document shows the same blocks in the
    // same order, whatever record each block had taken.
    const std::vector<std::string> names = NodeNames();
    const auto file = platform::files::ProgramFolder() / "wrapped.tav";
    WithFile(file, "tlbtnSaveAs");
    Tool("tlbtnNew");
    ASSERT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
    WithFile(file, "tlbtnOpen");
    EXPECT_EQ(NodeNames(), names);
    EXPECT_EQ(NodeNumbers(), order);
}

// Past measure number 500 each measurement takes the ring slot of the one 500
// before it, and that measurement's block leaves the document, wherever it
// stands; the new block comes last. A block the operator removed by hand, or
// a document begun anew, leaves no block of that slot: nothing else goes.
TEST_F(ResultDocProgram, TheRingWrapRemovesTheBlockOfTheSlotItTakes) {
    ShowFrame();
    ThreeBores();
    ASSERT_EQ(NodeNumbers(), (std::vector<int>{1, 2, 3}));
    ClickNode(0);
    Tool("tlbtnDelNode");
    ASSERT_EQ(NodeNumbers(), (std::vector<int>{2, 3}));

    SetMeasuNo(501); // slot 1, whose block the operator removed
    ProbeBore(100, 80, -5);
    EXPECT_EQ(NodeNumbers(), (std::vector<int>{2, 3, 501}));
    ProbeBore(180, 70, -5); // slot 2: measurement 2 leaves
    EXPECT_EQ(NodeNumbers(), (std::vector<int>{3, 501, 502}));
    const int16_t newest = Doc().DocOrder.back();
    EXPECT_EQ(Doc().ResultTextNos[2], newest);
    EXPECT_EQ(Doc().Record(newest).Name, NodeNames().back());
    // The page shows the blocks in the outline's order.
    ClickNode(0);
    std::vector<int> onPage;
    for (const auto& [title, centre] : BlocksOnPage(ResultDocReach::LastPage(Edit()))) {
        int no = 0;
        if (std::sscanf(title.c_str(), "No. %d ", &no) == 1) onPage.push_back(no);
    }
    // As many as the page holds, from the first.
    const std::vector<int> order{3, 501, 502};
    ASSERT_FALSE(onPage.empty());
    EXPECT_EQ(onPage,
              std::vector<int>(order.begin(), order.begin() + std::min<size_t>(onPage.size(), 3)));

    ProbeBore(155, 14, -3); // 503, slot 3
    EXPECT_EQ(NodeNumbers(), (std::vector<int>{501, 502, 503}));

    // A new document: the next measurement opens its block and nothing else
    // happens.
    ui.answers.push_back(platform::vbNo);
    Tool("tlbtnNew");
    ASSERT_EQ(Edit().tvOutLine->topLevelItemCount(), 0);
    ui.shown.clear();
    ProbeBore(100, 80, -5); // 504
    EXPECT_EQ(NodeNumbers(), (std::vector<int>{504}));
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
