/*
 * Runs the result window, an outline tree of blocks beside a painted page of their text, and the
 * small text window frmRESULT. A change goes into the document first; LayOut then turns the
 * document into a page of draw operations, PaintPage draws these on an image, and the text panel
 * copies the image to the screen. The top record and its top line live in the document's
 * ResultLineTotals[3] and [4], which scrolling and outline clicks set before a layout. Outline
 * nodes are tied to records by a key such as "D12", so a record and its node must be removed
 * together.
 */
#include "resultdoc/frmEdit.h"

#include "platform/forms/CatalogueFont.h"
#include "platform/forms/FontColourDialog.h"

#include <QLineEdit>

#include <QTextEdit>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "platform/files/Files.h"
#include "resultdoc/EditDialogs.h"
#include "resultdoc/FileProgress.h"
#include "resultdoc/PrintSinks.h"
#include "resultdoc/ResultFile.h"
#include "resultdoc/ResultText.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/forms/QtUserPrompt.h"
#include "platform/forms/Twips.h"
#include "platform/profile/Profile.h"
#include "shell/messages/Messages.h"

namespace resultdoc {

using platform::forms::Named;

namespace {

constexpr int kKeyRole = Qt::UserRole;       // "D" + record number on a block node
constexpr int kImageRole = Qt::UserRole + 1; // image list index shown normally
constexpr int kSelImageRole = Qt::UserRole + 2;
constexpr int16_t kMsgTextColour = 1659; // caption of the text colour in the font dialog

// Widths and heights of the three fonts as the surface measures them.
class QtTextMetrics : public TextMetrics {
public:
    // Holds a reference to the window's font array, not a copy. A font changed later is measured
    // without building a new object, and the array has to outlive this one.
    explicit QtTextMetrics(const std::array<QFont, 4>& fonts) : fonts_(fonts) {}
    int32_t FontHeight(int16_t font) const override {
        QFontMetrics fm(fonts_[static_cast<size_t>(Clamp(font))]);
        // A font may report a negative leading; counting it as 0 keeps a line from becoming lower
        // than ascent plus descent, which would let rows overlap.
        return fm.ascent() + fm.descent() + std::max(0, fm.leading());
    }
    int32_t TextWidth(int16_t font, const std::string& text) const override {
        if (text.empty()) return 0;
        return QFontMetrics(fonts_[static_cast<size_t>(Clamp(font))])
            .horizontalAdvance(QString::fromStdString(text));
    }

private:
    // Numbers outside 1..3 count as font 2. PaintPage makes the same choice when it draws, so the
    // measured width belongs to the font that is really used.
    static int16_t Clamp(int16_t font) { return font < 1 || font > 3 ? int16_t{2} : font; }
    const std::array<QFont, 4>& fonts_;
};

// Text panel: shows the surface the layouts paint, moved left by the
// horizontal scroll bar, and hands the left button's press, drag and
// release to the text selection.
class TextPanel : public QWidget {
public:
    TextPanel(const QImage& surface, frmEdit& edit, QWidget* parent)
        : QWidget(parent), surface_(surface), edit_(edit) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // With the scroll bar at 30 the image is drawn from x = -30, so its column 30 lands on the
        // panel's left edge. Vertical scrolling works differently: it makes a new page.
        painter.drawImage(-(edit_.hscEdit ? edit_.hscEdit->value() : 0), 0, surface_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) edit_.picText_MouseDown(e->pos().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // A move event names no single button, so the held buttons are tested here, while press
        // and release test the button that changed.
        if (e->buttons() & Qt::LeftButton) edit_.picText_MouseMove(e->pos().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) edit_.picText_MouseUp();
    }

private:
    const QImage& surface_;
    frmEdit& edit_;
};

// A boolean setting: "True"/"False", or a number where 0 is false.
int16_t ProfileBool(const std::string& text) {
    const std::string t = platform::basic::UCase(platform::basic::Trim(text));
    if (t == "TRUE") return -1;
    if (t == "FALSE" || t.empty()) return 0;
    // A number beyond a double's range does not convert: false, the default.
    const auto v = platform::basic::NumberChecked(t);
    // Any non-zero number becomes -1, so "1" and "-1" read alike and match the -1 that
    // cmdFtSize_Click stores for a chosen style.
    return v && *v != 0 ? int16_t{-1} : int16_t{0};
}

// A screen font of `size` points: its character height in pixels is points
// x 20 twips per point over the screen's twips per pixel.
QFont ScreenFont(const QString& name, float size, int16_t bold, int16_t italic) {
    QFont font;
    platform::forms::SetCatalogueFamily(font, name);
    // At 15 twips per pixel, 10 points are 200 twips, or 13.3, rounded to 13 pixels. The lower
    // bound of 1 is needed because Qt takes no pixel size of zero.
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(size * 20.0 / platform::forms::TwipsPerPixelY))));
    font.setBold(bold != 0);
    font.setItalic(italic != 0);
    return font;
}

// Glyph of an element kind (1..9, 10 the arc) on a 16 x 16 picture.
QPixmap ElementGlyph(int kind, bool selected) {
    QPixmap pm(16, 16);
    // The selected form has an opaque dark background and white ink; the normal form stays
    // transparent, so the row's own background shows through.
    pm.fill(selected ? QColor(0, 0, 128) : QColor(0, 0, 0, 0));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = selected ? QColor(255, 255, 255) : QColor(0, 0, 160);
    p.setPen(QPen(ink, 1.5));
    switch (kind) {
    case 1:
        p.setBrush(ink);
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    case 2:
        p.drawLine(QPointF(2, 13), QPointF(14, 3));
        break;
    case 3:
        p.drawPolygon(QPolygonF({QPointF(1, 12), QPointF(5, 4), QPointF(15, 4), QPointF(11, 12)}));
        break;
    case 4:
        p.drawEllipse(QPointF(8, 8), 6, 6);
        break;
    case 5:
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.drawEllipse(QPointF(8, 8), 6, 2);
        break;
    case 6:
        p.drawEllipse(QRectF(3, 1, 10, 4));
        p.drawLine(QPointF(3, 3), QPointF(3, 13));
        p.drawLine(QPointF(13, 3), QPointF(13, 13));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 degrees and sweeping 180 more draws the lower half, the front edge of
        // the bottom.
        p.drawArc(QRectF(3, 11, 10, 4), 180 * 16, 180 * 16);
        break;
    case 7:
        p.drawLine(QPointF(8, 1), QPointF(2, 13));
        p.drawLine(QPointF(8, 1), QPointF(14, 13));
        p.drawEllipse(QRectF(2, 11, 12, 4));
        break;
    case 8:
        p.drawEllipse(QPointF(8, 8), 7, 4);
        break;
    case 9: {
        QPainterPath path(QPointF(1, 10));
        path.cubicTo(QPointF(5, 0), QPointF(10, 16), QPointF(15, 5));
        p.drawPath(path);
        break;
    }
    default:
        // Kind 10, and any number without a case of its own, gives the upper half circle: from 0
        // degrees, 180 degrees counter-clockwise.
        p.drawArc(QRectF(2, 2, 12, 12), 0, 180 * 16);
        break;
    }
    return pm;
}

} // namespace

