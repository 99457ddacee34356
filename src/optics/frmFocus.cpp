/*
 * Samples a focus value on a timer and shows how the smoothed present value compares with the best
 * of the run. The constructor builds the window, reads the stable count and decimals from the
 * settings file and leaves the timer off. cmdStartClick fixes the region and seeds the run with
 * sample 1; each Timer1_Timer tick then adds a sample, smooths the latest ones and updates labels
 * and bar. SampleNo is the run's switch: at 0 a tick does nothing. The label texts are state too,
 * since the tick reads them back as numbers.
 */
#include "optics/frmFocus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "focus/FocusMeasure.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace optics {

namespace {

constexpr int kFrameW = 640, kFrameH = 480;
// The ratios apply to each side, so a region may cover at most 160 x 120 = 19200 pixels and at
// least 64 x 48 = 3072.
constexpr float kMaxAreaRatio = 0.25f, kMinAreaRatio = 0.1f;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The whole number typed into a box: 0 (which every caller refuses) for a
// text that is no number or one beyond a million.
int WholeOf(const QString& text) {
    // The bounds given to ValOr keep the number small enough for the cast to int.
    return static_cast<int>(
        platform::basic::RoundHalfEven(platform::basic::ValOr(text.toStdString(), 0, {-1e6, 1e6})));
}

} // namespace

frmFocus::frmFocus(FocusWindowSource source, QWidget* parent)
    : QWidget(parent, Qt::Tool), src_(std::move(source)) {
    setObjectName("frmFocus");
    auto msg = [this](int n) { return src_.Msg ? Q(src_.Msg(n)) : QString::number(n); };
    QFont courier("Courier");
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(14);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    lblNV = label("lblNV"), lblBV = label("lblBV"), lblBZ = label("lblBZ");
    for (QLabel* l : {lblNV, lblBV, lblBZ}) {
        l->setFont(courier);
        l->setMinimumWidth(120);
    }
    Label5 = label("Label5"), Label6 = label("Label6"), Label7 = label("Label7");
    Label8 = label("Label8"), Label9 = label("Label9");
    // 1: the window's font and captions from the catalogue.
    const QString font = msg(2);
    for (QLabel* l : {Label5, Label6, Label7, Label8}) {
        QFont f = l->font();
        f.setFamily(font);
        l->setFont(f);
    }
    Label6->setText(msg(1158));
    Label8->setText(msg(1159));
    Label5->setText(msg(1160));
    Label7->setText(msg(1161));
    Label9->setText("(1 ~ 99)");
    setWindowTitle(msg(1162));
    txtStable = platform::forms::Named<QLineEdit>("txtStable", "30", this);
    updStable = platform::forms::Named<QSpinBox>("updStable", this);
    updStable->setRange(1, 99);
    updStable->setSingleStep(1);
    prgBarFocus = platform::forms::Named<QProgressBar>("prgBarFocus", this);
    prgBarFocus->setTextVisible(false);
    prgBarFocus->setMinimum(0);
    cmdEnd = platform::forms::Named<QPushButton>("cmdEnd", "OK", this);
    chkShowStatus = platform::forms::Named<QCheckBox>("chkShowStatus", this);
    stbFocus = platform::forms::Named<QStatusBar>("stbFocus", this);
    auto* g = new QGridLayout(this);
    g->addWidget(Label6, 0, 0), g->addWidget(lblNV, 0, 1, 1, 2);
    g->addWidget(Label7, 1, 0), g->addWidget(lblBV, 1, 1, 1, 2);
    g->addWidget(Label5, 2, 0), g->addWidget(lblBZ, 2, 1, 1, 2);
    g->addWidget(prgBarFocus, 3, 0, 1, 3);
    g->addWidget(Label8, 4, 0), g->addWidget(txtStable, 4, 1), g->addWidget(updStable, 4, 2);
    g->addWidget(Label9, 5, 1), g->addWidget(chkShowStatus, 5, 0);
    g->addWidget(cmdEnd, 6, 2);
    g->addWidget(stbFocus, 7, 0, 1, 3);

    platform::profile::GatheredReplacements together; // the keys replaced, told in one message
    // 2: the stable count (1 to 99 frames) and the decimals; a value beyond
    // them reads as the key's default and is told once.
    const int stable =
        platform::profile::GetCheckedInt32("AUTOFOCUS", "stable", "30", 256, src_.iniFile, {1, 99});
    txtStable->setText(QString::number(stable));
    DecimalNum =
        platform::profile::GetCheckedInt16("AUTOFOCUS", "decimal", "2", 256, src_.iniFile, {0, 99});
    if (DecimalNum > 5) DecimalNum = 4;
    // One zero stands for each decimal, so 2 gives "###.00"; with 0 the point is left out as well.
    NumFormat =
        DecimalNum == 0 ? "###" : "###." + std::string(static_cast<size_t>(DecimalNum), '0');
    // 3: the sampling timer, off until the opener starts it.
    Timer1 = platform::forms::Named<QTimer>("Timer1", this);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // 4: the bar's extent.
    prgBarFocus->setMinimumWidth(200);
    BarLeft = 0;
    BarSpan = 200;
    // 6: the up-down control, BZ and the hidden status bar.
    updStable->setValue(std::clamp(WholeOf(txtStable->text()), 1, 99));
    if (src_.ZText) lblBZ->setText(Q(src_.ZText()));
    stbFocus->hide();

    // The stable count's entry rules.
    connect(txtStable, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty()) return;
        const double v = platform::basic::ValOr(t.toStdString(), 0);
        // With the up-down control at 30, typing 1, 5, 0 passes at "15" and falls back to "30" at
        // "150". setText does not emit textEdited, so the correction does not call this handler
        // again.
        if (v < 1 || v > 99) txtStable->setText(QString::number(updStable->value()));
    });
    connect(txtStable, &QLineEdit::returnPressed, this, [this] {
        const int v = WholeOf(txtStable->text());
        // An empty or unreadable box takes the up-down control's value.
        if (txtStable->text().trimmed().isEmpty() || v < 1 || v > 99)
            txtStable->setText(QString::number(updStable->value()));
        else
            updStable->setValue(v);
    });
    connect(updStable, &QSpinBox::valueChanged, this,
            [this](int v) { txtStable->setText(QString::number(v)); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { close(); });
}

