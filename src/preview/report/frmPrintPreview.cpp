/*
 * Shows the composed pages in a window with paging, zoom, scrolling and centimetre rulers. Load
 * has the PreviewComposer fill its page store; after that the paging handlers move nav_, and
 * PageChanged hands the stored image to PageView. Zooming and scrolling change the twips fields
 * for the place and size of page and rulers, which Place turns into pixel geometry. Until Load has
 * set loaded_, the paging and zoom handlers return at once.
 */
#include "preview/report/frmPrintPreview.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTime>
#include <filesystem>
#include <system_error>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/messages/Messages.h"

namespace preview::report {

namespace {

int Px(double twips) {
    return static_cast<int>(platform::basic::RoundHalfEven(twips / 15.0));
}

// A negative width or height becomes 0, as can happen to a ruler when large margins use up the
// page; a negative left or top stays, since a scrolled page needs it.
QRect TwipsRect(double left, double top, double width, double height) {
    return {Px(left), Px(top), std::max(0, Px(width)), std::max(0, Px(height))};
}

std::filesystem::path LogoPath() {
    return platform::files::ProgramFolder() / "tempLogo.bmp";
}

} // namespace

// ---------------------------------------------------------------- rulers

RulerStrip::RulerStrip(bool horizontal, QWidget* parent)
    : QWidget(parent), horizontal_(horizontal) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The scale is also the switch: paintEvent draws nothing at 0, the value Clear sets. update() just
// asks for a repaint, so the drawing comes later from the event loop.
void RulerStrip::Draw(double scale) {
    scale_ = scale;
    update();
}

void RulerStrip::Clear() {
    scale_ = 0;
    update();
}

void RulerStrip::paintEvent(QPaintEvent*) {
    if (scale_ <= 0) return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    for (const RulerMark& m : RulerMarks(scale_, horizontal_ ? 20 : 30, horizontal_)) {
        const double at = m.at / 15.0, from = m.from / 15.0, to = m.to / 15.0;
        if (horizontal_) {
            painter.drawLine(QPointF(at, from), QPointF(at, to));
            if (!m.label.empty())
                painter.drawText(QPointF(at, 2 / 15.0 + painter.fontMetrics().ascent()),
                                 QString::fromStdString(m.label));
        } else {
            painter.drawLine(QPointF(from, at), QPointF(to, at));
            if (!m.label.empty()) {
                // The number runs upward and ends just below its mark.
                const QString text = QString::fromStdString(m.label);
                // Without save and restore the shift and turn would pile up and misplace the marks
                // that follow.
                painter.save();
                // The origin moves down by the text's length plus 20 twips, since after the turn
                // by -90 degrees the text runs upward from there.
                painter.translate(2 / 15.0 + painter.fontMetrics().ascent(),
                                  at + painter.fontMetrics().horizontalAdvance(text) + 20 / 15.0);
                painter.rotate(-90);
                painter.drawText(QPointF(0, 0), text);
                painter.restore();
            }
        }
    }
}

// ---------------------------------------------------------------- page view

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// The zoom index decides the label's font and place; the page's size on screen comes from the
// geometry Place sets, to which paintEvent stretches the image. Index -1, as after Load, counts as
// 100%.
void PageView::Show(const QImage& page, const std::string& label, int zoomIndex) {
    page_ = page;
    label_ = label;
    zoom_ = zoomIndex;
    update();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (page_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), page_);
    const ZoomStep& z = ZoomOf(zoom_);
    QFont font = painter.font();
    font.setPointSize(z.labelPoints);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // At 100% the label starts 1500 / 15 = 100 pixels from the right edge and 40 above the bottom.
    // The ascent is added because drawText takes the baseline.
    painter.drawText(QPointF(width() - z.labelDx / 15.0,
                             height() - z.labelDy / 15.0 + painter.fontMetrics().ascent()),
                     QString::fromStdString(label_));
}

// ---------------------------------------------------------------- window

frmPrintPreview::frmPrintPreview(const resultdoc::ResultDocState& doc, PreviewSetup setup,
                                 platform::UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), doc_(doc), setup_(std::move(setup)), prompt_(prompt) {
    setObjectName("frmPrintPreview");
    setWindowTitle("Preview");
    setWindowFlags(Qt::Window);
    // Comes first because resizeEvent and Load use the controls without checking that they exist.
    BuildControls();
    resize(Px(12855), Px(10650));
    Load();
}

frmPrintPreview::~frmPrintPreview() = default;

