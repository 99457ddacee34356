#pragma once
// The settings of new annotation marks. frmIViewP1: the text of new text
// marks and their font, size, bold, italic and colour (the font dialog, then
// the colour dialog, preset with the current values). frmIViewP2: the pen
// style, width and colour of new line, rectangle and distance marks. Each
// loads its settings-file section into the mark settings when it opens, so
// a Cancel still leaves the stored values in use; OK takes the dialog's
// values and writes the section back.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <string>

#include "marks/MarkRecords.h"
#include "marks/MarkStyle.h"

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace marks {

using MessageText = std::function<std::string(int16_t)>;

// What both settings dialogs share: the settings of new marks they load and
// write, their settings file, the catalogue's texts, and OK (cmdOK_Click)
// and Cancel (rejects) in a row of their own.
class MarkStyleDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    virtual void cmdOK_Click() = 0;

protected:
    // Named `name`, titled with message `title`.
    MarkStyleDialog(MarkSettings& settings, std::string iniFile, MessageText msg, const char* name,
                    int16_t title, QWidget* parent);
    // Message n; empty without a catalogue.
    QString Text(int16_t n) const;
    // OK (the default button) and Cancel, made where the dialog's controls
    // have them in their order; the row for the dialog's layout.
    QHBoxLayout* AddButtons();
    MarkSettings& m_;
    std::string ini_;
    MessageText msg_;
};

class frmIViewP1 : public MarkStyleDialog {
    Q_OBJECT
public:
    // Loads [MarkTextSetting] of `iniFile` into `settings` at once.
    frmIViewP1(MarkSettings& settings, std::string iniFile, MessageText msg,
               QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblFontName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblFontSize = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblFontBold = nullptr;
    QLabel* lblFontColor = nullptr;
    QLabel* Pic1 = nullptr; // the colour swatch
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdSize = nullptr;

    bool FontChosen = false;
    // Told when OK refuses the typed text (message number).
    std::function<void(int16_t)> Tell;

    void cmdSize_Click();
    void cmdOK_Click() override;

private:
    void ShowChoice(const QFont& font, double points, int32_t color);
    // The font dialog's last answer.
    QFont chosenFont_;
    double chosenPoints_ = 0;
    int32_t chosenColor_ = 0;
};

class frmIViewP2 : public MarkStyleDialog {
    Q_OBJECT
public:
    // Loads [MarkLineSetting] of `iniFile` into `settings` at once.
    frmIViewP2(MarkSettings& settings, std::string iniFile, MessageText msg,
               QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* cboType = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtSize = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* picColor = nullptr; // the colour swatch; a click chooses

    void picColor_Click();
    void cmdOK_Click() override;

private:
    void ShowSwatch(int32_t color);
    int32_t swatch_ = 0;
};

} // namespace marks
