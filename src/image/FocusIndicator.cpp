// The image window's focus indicator: five readings of the focus window a
// tick, their trimmed mean against the best so far, and the hint for the
// operator who turns the focus.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "focus/FocusArea.h"
#include "focus/FocusLimits.h"
#include "image/frmIMAGE.h"
#include "platform/basic/Basic.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"

namespace image {

namespace {

// The focus button's captions (the catalogue's, else plain English).
std::string Caption(ImageHost* host, int16_t number, const char* fallback) {
    // Works without a host too: the text is then empty and the fallback is used.
    const std::string t = host ? host->GetMsgText(number) : std::string();
    return t.empty() ? fallback : t;
}

// Acts on the press instead of on a click, because a push button's click signal answers only the
// left button and the right one has a task here too. The window is pointed to, not owned.
class FocusButton : public QPushButton {
public:
    FocusButton(frmIMAGE* w, QWidget* parent) : QPushButton(parent), w_(w) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QPushButton::mousePressEvent(e);
        w_->cmdFocus_MouseDown(e->button());
    }

private:
    frmIMAGE* w_;
};

// The scale's pixels: its frame starts kScaleMargin left of the origin,
// leaves room for a marker half again past F_max and for the two labels
// under the lines.
constexpr int kScaleMargin = 12, kScaleHeight = 50, kMarkTop = 16, kMarkHeight = 18;

QFrame* ScaleLine(QWidget* parent, const char* name, int x, int top, int height) {
    auto* f = platform::forms::Named<QFrame>(name, parent);
    f->setFrameShape(QFrame::VLine);
    f->setLineWidth(1);
    f->setGeometry(x, top, 1, height);
    return f;
}

} // namespace

// Needs focusPanel_ to exist. The marks for zero and F_max stay fixed, while LineF, ShapeF2 and
// ShapeMax are created at F_max and later moved by PlaceFocusScale. The whole scale stays hidden
// until StartFocusIndicator shows it.
void frmIMAGE::BuildFocusScale(QHBoxLayout* row) {
    const int o = kScaleMargin + FocusScaleOrigin, l = FocusScaleLength;
    focusScale_ = platform::forms::Named<QWidget>("focusScale", focusPanel_);
    focusScale_->setFixedSize(o + l + l / 2 + kScaleMargin, kScaleHeight);
    LineZero = ScaleLine(focusScale_, "LineZero", o, kMarkTop, kMarkHeight);
    LineFMax = ScaleLine(focusScale_, "LineFMax", o + l, kMarkTop, kMarkHeight);
    auto label = [&](const char* name, const QString& text, int x) {
        auto* t = platform::forms::Named<QLabel>(name, text, focusScale_);
        t->adjustSize();
        // Centres the text under its mark without letting it run off the left side.
        t->move(std::max(0, x - t->width() / 2), kMarkTop + kMarkHeight);
        return t;
    };
    label("LabelZero", "0", o);
    label("LabelFMax", "F_max", o + l);
    // The ends' names come from the catalogue when the indicator starts.
    LabelT1 = platform::forms::Named<QLabel>("LabelT1", focusScale_);
    LabelT2 = platform::forms::Named<QLabel>("LabelT2", focusScale_);
    ShapeMax = platform::forms::Named<QFrame>("ShapeMax", focusScale_);
    ShapeMax->setFrameShape(QFrame::Box);
    // The style is selected by object name, so it must change together with the name given above.
    ShapeMax->setStyleSheet("QFrame#ShapeMax { border: 1px solid rgb(0, 128, 0); }");
    ShapeMax->setGeometry(o + l, kMarkTop + 2, 1, kMarkHeight - 4);
    LineF = ScaleLine(focusScale_, "LineF", o + l, kMarkTop - 2, kMarkHeight + 4);
    LineF->setStyleSheet("color: rgb(255, 0, 0)");
    ShapeF2 = platform::forms::Named<QFrame>("ShapeF2", focusScale_);
    ShapeF2->setStyleSheet("QFrame#ShapeF2 { background: rgb(255, 0, 0); }");
    ShapeF2->setGeometry(o + l - 3, kMarkTop + kMarkHeight / 2 - 3, 7, 7);
    LineF->hide();
    focusScale_->hide();
    row->addWidget(focusScale_);
    row->addStretch();
}