// Red sits in the low byte and blue in the third. For example 4227327 is hex 4080FF, which gives
// red 255, green 128 and blue 64. cmdcolor_Click packs a chosen colour in the same order.
QColor frmEdit::ColorOf(uint32_t rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

frmEdit::frmEdit(QWidget* parent) : frmEdit(std::make_unique<ResultDocState>(), nullptr, parent) {}

frmEdit::frmEdit(ResultDocState& doc, QWidget* parent) : frmEdit(nullptr, &doc, parent) {}

// Exactly one of `own` and `external` is set. Members are initialised in the order the class
// declares them, so ResultViewType has to come before ownDoc_, which empties `own`, and ownDoc_
// before doc_, which refers to what it holds.
frmEdit::frmEdit(std::unique_ptr<ResultDocState> own, ResultDocState* external, QWidget* parent)
    : QWidget(parent), ResultViewType(external ? external->ResultViewType : own->ResultViewType),
      ownDoc_(std::move(own)), doc_(external ? *external : *ownDoc_) {
    Form_Load();
}

// Child widgets are deleted by the QWidget destructor, after the members of this class are gone. A
// handler still connected then would write PrintSetup into a window that no longer exists.
frmEdit::~frmEdit() {
    // The print dialog dies with the window; its farewell must not reach it.
    if (PrintSetup) PrintSetup->disconnect(this);
}

// A prompt set from outside takes precedence at each call. The window's own one is made on first
// need and kept for later messages.
platform::UserPrompt& frmEdit::PromptOrOwn() {
    if (Prompt) return *Prompt;
    if (!ownPrompt_) ownPrompt_ = std::make_unique<platform::forms::QtUserPrompt>("Tav25D", this);
    return *ownPrompt_;
}

// Only a RuntimeError carries a number; other exceptions show 0. A missing node reads "Err=35600
// ;Index out of bounds".
void frmEdit::ShowErr(const std::exception& error) {
    int number = 0;
    if (auto* runtime = dynamic_cast<const platform::basic::RuntimeError*>(&error))
        number = runtime->Number();
    PromptOrOwn().MsgBox("Err=" + std::to_string(number) + " ;" + error.what(),
                         platform::vbInformation);
}

// ---------------------------------------------------------------- load

void frmEdit::Form_Load() {
    // The order of the steps matters. Fonts are read before the metrics that measure them, and the
    // metrics exist before the layout that uses them. The surface is made before the panel that
    // refers to it, and pictures and controls are ready before the first node is added or the
    // first page laid out.
    setObjectName("frmEdit");
    const std::string& ini = doc_.IniFileName;
    // A place or size no screen can hold counts as the key's default.
    using namespace platform::forms;
    auto posi = [&](const char* key, const char* fallback, bool vertical) {
        const double twips = platform::profile::GetProfileNumber("SYSTEM", key, fallback, 256, ini);
        try {
            // The conversion to pixels throws when the number fits no screen. The handler then
            // converts the key's default instead, so a bad setting costs only that one value.
            return vertical ? TwipsToPixelsY(twips) : TwipsToPixelsX(twips);
        } catch (const platform::basic::RuntimeError&) {
            const double def = platform::basic::Val(fallback);
            return vertical ? TwipsToPixelsY(def) : TwipsToPixelsX(def);
        }
    };
    // Stored places and sizes are in twips. The lower bounds, 80 by 60 pixels, are applied after
    // the conversion, so a stored width of 0 still gives a window that can be seen.
    setGeometry(posi("EditPosiLeft", "15", false), posi("EditPosiTop", "7230", true),
                std::max(posi("EditPosiWidth", "4245", false), 80),
                std::max(posi("EditPosiHeight", "2640", true), 60));
    setWindowTitle("Result and Edit");
    // Set for a document handed in from outside as well, so that its view agrees with the view
    // list, which starts at index 0.
    doc_.ResultViewType = ViewTolOff;

    ReadColorsAndFonts();
    metrics_ = std::make_unique<QtTextMetrics>(hFont);
    layout_ = std::make_unique<ResultLayout>(*metrics_);

    // The surface is as large as the screen, whatever the window's size.
    QSize screen(1024, 768);
    // The size is taken once, here. Without a primary screen 1024 x 768 is used. LayOut fills this
    // height, so a page can hold more lines than the panel has room for.
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
    surface_ = QImage(screen, QImage::Format_RGB32);
    surface_.fill(ColorOf(hColor[1]));

    BuildImageList();
    BuildControls();
    if (doc_.DocOrder.empty()) {
        cmdNew_Click();
    } else {
        // A window opened again on a document that already holds blocks
        // shows them instead of discarding them.
        std::vector<std::unique_ptr<QTreeWidgetItem>> nodes;
        for (int16_t no : doc_.DocOrder) {
            if (no < 1 || no > doc_.HighestRecord()) continue;
            try {
                // An error in one block is told and the loop goes on, so the remaining blocks
                // still reach the outline. Blocks that get no node are passed over.
                if (auto node = OutlineNode(no, doc_.Record(no))) nodes.push_back(std::move(node));
            } catch (const std::exception& error) {
                ShowErr(error);
            }
        }
        ShowOutline(std::move(nodes));
        LayOutCurrent();
    }
}

// Loads colours 1..6 and fonts 1..3 from the settings file, using defaults for unusable values. It
// also serves as the way back when a new colour or font could not be stored, so it has to
// overwrite each of these entries.
void frmEdit::ReadColorsAndFonts() {
    static constexpr std::array<uint32_t, 7> kDefaults{0,       16777215, 4227072, 4227072,
                                                       4227327, 8388672,  255};
    const std::string& ini = doc_.IniFileName;
    for (int n = 1; n <= 6; ++n) {
        const std::string text = platform::basic::Trim(platform::profile::GetPrivateProfileString(
            "VEMOEditor/Color", "hColor(" + std::to_string(n) + ")", "", 60, ini));
        // A value that is not a number, or none a colour can hold, keeps the
        // default colour.
        hColor[static_cast<size_t>(n)] = kDefaults[static_cast<size_t>(n)];
        if (const auto v = platform::basic::NumberChecked(text))
            if (const auto code = platform::basic::CheckedInt32(*v))
                hColor[static_cast<size_t>(n)] = static_cast<uint32_t>(*code);
    }
    // Message 2 of the catalogue is the face name. A blank one falls back to the application's
    // font.
    QString face = QString::fromStdString(shell::GetMsgText(2));
    if (face.trimmed().isEmpty()) face = QApplication::font().family();
    for (int n = 1; n <= 3; ++n) {
        const std::string idx = "(" + std::to_string(n) + ")";
        auto read = [&](const std::string& key) {
            return platform::profile::GetPrivateProfileString("VEMOEditor/Font/Print", key + idx,
                                                              "", 256, ini);
        };
        const auto i = static_cast<size_t>(n);
        ftBold[i] = ProfileBool(read("ftBold"));
        ftItalic[i] = ProfileBool(read("ftItalic"));
        ftName[i] = face; // the catalogue's font name stands for every language
        const std::string size = platform::basic::Trim(read("ftSize"));
        ftSize[i] = 10.0f;
        if (const auto v = platform::basic::NumberChecked(size, '.', {0, 1000}))
            ftSize[i] = static_cast<float>(*platform::basic::CheckedInt32(*v));
        // A stored 0 passes the range check above but cannot be drawn, so it becomes 10 points, as
        // a missing or unreadable size does.
        if (ftSize[i] <= 0) ftSize[i] = 10.0f;
        hFont[i] = ScreenFont(ftName[i], ftSize[i], ftBold[i], ftItalic[i]);
    }
    // Slot 0 is a copy of font 2. cmdFtSize_Click renews it whenever font 2 changes, to keep the
    // two equal.
    hFont[0] = hFont[2];
}

void frmEdit::BuildImageList() {
    // Pictures 1..9 (selected) and 11..19 (normal): point, line, circle,
    // ellipse, cylinder, sphere, curve, plane, cone.
    static constexpr std::array<int, 10> kKindOfPicture{0, 1, 2, 4, 8, 6, 5, 9, 3, 7};
    // The table turns a picture number into the element kind to draw: picture 3, the circle, is
    // kind 4. The normal form lies 10 above the selected one, so the circle fills slots 3 and 13.
    for (int i = 1; i <= 9; ++i) {
        imageList1_[i] = ElementGlyph(kKindOfPicture[static_cast<size_t>(i)], true);
        imageList1_[i + 10] = ElementGlyph(kKindOfPicture[static_cast<size_t>(i)], false);
    }
    // The arc breaks the rule of ten: 31 is the selected form and 32 the normal one. IconsOf
    // returns the pair in the order normal, selected.
    imageList1_[31] = ElementGlyph(10, true);
    imageList1_[32] = ElementGlyph(10, false);
}

// Creates the toolbar, outline, text panel and scroll bars, and connects them last. The controls
// are owned by their Qt parents, so the pointers kept here are never deleted by hand.
void frmEdit::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Toolbar1 = Named<QToolBar>("Toolbar1", this);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Button {
        const char* key;
        const char* text;
        const char* tip;
        bool built;
    };
    const std::vector<std::vector<Button>> groups{
        {{"tlbtnNew", "New", "new", true},
         {"tlbtnOpen", "Open", "open", true},
         {"tlbtnSave", "Save", "Save", true},
         {"tlbtnSaveAs", "Save As", "Save AS", true}},
        {{"tlbtnPrint", "Print", "Print", true}, {"tlbtnCopy", "Copy", "Copy theText", true}},
        {{"tlbtnDelNode", "Delete", "Delete the selected node", true},
         {"tlbtnUndoNode", "Undo", "Undo", true},
         {"tlbtnRedoNode", "Redo", "Redo", true}},
    };
    auto addButton = [this](const Button& b) {
        QAction* action = Toolbar1->addAction(QString::fromLatin1(b.text));
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tip));
        action->setEnabled(b.built);
        const QString key = QString::fromLatin1(b.key);
        // The buttons share one handler and differ only by the captured key, so a new button needs
        // an entry in a group and a branch in Toolbar1_ButtonClick.
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    };
    for (const auto& group : groups) {
        for (const Button& b : group)
            addButton(b);
        Toolbar1->addSeparator();
    }
    cmbViewType = Named<QComboBox>("cmbViewType", Toolbar1);
    cmbViewType->addItems({"Tolerance Off", "Simple Type", "Tolerance On"});
    cmbViewType->setMinimumWidth(platform::forms::TwipsToPixelsX(2000) - 10);
    cmbViewType->setCurrentIndex(0);
    Toolbar1->addWidget(cmbViewType);
    Toolbar1->addSeparator();
    for (const Button& b : std::vector<Button>{{"tlbtnFont", "Font", "Font Setting", true},
                                               {"tlbtnColor", "Color", "Color Setting", true},
                                               {"tlbtnExit", "Exit", "Exit", true}})
        addButton(b);
    outer->addWidget(Toolbar1);

    auto* splitter = Named<QSplitter>("splitter", Qt::Horizontal, this);
    tvOutLine = Named<QTreeWidget>("tvOutLine", splitter);
    tvOutLine->setHeaderHidden(true);
    tvOutLine->setColumnCount(1);
    tvOutLine->setFont(hFont[2]);
    tvOutLine->setContextMenuPolicy(Qt::CustomContextMenu);
    tvOutLine->setIconSize(QSize(16, 16));

    auto* textBox = new QWidget(splitter);
    auto* textLayout = new QHBoxLayout(textBox);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(0);
    auto* panelBox = new QWidget(textBox);
    auto* panelLayout = new QVBoxLayout(panelBox);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    // The panel refers to the surface instead of copying it. PaintPage therefore draws into the
    // same image and only asks the panel to repaint.
    picText = new TextPanel(surface_, *this, panelBox);
    picText->setObjectName("picText");
    picText->setMinimumWidth(40);
    hscEdit = Named<QScrollBar>("hscEdit", Qt::Horizontal, panelBox);
    hscEdit->setRange(0, 0);
    hscEdit->setSingleStep(10);
    panelLayout->addWidget(picText, 1);
    panelLayout->addWidget(hscEdit);
    vscEdit = Named<QScrollBar>("vscEdit", Qt::Vertical, textBox);
    // The vertical bar counts document lines from 1, not pixels. An empty document keeps the range
    // 1..1.
    vscEdit->setRange(1, 1);
    textLayout->addWidget(panelBox, 1);
    textLayout->addWidget(vscEdit);
    splitter->addWidget(tvOutLine);
    splitter->addWidget(textBox);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    // The outline takes a third of the width, the text the rest.
    splitter->setSizes({std::max(width() / 3, 60), std::max(width() - width() / 3, 120)});
    outer->addWidget(splitter, 1);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorOf(hColor[1]));
    setPalette(pal);

    // Connected after the controls have their starting values. Filling the list or setting a range
    // earlier would otherwise run a layout while some controls do not exist yet.
    connect(cmbViewType, &QComboBox::currentIndexChanged, this,
            [this](int) { cmbViewType_Click(); });
    connect(tvOutLine, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { tvOutLine_NodeClick(item); });
    connect(tvOutLine, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { tvOutLine_DblClick(); });
    connect(tvOutLine, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (PopupNodeMenu) PopupNodeMenu(tvOutLine->viewport()->mapToGlobal(pos));
    });
    connect(vscEdit, &QScrollBar::valueChanged, this, [this](int value) { vscEdit_Change(value); });
    // Sideways scrolling needs no new layout, because the surface already holds the page and the
    // panel just draws it at another offset.
    connect(hscEdit, &QScrollBar::valueChanged, picText, [this] { picText->update(); });

    TimerCopy = Named<QTimer>("TimerCopy", this);
    // While the button is held outside the panel, the timer moves the selection by one line per
    // tick, about ten lines a second.
    TimerCopy->setInterval(100);
    connect(TimerCopy, &QTimer::timeout, this, [this] { TimerCopy_Timer(); });
    auto* copyKey = new QShortcut(QKeySequence::Copy, this);
    // The copy key acts only while this window or one of its children has the focus, so copying in
    // other windows of the program is left alone.
    copyKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKey, &QShortcut::activated, this, [this] { cmdcopy_Click(); });

    Format = new frmFormat(this);
    // The dialog flag turns the child into a window of its own, while this window remains its
    // parent and deletes it.
    Format->setWindowFlags(Qt::Dialog);
    Format->FontChosen = [this](int16_t n) { cmdFtSize_Click(n); };
    Format->ColorChosen = [this](int16_t n) { cmdcolor_Click(n); };
}

