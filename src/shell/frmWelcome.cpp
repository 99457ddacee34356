/*
 * Shows one picture in a frameless splash window, loaded from disk or painted by DrawnSplash. The
 * constructor runs Form_Load, which picks the picture, sizes label and window to it and centres
 * the window; showing it is left to the caller.
 */
#include "shell/frmWelcome.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "shell/ShellState.h"

namespace shell {

namespace {
constexpr int kDesignWidth = 480;
constexpr int kDesignHeight = 300;

QPixmap DrawnSplash(const QString& versionText) {
    QPixmap pm(kDesignWidth, kDesignHeight);
    pm.fill(QColor(16, 48, 96));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 220, 255), 2));
    // Right and bottom are pulled in by 9, not 8, because drawRect strokes one pixel past the
    // rectangle: 479 - 9 + 1 = 471, which is 8 from the last column, as on the left.
    p.drawRect(pm.rect().adjusted(8, 8, -9, -9));
    // A reticle, as the camera image shows it.
    const QPoint c(kDesignWidth - 90, 90);
    p.drawEllipse(c, 40, 40);
    p.drawLine(c.x() - 55, c.y(), c.x() + 55, c.y());
    p.drawLine(c.x(), c.y() - 55, c.x(), c.y() + 55);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(30, 130, kDesignWidth - 60, 60), Qt::AlignLeft | Qt::AlignVCenter,
               kProgramName);
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(30, 190, kDesignWidth - 60, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Vision Measuring Software"));
    if (!versionText.isEmpty())
        p.drawText(QRect(30, 220, kDesignWidth - 60, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Version ") + versionText);
    return pm;
}
} // namespace

frmWelcome::frmWelcome(const QString& versionText, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), versionText_(versionText) {
    setObjectName("frmWelcome");
    Image1 = platform::forms::Named<QLabel>("Image1", this);
    Form_Load();
}

void frmWelcome::Form_Load() {
    const std::filesystem::path file =
        platform::files::FindNoCase(QDir::currentPath().toStdString(), "welcome.bmp");
    QPixmap picture;
    const bool loaded =
        std::filesystem::exists(file) && picture.load(QString::fromStdString(file.string()));
    // A file that exists but cannot be decoded as a picture also ends here.
    if (!loaded) picture = DrawnSplash(versionText_);
    Image1->setPixmap(picture);
    Image1->resize(picture.size());
    resize(picture.size());
    // Comes after the resize, since rect() must have its final size: on a 1920 x 1080 screen at
    // the origin, a 480 x 300 window goes to 959 - 239 = 720 and 539 - 149 = 390.
    if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

} // namespace shell