// best is a divisor and must not be 0; StartFocusIndicator raises it to at least 0.1 before the
// timer runs. With best 100, a reading of 80 lands at 0.8 of the length, and a band of 5 gives a
// box from 0.95 to 1.05 of it.
void frmIMAGE::PlaceFocusScale(float last, float best, float band) {
    // The scale's x of a reading: origin + length x reading / F_max.
    const double o = kScaleMargin + FocusScaleOrigin, l = FocusScaleLength;
    const int x = static_cast<int>(std::lround(o + l * last / best));
    LineF->move(x, LineF->y());
    ShapeF2->move(x - ShapeF2->width() / 2, ShapeF2->y());
    const double left = o + l * (1 - band / best), width = 2 * l * band / best;
    ShapeMax->setGeometry(static_cast<int>(std::lround(left)), ShapeMax->y(),
                          std::max(1, static_cast<int>(std::lround(width))), ShapeMax->height());
}

// Builds the panel once, with the reading boxes hidden and the timer created but not started.
// cmdFocus and Timer1 both come from here, which is why StopFocusIndicator can test the button
// alone.
void frmIMAGE::BuildFocusControls() {
    focusPanel_ = platform::forms::Named<QWidget>("focusPanel", this);
    focusPanel_->setAutoFillBackground(true);
    // The scale above the button and the boxes: the row fills the
    // picture's width.
    auto* column = new QVBoxLayout(focusPanel_);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    cmdFocus = new FocusButton(this, focusPanel_);
    cmdFocus->setObjectName("cmdFocus");
    cmdFocus->setText("Focus");
    row->addWidget(cmdFocus);
    // Adds a read-only box to the button's row; the order of the calls below is the order on
    // screen.
    auto box = [&](const char* name, int width) {
        auto* t = platform::forms::Named<QLineEdit>(name, focusPanel_);
        t->setReadOnly(true);
        t->setFixedWidth(width);
        t->hide();
        row->addWidget(t);
        return t;
    };
    Text_indicator = box("Text_indicator", 110);
    Text_F_value = box("Text_F_value", 230);
    Text_F_uncertainty = box("Text_F_uncertainty", 50);
    Text_max_F_value = box("Text_max_F_value", 60);
    auto* scaleRow = new QHBoxLayout;
    BuildFocusScale(scaleRow);
    column->addLayout(scaleRow);
    column->addLayout(row);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { FocusTimer_Tick(); });
    focusPanel_->adjustSize();
    // Puts the panel's lower side at the bottom of the 480-line picture.
    focusPanel_->move(0, 480 - focusPanel_->height());
}

