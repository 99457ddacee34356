#pragma once
// The auto focus's choice of how the picture's sharpness is rated:
// "Texture", "Profile" or "Automatism" (the picture decides between the
// two), kept as [SYSTEM] "FocusType" "1", "2" or "3". The quick panel's
// focus button shows it before each focus run on the motion controller's
// stage; OK stores the choice, Cancel drops the run.
#include <QDialog>
#include <functional>
#include <string>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace marks {

class frmAFSelCalType : public QDialog {
    Q_OBJECT
public:
    // `msg` gives the catalogue's texts (10 OK, 11 Cancel).
    frmAFSelCalType(std::string iniFile, std::function<std::string(int16_t)> msg,
                    QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr; // Texture
    QRadioButton* Option2 = nullptr; // Profile
    QRadioButton* Option3 = nullptr; // Automatism
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    int16_t ExitFlag = 0; // -1 after Cancel

    // The chosen type: 1 Texture, 2 Profile, 3 Automatism.
    int Chosen() const;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    std::string ini_;
};

} // namespace marks
