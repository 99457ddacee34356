/*
 * Lets the operator tune a region's gray threshold against a live two-level picture and pick the
 * objects' colour. Ask borrows the caller's region for one modal run, and Form_Activate sizes the
 * window and the preview image for it. Each scroll step then writes the threshold straight into
 * that region and redraws, so Ask remembers the proposal to put it back unless OK is pressed.
 */
#include "marks/frmShowProjectile.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "marks/ThresholdPreview.h"
#include "platform/forms/NamedControls.h"

namespace marks {

namespace {

constexpr int kMargin = 8;
constexpr int kStripHeight = 52; // the colour options and the buttons
constexpr int kScrollWidth = 320;

} // namespace

frmShowProjectile::frmShowProjectile(std::function<std::string(int16_t)> msg, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmShowProjectile");
    setWindowTitle("frmShowProjectile");
    frame_blob = platform::forms::Named<QGroupBox>("frame_blob", "Blob", this);
    Option_w_in_b = platform::forms::Named<QRadioButton>("Option_w_in_b", "White", frame_blob);
    Option_b_in_w = platform::forms::Named<QRadioButton>("Option_b_in_w", "Black", frame_blob);
    Option_b_in_w->setChecked(true);
    auto* options = new QHBoxLayout(frame_blob);
    options->setContentsMargins(6, 2, 6, 2);
    options->addWidget(Option_w_in_b);
    options->addWidget(Option_b_in_w);
    // The frame spans y 2 to 48 (height 52 - 6 = 46), which leaves 4 pixels above the scroll bar
    // at 52.
    frame_blob->setGeometry(kMargin, 2, 160, kStripHeight - 6);
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", "OK", this);
    cmdOK->setDefault(true);
    // Without a message function the button's caption is empty.
    cmdCancel = platform::forms::Named<QPushButton>(
        "cmdCancel", QString::fromStdString(msg ? msg(11) : std::string()), this);
    cmdOK->setGeometry(180, 14, 64, 28);
    cmdCancel->setGeometry(250, 14, 78, 28);
    HScroll1 = platform::forms::Named<QScrollBar>("HScroll1", Qt::Horizontal, this);
    HScroll1->setRange(0, kThresholdScrollMax);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(kThresholdScrollPage);
    HScroll1->setGeometry(kMargin, kStripHeight, kScrollWidth, 18);
    Picture1 = platform::forms::Named<QLabel>("Picture1", this);
    Picture1->setScaledContents(false);
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmShowProjectile::Ask(imagetools::Silhouette& region, bool& white) {
    region_ = &region;
    const double proposed = region.colorY_threshold;
    (white ? Option_w_in_b : Option_b_in_w)->setChecked(true);
    {
        // The scroll bar shows the proposal; the picture is drawn once below.
        const QSignalBlocker quiet(HScroll1);
        HScroll1->setValue(ScrollOfThreshold(proposed));
    }
    Form_Activate();
    const bool ok = exec() == QDialog::Accepted;
    if (ok) {
        region.colorY_threshold = ThresholdOfScroll(HScroll1->value());
        white = Option_w_in_b->isChecked();
    } else {
        // Needed even if the bar was never moved: the first drawing already replaced the proposal
        // with the bar's value.
        region.colorY_threshold = proposed;
    }
    // The region belongs to the caller, so the kept dialog must not hold on to it between calls.
    region_ = nullptr;
    return ok;
}

// Needs region_ set and the scroll bar already at its starting value.
void frmShowProjectile::Form_Activate() {
    const PreviewLayout l = LayOutPreview(*region_, HScroll1->geometry());
    Picture1->setGeometry(l.picture);
    // A narrow region still leaves room for the buttons: Cancel's right edge is 250 + 78 - 1 =
    // 327, so the width is at least 335.
    setFixedSize(std::max(l.window.width(), cmdCancel->geometry().right() + kMargin),
                 l.window.height());
    // Must come before the drawing below, which fills this image.
    preview_ = EmptyPreview(*region_);
    HScroll1_Change();
}

void frmShowProjectile::HScroll1_Change() {
    // Outside Ask there is no region to draw.
    if (!region_) return;
    const double t = ThresholdOfScroll(HScroll1->value());
    region_->colorY_threshold = t;
    DrawPreview(*region_, t, preview_);
    Picture1->setPixmap(QPixmap::fromImage(preview_));
}

} // namespace marks
