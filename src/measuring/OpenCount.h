#pragma once
// Taking back the last point of a running count: the cancel button and the
// delete-last button (which also forgets the last recalled element).
namespace measuring {

class CommandCycle;

// The last taken point is given back: the remaining count goes up by one
// (the dispatcher sees a change that completes nothing), the taken count is
// shown again and the delete-last button is disabled once no point is left.
// The point stays in the buffer until the next point overwrites it. With
// `forgetRecall` (delete-last) the recall count drops by one first, also
// when no point is taken.
void TakeBackLastPoint(CommandCycle& c, bool forgetRecall);

} // namespace measuring