void frmPrintPreview::BuildControls() {
    auto button = [this](const char* name, const char* text, double left, double width) {
        auto* b = platform::forms::Named<QPushButton>(name, text, this);
        b->setGeometry(TwipsRect(left, 0, width, 375));
        // Otherwise Return in the page box could press one of the dialog's buttons.
        b->setAutoDefault(false);
        return b;
    };
    // The viewport first, so that the buttons and scroll bars lie above it.
    Picture1 = platform::forms::Named<QWidget>("Picture1", this);
    Picture1->setAutoFillBackground(true);
    QPalette grey = Picture1->palette();
    grey.setColor(QPalette::Window, palette().color(QPalette::Dark));
    Picture1->setPalette(grey);
    // As a child of Picture1 the page is clipped to the viewport, and its position counts from the
    // viewport's corner.
    Picture4 = new PageView(Picture1);
    Picture4->setObjectName("Picture4");
    pic_Logo = platform::forms::Named<QLabel>("pic_Logo", Picture4);
    pic_Logo->setGeometry(TwipsRect(4440, 120, 3015, 975));
    pic_Logo->setScaledContents(true);
    pic_Logo->hide();
    // The ruler bands, each holding its strip.
    auto band = [this](const char* name, double width, double height) {
        auto* f = platform::forms::Named<QFrame>(name, Picture1);
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Raised);
        f->setAutoFillBackground(true);
        f->setGeometry(TwipsRect(0, 0, width, height));
        return f;
    };
    SSPanel1 = band("SSPanel1", 39615, 480);
    Picture3 = new RulerStrip(true, SSPanel1);
    Picture3->setObjectName("Picture3");
    SSPanel2 = band("SSPanel2", 480, 38295);
    Picture5 = new RulerStrip(false, SSPanel2);
    Picture5->setObjectName("Picture5");
    // Covers the corner where the two ruler bands cross.
    Frame1 = platform::forms::Named<QFrame>("Frame1", Picture1);
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setAutoFillBackground(true);
    Frame1->setGeometry(TwipsRect(40, 0, 400, 455));

    cmdPrint = button("cmdPrint", "Print", 120, 1215);
    cmdPpg = button("cmdPpg", "Previous Page", 1950, 1335);
    cmdNpg = button("cmdNpg", "Next Page ", 3285, 1335);
    cmdGo = button("cmdGo", "Go", 4635, 855);
    txtPage = platform::forms::Named<QLineEdit>("txtPage", "1", this);
    txtPage->setGeometry(TwipsRect(5496, 0, 975, 375));
    txtPage->installEventFilter(this);
    UpDown1 = platform::forms::Named<QSpinBox>("UpDown1", this);
    UpDown1->setGeometry(TwipsRect(6200, 30, 300, 330));
    UpDown1->setRange(1, 1);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Combo1 = platform::forms::Named<QComboBox>("Combo1", this);
    Combo1->setEditable(true);
    Combo1->setGeometry(TwipsRect(6840, 0, 1215, 360));
    cmdExit = button("cmdExit", "Exit", 8040, 1335);
    cmd_RemoveLogo = button("cmd_RemoveLogo", "RemoveLogo", 9360, 1335);
    cmd_RemoveLogo->hide();
    HScroll1 = platform::forms::Named<QScrollBar>("HScroll1", Qt::Horizontal, this);
    VScroll1 = platform::forms::Named<QScrollBar>("VScroll1", Qt::Vertical, this);
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        // Positions count from 1, so position v stands for (v - 1) * 400 twips of movement.
        bar->setRange(1, 1);
        bar->setSingleStep(1);
        bar->setPageStep(1);
    }
    StatusBar1 = platform::forms::Named<QStatusBar>("StatusBar1", this);
    StatusBar1->setSizeGripEnabled(false);
    Panel1 = platform::forms::Named<QLabel>("Panel1", StatusBar1);
    Panel2 = platform::forms::Named<QLabel>("Panel2", StatusBar1);
    StatusBar1->addWidget(Panel1, 1);
    StatusBar1->addWidget(Panel2, 1);

    connect(cmdNpg, &QPushButton::clicked, this, [this] { cmdNpg_Click(); });
    connect(cmdPpg, &QPushButton::clicked, this, [this] { cmdPpg_Click(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    connect(cmd_RemoveLogo, &QPushButton::clicked, this, [this] { cmd_RemoveLogo_Click(); });
    // Only an item chosen from the list zooms; typed text does not.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { Combo1_Click(index); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { HScroll1_Change(v); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { VScroll1_Change(v); });
    // Stepping the arrows changes just the number in the box; the page turns when Go is pressed.
    connect(UpDown1, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { txtPage->setText(QString::fromStdString(PanelNumber(v))); });
    connect(txtPage, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText emits textChanged again before it returns; the flag keeps that nested call from
        // correcting the text a second time.
        if (editing_) return;
        const std::string next = PageBoxChanged(text.toStdString(), UpDown1->maximum());
        if (next != text.toStdString()) {
            editing_ = true;
            txtPage->setText(QString::fromStdString(next));
            editing_ = false;
        }
    });
}

// The press arrives here before the line edit takes the key and the release after it, so the text
// saved on the press is the one to restore. A letter typed after "3" makes "3x", and its release
// puts back "3".
bool frmPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPage && event->type() == QEvent::KeyPress) {
        savedPageText_ = platform::basic::Trim(txtPage->text().toStdString());
    } else if (watched == txtPage && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        PageKey kind = PageKey::Other;
        if (key >= Qt::Key_0 && key <= Qt::Key_9) kind = PageKey::Digit;
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) kind = PageKey::Erase;
        // Keys that only move the cursor or the focus change nothing.
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
            key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Shift ||
            key == Qt::Key_Return || key == Qt::Key_Enter)
            kind = PageKey::Erase;
        const std::string next = PageBoxKeyUp(txtPage->text().toStdString(), savedPageText_, kind);
        if (next != txtPage->text().toStdString()) txtPage->setText(QString::fromStdString(next));
    }
    return QDialog::eventFilter(watched, event);
}

