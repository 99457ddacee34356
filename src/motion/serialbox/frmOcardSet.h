#pragma once
// "Motion Control": the operator types a work position to move to (X and Y,
// or Z), or picks the speed level of the serial motion box. OK carries it
// out and leaves the dialog open; Cancel stops a move and closes.
#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace motion {

// What the dialog needs of the program.
class OcardSetHost {
public:
    virtual ~OcardSetHost() = default;
    virtual std::string LinearCard() = 0;
    virtual int16_t GalilDMC() = 0;
    // The stage now, in work coordinates.
    virtual void CurrentWorkPosition(float& x, float& y, float& z) = 0;
    // Work coordinates to stage units; false when the work system cannot
    // take the point back.
    virtual bool WorkToStage(float& x, float& y, float& z) = 0;
    virtual void MoveXY(float x, float y) = 0;           // the pair of the motor type
    virtual void MoveXYZ(float x, float y, float z) = 0; // at DMC_SPEED, no touch
    virtual bool Teaching() = 0;                         // "RUN_V" shows teaching
    virtual void TeachLine(const std::string& line) = 0; // pending list or program list
    // Writes the speed frame to the box's port; false when that failed.
    virtual bool SendSpeedFrame(const std::string& frame) = 0;
    virtual std::string ReadSaveSpeed() = 0;
    virtual void WriteSaveSpeed(const std::string& text) = 0;
    // Stop a running move (MotionAbort), and with the controller "ST" and the idle program.
    virtual void CancelMotion() = 0;
    virtual void Message(int16_t number) = 0;
};

class frmOcardSet : public QDialog {
    Q_OBJECT
public:
    frmOcardSet(OcardSetHost& host, int16_t mode, QWidget* parent = nullptr);

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    QGroupBox* fraMove = nullptr;
    QGroupBox* fraMoveZ = nullptr;
    QGroupBox* fraSpeed = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr;
    QLineEdit *txtMoveX = nullptr, *txtMoveY = nullptr, *txtMoveZ = nullptr;
    QComboBox* cboSpeed = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OcardSetHost& host_;
    int16_t mode_;
};

// "G01 X0012.500 Y-0003.250 Z0100.000".
std::string TeachMoveLine(float x, float y, float z);
// A typed position: "," read as the decimal point; false when not a number.
bool TypedValue(const std::string& text, float& value);

} // namespace motion
