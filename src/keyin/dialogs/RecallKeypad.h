#pragma once
// Controls the two recall windows share: the number keypad and the element
// table's row steps.
#include <array>
#include <functional>
#include <initializer_list>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace keyin {

// The keypad: digit keys 7 8 9 / 4 5 6 / 1 2 3 and a wide 0 (keys[1]..[10],
// named Command3D1..Command3D10) and the clear key "C" (keys[12],
// Command3D12) beside the 0. A digit key calls `digit` with its digit. None
// takes the focus from the number box.
QGridLayout* AddRecallKeypad(QWidget* parent, std::array<QPushButton*, 13>& keys,
                             std::function<void(const char*)> digit, std::function<void()> clear);
// The ten digit keys off (a number beyond the range) or on again.
void LockDigitKeys(const std::array<QPushButton*, 13>& keys, bool lock);
// The windows' key sounds: a key pressed down in the number box beeps, and a
// typed character other than a digit (or backspace) beeps once more, in the
// box as on the windows' buttons; what is typed is left as it is.
void AddRecallKeyBeeps(QLineEdit* number, std::initializer_list<QWidget*> buttons,
                       std::function<void()> beep);
// The row step buttons of the element table, Data1Prev and Data1Next.
void AddRowSteps(QWidget* parent, QToolButton*& prev, QToolButton*& next);

} // namespace keyin
