#include "resultdoc/NodeUndo.h"

namespace resultdoc {

namespace {

// The block a restored block goes before: the first block after it in
// document order that the document shows. The block that followed it when it
// was removed may have left since (the ring wrap empties the oldest
// measurement's block), and its number then serves a new measurement at the
// end of the document. `removedBefore` stands when the block has no place in
// the document order.
int16_t ShownBlockAfter(const ResultDocState& doc, int16_t no, int16_t removedBefore) {
    const int32_t at = DocOrderIndex(doc, no);
    if (at < 0) return removedBefore;
    for (size_t i = static_cast<size_t>(at) + 1; i < doc.DocOrder.size(); ++i) {
        const int16_t after = doc.DocOrder[i];
        if (after >= 1 && after <= doc.HighestRecord() &&
            doc.ResultRecords[static_cast<size_t>(after)].OwnerSlot != 0)
            return after;
    }
    return 0;
}

} // namespace

void NodeUndoRing::ResetNodeUndo() {
    for (int i = 1; i <= kEntries; ++i) {
        NodeUndoEntry& e = entries_[static_cast<size_t>(i)];
        e = NodeUndoEntry{};
        e.NextEntry = static_cast<int16_t>(i == kEntries ? 1 : i + 1);
        e.PrevEntry = static_cast<int16_t>(i == 1 ? kEntries : i - 1);
    }
    pos_ = 1;
}

void NodeUndoRing::Remove(ResultDocState& doc, int16_t no, int16_t nextRecord) {
    ResultRecord& record = doc.Record(no);
    NodeUndoEntry& e = entries_[static_cast<size_t>(pos_)];
    e.NextNodeRecord = nextRecord;
    e.RecNo = no;
    e.SavedOwner = record.OwnerSlot;
    e.State = 1;
    record.OwnerSlot = 0;
    RecountResultLines(doc);
    pos_ = e.NextEntry;
}

std::pair<int16_t, int16_t> NodeUndoRing::Undo(ResultDocState& doc) {
    const int16_t at = entries_[static_cast<size_t>(pos_)].PrevEntry;
    NodeUndoEntry& e = entries_[static_cast<size_t>(at)];
    if (e.State != 1 || e.RecNo < 1 || e.RecNo > doc.HighestRecord()) return {0, 0};
    pos_ = at;
    doc.ResultRecords[static_cast<size_t>(e.RecNo)].OwnerSlot = e.SavedOwner;
    RecountResultLines(doc);
    e.State = -1;
    const int16_t next = ShownBlockAfter(doc, e.RecNo, e.NextNodeRecord);
    e.NextNodeRecord = 0;
    return {e.RecNo, next};
}

int16_t NodeUndoRing::RedoRecord() const {
    const NodeUndoEntry& e = entries_[static_cast<size_t>(pos_)];
    return e.State == -1 ? e.RecNo : int16_t{0};
}

void NodeUndoRing::Forget(int16_t no) {
    for (int i = 1; i <= kEntries; ++i) {
        NodeUndoEntry& e = entries_[static_cast<size_t>(i)];
        if (e.RecNo == no) e.State = 0;
    }
}

} // namespace resultdoc