// ---------------------------------------------------------------- commands

void frmEdit::Toolbar1_ButtonClick(const QString& key) {
    if (key == "tlbtnNew") {
        // The key empties the document only once its changes are saved or
        // given up, as opening another file does.
        if (OfferSave()) cmdNew_Click();
    } else if (key == "tlbtnOpen")
        cmdOpen_Click();
    else if (key == "tlbtnSave")
        cmdSave_Click();
    else if (key == "tlbtnSaveAs")
        SaveResultAs();
    else if (key == "tlbtnPrint")
        cmdPrint_Click();
    else if (key == "tlbtnCopy")
        cmdcopy_Click();
    else if (key == "tlbtnDelNode")
        cmdRmvNode_Click();
    else if (key == "tlbtnUndoNode")
        cmdUndoNode_Click();
    else if (key == "tlbtnRedoNode")
        cmdRedoNode_Click();
    else if (key == "tlbtnFont")
        Format->ShowPage("Font");
    else if (key == "tlbtnColor")
        Format->ShowPage("Color");
    else if (key == "tlbtnExit") {
        // Unloaded with its frame; the document stays with its owner.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    }
}

// Empties the outline, the document and the undo list together. Undo entries name record numbers,
// which the new document uses again, so keeping them would bring back the wrong blocks. Nothing is
// asked here: a caller that may hold unsaved changes goes through OfferSave first.
void frmEdit::cmdNew_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tvOutLine->clear();
    setWindowTitle("Result and Edit");
    doc_.NewDocument();
    undo_.ResetNodeUndo();
    OutlineSelNode = 0;
    OutlineSelRecord = 0;
    cmbViewType->setCurrentIndex(0);
    // The list reports a change only when its index really moves. When it was already at 0 no
    // layout has run yet, so this call draws the emptied page.
    LayOutCurrent();
    QApplication::restoreOverrideCursor();
}

// Removes a block for good, without an undo entry, unlike RmvNode. A NodeIndex below 1 means the
// current node, which must be a block and not one of its lines; otherwise it counts top-level
// nodes from 1. On return it holds the place the block had. A missing node throws error 35600.
void frmEdit::RmvNodeFirst(int32_t& NodeIndex) {
    QTreeWidgetItem* node = nullptr;
    if (NodeIndex < 1) {
        node = tvOutLine->currentItem();
        if (node && node->parent()) node = nullptr; // a result line is no block
    } else if (NodeIndex <= tvOutLine->topLevelItemCount()) {
        node = tvOutLine->topLevelItem(NodeIndex - 1);
    }
    if (!node) throw platform::basic::RuntimeError(35600, "Index out of bounds");
    const QString key = node->data(0, kKeyRole).toString();
    bool ok = false;
    // The key "D12" without its first character gives 12. Anything that is no number, or no record
    // in use, is a type mismatch, and nothing has been changed up to this point.
    const int no = key.mid(1).toInt(&ok);
    if (!ok || no < 1 || no > doc_.HighestRecord()) throw platform::basic::TypeMismatchError();
    // The place must be read before the node is deleted, because deleting an item also takes it
    // out of the tree.
    NodeIndex = tvOutLine->indexOfTopLevelItem(node) + 1;
    RemoveRingRecord(doc_, static_cast<int16_t>(no));
    // The number now serves the new measurement: no undo may touch it.
    undo_.Forget(static_cast<int16_t>(no));
    delete node;
    LayOutCurrent();
}

// Removes a block by record number whether or not the outline shows it; text-only blocks, for
// example, have no node. With a node the work goes through RmvNodeFirst, so record, undo list and
// outline stay in step. Numbers out of range are ignored.
void frmEdit::RmvRingBlock(int16_t no) {
    if (no < 1 || no > doc_.HighestRecord()) return;
    if (int32_t node = FindNodeOfRecord(no); node > 0) return RmvNodeFirst(node);
    RemoveRingRecord(doc_, no); // a block the outline does not show
    undo_.Forget(no);
    LayOutCurrent();
}

// ---------------------------------------------------------------- document changes

void frmEdit::AddMeasuDataN(int16_t no, int16_t pos) {
    // Position 0 announces a new record and adds its node. A later position changes the outline
    // only when that line is the section marker, for then the detail text is there to be split
    // into child nodes. Other lines show up in the page alone.
    NoteMeasuData(doc_, no, pos);
    const ResultRecord& record = doc_.Record(no);
    if (pos == 0) {
        int32_t nodeIndex = 0;
        AddOutlineNode(no, nodeIndex);
    } else if (pos >= 1 && pos <= record.LineCount &&
               record.Lines[static_cast<size_t>(pos)] == kSectionMarker) {
        if (const int32_t node = FindNodeOfRecord(no); node > 0)
            AddDetailNodes(no, tvOutLine->topLevelItem(node - 1));
    }
    // The page is laid out later, so a report that appends many lines in a row causes one layout
    // instead of one per line.
    LayOutSoon();
}

std::pair<int, int> frmEdit::IconsOf(const ResultRecord& record) const {
    // The closed and open icons of element kinds 1..9 (PT LI PL CI SP CY CO EL CU).
    static constexpr std::array<std::pair<int, int>, 10> kIcons{
        {{0, 0}, {11, 1}, {12, 2}, {18, 8}, {13, 3}, {16, 6}, {15, 5}, {19, 9}, {14, 4}, {17, 7}}};
    if (record.ElemKind == 10) {
        // An arc measured by a command that takes it as a circle shows as one.
        if (ArcAsCircle && ArcAsCircle()) return {13, 3};
        return {32, 31};
    }
    // The pair 0, 0 means no picture. OutlineNode tests for it before it looks anything up in the
    // image list.
    if (record.ElemKind < 1 || record.ElemKind > 9) return {0, 0};
    return kIcons[static_cast<size_t>(record.ElemKind)];
}

