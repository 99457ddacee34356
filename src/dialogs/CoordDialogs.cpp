/*
 * Dialogs through which the operator sets the origin option, alignment axis, plane and rotation
 * held in a shared CoordState, and a number entry dialog that hands its text back to the caller.
 * Constructors preset the buttons from the state. The three choice dialogs write back in done(),
 * which accept and reject both reach, whereas the rotation dialog writes in its OK handler and
 * then only hides, so it can be shown again. AskValue wraps the number entry dialog in one
 * blocking call.
 */
#include "dialogs/CoordDialogs.h"

#include "dialogs/ButtonRow.h"
#include "dialogs/ClickActivation.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

namespace dialogs {

namespace b = platform::basic;

namespace {

// Without a message source every caption is empty, so a dialog can still be built.
QString M(const MsgText& msg, int16_t n) {
    return msg ? Q(msg(n)) : QString();
}

// A small sketch: three axes from a corner, `mark` drawn over them.
QPixmap Sketch(const std::function<void(QPainter&)>& mark) {
    // The marks passed in use these 80 by 60 pixel coordinates, with y growing downwards and the
    // common corner at (20, 45).
    QPixmap pm(80, 60);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::gray);
    p.drawLine(20, 45, 70, 45); // axis 1
    p.drawLine(20, 45, 45, 20); // axis 2 (into the picture)
    p.drawLine(20, 45, 20, 5);  // axis 3
    p.setPen(QPen(Qt::blue, 2));
    // Runs after the blue pen is set, so a mark needs no pen of its own and covers the grey axes.
    mark(p);
    return pm;
}

QLabel* PictureBox(QWidget* parent, const char* name, const QPixmap& pm) {
    auto* l = platform::forms::Named<QLabel>(name, parent);
    l->setPixmap(pm);
    l->setFrameShape(QFrame::Box);
    return l;
}

QRadioButton* OptionButton(QWidget* parent, const char* name, const QString& caption) {
    return platform::forms::Named<QRadioButton>(name, caption, parent);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, bool isDefault) {
    auto* b = platform::forms::Named<QPushButton>(name, caption, parent);
    b->setDefault(isDefault);
    // Qt makes push buttons in a dialog auto-default, and such a button takes Enter when it has
    // the focus. Switching this off for the others keeps Enter with the default button.
    b->setAutoDefault(isDefault);
    return b;
}

// Keypad faces by key number: 1..9 "7 8 9 / 4 5 6 / 1 2 3", 10 "0", 11 ".",
// 12 clear, 13 minus.
const char* const kFaces[] = {"", "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "C", "-"};

} // namespace

// ------------------------------------------------------------------ PictureChoice

PictureChoice::PictureChoice(int options, int pictures, QWidget* parent)
    : QDialog(parent), options_(static_cast<size_t>(options) + 1),
      pictures_(static_cast<size_t>(pictures) + 1) {}

// The picture must already be stored under `n`, because the event filter is installed on it at
// once. `code` is the option that a click on it will select, and it need not equal `n`.
void PictureChoice::PictureSelects(int n, int code) {
    Picture(n)->installEventFilter(this);
    picks_.emplace_back(n, code);
}

// Checking one radio button unchecks its siblings in the same frame, so no other option has to be
// cleared here. The option must have been created before.
void PictureChoice::Select(int code) {
    Option(code)->setChecked(true);
}

int PictureChoice::Selected() const {
    // Codes start at 1 and index the list directly; slot 0 holds no button. The remaining slots
    // must be filled before this runs, as each is dereferenced. A result of 0 means that nothing
    // is checked.
    for (size_t code = 1; code < options_.size(); ++code)
        if (options_[code]->isChecked()) return static_cast<int>(code);
    return 0;
}

bool PictureChoice::eventFilter(QObject* watched, QEvent* event) {
    // The selection happens on release, and the event is still passed on to the base class
    // afterwards.
    if (event->type() == QEvent::MouseButtonRelease)
        for (const auto& [n, code] : picks_)
            if (watched == Picture(n)) Select(code);
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ Form7

Form7::Form7(coordsys::CoordState& state, const MsgText& msg, QWidget* parent)
    : PictureChoice(5, 3, parent), state_(state) {
    setObjectName("Form7");
    setWindowTitle(M(msg, 221));
    auto* outer = new QVBoxLayout(this);
    auto* frame = platform::forms::Named<QGroupBox>("Frame10", M(msg, 222), this);
    auto* rows = new QVBoxLayout(frame);
    // Indexed by option code, not by the number in the name: code 1 is "Option15" and code 5 is
    // "Option1". The captions below follow the same index, so the two lists must be changed
    // together.
    static const char* const names[] = {"",         "Option15", "Option16",
                                        "Option17", "Option18", "Option1"};
    static const int16_t captions[] = {0, 295, 296, 297, 298, 294};
    for (int code = 1; code <= 5; ++code) {
        options_[static_cast<size_t>(code)] =
            OptionButton(frame, names[code], M(msg, captions[code]));
        rows->addWidget(options_[static_cast<size_t>(code)]);
    }
    outer->addWidget(frame);
    auto* pics = new QHBoxLayout;
    const std::array<std::function<void(QPainter&)>, 3> marks = {
        [](QPainter& p) { p.drawLine(20, 45, 70, 45); },
        [](QPainter& p) { p.drawLine(20, 45, 45, 20); },
        [](QPainter& p) { p.drawLine(20, 45, 20, 5); }};
    static const char* const picNames[] = {"", "Picture1", "Picture2", "Picture3"};
    for (int n = 1; n <= 3; ++n) {
        pictures_[static_cast<size_t>(n)] =
            PictureBox(this, picNames[n], Sketch(marks[static_cast<size_t>(n - 1)]));
        // The codes are shifted by one against the pictures: a click on Picture2 selects code 3,
        // which is "Option17". Codes 1 and 5 have no picture and can be chosen only by their
        // buttons.
        PictureSelects(n, n + 1); // axis n
        pics->addWidget(pictures_[static_cast<size_t>(n)]);
    }
    outer->addLayout(pics);
    auto* row = new QHBoxLayout;
    Command28 = Button(this, "Command28", M(msg, 10), true);
    Command29 = Button(this, "Command29", M(msg, 18), false);
    row->addWidget(Command28);
    row->addWidget(Command29);
    outer->addLayout(row);
    connect(Command28, &QPushButton::clicked, this, &QDialog::accept);
    // Exit confirms the selection as OK does.
    connect(Command29, &QPushButton::clicked, this, &QDialog::accept);
    // A stored value outside 1 to 5 falls back to code 2, the one that belongs to the first
    // picture.
    Select(state_.OriginOption >= 1 && state_.OriginOption <= 5 ? state_.OriginOption : 2);
}

// The result passed in is ignored, so Escape and the window's close button also store the
// selection, and the caller of exec() sees Accepted every time. If nothing is checked, the stored
// option stays as it was.
void Form7::done(int) {
    if (const int code = Selected()) state_.OriginOption = static_cast<int16_t>(code);
    QDialog::done(Accepted);
}

// ------------------------------------------------------------------ frmVE542

frmVE542::frmVE542(coordsys::CoordState& state, const MsgText& msg, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName("frmVE542");
    setWindowTitle(M(msg, 254));
    auto* outer = new QVBoxLayout(this);
    auto* frame = platform::forms::Named<QGroupBox>("Frame3D1", M(msg, 255), this);
    auto* rows = new QVBoxLayout(frame);
    // The message numbers do not run in axis order: 257 is for X and 256 for Y. The rotation
    // dialog pairs them the same way.
    XAlignment = OptionButton(frame, "XAlignment", M(msg, 257));
    YAlignment = OptionButton(frame, "YAlignment", M(msg, 256));
    ZAlignment = OptionButton(frame, "ZAlignment", M(msg, 258));
    for (QRadioButton* o : {XAlignment, YAlignment, ZAlignment})
        rows->addWidget(o);
    outer->addWidget(frame);
    Command1 = Button(this, "Command1", M(msg, 10), true);
    outer->addWidget(Command1);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    (state_.AxisOption == coordsys::AxisChoice::Y   ? YAlignment
     : state_.AxisOption == coordsys::AxisChoice::Z ? ZAlignment
                                                    : XAlignment)
        ->setChecked(true);
}

// Escape arrives here too and is reported as Accepted. X is the fallback when neither Y nor Z is
// checked, matching the preset in the constructor.
void frmVE542::done(int) {
    // No cancel: whatever is selected when the window closes is used.
    state_.AxisOption = YAlignment->isChecked()   ? coordsys::AxisChoice::Y
                        : ZAlignment->isChecked() ? coordsys::AxisChoice::Z
                                                  : coordsys::AxisChoice::X;
    QDialog::done(Accepted);
}

// ------------------------------------------------------------------ frmVEPLNASG

frmVEPLNASG::frmVEPLNASG(coordsys::CoordState& state, int16_t workPlane, const MsgText& msg,
                         QWidget* parent)
    : PictureChoice(4, 4, parent), state_(state), workPlane_(workPlane) {
    setObjectName("frmVEPLNASG");
    setWindowTitle(M(msg, 299));
    auto* outer = new QVBoxLayout(this);
    auto* frame = platform::forms::Named<QGroupBox>("Frame8", M(msg, 299), this);
    auto* grid = new QGridLayout(frame);
    static const char* const names[] = {"", "optX_Yplane", "Option11", "Option12", "Option1"};
    // Only the fourth caption comes from the message source; the plane names are the same in every
    // language.
    const QString captions[] = {{}, "X-Y", "Y-Z", "Z-X", M(msg, 300)};
    // Each plane's sketch: the plane's two axes drawn strong.
    const std::array<std::function<void(QPainter&)>, 4> marks = {
        [](QPainter& p) {
            p.drawPolygon(QPolygon({{20, 45}, {70, 45}, {78, 30}, {45, 20}}));
        },
        [](QPainter& p) {
            p.drawPolygon(QPolygon({{20, 45}, {45, 20}, {45, 0}, {20, 5}}));
        },
        [](QPainter& p) {
            p.drawPolygon(QPolygon({{20, 45}, {70, 45}, {70, 5}, {20, 5}}));
        },
        [](QPainter& p) {
            p.drawPolygon(QPolygon({{20, 40}, {65, 30}, {70, 10}, {25, 20}}));
        }};
    static const char* const picNames[] = {"", "Picture1", "Picture2", "Picture3", "Picture4"};
    for (int plane = 1; plane <= 4; ++plane) {
        auto* o = OptionButton(frame, names[plane], captions[plane]);
        options_[static_cast<size_t>(plane)] = o;
        auto* pic =
            PictureBox(frame, picNames[plane], Sketch(marks[static_cast<size_t>(plane - 1)]));
        pictures_[static_cast<size_t>(plane)] = pic;
        // The fourth picture is not registered, so a click on it does nothing and plane 4 is
        // chosen by its button alone.
        if (plane <= 3) PictureSelects(plane, plane);
        // Each picture sits directly above its option, in column plane - 1.
        grid->addWidget(pic, 0, plane - 1);
        grid->addWidget(o, 1, plane - 1);
    }
    QFont bold = options_[4]->font();
    bold.setBold(true);
    options_[4]->setFont(bold);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout;
    Command20 = Button(this, "Command20", M(msg, 10), true);
    Command1 = Button(this, "Command1", M(msg, 11), false);
    row->addWidget(Command20);
    row->addWidget(Command1);
    outer->addLayout(row);
    connect(Command20, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    // An option outside 1 to 4 starts the dialog on plane 1. Clicking the options changes only the
    // buttons; the state is written in done().
    Select(state_.PlaneOption >= 1 && state_.PlaneOption <= 4 ? state_.PlaneOption : 1);
}

// OK stores the checked plane. Any other result replaces PlaneOption with the work plane given at
// construction: with PlaneOption 3 and work plane 1, Cancel leaves 1. A work plane outside 1 to 4
// leaves PlaneOption untouched.
void frmVEPLNASG::done(int r) {
    if (r == Accepted) {
        if (const int plane = Selected()) state_.PlaneOption = static_cast<int16_t>(plane);
    } else if (workPlane_ >= 1 && workPlane_ <= 4) {
        // Cancel puts the options back in line with the plane in force.
        Select(workPlane_);
        state_.PlaneOption = workPlane_;
    }
    QDialog::done(r);
}

// ------------------------------------------------------------------ frmVECDRT

frmVECDRT::frmVECDRT(coordsys::CoordState& state, const MsgText& msg, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName("frmVECDRT");
    setWindowTitle(M(msg, 259));
    auto* outer = new QVBoxLayout(this);
    auto* frame7 = platform::forms::Named<QGroupBox>("Frame7", M(msg, 259), this);
    auto* f7 = new QVBoxLayout(frame7);
    auto* label2 = platform::forms::Named<QLabel>("Label2", M(msg, 260), frame7);
    Text1 = platform::forms::Named<QLineEdit>("Text1", frame7);
    f7->addWidget(label2);
    f7->addWidget(Text1);
    // Keys 12 and 13 act on the whole text; the others append their face, so key 1 adds "7". Key
    // numbers index Command3D directly, so it needs 14 slots for 13 keys.
    f7->addLayout(Keypad(this, 13, kFaces, Command3D.data(), [this](int k) {
        if (k == 12)
            Text1->clear();
        else if (k == 13)
            Text1->setText("-" + Text1->text()); // every press adds one more sign
        else
            Text1->setText(Text1->text() + kFaces[k]);
    }));
    auto* frame3d1 = platform::forms::Named<QGroupBox>("Frame3D1", M(msg, 261), this);
    auto* axes = new QHBoxLayout(frame3d1);
    auto* column = new QVBoxLayout;
    RotateX = OptionButton(frame3d1, "RotateX", M(msg, 257));
    RotateY = OptionButton(frame3d1, "RotateY", M(msg, 256));
    RotateZ = OptionButton(frame3d1, "RotateZ", M(msg, 258));
    for (QRadioButton* o : {RotateX, RotateY, RotateZ}) {
        column->addWidget(o);
        // toggled fires for the button being switched off as well as for the one switched on;
        // reacting only to the latter loads the picture once per change.
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) LoadPicture();
        });
    }
    Picture1 = platform::forms::Named<QLabel>("Picture1", frame3d1);
    Picture1->setFixedSize(80, 60);
    axes->addLayout(column);
    axes->addWidget(Picture1);
    auto* top = new QHBoxLayout;
    top->addWidget(frame7);
    top->addWidget(frame3d1);
    outer->addLayout(top);
    // OK writes the axis and the angle before calling `applied`, so the callback finds the new
    // values in the state. The angle is handed over as the typed text, without conversion. Cancel
    // only hides the window: the state is unchanged, but the axis buttons keep their last setting
    // until TakeState runs.
    const OkCancel row = AddKeypadCommandRow(
        this, outer, M(msg, 10), M(msg, 11),
        [this] {
            state_.RotateOption = RotateX->isChecked()   ? coordsys::Axis::X
                                  : RotateY->isChecked() ? coordsys::Axis::Y
                                                         : coordsys::Axis::Z;
            state_.RotateAngle = Text1->text().toStdString();
            hide();
            // The callback is optional, and the window is already hidden when it runs.
            if (applied) applied();
        },
        [this] { hide(); });
    Command1 = row.ok;
    Command2 = row.cancel;
    // Must follow the creation of Picture1, because checking a button fires toggled and
    // LoadPicture then draws into that label.
    TakeState();
    LoadPicture();
    // Coming back to the window starts a new angle; a click that brings the
    // operator back counts after that.
    (new ClickActivation(*this, [this] { Text1->clear(); }))->Watch();
}

