#pragma once
// The two dialogs of the concentric-gauge calibration, both shown modeless:
// frmGaugeConcentric, the ring table of the gauge (centre "Xc", "Yc" and
// "Radius" per ring) whose OK starts the run through the magnifications, and
// frmScaleConcentric, which asks for the magnification and the ring of the
// next measurement; its OK arms the calibration and loads that
// magnification's scale values, its Cancel disarms it. The calibration's
// state lives outside the dialogs, so it outlasts their closing.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "autotools/Calibration.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace marks {

class frmGaugeConcentric : public QDialog {
    Q_OBJECT
public:
    // `rings` the number of rings; OK starts `gauge` over `magnifications`
    // and calls `showScaleDialog`.
    frmGaugeConcentric(int16_t rings, int16_t magnifications, autotools::GaugeCalibration& gauge,
                       std::function<void()> showScaleDialog, QWidget* parent = nullptr);

    QTableWidget* MSFlexGrid1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancle = nullptr;

    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Text1_Enter();

    int16_t magnifications_;
    autotools::GaugeCalibration& gauge_;
    std::function<void()> showScaleDialog_;
};

// A magnification's scale values as the dialog loads them.
struct ScaleValues {
    double ScaleLength = 1, ScaleLengthX = 1, ScaleLengthY = 1, ScaleAngle = 0;
};

// [SCALE] "ScaleLength" n, "ScaleLengthX" n, "ScaleLengthY" n (default 1, 0
// taken as 1) and "ScaleAngle" n (default 0) of magnification n.
ScaleValues ReadScaleValues(int n, const std::string& iniFile, char decimalMark);

class frmScaleConcentric : public QDialog {
    Q_OBJECT
public:
    // `names` the magnifications in the lens table's order; `rings` the
    // number of rings. OK hands the chosen magnification's values to
    // `loadScale`.
    frmScaleConcentric(const std::vector<std::string>& names, int16_t rings,
                       autotools::GaugeCalibration& gauge, std::string iniFile, char decimalMark,
                       std::function<void(const ScaleValues&)> loadScale,
                       QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr; // "Scale:"
    QComboBox* Combo2 = nullptr; // "Serial:"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancle = nullptr;

    void cmdOK_Click();
    void cmdCancle_Click();
    // Told (message number) when OK finds no magnification to arm.
    std::function<void(int16_t)> Tell;

private:
    autotools::GaugeCalibration& gauge_;
    std::string iniFile_;
    char mark_;
    std::function<void(const ScaleValues&)> loadScale_;
};

} // namespace marks