// Returns width x height gray bytes, row by row, from one of two sources. The card read uses cardX
// and cardY, the other path uses left and top, so both pairs must describe the same place. With
// GrabCard 0 the result is all zeros. Width and height must not be negative, as they size the
// buffer.
std::vector<uint8_t> frmIMAGE::FocusGray(int cardX, int cardY, int left, int top, int width,
                                         int height) {
    std::vector<uint8_t> gray(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (GrabCard == 1 && libs_.iv4) {
        // One card read of the rectangle at (cardX, cardY); pixels beyond
        // the picture read 0.
        const int x = cardX, y = cardY;
        // Clips the rectangle to 640 x 480. At x 600 with width 100 only 40 columns are read, and
        // the other 60 keep their 0.
        const int x2 = std::min(x + width, 640), y2 = std::min(y + height, 480);
        const int x1 = std::max(x, 0), y1 = std::max(y, 0);
        if (x2 > x1 && y2 > y1) {
            std::vector<uint32_t> part(static_cast<size_t>(x2 - x1) * static_cast<size_t>(y2 - y1));
            // The result is checked before the pixels are used. They are packed at the clipped
            // width, so the copy below indexes part from x1 and y1 but gray from x and y.
            CheckIV4Result(libs_.iv4->IV4RdPixelRect(x1, y1, x2 - x1, y2 - y1, part.data(), 1));
            for (int j = y1; j < y2; ++j)
                for (int i = x1; i < x2; ++i)
                    gray[static_cast<size_t>(i - x) + static_cast<size_t>(j - y) * width] =
                        static_cast<uint8_t>(
                            part[static_cast<size_t>(i - x1) +
                                 static_cast<size_t>(j - y1) * static_cast<size_t>(x2 - x1)] &
                            0xFF);
        }
    } else if (GrabCard != 0) {
        // Here each pixel is fetched singly. The clamp matters because converting a double outside
        // 0 to 255 to a byte is undefined.
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                gray[static_cast<size_t>(i) + static_cast<size_t>(j) * width] =
                    static_cast<uint8_t>(std::clamp(gray_->colorY(static_cast<int16_t>(left + i),
                                                                  static_cast<int16_t>(top + j)),
                                                    0.0, 255.0));
    }
    return gray;
}

double frmIMAGE::Cal_Image_Now(int16_t left, int16_t top, int16_t width, int16_t height) {
    // Without a mask there is nothing for the other measure types to average over, so the type
    // falls back to 1. This changes FocusArea itself and stays in force for later readings.
    if (FocusArea.FocusMaskCount == 0 && FocusArea.FocusMeasureType != 1)
        FocusArea.FocusMeasureType = 1;
    // Comes before the grab, so a window with a negative size never reaches the buffer allocation.
    if (width < 3 || height < 3) return 0;
    // The card's rectangle starts three pixels right and one down of the
    // window's.
    const std::vector<uint8_t> gray = FocusGray(left + 3, top + 1, left, top, width, height);
    // The window's own left and top are passed on, not the shifted card position.
    return focus::Cal_Image_Now(gray.data(), left, top, width, height, FocusArea);
}

// Fills places 1 to FocusReadCount of the readings, leaving place 0 unused, and builds the text of
// them in list. Each reading grabs the picture anew. On the first value that HundredthsText
// refuses it returns false, with list and readings only partly filled.
bool frmIMAGE::TakeFocusReadings(std::string& list) {
    using platform::basic::CInt;
    const int16_t l = CInt(FocusRectLeft), t = CInt(FocusRectTop);
    const int16_t w = CInt(FocusRectRight - FocusRectLeft),
                  h = CInt(FocusRectBottom - FocusRectTop);
    list.clear();
    for (int i = 1; i <= FocusRead.FocusReadCount; ++i) {
        const float v = static_cast<float>(Cal_Image_Now(l, t, w, h));
        FocusRead.FocusReadings[static_cast<size_t>(i)] = v;
        std::string text;
        if (!focus::HundredthsText(v, text)) return false;
        list += text + " ";
    }
    return true;
}

// The timer stops before the message, so no tick can raise it again while it is up. FocusIndicate
// keeps its value, so the next left press on the button goes through StopFocusIndicator and
// restores the caption.
void frmIMAGE::FocusValueTooLarge() {
    Timer1->stop();
    if (host_) host_->ShowMessage(Caption(host_, 1804, "The focus value is too large to show."));
}

// FocusRectLeft to FocusRectBottom must be set first. The outcome is left in FocusArea, where
// Cal_Image_Now picks it up.
void frmIMAGE::AnalyseWholeFrameFocus() {
    // The whole picture into the cells, then the analysis of the focus
    // window over it: the mask the readings may average over.
    using platform::basic::CInt;
    std::vector<float> cells(static_cast<size_t>(focus::kCells) * focus::kCells, 0.0f);
    const std::vector<uint8_t> frame = FocusGray(0, 0, 0, 0, 640, 480);
    focus::PutGrayInCells(cells, frame.data(), 0, 0, 640, 480);
    const focus::FocusAnalysisResult r = focus::AnalyseFocusWindow(
        cells, CInt(FocusRectLeft), CInt(FocusRectTop), CInt(FocusRectRight), CInt(FocusRectBottom),
        focus::kWholeFramePath, FocusArea);
    if (r.message != 0 && host_) host_->ShowMessage(Caption(host_, r.message, "No edge found."));
}

// True implies that host_ is set, and callers use host_ on the strength of that.
bool frmIMAGE::FocusBoxMode() {
    return Settings.Cal_Focus_Type == 1 && host_ && host_->LinearCard() == "W";
}

// Takes the first set of readings as the reference for those that follow. The order matters: the
// rectangle comes first, then the optional analysis over it, then the readings, and the timer only
// once best, low and start values exist. If a value cannot be shown, it returns early with the
// timer not started.
void frmIMAGE::StartFocusIndicator(bool analysed) {
    if (!analysed && FocusBoxMode()) host_->FocusBoxStatus();
    FocusIndicate = -1;
    cmdFocus->setText(QString::fromStdString(Caption(host_, 1806, "End")));
    for (QLineEdit* t : {Text_indicator, Text_F_value, Text_F_uncertainty, Text_max_F_value})
        t->show();
    LabelT1->setText(QString::fromStdString(Caption(host_, 1807, "Blurred")));
    LabelT2->setText(QString::fromStdString(Caption(host_, 1808, "Clear")));
    LabelT1->adjustSize(), LabelT2->adjustSize();
    LabelT1->move(0, 0);
    LabelT2->move(focusScale_->width() - LabelT2->width(), 0);
    focusScale_->show();
    // The boxes and the scale just shown make the panel taller, so it is resized and set against
    // the picture's bottom again.
    focusPanel_->adjustSize();
    focusPanel_->move(0, 480 - focusPanel_->height());
    FocusRead.FocusReadCount = 5, FocusRead.FocusKeepCount = 3;
    // After an analysis the band ratio is 0.01 rather than 0.05.
    FocusRead.FocusBandScale = 1.0f, FocusRead.FocusBandRatio = analysed ? 0.01f : 0.05f;
    FocusRead.FocusBandBase = 0.5f;
    const imagetools::PtF& c1 = Tools.FocusWinPts[1];
    const imagetools::PtF& c3 = Tools.FocusWinPts[3];
    // Opposite corners may come in either order after editing; min and max put the rectangle the
    // right way round.
    FocusRectLeft = std::min(c1.x, c3.x), FocusRectRight = std::max(c1.x, c3.x);
    FocusRectTop = std::min(c1.y, c3.y), FocusRectBottom = std::max(c1.y, c3.y);
    if (analysed) AnalyseWholeFrameFocus();
    std::string list;
    if (!TakeFocusReadings(list)) return FocusValueTooLarge();
    Text_indicator->setText(QString::fromStdString(list));
    FocusRead.FocusBestValue = focus::get_mid_values(FocusRead.FocusReadings, 5, 3);
    FocusRead.FocusLowValue = focus::get_mid_values(FocusRead.FocusReadings, 5, 3);
    FocusRead.FocusStartValue = FocusRead.FocusBestValue;
    std::string best;
    if (!focus::HundredthsText(FocusRead.FocusBestValue, best)) return FocusValueTooLarge();
    Text_max_F_value->setText(QString::fromStdString(best));
    // The first value is its own best, so the marker starts at F_max.
    LineF->move(kScaleMargin + FocusScaleOrigin + FocusScaleLength, LineF->y());
    LineF->show();
    // Raised only after the true value went into the box. It keeps the division by best in
    // PlaceFocusScale away from 0 on a dark or flat picture.
    FocusRead.FocusBestValue = std::max(FocusRead.FocusBestValue, 0.1f);
    Timer1->setInterval(Settings.Cal_Focus_Type == 2 ? 50 : 100);
    Timer1->start();
    // With the serial box the stage climbs slowly through focus by itself.
    if (!analysed && FocusBoxMode()) host_->FocusBoxClimb();
}

// The right button puts the focus window up for editing, but only while nothing is running; the
// left one starts or stops the indicator and includes the serial box when stopping.
void frmIMAGE::cmdFocus_MouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        if (FocusIndicate == 0) ResetFocusWindow();
        return;
    }
    if (button == Qt::LeftButton) ToggleFocusIndicator(false, true);
}

