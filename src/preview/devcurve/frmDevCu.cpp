/*
 * Runs the window that shows the deviation curve, along with its picture box and print preview.
 * Buttons, scroll bars and menu entries become calls on one shared curve object, dc_, which draws
 * back through whichever surface it has been handed: the on-screen picture, the preview page or a
 * printer page. Preview and printing hand it another surface while a DevOutputGuard is held.
 * Form_Load has to follow construction, since it hands over the picture surface, loads the curve
 * and starts the timer behind the point read-outs.
 */
#include "preview/devcurve/frmDevCu.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"
#include "preview/devcurve/DevPrint.h"

namespace preview {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The screen picture is 6200 twips square, at 15 twips per pixel.
constexpr int kPictureSide = 6200 / 15;
// The preview page: 5070 x 7095 twips.
constexpr int kPreviewWidth = 5070 / 15, kPreviewHeight = 7095 / 15;

} // namespace

// ---- the picture box

DevPictureBox::DevPictureBox(int width, int height, QWidget* parent)
    : QWidget(parent), Image(width, height, QImage::Format_RGB32),
      Surface(SurfaceKind::Picture, &Image) {
    // A new QImage holds undefined pixels until it is filled.
    Image.fill(Qt::white);
    setFixedSize(width, height);
    setMouseTracking(true);
    // The surface paints into Image, not on the widget, so each change has to ask for a repaint;
    // paintEvent then copies the image to the screen.
    Surface.Changed = [this] { update(); };
}

void DevPictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Image);
}

// The menu itself is built by the owning window through this hook, because its commands belong
// there.
void DevPictureBox::contextMenuEvent(QContextMenuEvent* e) {
    if (ContextMenu) ContextMenu(e->globalPos());
}

// ---- the preview window

frmPreview::frmPreview(QWidget* parent)
    : QWidget(parent, Qt::Window), Page(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32),
      Surface(SurfaceKind::Preview, &Page) {
    setObjectName("frmPreview");
    setWindowTitle("Print Preview");
    QFont f = font();
    f.setFamily("Arial");
    setFont(f);
    Page.fill(Qt::white);
    auto* row = new QHBoxLayout(this);
    PicPreview = platform::forms::Named<QLabel>("PicPreview", this);
    PicPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    PicPreview->setFrameStyle(QFrame::Box);
    row->addWidget(PicPreview);
    auto* buttons = new QVBoxLayout;
    cmdPrint = platform::forms::Named<QPushButton>("cmdPrint", "Print", this);
    cmdCancel = platform::forms::Named<QPushButton>("cmdCancel", "Cancel", this);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    row->addLayout(buttons);
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        if (Print) Print();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // The label holds a pixmap copy of the page, so it must be refreshed after each drawing step
    // to show the new content.
    Surface.Changed = [this] { ShowPage(); };
}

void frmPreview::ShowPage() {
    PicPreview->setPixmap(QPixmap::fromImage(Page));
}

// ---- the deviation-curve window