double frmPrintPreview::ContentLeftPx() const {
    return kTableIndent + setup_.LeftMarginPx;
}

// Read from the text and not from the index, which is -1 while "100%" stands there after Load. A
// text that is no zoom step gives 0, and Place then leaves the rulers' start as it was.
double frmPrintPreview::Zoom() const {
    return ZoomFactorOfText(Combo1->currentText().toStdString()).value_or(0);
}

// Composes the pages and sets the window to page 1 at full size. On a refused element range, such
// as 5 to 3, it returns with loaded_ unset and no composer; Print and Exit stay usable.
void frmPrintPreview::Load() {
    const int32_t first = setup_.RangeFirst, last = setup_.RangeLast;
    if (last == 0 || first < 1 || last < first) {
        prompt_.MsgBox(shell::GetMsgText(1509));
        // Nothing to page through or zoom.
        for (QWidget* w : std::initializer_list<QWidget*>{cmdNpg, cmdPpg, cmdGo, txtPage, UpDown1,
                                                          Combo1, HScroll1, VScroll1})
            w->setEnabled(false);
        return;
    }
    cmdPpg->setEnabled(false);
    nav_ = PageNav{};
    for (const ZoomStep& z : ZoomSteps())
        Combo1->addItem(z.item);
    Combo1->setCurrentIndex(-1);
    // Has to follow the index, because setting the index to -1 clears the edit text.
    Combo1->setEditText("100%");

    composer_ = std::make_unique<PreviewComposer>(
        doc_, setup_, [](int16_t n) { return shell::GetMsgText(n); },
        [this](const std::string& text) { prompt_.MsgBox(text, platform::vbExclamation); });
    // Composition runs to its end here, before the window is shown, and its warnings come up as
    // message boxes meanwhile.
    composer_->Preview();
    // An empty store still counts as one page, which keeps the range 1..count valid for
    // PageNav::Go and the spin box. Page(1) is then a null image and the view stays white.
    nav_.count = std::max(1, composer_->PageCount());
    loaded_ = true;
    cmdNpg->setEnabled(nav_.NextEnabled());
    UpDown1->setMaximum(nav_.count);
    LoadLogo();

    // Rulers at full size, zero on the content's left edge and the top margin.
    rulerHWidth_ = kCanvasTwipsW - ContentLeftPx() * 2 * kTwipsPerPx;
    rulerVHeight_ = kCanvasTwipsH - (setup_.BottomMarginPx + composer_->PageTopPx) * kTwipsPerPx;
    Picture3->Draw(1);
    Picture5->Draw(1);
    ShowCurrentPage();
    Panel1->setText(QString::fromStdString("Pages : " + PanelNumber(nav_.count)));
    Panel2->setText(QString::fromStdString("CurrentPage : " + PanelNumber(nav_.current)));
}

