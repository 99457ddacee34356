/*
 * Runs two number keypads over one set of hooks: a modal one whose OK acts by mode, and a modeless
 * one that stays open to store element after element. The keys edit the text box; for element
 * memory its change signal passes the text on to the element-number hook, and OK checks the number
 * before the save. The save hook takes no number, so the text has to be passed on before it is
 * called. Both keypads judge memory numbers by the same test.
 */
#include "dialogs/Form10.h"
#include "dialogs/ButtonRow.h"
#include "dialogs/ClickActivation.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace dialogs {

namespace b = platform::basic;

Form10::Form10(int16_t noInputMode, Form10Hooks hooks, QWidget* parent)
    : QDialog(parent), NoInputMode(noInputMode), hooks_(std::move(hooks)) {
    setObjectName("Form10");
    // Reads hooks_, not the parameter, which the initializer list has moved from.
    auto msg = [this](int16_t n) { return hooks_.Text(n); };
    auto* layout = new QVBoxLayout(this);
    const EntryFrame entry = AddEntryFrame(this, layout, QString(), QString());
    Frame7 = entry.frame;
    Label2 = entry.caption;
    Text1 = entry.text;
    auto* keys = new QGridLayout;
    static const char* const faces[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "C"};
    for (int i = 0; i < 12; ++i) {
        auto* k = new QPushButton(QString::fromLatin1(faces[i]), this);
        k->setObjectName(QStringLiteral("cm3DNum%1").arg(i));
        // Push buttons in a QDialog are auto-default; left so, Enter could press a digit key
        // instead of OK.
        k->setAutoDefault(false);
        cm3DNum[static_cast<size_t>(i)] = k;
        // 7 8 9 / 4 5 6 / 1 2 3 / 0 . C, as on a keypad
        const int row = i >= 1 && i <= 9 ? 2 - (i - 1) / 3 : 3;
        // Key 5 gets row 2 - 4 / 3 = 1 and column 4 % 3 = 1, the centre; in the bottom row key 10
        // goes to column 1 and key 11 to column 2.
        const int col = i >= 1 && i <= 9 ? (i - 1) % 3 : (i == 0 ? 0 : i - 9);
        keys->addWidget(k, row, col);
        connect(k, &QPushButton::clicked, this, [this, i] { cm3DNum_Click(i); });
    }
    layout->addLayout(keys);
    const OkCancel row = AddOkCancelRow(this, layout, msg(10), msg(11));
    Command1 = row.ok;
    Command2 = row.cancel;
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });

    // Captions by what the number is for; other modes keep the design texts.
    if (NoInputMode == 1) {
        setWindowTitle(msg(124));
        Frame7->setTitle(msg(276));
        Label2->setText(msg(277));
    } else if (NoInputMode == 4) {
        setWindowTitle(msg(29));
        Frame7->setTitle(msg(29));
        Label2->setText(msg(66));
    } else {
        setWindowTitle(tr("Number"));
    }
}

void Form10::Text1_Change() {
    // Runs for typing, for the keys and for the clearing after a refusal, so the mirrored number
    // box empties along with this one.
    if (NoInputMode == 4 && hooks_.SetMNoText) hooks_.SetMNoText(Text1->text().toStdString());
}

void Form10::cm3DNum_Click(int index) {
    if (index == 11) {
        Text1->clear();
    } else if (index == 10) {
        Text1->setText(Text1->text() + ".");
    } else if (index >= 0 && index <= 9) {
        Text1->setText(Text1->text() + QString::number(index));
    }
}

// A whole element number of element memory, 1 to 1000.
bool IsMemoryNumber(const std::string& text) {
    const std::string t = b::Trim(text);
    // Digits alone rule out signs, points and inner blanks, and the limit of five keeps stoi from
    // overflowing: "00012" passes as 12, "000012" is refused for its length, "1001" by the range
    // below.
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(t);
    return n >= 1 && n <= 1000;
}

void Form10::Refuse(int16_t message) {
    hooks_.Refuse(message);
    Text1->clear();
}