// Brings the axis buttons in line with the state; a value other than X or Y shows as Z. If this
// changes the checked button, its toggled signal also refreshes the picture.
void frmVECDRT::TakeState() {
    (state_.RotateOption == coordsys::Axis::X   ? RotateX
     : state_.RotateOption == coordsys::Axis::Y ? RotateY
                                                : RotateZ)
        ->setChecked(true);
}

std::string frmVECDRT::PictureFile() const {
    return RotateX->isChecked() ? "X.bmp" : RotateY->isChecked() ? "Y.bmp" : "Z.bmp";
}

void frmVECDRT::LoadPicture() {
    const auto file = platform::files::FindNoCase(platform::files::ProgramFolder(), PictureFile());
    QPixmap pm(QString::fromStdString(file.string()));
    // The pixmap is null when the file is absent or cannot be read as an image, and both cases
    // lead to the sketch.
    if (pm.isNull()) {
        // No picture file: a sketch of the turn about the chosen axis.
        const int axis = RotateX->isChecked() ? 0 : RotateY->isChecked() ? 1 : 2;
        pm = Sketch([axis](QPainter& p) {
            // The tips of the three axes that Sketch draws; they must move along with its lines.
            static const QPoint ends[3] = {{70, 45}, {45, 20}, {20, 5}};
            p.drawLine(QPoint(20, 45), ends[axis]);
            // The box is 16 by 12 pixels around the axis tip: for X at (70, 45) its corner is (62,
            // 39). Qt counts arc angles in sixteenths of a degree, so this starts at 30 degrees
            // and spans 300, leaving a gap of 60.
            p.drawArc(QRect(ends[axis] - QPoint(8, 6), QSize(16, 12)), 30 * 16, 300 * 16);
        });
    }
    Picture1->setPixmap(pm.scaled(Picture1->size(), Qt::KeepAspectRatio));
}