// Shows the logo and its remove button if the file is there. With the error_code form a failed
// lookup counts as no logo instead of throwing.
void frmPrintPreview::LoadLogo() {
    std::error_code ec;
    if (!std::filesystem::exists(LogoPath(), ec)) return;
    const QImage logo = ReadPicture(LogoPath());
    if (logo.isNull()) {
        // A damaged logo is left out of the preview; the file stays.
        prompt_.MsgBox(shell::GetMsgText(1862) + "\n" + LogoPath().string(),
                       platform::vbExclamation);
        return;
    }
    pic_Logo->setPixmap(QPixmap::fromImage(logo));
    pic_Logo->show();
    cmd_RemoveLogo->show();
}

// Takes the logo off the page and deletes its file too, so that a later preview does not load it
// again. The test for a regular file keeps remove from deleting an empty folder of that name.
void frmPrintPreview::cmd_RemoveLogo_Click() {
    pic_Logo->clear();
    pic_Logo->hide();
    cmd_RemoveLogo->hide();
    std::error_code ec;
    if (std::filesystem::is_regular_file(LogoPath(), ec)) std::filesystem::remove(LogoPath(), ec);
}

void frmPrintPreview::ShowCurrentPage() {
    if (!loaded_) return;
    Picture4->Show(composer_->Pages().Page(nav_.current), PageLabel(nav_.current, nav_.count),
                   Combo1->currentIndex());
}

// Brings the controls in line with nav_. A new value in UpDown1 also rewrites the page box through
// its valueChanged handler, and setting VScroll1 back to 1 moves the page to its top through
// VScroll1_Change; the horizontal position stays.
void frmPrintPreview::PageChanged() {
    UpDown1->setValue(nav_.current);
    cmdNpg->setEnabled(nav_.NextEnabled());
    cmdPpg->setEnabled(nav_.PreviousEnabled());
    Panel2->setText(QString::fromStdString("CurrentPage : " + PanelNumber(nav_.current)));
    VScroll1->setValue(1);
    ShowCurrentPage();
}

void frmPrintPreview::cmdNpg_Click() {
    if (!loaded_) return;
    nav_.Next();
    PageChanged();
}

void frmPrintPreview::cmdPpg_Click() {
    if (!loaded_) return;
    nav_.Previous();
    PageChanged();
}

void frmPrintPreview::cmdGo_Click() {
    if (!loaded_ || !nav_.Go(txtPage->text().toStdString())) return;
    PageChanged();
}

// Zooming starts again from the unscrolled position. The bars go back to 1 while pageLeft_ still
// holds its old value, so pageX_ is set once more below when the new left edge is known.
void frmPrintPreview::Combo1_Click(int index) {
    if (!loaded_) return;
    VScroll1->setValue(1);
    HScroll1->setValue(1);
    Picture3->Clear();
    Picture5->Clear();
    if (index >= 0 && index <= 4) {
        const double z = ZoomOf(index).factor;
        const double t = kTwipsPerPx;
        // At 50% in a window of 12855 twips: 12855 - 5947.5 = 6907.5, rounded to 6908, halved to
        // 3454, plus 130 gives 3584.
        pageLeft_ = PageLeft(index, width() * 15.0, kCanvasTwipsW);
        pageH_ = kCanvasTwipsH * z;
        pageW_ = kCanvasTwipsW * z;
        rulerHWidth_ = pageW_ - 2 * z * t * ContentLeftPx();
        rulerVHeight_ = pageH_ - z * t * (composer_->PageTopPx + setup_.BottomMarginPx);
        Picture3->Draw(z);
        Picture5->Draw(z);
    }
    pageX_ = pageLeft_;
    PageResized();
    // Called outright, because a bar that already stood at 1 emits no change.
    Place();
    ShowCurrentPage();
}

// Sets the scroll ranges from the page's place and size, which must be up to date. At full size in
// a window 10650 twips high the view is 9550, the overhang 16800 + 1500 - 9550 = 8750 and the
// vertical maximum 22. Narrowing a range can lower a bar's value, which runs its change handler at
// once.
void frmPrintPreview::PageResized() {
    // The 1100 has to match the one in resizeEvent, which sizes the viewport.
    const double viewportH = height() * 15.0 - 1100;
    VScroll1->setRange(1, VScrollMax(pageH_, viewportH));
    HScroll1->setRange(1, HScrollMax(pageX_, pageW_, width() * 15.0));
}

void frmPrintPreview::HScroll1_Change(int value) {
    pageX_ = pageLeft_ - (value - 1) * kScrollStep;
    Place();
}