// Also a toggle: called while the indicator runs, it stops it but sends the serial box no stop.
void frmIMAGE::cmdFocusStart() {
    ToggleFocusIndicator(true, false);
}

void frmIMAGE::ToggleFocusIndicator(bool analysed, bool box) {
    if (FocusIndicate == 0)
        StartFocusIndicator(analysed);
    else
        StopFocusIndicator(box);
    // Runs after a start as well as after a stop. The start takes its rectangle from the edited
    // corners directly, so it does not depend on their being stored.
    StoreEditedFocusWindow();
}

// Runs one search from start to end and then returns the button to its idle state. A running
// indicator is stopped first, which also stops the timer, so no tick disturbs the readings the
// search takes.
void frmIMAGE::cmdAutoFocusStart() {
    if (FocusIndicate != 0) StopFocusIndicator(true);
    FocusIndicate = -1;
    cmdFocus->setText(QString::fromStdString(Caption(host_, 1806, "End")));
    // The rectangle of corners 1 to 3.
    const imagetools::PtF& c1 = Tools.FocusWinPts[1];
    const imagetools::PtF& c2 = Tools.FocusWinPts[2];
    const imagetools::PtF& c3 = Tools.FocusWinPts[3];
    // Tells whether corner 2 lies beside corner 1 or below it, since corner 3 supplies the other
    // direction. For (270,190), (270,290), (370,290) the x values are equal, so the right side 370
    // comes from corner 3 and the bottom 290 from corner 2.
    const bool across = c1.x != c2.x;
    FocusRectLeft = std::min(c1.x, across ? c2.x : c3.x);
    FocusRectRight = std::max(c1.x, across ? c2.x : c3.x);
    FocusRectTop = std::min(c1.y, across ? c3.y : c2.y);
    FocusRectBottom = std::max(c1.y, across ? c3.y : c2.y);
    using platform::basic::CInt;
    // Each call grabs and rates the picture afresh. It captures this, so it must not outlive the
    // window.
    const std::function<double()> read = [this] {
        return Cal_Image_Now(CInt(FocusRectLeft), CInt(FocusRectTop),
                             CInt(FocusRectRight - FocusRectLeft),
                             CInt(FocusRectBottom - FocusRectTop));
    };
    focus::StartLimitReadings(FocusRead, read);
    // Editing ends here without a call to StoreEditedFocusWindow, so the settings keep their
    // former corners.
    Tools.CheckEdit = 0;
    if (host_) host_->FocusBetweenLimits(read, FocusRead);
    // The search is over: the button is the indicator's again.
    FocusIndicate = 0;
    cmdFocus->setText(QString::fromStdString(Caption(host_, 1805, "Focus")));
}

