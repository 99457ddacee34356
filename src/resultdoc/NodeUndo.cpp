#include "resultdoc/NodeUndo.h"

namespace resultdoc {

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
    const int16_t next = e.NextNodeRecord;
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
