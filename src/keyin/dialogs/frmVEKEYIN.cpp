/*
 * Runs the dialog in which an element's position and values are typed, by keyboard or keypad.
 * KeyinCurField, counted from 1, names the field that keypad characters go to; the event filter,
 * the caption panels and Form_Activate keep it in step with the focus. LayoutKeyinDialog shows the
 * fields that the element type in the shared state needs, while Form_Activate clears the fields
 * and sets the texts for a type code. OK hands all eleven texts to a hook that decides whether the
 * dialog closes, and Cancel, Escape and the close box share one path.
 */
#include "keyin/dialogs/frmVEKEYIN.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/forms/NamedControls.h"

namespace keyin {

using dialogs::Q;

namespace {
// Design captions of the caption panels (the layout replaces 4..11).
constexpr const char* kDesignCaptions[kFieldCount] = {"X",  "Y",  "Z",  "L1", "M1", "N1",
                                                      "L2", "M2", "N2", "D1", "D2"};
// Same order as the design captions and panel names: index 0 to 2 is the position, 3 to 10 the
// values that depend on the type.
constexpr const char* kFieldNames[kFieldCount] = {
    "txtXaxisValue", "txtYaxisValue", "txtZaxisValue", "txt8",  "txt9", "txt10",
    "txt11",         "txt12",         "txt13",         "txt14", "txt15"};
constexpr const char* kPanelNames[kFieldCount] = {
    "Panel3D3",  "Panel3D5",  "Panel3D7",  "Panel3D8",  "Panel3D9", "Panel3D10",
    "Panel3D11", "Panel3D12", "Panel3D13", "Panel3D14", "Panel3D15"};
// Keypad captions by button number 1..14.
constexpr const char* kKeys[15] = {"",  "7", "8", "9", "4",  "5", "6", "1",
                                   "2", "3", "0", ".", "AC", "-", "+"};
} // namespace

// A label that acts as a push button: raised at rest, flat while a mouse button is down.
CaptionPanel::CaptionPanel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(36);
}

void CaptionPanel::mousePressEvent(QMouseEvent* e) {
    setFrameShadow(QFrame::Plain);
    QLabel::mousePressEvent(e);
}

void CaptionPanel::mouseReleaseEvent(QMouseEvent* e) {
    setFrameShadow(QFrame::Raised);
    // Only a left button let go over the panel counts, so dragging off it before release cancels
    // the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
}

