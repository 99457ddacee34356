#pragma once
// The program-button set-up window: the part-program file a quick-panel
// button runs, its bitmap with a preview, its tool tip and (with [SYSTEM]
// quickbuttontext 1) its caption. The quick panel fills the fields, shows
// the window modally and stores what it holds afterwards; the window itself
// writes no setting. Closing it by its frame counts as Cancel.
#include <QDialog>
#include <functional>
#include <string>

#include "programlines/ButtonSetState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace partprogram {

class frmButtonSet : public QDialog {
    Q_OBJECT
public:
    frmButtonSet(const std::string& iniFile, std::function<std::string(int16_t)> msg,
                 QWidget* parent = nullptr);

    // The button's settings into the fields; the preview shows the bitmap
    // when there is one.
    void Fill(const ButtonSetFields& fields);
    // The fields as the window holds them.
    const ButtonSetFields& Fields() const { return state_.fields; }
    QLineEdit* txtFileName = nullptr;
    QLineEdit* txtIconFileName = nullptr;
    QLineEdit* txtItemName = nullptr;
    QLineEdit* txtIconTEXT = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmd3dIcon = nullptr;     // the bitmap's preview
    QPushButton* cmd3dFile = nullptr;     // choose the part-program file
    QPushButton* cmd3dIconName = nullptr; // choose the bitmap
    QPushButton* cmd3dOK = nullptr;
    QPushButton* Command3D2 = nullptr; // Cancel
    QPushButton* SSCommand1 = nullptr; // Clear

    void cmd3dFile_Click();
    void cmd3dIconName_Click();
    void cmd3dOK_Click();
    void Command3D2_Click();
    void SSCommand1_Click();

    // Cancel, Escape and the frame's close.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A file chosen in the window's file dialog; empty when cancelled.
    std::string ChooseFile(const QString& filter, const QString& suffix, const std::string& now);
    // The preview shows the bitmap; false (preview unchanged) when it cannot
    // be loaded.
    bool LoadPreview(const std::string& path);
    void ClearPreview();
    void ShowFields();

    ButtonSetState state_;
    std::function<std::string(int16_t)> msg_;
};

} // namespace partprogram