float frmFocus::Sample() {
    using platform::basic::CInt;
    const int l = CInt(RegionLeft), t = CInt(RegionTop);
    return src_.FocusValue ? src_.FocusValue(l, t, CInt(RegionRight) - l, CInt(RegionBottom) - t)
                           : 0.0f;
}

std::string frmFocus::Shown(double v) const {
    return platform::basic::Format(v, NumFormat);
}

// Sampling ends before the message goes out, so a tick that arrives while a message box is open
// cannot sample. Another run needs cmdStartClick and a restarted timer.
void frmFocus::TooLarge() {
    Timer1->stop();
    SampleNo = 0;
    if (src_.Tell) src_.Tell(src_.Msg ? src_.Msg(1804) : "1804");
}

// Prepares a run but does not start Timer1. A region that is resized keeps its centre.
void frmFocus::cmdStartClick(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    StableNum = static_cast<int16_t>(std::clamp(WholeOf(txtStable->text()), 0, 99));
    BandBase = 0.5f, BandScale = 1.0f, BandRatio = 0.05f;
    RegionLeft = x1, RegionTop = y1, RegionRight = x2, RegionBottom = y2;
    const float area = static_cast<float>(x2 - x1) * static_cast<float>(y2 - y1);
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    const float maxW = kFrameW * kMaxAreaRatio, maxH = kFrameH * kMaxAreaRatio;
    const float minW = kFrameW * kMinAreaRatio, minH = kFrameH * kMinAreaRatio;
    // Only the area is tested, so a thin 600 x 20 region (12000) stays as drawn. One from (0, 0)
    // to (400, 300) has 120000 and becomes 120 to 280 by 90 to 210.
    if (area > maxW * maxH) {
        RegionLeft = cx - maxW / 2, RegionRight = cx + maxW / 2;
        RegionTop = cy - maxH / 2, RegionBottom = cy + maxH / 2;
    }
    // A click without a drag at (100, 100) has area 0 and becomes 68 to 132 by 76 to 124.
    if (area < minW * minH) {
        RegionLeft = cx - minW / 2, RegionRight = cx + minW / 2;
        RegionTop = cy - minH / 2, RegionBottom = cy + minH / 2;
    }
    // Positions in both histories count from 1; entry 0 is not filled.
    SampleNo = 1;
    const float v = Sample();
    ValueHistory[1] = v;
    ZHistory[1] = src_.ZText ? src_.ZText() : std::string();
    lblNV->setText(Q(Shown(v)));
    lblBV->setText(Q(Shown(v)));
    NowValue = BestValue = LowValue = v;
    const double shownBest = platform::basic::Val(lblBV->text().toStdString());
    const int width = BarSpan + BarLeft;
    prgBarFocus->setMaximum(shownBest < width ? width : static_cast<int>(std::min(shownBest, 2e9)));
    prgBarFocus->setValue(width);
    // BestValue divides the bar length in Timer1_Timer, so a first sample of 0 must not stay as
    // the best.
    BestValue = std::max(BestValue, 0.1f);
    if (src_.EndFocusEdit) src_.EndFocusEdit();
    int16_t h = 0;
    // A best of 400 would be 40000 hundredths, more than the 32767 a 16-bit number holds, so such
    // a run ends at once.
    if (!focus::Hundredths(BestValue, h)) TooLarge();
}

