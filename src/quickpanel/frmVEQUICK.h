#pragma once
// The quick panel: the operator's program buttons on the first two tabs,
// the image-tool buttons on the next two, and the move, joystick and zoom
// pages that every load hides; the mouse-jog boxes below the tabs.
#include <QFont>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;

namespace quickpanel {

// The spare buttons at the end of the second tool page.
constexpr int kFirstSpareButton = 44, kLastSpareButton = 50;

class frmVEQUICK : public QWidget {
    Q_OBJECT
public:
    explicit frmVEQUICK(QWidget* parent = nullptr);
    // A button of the program-button array by index; null when it has none.
    QPushButton* cmdRepeat(int index) const;
    // The image tool command a tool button sends; -1 for other buttons.
    static int16_t ToolCommandOf(int index);
    // Where the operator finds the tool button that sends `command`: its
    // caption and its tab's ("Find Circle", "Tool2"); empty for a command no
    // tool button sends.
    struct ToolButtonPlace {
        std::string caption, tab;
    };
    static ToolButtonPlace ToolButtonOf(int16_t command);

    // The load: pages hidden, zoom buttons for the kind of zoom, tab
    // captions, the program buttons' looks, the window's caption. Repeatable
    // on a loaded panel.
    void Form_Load(const std::string& iniFile, const std::function<std::string(int16_t)>& msg);
    // The program buttons' captions, tool tips and pictures from [Button].
    void Form_Activate();
    // The panel's caption while the pointer rests on program button `index`.
    void ShowHint(int index);
    // The tool buttons' looks: every one normal, then `index` (a tool
    // button) active; -1 leaves all normal. Button 39 shows its state by
    // its caption's colour (blue normal, red active).
    void ShowToolActive(int index);
    // Consulted at the start of every press on the button array; false
    // swallows the click.
    std::function<bool(int index)> clickGate;

    // Read at load.
    int16_t AutoZoom = 0;
    int16_t GalilDMC = 0;
    int16_t JoyStickType = 0;
    // The zoom shown as current: a zoom button's index, 50 the slider, 99
    // homed without a position, 100 none.
    int16_t PreZoomNo = 0;
    std::string PreZoomStep = "0";
    std::array<std::string, 5> ZoomPos{"0", "0", "0", "0", "0"};
    // The zoom line a zoom request left while teaching ("G05 " and the
    // index in three digits); the next taught tool records it.
    std::string ZoomRepStep;

    QTabWidget* SSTab1 = nullptr;
    // The mouse on the image: jog the stage by dragging (its axes), or move
    // the clicked point to the image centre.
    QCheckBox* MouseMoveCheck = nullptr;
    QCheckBox* XCheck = nullptr;
    QCheckBox* YCheck = nullptr;
    QCheckBox* ZCheck = nullptr;
    QCheckBox* ImageClickMoveCheck = nullptr;
    // The move page.
    QGroupBox* fradistance = nullptr;
    QRadioButton* Option1 = nullptr; // single steps
    QRadioButton* Option2 = nullptr; // continuous jog
    QSlider* SclPitch1 = nullptr;    // speed
    QSlider* SclPitch2 = nullptr;    // pitch
    QLineEdit* txtPitch = nullptr;
    QLineEdit* txtSpeed = nullptr;
    QLabel* lblPitch = nullptr;
    std::array<QPushButton*, 5> cmdMove{};
    std::array<QPushButton*, 10> MouseMove{};
    // The zoom page.
    std::array<QGroupBox*, 2> Frame1{};
    std::array<QPushButton*, 15> cmdZoom{};
    QPushButton* Command2 = nullptr; // HOME
    QSlider* ZoomMagnificationSlider = nullptr;
    // The test loop: the tools' calculation again and again, every 100 ms,
    // while the measuring window takes no points.
    QPushButton* cmdStartTest = nullptr;
    QPushButton* cmdEndTest = nullptr;
    QTimer* Timer1 = nullptr;

    // The mode buttons and sliders of the move page, with or without the
    // motion controller.
    void Option1_Click(bool controller, char decimalMark);
    void Option2_Click(bool controller);

signals:
    // A tool button was clicked: its tool command.
    void ToolCommand(int16_t command);
    // The right mouse button was released over a tool button: its index
    // (the tool-button editor).
    void ToolButtonRightReleased(int index);
    void ProgramButtonClicked(int index);
    void ProgramButtonRightReleased(int index);
    // The right mouse button on the tab strip: the current tab's index.
    void TabRightClicked(int tab);
    void MoveClicked(int index);
    void MovePressed(int index, bool down);
    void SpeedSliderChanged(int value);
    void ZoomClicked(int index);
    void ZoomHome();
    void ZoomSlider(int value);
    // Preset 3 of the move page: the probe-head window.
    void ProbeHeadClicked();
    void StartTestClicked();
    void EndTestClicked();
    void TestTick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMovePage(QWidget* page);
    void BuildJoystickPage(QWidget* page);
    void BuildZoomPage(QWidget* page);
    void FitCaptions();
    std::map<int, QPushButton*> buttons_;
    std::map<QObject*, int> index_;
    QFont baseFont_;
    std::string iniFile_;
    std::string caption_;
};

} // namespace quickpanel
