// The program-button set-up window driven through its controls: the quick
// panel's fill, the file dialogs, OK, Clear, Cancel and the frame's close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "TempHome.h"
#include "partprogram/frmButtonSet.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"

using partprogram::ButtonSetFields;
using partprogram::frmButtonSet;

namespace {

// Each test gets a fresh fixture. `home` is declared before `w`, so the window is destroyed before
// the home it was opened in. `boxShown` is set by `Choose` and not reset, so it covers every
// `Choose` call a test has made so far.
struct ButtonSetWindow : ::testing::Test {
    TempHome home;
    std::unique_ptr<frmButtonSet> w;
    bool boxShown = false;

    // The setting is written before the window is constructed, so it is in place however early the
    // window reads it. A null text writes nothing, which leaves any value already in the file
    // standing. Calling this again replaces the window with a new one.
    void Open(const char* quickButtonText = "1") {
        if (quickButtonText)
            platform::profile::WritePrivateProfileString("SYSTEM", "quickbuttontext",
                                                         quickButtonText, "Tav25D.INI");
        w = std::make_unique<frmButtonSet>("Tav25D.INI",
                                           [](int16_t n) { return "M" + std::to_string(n); });
    }
    // The window as the quick panel shows it, filled with `f`.
    void Show(const ButtonSetFields& f) {
        w->Fill(f);
        w->show();
        // ASSERT in a helper returns from the helper only, so the test body goes on even if the
        // window never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    std::string Bitmap(const char* name, Qt::GlobalColor colour) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        const std::filesystem::path path = home.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
        return path.string();
    }
    // `button` clicked; its file dialog answered with `path`.
    void Choose(QPushButton* button, const std::string& path) {
        // The answer has to come from a timer that is running before the click: a modal dialog
        // keeps `mouseClick` from returning until it is closed. The timer repeats each
        // millisecond, so it finds the dialog whenever it appears, and it stops when `hand` leaves
        // scope.
        QTimer hand;
        hand.setInterval(1);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // A message box is only noted here, not closed, and only while this timer is
                // ticking.
                if (qobject_cast<QMessageBox*>(top) && top->isVisible()) boxShown = true;
                auto* d = qobject_cast<QFileDialog*>(top);
                if (!d || !d->isVisible() || d->objectName() != "CMDialog1") continue;
                if (path.empty()) {
                    d->reject();
                } else {
                    d->selectFile(QString::fromStdString(path));
                    // `accept` is protected in QFileDialog but public in QDialog, hence the cast.
                    // The call is virtual, so the file dialog's own handling of the selected file
                    // still runs.
                    static_cast<QDialog*>(d)->accept();
                }
            }
        });
        hand.start();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The cache key identifies the icon's contents without comparing pixels: an unchanged key
    // means the button still holds the same icon, while a newly loaded one brings another key.
    qint64 Preview() const { return w->cmd3dIcon->icon().cacheKey(); }
    bool HasPreview() const { return !w->cmd3dIcon->icon().isNull(); }
};

