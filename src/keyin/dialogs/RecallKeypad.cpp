/*
 * Builds the keypad, the key sounds and the row step buttons for a window that keeps the pointers.
 * AddRecallKeypad fills the caller's key array and wires digits and clear to the caller's
 * functions; LockDigitKeys works on that same array without testing for null, so the keypad must
 * be built first. The sounds come from one event filter shared by the number box and the buttons.
 */
#include "keyin/dialogs/RecallKeypad.h"
#include "platform/forms/NamedControls.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace keyin {

namespace {
// Indexed by key number, so the caption doubles as the digit handed on: key 1 gives 7, key 10
// gives 0. Entry 0 belongs to no key.
constexpr const char* kDigits[11] = {"", "7", "8", "9", "4", "5", "6", "1", "2", "3", "0"};

QPushButton* Key(QWidget* parent, const char* caption, int number) {
    auto* key =
        platform::forms::Named<QPushButton>(QString("Command3D%1").arg(number), caption, parent);
    key->setAutoDefault(false);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

// Returns false throughout, so the watched control still gets the key. In the box a digit beeps
// once and a letter twice; on a button a letter beeps once and a digit not at all.
class KeyBeeps : public QObject {
public:
    KeyBeeps(QLineEdit* number, std::function<void()> beep)
        : QObject(number), number_(number), beep_(std::move(beep)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (watched == number_) beep_(); // the key going down
        const QString typed = key->text();
        const bool digit = typed.size() == 1 && typed[0] >= '0' && typed[0] <= '9';
        if (!typed.isEmpty() && !digit && key->key() != Qt::Key_Backspace) beep_();
        return false;
    }

private:
    QLineEdit* number_;
    std::function<void()> beep_;
};
} // namespace

void AddRecallKeyBeeps(QLineEdit* number, std::initializer_list<QWidget*> buttons,
                       std::function<void()> beep) {
    if (!beep) beep = [] { QApplication::beep(); };
    // The number box is the filter's parent and deletes it.
    auto* filter = new KeyBeeps(number, std::move(beep));
    number->installEventFilter(filter);
    for (QWidget* b : buttons)
        if (b) b->installEventFilter(filter);
}

QGridLayout* AddRecallKeypad(QWidget* parent, std::array<QPushButton*, 13>& keys,
                             std::function<void(const char*)> digit, std::function<void()> clear) {
    auto* keypad = new QGridLayout;
    for (int n = 1; n <= 10; ++n) {
        QPushButton* key = Key(parent, kDigits[n], n);
        keys[static_cast<size_t>(n)] = key;
        // Keys 1 to 9 go three to a row: key 6 lands in row 1, column 2. The 0 spans two columns,
        // leaving the third for C.
        if (n <= 9)
            keypad->addWidget(key, (n - 1) / 3, (n - 1) % 3);
        else
            keypad->addWidget(key, 3, 0, 1, 2);
        QObject::connect(key, &QPushButton::clicked, parent, [digit, n] { digit(kDigits[n]); });
    }
    keys[12] = Key(parent, "C", 12);
    keypad->addWidget(keys[12], 3, 2);
    QObject::connect(keys[12], &QPushButton::clicked, parent, [clear] { clear(); });
    return keypad;
}

void LockDigitKeys(const std::array<QPushButton*, 13>& keys, bool lock) {
    // Keys 11 and 12 are left alone, so a number out of range can still be cleared.
    for (size_t n = 1; n <= 10; ++n)
        keys[n]->setEnabled(!lock);
}

void AddRowSteps(QWidget* parent, QToolButton*& prev, QToolButton*& next) {
    prev = platform::forms::Named<QToolButton>("Data1Prev", parent);
    prev->setArrowType(Qt::LeftArrow);
    next = platform::forms::Named<QToolButton>("Data1Next", parent);
    next->setArrowType(Qt::RightArrow);
}

} // namespace keyin