void frmIMAGE::StoreEditedFocusWindow() {
    // A focus window being edited is stored by the click.
    if (Tools.CheckEdit != 0) {
        const char* keys[4] = {"FocusX1", "FocusY1", "FocusX2", "FocusY2"};
        // Corners 1 and 3 are enough, as the other two are made up from their coordinates.
        const float v[4] = {Tools.FocusWinPts[1].x, Tools.FocusWinPts[1].y, Tools.FocusWinPts[3].x,
                            Tools.FocusWinPts[3].y};
        bool stored = true;
        // The write stands before "&& stored", so the remaining keys are still written after one
        // has failed; one failure makes the whole result false.
        for (int i = 0; i < 4; ++i)
            stored =
                platform::profile::WritePrivateProfileString(
                    "SYSTEM", keys[i], platform::basic::CStr(v[i], DecimalMark), IniFileName) &&
                stored;
        // A window that could not be stored was told; the stored one stays.
        if (stored) {
            Settings.FocusX1 = v[0], Settings.FocusY1 = v[1];
            Settings.FocusX2 = v[2], Settings.FocusY2 = v[3];
        } else {
            // Rebuilds all four corners from the last stored values: corner 2 takes X1 with Y2,
            // corner 4 takes X2 with Y1.
            Tools.FocusWinPts[1] = {Settings.FocusX1, Settings.FocusY1};
            Tools.FocusWinPts[2] = {Settings.FocusX1, Settings.FocusY2};
            Tools.FocusWinPts[3] = {Settings.FocusX2, Settings.FocusY2};
            Tools.FocusWinPts[4] = {Settings.FocusX2, Settings.FocusY1};
        }
        DrawPointOfSelElem(50);
    }
    Tools.CheckEdit = 0;
}

void frmIMAGE::cmdFocusEnd() {
    StopFocusIndicator(true);
}

// With box false the serial box is left as it is. Does nothing before the controls are built.
void frmIMAGE::StopFocusIndicator(bool box) {
    if (!cmdFocus) return;
    if (box && FocusBoxMode()) host_->FocusBoxStop();
    FocusIndicate = 0;
    cmdFocus->setText(QString::fromStdString(Caption(host_, 1805, "Focus")));
    Timer1->stop();
}

// One round of the indicator: read, compute the band, rate the mean, then move the marker. A value
// too large for its box ends the round and stops the timer.
void frmIMAGE::FocusTimer_Tick() {
    if (FocusIndicate != -1) return;
    using namespace focus;
    FocusReadingState& s = FocusRead;
    Text_F_value->clear();
    std::string list;
    if (!TakeFocusReadings(list)) return FocusValueTooLarge();
    Text_F_value->setText(QString::fromStdString(list));
    // The band is computed from the best and low values as they stood before this tick's reading
    // is rated.
    s.FocusBand = FocusBandOf(s.FocusBandScale, s.FocusBandBase, s.FocusBestValue, s.FocusLowValue,
                              s.FocusBandRatio);
    std::string band, last, best;
    s.FocusLastValue = get_mid_values(s.FocusReadings, s.FocusReadCount, s.FocusKeepCount);
    if (!HundredthsText(s.FocusBand, band) || !HundredthsText(s.FocusLastValue, last))
        return FocusValueTooLarge();
    Text_F_uncertainty->setText(QString::fromStdString(band));
    // The mean is appended to the list, so the single readings stay visible beside it.
    Text_F_value->setText(QString::fromStdString(list + "--- " + last));
    const int16_t rating = ClassifyReading(s, s.FocusLastValue);
    // The best value's box is rewritten only for a rating of 2; otherwise its text stays.
    if (rating == 2) {
        if (!HundredthsText(s.FocusBestValue, best)) return FocusValueTooLarge();
        Text_max_F_value->setText(QString::fromStdString(best));
    }
    // Set after the rating, so ClassifyReading still finds the previous tick's value in
    // FocusStartValue.
    s.FocusStartValue = s.FocusLastValue;
    PlaceFocusScale(s.FocusLastValue, s.FocusBestValue, s.FocusBand);
    Text_indicator->setText(FocusHint(rating));
}

} // namespace image
