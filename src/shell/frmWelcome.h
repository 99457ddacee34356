#pragma once
// The welcome window shown while the program starts: the picture
// "welcome.bmp" of the current folder at its own size when it is there,
// otherwise a drawn splash of the designed size.
#include <QWidget>

class QLabel;

namespace shell {

class frmWelcome : public QWidget {
    Q_OBJECT
public:
    explicit frmWelcome(const QString& versionText = {}, QWidget* parent = nullptr);
    void Form_Load();

private:
    QLabel* Image1 = nullptr;
    QString versionText_;
};

} // namespace shell
