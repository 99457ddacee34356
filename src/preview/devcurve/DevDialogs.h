#pragma once
// The small dialogs of the deviation curve: the magnification, the title
// block and the printer choice with the number of copies.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "preview/devcurve/DevPage.h"

class QComboBox;
class QSpinBox;

namespace platform {
class UserPrompt;
}

namespace preview {

using DevMessages = std::function<std::string(int16_t)>;

// "Mag": a magnification above 0 typed in DevText; OK hands it to `apply`
// and closes, anything else gives message 1468 and the dialog stays.
class frmMag : public QDialog {
    Q_OBJECT
public:
    frmMag(DevMessages msg, platform::UserPrompt& prompt, std::function<void(float)> apply,
           QWidget* parent = nullptr);
    QLabel* DevLabel;
    QLineEdit* DevText;
    QPushButton* CmOk;
    QPushButton* CmCancel;
    void CmOk_Click();

private:
    DevMessages msg_;
    platform::UserPrompt& prompt_;
    std::function<void(float)> apply_;
};

// "Title Setting": the seven entries of the title block. It opens with the
// entries in force; OK stores them trimmed, Cancel keeps them.
class frmTitleSetting : public QDialog {
    Q_OBJECT
public:
    frmTitleSetting(DevTitleBlock& title, DevMessages msg, QWidget* parent = nullptr);
    QLabel* Label1[7];
    QLineEdit* Text[7]; // Text1 .. Text7
    QPushButton* CmdPic;
    QLabel* PicCmd;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    void CmdPic_Click();
    void cmdOK_Click();
    // Shows the logo file on the picture button; false when it is no picture.
    bool ShowLogo(const QString& file);

private:
    DevTitleBlock& title_;
    DevMessages msg_;
};

// Where the pages go and how many: the system printer or a PDF file.
struct DevPrintChoice {
    std::string printer; // empty: the PDF file
    std::string pdfFile;
    int copies = 1;
};

class DevPrintDialog : public QDialog {
    Q_OBJECT
public:
    DevPrintDialog(DevMessages msg, const std::string& defaultPdf, QWidget* parent = nullptr);
    QComboBox* cboPrinter;
    QLineEdit* txtPdfFile;
    QSpinBox* spnCopies;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    DevPrintChoice Choice() const;
};

} // namespace preview
