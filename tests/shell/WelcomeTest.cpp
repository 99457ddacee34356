/*
 * Checks that the welcome window takes its picture and size from welcome.bmp in the current
 * folder, and keeps its designed look when that file is missing or damaged.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>

#include "TempHome.h"
#include "shell/frmWelcome.h"

namespace {
// The colour the window shows near its top left corner.
QColor Shown(const shell::frmWelcome& w) {
    // Without the label the result is an invalid colour, so the comparison fails instead of a null
    // pointer being used.
    const auto* image = w.findChild<QLabel*>("Image1");
    return image ? image->pixmap().toImage().pixelColor(4, 4) : QColor();
}
const QColor kDrawn(16, 48, 96);
} // namespace

TEST(Welcome, PictureOfTheCurrentFolderSetsTheSize) {
    TempHome home;
    // The current folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(home.path().string()));

    shell::frmWelcome drawn;
    EXPECT_EQ(Shown(drawn), kDrawn);
    const QSize designed = drawn.size();
    EXPECT_GT(designed.width(), 0);

    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save("welcome.bmp", "BMP"));
    shell::frmWelcome withPicture;
    EXPECT_EQ(Shown(withPicture), QColor(Qt::darkBlue));
    EXPECT_EQ(withPicture.size(), QSize(123, 45));

    // A damaged picture leaves the designed window.
    ASSERT_TRUE(QFile::remove("welcome.bmp"));
    QFile bad("welcome.bmp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    shell::frmWelcome damaged;
    EXPECT_EQ(Shown(damaged), kDrawn);
    EXPECT_EQ(damaged.size(), designed);

    QDir::setCurrent(before);
}
