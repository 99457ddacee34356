// The tip and coordinate-system databases as a kill during their first
// making left them (empty, with or without SQLite's journal beside them),
// with a header byte SQLite cannot read by, or with a page overwritten: the
// operator is told once which file was set aside, why and where, and the tip
// loads and a work system is stored and recalled on a new file.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "DbDamage.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "coordsys/CoordTable.h"
#include "coordsys/TipTable.h"
#include "keyin/dialogs/frmVEPBNO.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

enum class Harm {
    Empty,      // a kill during its first making left it empty
    Journal,    // the same, with SQLite's journal beside it
    HeaderByte, // one byte of its header changed: a schema format SQLite does not read
    Page,       // its table's page overwritten, as a failing disk leaves it
};

struct Damage {
    const char* name;
    const char* file;
    Harm harm;
    const char* reason; // as the box gives it
};

const Damage kDamages[] = {
    {"EmptyTipTable", "TIPDATA.db", Harm::Empty, "it is empty"},
    {"TipTableWithJournal", "TIPDATA.db", Harm::Journal, "it is empty"},
    {"TipTableHeaderByte", "TIPDATA.db", Harm::HeaderByte,
     "SQLite cannot read it (unsupported file format)"},
    {"TipTablePage", "TIPDATA.db", Harm::Page, "it is damaged ("},
    {"EmptyCoordTable", "Coord.db", Harm::Empty, "it is empty"},
    {"CoordTableWithJournal", "Coord.db", Harm::Journal, "it is empty"},
    {"CoordTableHeaderByte", "Coord.db", Harm::HeaderByte,
     "SQLite cannot read it (unsupported file format)"},
    {"CoordTablePage", "Coord.db", Harm::Page, "it is damaged ("},
};

struct DamagedDatabase : ProgramFixture, ::testing::WithParamInterface<Damage> {
    std::filesystem::path File() const {
        return platform::files::ProgramFolder() / GetParam().file;
    }
    std::filesystem::path Aside() const {
        const std::filesystem::path f = File();
        return f.parent_path() / (f.stem().string() + " (damaged)" + f.extension().string());
    }
    std::string damaged; // the damaged file's bytes
    void BeforeStart() override {
        CopyShippedSettings();
        const Harm harm = GetParam().harm;
        if (harm == Harm::Journal) {
            ASSERT_TRUE(dbdamage::KilledDuringFirstMaking(File()));
        } else if (harm == Harm::Empty) {
            ASSERT_TRUE(platform::files::ReplaceFile(File(), ""));
        } else {
            if (std::string(GetParam().file) == "TIPDATA.db")
                coordsys::TipTable(File(), 2);
            else
                coordsys::CoordTable{File()};
            std::string bytes = platform::files::ReadWholeFile(File()).value();
            const size_t page = (static_cast<unsigned char>(bytes[16]) << 8) |
                                static_cast<unsigned char>(bytes[17]);
            ASSERT_GE(bytes.size(), 2 * page);
            if (harm == Harm::HeaderByte)
                bytes[47] = 9;
            else
                for (size_t i = 0; i < 16; ++i)
                    bytes[bytes.size() - page + i] = static_cast<char>(0xA5 ^ i);
            ASSERT_TRUE(platform::files::ReplaceFile(File(), bytes));
        }
        damaged = platform::files::ReadWholeFile(File()).value();
    }
    // Tip `key` chosen in the tip window, which the status bar's tip panel
    // opens.
    void ChooseTip(int key) {
        WhenModal("frmVEPBNO", [key](QWidget& w) {
            auto& d = static_cast<keyin::frmVEPBNO&>(w);
            QTest::mouseClick(d.SSCommand[static_cast<size_t>(key)], Qt::LeftButton);
            QTest::mouseClick(d.scmdOK, Qt::LeftButton);
            if (d.isVisible()) QTest::mouseClick(d.scmdCancel, Qt::LeftButton);
        });
        application->MainWindow()->StatusBar1_PanelClick("Tip");
    }
    // The store (Command3D9) or recall (Command3D10) button of the measuring
    // window, the digit key `digit` and OK.
    void StoreOrRecall(const char* button, int digit) {
        auto* b = application->MeasuringWindow()->findChild<QPushButton*>(button);
        ASSERT_TRUE(b && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        coordsys::CoordAddressDialog* shown = nullptr;
        for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
            if (d->isVisible()) shown = d;
        ASSERT_NE(shown, nullptr);
        for (QPushButton* key : shown->Digit)
            if (key->text() == QString::number(digit)) QTest::mouseClick(key, Qt::LeftButton);
        ASSERT_EQ(shown->Text1->text(), QString::number(digit));
        QTest::mouseClick(shown->Command1, Qt::LeftButton);
        EXPECT_FALSE(shown->isVisible());
    }
};

} // namespace

TEST_P(DamagedDatabase, IsSetAsideWithOneMessageAndANewOneServes) {
    const bool tips = std::string(GetParam().file) == "TIPDATA.db";
    if (tips) {
        application->Cycle().State().ProbeDia = 0;
        ChooseTip(1);
        // The new table's tips have the diameter of the settings.
        EXPECT_FLOAT_EQ(application->Cycle().State().ProbeDia, 2);
        EXPECT_EQ(application->MeasuringWindow()->findChild<QLabel*>("pnlProbeDimeter")->text(),
                  "2.000");
        EXPECT_EQ(application->MainWindow()->Get_StatusBar("Tip_V"), "1");
    } else {
        auto& ks = application->Kernel();
        const coordsys::Frame tilted{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
        coordsys::PutWorkFrame(ks, tilted);
        StoreOrRecall("Command3D9", 3);
        coordsys::PutWorkFrame(ks, coordsys::Frame{});
        StoreOrRecall("Command3D10", 3);
        EXPECT_EQ(coordsys::WorkFrame(ks), tilted);
    }
    // One box from the start on: the heading, the file and where it went.
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    EXPECT_EQ(box.rfind(shell::GetMsgText(1973, &ui) + "\n" + File().string() + " (", 0), 0u)
        << box;
    EXPECT_NE(box.find(GetParam().reason), std::string::npos) << box;
    EXPECT_NE(box.find("; " + shell::GetMsgText(1966, &ui) + " " + Aside().string()),
              std::string::npos)
        << box;
    // Kept as it was, with its journal; none is left beside the new file.
    EXPECT_EQ(platform::files::ReadWholeFile(Aside()), damaged);
    EXPECT_EQ(std::filesystem::exists(Aside().string() + "-journal"),
              GetParam().harm == Harm::Journal);
    EXPECT_FALSE(std::filesystem::exists(File().string() + "-journal"));

    // Done again, nothing more is told.
    if (tips)
        ChooseTip(1);
    else
        StoreOrRecall("Command3D10", 3);
    EXPECT_EQ(ui.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(KilledOrDamaged, DamagedDatabase, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });
