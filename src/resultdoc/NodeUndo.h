#pragma once
// Removing blocks from the result document and taking the last 20 removals
// back: a ring of 20 entries, each remembering one removed block, its owner
// and the block whose node followed it in the outline. A removed block keeps
// all its text (its owner is 0, so it takes no lines and is neither saved nor
// printed), so undo brings it back whole.
#include <array>
#include <cstdint>
#include <utility>

#include "resultdoc/ResultDocument.h"

namespace resultdoc {

struct NodeUndoEntry {
    int16_t PrevEntry = 0;
    int16_t NextEntry = 0;
    int16_t NextNodeRecord = 0; // block of the node that followed; 0 when it was the last
    int16_t RecNo = 0;          // the removed block
    int16_t SavedOwner = 0;     // its OwnerSlot before the removal
    int16_t State = 0; // 0 empty, 1 removed (undo can restore), -1 restored (redo can remove)
};

class NodeUndoRing {
public:
    static constexpr int kEntries = 20;

    NodeUndoRing() { ResetNodeUndo(); }

    // 20 empty entries linked in a circle, entry 1 current.
    void ResetNodeUndo();

    // Block `no` leaves the document; `nextRecord` is the block whose node
    // followed it (0 for the last node). The entry written becomes undoable;
    // the 21st removal takes the place of the oldest.
    void Remove(ResultDocState& doc, int16_t no, int16_t nextRecord);

    // Brings the last removal back: (block, block whose node it goes
    // before, 0 for the end), or (0, 0) when nothing is left to undo. It goes
    // back to its place in the document order, before the first block after
    // it that is shown, whatever left or took a number again since.
    std::pair<int16_t, int16_t> Undo(ResultDocState& doc);

    // The block the next redo removes again, 0 when there is none.
    int16_t RedoRecord() const;

    // Block `no` was emptied and its number given to a new measurement:
    // entries about it can no longer be undone or redone.
    void Forget(int16_t no);

    const NodeUndoEntry& Entry(int i) const { return entries_[static_cast<size_t>(i)]; }

private:
    std::array<NodeUndoEntry, kEntries + 1> entries_{}; // 1..20
    int16_t pos_ = 1;
};

} // namespace resultdoc
