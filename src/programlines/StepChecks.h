#pragma once
// What a run needs of a program's steps beyond their parameter lines, checked
// before the run: every step's code is one a command has, no step stands
// after the end line, every recalled element is one the program gives before
// the step (its n-th element step, a row one of its "MEMO" lines stored, or
// a number beyond its element steps that element memory holds before the
// run), a construction names as many elements as it takes (two different
// ones where it takes two) and of kinds it takes where their kinds are
// known (a recall of the stack's two newest among them, where the program's
// steps before it give them), no reference list is cut after its "R", every
// "MEMO" line names a row of element memory, every stored or recalled work
// system's address is a whole number in the store's range (a recalled one
// stored before the run or by an earlier step) in a store that can be read,
// every reference line is followed by the tool record it places, a home
// search stands only in a program for a stage that runs one, and a
// calculation line ("G04") has a command or an image tool before it to wait
// for, or a tool record after it that the run goes on to.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programlines/ProgramFile.h"

namespace partprogram {

// The faults' texts in the message catalogue; the fault's `why` holds what
// follows the text (a code, an element number, the kinds).
inline constexpr int kMsgRunWaitsOnNothing = 1967;
inline constexpr int kMsgNoCommand = 1968;
inline constexpr int kMsgStepAfterEnd = 1969;
inline constexpr int kMsgElementNotGiven = 1970;
inline constexpr int kMsgReferencePlacesNoTool = 1971;
inline constexpr int kMsgKindsNotTaken = 1972;

// Why a run cannot go on from a line, where no catalogue message tells it.
inline constexpr std::string_view kHomeSearchOnTheBoxOnly =
    "home searches run on the serial CNC box only";
inline constexpr std::string_view kNothingToCalculate =
    "no command is armed and no image tool is placed for the line to calculate";

// The element type ("CI") stored under a row of element memory before the
// run; nullopt for an empty row.
using StoredRow = std::function<std::optional<std::string>(int row)>;

// The first such fault; none for a program whose steps can all run. Without
// `stored` a number beyond the program's element steps is taken as stored;
// without `storedAddress` every address in range is, in a store that reads.
// `rules` tells whether the run starts on an element a "MEMO" line may store,
// with a command armed, and whether the stage runs home searches.
std::optional<ProgramFault> CheckStepsRun(const std::vector<std::string>& lines,
                                          const StoredRow& stored = {},
                                          const StoredAddress& storedAddress = {},
                                          const ReadingRules& rules = {});

} // namespace partprogram
