#pragma once
// "PH-10": the motorised probe head's window. The operator picks the
// head's orientation (tilt A, rotation B) from the two angle lists, by a
// probe number or from the position table; the head turns through its own
// serial port and its reply brings the lists, the table's current row and
// the shown orientation up to date. OK makes the orientation's calibrated
// offsets and tip diameter current; "Probe" starts the probe calibration,
// whose result is stored into the shown orientation's row. The window is
// loaded hidden at start with a head present and stays loaded: it keeps the
// port open and reads the head's replies also while hidden.
#include <QDialog>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lights/probehead/PositionTable.h"
#include "lights/probehead/ProbeHead.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace platform {
class UserPrompt;
}

namespace lights {

// What the window reaches of the rest of the program.
struct HeadHooks {
    std::string iniFile;
    std::filesystem::path tableFile; // "ph10sr.db" in the program folder
    std::function<std::string(int)> msg;
    platform::UserPrompt* prompt = nullptr;
    std::string appTitle;
    std::function<double()> clock; // seconds, never going back
    // The simulated head on the port's far end, and its rounds (optional).
    std::string device;
    std::function<void()> service;
    // The current tip diameter and the measuring window's diameter panel.
    std::function<double()> probeDia;
    std::function<void(const std::string&)> showDiameter;
    // Offsets and tip diameter made current.
    std::function<void(double x, double y, double z, double d)> takeOffsets;
    std::function<bool()> teaching;
    std::function<void(const std::string& line)> appendTeachLine;
    // A turn ended (reached or not). True when a waiting part-program step
    // took the news (it reports a failure itself); false: the window tells
    // the operator.
    std::function<bool(bool reached, const std::string& why)> turnEnded;
    std::function<void()> setTipStatus; // status panel "Tip_V" := "PH10"
    std::function<void()> startProbeCal;
};

class frmPHD10 : public QDialog {
    Q_OBJECT
public:
    explicit frmPHD10(HeadHooks hooks, QWidget* parent = nullptr);
    ~frmPHD10() override;

    // The load: settings, angle lists, port and greeting, the table.
    void Form_Load();
    int16_t ProbeType() const { return settings_.ProbeType; }

    // Turns the head (angle texts; empty leaves an axis). True when a
    // command went out and a reply will follow.
    bool PH10U(const std::string& a, const std::string& b);
    // Checks a part-program line and gives the texts to send.
    bool PH10ParseStringManualInput(const std::string& text, std::string& a, std::string& b);
    // Reads the head's reply (the window's timer calls it).
    void PollHead();
    // The greeting again (the main window's load), when the port is open.
    bool Greet() { return head_.Greet(); }

    // Stores a calibration (mode 0), moves to an orientation's row (1) or to
    // a probe number's row (2).
    void Ph10sr(double a, double b, double x, double y, double z, double no, double d,
                const std::string& remark, int16_t mode);
    // The dispatcher's store of a probe calibration at the shown
    // orientation; true when it is A 0, B 0 (the reference orientation).
    bool StoreCalibration(double x, double y, double z, double d);

    void comboSetting_Click(int axis); // 0: A, 1: B
    void comboSetting_Change(int axis);
    void txtNo_Enter();
    void cmdOK_Click();
    void cmdClear_Click();
    void cmdClrAll_Click();
    void cmdProbe_Click();
    void HeaderClick(int column);

    // Controls (names of the window's interface).
    QFrame* mainFrame;
    std::array<QComboBox*, 2> comboSetting{}; // A, B
    QLineEdit* txtNo;
    QTableWidget* TDBGrid3;
    QPushButton* cmdOK;
    QPushButton* cmdClear;
    QPushButton* cmdClrAll;
    QPushButton* cmdProbe;
    // The shown orientation: probe number, A, B ("##,##0.0").
    std::array<QLabel*, 3> lblPHD10{};
    QLabel* statusLine;

    int16_t ComboSyncMode = 3;
    bool GridRowChosen = false;
    bool SortAscending = false;
    lights::probehead::ProbeHead& Head() { return head_; }
    lights::probehead::PositionTable* Table() { return table_.get(); }
    // The table row the grid shows as current.
    std::optional<lights::probehead::HeadRow> CurrentRow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Box(const std::string& text, int style, const std::string& title = {});
    std::string Msg(int n) const;
    void SetListText(int axis, const std::string& text);
    std::string ListText(int axis) const;
    // Moves the grid's current row to the orientation of the texts; false
    // (nothing moved) when they are no angles or no row holds them.
    bool Search(const std::string& a, const std::string& b);
    bool SelectRow(int64_t rowid);
    void ShowRow();
    void ShowProbeRow();
    void GridRowChange();
    void GridEdited(int row, int column);
    void FillGrid();
    void TakeRowOffsets(bool tell);
    void TurnEnded(bool reached, const std::string& why);
    void SetBusy(bool busy);
    // Message 937 with Yes and No: true for Yes.
    bool AskDelete();

    HeadHooks hooks_;
    lights::probehead::ProbeSettings settings_;
    lights::probehead::ProbeHead head_;
    std::unique_ptr<lights::probehead::PositionTable> table_;
    lights::probehead::RowOrder order_ = lights::probehead::RowOrder::CreateDate;
    QTimer* poll_;
    std::string lastGridA_, lastGridB_;
    bool filling_ = false;
    bool cursorSet_ = false;
};

} // namespace lights