frmDevCu::frmDevCu(DevCurve& dc, DevTitleBlock& title, DevCurveSource& source, DevCurveHooks hooks,
                   QWidget* parent)
    : QWidget(parent, Qt::Window), dc_(dc), title_(title), source_(source),
      hooks_(std::move(hooks)) {
    setObjectName("frmDevCu");
    setWindowTitle("Deviation Curve");
    // Closing destroys the window, so the owner must not use its pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* top = new QHBoxLayout;
    DevToolbar = platform::forms::Named<QToolBar>("DevToolbar", this);
    DevToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The first text of each pair is both the object name and the key DevToolbar_ButtonClick
    // compares, so the two places must change together.
    const std::pair<const char*, std::string> buttons[] = {
        {"PreviewTools", "PreView"}, {"PrintTools", "Print"},     {"SetTools", hooks_.msg(1309)},
        {"ZmAllTools", "Zoom All"},  {"ZmPlusTools", "Zoom Out"}, {"ZmMinTools", "Zoom In"},
        {"MagTools", "Mag"}};
    for (const auto& [key, text] : buttons) {
        QAction* a = DevToolbar->addAction(Q(text));
        a->setObjectName(key);
        if (std::string(key) != "SetTools") a->setToolTip(Q(text));
        connect(a, &QAction::triggered, this,
                [this, k = std::string(key)] { DevToolbar_ButtonClick(k); });
    }
    // The pointer-tools button and its entries have no command: kept out of
    // sight rather than shown as a key that does nothing.
    QAction* mouse = DevToolbar->addAction("Active");
    mouse->setObjectName("MouseTools");
    auto* mouseMenu = new QMenu(this);
    for (const char* entry : {"Coor1", "Coor2", "Coor3"})
        mouseMenu->addAction(entry)->setEnabled(false);
    mouse->setMenu(mouseMenu);
    mouse->setEnabled(false);
    mouse->setVisible(false);
    top->addWidget(DevToolbar, 1);
    DevCombo = platform::forms::Named<QComboBox>("DevCombo", this);
    // DevCombo_Click compares these texts literally to pick the display mode.
    DevCombo->addItems({"Coordinate", "Tolerance", "DisplayBoth"});
    top->addWidget(DevCombo);
    column->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    DevPicture = new DevPictureBox(kPictureSide, kPictureSide, this);
    DevPicture->setObjectName("DevPicture");
    DevPicture->Surface.BaseFont = font();
    DevHScroll = platform::forms::Named<QScrollBar>("DevHScroll", Qt::Horizontal, this);
    DevVScroll = platform::forms::Named<QScrollBar>("DevVScroll", Qt::Vertical, this);
    // Both bars stay hidden until the curve asks for them through ShowScrollBars.
    for (QScrollBar* s : {DevHScroll, DevVScroll}) {
        s->setRange(0, 360);
        s->setSingleStep(7);
        s->setPageStep(15);
        s->hide();
    }
    grid->addWidget(DevPicture, 0, 0);
    grid->addWidget(DevVScroll, 0, 1);
    grid->addWidget(DevHScroll, 1, 0);
    column->addLayout(grid);

    for (int bar = 0; bar < 2; ++bar) {
        auto* row = new QHBoxLayout;
        row->setSpacing(1);
        for (int k = 1; k <= 6; ++k) {
            // Numbers the labels 1 to 12 across two rows: bar 1 with k = 3 gives 9, the label
            // D9status.
            const int i = bar * 6 + k;
            auto* l = platform::forms::Named<QLabel>(QString("D%1status").arg(i), this);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            QFont f = l->font();
            f.setFamily("Arial");
            f.setPointSize(9);
            l->setFont(f);
            l->setMinimumWidth(60);
            Panel[i] = l;
            row->addWidget(l, 1);
        }
        column->addLayout(row);
    }
    // The labels count from 1, in step with dc_.Panels, which leaves slot 0 without a label.
    Panel[0] = nullptr;

    DevTimer = platform::forms::Named<QTimer>("DevTimer", this);
    // Created without a parent, so that it floats as its own tool tip window; the destructor has
    // to delete it.
    frmTltp = platform::forms::Named<QLabel>("frmTltp", nullptr, Qt::ToolTip);
    QFont tip = frmTltp->font();
    tip.setFamily("Arial");
    tip.setPointSizeF(10.5);
    frmTltp->setFont(tip);
    frmTltp->setStyleSheet("background: #FFFFE1; border: 1px solid black;");

    connect(DevCombo, &QComboBox::activated, this, [this] { DevCombo_Click(); });
    connect(DevTimer, &QTimer::timeout, this, [this] { DevTimer_Timer(); });
    // One handler serves both bars and copies both values before turning the drawing. It catches
    // exceptions itself because they must not escape from a slot into the Qt event loop.
    auto turned = [this] {
        if (settingScroll_) return;
        dc_.HScrollValue = DevHScroll->value();
        dc_.VScrollValue = DevVScroll->value();
        try {
            dc_.RotateDEV();
        } catch (const std::exception& e) {
            Failure(1502, e.what());
        }
    };
    connect(DevHScroll, &QScrollBar::valueChanged, this, turned);
    connect(DevVScroll, &QScrollBar::valueChanged, this, turned);
    DevPicture->ContextMenu = [this](const QPoint& at) {
        QMenu menu(this);
        const std::pair<int16_t, void (frmDevCu::*)()> items[] = {
            {1792, &frmDevCu::SaveTools}, {1793, &frmDevCu::OpenTools},
            {1794, &frmDevCu::NewTools},  {1795, &frmDevCu::CopyTools},
            {1796, &frmDevCu::CutTools},  {1797, &frmDevCu::PasteTools}};
        for (const auto& [no, fn] : items) {
            QAction* a = menu.addAction(Q(hooks_.msg(no)));
            // The member pointer is copied under its own name, since C++17 does not allow a
            // structured binding to be captured directly.
            connect(a, &QAction::triggered, this, [this, fn = fn] { (this->*fn)(); });
        }
        // exec blocks until the menu closes, so the local menu outlives its own use.
        menu.exec(at);
    };
    // The flag silences the valueChanged handler while the curve's values are copied to the bars.
    // Without it, the first setValue would call the handler, which would overwrite
    // dc_.VScrollValue with the old vertical position and start a redraw halfway through.
    dc_.ShowScrollBars = [this](bool shown) {
        settingScroll_ = true;
        DevHScroll->setValue(dc_.HScrollValue);
        DevVScroll->setValue(dc_.VScrollValue);
        settingScroll_ = false;
        DevHScroll->setVisible(shown);
        DevVScroll->setVisible(shown);
    };
}