std::unique_ptr<QTreeWidgetItem> frmEdit::OutlineNode(int16_t no,
                                                      const ResultRecord& record) const {
    // Removed blocks and text-only blocks get no node. Callers must expect nullptr: the loaders
    // leave the block out, and AddOutlineNode returns with its index untouched.
    if (record.OwnerSlot < 1 || record.OwnerSlot == kTextOnlyOwner) return nullptr;
    // The key always carries the record number, which the click, the
    // removal and the rebuild read back.
    auto node = std::make_unique<QTreeWidgetItem>();
    node->setText(0, QString::fromStdString(record.Name));
    node->setData(0, kKeyRole, QString("D%1").arg(no));
    const auto [image, selected] = IconsOf(record);
    node->setData(0, kImageRole, image);
    node->setData(0, kSelImageRole, selected);
    if (image > 0) {
        QIcon icon;
        icon.addPixmap(imageList1_.at(image), QIcon::Normal);
        icon.addPixmap(imageList1_.at(selected), QIcon::Selected);
        node->setIcon(0, icon);
    }
    AddDetailLines(record, node.get());
    return node;
}

void frmEdit::AddDetailLines(const ResultRecord& record, QTreeWidgetItem* node) {
    const DetailSplit split = SplitDetailText(record);
    // Items 1 to DetailItemCount - 1 become children; the bound leaves out the item numbered
    // DetailItemCount.
    for (int i = 1; i < split.DetailItemCount; ++i) {
        const std::string text = platform::basic::Trim(split.DetailItems[static_cast<size_t>(i)]);
        auto* child = new QTreeWidgetItem(node);
        child->setText(0, QString::fromStdString(text));
        // Trimming comes first, so blanks after the judgement do not hide it: "0.12 NG  " still
        // turns red. The length test keeps size() - 2 from wrapping around on shorter texts.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "NG") == 0)
            child->setForeground(0, QBrush(QColor(255, 0, 0)));
    }
}

void frmEdit::OpenAndSelect(QTreeWidgetItem* node) {
    node->setExpanded(true);
    // Making the last child current first lets the tree scroll down to it. The block itself ends
    // up current, and a removal without an index works on the current node.
    if (node->childCount() > 0) tvOutLine->setCurrentItem(node->child(node->childCount() - 1));
    tvOutLine->setCurrentItem(node);
}

// Appends the node of a record at the end and returns its place, counted from 1. When no node is
// made, or an error was told, nodeIndex keeps its value, so callers start it at 0 to notice this.
void frmEdit::AddOutlineNode(int16_t no, int32_t& nodeIndex) {
    try {
        std::unique_ptr<QTreeWidgetItem> made = OutlineNode(no, doc_.Record(no));
        if (!made) return;
        // From the next line on the tree owns the node, so the unique pointer has to let go of it
        // here.
        QTreeWidgetItem* node = made.release();
        tvOutLine->addTopLevelItem(node);
        tvOutLine->scrollToItem(node);
        nodeIndex = tvOutLine->topLevelItemCount(); // the last node
        OpenAndSelect(node);
    } catch (const std::exception& error) {
        ShowErr(error);
    }
}

void frmEdit::AddDetailNodes(int16_t no, QTreeWidgetItem* node) {
    // The children mirror the detail; a detail told twice is not shown twice.
    qDeleteAll(node->takeChildren());
    AddDetailLines(doc_.Record(no), node);
    OpenAndSelect(node);
}

void frmEdit::ShowOutline(std::vector<std::unique_ptr<QTreeWidgetItem>> nodes) {
    // The nodes enter the outline together, so that the tree lays itself out
    // once and not once per node.
    tvOutLine->setUpdatesEnabled(false);
    tvOutLine->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (auto& node : nodes)
        items.push_back(node.release());
    // The tree takes over the released nodes. They are expanded only after this, because an item
    // outside a tree has no expanded state to set.
    tvOutLine->addTopLevelItems(items);
    for (QTreeWidgetItem* node : items)
        node->setExpanded(true);
    if (!items.isEmpty()) {
        // The last block ends up selected and in view, the same state as after adding blocks one
        // at a time.
        OpenAndSelect(items.back());
        tvOutLine->scrollToItem(items.back());
    }
    tvOutLine->setUpdatesEnabled(true);
}

// Returns the place counted from 1, so 0 can mean that the outline does not show the record.
// Subtract 1 before using it with topLevelItem.
int32_t frmEdit::FindNodeOfRecord(int32_t no) const {
    const QString key = QString("D%1").arg(no);
    // Lines are nearly always added to the newest block: its node is the last.
    const int count = tvOutLine->topLevelItemCount();
    if (count > 0 && tvOutLine->topLevelItem(count - 1)->data(0, kKeyRole).toString() == key)
        return count;
    for (int i = 0; i < tvOutLine->topLevelItemCount(); ++i)
        if (tvOutLine->topLevelItem(i)->data(0, kKeyRole).toString() == key) return i + 1;
    return 0;
}

