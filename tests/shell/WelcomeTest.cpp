#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "TempHome.h"
#include "shell/frmWelcome.h"

TEST(Welcome, PictureOfTheCurrentFolderSetsTheSize) {
    TempHome home;
    const QString before = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(home.path().string()));

    shell::frmWelcome drawn;
    EXPECT_FALSE(drawn.HasPicture());
    const QSize designed = drawn.size();
    EXPECT_GT(designed.width(), 0);

    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save("welcome.bmp", "BMP"));
    shell::frmWelcome withPicture;
    EXPECT_TRUE(withPicture.HasPicture());
    EXPECT_EQ(withPicture.size(), QSize(123, 45));

    // A damaged picture leaves the designed window.
    ASSERT_TRUE(QFile::remove("welcome.bmp"));
    QFile bad("welcome.bmp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    shell::frmWelcome damaged;
    EXPECT_FALSE(damaged.HasPicture());
    EXPECT_EQ(damaged.size(), designed);

    QDir::setCurrent(before);
}
