#pragma once
// The element commands of the coordinate system on the measuring cycle:
// their starts (arming for one element) and their finishes in the
// dispatcher's table. A finish computes the new system aside and puts it in
// place only when it succeeded; a refused or failed command reports message
// 372 and leaves the system as it was.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "coordsys/CoordFwd.h"

namespace coordsys {

// Codes with a start here: the command table's coordinate-system rows.
bool HasCoordStart(const std::string& code);
// Arms the command for one element. 531 with flag 1 takes the newest element
// of the element stack at once. `dialog` shows the command's choice modally:
// 532 with flag 1 (its axes, before arming), 542 and 544 with flag 0 (the
// axis); the replay passes the other flag and sets the choice itself.
bool StartCoordCommand(measuring::CommandCycle& c, const std::string& code, int16_t flag,
                       const std::function<void()>& dialog = {});

// Takes the newest elements of the element stack for the points the armed
// command still waits for (mode 3; mode 2 the newest one), as the measuring
// window's alignment buttons and the origin button do.
void RecallFromStack(measuring::CommandCycle& c, int16_t mode);
// A recall from the stack met an empty record before it had taken anything:
// the words of StackShortWords, exclamation icon.
void TellStackShort(measuring::CommandCycle& c);
// Why a stack recall for the armed command took nothing: the stack is empty
// (message 566), or it holds fewer elements than the command waits for
// (message 1977, then what waits and what the stack holds).
std::string StackShortWords(measuring::CommandCycle& c);
// The recall window's words: what the armed command waits for ("Element
// Distance waits for elements: 2 more.", or message 1540 when none waits),
// and what the element stack holds, newest first ("Stack (2): Circle,
// Circle", or message 566).
std::string WaitingWords(measuring::CommandCycle& c);
std::string StackWords(measuring::CommandCycle& c);
// Takes an element of element memory (number, type code and its twelve
// values as the recall dialog shows them) for the next point; false when the
// recall failed.
bool RecallFromMemory(measuring::CommandCycle& c, int elemNo, const std::string& type,
                      const std::array<std::string, 12>& values);

// OK of the store and recall dialogs: the work system into / out of the row
// of the typed address number. A refused number shows its box (title
// message 362) and changes nothing; given `refused`, the box is not shown
// and its text goes there instead (a run names its file and line with it).
// The store's log line goes to the top of the result log, the recall's to
// its end. True when done.
bool StoreWorkSystem(measuring::CommandCycle& c, CoordTable& table, const std::string& text,
                     std::string* refused = nullptr);
bool RecallWorkSystem(measuring::CommandCycle& c, CoordTable& table, const std::string& text,
                      std::string* refused = nullptr);

// Why the armed axis alignment would refuse the element `e` as one that
// gives no direction in the working plane, in the words its refusal gives;
// nothing otherwise, or when no axis alignment is armed.
std::optional<std::string> NoDirectionToAlign(measuring::CommandCycle& c,
                                              const kernel::ElemRecord& e);

// Registers the finishes of the codes above; 532, 542 and 544 read their
// choice from `s`, which must outlive the table's use.
void RegisterCoordFinishes(commands::CommandFinishTable& table, const CoordState& s);

} // namespace coordsys
