// The quick panel's tool-button editor through the panel: the right button
// released over a tool button asks for the code and opens that tool's
// edge-detection settings in the view the code allows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "AppReach.h"
#include "ImageProgram.h"
#include "RecordingPrompt.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "optics/frmSet.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct EditorProgram : ImageProgramFixture {
    struct Seen {
        bool open = false, full = false;
        QString title;
        int def = -1; // the edge strength scroll value (400 per unit)
    };
    // Right-clicks quick-panel button `index` with `entry` typed at the
    // prompt; what the settings dialog showed, closed with Cancel.
    Seen RightClick(int index, const std::string& entry) {
        Seen seen;
        ui.inputs = {entry};
        ui.shown.clear();
        auto* b = application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
        EXPECT_NE(b, nullptr) << index;
        if (!b) return seen;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<optics::frmSet*>(w);
                if (!d || !d->isVisible()) continue;
                seen = {true, d->Frame1->isVisible(), d->windowTitle(), d->HDefScr->value()};
                QTest::mouseClick(d->Command2, Qt::LeftButton);
            }
        });
        QTest::mouseClick(b, Qt::RightButton);
        QCoreApplication::processEvents();
        return seen;
    }
};

} // namespace

TEST_F(EditorProgram, RightButtonOnAToolButtonOpensItsSettingsByTheCode) {
    // Each section with its own edge strength.
    Start("[LineStruct]\nDef=0.30\n[RectangStruct]\nDef=0.40\n[CircleStruct]\nDef=0.50\n"
          "[ArcStruct]\nDef=0.60\n");
    application->MainWindow()->show();
    const std::string refused = shell::GetMsgText(361);
    struct Case {
        int button;
        const char* entry;
        const char* view; // "reduced", "full", "refused" or "" (nothing)
        int def;
    } cases[] = {
        {20, "", "reduced", 160},   {30, "", "", 0},          {30, "plux", "reduced", 120},
        {22, "zebo", "full", 200},  {34, "", "reduced", 240}, {41, " PLUX", "refused", 0},
        {20, "plux", "refused", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " \"" + c.entry + "\"");
        const Seen seen = RightClick(c.button, c.entry);
        ASSERT_GE(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "Password");
        EXPECT_EQ(ui.shown[0].style, platform::RecordingPrompt::kMaskedInputBox);
        const std::string view = c.view;
        EXPECT_EQ(seen.open, view == "reduced" || view == "full");
        if (seen.open) {
            EXPECT_EQ(seen.full, view == "full");
            EXPECT_EQ(seen.title.toStdString(), shell::GetMsgText(1134));
            EXPECT_EQ(seen.def, c.def);
        }
        if (view == "refused") {
            ASSERT_EQ(ui.shown.size(), 2u);
            EXPECT_EQ(ui.shown[1].text, refused);
        } else {
            EXPECT_EQ(ui.shown.size(), 1u);
        }
    }
    // The left button still arms the tool, without a prompt.
    ui.shown.clear();
    QTest::mouseClick(application->MainWindow()->findChild<QPushButton*>("cmdRepeat_22"),
                      Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty());
}

// The edge settings typed with more digits than the image window reads
// (four characters): the image window works with the number the next start
// reads, 12.7 for a typed 12.75, and after a restart the dialog and the
// image window show and use that number, with nothing listed as damaged.
TEST_F(EditorProgram, TypedSettingsWorkAsTheNextStartReadsThem) {
    Start("[IMAGE]\n");
    application->MainWindow()->show();
    // Opens the full dialog of button 22; `act` works it and closes it.
    auto edit = [this](const std::function<void(optics::frmSet&)>& act) {
        ui.inputs = {"zebo"};
        bool opened = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<optics::frmSet*>(w);
                if (!d || !d->isVisible()) continue;
                opened = true;
                act(*d);
            }
        });
        QTest::mouseClick(application->MainWindow()->findChild<QPushButton*>("cmdRepeat_22"),
                          Qt::RightButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened);
    };
    edit([](optics::frmSet& d) {
        d.Text[4]->setText("12.75"); // test_length
        d.Text[5]->setText("0.755"); // para_mod_ave
        QTest::mouseClick(d.Command1, Qt::LeftButton);
    });
    const image::ImageSettings& before = ImageWindowOf(*application)->Settings;
    EXPECT_FLOAT_EQ(before.Text_test_length, 12.7f);
    EXPECT_FLOAT_EQ(before.Text_para_mod_ave, 0.75f);

    // The program ends and starts again on the file the dialog wrote.
    application.reset();
    ui.shown.clear();
    application = std::make_unique<app::Application>(ui);
    StartMainWindow(*application);
    MeasuringWindowOf(*application)->SetPolling(false);
    application->MainWindow()->show();
    for (const auto& b : ui.shown)
        EXPECT_EQ(b.text.find(shell::GetMsgText(1956)), std::string::npos) << b.text;
    const image::ImageSettings& after = ImageWindowOf(*application)->Settings;
    EXPECT_FLOAT_EQ(after.Text_test_length, 12.7f);
    EXPECT_FLOAT_EQ(after.Text_para_mod_ave, 0.75f);
    edit([](optics::frmSet& d) {
        EXPECT_EQ(d.Text[4]->text(), "12.7");
        EXPECT_EQ(d.Text[5]->text(), "0.75");
        QTest::mouseClick(d.Command2, Qt::LeftButton);
    });
}