frmDevCu::~frmDevCu() {
    // The curve's state outlives the window; it must not keep its surfaces.
    dc_.ShowScrollBars = nullptr;
    // DevTimer_Timer tests PictORprinter for null before it touches the drawing, so clearing it
    // also marks the curve as having no surface.
    dc_.DevPicture = nullptr;
    dc_.PictORprinter = nullptr;
    if (Preview) Preview->close();
    delete frmTltp;
}

// Returns false only when loading failed; the window has then been closed and, through
// WA_DeleteOnClose, is due for deletion, so the caller must let go of it. A curve without points
// gives a message but keeps the window open.
bool frmDevCu::Form_Load() {
    if (QScreen* s = QGuiApplication::primaryScreen())
        move((s->availableGeometry().width() - 6255 / 15) / 2, 0);
    // The surface, the decimal mark and the number format are set first so that they are in place
    // when Load runs.
    dc_.DevPicture = &DevPicture->Surface;
    dc_.DecimalMark = hooks_.decimalMark;
    if (hooks_.decimalFmt) dc_.DecimalFmt = hooks_.decimalFmt();
    DevTimer->setInterval(400);
    std::string error;
    const DevLoad load = dc_.Load(source_, error);
    // Filled before the message boxes below, so the panels already show the state Load left.
    ShowPanels();
    DevTimer->start();
    if (load == DevLoad::NoPoints) {
        hooks_.prompt->MsgBox(hooks_.msg(1503), platform::vbInformation, hooks_.appTitle);
        return true;
    }
    if (load == DevLoad::Failed) {
        hooks_.prompt->MsgBox(hooks_.msg(1179), platform::vbInformation, hooks_.appTitle);
        close();
        return false;
    }
    return true;
}

void frmDevCu::ShowPanels() {
    for (int i = 1; i <= 12; ++i)
        Panel[i]->setText(Q(dc_.Panels[static_cast<size_t>(i)]));
}

void frmDevCu::Failure(int16_t message, const std::string& reason) {
    std::string text = hooks_.msg(message);
    if (!reason.empty()) text += "\n" + reason;
    hooks_.prompt->MsgBox(text, platform::vbExclamation, hooks_.appTitle);
}

// Runs one drawing step and turns its exception into message 1502, so the toolbar and the
// magnification window share the same failure handling.
void frmDevCu::Zoom(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        Failure(1502, e.what());
    }
}

void frmDevCu::DevToolbar_ButtonClick(const std::string& key) {
    if (key == "PrintTools") {
        PrintTools();
    } else if (key == "SetTools") {
        // Each opening starts from the entries in force.
        if (!TitleSetting || !TitleSetting->isVisible()) {
            // On the first opening this is null, and deleting null does nothing. A window still on
            // screen is kept and merely raised, so entries being typed are not lost.
            delete TitleSetting;
            TitleSetting = new frmTitleSetting(title_, hooks_.msg, this);
            TitleSetting->setWindowFlag(Qt::Window);
        }
        TitleSetting->show();
        TitleSetting->raise();
    } else if (key == "ZmAllTools") {
        Zoom([this] { dc_.ZoomAll(); });
    } else if (key == "ZmPlusTools") {
        Zoom([this] { dc_.Zmplus(); });
    } else if (key == "ZmMinTools") {
        Zoom([this] { dc_.Zmmin(); });
    } else if (key == "PreviewTools") {
        Preview_Click();
    } else if (key == "MagTools") {
        // Created once and shown again later, unlike the title window. Its callback goes through
        // Zoom, so a failing magnification is reported in the same way.
        if (!Mag)
            Mag = new frmMag(
                hooks_.msg, *hooks_.prompt,
                [this](float m) { Zoom([this, m] { dc_.ApplyMagnification(m); }); }, this);
        Mag->setWindowFlag(Qt::Window);
        Mag->show();
        Mag->raise();
    }
}