// Clears the angle at every showing, even if the window does not become active, so a hidden dialog
// does not return with its previous entry.
void frmVECDRT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Text1->clear();
}

// ------------------------------------------------------------------ Form4

Form4::Form4(const MsgText& msg, platform::UserPrompt& prompt, QWidget* parent)
    : QDialog(parent), msg_(msg), prompt_(prompt) {
    setObjectName("Form4");
    auto* outer = new QVBoxLayout(this);
    // Title and label stay blank here; AskValue fills them in before the dialog is shown.
    const EntryFrame entry = AddEntryFrame(this, outer, QString(), QString());
    Frame7 = entry.frame;
    Label2 = entry.caption;
    Text1 = entry.text;
    // Stops at key 12, so this pad has no minus key; a negative number has to be typed into the
    // field.
    entry.rows->addLayout(Keypad(this, 12, kFaces, Command3D.data(), [this](int k) {
        if (k == 12)
            Text1->clear();
        else
            Text1->setText(Text1->text() + kFaces[k]);
    }));
    const OkCancel row = AddKeypadCommandRow(
        this, outer, M(msg_, 10), M(msg_, 11),
        [this] {
            // Text that is not numeric brings up a message and leaves the dialog open with the
            // entry intact. Blanks around the number are ignored for this test only; the field
            // itself is not trimmed.
            if (!b::IsNumeric(b::Trim(Text1->text().toStdString()))) {
                prompt_.MsgBox(msg_ ? msg_(364) : std::string(), platform::vbExclamation,
                               msg_ ? msg_(362) : std::string());
                return;
            }
            cancelclick = false;
            accept();
        },
        [this] { reject(); });
    Command1 = row.ok;
    Command2 = row.cancel;
}