// Removes the first block in the outline that belongs to `owner` and reports whether there was
// one. The record keeps its number and is only marked as not shown. No undo entry is made and
// DelGraphOfSlot is not called.
bool frmEdit::RemoveResultNodeOfOwner(int16_t owner) {
    if (owner < 1) return false; // removed blocks own 0: never match them
    for (int i = 0; i < tvOutLine->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tvOutLine->topLevelItem(i);
        const QString key = node->data(0, kKeyRole).toString().trimmed();
        if (key.isEmpty()) continue;
        const int no = key.mid(1).toInt();
        if (no < 1 || no > doc_.HighestRecord() || doc_.ResultRecords[no].OwnerSlot != owner)
            continue;
        doc_.ResultRecords[no].OwnerSlot = 0;
        // The line totals still include the hidden block, so they are counted again before the
        // layout and the scroll bar use them.
        RecountResultLines(doc_);
        // -1 stands for changed, the value OfferSave looks for. A non-zero value already there is
        // left as it is.
        if (doc_.plModified == 0) doc_.plModified = -1;
        delete node; // its line nodes go with it
        LayOutCurrent();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- outline events

void frmEdit::tvOutLine_NodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    try {
        // A click on a result line counts as a click on its block, so the code below always deals
        // with a top-level node.
        QTreeWidgetItem* block = node->parent() ? node->parent() : node;
        OutlineSelNode = static_cast<int16_t>(tvOutLine->indexOfTopLevelItem(block) + 1);
        if (OutlineRecallBusy == -1) {
            // A click while an element recall runs only keeps the newest block selected.
            if (tvOutLine->topLevelItemCount() > 0)
                tvOutLine->setCurrentItem(
                    tvOutLine->topLevelItem(tvOutLine->topLevelItemCount() - 1));
            return;
        }
        if (node->parent()) tvOutLine->setCurrentItem(block);
        const int no = block->data(0, kKeyRole).toString().mid(1).toInt();
        OutlineSelRecord = static_cast<int16_t>(no);
        if (no < 1 || no > doc_.HighestRecord()) return;
        // The clicked record becomes the top of the page, shown from its first line. LayOutCurrent
        // reads both entries and moves the scroll bar to match.
        doc_.ResultLineTotals[3] = no;
        doc_.ResultLineTotals[4] = 1;
        LayOutCurrent();
    } catch (const std::exception& error) {
        ShowErr(error);
    }
}

void frmEdit::tvOutLine_DblClick() {
    // Relies on the single click that comes before a double click: it has set the record and the
    // node. Without a valid pair nothing is recalled.
    if (OutlineSelRecord < 1 || OutlineSelNode < 1 || OutlineSelRecord > doc_.HighestRecord()) {
        OutlineSelNode = 0;
        return;
    }
    if (QTreeWidgetItem* node = tvOutLine->topLevelItem(OutlineSelNode - 1))
        node->setExpanded(true);
    // -1 marks the recall as running. A click that arrives meanwhile goes no further than
    // tvOutLine_NodeClick's early return, so the page does not move under the recall.
    OutlineRecallBusy = -1;
    if (RecallElement) RecallElement(doc_.Record(OutlineSelRecord).OwnerSlot);
    OutlineRecallBusy = 0;
    // Cleared so that another recall needs a fresh click on a block.
    OutlineSelNode = 0;
}

// ---------------------------------------------------------------- view type and layouts

void frmEdit::cmbViewType_Click() {
    if (LastViewIndex < 0 || LastViewIndex > 2) LastViewIndex = 0;
    const int index = cmbViewType->currentIndex();
    // Setting the index already shown, as cmdNew_Click may do, stops here and causes no layout.
    if (index == LastViewIndex || index < 0 || index > 2) return;
    LastViewIndex = static_cast<int16_t>(index);
    // List index 0, 1 or 2 becomes view 1, 2 or 3, so "Tolerance On" at index 2 is view 3.
    doc_.ResultViewType = static_cast<int16_t>(index + 1);
    // A view switch keeps the top record and shows it from its first line.
    doc_.ResultLineTotals[4] = 1;
    LayOutCurrent();
}

// Lays out with tolerances off from the given place. It does not set doc_.ResultViewType, so a
// later LayOutCurrent goes by the view stored there.
void frmEdit::ChangeINTolOFF(int16_t topRecord, int32_t topLine) {
    LayOut(ViewTolOff, topRecord, topLine);
}
void frmEdit::ChangeInTolON(int16_t topRecord, int32_t topLine) {
    LayOut(ViewTolOn, topRecord, topLine);
}

void frmEdit::ChangeINTolOFF() {
    ChangeINTolOFF(static_cast<int16_t>(doc_.ResultLineTotals[3]), doc_.ResultLineTotals[4]);
}

void frmEdit::ChangeInTolON() {
    ChangeInTolON(static_cast<int16_t>(doc_.ResultLineTotals[3]), doc_.ResultLineTotals[4]);
}

void frmEdit::LayOutSoon() {
    // The scroll bar reaches the new lines at once.
    if (vscEdit && !scrolling_) {
        // Changing the range can move the bar's value, which would call vscEdit_Change. The flag
        // makes that handler return, so no layout runs from here.
        scrolling_ = true;
        vscEdit->setRange(1, std::max(1, LastLine()));
        scrolling_ = false;
    }
    if (layoutPending_) return;
    layoutPending_ = true;
    // A zero timer fires once control is back in the event loop. Twenty lines appended before that
    // find the flag set and share this one layout.
    QTimer::singleShot(0, this, [this] { LayOutPending(); });
}

// Also called straight from the mouse handlers, which need a page that matches the document before
// they look up a line. The timer then finds the flag cleared and does nothing.
void frmEdit::LayOutPending() {
    if (!layoutPending_) return;
    layoutPending_ = false;
    LayOutCurrent();
}

void frmEdit::LayOutCurrent() {
    const int16_t view = doc_.ResultViewType;
    if (view < ViewTolOff || view > ViewTolOn) return;
    LayOut(view, static_cast<int16_t>(doc_.ResultLineTotals[3]), doc_.ResultLineTotals[4]);
}

// The layout calls end up here. Clearing the flag first cancels a waiting layout, which this one
// makes needless. UpdateScrollRange runs before PaintPage because it sets firstLine_, which places
// the selection on the page.
void frmEdit::LayOut(int16_t view, int16_t topRecord, int32_t topLine) {
    layoutPending_ = false;
    page_ = layout_->Lay(doc_, view, topRecord, topLine, surface_.height());
    UpdateScrollRange();
    // The page's width, for the horizontal scroll bar.
    pageWidth_ = 0;
    for (const DrawOp& op : page_.ops)
        pageWidth_ = std::max(pageWidth_, op.kind == DrawOp::Kind::Line
                                              ? std::max(op.x1, op.x2)
                                              : op.x1 + metrics_->TextWidth(op.font, op.text));
    // Ten pixels of margin are added on the right: a page 700 wide in a panel of 500 scrolls from
    // 0 to 210. A page that fits gives the range 0..0.
    if (hscEdit && picText) hscEdit->setRange(0, std::max(0, pageWidth_ + 10 - picText->width()));
    PaintPage();
}

void frmEdit::PaintPage() {
    surface_.fill(ColorOf(hColor[1]));
    QPainter painter(&surface_);
    painter.setPen(QPen(ColorOf(hColor[2]), 0));
    std::array<int, 4> ascent{};
    // Operations give the top of a text, but drawText wants the baseline, so the ascent of the
    // font is added to y below.
    for (size_t f = 1; f <= 3; ++f)
        ascent[f] = QFontMetrics(hFont[f]).ascent();
    for (const DrawOp& op : page_.ops) {
        if (op.kind == DrawOp::Kind::Line) {
            painter.setPen(QPen(ColorOf(hColor[2]), 0));
            painter.drawLine(op.x1, op.y1, op.x2, op.y2);
            continue;
        }
        // Unknown font numbers are drawn in font 2, as QtTextMetrics measures them, and unknown
        // colour numbers in colour 4.
        const auto font = static_cast<size_t>(op.font >= 1 && op.font <= 3 ? op.font : 2);
        const auto color = static_cast<size_t>(op.color >= 1 && op.color <= 6 ? op.color : 4);
        painter.setFont(hFont[font]);
        painter.setPen(ColorOf(hColor[color]));
        painter.drawText(op.x1, op.y1 + ascent[font], QString::fromStdString(op.text));
    }
    // The selected lines inverted (each colour XOR 250, 250, 250: white
    // becomes 5, 5, 5, and inverting twice gives the page back).
    const int32_t lo = std::min(SelStartLine, SelEndLine), hi = std::max(SelStartLine, SelEndLine);
    const int32_t v = firstLine_, n = page_.LineCount();
    if (lo >= 0 && lo != hi && !(v + n < lo) && !(hi < v)) {
        const int32_t a = lo - v, b = hi - v;
        const int32_t y1 = a > 0 ? page_.DrawnLineYs[static_cast<size_t>(a)] : 0;
        const int32_t y2 =
            b > n ? surface_.height() : page_.DrawnLineYs[static_cast<size_t>(std::max(b, 0))];
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(0, y1, surface_.width(), y2 - y1), QColor(250, 250, 250));
    }
    painter.end();
    if (picText) picText->update();
}

// Brings the vertical bar into line with the page just laid out. It returns at once when the bar
// itself started the layout; vscEdit_Change has then set firstLine_ already, and writing the bar
// back could disturb a drag.
void frmEdit::UpdateScrollRange() {
    if (!vscEdit || scrolling_) return;
    const int16_t view = page_.viewType;
    scrolling_ = true;
    const int32_t total = doc_.ResultLineTotals[static_cast<size_t>(view - 1)];
    vscEdit->setRange(1, std::max(1, total));
    // The bar shows the document line of the page's first line.
    int32_t first = 1;
    for (int16_t no : doc_.DocOrder) {
        if (no == page_.topRecord) {
            const size_t row = static_cast<size_t>(no);
            const int32_t end = row < doc_.ResultLinePos.size()
                                    ? doc_.ResultLinePos[row][static_cast<size_t>(view)]
                                    : 0;
            first =
                end - RecordLineCount(doc_.Record(no), view) + std::max<int32_t>(page_.topLine, 1);
            break;
        }
    }
    firstLine_ = std::max(1, first);
    vscEdit->setValue(firstLine_);
    scrolling_ = false;
}

void frmEdit::vscEdit_Change(int value) {
    if (scrolling_) return;
    const int16_t view = doc_.ResultViewType;
    // Translates the document line on the bar into a record and a line within it. A line that
    // belongs to no record leaves the page as it was.
    const auto [no, line] = RecordOfLine(doc_, view, value);
    if (no < 1) return;
    doc_.ResultLineTotals[3] = no;
    doc_.ResultLineTotals[4] = line;
    firstLine_ = value;
    // Keeps UpdateScrollRange from setting the bar while the bar's own signal is still being
    // handled.
    scrolling_ = true;
    LayOut(view, no, line);
    scrolling_ = false;
}

void frmEdit::resizeEvent(QResizeEvent* event) {
    if (hscEdit && picText) hscEdit->setRange(0, std::max(0, pageWidth_ + 10 - picText->width()));
    QWidget::resizeEvent(event);
    // The layout object exists only once Form_Load has made it; a resize before that has nothing
    // to lay out.
    if (layout_) LayOutCurrent();
}

// ---------------------------------------------------------------- removal and undo

std::string frmEdit::Msg(int16_t no) const {
    return shell::GetMsgText(no);
}

void frmEdit::cmdRmvNode_Click() {
    int32_t node = 0;
    RmvNode(node);
    if (doc_.plModified == 0) doc_.plModified = -1;
}

// Removes a block so that it can be undone. An index below 1 means the current node, where a
// result line stands for its block; otherwise nodes count from 1, and the place used is written
// back. An empty outline gives a message, and a node without a valid key is left alone.
void frmEdit::RmvNode(int32_t& nodeIndex) {
    if (tvOutLine->topLevelItemCount() == 0) {
        PromptOrOwn().MsgBox(Msg(1498));
        return;
    }
    QTreeWidgetItem* node = nullptr;
    if (nodeIndex < 1) {
        node = tvOutLine->currentItem();
        if (node && node->parent()) node = node->parent(); // a result line stands for its block
    } else if (nodeIndex <= tvOutLine->topLevelItemCount()) {
        node = tvOutLine->topLevelItem(nodeIndex - 1);
    }
    if (!node) return;
    const QString key = node->data(0, kKeyRole).toString();
    bool ok = false;
    const int no = key.mid(1).toInt(&ok);
    if (key.isEmpty() || !ok || no < 1 || no > doc_.HighestRecord()) return;
    tvOutLine->scrollToItem(node);
    const int index = tvOutLine->indexOfTopLevelItem(node);
    nodeIndex = index + 1;
    // Remembers the record that followed the block, so that undo can put the node back in front of
    // it. 0 means the block was the last one.
    int16_t next = 0;
    if (QTreeWidgetItem* after = tvOutLine->topLevelItem(index + 1))
        next = static_cast<int16_t>(after->data(0, kKeyRole).toString().mid(1).toInt());
    // Read ahead of the removal because removed blocks own 0, while DelGraphOfSlot needs the slot
    // the block had.
    const int16_t owner = doc_.ResultRecords[static_cast<size_t>(no)].OwnerSlot;
    undo_.Remove(doc_, static_cast<int16_t>(no), next);
    delete node; // its result lines go with it
    if (DelGraphOfSlot) DelGraphOfSlot(owner);
    LayOutCurrent();
}