// The clock is read at each call, and ComposeOn calls this for each page, so copies of one job can
// carry different times. In the date pattern MM is the month; in the time pattern mm is the
// minutes.
DevPageTexts frmDevCu::PageTexts() const {
    DevPageTexts t;
    t.msg = hooks_.msg;
    t.date = QDate::currentDate().toString("yyyy.MM.dd").toStdString();
    t.time = QTime::currentTime().toString("HH:mm:ss").toStdString();
    t.defaultLogo = (hooks_.programFolder / "CorvaMark.bmp").string();
    return t;
}

// Leaves PictORprinter on the given surface and DevScale changed, so both callers hold a
// DevOutputGuard around it.
void frmDevCu::ComposeOn(DevSurface& surface) {
    dc_.PictORprinter = &surface;
    preORprn(dc_, title_, PageTexts());
}

void frmDevCu::Preview_Click() {
    if (!dc_.Is2D() && !dc_.Is3D()) return;
    DevOutputGuard guard(dc_);
    dc_.DevScale = dc_.DevBaseScale * 0.6f;
    dc_.DevOutputMode = 2;
    // Cancel only hides the preview, so a hidden one is deleted here and built anew. The next test
    // relies on Preview reading null once its window is gone.
    if (Preview && !Preview->isVisible()) delete Preview;
    if (!Preview) {
        Preview = new frmPreview(this);
        Preview->Surface.BaseFont = DevPicture->Surface.BaseFont;
        platform::forms::SetCatalogueFamily(Preview->Surface.BaseFont, Q(hooks_.msg(2)));
        // Printing from the preview composes the pages afresh on the printer; the preview image is
        // not reused.
        Preview->Print = [this] { PrintTools(); };
    }
    // A preview still open is reused, so the former page has to be wiped before composing over it.
    Preview->Page.fill(Qt::white);
    Preview->show();
    Preview->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ComposeOn(Preview->Surface);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // The wait cursor is taken off before the message box opens, and the half-drawn page is
        // closed rather than left on view.
        QApplication::restoreOverrideCursor();
        Preview->close();
        Failure(1789, e.what());
    }
}

void frmDevCu::PrintTools() {
    if (!dc_.Is2D() && !dc_.Is3D()) return;
    DevPrintDialog dialog(hooks_.msg, (hooks_.programFolder / "DevCurve.pdf").string(),
                          Preview ? static_cast<QWidget*>(Preview) : this);
    // The guard is created only after this point, so a cancelled dialog leaves the curve's output
    // state alone.
    if (dialog.exec() != QDialog::Accepted) return;
    DevOutputGuard guard(dc_);
    dc_.DevScale = dc_.DevBaseScale * 0.6f;
    dc_.DevOutputMode = 2;
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Failures while composing come back as false with a text, which lets the cursor be restored
    // on one path before the message.
    const bool ok = PrintDevPages(
        dialog.Choice(), Q(hooks_.msg(2)), [this](DevSurface& s) { ComposeOn(s); }, error);
    QApplication::restoreOverrideCursor();
    if (!ok) Failure(1789, error);
}

void frmDevCu::DevCombo_Click() {
    const QString t = DevCombo->currentText();
    if (t == "Coordinate")
        dc_.DevDispMode = 1;
    else if (t == "Tolerance")
        dc_.DevDispMode = 2;
    else if (t == "DisplayBoth")
        dc_.DevDispMode = 3;
}