void frmPrintPreview::VScroll1_Change(int value) {
    // Position 1 puts the page's top at 720 twips, position 3 at -80, just above the view.
    pageY_ = kPageTop - (value - 1) * kScrollStep;
    Place();
}

// Turns the twips fields into geometry for the page and the ruler strips. The rulers take the same
// pageX_ and pageY_ as the page, so they follow it when it scrolls.
void frmPrintPreview::Place() {
    const double z = Zoom();
    if (z > 0) {
        // The rulers' zero stays on the content's left edge and the top margin.
        rulerHLeft_ = ContentLeftPx() * kTwipsPerPx * z + pageX_;
        // There is no composer before Load has made one or after it refused the range; the setup's
        // top margin serves then.
        rulerVTop_ =
            (composer_ ? composer_->PageTopPx : setup_.TopMarginPx) * kTwipsPerPx * z + pageY_;
    }
    Picture4->setGeometry(TwipsRect(pageX_, pageY_, pageW_, pageH_));
    Picture3->setGeometry(TwipsRect(rulerHLeft_, 50, rulerHWidth_, 360));
    Picture5->setGeometry(TwipsRect(60, rulerVTop_, 360, rulerVHeight_));
}

// Sizes the viewport, bars and status bar by hand. It runs even when Load has refused the range,
// so nothing here may rely on a composer.
void frmPrintPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const double w = width() * 15.0, h = height() * 15.0;
    const double viewW = w + 200, viewH = std::max(0.0, h - 1100);
    Picture1->setGeometry(TwipsRect(0, 360, viewW, viewH));
    HScroll1->setGeometry(TwipsRect(20, viewH + 100, viewW - 560, 256));
    VScroll1->setGeometry(TwipsRect(viewW - 540, 380, 256, std::max(0.0, viewH - 280)));
    StatusBar1->setGeometry(0, height() - Px(375), width(), Px(375));
    // The order matters: the bars go above the viewport, the bands above the page, and Frame1
    // last, over the bands' crossing.
    HScroll1->raise();
    VScroll1->raise();
    SSPanel1->raise();
    SSPanel2->raise();
    Frame1->raise();
    // Centred as at 100 %, whatever the zoom.
    pageLeft_ = PageLeft(2, w, kCanvasTwipsW);
    // Keeps the scroll position across a resize: the new left edge less the movement the bar
    // already stands for.
    pageX_ = pageLeft_ - (HScroll1->value() - 1) * kScrollStep;
    PageResized();
    Place();
}

void frmPrintPreview::cmdPrint_Click() {
    // The print dialog prints once the preview is gone.
    const std::function<void()> print = PrintCommand;
    close();
    if (print) print();
}

// Gathers the print dialog's values into a PreviewSetup and opens the window without waiting for
// it to close. The window deletes itself on closing, so the returned pointer is good only until
// then.
frmPrintPreview* OpenPrintPreview(const resultdoc::ResultDocState& doc,
                                  const resultdoc::frmPrint::Values& values, const std::string& ini,
                                  int32_t measuNo, const QString& canvasFace,
                                  platform::UserPrompt& prompt, QWidget* parent) {
    PreviewSetup setup;
    const QString face = QString::fromStdString(shell::GetMsgText(2));
    setup.style = ReadPreviewStyle(ini, face);
    setup.TopMarginPx = static_cast<float>(CmToPx(values.top));
    setup.LeftMarginPx = static_cast<float>(CmToPx(values.left));
    setup.BottomMarginPx = static_cast<float>(CmToPx(values.bottom));
    setup.RangeFirst = values.from;
    setup.RangeLast = values.to;
    setup.MeasuNo = measuNo;
    setup.PrintMode = values.mode;
    setup.ColorMode = values.colour != 0;
    setup.UserName = values.userName;
    setup.Notes = values.notes;
    // The values fill the header by position, so their order must match its fields. Date and time
    // are taken once here and stay the same however long the preview is open.
    setup.header = {
        shell::GetMsgText(1106),
        shell::GetMsgText(1107),
        shell::GetMsgText(1131),
        shell::GetMsgText(1132),
        QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString(),
        QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat).toStdString()};
    setup.canvasFace = canvasFace;
    setup.headerFace = face;
    setup.LogoFile = platform::files::ProgramFolder() / "corva.bmp";
    // The constructor composes the pages, so the setup must be complete by now, and message boxes
    // may appear before show().
    auto* window = new frmPrintPreview(doc, std::move(setup), prompt, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

} // namespace preview::report
