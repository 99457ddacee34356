#pragma once
// What reading a program's lines needs beyond their text (LineReading.h).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace partprogram {

// What reading a line needs beyond its text: the program's tables and
// settings its values are held to. A rule left empty holds nothing.
struct ReadingRules {
    // The most points the command of a step code takes.
    std::function<int(std::string_view code)> mostPoints;
    // Why a probe diameter as a 411 step's line holds it (in the unit shown)
    // is none the probe can have; none when it is one.
    std::function<std::optional<std::string>(std::string_view text)> probeDiameter;
    // Why the probe tip of a number cannot be loaded from the tip table;
    // none when it can.
    std::function<std::optional<std::string>(int tip)> tip;
    // Why a typed element's value line (a key-in step's values, or a point
    // of the point key-in) cannot be typed in for the step of `code`; none
    // when it can. Read in the program's order: a line may keep values of
    // the line of its kind before it.
    std::function<std::optional<std::string>(std::string_view code, std::string_view values)>
        typedValues;
    // Whether a tolerance line's value reads as the tolerance dialog reads a
    // typed one.
    std::function<bool(std::string_view value)> toleranceValue;
    // The stage takes moves in X, Y and Z (a motion controller or the CNC
    // box): a move line must then give all three.
    bool movesTakeZ = false;
    // The element stack holds an element when the run starts: a "MEMO" line
    // before the program's first element step stores it.
    bool newestBeforeRun = true;
    // The stage runs a home search line ("G09"): the serial CNC box does, or
    // a drawing standing in for the machine takes it as a move.
    bool runsHomeSearch = true;
    // A command is armed when the run starts: its finish may end the wait of
    // a calculation line ("G04") before the program's own first step.
    bool armedBeforeRun = true;
};

} // namespace partprogram