void frmDevCu::DevTimer_Timer() {
    if (!dc_.PictORprinter || dc_.PictORprinter->Kind() == SurfaceKind::Printer) return;
    // CursorPos, when set, stands in for the system cursor.
    const QPoint cursor = CursorPos ? CursorPos() : QCursor::pos();
    // A tick that finds both coordinates changed only stores the position and hides the tip; a
    // read-out can follow at a later tick, 400 ms on.
    if (cursor.x() != lastCursor_.x() && cursor.y() != lastCursor_.y()) {
        lastCursor_ = cursor;
        frmTltp->hide();
        return;
    }
    const QPoint local = DevPicture->mapFromGlobal(cursor);
    const auto [X, Y] =
        dc_.DrawingUnits(local.x(), local.y(), DevPicture->width(), DevPicture->height());
    // The pixel colour is a cheap first test before the search for a point. A cursor outside the
    // picture yields 0xFFFFFFFF, which never equals the dark blue.
    if (DevPicture->Surface.Point(X, Y) != kDevDarkBlue) return;
    const int i = dc_.NearestPoint(X, Y);
    // Points count from 1; 0 means that none was found.
    if (i == 0) return;
    frmTltp->setText(Q(dc_.Readout(i)));
    frmTltp->adjustSize();
    frmTltp->move(cursor + QPoint(12, 12));
    frmTltp->show();
}

// ---- the picture commands

std::string frmDevCu::ChooseFile(bool save) {
    QFileDialog dialog(this, save ? "Save file" : "Open file", QString(),
                       "(*.wmf) (*.wmf);;(*.bmp) (*.bmp)");
    dialog.setObjectName(save ? "SaveFileDialog" : "OpenFileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.selectNameFilter("(*.bmp) (*.bmp)");
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    const std::string name = files.isEmpty() ? std::string() : files.first().toStdString();
    // An empty result stands for both a cancelled dialog and an unusable name, but only the
    // latter, blank or an existing folder, gets a message.
    if (platform::basic::Trim(name).empty() || std::filesystem::is_directory(name)) {
        hooks_.prompt->MsgBox(hooks_.msg(save ? 1499 : 1497), platform::vbOKOnly);
        return {};
    }
    return name;
}

void frmDevCu::SaveTools() {
    const std::string file = ChooseFile(true);
    if (file.empty()) return;
    // Always a Windows bitmap, whatever the name ends in.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // This text is reported when the encoding fails; ReplaceFile receives the same string for its
    // own reason.
    std::string error = "the picture could not be encoded";
    // The bitmap is encoded in memory first, and the || skips ReplaceFile when that fails, so an
    // existing file is not touched by a failed encoding.
    if (!DevPicture->Image.save(&buffer, "BMP") ||
        !platform::files::ReplaceFile(
            file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error))
        Failure(1790, file + ": " + error);
}

void frmDevCu::OpenTools() {
    const std::string file = ChooseFile(false);
    if (file.empty()) return;
    QImageReader reader(Q(file));
    const QImage picture = reader.read();
    // Checked before the picture is wiped, so an unreadable file leaves the current one in place.
    if (picture.isNull()) {
        Failure(1791, file + ": " + reader.errorString().toStdString());
        return;
    }
    DevPicture->Image.fill(Qt::white);
    {
        // Drawn unscaled from the top-left corner: a larger picture is cut at 413 pixels, a
        // smaller one leaves white around it. This bypasses the surface and its Changed hook,
        // hence the explicit update below.
        QPainter p(&DevPicture->Image);
        p.drawImage(0, 0, picture);
    }
    DevPicture->update();
}

void frmDevCu::NewTools() {
    const int answer = hooks_.prompt->MsgBox(
        hooks_.msg(1496), platform::vbYesNoCancel + platform::vbInformation, "enquire to save");
    // Cancel keeps the picture; Yes and No both go on to clear it. Only the image is emptied, the
    // loaded curve stays in dc_.
    if (answer == platform::vbCancel) return;
    if (answer == platform::vbYes) SaveTools();
    DevPicture->Surface.Cls();
}

void frmDevCu::CopyTools() {
    QGuiApplication::clipboard()->setImage(DevPicture->Image);
}

void frmDevCu::CutTools() {
    // The copy has to come before the clearing. QImage shares its pixels until one side is written
    // to, so the clipboard keeps the old picture when Cls fills the image.
    CopyTools();
    DevPicture->Surface.Cls();
}

void frmDevCu::PasteTools() {
    const QImage picture = QGuiApplication::clipboard()->image();
    // The image is null when the clipboard holds no picture; the beep is the only reaction and the
    // present picture stays.
    if (picture.isNull()) {
        hooks_.prompt->Beep();
        return;
    }
    DevPicture->Image.fill(Qt::white);
    {
        QPainter p(&DevPicture->Image);
        p.drawImage(0, 0, picture);
    }
    DevPicture->update();
}

} // namespace preview