void frmEdit::cmdUndoNode_Click() {
    // Yields the restored record and the one it stood before. A number below 1 means there was
    // nothing to undo.
    const auto [no, before] = undo_.Undo(doc_);
    if (no < 1) return;
    InsertNodeOfRecord(no, before);
    LayOutCurrent();
}

// Redo repeats the removal through RmvNode, which enters it in the undo list again, so undo and
// redo can alternate. Nothing happens when there is no record to redo or its node is not in the
// outline.
void frmEdit::cmdRedoNode_Click() {
    const int16_t no = undo_.RedoRecord();
    if (no < 1) return;
    int32_t node = FindNodeOfRecord(no);
    if (node < 1) return;
    tvOutLine->setUpdatesEnabled(false);
    RmvNode(node);
    tvOutLine->setUpdatesEnabled(true);
}

// Appends the node, then moves it in front of beforeRecord. With six nodes after the append and
// the target at place 3, the node is taken from index 5 and inserted at index 2, and 3 is
// returned. Without a target it stays at the end.
int32_t frmEdit::InsertNodeOfRecord(int16_t no, int16_t beforeRecord) {
    int32_t added = 0;
    AddOutlineNode(no, added);
    if (added < 1) return 0;
    const int32_t before = beforeRecord > 0 ? FindNodeOfRecord(beforeRecord) : 0;
    if (before < 1 || before >= added) return added;
    QTreeWidgetItem* node = tvOutLine->takeTopLevelItem(added - 1);
    tvOutLine->insertTopLevelItem(before - 1, node);
    // Taking an item out of the tree loses its expanded state, so it is set again.
    node->setExpanded(true);
    tvOutLine->setCurrentItem(node);
    return before;
}

// ---------------------------------------------------------------- result files

QString frmEdit::ChooseFile(bool save, const QString& title, const QString& filter,
                            const QString& suffix, const QString& start) {
    // Starts at the given path, or in the program folder when there is none. A cancelled dialog
    // gives an empty string, which callers take as "do nothing".
    QFileDialog dialog(
        this, title,
        start.isEmpty() ? QString::fromStdString(platform::files::ProgramFolder().string()) : start,
        filter);
    dialog.setObjectName("cmDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        // The suffix follows the kind of file chosen in the list.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
            // The suffix is added only to a name typed without one: "part1" becomes "part1.txt"
            // under the text filter and "part1.tav" otherwise.
            dialog.setDefaultSuffix(f.contains("*.txt") ? "txt" : "tav");
        });
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

bool frmEdit::WriteResultFile(const std::filesystem::path& file, bool plainTextByName) {
    if (fileBusy_) return false; // one file at a time
    // Sets the busy flag and puts it back on each way out, including the early return after a
    // failed write.
    const QScopedValueRollback busy(fileBusy_, true);
    const std::string name = file.filename().string();
    std::string bytes;
    // Only a name ending in "txt" exactly is the plain text; ".TXT" is a result file.
    if (plainTextByName && name.size() >= 3 && name.compare(name.size() - 3, 3, "txt") == 0) {
        // Fills DocText with the text of the current view. It also replaces the clipboard's
        // content, so saving as plain text acts as copy-all too.
        mnucpnd_Click();
        bytes = DocText + "\r\n";
    } else {
        bytes = ResultFileText(doc_);
    }
    std::string error;
    if (!platform::files::ReplaceFile(file, bytes, &error)) {
        PromptOrOwn().MsgBox(Msg(1633) + "\n" + file.string() + ": " + error,
                             platform::vbExclamation);
        return false;
    }
    // Reached only after the file was replaced. When writing fails the document stays marked as
    // changed, and OfferSave will ask again.
    doc_.plModified = 0;
    return true;
}

bool frmEdit::cmdSave_Click() {
    const QString file =
        ChooseFile(true, "Save Result Text File", "Result File (*.tav);;Text (*.txt)", "tav");
    if (file.isEmpty()) return false; // cancelled: the document stays marked as changed
    return WriteResultFile(file.toStdString());
}

bool frmEdit::SaveResultAs() {
    // The path of the opened file is kept nowhere but in the window title, so the starting name is
    // cut out of it there. After New the title has no "-" part and the dialog starts in the
    // program folder.
    const QString caption = windowTitle();
    const QString prefix = "Result and Edit-";
    const QString current = caption.startsWith(prefix) ? caption.mid(prefix.size()) : QString();
    // Either type holds the result-file lines, which Open reads back.
    const QString file = ChooseFile(true, "Save Result Text File",
                                    "Result File (*.tav);;Text Files (*.txt)", "tav", current);
    if (file.isEmpty()) return false;
    if (file.trimmed().isEmpty()) {
        PromptOrOwn().MsgBox(Msg(1499));
        return false;
    }
    return WriteResultFile(file.toStdString(), false);
}

// Returns true when the caller may discard the document: it is unchanged, the user answered No, or
// the save succeeded. Cancel returns false, and so does Yes followed by a cancelled file dialog or
// a failed write.
bool frmEdit::OfferSave() {
    if (doc_.plModified != -1) return true;
    const int answer =
        PromptOrOwn().MsgBox(Msg(1496) + "\r\n", platform::vbYesNoCancel + platform::vbCritical,
                             "Save the change to the file");
    if (answer == platform::vbCancel) return false;
    // A save that did not happen keeps the document.
    return answer != platform::vbYes || cmdSave_Click();
}

void frmEdit::cmdOpen_Click() {
    if (!OfferSave()) return;
    // Save As may have written the result-file lines under a ".txt" name.
    const QString file =
        ChooseFile(false, "Open Result file(*.tav)", "Result File (*.tav);;Text Files (*.txt)", {});
    if (file.isEmpty()) return;
    OpenResultFile(file.toStdString());
}

bool frmEdit::OpenResultFile(const std::filesystem::path& file) {
    if (fileBusy_) return false; // one file at a time
    const QScopedValueRollback busy(fileBusy_, true);
    std::string error;
    const std::optional<std::string> bytes = platform::files::ReadWholeFile(file, &error);
    if (!bytes) {
        PromptOrOwn().MsgBox(Msg(1628) + "\n" + file.string() + ": " + error,
                             platform::vbExclamation);
        return false;
    }
    // The file is read and its outline made aside, the event loop turning
    // between steps; the document, the title and the outline change together
    // at the end, or not at all.
    std::optional<FileProgress> progress(std::in_place, this, file);
    // Progress steps let the event loop turn, so a measurement can arrive while the file is read.
    // The counter taken here is compared again before anything is replaced.
    const uint32_t additionsBefore = doc_.ReportedAdditions;
    ResultFileRead read = ParseResultFile(
        *bytes, [&progress](size_t done, size_t total) { progress->Step(0.5 * done / total); },
        KeyinHeads);
    if (!read.ok()) {
        // The progress display is taken away before the message box opens. The message names the
        // line of the error if there is one, else the encoding if known.
        progress.reset();
        const std::string where = read.errorLine > 0       ? ":" + std::to_string(read.errorLine)
                                  : !read.encoding.empty() ? " (" + read.encoding + ")"
                                                           : std::string();
        PromptOrOwn().MsgBox(Msg(1628) + "\n" + file.string() + where + ": " +
                                 Msg(read.errorMessage),
                             platform::vbExclamation);
        return false;
    }
    std::vector<std::unique_ptr<QTreeWidgetItem>> nodes;
    const size_t count = read.records.size();
    // Record numbers start at 1, and the nodes are keyed with the numbers the records will have
    // once installed. Reading took the first half of the progress and this loop takes the second:
    // 500 of 1000 records stand at 0.75.
    for (size_t no = 1; no < count; ++no) {
        if (auto node = OutlineNode(static_cast<int16_t>(no), read.records[no]))
            nodes.push_back(std::move(node));
        if (no % kOutlineStep == 0) progress->Step(0.5 + 0.5 * no / count);
    }
    progress.reset();
    if (doc_.ReportedAdditions != additionsBefore) {
        // A measurement reported while the file was read is in the document
        // the file would replace: keep it, and the file stays unopened.
        PromptOrOwn().MsgBox(Msg(1628) + "\n" + file.string() + ": " + Msg(kMsgReportedWhileRead),
                             platform::vbExclamation);
        return false;
    }
    // Nothing can fail visibly to the user from here on: the records go in first, then the title
    // and outline that describe them. The undo list is emptied because its record numbers now mean
    // other blocks.
    InstallReadDocument(doc_, std::move(read.records));
    doc_.plModified = 0; // the document is what the file holds
    setWindowTitle("Result and Edit-" + QString::fromStdString(file.string()));
    ShowOutline(std::move(nodes));
    undo_.ResetNodeUndo();
    ChangeINTolOFF(static_cast<int16_t>(doc_.ResultLineTotals[3]), 1);
    return true;
}

