#pragma once
// The counter window: the always-present position display with three large
// axis displays, the axis-letter buttons that zero an axis, and the option
// pairs for the coordinate form, the angle unit, machine or work coordinates
// and the length unit. The polling tick writes its displays.
#include "counters/PollingTick.h"

#include <QIcon>
#include <QWidget>
#include <string>

class QLabel;
class QRadioButton;
class QToolButton;
class QPushButton;

namespace counters {

struct CounterContext;
class CounterWindowHooks;
class frmVECount;

class frmCounter : public QWidget, public CounterDisplay {
    Q_OBJECT
public:
    frmCounter(CounterContext& ctx, CounterWindowHooks& hooks, QWidget* parent = nullptr);

    // Reads the settings and applies them; runs once per program (a second
    // load would convert the stored lengths to inches again).
    void Form_Load();

    // CounterDisplay: the three displays, copied to the small counter panel.
    void ShowAxes(const std::string& x, const std::string& y, const std::string& z) override;
    void SetAxisColor(int axis, uint32_t bgr) override;

    // Shows the unit or the angle format chosen elsewhere, without running
    // this window's own switch (the values were converted there).
    void ShowUnitOption(bool inch);
    void ShowAngleOption(bool dms);
    void OptMCS_Click();
    void OptWCS_Click();
    // Zeroing by a click on an axis letter, axis 1 X, 2 Y, 3 Z.
    void CounterLabel_Click(int axis);
    // The small counter panel, shown modally.
    void ShowSmallPanel();

    QLabel *DispX_Axis, *DispY_Axis, *DispZ_Axis;
    QLabel *SPlmmX, *SPlmmY, *SPlmmZ;
    QToolButton *XCounterLabel, *YCounterLabel, *ZCounterLabel;
    QRadioButton *OptCoordXYZ, *OptCoordRAZ, *OptDMS, *OptDegree, *OptMCS, *OptWCS, *OptINCH,
        *OptMM;
    QPushButton* Command3D18;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stores the coordinate type and takes it; when the write fails, the
    // options go back to the type in force and false is returned.
    bool StoreCoordType(char type);
    // The coordinate form '1' X/Y/Z or '2' R/A/Z: stored, then the captions.
    void SetCoordForm(char type);
    // The displays in machine (true) or work coordinates.
    void SetShownSystem(bool machine);
    void OptCoordXYZ_Click();
    void OptCoordRAZ_Click();
    void SetLengthUnitPanels();
    void SetPicture(QToolButton* b, int picture);

    CounterContext& ctx_;
    CounterWindowHooks& hooks_;
    frmVECount* small_;
    std::string counterZeroSet_ = "0";
    bool loaded_ = false;
};

// The ten axis-letter pictures: 1 X, 2 X pressed, 3 Y, 4 Y pressed, 5 Z,
// 6 Z pressed, 7 R, 8 R pressed, 9 A, 10 A pressed.
QIcon CounterLabelPicture(int picture);

} // namespace counters
