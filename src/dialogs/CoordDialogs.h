#pragma once
// The parameter dialogs of the coordinate-system and probe commands, over
// the choices the commands keep between uses (coordsys::CoordState):
// - Form7: along which axes the origin moves to the measured point (532);
// - frmVE542: which work axis the measured direction becomes (542, 544);
// - frmVEPLNASG: the working plane (511);
// - frmVECDRT: axis and angle of the rotation (552), modeless;
// - Form4: one length value on a keypad (probe and reference-sphere
//   diameters).
// The option buttons and boxes carry their control names; the choice is
// written to the state when the dialog closes.
#include <optional>
#include <vector>

#include "coordsys/CoordSystem.h"
#include "dialogs/DialogParts.h"

class QRadioButton;
class QGroupBox;

namespace dialogs {

using MsgText = MessageText;

// A choice among option buttons (1-based codes), some shown beside small
// pictures: a click on a picture selects its option.
class PictureChoice : public QDialog {
    Q_OBJECT
public:
    QRadioButton* Option(int code) const { return options_.at(static_cast<size_t>(code)); }
    QLabel* Picture(int n) const { return pictures_.at(static_cast<size_t>(n)); }

protected:
    PictureChoice(int options, int pictures, QWidget* parent);
    // Picture n (made by the dialog) selects option `code`.
    void PictureSelects(int n, int code);
    // The code of the option selected; 0 when none is.
    int Selected() const;
    void Select(int code);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<QRadioButton*> options_;
    std::vector<QLabel*> pictures_;

private:
    std::vector<std::pair<int, int>> picks_; // picture, option
};

// Origin choice. Option(1..5) is Option15, Option16, Option17, Option18,
// Option1 (the parameter codes "1" to "5"); Picture(1..3) select axis 1, 2,
// 3. OK and Exit (and the close box) keep the selected option.
class Form7 : public PictureChoice {
    Q_OBJECT
public:
    Form7(coordsys::CoordState& state, const MsgText& msg, QWidget* parent = nullptr);
    QPushButton* Command28 = nullptr; // OK
    QPushButton* Command29 = nullptr; // Exit
    void done(int r) override;

private:
    coordsys::CoordState& state_;
};

// Axis choice: XAlignment, YAlignment, ZAlignment; OK (and the close box)
// keep the selection.
class frmVE542 : public QDialog {
    Q_OBJECT
public:
    frmVE542(coordsys::CoordState& state, const MsgText& msg, QWidget* parent = nullptr);
    QRadioButton* XAlignment = nullptr;
    QRadioButton* YAlignment = nullptr;
    QRadioButton* ZAlignment = nullptr;
    QPushButton* Command1 = nullptr;
    void done(int r) override;

private:
    coordsys::CoordState& state_;
};

// Working-plane choice: optX_Yplane, Option11, Option12, Option1 (planes 1
// to 4), pictures 1 to 3 select the first three. OK (Command20) keeps the
// choice and is answered Accepted (the caller applies the plane); Cancel
// (Command1, and the close box) selects the option of `workPlane` again.
class frmVEPLNASG : public PictureChoice {
    Q_OBJECT
public:
    // Option(plane) for planes 1..4.
    frmVEPLNASG(coordsys::CoordState& state, int16_t workPlane, const MsgText& msg,
                QWidget* parent = nullptr);
    QPushButton* Command20 = nullptr; // OK
    QPushButton* Command1 = nullptr;  // Cancel
    void done(int r) override;

private:
    coordsys::CoordState& state_;
    int16_t workPlane_;
};

// Rotation: the axis (RotateX, RotateY, RotateZ) and the angle in degrees
// (Text1, typed or by the keypad). Modeless; the angle is emptied each time
// the window becomes active. OK writes the choice to the state, hides and
// runs `applied` (the rotation); Cancel only hides.
class frmVECDRT : public QDialog {
    Q_OBJECT
public:
    frmVECDRT(coordsys::CoordState& state, const MsgText& msg, QWidget* parent = nullptr);
    QLineEdit* Text1 = nullptr;
    QRadioButton* RotateX = nullptr;
    QRadioButton* RotateY = nullptr;
    QRadioButton* RotateZ = nullptr;
    QLabel* Picture1 = nullptr;
    std::array<QPushButton*, 14> Command3D{}; // keys 1..13
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Cancel
    std::function<void()> applied;
    // The selection as the state holds it (an alignment may have changed it).
    void TakeState();
    // The picture file of the selected axis ("X.bmp", "Y.bmp", "Z.bmp").
    std::string PictureFile() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadPicture();
    coordsys::CoordState& state_;
};

// The value keypad: Text1 preset by the opener; OK only on a number
// (message 364 otherwise, the dialog stays open); Cancel and the close box
// set cancelclick.
class Form4 : public QDialog {
    Q_OBJECT
public:
    Form4(const MsgText& msg, platform::UserPrompt& prompt, QWidget* parent = nullptr);
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 13> Command3D{}; // keys 1..12
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Cancel
    bool cancelclick = false;
    void reject() override;

private:
    MsgText msg_;
    platform::UserPrompt& prompt_;
};

// Shows Form4 modally with the captions of `titleMsg` (window and frame) and
// `labelMsg` and the preset text; the typed text after OK, nothing after
// Cancel. A length names its `unit` after the label ("mm", "inch").
std::optional<std::string> AskValue(const MsgText& msg, platform::UserPrompt& prompt,
                                    int16_t titleMsg, int16_t labelMsg, const std::string& preset,
                                    QWidget* parent = nullptr, const std::string& unit = {});

} // namespace dialogs