// ---------------------------------------------------------------- copy

void frmEdit::mnucpnd_Click() {
    // The text is also kept in DocText, from which WriteResultFile takes it for a plain-text save.
    DocText = DocumentText(doc_, doc_.ResultViewType);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!DocText.empty()) clipboard->setText(QString::fromStdString(DocText));
}

void frmEdit::cmdcopy_Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is emptied even when nothing is selected, so a copy without a selection leaves
    // no older text behind.
    clipboard->clear();
    if (SelStartLine < 0 || SelEndLine < 0 || SelStartLine == SelEndLine) return;
    // Puts the ends in ascending order in the members as well. They are document lines, so lines
    // scrolled out of the page are copied too.
    if (SelEndLine < SelStartLine) std::swap(SelStartLine, SelEndLine);
    const std::string text = SelectionText(doc_, doc_.ResultViewType, SelStartLine, SelEndLine);
    if (!text.empty()) clipboard->setText(QString::fromStdString(text));
}

// ---------------------------------------------------------------- selection

int32_t frmEdit::LastLine() const {
    // Entries 0 to 2 of the totals hold the line count of views 1 to 3. A view outside that range
    // counts as having no lines.
    const int16_t view = doc_.ResultViewType;
    return view >= 1 && view <= 3 ? doc_.ResultLineTotals[static_cast<size_t>(view - 1)] : 0;
}

void frmEdit::picText_MouseDown(int32_t y) {
    // A new press ends any automatic scrolling and drops the old selection before the new start is
    // worked out.
    TimerCopy->stop();
    SelStartLine = SelEndLine = -1;
    LayOutPending();
    const int32_t r = LineAtY(page_, y);
    // Below the last row: the end of the document; on row r: the boundary
    // below that line; on the top edge: the boundary above the first line.
    SelStartLine = r < 0 ? LastLine() + 1 : firstLine_ + r;
    SelDragging = 1;
    PaintPage();
}

void frmEdit::picText_MouseMove(int32_t y) {
    if (SelDragging != 1 || SelStartLine < 0) return;
    LayOutPending();
    const int32_t v = firstLine_, m = LastLine(), n = page_.LineCount();
    if (y < 0) {
        if (v > 1) {
            SelEndLine = v;
            CopyScrollDir = -1;
            TimerCopy->start();
        } else if (SelEndLine != 1) {
            SelEndLine = 1;
        }
    } else if (y >= picText->height()) {
        // The timer is already moving the end downwards. Setting it again on each mouse move would
        // throw away that progress.
        if (TimerCopy->isActive()) return;
        if (v < m) {
            SelEndLine = std::min(n + v, m + 1);
            CopyScrollDir = 1;
            TimerCopy->start();
        } else {
            SelEndLine = m + 1;
        }
    } else {
        // Back inside the panel the pointer alone decides where the selection ends.
        TimerCopy->stop();
        const int32_t r = LineAtY(page_, y);
        SelEndLine = r < 0 ? std::min(m + 1, v + n) : v + r;
    }
    PaintPage();
}

void frmEdit::picText_MouseUp() {
    TimerCopy->stop();
    SelDragging = -1;
    // A click without a drag leaves no selection.
    if ((SelEndLine < 0 || SelEndLine == SelStartLine) && SelStartLine >= 0) {
        SelStartLine = SelEndLine = -1;
        PaintPage();
    }
}

void frmEdit::TimerCopy_Timer() {
    const int32_t v = firstLine_, m = LastLine();
    if (CopyScrollDir == 1) {
        if (SelEndLine <= m) {
            ++SelEndLine;
            vscEdit->setValue(v + 1);
        } else if (v < m) {
            vscEdit->setValue(v + 1);
        } else {
            TimerCopy->stop();
        }
    } else if (v > 1) {
        --SelEndLine;
        vscEdit->setValue(v - 1);
    } else {
        TimerCopy->stop();
    }
    // Needed when the bar did not move, for then no layout has painted the changed selection.
    PaintPage();
}

// ---------------------------------------------------------------- colours and fonts

void frmEdit::cmdcolor_Click(int16_t n) {
    if (n < 1 || n > 6) return;
    QColorDialog dialog(ColorOf(hColor[static_cast<size_t>(n)]), this);
    dialog.setObjectName("cmDialog");
    dialog.setWindowTitle("Choose Color");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QColor c = dialog.selectedColor();
    // Packs red into the low byte, the form ColorOf reads: 255, 128, 64 gives 255 + 32768 +
    // 4194304 = 4227327.
    const uint32_t rgb = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                         (static_cast<uint32_t>(c.blue()) << 16);
    hColor[static_cast<size_t>(n)] = rgb;
    // A colour the settings file did not take is not shown (the failure was
    // told): the window shows what the file holds.
    if (!platform::profile::WritePrivateProfileString("VEMOEditor/Color",
                                                      "hColor(" + std::to_string(n) + ")",
                                                      std::to_string(rgb), doc_.IniFileName))
        ReadColorsAndFonts();
    // Colour 1 is the background, which the window's palette shows around the page too.
    if (n == 1) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ColorOf(hColor[1]));
        setPalette(pal);
    }
    LayOutCurrent();
}

void frmEdit::cmdFtSize_Click(int16_t n) {
    if (n < 1 || n > 3) return;
    const auto i = static_cast<size_t>(n);
    QFont start(ftName[i]);
    start.setPointSizeF(ftSize[i]);
    start.setBold(ftBold[i] != 0);
    start.setItalic(ftItalic[i] != 0);
    QFontDialog dialog(platform::forms::FontDialogStart(start), this);
    dialog.setObjectName("cmDialog");
    dialog.setWindowTitle("Choose Font Size");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QFont f = dialog.selectedFont();
    // Qt reports -1 points for a font sized in pixels; that counts as 10. The size is rounded to a
    // whole number, so the value in use equals the one stored below.
    ftSize[i] = static_cast<float>(std::lround(f.pointSizeF() > 0 ? f.pointSizeF() : 10.0));
    ftBold[i] = f.bold() ? int16_t{-1} : int16_t{0};
    ftItalic[i] = f.italic() ? int16_t{-1} : int16_t{0};
    ftName[i] = f.family();
    hFont[i] = ScreenFont(ftName[i], ftSize[i], ftBold[i], ftItalic[i]);
    if (n == 2) hFont[0] = hFont[i];
    // A new font changes the width of the page, so the view goes back to the left edge.
    hscEdit->setValue(0);
    const std::string idx = "(" + std::to_string(n) + ")";
    const std::string& ini = doc_.IniFileName;
    using platform::profile::WritePrivateProfileString;
    // Each key is tried; when one is not taken the window shows the fonts the
    // file holds (the failure was told).
    bool stored = WritePrivateProfileString("VEMOEditor/Font/Print", "ftSize" + idx,
                                            std::to_string(std::lround(ftSize[i])), ini);
    // `&=` makes the call even when an earlier key failed; with `&&` the remaining keys would not
    // be tried.
    stored &= WritePrivateProfileString("VEMOEditor/Font/Print", "ftBold" + idx,
                                        ftBold[i] ? "True" : "False", ini);
    stored &= WritePrivateProfileString("VEMOEditor/Font/Print", "ftItalic" + idx,
                                        ftItalic[i] ? "True" : "False", ini);
    stored &= WritePrivateProfileString("VEMOEditor/Font/Print", "ftName" + idx,
                                        ftName[i].toStdString(), ini);
    if (!stored) ReadColorsAndFonts();
    LayOutCurrent();
}

// ---------------------------------------------------------------- printing

std::filesystem::path frmEdit::PrintFile(int copy) {
    // Copy 1 is "ResultPrint.pdf" and copy 2 "ResultPrint-2.pdf". cmdPrn passes the name through
    // FreeFileName before using it.
    return platform::files::ProgramFolder() /
           (copy == 1 ? std::string("ResultPrint.pdf")
                      : "ResultPrint-" + std::to_string(copy) + ".pdf");
}

