// The image window's focus indicator: five readings of the focus window a
// tick, their trimmed mean against the best so far, and the hint for the
// operator who turns the focus.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "image/frmIMAGE.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"

namespace image {

namespace {

// The focus button's captions (the catalogue's, else plain English).
std::string Caption(ImageHost* host, int16_t number, const char* fallback) {
    const std::string t = host ? host->GetMsgText(number) : std::string();
    return t.empty() ? fallback : t;
}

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

} // namespace

void frmIMAGE::BuildFocusControls() {
    focusPanel_ = new QWidget(this);
    focusPanel_->setObjectName("focusPanel");
    focusPanel_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(focusPanel_);
    row->setContentsMargins(2, 2, 2, 2);
    cmdFocus = new FocusButton(this, focusPanel_);
    cmdFocus->setObjectName("cmdFocus");
    cmdFocus->setText("Focus");
    row->addWidget(cmdFocus);
    auto box = [&](const char* name, int width) {
        auto* t = new QLineEdit(focusPanel_);
        t->setObjectName(name);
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
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { FocusTimer_Tick(); });
    focusPanel_->adjustSize();
    focusPanel_->move(0, 480 - focusPanel_->height());
}

double frmIMAGE::Cal_Image_Now(int16_t left, int16_t top, int16_t width, int16_t height) {
    if (FocusArea.FocusMaskCount == 0 && FocusArea.FocusMeasureType != 1)
        FocusArea.FocusMeasureType = 1;
    if (width < 3 || height < 3) return 0;
    std::vector<uint8_t> gray(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (GrabCard == 1 && libs_.iv4) {
        // The card's rectangle starts three pixels right and one down of the
        // window's; pixels beyond the picture read 0.
        std::vector<uint32_t> px(gray.size(), 0);
        const int x = left + 3, y = top + 1;
        const int x2 = std::min(x + width, 640), y2 = std::min(y + height, 480);
        const int x1 = std::max(x, 0), y1 = std::max(y, 0);
        if (x2 > x1 && y2 > y1) {
            std::vector<uint32_t> part(static_cast<size_t>(x2 - x1) * static_cast<size_t>(y2 - y1));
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
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                gray[static_cast<size_t>(i) + static_cast<size_t>(j) * width] =
                    static_cast<uint8_t>(std::clamp(gray_->colorY(static_cast<int16_t>(left + i),
                                                                  static_cast<int16_t>(top + j)),
                                                    0.0, 255.0));
    }
    return optics::focus::Cal_Image_Now(gray.data(), left, top, width, height, FocusArea);
}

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
        if (!optics::focus::HundredthsText(v, text)) return false;
        list += text + " ";
    }
    return true;
}

void frmIMAGE::FocusValueTooLarge() {
    Timer1->stop();
    if (host_) host_->ShowMessage(Caption(host_, 1804, "The focus value is too large to show."));
}

void frmIMAGE::StartFocusIndicator() {
    FocusIndicate = -1;
    cmdFocus->setText(QString::fromStdString(Caption(host_, 1806, "End")));
    for (QLineEdit* t : {Text_indicator, Text_F_value, Text_F_uncertainty, Text_max_F_value})
        t->show();
    focusPanel_->adjustSize();
    focusPanel_->move(0, 480 - focusPanel_->height());
    FocusRead.FocusReadCount = 5, FocusRead.FocusKeepCount = 3;
    FocusRead.FocusBandScale = 1.0f, FocusRead.FocusBandRatio = 0.05f;
    FocusRead.FocusBandBase = 0.5f;
    const imagetools::PtF& c1 = Tools.FocusWinPts[1];
    const imagetools::PtF& c3 = Tools.FocusWinPts[3];
    FocusRectLeft = std::min(c1.x, c3.x), FocusRectRight = std::max(c1.x, c3.x);
    FocusRectTop = std::min(c1.y, c3.y), FocusRectBottom = std::max(c1.y, c3.y);
    std::string list;
    if (!TakeFocusReadings(list)) return FocusValueTooLarge();
    Text_indicator->setText(QString::fromStdString(list));
    FocusRead.FocusBestValue = optics::focus::get_mid_values(FocusRead.FocusReadings, 5, 3);
    FocusRead.FocusLowValue = optics::focus::get_mid_values(FocusRead.FocusReadings, 5, 3);
    FocusRead.FocusStartValue = FocusRead.FocusBestValue;
    std::string best;
    if (!optics::focus::HundredthsText(FocusRead.FocusBestValue, best)) return FocusValueTooLarge();
    Text_max_F_value->setText(QString::fromStdString(best));
    FocusRead.FocusBestValue = std::max(FocusRead.FocusBestValue, 0.1f);
    Timer1->setInterval(Settings.Cal_Focus_Type == 2 ? 50 : 100);
    Timer1->start();
}

void frmIMAGE::cmdFocus_MouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        if (FocusIndicate == 0) ResetFocusWindow();
        return;
    }
    if (button != Qt::LeftButton) return;
    if (FocusIndicate == 0)
        StartFocusIndicator();
    else
        cmdFocusEnd();
    // A focus window being edited is stored by the click.
    if (Tools.CheckEdit != 0) {
        const char* keys[4] = {"FocusX1", "FocusY1", "FocusX2", "FocusY2"};
        const float v[4] = {Tools.FocusWinPts[1].x, Tools.FocusWinPts[1].y, Tools.FocusWinPts[3].x,
                            Tools.FocusWinPts[3].y};
        for (int i = 0; i < 4; ++i)
            platform::profile::WritePrivateProfileString(
                "SYSTEM", keys[i], platform::basic::CStr(v[i], DecimalMark), IniFileName);
        Settings.FocusX1 = v[0], Settings.FocusY1 = v[1];
        Settings.FocusX2 = v[2], Settings.FocusY2 = v[3];
        DrawPointOfSelElem(50);
    }
    Tools.CheckEdit = 0;
}

void frmIMAGE::cmdFocusEnd() {
    if (!cmdFocus) return;
    FocusIndicate = 0;
    cmdFocus->setText(QString::fromStdString(Caption(host_, 1805, "Focus")));
    Timer1->stop();
}

void frmIMAGE::FocusTimer_Tick() {
    if (FocusIndicate != -1) return;
    using namespace optics::focus;
    FocusReadingState& s = FocusRead;
    Text_F_value->clear();
    std::string list;
    if (!TakeFocusReadings(list)) return FocusValueTooLarge();
    Text_F_value->setText(QString::fromStdString(list));
    s.FocusBand = FocusBandOf(s.FocusBandScale, s.FocusBandBase, s.FocusBestValue, s.FocusLowValue,
                              s.FocusBandRatio);
    std::string band, last, best;
    s.FocusLastValue = get_mid_values(s.FocusReadings, s.FocusReadCount, s.FocusKeepCount);
    if (!HundredthsText(s.FocusBand, band) || !HundredthsText(s.FocusLastValue, last))
        return FocusValueTooLarge();
    Text_F_uncertainty->setText(QString::fromStdString(band));
    Text_F_value->setText(QString::fromStdString(list + "--- " + last));
    const int16_t rating = ClassifyReading(s, s.FocusLastValue);
    if (rating == 2) {
        if (!HundredthsText(s.FocusBestValue, best)) return FocusValueTooLarge();
        Text_max_F_value->setText(QString::fromStdString(best));
    }
    s.FocusStartValue = s.FocusLastValue;
    Text_indicator->setText(FocusHint(rating));
}

} // namespace image
