/*
 * Shows an element in editable fields and writes the edited values back to element memory.
 * Text1_Change and Step look an element up and pass it to ShowElement, which puts its type in
 * Text3, its number in Text2 and its values in the fields. WriteBack reads that number, the type
 * and the DD texts, converts them by way of millimetres to stored values and hands them to
 * WriteElementEdit. Text2_Change is not connected to a signal: it is called by hand once Text3 is
 * set, since the captions depend on the type. Stack records can be viewed but not written.
 */
#include "keyin/dialogs/frmVERECALLedit.h"
#include "keyin/dialogs/RecallKeypad.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace keyin {

using dialogs::Q;

frmVERECALLedit::frmVERECALLedit(kernel::KernelState& ks, ElementEditHost& host, Hooks hooks,
                                 QWidget* parent)
    : RecallWindow(parent), ks_(ks), host_(host), hooks_(std::move(hooks)) {
    setObjectName("frmVERECALLedit");
    setModal(false);
    setWindowTitle(Q(Msg(1027)));
    QFont f = font();
    if (const std::string family = Msg(2); !family.empty()) f.setFamily(Q(family));
    setFont(f);
    QFont buttonFont = f;
    // The button size is a catalogue text read as a number: 12 is used, while a text that is no
    // number counts as 0, fails the range test and leaves the dialog's own font size.
    if (const double size = platform::basic::ValOr(Msg(985), 0); size >= 6 && size <= 72)
        buttonFont.setPointSizeF(size);
    auto* layout = new QHBoxLayout(this);

    // Left column: the number, the keypad and the two modes.
    auto* left = new QVBoxLayout;
    auto* frame = platform::forms::Named<QGroupBox>("Frame7", Q(Msg(302)), this);
    auto* frameLayout = new QHBoxLayout(frame);
    auto* label2 = platform::forms::Named<QLabel>("Label2", Q(Msg(68)), frame);
    Text1 = platform::forms::Named<QLineEdit>("Text1", frame);
    frameLayout->addWidget(label2);
    frameLayout->addWidget(Text1, 1);
    left->addWidget(frame);
    auto* panel1 = platform::forms::Named<QWidget>("Panel3D1", this);
    auto* panelLayout = new QHBoxLayout(panel1);
    auto* keypad = AddRecallKeypad(
        panel1, Command3D,
        [this](const char* d) {
            // Remembered for Data1_Reposition, which lets Text1 follow the stepped number only
            // after a pad digit. Typing on the keyboard does not set it.
            KeypadUsed = true;
            Text1->setText(Text1->text() + d);
        },
        [this] {
            Text1->clear();
            LockDigits(false);
        });
    panelLayout->addLayout(keypad);
    auto* modes = new QVBoxLayout;
    AddSourceOptions(panel1, Q(Msg(352)), Q(Msg(61)));
    modes->addWidget(Option3D1);
    modes->addWidget(Option3D2);
    modes->addStretch();
    panelLayout->addLayout(modes);
    left->addWidget(panel1);
    left->addStretch();
    layout->addLayout(left);

    // Right part: the element shown and its fields.
    auto* right = new QVBoxLayout;
    auto* head = new QGridLayout;
    auto* panel2 = platform::forms::Named<QLabel>("Panel3D2", Q(Msg(301)), this);
    Text2 = platform::forms::Named<QLineEdit>("Text2", this);
    Text2->setReadOnly(true);
    auto* panel3 = platform::forms::Named<QLabel>("Panel3D3", Q(Msg(59)), this);
    ElementName = platform::forms::Named<QLabel>("ElementName", this);
    ElementName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    head->addWidget(panel2, 0, 0);
    head->addWidget(Text2, 0, 1);
    head->addWidget(panel3, 0, 2);
    head->addWidget(ElementName, 0, 3);
    right->addLayout(head);
    auto* fields = new QGridLayout;
    // Fields 1..8 in one column, 9..12 in a second beside it.
    AddValueFields(fields, 8, Values::Editable);
    right->addLayout(fields);
    auto* data = new QHBoxLayout;
    AddRowSteps(this, Data1Prev, Data1Next);
    auto* data1 = platform::forms::Named<QLabel>("Data1", Q(Msg(60)), this);
    data1->setAlignment(Qt::AlignCenter);
    Text3 = platform::forms::Named<QLineEdit>("Text3", this);
    Text3->setReadOnly(true);
    Text3->setMaximumWidth(48);
    data->addWidget(Data1Prev);
    data->addWidget(data1, 1);
    data->addWidget(Data1Next);
    data->addWidget(Text3);
    right->addLayout(data);
    lblStatus = platform::forms::Named<QLabel>("lblStatus", this);
    lblStatus->setWordWrap(true);
    right->addWidget(lblStatus);
    auto* buttons = new QHBoxLayout;
    Command1 = platform::forms::Named<QPushButton>("Command1", Q(Msg(10)), this);
    Command2 = platform::forms::Named<QPushButton>("Command2", Q(Msg(11)), this);
    Command4 = platform::forms::Named<QPushButton>("Command4", Q(Msg(1047)), this);
    Command3D[11] = platform::forms::Named<QPushButton>("Command3D11", Q(Msg(1103)), this);
    for (QPushButton* b : {Command1, Command2, Command4, Command3D[11]}) {
        b->setAutoDefault(false);
        b->setFont(buttonFont);
        buttons->addWidget(b);
    }
    Command3D[11]->setVisible(false); // shown by the first caption layout
    right->addLayout(buttons);
    layout->addLayout(right);

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Option3D1, &QRadioButton::clicked, this, [this] { OptionChanged(); });
    connect(Option3D2, &QRadioButton::clicked, this, [this] { OptionChanged(); });
    connect(Data1Prev, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(Data1Next, &QToolButton::clicked, this, [this] { Step(1); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command3D[11], &QPushButton::clicked, this, [this] { Command3D11_Click(); });
    AddRecallKeyBeeps(Text1, {Command1, Command2, Command3D[11]}, hooks_.Beep);
    for (FieldCaption& c : Labels)
        c.shown = false;
    Text2_Change();
    // Text2_Change has just made this button visible, so it is hidden again until the next caption
    // layout.
    Command3D[11]->setVisible(false);

    // In the middle of the screen.
    adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // With an available width of 1920 starting at 0 and a window 800 wide, x is 0 + 1120 / 2 =
        // 560.
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
}

std::string frmVERECALLedit::Msg(int16_t n) const {
    return hooks_.msg ? hooks_.msg(n) : std::string();
}

bool frmVERECALLedit::FromStack() const {
    return Option3D2->isChecked();
}

void frmVERECALLedit::SetStatus(int16_t msgNo) {
    lblStatus->setText(msgNo ? Q(Msg(msgNo)) : QString());
}

void frmVERECALLedit::Form_Activate() {
    KeypadUsed = false;
    Text2->clear();
    Text2_Change();
    Text1->clear();
    const int16_t idx = hooks_.EditElemIdx ? hooks_.EditElemIdx() : 0;
    // The stack has records 0..100 only; a picked element number beyond
    // them names no stack record.
    if (idx >= 0 && idx <= kernel::kElemStackLast)
        Text3->setText(Q(ks_.ElemStack[static_cast<size_t>(idx)].Type));
    // Text1 was emptied above so that this is a change in every case: had it still held the same
    // number, setText would send no signal and the element would not be looked up.
    Text1->setText(QString::number(idx));
}

// Text3 goes first, because Text2_Change takes the captions from it. With number and type empty
// WriteBack refuses, so value texts left in the fields are not written.
void frmVERECALLedit::ClearShown() {
    Text3->clear();
    Text2->clear();
    Text2_Change();
}

void frmVERECALLedit::ShowElement(const std::string& number, const std::string& type,
                                  const std::array<float, 12>& values, RecallSource source) {
    Text3->setText(Q(type));
    const char mark = hooks_.DecimalMark ? hooks_.DecimalMark() : '.';
    // Work axes that cannot be turned: nothing to edit.
    ShowValues(values, [&] { return EditDisplayTexts(ks_, source, type, values, mark); });
    Text2->setText(Q(number));
    Text2_Change(); // the captions of the new element's type
    SetStatus(0);
}

// Failures differ in what they leave on view. In stack mode a text that locks the digits clears
// the element, while one that merely names no position keeps it. In memory mode both keep it, and
// a number with nothing stored clears it.
void frmVERECALLedit::Text1_Change() {
    const std::string text = Text1->text().toStdString();
    const bool empty = platform::basic::Trim(text).empty();
    if (FromStack()) {
        if (RecallDigitsLock(text, true)) {
            LockDigits(true);
            SetStatus(kMsgEditNoPosition);
            ClearShown();
            return;
        }
        // The empty number is stack record 0.
        const auto n = empty ? std::optional<int16_t>(0) : ParseRecallNumber(text, 0, 100);
        if (!n) return SetStatus(kMsgEditNoPosition); // looks nothing up, keeps the display
        const kernel::ElemRecord& r = ks_.ElemStack[static_cast<size_t>(*n)];
        ShowElement(std::to_string(*n), r.Type, StackRecordValues(r), RecallSource::Stack);
        return;
    }
    if (empty) return; // nothing to look up; the element shown stays
    if (RecallDigitsLock(text, false)) {
        LockDigits(true);
        return SetStatus(kMsgEditNoNumber);
    }
    // Only a whole number 1..1000 is looked up, and as a bound number.
    const auto n = ParseRecallNumber(text, kernel::kElemMemoFirst, kernel::kElemMemoLast);
    if (!n) return SetStatus(kMsgEditNoNumber);
    SearchCondition = "ADDRESSNO =" + text;
    std::optional<kernel::ElemMemoRecord> row;
    if (hooks_.Lookup) row = hooks_.Lookup(*n);
    if (!row || platform::basic::Trim(row->Symbol).empty()) {
        ClearShown();
        return SetStatus(kMsgEditNothingStored);
    }
    ShowElement(std::to_string(*n), platform::basic::Trim(row->Symbol), row->D,
                RecallSource::Memory);
}

void frmVERECALLedit::Text2_Change() {
    ShowCaptions(Text3->text().toStdString(), hooks_.msg);
    Command3D[11]->setVisible(true);
}

// k runs 3..5, so the fourth to sixth fields change sign and the others stay. Just the DD texts
// are altered; the stored element changes when OK or Command4 writes it. For a type that
// EditReversesDirection rejects the button does nothing.
void frmVERECALLedit::Command3D11_Click() {
    if (!EditReversesDirection(Text3->text().toStdString())) return;
    for (size_t k = 3; k < 6; ++k)
        DD[k]->setText(Q(ReverseSignText(DD[k]->text().toStdString())));
}

// An already empty Text1 would send no signal on clear(), so that case calls Text1_Change itself.
// In memory mode the empty number looks nothing up and the view stays cleared.
void frmVERECALLedit::OptionChanged() {
    Data1Prev->setEnabled(!FromStack());
    Data1Next->setEnabled(!FromStack());
    ClearShown();
    // The empty number runs the lookup: the stack mode shows record 0.
    if (Text1->text().isEmpty())
        Text1_Change();
    else
        Text1->clear();
}

void frmVERECALLedit::Step(int by) {
    if (FromStack()) return;
    const auto stepped = SteppedMemoryNumber(Text2->text().toStdString(), by);
    if (!stepped) return;
    const int16_t next = *stepped;
    std::optional<kernel::ElemMemoRecord> row;
    if (hooks_.Lookup) row = hooks_.Lookup(next);
    if (!row) return;
    if (platform::basic::Trim(row->Symbol).empty()) {
        Text3->clear();
        Text2->setText(QString::number(next));
        Text2_Change();
        SetStatus(kMsgEditNothingStored);
    } else {
        ShowElement(std::to_string(next), platform::basic::Trim(row->Symbol), row->D,
                    RecallSource::Memory);
    }
    Data1_Reposition();
}

// After pad use Text1 takes the number on view, and its change signal looks that number up again.
// Otherwise Text1 goes back to EditElemIdx: in a dialog opened on 12 whose number was not retyped,
// Text1 already reads 12, so no signal is sent and the stepped element 13 stays on view.
void frmVERECALLedit::Data1_Reposition() {
    if (KeypadUsed)
        Text1->setText(Text2->text());
    else
        Text1->setText(QString::number(hooks_.EditElemIdx ? hooks_.EditElemIdx() : 0));
}

// Goes through mode, number and type, all twelve fields and the conversion before the write, so a
// refusal at one of these leaves the stored element as it was. The number comes from Text2, the
// element on view, not from Text1, where another may be half typed. A refusal beeps and returns
// false.
bool frmVERECALLedit::WriteBack(EditButton button) {
    auto refuse = [this](const std::string& text) {
        QApplication::beep();
        if (hooks_.Refuse) hooks_.Refuse(text);
        return false;
    };
    // A stack position is no element number: writing it would change an
    // unrelated stored element.
    if (FromStack()) return refuse(Msg(kMsgEditStackNotWritten));
    const std::string type = Text3->text().toStdString();
    const auto no = ParseRecallNumber(Text2->text().toStdString(), kernel::kElemMemoFirst,
                                      kernel::kElemMemoLast);
    if (!no || type.empty()) return refuse(Msg(kMsgEditNothingStored));
    std::array<double, 12> fields{};
    // Rows without a caption are read too, since the write takes all twelve values. The first
    // unreadable one ends the loop with the focus in it; an uncaptioned row at k = 3 is named DD4
    // in the message.
    for (size_t k = 0; k < 12; ++k) {
        const auto v = ReadEditNumber(DD[k]->text().toStdString());
        if (!v) {
            const std::string caption =
                Labels[k].shown ? Labels[k].label : "DD" + std::to_string(k + 1);
            DD[k]->setFocus();
            return refuse(Msg(kMsgEditFieldNoNumber) + " " + caption + " = \"" +
                          DD[k]->text().toStdString() + "\"");
        }
        fields[k] = *v;
    }
    const std::array<double, 12> mm = EditFieldsInMm(ks_, type, fields);
    std::array<float, 12> stored{};
    // The conversion can throw; caught here, before WriteElementEdit is called, it becomes a
    // refusal with the reason appended.
    try {
        stored = WorkMmToStored(ks_, type, mm, /*normalise=*/false);
    } catch (const std::exception& e) {
        return refuse(Msg(kMsgEditNotWritten) + " " + e.what());
    }
    // Just OK carries a re-edit line, made of the millimetre values before their conversion to
    // stored form and the element number; Apply passes none.
    const auto teach =
        button == EditButton::Ok ? std::optional<partprogram::ReEditLine>({mm, *no}) : std::nullopt;
    const EditOutcome o = WriteElementEdit(ks_, host_, *no, stored, button, teach);
    if (!o.written) return refuse(Msg(o.msg) + (o.detail.empty() ? std::string() : " " + o.detail));
    // D is brought up to the floats just stored, while the DD texts remain as the operator typed
    // them.
    for (size_t k = 0; k < 12; ++k)
        D[k]->setText(Q(ExactFloatText(stored[k])));
    return true;
}

// A refused write keeps the dialog open with the typed texts in place.
void frmVERECALLedit::Command1_Click() {
    if (WriteBack(EditButton::Ok)) close();
}

// The result is not needed, as the dialog stays open after a write and after a refusal alike.
void frmVERECALLedit::Command4_Click() {
    WriteBack(EditButton::Apply);
}

} // namespace keyin
