/*
 * Shows one element of element memory or of the element stack and hands it to the armed command.
 * Each change of Text1 runs Text1_Change, which looks the element up and leaves its number in
 * Text2, its type in Text3 and its values in the rows; the recall reads these back through the
 * host methods at the end. Show enables OK for an element that has a type; clearing the view
 * disables it. Teaching forces the memory option, which OfferStack enforces on showing, on
 * activation and again before OK.
 */
#include "keyin/dialogs/frmVERECALL.h"
#include "keyin/dialogs/RecallKeypad.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/forms/NamedControls.h"

namespace keyin {

using dialogs::Q;

frmVERECALL::frmVERECALL(kernel::KernelState& ks, Hooks hooks, QWidget* parent)
    : RecallWindow(parent), ks_(ks), hooks_(std::move(hooks)) {
    setObjectName("frmVERECALL");
    auto msg = [this](int16_t n) { return Q(hooks_.msg ? hooks_.msg(n) : std::string()); };
    setWindowTitle(msg(56));
    dialogs::UseCatalogueFont(this, hooks_.msg);
    auto* layout = new QHBoxLayout(this);

    // The number, the options and the keypad.
    auto* left = new QVBoxLayout;
    auto* frame = platform::forms::Named<QGroupBox>("Frame7", msg(302), this);
    auto* frameLayout = new QGridLayout(frame);
    AddSourceOptions(frame, msg(352), msg(61));
    frameLayout->addWidget(Option3D1, 0, 0);
    frameLayout->addWidget(Option3D2, 0, 1);
    auto* label2 = platform::forms::Named<QLabel>("Label2", msg(68), frame);
    Text1 = platform::forms::Named<QLineEdit>("Text1", frame);
    frameLayout->addWidget(label2, 1, 0);
    frameLayout->addWidget(Text1, 1, 1);
    left->addWidget(frame);
    auto* keypad = AddRecallKeypad(
        this, Command3D, [this](const char* d) { Text1->setText(Text1->text() + d); },
        [this] {
            // The clear key has to lift the digit lock as well, since Text1_Change sets the lock
            // but does not release it.
            Text1->clear();
            LockDigits(false);
        });
    keypad->setObjectName("Panel3D1");
    left->addLayout(keypad);
    Command3D[11] = platform::forms::Named<QPushButton>("Command3D11", msg(57), this);
    Command3D[11]->setAutoDefault(false);
    left->addWidget(Command3D[11]);
    connect(Command3D[11], &QPushButton::clicked, this, [this] { Command3D11_Click(); });
    layout->addLayout(left);

    // The element shown.
    auto* right = new QVBoxLayout;
    auto* head = new QGridLayout;
    auto* panel2 = platform::forms::Named<QLabel>("Panel3D2", msg(301), this);
    Text2 = platform::forms::Named<QLineEdit>("Text2", this);
    Text2->setReadOnly(true);
    auto* panel3 = platform::forms::Named<QLabel>("Panel3D3", msg(59), this);
    Text3 = platform::forms::Named<QLineEdit>("Text3", this);
    Text3->setReadOnly(true);
    ElementName = platform::forms::Named<QLabel>("ElementName", this);
    ElementName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    head->addWidget(panel2, 0, 0);
    head->addWidget(Text2, 0, 1);
    head->addWidget(panel3, 1, 0);
    head->addWidget(Text3, 1, 1);
    head->addWidget(ElementName, 2, 0, 1, 2);
    right->addLayout(head);
    auto* values = new QGridLayout;
    AddValueFields(values, 12, Values::ReadOnly);
    right->addLayout(values);
    auto* data = new QHBoxLayout;
    auto* data1 = platform::forms::Named<QLabel>("Data1", msg(60), this);
    AddRowSteps(this, Data1Prev, Data1Next);
    data->addWidget(Data1Prev);
    data->addWidget(data1, 1);
    data->addWidget(Data1Next);
    right->addLayout(data);
    connect(Data1Prev, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(Data1Next, &QToolButton::clicked, this, [this] { Step(1); });
    auto* buttons = new QHBoxLayout;
    Command1 = platform::forms::Named<QPushButton>("Command1", msg(10), this);
    Command1->setAutoDefault(false);
    Command1->setDefault(true); // Return takes the element on view, once OK is offered
    Command1->setEnabled(false);
    Command2 = platform::forms::Named<QPushButton>("Command2", msg(11), this);
    Command2->setAutoDefault(false);
    lblWaiting = platform::forms::Named<QLabel>("lblWaiting", this);
    lblWaiting->setWordWrap(true);
    lblWaiting->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    right->addWidget(lblWaiting);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    right->addLayout(buttons);
    layout->addLayout(right);

    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Option3D1, &QRadioButton::clicked, this, [this] { OptionChanged(); });
    connect(Option3D2, &QRadioButton::clicked, this, [this] { OptionChanged(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { hide(); });
    AddRecallKeyBeeps(Text1, {Command1, Command2, Command3D[11]}, hooks_.Beep);
    FillRecallValueLabels("", hooks_.msg, Labels[0].label, Labels);
    // Sized from the first opening for an element's twelve values: the rows
    // an element on view does not use are hidden, and the window keeps its
    // size instead of opening small and growing under the operator's eyes.
    resize(sizeHint());
    ApplyLabels();
}

void frmVERECALL::SetRecallButtons(bool on) {
    Command1->setVisible(on);
    Command2->setVisible(on);
    Command3D[11]->setEnabled(on);
    if (hooks_.Words) lblWaiting->setText(Q(hooks_.Words()));
}

void frmVERECALL::Refresh() {
    SetRecallButtons(RemainingCount() > 0);
}

bool frmVERECALL::FromMemory() const {
    return Option3D1->isChecked();
}

void frmVERECALL::showEvent(QShowEvent* e) {
    Form_Activate();
    QDialog::showEvent(e);
}

// Acts only when this visible window has become the active one, as the same event also comes on
// losing activation. Refresh is left out without a Remaining hook, because RemainingCount would
// then give 0 and hide OK and Cancel.
void frmVERECALL::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isVisible() || !isActiveWindow()) return;
    OfferStack();
    if (hooks_.Remaining) Refresh();
}

void frmVERECALL::OfferStack() {
    const bool teaching = hooks_.Teaching && hooks_.Teaching();
    if (teaching && Option3D2->isChecked()) {
        // setChecked does not emit clicked, so OptionChanged is called by hand to drop the stack
        // record on view and enable the step buttons. Switching first means the disabled option is
        // not left selected.
        Option3D1->setChecked(true);
        OptionChanged();
    }
    Option3D2->setEnabled(!teaching);
}

void frmVERECALL::Form_Activate() {
    OfferStack();
    Text3->clear();
    Text2->clear();
    Text1->clear();
    // Disabled last: emptying Text1 signals a change, and in stack mode that change puts record 0
    // on view and can enable OK again.
    Command1->setEnabled(false);
}

// clear() on a field that is already empty emits no change signal, so the empty case calls
// Text1_Change directly. Stepping is for memory numbers, so its buttons follow the option.
void frmVERECALL::OptionChanged() {
    Data1Prev->setEnabled(FromMemory());
    Data1Next->setEnabled(FromMemory());
    Text3->clear();
    Text2->clear();
    // With the stack option the empty number shows stack record 0.
    if (Text1->text().isEmpty())
        Text1_Change();
    else
        Text1->clear();
}

void frmVERECALL::ClearShown() {
    Text2->clear();
    Text3->clear();
    for (size_t i = 0; i < 12; ++i) {
        D[i]->clear();
        DD[i]->clear();
    }
    FillRecallValueLabels("", hooks_.msg, Labels[0].label, Labels);
    ElementName->clear();
    ApplyLabels();
    Command1->setEnabled(false);
}

// Text2 and Text3 are more than display: OK, Step and the host methods read them back. A record
// with an empty type is shown but leaves OK disabled. Without a Format hook the default
// RecallFormat is used.
void frmVERECALL::Show(const std::string& number, const std::string& type,
                       const std::array<float, 12>& values, RecallSource source) {
    Text2->setText(Q(number));
    Text3->setText(Q(type));
    ShowCaptions(type, hooks_.msg);
    const RecallFormat format = hooks_.Format ? hooks_.Format() : RecallFormat{};
    ShowValues(values, [&] { return RecallDisplayTexts(ks_, source, type, values, format); });
    Command1->setEnabled(!type.empty());
}

// Stack mode takes positions 0..100, so 100 shows a record and 101 clears the view. In memory mode
// a missing Lookup hook, a missing row and a row with no Symbol all end in ClearShown.
void frmVERECALL::Text1_Change() {
    const std::string text = Text1->text().toStdString();
    const bool stack = !FromMemory();
    if (RecallDigitsLock(text, stack)) LockDigits(true);
    if (stack) {
        // The empty number is stack record 0.
        const auto n = platform::basic::Trim(text).empty() ? std::optional<int16_t>(0)
                                                           : ParseRecallNumber(text, 0, 100);
        if (!n) return ClearShown();
        const kernel::ElemRecord& r = ks_.ElemStack[static_cast<size_t>(*n)];
        Show(std::to_string(*n), r.Type, StackRecordValues(r), RecallSource::Stack);
        return;
    }
    if (platform::basic::Trim(text).empty()) {
        // Emptied (by OK for the next element): the element stays on view but
        // cannot be taken again without its number.
        Command1->setEnabled(false);
        return;
    }
    const auto n = ParseRecallNumber(text, kernel::kElemMemoFirst, kernel::kElemMemoLast);
    std::optional<kernel::ElemMemoRecord> row;
    if (n && hooks_.Lookup) row = hooks_.Lookup(*n);
    if (!row || row->Symbol.empty()) return ClearShown(); // nothing stored under it
    Show(std::to_string(*n), row->Symbol, row->D, RecallSource::Memory);
}

// Steps from the number on view in Text2, not from what is being typed. Writing the new number
// into Text1 is enough, as its change signal does the lookup and the display.
void frmVERECALL::Step(int by) {
    if (!FromMemory()) return;
    if (const auto next = SteppedMemoryNumber(Text2->text().toStdString(), by))
        Text1->setText(QString::number(*next));
}

void frmVERECALL::Command1_Click() {
    // Only the element on view under the typed number is taken, and never a
    // stack position while teaching.
    OfferStack();
    // OfferStack may just have switched to memory and emptied the view, so this test has to follow
    // it.
    if (!Command1->isEnabled() || Text3->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    if (hooks_.SelectGraph) {
        // In stack mode the view is given the record's RingNo, not its position: position 4
        // selects ElemStack[4].RingNo, while memory number 4 selects 4 itself. Show wrote Text2
        // from a position within 0..100, so it is a valid index although the parse here admits up
        // to 1000.
        const auto n = ParseRecallNumber(Text2->text().toStdString(), 0, 1000);
        int16_t sel = n ? *n : 0;
        if (!FromMemory() && n) sel = ks_.ElemStack[static_cast<size_t>(*n)].RingNo;
        hooks_.SelectGraph(sel);
    }
    int16_t mode = 1;
    if (kernel::RecallElement(ks_, *this, mode) == kernel::RecallEnd::Failed)
        return; // the recall closed the dialog
    Text1->clear();
    // Read afresh, as the recall may have changed the count. With MeasuPtCount at 3 the dialog
    // stays open for another element at 2 or 1 and hides at 3 or 0.
    const int16_t remaining = RemainingCount();
    if (remaining == ks_.MeasuPtCount || remaining == 0) hide();
}

// Mode 3 is the stack key's run, so nothing on view is tested first. The window hides whatever the
// outcome, after an empty stack record has been reported.
void frmVERECALL::Command3D11_Click() {
    int16_t mode = 3;
    if (kernel::RecallElement(ks_, *this, mode) == kernel::RecallEnd::StackEmpty &&
        hooks_.StackEmpty)
        hooks_.StackEmpty();
    hide();
}

int16_t frmVERECALL::RemainingCount() {
    return hooks_.Remaining ? hooks_.Remaining() : 0;
}

void frmVERECALL::SetRemainingCount(int16_t count) {
    if (hooks_.SetRemaining) hooks_.SetRemaining(count);
}

void frmVERECALL::ClearProbeTouched() {
    if (hooks_.ClearProbeTouched) hooks_.ClearProbeTouched();
}

std::string frmVERECALL::DialogStackNoText() {
    return Text2->text().toStdString();
}

// The same text as for the stack number: Text2 holds whichever number is on view, and
// DialogFromMemory tells which kind it is.
std::string frmVERECALL::DialogElemNoText() {
    return Text2->text().toStdString();
}

std::string frmVERECALL::DialogTypeText() {
    return Text3->text().toStdString();
}

std::array<std::string, 12> frmVERECALL::DialogValueTexts() {
    std::array<std::string, 12> t;
    for (size_t i = 0; i < 12; ++i)
        t[i] = D[i]->text().toStdString();
    return t;
}

void frmVERECALL::UnloadRecallDialog() {
    hide();
}

void frmVERECALL::ReDrawDx7() {
    if (hooks_.ReDraw) hooks_.ReDraw();
}

} // namespace keyin