frmVEKEYIN::frmVEKEYIN(KeyinState& state, Hooks hooks, QWidget* parent)
    : QDialog(parent), s_(state), hooks_(std::move(hooks)) {
    setObjectName("frmVEKEYIN");
    auto* layout = new QVBoxLayout(this);
    Panel3D4 = platform::forms::Named<QLabel>("Panel3D4", this);
    Panel3D4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(Panel3D4);

    auto* body = new QHBoxLayout;
    auto* fields = new QGridLayout;
    for (int i = 0; i < kFieldCount; ++i) {
        Captions[static_cast<size_t>(i)] = new CaptionPanel(kDesignCaptions[i], this);
        Captions[static_cast<size_t>(i)]->setObjectName(kPanelNames[i]);
        Fields[static_cast<size_t>(i)] = new QLineEdit(this);
        Fields[static_cast<size_t>(i)]->setObjectName(kFieldNames[i]);
        // Lets eventFilter see focus and mouse presses, so the keypad follows the field the
        // operator enters.
        Fields[static_cast<size_t>(i)]->installEventFilter(this);
        fields->addWidget(Captions[static_cast<size_t>(i)], i, 0);
        fields->addWidget(Fields[static_cast<size_t>(i)], i, 1);
        // The index is counted from 0 and SelectField's number from 1, hence i + 1. Clicking a
        // caption also empties its field.
        connect(Captions[static_cast<size_t>(i)], &CaptionPanel::clicked, this,
                [this, i] { SelectField(i + 1, true); });
    }
    // Further names for the first three fields, not controls of their own.
    txtXaxisValue = Fields[0];
    txtYaxisValue = Fields[1];
    txtZaxisValue = Fields[2];
    body->addLayout(fields);

    auto* keypad = new QGridLayout;
    for (int n = 1; n <= 14; ++n) {
        auto* key =
            platform::forms::Named<QPushButton>(QString("Command3D%1").arg(n), kKeys[n], this);
        // A keypad press must not take the focus, so the cursor stays in the field being filled.
        key->setFocusPolicy(Qt::NoFocus);
        key->setAutoDefault(false);
        Command3D[static_cast<size_t>(n)] = key;
        // Three keys to a row: key 12 lands in row 3, column 2, and key 14 in row 4, column 1.
        const int row = (n - 1) / 3, col = (n - 1) % 3;
        keypad->addWidget(key, row, col);
        // Key 12 empties all the fields, hidden ones included, and leaves the current field as it
        // was.
        if (n == 12)
            connect(key, &QPushButton::clicked, this, [this] {
                for (QLineEdit* f : Fields)
                    f->clear();
            });
        else
            connect(key, &QPushButton::clicked, this, [this, n] {
                // The decimal key asks for the mark at each press, so a changed setting takes
                // effect at once; with no hook it types a point.
                Key(n == 11 ? std::string(1, hooks_.decimalMark ? hooks_.decimalMark() : '.')
                            : std::string(kKeys[n]));
            });
    }
    body->addLayout(keypad);
    layout->addLayout(body);

    auto* buttons = new QHBoxLayout;
    Command1 = platform::forms::Named<QPushButton>("Command1", this);
    Command1->setAutoDefault(false);
    Command1->setDefault(true); // Return in a field presses OK
    Command2 = platform::forms::Named<QPushButton>("Command2", this);
    Command2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Hides all value fields first, so none is left over from the previous type. A kind with 3 value
// fields then shows indexes 3, 4 and 5; an unknown type word leaves just the position. valueFields
// may not exceed 8, as the arrays end at index 10.
void frmVEKEYIN::LayoutKeyinDialog() {
    for (int i = 3; i < kFieldCount; ++i) {
        Captions[static_cast<size_t>(i)]->setVisible(false);
        Fields[static_cast<size_t>(i)]->setVisible(false);
    }
    const KeyinKind* kind = KindOfTypeWord(s_.KeyinElemType);
    if (!kind) return;
    for (int i = 0; i < kind->valueFields; ++i) {
        Captions[static_cast<size_t>(3 + i)]->setText(kind->captions[static_cast<size_t>(i)]);
        Captions[static_cast<size_t>(3 + i)]->setVisible(true);
        Fields[static_cast<size_t>(3 + i)]->setVisible(true);
    }
}

// Readies the dialog for a new entry. It does not choose which fields are visible; that is
// LayoutKeyinDialog's work, which goes by the type word in the state and not by this code.
void frmVEKEYIN::Form_Activate(const std::string& code) {
    KeyinCurField = 1;
    for (QLineEdit* f : Fields)
        f->clear();
    auto msg = [this](int16_t n) { return hooks_.msg ? hooks_.msg(n) : std::string(); };
    setWindowTitle(Q(msg(kMsgKeyinCaption)));
    dialogs::UseCatalogueFont(this, hooks_.msg);
    Command1->setText(Q(msg(10)));
    Command2->setText(Q(msg(11)));
    for (int i = 0; i < 3; ++i)
        Captions[static_cast<size_t>(i)]->setToolTip(Q(msg(kPositionTips[static_cast<size_t>(i)])));
    // An unknown code leaves the prompt and the value fields' tips as they were.
    if (const KeyinKind* kind = KindOfCode(code)) {
        Panel3D4->setText(
            Q(msg(kMsgPromptHead) + " " + msg(kind->elementMsg) + " " + msg(kMsgPromptTail)));
        for (int i = 0; i < kind->valueFields; ++i)
            Captions[static_cast<size_t>(3 + i)]->setToolTip(
                Q(msg(kind->tips[static_cast<size_t>(i)])));
    }
    txtXaxisValue->setFocus();
}

// Takes a field number from 1 to 11 and ignores others. The current field is set here directly, so
// it is right even if the focus does not move.
void frmVEKEYIN::SelectField(int n, bool clear) {
    if (n < 1 || n > kFieldCount) return;
    KeyinCurField = static_cast<int16_t>(n);
    QLineEdit* f = Fields[static_cast<size_t>(n - 1)];
    if (clear) f->clear();
    f->setFocus();
}

// Appends to value fields 4 to 11 and does nothing for the position fields, which Key fills
// itself.
void frmVEKEYIN::textDisp(const std::string& text) {
    if (KeyinCurField < 4 || KeyinCurField > kFieldCount) return;
    QLineEdit* f = Fields[static_cast<size_t>(KeyinCurField - 1)];
    f->setText(f->text() + Q(text));
    f->setFocus();
}

// Each character lands once: with field 2 current it is added here and textDisp then ignores it;
// with field 5 current this block is skipped and textDisp adds it to Fields[4]. Characters go at
// the end of the text, wherever the cursor stands.
void frmVEKEYIN::Key(const std::string& ch) {
    if (KeyinCurField >= 1 && KeyinCurField <= 3) {
        QLineEdit* f = Fields[static_cast<size_t>(KeyinCurField - 1)];
        f->setText(f->text() + Q(ch));
        f->setFocus();
    }
    textDisp(ch);
}

// Notes the field entered by mouse, Tab or a setFocus call, then passes the event on so that the
// field still reacts to it.
bool frmVEKEYIN::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)
        for (int i = 0; i < kFieldCount; ++i)
            if (watched == Fields[static_cast<size_t>(i)])
                KeyinCurField = static_cast<int16_t>(i + 1);
    return QDialog::eventFilter(watched, event);
}

void frmVEKEYIN::Command1_Click() {
    const char mark = hooks_.decimalMark ? hooks_.decimalMark() : '.';
    std::array<std::string, kFieldCount> texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Points become the system's decimal mark: with a comma as the mark, 12.5 becomes 12,5.
        // The changed text goes back into the field, so the operator sees what the hook receives.
        texts[i] =
            platform::basic::Replace(Fields[i]->text().toStdString(), ".", std::string(1, mark));
        Fields[i]->setText(Q(texts[i]));
    }
    // With no hook set, or one that returns false, the dialog stays open with its entries.
    const bool taken = hooks_.ok && hooks_.ok(texts);
    s_.KeyinOK = 1;
    if (taken) accept();
}

void frmVEKEYIN::Command2_Click() {
    if (hooks_.cancel) hooks_.cancel();
    s_.KeyinOK = 0;
    // Calls the base class directly, because this class's reject leads back here and would recurse
    // without end.
    QDialog::reject();
}

void frmVEKEYIN::reject() {
    // The frame's close box and Escape are Cancel.
    Command2_Click();
}

} // namespace keyin