// Real key events are sent, so the box reacts as it would to an operator. `setText` would bypass
// the key handling and the `textEdited` signal.
void TypeInto(QLineEdit* box, const char* text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

TEST_F(ButtonSetWindow, FilledChosenAndTypedFieldsComeBackOnOK) {
    Open();
    const std::string oldIcon = Bitmap("old.bmp", Qt::red);
    Show({"/p/OLD.REP", oldIcon, "old tip", "Old"});
    EXPECT_TRUE(HasPreview());
    const std::filesystem::path rep = home.file("BORES.REP");
    ASSERT_TRUE(platform::files::ReplaceFile(rep, "#999\r\n"));
    Choose(w->cmd3dFile, rep.string());
    const std::string icon = Bitmap("new.bmp", Qt::blue);
    // Taken after the fill has already set a preview, so the difference checked below can only
    // come from the newly chosen bitmap.
    const qint64 before = Preview();
    Choose(w->cmd3dIconName, icon);
    EXPECT_NE(Preview(), before);
    TypeInto(w->txtItemName, "Bores 1 and 2");
    TypeInto(w->txtIconTEXT, "Bores");
    QTest::mouseClick(w->cmd3dOK, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    const ButtonSetFields& f = w->Fields();
    EXPECT_EQ(f.RepFile, rep.string());
    EXPECT_EQ(f.Icon, icon);
    EXPECT_EQ(f.ItemName, "Bores 1 and 2");
    EXPECT_EQ(f.Text, "Bores");
    // A cancelled file dialog leaves the field as it was.
    Show(f);
    // An empty path makes `Choose` reject the dialog.
    Choose(w->cmd3dFile, "");
    EXPECT_EQ(w->txtFileName->text().toStdString(), rep.string());
    EXPECT_FALSE(boxShown);
}

TEST_F(ButtonSetWindow, ClearEmptiesFileTipAndIcon) {
    Open();
    Show({"/p/A.REP", Bitmap("a.bmp", Qt::red), "tip", "Caption"});
    QTest::mouseClick(w->SSCommand1, Qt::LeftButton);
    EXPECT_EQ(w->txtFileName->text(), "");
    EXPECT_EQ(w->txtIconFileName->text(), "");
    EXPECT_EQ(w->txtItemName->text(), "");
    EXPECT_FALSE(HasPreview());
    QTest::mouseClick(w->cmd3dOK, Qt::LeftButton);
    const ButtonSetFields& f = w->Fields();
    // The joined string is empty only if all three fields are, so one check covers them.
    EXPECT_EQ(f.RepFile + f.Icon + f.ItemName, "");
    EXPECT_EQ(f.Text, "Caption");
}

// Both ways out must act alike: file, icon name and tip return to the values given to `Fill`,
// while the typed caption "New" survives although the result is Rejected.
TEST_F(ButtonSetWindow, CancelAndTheFrameCloseRestoreAllButTheCaption) {
    const struct {
        const char* how;
        bool frame;
    } ways[] = {{"Cancel", false}, {"frame close", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Open();
        const std::string icon = Bitmap("a.bmp", Qt::red);
        Show({"/p/A.REP", icon, "tip", "Caption"});
        const std::filesystem::path rep = home.file("NEW.REP");
        ASSERT_TRUE(platform::files::ReplaceFile(rep, "#999\r\n"));
        Choose(w->cmd3dFile, rep.string());
        // Proves that the field did change first; otherwise the restored "/p/A.REP" below would
        // also pass if the choice had never arrived.
        ASSERT_EQ(w->txtFileName->text().toStdString(), rep.string());
        Choose(w->cmd3dIconName, Bitmap("b.bmp", Qt::blue));
        TypeInto(w->txtItemName, "new tip");
        TypeInto(w->txtIconTEXT, "New");
        if (way.frame)
            w->close();
        else
            QTest::mouseClick(w->Command3D2, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        const ButtonSetFields& f = w->Fields();
        EXPECT_EQ(f.RepFile, "/p/A.REP");
        EXPECT_EQ(f.Icon, icon);
        EXPECT_EQ(f.ItemName, "tip");
        EXPECT_EQ(f.Text, "New");
        EXPECT_EQ(w->txtFileName->text(), "/p/A.REP");
        // The icon's name is restored but its picture is not: the button is left blank until the
        // window is filled again.
        EXPECT_FALSE(HasPreview());
    }
}

TEST_F(ButtonSetWindow, ABitmapThatCannotBeLoadedKeepsThePreviewWithoutABox) {
    Open();
    Show({"/p/A.REP", Bitmap("a.bmp", Qt::red), "tip", ""});
    const qint64 before = Preview();
    ASSERT_TRUE(HasPreview());
    const std::filesystem::path bad = home.file("bad.bmp");
    // The file exists and has the right extension, so the dialog can select it and the failure
    // comes only when its content is read as an image.
    ASSERT_TRUE(platform::files::ReplaceFile(bad, "not a bitmap"));
    Choose(w->cmd3dIconName, bad.string());
    EXPECT_EQ(w->txtIconFileName->text().toStdString(), bad.string());
    // The name field takes the new path even though loading failed, while the equal key shows that
    // the old red icon was neither cleared nor replaced.
    EXPECT_EQ(Preview(), before);
    EXPECT_FALSE(boxShown);
    // `boxShown` only covers the time inside `Choose`, so this sweep looks for a box still open
    // afterwards.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(top) && top->isVisible());
}

TEST_F(ButtonSetWindow, TheCaptionIsShownOnlyWithQuickButtonText1) {
    const struct {
        const char* value; // null: the key is missing
        bool shown;
    } cases[] = {{"1", true}, {"0", false}, {nullptr, false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        // Each turn writes to the same file. Without the removal, the null case would read the "0"
        // left by the turn before it and would pass without testing a missing key.
        std::filesystem::remove(platform::files::SystemFolder() / "Tav25D.INI");
        Open(c.value);
        Show({"/p/A.REP", "", "tip", "Caption"});
        // `isVisible` is true only when the parent window is visible too, so the check has to
        // follow `Show`.
        EXPECT_EQ(w->txtIconTEXT->isVisible(), c.shown);
        EXPECT_EQ(w->Label4->isVisible(), c.shown);
        // Hidden, the caption still comes back as it was.
        QTest::mouseClick(w->cmd3dOK, Qt::LeftButton);
        EXPECT_EQ(w->Fields().Text, "Caption");
    }
}
