#pragma once
// The focus indicator window: while the operator turns the focus by hand it
// samples the focus value of the focus window every few milliseconds,
// smooths the last N samples and shows the current value (NV, blue when it
// meets the best), the best value (BV), the Z where the best was last met
// (BZ) and a bar of NV against BV.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QSpinBox;
class QProgressBar;
class QPushButton;
class QCheckBox;
class QStatusBar;
class QTimer;

namespace optics {

struct FocusWindowSource {
    // The focus value of the region (left, top, w, h) of the live picture.
    std::function<float(int, int, int, int)> FocusValue;
    // The counter window's Z display text.
    std::function<std::string()> ZText;
    // The image window's focus-window edit ends (its tools redrawn).
    std::function<void()> EndFocusEdit;
    // The window closes: the image window's indicator stops and its tools
    // are cleared.
    std::function<void()> Closed;
    // A message of the catalogue.
    std::function<std::string(int)> Msg;
    // A message box with that text.
    std::function<void(const std::string&)> Tell;
    std::string iniFile;
};

class frmFocus : public QWidget {
    Q_OBJECT
public:
    explicit frmFocus(FocusWindowSource source, QWidget* parent = nullptr);

    QLabel *lblNV, *lblBV, *lblBZ, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLineEdit* txtStable;
    QSpinBox* updStable;
    QProgressBar* prgBarFocus;
    QTimer* Timer1;
    QPushButton* cmdEnd;
    QCheckBox* chkShowStatus;
    QStatusBar* stbFocus;

    // A measuring run on the focus window (whole-pixel corners).
    void cmdStartClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    void Timer1_Timer();
    // The smoothed value of history positions 1..n.
    float get_mid_value(int n, int r) const;

    // The region measured (image pixels) and the run's state.
    float RegionLeft = 0, RegionTop = 0, RegionRight = 0, RegionBottom = 0;
    int32_t SampleNo = 0;
    int16_t StableNum = 30;
    float NowValue = 0, LastNowValue = 0, BestValue = 0, LowValue = 0, ValueBand = 0;
    std::array<float, 102> ValueHistory{};
    // The counter's Z text when each of those samples was taken.
    std::array<std::string, 102> ZHistory{};
    std::string NumFormat;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Unload();
    float Sample();
    // BZ: the Z shown when the samples behind the smoothed value were taken.
    std::string SmoothedZ() const;
    std::string Shown(double v) const;
    // Stops sampling with the message that the value cannot be shown.
    void TooLarge();
    FocusWindowSource src_;
    int16_t DecimalNum = 2;
    float BandBase = 0.5f, BandScale = 1.0f, BandRatio = 0.05f;
    int BarLeft = 0, BarSpan = 0;
    bool unloaded_ = false;
};

} // namespace optics
