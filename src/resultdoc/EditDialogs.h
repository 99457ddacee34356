#pragma once
// The small dialogs of the result window: "Font And color", which picks the
// font or the colour to change, and the page and print setup dialog.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "resultdoc/PrintSetup.h"

class QCheckBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace resultdoc {

class frmFormat : public QDialog {
    Q_OBJECT
public:
    explicit frmFormat(QWidget* parent = nullptr);
    // "Font" or "Color": which page the toolbar opened; the other is greyed.
    void ShowPage(const QString& tag);
    QString Tag;
    int16_t Chosen = 1;
    QGroupBox* FrameFont = nullptr;
    QGroupBox* FrameColor = nullptr;
    std::array<QRadioButton*, 4> optFont{};   // 1..3
    std::array<QRadioButton*, 7> OptColour{}; // 1..6
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // OK on the font page with the chosen index, on the colour page likewise.
    std::function<void(int16_t)> FontChosen;
    std::function<void(int16_t)> ColorChosen;
};

class frmPrint : public QDialog {
    Q_OBJECT
public:
    // `msg` gives catalogue texts; `ini` the settings file of the margins.
    frmPrint(std::function<std::string(int16_t)> msg, std::string ini, QWidget* parent = nullptr);

    void cmdok_Click();
    // Checks the dialog as OK does, without the numeric checks of the range,
    // and hands the values to the print preview.
    void cmdPreview_Click();

    std::array<QLineEdit*, 4> txtPage{};  // 1 top, 2 left, 3 bottom margin (cm)
    std::array<QLineEdit*, 4> txtPrint{}; // 1 From, 2 To, 3 Copies
    std::array<QRadioButton*, 3> Option1{};
    QCheckBox* ColorMode = nullptr;
    QLineEdit* NameText = nullptr;
    QPlainTextEdit* NotesText = nullptr;
    QPushButton* cmd_Logo = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // What OK hands to the printing: margins in cm, element range, copies,
    // mode, colour, user name and notes (CR LF line breaks). True when printed.
    struct Values {
        double top = 0, left = 0, bottom = 0;
        int32_t from = 1, to = 999;
        int16_t copies = 1, mode = 0, colour = 1;
        std::string userName, notes;
    };
    std::function<bool(const Values&)> Print;
    // Opens the print preview of the values; the Preview button is greyed
    // while there is none.
    std::function<void(const Values&)> Preview;
    // Boxes of the dialog's checks.
    std::function<void(const std::string&)> Show;

    // The arrows beside a margin (1..3) and beside From, To, Copies (1..3).
    void UpDw_Click(int i, bool up);
    void UpDwPrn_Click(int i, bool up);

private:
    // An up and a down arrow, named `name` + "Up" / "Down".
    QLayout* Arrows(QWidget* parent, const QString& name, const std::function<void(bool)>& step);
    void MarginEdited(int i);
    void MarginFinished(int i);
    void cmd_Logo_Click();
    Values DialogValues() const;
    PrintSetupFields Fields() const;
    void ShowCheck(const PrintSetupCheck& check);
    std::function<std::string(int16_t)> msg_;
    std::string ini_;
    std::array<QString, 4> lastMargin_;
};

} // namespace resultdoc