void Form10::Command1_Click() {
    const std::string text = Text1->text().toStdString();
    if (NoInputMode == 1) {
        // Beyond any number counts as above 2000.
        const double v = b::ValChecked(text).value_or(1e300);
        // Above 2000 is refused; so is a negative number.
        if (v > 2000) return Refuse(936);
        if (v < 0) return Refuse(365);
        // The two refusals above leave 0 to 2000, which fits 16 bits, so the checked conversion
        // can be dereferenced.
        if (hooks_.SetMeasuNo) hooks_.SetMeasuNo(*b::CheckedInt16(v));
        accept();
        return;
    }
    if (NoInputMode == 4) {
        // Only a whole number element memory holds is stored; anything else is
        // refused before the store, and the dialog stays open.
        if (!IsMemoryNumber(text)) return Refuse(365);
        // Passes the number on once more, now trimmed (" 12 " becomes "12"), and before the save,
        // which takes no argument.
        if (hooks_.SetMNoText) hooks_.SetMNoText(b::Trim(text));
        if (hooks_.SaveElemToMemo) hooks_.SaveElemToMemo();
        if (hooks_.SetPrevSelGraphIdx) hooks_.SetPrevSelGraphIdx(b::ValOrInt16(text, 0));
        accept();
        return;
    }
    accept();
}

// ------------------------------------------------------------------ Form15

Form15::Form15(Form10Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("Form15");
    auto msg = [this](int16_t n) { return hooks_.Text(n); };
    setWindowTitle(msg(29));
    auto* layout = new QVBoxLayout(this);
    const EntryFrame entry = AddEntryFrame(this, layout, msg(29), msg(66));
    Frame7 = entry.frame;
    Label2 = entry.caption;
    Text1 = entry.text;
    auto* keys = new QGridLayout;
    static const char* const faces[] = {"", "7", "8", "9", "4", "5", "6", "1", "2", "3", "0"};
    for (int k = 1; k <= 10; ++k) {
        auto* key = new QPushButton(faces[k], this);
        key->setObjectName(QStringLiteral("Command3D%1").arg(k));
        key->setAutoDefault(false);
        Command3D[static_cast<size_t>(k)] = key;
        // Key 5 lands in row 1, column 1; key 10, the 0, spans columns 0 and 1 of the bottom row
        // and leaves column 2 to the clear key.
        keys->addWidget(key, k <= 9 ? (k - 1) / 3 : 3, k <= 9 ? (k - 1) % 3 : 0, 1, k <= 9 ? 1 : 2);
        connect(key, &QPushButton::clicked, this,
                [this, k] { Text1->setText(Text1->text() + faces[k]); });
    }
    auto* clear = platform::forms::Named<QPushButton>("Command3D12", "C", this);
    clear->setAutoDefault(false);
    // Slots 0 and 11 stay null, so loops over the digit keys run from 1 to 10 and not over the
    // whole array.
    Command3D[12] = clear;
    keys->addWidget(clear, 3, 2);
    connect(clear, &QPushButton::clicked, this, [this] {
        for (int k = 1; k <= 10; ++k)
            Command3D[static_cast<size_t>(k)]->setEnabled(true);
        Text1->clear();
    });
    layout->addLayout(keys);
    const OkCancel row = AddOkCancelRow(this, layout, msg(10), msg(11));
    Command1 = row.ok;
    Command2 = row.cancel;
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        const std::string text = Text1->text().toStdString();
        if (hooks_.SetMNoText) hooks_.SetMNoText(text);
        // Past the last element number the digit keys go dead until cleared.
        const double v = b::ValChecked(text).value_or(1e300);
        // 1000 itself leaves the keys alive; another 0 makes 10000 and disables them. This handler
        // does not enable them again, so shortening the text by hand is not enough.
        if (v > 1000)
            for (int k = 1; k <= 10; ++k)
                Command3D[static_cast<size_t>(k)]->setEnabled(false);
    });
    // Emptied each time the keypad becomes active; a click that activates
    // it counts after that.
    (new ClickActivation(*this, [this] { Text1->clear(); }))->Watch();
}

void Form15::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Text1->clear();
}

// A refusal keeps the typed text, unlike Form10, which empties it. The save gets its number
// through the change handler, which has already passed on the text.
void Form15::Command1_Click() {
    const std::string text = Text1->text().toStdString();
    if (!IsMemoryNumber(text)) {
        hooks_.Refuse(365);
        return;
    }
    // Stores and stays open, for the next element.
    if (hooks_.SaveElemToMemo) hooks_.SaveElemToMemo();
}

} // namespace dialogs
