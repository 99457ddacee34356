#pragma once
// The silhouette count's threshold preview: the region of the box tool in two
// levels, redrawn as the scroll bar moves the threshold in tenths of a gray
// level, and the objects' colour ("White" bright objects on a dark ground,
// "Black" dark ones on a bright ground). OK counts with the chosen threshold
// and colour; Cancel counts nothing. The dialog is kept between counts, so
// the chosen colour stays; each showing starts the scroll bar at the
// threshold the count proposes.
#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

#include "imagetools/Silhouette.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace marks {

class frmShowProjectile : public QDialog {
    Q_OBJECT
public:
    // `msg` gives the catalogue's texts (11 Cancel).
    explicit frmShowProjectile(std::function<std::string(int16_t)> msg, QWidget* parent = nullptr);

    QScrollBar* HScroll1 = nullptr;
    QGroupBox* frame_blob = nullptr;
    QRadioButton* Option_w_in_b = nullptr; // "White"
    QRadioButton* Option_b_in_w = nullptr; // "Black"
    QLabel* Picture1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Shows `region` at its threshold with the colour `white` and waits for
    // the operator. True after OK, with the region's threshold and `white`
    // set as chosen; false after Cancel, leaving both as they were.
    bool Ask(imagetools::Silhouette& region, bool& white);

    void HScroll1_Change();

private:
    void Form_Activate();
    imagetools::Silhouette* region_ = nullptr;
    QImage preview_;
};

} // namespace marks