// Cancel, Escape and the window's close button all come through here, so cancelclick is set
// however the operator backs out. OK clears it before accepting.
void Form4::reject() {
    cancelclick = true;
    QDialog::reject();
}

// Blocks until the dialog closes. No value means that the operator cancelled; otherwise the text
// passed the numeric check but is returned exactly as it stands in the field, so " 12 " keeps its
// blanks and the caller has to allow for them. An empty `unit` leaves the label without brackets.
std::optional<std::string> AskValue(const MsgText& msg, platform::UserPrompt& prompt,
                                    int16_t titleMsg, int16_t labelMsg, const std::string& preset,
                                    QWidget* parent, const std::string& unit) {
    Form4 dialog(msg, prompt, parent);
    dialog.setWindowTitle(M(msg, titleMsg));
    dialog.Frame7->setTitle(M(msg, titleMsg));
    // One blank before the unit, also after a label that ends in one.
    dialog.Label2->setText(unit.empty() ? M(msg, labelMsg)
                                        : M(msg, labelMsg).trimmed() + " (" + Q(unit) + ")");
    dialog.Text1->setText(Q(preset));
    dialog.exec();
    // Has to be tested before the text is used, since the field still holds the preset or a
    // partial entry after a cancel.
    if (dialog.cancelclick) return std::nullopt;
    return dialog.Text1->text().toStdString();
}

} // namespace dialogs
