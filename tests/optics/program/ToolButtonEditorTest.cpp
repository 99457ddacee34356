// The quick panel's tool-button editor through the panel: the right button
// released over a tool button asks for the code and opens that tool's
// edge-detection settings in the view the code allows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "ImageProgram.h"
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
