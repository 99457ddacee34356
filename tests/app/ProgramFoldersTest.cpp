// Part programs kept outside the program folder: the save window and the
// open window walked to another folder through their drive and folder lists,
// as an operator's hand does, and a folder that cannot be read.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AppReach.h"
#include "FileFaults.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "measuring/frmVEMM.h"
#include "partprogram/ProgramWindows.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

namespace fs = std::filesystem;

namespace {

struct ProgramFolders : ProgramFixture {
    void SetUp() override {
        CopyShippedSettings();
        ProgramFixture::SetUp();
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    std::string Message(int n) { return shell::GetMsgText(static_cast<int16_t>(n), &ui); }
    static partprogram::ProgramFileWindow* Window(const char* name) {
        return qobject_cast<partprogram::ProgramFileWindow*>(Shown(name));
    }
    // A double click on the folder list's entry for `folder`.
    static void DoubleClickFolder(partprogram::ProgramFileWindow& w, const fs::path& folder) {
        // The lists have their places once the window is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        for (int i = 0; i < w.Dir1->count(); ++i) {
            QListWidgetItem* item = w.Dir1->item(i);
            if (partprogram::ProgramFileWindow::EntryPath(item) != folder) continue;
            w.Dir1->scrollToItem(item);
            // The list's own double-click signal, as a double click on the
            // entry gives it (the offscreen test's double click does not
            // reach this list's entries).
            emit w.Dir1->itemDoubleClicked(item);
            return;
        }
        ADD_FAILURE() << folder << " is not in the folder list";
    }
    // From wherever the lists stand to `folder`: up to the drive's top
    // entry, then down one folder at a time.
    static void WalkTo(partprogram::ProgramFileWindow& w, const fs::path& folder) {
        DoubleClickFolder(w, partprogram::ProgramFileWindow::EntryPath(w.Dir1->item(0)));
        fs::path at = w.Folder();
        for (const fs::path& part : folder.lexically_relative(at)) {
            at /= part;
            DoubleClickFolder(w, at);
            ASSERT_EQ(w.Folder(), at);
        }
        EXPECT_EQ(w.DirPath->text().toStdString(), folder.string());
    }
    // The open window from the measuring window's run button; `act` works it.
    bool InOpenWindow(const std::function<void(partprogram::ProgramFileWindow&)>& act) {
        OperatorSteps open;
        open.Then(
            "the open window", [] { return Window("frmVEREPEAT") != nullptr; },
            [&] { act(*Window("frmVEREPEAT")); });
        QTimer::singleShot(0, [this] {
            QTest::mouseClick(
                MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D8"),
                Qt::LeftButton);
        });
        const bool done = open.Run([] { return !Shown("frmVEREPEAT"); });
        EXPECT_TRUE(done) << open.Waiting();
        return done;
    }
};

// A folder of the temporary area beside the program folder, removed after.
struct OtherFolder {
    fs::path path;
    OtherFolder() {
        std::string tmpl = (fs::temp_directory_path() / "tav-kept-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~OtherFolder() { fs::remove_all(path); }
};

} // namespace

TEST_F(ProgramFolders, SaveWindowSavesIntoAFolderChosenInItsFolderList) {
    const fs::path parts = platform::files::ProgramFolder() / "Parts";
    fs::create_directory(parts);
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    const std::vector<std::string> taught{"#141.0/XYDF", "G01 X10 Y20 Z-5", "MEMO 3"};
    Program().Program().Replace(taught);

    OperatorSteps save;
    save.Then(
        "the save window", [] { return Window("frmVEREPSV") != nullptr; },
        [&] {
            auto& w = *Window("frmVEREPSV");
            // It starts in the program folder.
            EXPECT_EQ(w.DirPath->text().toStdString(), platform::files::ProgramFolder().string());
            WalkTo(w, parts);
            EXPECT_EQ(w.File1->count(), 0);
            Type(w.Text1, "PLATE.REP");
            Click(w.Command1);
        });
    QTimer::singleShot(0, [&] {
        QTest::mousePress(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D2"),
                          Qt::LeftButton);
    });
    ASSERT_TRUE(save.Run([] { return !Shown("frmVEREPSV"); })) << save.Waiting();
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    // The whole program is there, and nothing else: no half-written file
    // beside it, no copy in the program folder.
    EXPECT_EQ(platform::files::ReadWholeFile(parts / "PLATE.REP"),
              partprogram::JoinProgram(taught));
    EXPECT_EQ(EntriesIn(parts), 1);
    EXPECT_FALSE(fs::exists(platform::files::ProgramFolder() / "PLATE.REP"));
}

// A save on a full disk: the box says the program file was not saved and
// the old one is kept, the old file is as it was, nothing is left beside it,
// and the window stays open for another try.
TEST_F(ProgramFolders, SaveOnAFullDiskKeepsTheOldProgramAndSaysSo) {
    const fs::path parts = platform::files::ProgramFolder() / "Parts";
    fs::create_directory(parts);
    const std::string old = "#111\r\n#999\r\n";
    ASSERT_TRUE(platform::files::ReplaceFile(parts / "PLATE.REP", old));
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
    Program().Program().Replace({"#141.0/XYDF", "G01 X10 Y20 Z-5", "MEMO 3"});
    ui.shown.clear();

    OperatorSteps save;
    save.Then(
        "the save window", [] { return Window("frmVEREPSV") != nullptr; },
        [&] {
            auto& w = *Window("frmVEREPSV");
            WalkTo(w, parts);
            Type(w.Text1, "PLATE.REP");
            filefaults::FailWritesUnder(parts);
            Click(w.Command1);
            filefaults::Clear();
            EXPECT_TRUE(w.isVisible());
            Click(static_cast<partprogram::RepeatSaveWindow&>(w).Command3D1);
        });
    QTimer::singleShot(0, [&] {
        QTest::mousePress(MeasuringWindowOf(*application)->findChild<QWidget*>("Panel3D2"),
                          Qt::LeftButton);
    });
    ASSERT_TRUE(save.Run([] { return !Shown("frmVEREPSV"); })) << save.Waiting();
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& box = ui.shown[0].text;
    EXPECT_NE(box.find("The program file " + (parts / "PLATE.REP").string() + " was not saved ("),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("No space left on device"), std::string::npos) << box;
    EXPECT_NE(box.find("the file under that name is kept as it was."), std::string::npos) << box;
    EXPECT_EQ(platform::files::ReadWholeFile(parts / "PLATE.REP"), old);
    EXPECT_EQ(EntriesIn(parts), 1);
}

TEST_F(ProgramFolders, OpenWindowRunsAProgramKeptElsewhereAndReopensThere) {
    OtherFolder kept;
    const std::vector<std::string> lines{"MEMO 1", "G01 X0001.000 Y0002.000 Z0003.000", "#999"};
    ASSERT_TRUE(platform::files::ReplaceFile(
        kept.path / "KEPT.REP", "MEMO 1\r\nG01 X0001.000 Y0002.000 Z0003.000\r\n#999\r\n"));
    // The operator's home folder is the other folder: the drive list offers
    // it after the file system's root.
    const char* was = std::getenv("HOME");
    const std::optional<std::string> home = was ? std::optional<std::string>(was) : std::nullopt;
    setenv("HOME", kept.path.c_str(), 1);
    const bool opened = InOpenWindow([&](partprogram::ProgramFileWindow& w) {
        ASSERT_GE(w.Drive1->count(), 2);
        EXPECT_EQ(w.Drive1->itemText(0), "/");
        EXPECT_EQ(w.Drive1->itemText(1).toStdString(), kept.path.string());
        EXPECT_EQ(w.Drive1->currentIndex(), 0); // the program folder's drive
        w.Drive1->setFocus();
        QTest::keyClick(w.Drive1, Qt::Key_Down);
        EXPECT_EQ(w.DirPath->text().toStdString(), kept.path.string());
        const auto found = w.File1->findItems("KEPT.REP", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(w.File1->viewport(), Qt::LeftButton, {},
                          w.File1->visualItemRect(found.front()).center());
        Click(w.Command1);
    });
    if (home)
        setenv("HOME", home->c_str(), 1);
    else
        unsetenv("HOME");
    ASSERT_TRUE(opened);
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    EXPECT_EQ(Program().Program().Lines(), lines);
    Program().EndRepeatRun();

    // Shown again, the window stands where it was left.
    ASSERT_TRUE(InOpenWindow([&](partprogram::ProgramFileWindow& w) {
        EXPECT_EQ(w.DirPath->text().toStdString(), kept.path.string());
        EXPECT_EQ(w.File1->count(), 1);
        Click(static_cast<partprogram::RepeatOpenWindow&>(w).Command2);
    }));
}

TEST_F(ProgramFolders, AFolderThatCannotBeReadIsSaidAndTheListsStay) {
    const fs::path program = platform::files::ProgramFolder();
    const fs::path gone = program / "Gone";
    fs::create_directory(gone);
    ASSERT_TRUE(platform::files::ReplaceFile(program / "HERE.REP", "#999\r\n"));
    ASSERT_TRUE(InOpenWindow([&](partprogram::ProgramFileWindow& w) {
        fs::remove(gone); // taken away after the list was read
        const size_t before = ui.shown.size();
        DoubleClickFolder(w, gone);
        ASSERT_EQ(ui.shown.size(), before + 1);
        const std::string& said = ui.shown.back().text;
        EXPECT_EQ(said.rfind(Message(363), 0), 0u) << said;
        EXPECT_NE(said.find(gone.string()), std::string::npos) << said;
        EXPECT_EQ(w.Folder(), program);
        EXPECT_EQ(w.DirPath->text().toStdString(), program.string());
        EXPECT_EQ(w.File1->findItems("HERE.REP", Qt::MatchExactly).size(), 1);
        Click(static_cast<partprogram::RepeatOpenWindow&>(w).Command2);
    }));
}
