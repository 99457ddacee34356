#pragma once
// "Light Control": one row per light channel (level box, slider, "min",
// "max"), the port buttons, "Exit", "Cancel" and the port status. Every
// level set goes out through the measuring window's LC_Control; setting a
// slider or a box runs its change handling at once and only when the value
// changes, which keeps boxes and sliders in step.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QWidget;

namespace lights {

class LightHost;
class RingPicture;

class LEDSet : public QDialog {
    Q_OBJECT
public:
    LEDSet(LightHost& host, QWidget* parent = nullptr);

    // The load step: ranges and rows of the controller type, the sliders at
    // the measuring window's levels, the port status.
    void Form_Load();

    std::array<QLabel*, 6> Label{};
    std::array<QScrollBar*, 6> HScroll{};
    std::array<QLineEdit*, 6> CH{};
    std::array<QPushButton*, 6> minButton{}, maxButton{};
    QPushButton* cmdset;
    QPushButton* cmdCancel;
    QPushButton* cmdExit;
    QPushButton* cmd_Set1;
    QPushButton* cmd_Set2;
    QLineEdit* txt_SetNo;
    QStatusBar* StatusBar1;
    std::array<QLabel*, 3> statusPanel{};

    void HScroll_Change(int n);
    void CH_Change(int n);
    // Key handling of box n: Delete or Backspace on a one-character box
    // leaves "0" first; with type 5 the digits 1 to 8 overwrite the
    // character at the caret; a released digit key cuts the box to its
    // whole leading number, any other key puts the slider's level back.
    // With the controller off the keys put the level back and say so.
    void CH_KeyDown(int n, int key);
    bool CH_KeyPress(int n, QChar c); // true: the key is consumed
    void CH_KeyUp(int n, int key);
    void min_Click(int n);
    void max_Click(int n);
    void cmdset_Click();
    void cmd_Set_Click(int box);
    void cmdExit_Click();
    void cmdCancel_Click();
    // The port dialog's status texts.
    void SetStatus(bool enable, const QString& port, const QString& baud);

    // Levels "Cancel" returns to: those at the load (types 1, 2, 3) and
    // those of the last "Exit" (type 5).
    std::array<int16_t, 6> CHBACK{};
    std::array<int16_t, 4> exitsave{};
    bool OffMsgToggle = false;

    // The port dialog shown modally; `setNo` says which type-2 box.
    std::function<void()> ShowPortDialog;
    // The port dialog's chosen port and baud texts (loads it).
    std::function<std::pair<QString, QString>()> PortTexts;

    // Ring segments of the type-3 ring light (segment k at [k-1]) and the
    // controller-silent flag of the last activation.
    std::array<bool, 4> RingSegOn{};
    bool RingNoReply = false;
    RingPicture* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    // The type-3 probe of the controller: LC_Control with channel 6 and
    // level 1; returns whether the controller answered in time.
    std::function<bool()> ProbeRing;
    void Form_Activate();
    // A click on the ring picture at (x, y) in twips of its 1200 x 1200.
    void Image1_MouseDown(double x, double y);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int16_t Type() const { return type_; }
    int ChannelOf(int n) const;
    void SetSlider(int n, int value);
    void OffMessage();
    // "min" or "max" of row n.
    void EndClick(int n, bool top);
    void RingChange(int n);

    LightHost& host_;
    int16_t type_ = 1;
    std::array<int, 6> lastChange_{};
};

} // namespace lights