std::string frmFocus::SmoothedZ() const {
    // The smoothed value lags the samples by half its run: its Z is the one
    // shown at the middle sample, not the one shown now, which the stage
    // may already have left.
    const int n =
        std::clamp<int32_t>(std::min<int32_t>(SampleNo, std::max<int16_t>(StableNum, 1)), 1, 99);
    // With 30 samples smoothed this is position 15; at sample 4 of 30 it is position 2.
    return ZHistory[static_cast<size_t>((n + 1) / 2)];
}

float frmFocus::get_mid_value(int n, int r) const {
    return focus::get_mid_value(ValueHistory.data(), std::clamp(n, 0, 99), r);
}

void frmFocus::Timer1_Timer() {
    if (SampleNo == 0) return;
    using platform::basic::CInt;
    using platform::basic::Val;
    // The box is read at every tick, so a new count takes effect during the run; an empty or
    // unreadable box counts as 1.
    const int typed = txtStable->text().trimmed().isEmpty() ? 0 : WholeOf(txtStable->text());
    StableNum = static_cast<int16_t>(std::clamp(typed, 0, 99));
    if (StableNum == 0) StableNum = 1;
    LastNowValue = NowValue;
    const float v = Sample();
    const std::string z = src_.ZText ? src_.ZText() : std::string();
    ++SampleNo;
    // While the run is shorter than the window, samples are appended: with a count of 30, samples
    // 2 to 30 land in positions 2 to 30.
    if (SampleNo <= StableNum) {
        ValueHistory[static_cast<size_t>(SampleNo)] = v;
        ZHistory[static_cast<size_t>(SampleNo)] = z;
        NowValue = get_mid_value(SampleNo, CInt(SampleNo / 1.5));
    } else {
        const int n = StableNum;
        // From then on the window slides: positions 2 to n move down one, the oldest drops out and
        // the new sample takes position n. Each Z text moved from is overwritten by the next step
        // or by the store after the loop.
        for (int i = 2; i <= n; ++i) {
            ValueHistory[static_cast<size_t>(i - 1)] = ValueHistory[static_cast<size_t>(i)];
            ZHistory[static_cast<size_t>(i - 1)] = std::move(ZHistory[static_cast<size_t>(i)]);
        }
        ValueHistory[static_cast<size_t>(n)] = v;
        ZHistory[static_cast<size_t>(n)] = z;
        SampleNo = std::min<int32_t>(SampleNo, 1000000); // keeps counting without overflow
        NowValue = get_mid_value(n, CInt(n / 1.5));
    }
    // The label shows the mean of the last two smoothed values, while best and low below are
    // judged on NowValue alone.
    lblNV->setText(Q(Shown((LastNowValue + NowValue) / 2)));
    auto nv = [&] { return Val(lblNV->text().toStdString()); };
    auto bv = [&] { return Val(lblBV->text().toStdString()); };
    if (std::abs(nv() - bv()) <= 0.0001) {
        lblNV->setStyleSheet("color: rgb(0, 0, 255)");
        lblBZ->setText(Q(SmoothedZ()));
    } else {
        lblNV->setStyleSheet("color: rgb(255, 0, 0)");
    }
    // The band comes from the best and low as they stood before this tick. A new best must beat
    // the old one by more than the band: with a best of 10 and a band of 0.5, 10.4 changes nothing
    // and 10.6 is taken.
    ValueBand = focus::FocusBandOf(BandScale, BandBase, BestValue, LowValue, BandRatio);
    lblBV->setText(Q(Shown(BestValue)));
    if (NowValue > BestValue + ValueBand) {
        BestValue = NowValue;
        int16_t h = 0;
        // The best is shown to hundredths through a 16-bit whole number; a
        // larger one cannot be shown and stops the sampling.
        if (!focus::Hundredths(BestValue, h)) return TooLarge();
        lblBV->setText(Q(Shown(h / 100.0)));
        lblBZ->setText(Q(SmoothedZ()));
    } else if (NowValue < BestValue - ValueBand && NowValue < LowValue - ValueBand) {
        LowValue = NowValue;
    }
    // With a best of 8, a present value of 6 fills 6 * 200 / 8 = 150. A value above the best but
    // inside the band can pass 200: 8.2 gives 205 and raises the bar's maximum.
    const double G = static_cast<double>(NowValue) * BarSpan / BestValue + BarLeft;
    if (G > prgBarFocus->maximum()) {
        prgBarFocus->setMaximum(static_cast<int>(std::min(G, 2e9)));
        prgBarFocus->setValue(prgBarFocus->maximum());
    } else {
        prgBarFocus->setValue(static_cast<int>(G));
    }
    if (bv() < nv()) {
        // The averaged NV can come out above BV; it is then set 0.0001 to 0.0009 under the best,
        // as bounded excludes its upper limit.
        const double P = QRandomGenerator::global()->bounded(1, 10) * 0.0001;
        lblNV->setText(Q(Shown(bv() - P)));
        lblNV->setStyleSheet("color: rgb(0, 0, 255)");
        lblBZ->setText(Q(SmoothedZ()));
    }
    if (bv() < nv()) lblBV->setText(lblNV->text());
}

void frmFocus::closeEvent(QCloseEvent* e) {
    Unload();
    QWidget::closeEvent(e);
}

void frmFocus::Unload() {
    // The flag lets the count be stored and Closed be called once, however often the window is
    // closed.
    if (unloaded_) return;
    unloaded_ = true;
    SampleNo = 0;
    lblBV->clear();
    lblNV->clear();
    // An empty or unreadable box keeps the up-down control's count.
    const int typed = WholeOf(txtStable->text());
    // With "150" typed and the control at 30, 30 is stored; the constructor reads this key back.
    const int stable = typed >= 1 && typed <= 99 ? typed : updStable->value();
    platform::profile::WritePrivateProfileString("AUTOFOCUS", "stable", std::to_string(stable),
                                                 src_.iniFile);
    Timer1->stop();
    if (src_.Closed) src_.Closed();
}

} // namespace optics
