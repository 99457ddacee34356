#pragma once
// The edge-detection settings dialog: the element-search keys, the offset
// type and the always-get-edge flag, and the scroll bars and choices of one
// tool section. It loads from the settings file each time it becomes
// active; OK stores and hands the values to the image window, Cancel
// changes nothing. Its offset frame shows only when edge offsets are in use.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "image/ImageSettings.h"
#include "optics/EdgeSet.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace optics {

struct EdgeSetHost {
    std::string IniFileName = "Tav25D.INI";
    char DecimalMark = '.';
    std::function<std::string(int16_t)> Msg;
    // The image window's variables, and what follows their change.
    std::function<image::ImageSettings*()> ImageVariables;
    std::function<void()> ImageVariablesChanged;
};

class frmSet : public QDialog {
    Q_OBJECT
public:
    explicit frmSet(QWidget* parent = nullptr);
    void SetHost(EdgeSetHost host);

    // The tool-button editor's one call: the tool type (1 line .. 5 point)
    // and the full or the reduced layout (without the element-search keys).
    int Open(int16_t toolType, bool fullLayout);

    QGroupBox *Frame1, *Frame2, *fraOffset, *fraResult, *fraGray;
    std::array<QLineEdit*, 7> Text{}; // Text1 2 3 4 6 7, Text_min_ave_diffAP
    QLabel* Label7;
    QScrollBar *HPointScr, *HDefScr, *HTcroll1;
    QLabel *PointLab, *DefLab, *TrimLab;
    QRadioButton *OptAvg, *OptMax, *OptMin, *OptBtoW, *OptWtoB, *OptNone, *OptLine, *OptRound;
    QCheckBox* Check_always_get_border;
    QPushButton *Command1, *Command2;

protected:
    bool event(QEvent* e) override;

private:
    void Load();
    void Save();
    EdgeSetForm Form() const;

    EdgeSetHost host_;
    int16_t toolType_ = 2;
};

} // namespace optics