void frmEdit::cmdPrint_Click() {
    std::string error;
    if (SaveGraphPicture &&
        !SaveGraphPicture(platform::files::ProgramFolder() / "corva.bmp", error)) {
        // No printout with an old or missing picture: the operator is told why.
        PromptOrOwn().MsgBox(error, platform::vbInformation,
                             platform::files::ProgramFolder().string());
        return;
    }
    // One setup dialog serves repeated print commands while it is open; a further command only
    // brings it to the front.
    if (!PrintSetup) {
        PrintSetup =
            new frmPrint([](int16_t no) { return shell::GetMsgText(no); }, doc_.IniFileName, this);
        PrintSetup->setWindowFlags(Qt::Dialog);
        // Closing the dialog deletes it. The handler on the next line then clears the pointer, so
        // the next print command builds a new dialog and does not touch the deleted one.
        PrintSetup->setAttribute(Qt::WA_DeleteOnClose);
        connect(PrintSetup, &QObject::destroyed, this, [this] { PrintSetup = nullptr; });
        PrintSetup->Show = [this](const std::string& text) { PromptOrOwn().MsgBox(text); };
        PrintSetup->Print = [this](const frmPrint::Values& v) {
            PrintRequest request;
            request.TopMarginCm = v.top;
            request.LeftMarginCm = v.left;
            request.FromNo = v.from;
            request.ToNo = v.to;
            request.Copies = v.copies;
            request.PrintMode = v.mode;
            request.ColorMode = v.colour;
            request.UserName = v.userName;
            request.Notes = v.notes;
            return cmdPrn(request);
        };
        if (OpenPrintPreview) {
            PrintSetup->Preview = [this](const frmPrint::Values& v) {
                if (PrintSetup && OpenPrintPreview) OpenPrintPreview(*PrintSetup, v);
            };
            PrintSetup->cmdPreview->setEnabled(true);
        }
    }
    PrintSetup->show();
    PrintSetup->raise();
}

bool frmEdit::cmdPrn(const PrintRequest& request) {
    PrintSetupFonts fonts;
    // Fonts count from 1, as in the layouts; entry 0 keeps its default values.
    for (size_t i = 1; i <= 3; ++i)
        fonts.fonts[i] =
            PrintFont{ftName[i].toStdString(), ftSize[i], ftBold[i] != 0, ftItalic[i] != 0};
    fonts.headerFace = Msg(2);
    // The values are matched to the members of PrintHeader by position: four captions for date,
    // time, name and notes, then the date and time themselves. Changing the order there needs the
    // same change here.
    PrintHeader header{
        Msg(1106),
        Msg(1107),
        Msg(1131),
        Msg(1132),
        QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString(),
        QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat).toStdString()};
    PrintServices services;
    // Decided once, so the copies of one request all go to the printer or all to PDF files.
    const bool printer = !QPrinterInfo::defaultPrinter().isNull();
    LastPrintFiles.clear();
    services.OpenJob = [this, printer](int copy, std::string& error) {
        if (printer) return OpenPrinterJob("Result and Edit", error);
        // Each print keeps the earlier ones: a name no file has yet.
        const std::filesystem::path file = platform::files::FreeFileName(PrintFile(copy));
        LastPrintFiles.push_back(file);
        return OpenPdfJob(file, error);
    };
    services.logoFile = platform::files::ProgramFolder() / "corva.bmp";
    services.monoLogoFile = platform::files::ProgramFolder() / "corvaCtoM.bmp";
    services.missingPictureText = Msg(1635);
    services.Warn = [this](const std::string& text) {
        PromptOrOwn().MsgBox(text, platform::vbExclamation);
    };
    const int32_t measuNo = MeasuNo ? MeasuNo() : 32767;
    std::string error;
    // The wait cursor is an application-wide stack, so this call needs its restore after printing,
    // before the closing messages appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintResultDocument(doc_, request, fonts, header, measuNo, services, error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        PromptOrOwn().MsgBox(Msg(1634) + "\n" + error, platform::vbExclamation);
    else if (!printer && !LastPrintFiles.empty()) {
        // Lists the files in quotes with commas between them, one for each copy whose job was
        // asked for.
        std::string names;
        for (const std::filesystem::path& f : LastPrintFiles)
            names += (names.empty() ? "\"" : ", \"") + f.string() + "\"";
        PromptOrOwn().MsgBox("There is no printer: the result document was printed to " + names +
                                 ".",
                             platform::vbInformation);
    }
    return ok;
}

frmRESULT::frmRESULT(QWidget* parent) : QWidget(parent) {
    setObjectName("frmRESULT");
    setWindowTitle(tr("Result"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Text1 = Named<QTextEdit>("Text1", this);
    Text1->setAcceptRichText(false);
    Text1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A text edit receives its mouse events in its viewport, so a filter on the edit itself would
    // not see the double click.
    Text1->viewport()->installEventFilter(this);
    layout->addWidget(Text1);
    txtLinkToExcel = Named<QLineEdit>("txtLinkToExcel", this);
    txtLinkToExcel->hide();
    // Qt separates lines with a single LF; listeners get CR LF.
    connect(Text1, &QTextEdit::textChanged, this, [this] {
        if (TextChanged)
            TextChanged(Text1->toPlainText().replace(QChar('\n'), QString("\r\n")).toStdString());
    });
    connect(Text1, &QWidget::customContextMenuRequested, this, [this] { Text1_RightClick(); });
}

bool frmRESULT::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Text1_DblClick();
        // The event is consumed, so the text edit does not select the word under the pointer as
        // well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmRESULT::Form_Load(const std::string& caption, const std::string& ini) {
    if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
    using namespace platform::forms;
    // A value that is no number, or none a screen can hold, counts as the default.
    auto twips = [&ini](const char* key, double fallback) {
        const std::string text = platform::basic::Trim(
            platform::profile::GetPrivateProfileString("SYSTEM", key, "", 256, ini));
        const auto v = platform::basic::NumberChecked(text);
        // Negative numbers and those of a million twips or more count as unusable, which keeps the
        // conversion to pixels within range.
        return v && *v >= 0 && *v < 1e6 ? *v : fallback;
    };
    // The top position stands for the whole set: when that key holds any text, the window counts
    // as placed by the settings.
    PlacedFromSettings = !platform::basic::Trim(platform::profile::GetPrivateProfileString(
                                                    "SYSTEM", "ResultPosiTop", "", 256, ini))
                              .empty();
    setGeometry(TwipsToPixelsX(twips("ResultPosiLeft", 14070)),
                TwipsToPixelsY(twips("ResultPosiTop", 9060)),
                std::max(TwipsToPixelsX(twips("ResultPosiWidth", 870)), 40),
                std::max(TwipsToPixelsY(twips("ResultPosiHeight", 540)), 30));
    auto read = [&ini](const char* key) {
        return platform::basic::Trim(
            platform::profile::GetPrivateProfileString("SYSTEM", key, "", 256, ini));
    };
    QFont font = Text1->font();
    const std::string face = Message ? Message(2) : std::string{};
    if (!platform::basic::Trim(face).empty()) font.setFamily(QString::fromStdString(face));
    // A missing or unreadable key keeps the style the font already has, so only "True", "False" or
    // a number changes it.
    auto flag = [&read](const char* key, bool current) {
        const std::string t = platform::basic::UCase(read(key));
        if (t == "TRUE") return true;
        if (t == "FALSE") return false;
        const auto v = platform::basic::NumberChecked(t);
        return v ? *v != 0 : current;
    };
    font.setBold(flag("TextFontBold", font.bold()));
    font.setItalic(flag("TextFontItalic", font.italic()));
    font.setStrikeOut(flag("TextFontStrikethru", font.strikeOut()));
    font.setUnderline(flag("TextFontUnderline", font.underline()));
    const std::string colour = read("TextForeColor");
    // The upper bound 16777215 is hex FFFFFF, the largest colour of three bytes. Other values
    // leave the palette unchanged.
    if (const auto v = platform::basic::NumberChecked(colour, '.', {0, 16777215})) {
        QPalette pal = Text1->palette();
        pal.setColor(QPalette::Text, frmEdit::ColorOf(static_cast<uint32_t>(*v)));
        Text1->setPalette(pal);
    }
    // A face named in the settings wins over the catalogue's face set above, so the order of the
    // two matters.
    if (const std::string name = read("TextFontName"); !name.empty())
        font.setFamily(QString::fromStdString(name));
    const std::string size = read("TextFontSize");
    if (const auto v = platform::basic::NumberChecked(size, '.', {1, 500})) font.setPointSizeF(*v);
    Text1->setFont(font);
}

void frmRESULT::Text1_DblClick() {
    // A running replay is ended before the message opens, and the output items come up only after
    // it is closed. The callbacks are optional, and one that is not set is skipped.
    if (EndReplay) EndReplay();
    if (Prompt) Prompt->MsgBox(Message ? Message(1389) : std::string{});
    if (ShowOutputItems) ShowOutputItems();
}

// Asks for the background colour first, then for font and text colour. Cancelling the first dialog
// ends the whole step; cancelling the second keeps the background already handed on and leaves
// font and text colour as they were.
void frmRESULT::Text1_RightClick() {
    QColorDialog colour(QColor(0, 0, 128), this);
    colour.setObjectName("CMDialog1");
    colour.setOption(QColorDialog::DontUseNativeDialog);
    if (colour.exec() != QDialog::Accepted) return;
    if (SetLogBackColor) SetLogBackColor(colour.selectedColor());
    // The font dialog carries the text colour among its effects.
    platform::forms::FontColourDialog fontDialog(
        Text1->font(), Text1->palette().color(QPalette::Text),
        QString::fromStdString(Message ? Message(kMsgTextColour) : std::string{}), this);
    fontDialog.setObjectName("CMDialog1");
    if (fontDialog.exec() != QDialog::Accepted) return;
    Text1->setFont(fontDialog.SelectedFont());
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Text, fontDialog.SelectedColour());
    Text1->setPalette(pal);
}

} // namespace resultdoc
