#include "counters/RecordWatch.h"

#include "counters/CounterContext.h"

#include <map>
#include <string>

namespace counters {

bool RecordsUnmatched(RecordWatch& w, uint32_t decodedCount, uint32_t droppedCount) {
    if (!w.armed || decodedCount != w.decoded || droppedCount < w.dropped) {
        w = RecordWatch{true, false, decodedCount, droppedCount};
        return false;
    }
    if (w.told || droppedCount - w.dropped < kUnmatchedRecords) return false;
    w.told = true;
    return true;
}

namespace {
// The watch beside each counter state (the program has one; tests make
// their own, and a state made afresh shows counts that went back).
std::map<const CounterState*, RecordWatch>& Watches() {
    static std::map<const CounterState*, RecordWatch> watches;
    return watches;
}
// The letters whose records are cut by the record length of the settings.
bool LengthConfigured(const std::string& letter) {
    return letter == "D" || letter == "G" || letter == "H" || letter == "J" || letter == "K" ||
           letter == "L" || letter == "V";
}
} // namespace

void WatchBoxRecords(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    if (!RecordsUnmatched(Watches()[&cs], cs.BoxRecordCount, cs.BoxRecordsDropped)) return;
    std::string text = ctx.Msg(1667);
    if (LengthConfigured(cs.LinearCard))
        text += "\r\n" + ctx.Msg(1668) + " " + std::to_string(cs.ComInStriLeng);
    ctx.prompt.MsgBox(text, platform::vbExclamation, ctx.appTitle);
}

void RestartRecordWatch(const CounterState& cs) {
    Watches().erase(&cs);
}

} // namespace counters
