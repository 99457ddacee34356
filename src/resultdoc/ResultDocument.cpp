/*
 * Keeps the numbered text blocks of a result document, the order they stand in, and the line on
 * which each ends in three views. AddResultText() takes a block number through AllocResultTextNo()
 * when needed, stores the line and reports it; NoteMeasuData() then enters the block in DocOrder
 * and updates the line tables. Those tables (RecordLines, ResultLinePos, OrderIndex,
 * ResultLineTotals) are changed by differences where possible and rebuilt by RecountResultLines()
 * when DocOrder's length shows they no longer follow it. Block numbers and line numbers count from
 * 1.
 */
#include "resultdoc/ResultDocument.h"

#include <algorithm>
#include <optional>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"

namespace resultdoc {

namespace {

constexpr int kErrSubscript = 9;

[[noreturn]] void SubscriptOutOfRange() {
    throw platform::basic::RuntimeError(kErrSubscript, "Subscript out of range");
}

} // namespace

// Decides whether a number may be given out again. A block taken out by NodeUndoRing has owner 0
// but keeps its text, so it still counts as live and undo finds it intact.
bool ResultRecord::Live() const {
    return OwnerSlot != 0 || LineCount > 0 || !Name.empty() || !Heading.empty() ||
           !DetailText.empty() || PtCount > 0;
}

// For kind 2 the first column of the row stands for the whole line. Place 0 is unused, so it and
// numbers past the end give empty text.
std::string DetailSplit::GridItem(int i, int16_t detailKind) const {
    if (i < 1 || i >= static_cast<int>(DetailItems.size())) return {};
    if (detailKind == 2)
        return i < static_cast<int>(DetailCells.size()) ? DetailCells[i][1] : std::string{};
    if (detailKind == 1) return DetailItems[i];
    return {}; // a detail of no known kind shows empty cells
}

// Only text ended by a CR fills an item, and the last item stays empty: "A\r\nB\r\n" has two CRs
// and gives a count of 3 with "A", "B" and "". DetailRowCount() relies on this extra item. With
// `crOnly` the LF stays at the start of the following item.
DetailSplit SplitDetailText(const ResultRecord& record, bool crOnly) {
    DetailSplit out;
    const std::string& text = record.DetailText;
    if (text.empty()) return out;
    std::vector<size_t> crs;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r') crs.push_back(i);
    const size_t n = crs.size() + 1;
    // The count is kept in 16 bits, so more items are refused before anything is stored.
    if (n > 32767) throw platform::basic::OverflowError();
    out.DetailItemCount = static_cast<int16_t>(n);
    out.DetailItems.assign(n + 1, std::string{});
    size_t start = 0;
    for (size_t i = 1; i < n; ++i) {
        // The LF of a CR LF pair belongs to the line end, not to the next line.
        if (i > 1 && !crOnly && start < text.size() && text[start] == '\n') ++start;
        out.DetailItems[i] = text.substr(start, crs[i - 1] - start);
        start = crs[i - 1] + 1;
    }
    if (record.DetailKind == 2) {
        out.DetailCells.assign(n + 1, {});
        for (size_t i = 1; i < n; ++i) {
            const std::string& line = out.DetailItems[i];
            size_t q = 0;
            // Six columns; a line with fewer TABs leaves the missing ones
            // empty, a seventh field and later ones are not shown.
            for (int c = 1; c <= 6 && q <= line.size(); ++c) {
                size_t e = line.find('\t', q);
                if (e == std::string::npos) e = line.size();
                out.DetailCells[i][c] =
                    platform::basic::Trim(std::string_view(line).substr(q, e - q));
                // After the last field q lies beyond the end and stops the loop. After a closing
                // TAB q equals the length, so one more empty cell is still read.
                q = e + 1;
            }
        }
    }
    return out;
}

// Walks the lines in order and calls onDetail wherever the section marker stands in place of text.
// The detail is split at the first marker and reused for later ones; `first` is true only for that
// first call.
void ForEachRecordLine(const ResultRecord& record,
                       const std::function<void(const std::string& line)>& onText,
                       const std::function<void(const DetailSplit& detail, bool first)>& onDetail) {
    std::optional<DetailSplit> detail;
    for (int16_t j = 1; j <= record.LastLine(); ++j) {
        const std::string& line = record.Lines[static_cast<size_t>(j)];
        if (line != kSectionMarker) {
            onText(line);
            continue;
        }
        const bool first = !detail;
        if (first) detail = SplitDetailText(record);
        onDetail(*detail, first);
    }
}

// ---------------------------------------------------------------- state

void ResultDocState::NewDocument() {
    // Place 0 is never given out as a block number, so the tables start with two places and block
    // 1 is the first one ready.
    ResultRecords.assign(2, ResultRecord{});
    // The records the slots led to are gone; a slot must never name a block
    // that does not exist.
    ResultTextNos.fill(0);
    CurResultTextNo = 0;
    plModified = 0;
    ReadRecordCount = 0;
    DocOrder.clear();
    ResultLinePos.assign(2, {});
    RecordLines.assign(2, {});
    OrderIndex.assign(2, -1);
    // Matches the empty DocOrder, so the fresh tables count as up to date.
    KeptOrderSize = 0;
    FreeSearchFrom = 1;
    ResultLineTotals = {0, 0, 0, 1, 1};
}

ResultRecord& ResultDocState::Record(int no) {
    if (no < 0 || no >= static_cast<int>(ResultRecords.size())) SubscriptOutOfRange();
    return ResultRecords[static_cast<size_t>(no)];
}

const ResultRecord& ResultDocState::Record(int no) const {
    if (no < 0 || no >= static_cast<int>(ResultRecords.size())) SubscriptOutOfRange();
    return ResultRecords[static_cast<size_t>(no)];
}

// ---------------------------------------------------------------- writers

namespace TextDecaler {

void AllocResultTextNo(ResultDocState& doc, int16_t slot) {
    if (slot < 0 || slot > kLastSlot) SubscriptOutOfRange();
    // A number is free only when no slot holds it and its block is empty: a
    // text-only block that slot 0 no longer leads to, or a measurement block
    // whose slot was given a new number, still stands in the document.
    // Numbers below FreeSearchFrom were all held or in use when last looked
    // at, and each change that can free one lowers it again, so the search
    // starts there and a document that only grows finds its number at once.
    for (size_t i = 0; i < doc.ResultTextNos.size(); ++i) {
        // A slot may have been changed elsewhere since the last allocation. The number it held
        // then could be free now, so the search has to begin no later than there.
        const int16_t seen = doc.SlotsSeen[i];
        if (seen > 0 && seen != doc.ResultTextNos[i] && seen < doc.FreeSearchFrom)
            doc.FreeSearchFrom = seen;
    }
    const int32_t from = std::max<int32_t>(1, doc.FreeSearchFrom);
    std::vector<int16_t> held;
    for (int16_t no : doc.ResultTextNos)
        if (no >= from) held.push_back(no);
    std::sort(held.begin(), held.end());
    auto h = held.begin();
    int32_t chosen = 0;
    // The sorted held numbers are walked alongside the candidates. From 3, with 3 and 5 held and
    // block 4 live, the search passes all three and chooses 6. A number past the end of
    // ResultRecords has no block yet and needs no look.
    for (int32_t a = from; a <= 32767; ++a) {
        while (h != held.end() && *h < a)
            ++h;
        if (h != held.end() && *h == a) continue;
        if (a < static_cast<int32_t>(doc.ResultRecords.size()) &&
            doc.ResultRecords[static_cast<size_t>(a)].Live())
            continue;
        chosen = a;
        break;
    }
    if (chosen == 0) throw platform::basic::OverflowError();
    // Growing the vector can move its records, so a ResultRecord reference taken before this call
    // must not be used after it.
    if (static_cast<int32_t>(doc.ResultRecords.size()) <= chosen)
        doc.ResultRecords.resize(static_cast<size_t>(chosen) + 1);
    const auto no = static_cast<int16_t>(chosen);
    // An emptied block taken again starts a new place in the document.
    LeaveDocOrder(doc, no);
    const int16_t before = doc.ResultTextNos[static_cast<size_t>(slot)];
    doc.ResultTextNos[static_cast<size_t>(slot)] = no;
    // Remembered for the comparison at the start of the next call, which finds slots changed in
    // between.
    doc.SlotsSeen = doc.ResultTextNos;
    doc.FreeSearchFrom = chosen;
    // The number the slot led to before may now be free.
    if (before > 0 && before < doc.FreeSearchFrom) doc.FreeSearchFrom = before;
}

// With a window the report goes to it and the document is not touched here; without one the tables
// are updated directly.
void MeasuDataAdded(ResultDocState& doc, ResultWindowLink* window, int16_t no, int16_t position) {
    if (window)
        window->AddMeasuDataN(no, position);
    else
        NoteMeasuData(doc, no, position);
}

// Number 0 opens a new text-only block through slot 0 and reports it at position 0 before its
// first line. `flag` is a reference read after the line is reported, so a change made to the
// caller's variable meanwhile decides about the sound. `text` must not refer to a line of the same
// record, because resizing Lines can move it.
void AddResultText(ResultDocState& doc, ResultWindowLink* window, int16_t no,
                   const std::string& text, const int16_t& flag, ResultSound* sound) {
    if (no == 0) {
        AllocResultTextNo(doc, 0);
        doc.CurResultTextNo = doc.ResultTextNos[0];
        // The owner is set before the report, since a block with an owner below 1 counts no lines.
        doc.Record(doc.CurResultTextNo).OwnerSlot = kTextOnlyOwner;
        MeasuDataAdded(doc, window, doc.CurResultTextNo, 0);
        no = doc.CurResultTextNo;
    }
    if (no < 1) SubscriptOutOfRange();
    ResultRecord& record = doc.Record(no);
    // Tested before the count is raised, so a full block stays as it was when this throws.
    if (record.LineCount == 32767) throw platform::basic::OverflowError();
    ++record.LineCount;
    record.Lines.resize(static_cast<size_t>(record.LineCount) + 1);
    record.Lines[static_cast<size_t>(record.LineCount)] = text;
    MeasuDataAdded(doc, window, no, record.LineCount);
    if (flag == 1 && sound) {
        const std::string fallback = (platform::files::ProgramFolder() / "DING.WAV").string();
        const std::string name = platform::profile::GetPrivateProfileString(
            "SYSTEM", "SoundFileName", fallback, 256, doc.IniFileName);
        std::error_code ec;
        // The error code form does not throw; a sound file that is missing or cannot be examined
        // just means silence.
        if (!name.empty() && std::filesystem::is_regular_file(name, ec)) sound->PlayAsync(name);
    }
}

} // namespace TextDecaler

// ---------------------------------------------------------------- line bookkeeping

int32_t DetailRowCount(const DetailSplit& split, int16_t detailKind, int16_t view) {
    // The count includes the empty last item of SplitDetailText(). A count of 3 gives 2 table rows
    // in "Tolerance ON" for kind 2, and (3 + 2) / 3 = 1 grid row otherwise; a count of 7 fills 3
    // grid rows.
    const int32_t p = split.DetailItemCount;
    if (p <= 0) return 0;
    if (view == ViewTolOn && detailKind == 2) return p - 1; // one table row per detail line
    return (p + 2) / 3;                                     // three pieces per grid row
}

// Places 1 to 3 are the views, place 0 is unused. A block with a title, two text lines and a
// marker for a kind 2 detail of count 3 takes 1 + 2 + 1 = 4 lines in "Tolerance OFF", 1 + 1 = 2 in
// "Simple Type" and 1 + 2 + 2 = 5 in "Tolerance ON". A removed block takes none.
std::array<int32_t, 4> RecordLineCounts(const ResultRecord& record) {
    std::array<int32_t, 4> lines{};
    if (record.OwnerSlot < 1) return lines;
    for (size_t view = 1; view <= 3; ++view)
        lines[view] = 1; // title line
    ForEachRecordLine(
        record,
        [&](const std::string&) {
            ++lines[ViewTolOff];
            ++lines[ViewTolOn]; // "Simple Type" shows no text lines
        },
        [&](const DetailSplit& detail, bool) {
            for (int16_t view = 1; view <= 3; ++view)
                lines[static_cast<size_t>(view)] += DetailRowCount(detail, record.DetailKind, view);
        });
    return lines;
}

int32_t RecordLineCount(const ResultRecord& record, int16_t view) {
    if (view < 1 || view > 3) return 0;
    return RecordLineCounts(record)[static_cast<size_t>(view)];
}

namespace {

// The kept tables reach every record number and follow DocOrder.
void SizeKeptTables(ResultDocState& doc) {
    // A different length means DocOrder was changed without these tables, so they are rebuilt
    // whole. An exchange that keeps the length is not noticed here.
    if (doc.KeptOrderSize != doc.DocOrder.size()) return RecountResultLines(doc);
    const size_t n = doc.ResultRecords.size();
    if (doc.ResultLinePos.size() < n) doc.ResultLinePos.resize(n, {});
    if (doc.RecordLines.size() < n) doc.RecordLines.resize(n, {});
    if (doc.OrderIndex.size() < n) doc.OrderIndex.resize(n, -1);
}

// Adds `delta` lines per view to the records from place `from` of DocOrder
// on and to the totals.
void ShiftLinePositions(ResultDocState& doc, size_t from, const std::array<int32_t, 4>& delta) {
    // ResultLinePos holds the last line of each block counted from the top of the document, so a
    // change in one block moves its own end and that of every block after it.
    for (size_t i = from; i < doc.DocOrder.size(); ++i) {
        const auto row = static_cast<size_t>(doc.DocOrder[i]);
        if (row >= doc.ResultLinePos.size()) continue;
        for (size_t k = 1; k <= 3; ++k)
            doc.ResultLinePos[row][k] += delta[k];
    }
    // The totals count the views from 0, the other tables from 1.
    for (size_t k = 0; k < 3; ++k)
        doc.ResultLineTotals[k] += delta[k + 1];
}

} // namespace

// Rebuilds the tables from DocOrder with running totals: blocks of 3 and 2 lines end at 3 and 5.
// It is needed after an OwnerSlot changes directly, as in NodeUndoRing. A block without lines gets
// the end of the one before it.
void RecountResultLines(ResultDocState& doc) {
    doc.ResultLinePos.assign(doc.ResultRecords.size(), {});
    doc.RecordLines.assign(doc.ResultRecords.size(), {});
    doc.OrderIndex.assign(doc.ResultRecords.size(), -1);
    std::array<int32_t, 4> totals{};
    for (size_t i = 0; i < doc.DocOrder.size(); ++i) {
        const int16_t no = doc.DocOrder[i];
        if (no < 1 || no >= static_cast<int16_t>(doc.ResultRecords.size())) continue;
        const auto row = static_cast<size_t>(no);
        doc.OrderIndex[row] = static_cast<int32_t>(i);
        const std::array<int32_t, 4> lines = RecordLineCounts(doc.ResultRecords[row]);
        doc.RecordLines[row] = lines;
        for (size_t k = 1; k <= 3; ++k) {
            totals[k] += lines[k];
            doc.ResultLinePos[row][k] = totals[k];
        }
    }
    for (size_t k = 0; k < 3; ++k)
        doc.ResultLineTotals[k] = totals[k + 1];
    doc.KeptOrderSize = doc.DocOrder.size();
}

// Returns the place in DocOrder or -1. A kept place counts only if DocOrder still shows the block
// there; otherwise the order is searched.
int32_t DocOrderIndex(const ResultDocState& doc, int16_t no) {
    if (no >= 0 && static_cast<size_t>(no) < doc.OrderIndex.size()) {
        const int32_t i = doc.OrderIndex[static_cast<size_t>(no)];
        if (i >= 0 && static_cast<size_t>(i) < doc.DocOrder.size() &&
            doc.DocOrder[static_cast<size_t>(i)] == no)
            return i;
        // Kept as absent while the tables follow DocOrder.
        if (i < 0 && doc.KeptOrderSize == doc.DocOrder.size()) return -1;
    }
    // Not kept (the order was changed without a recount): look it up.
    auto it = std::find(doc.DocOrder.begin(), doc.DocOrder.end(), no);
    return it == doc.DocOrder.end() ? -1 : static_cast<int32_t>(it - doc.DocOrder.begin());
}

void RecountRecord(ResultDocState& doc, int16_t no) {
    SizeKeptTables(doc);
    const int32_t at = DocOrderIndex(doc, no);
    if (at < 0) return;
    // The block was found by searching, so its kept place is stale and the other places may be
    // too.
    if (doc.OrderIndex[static_cast<size_t>(no)] != at) return RecountResultLines(doc);
    const auto row = static_cast<size_t>(no);
    const std::array<int32_t, 4> lines = RecordLineCounts(doc.ResultRecords[row]);
    std::array<int32_t, 4> delta{};
    // Only the difference moves on: when a block grows from 4 lines to 6, its end and all later
    // ends rise by 2.
    for (size_t k = 1; k <= 3; ++k)
        delta[k] = lines[k] - doc.RecordLines[row][k];
    doc.RecordLines[row] = lines;
    if (delta != std::array<int32_t, 4>{}) ShiftLinePositions(doc, static_cast<size_t>(at), delta);
}

// A block enters at the end only, so no other block moves and its last line is the old total plus
// its own lines. One already in the order is left alone.
void EnterDocOrder(ResultDocState& doc, int16_t no) {
    SizeKeptTables(doc);
    if (DocOrderIndex(doc, no) >= 0) return;
    const auto row = static_cast<size_t>(no);
    doc.OrderIndex[row] = static_cast<int32_t>(doc.DocOrder.size());
    doc.DocOrder.push_back(no);
    // Without this the next SizeKeptTables() would take the tables for outdated and count
    // everything again.
    doc.KeptOrderSize = doc.DocOrder.size();
    const std::array<int32_t, 4> lines = RecordLineCounts(doc.ResultRecords[row]);
    doc.RecordLines[row] = lines;
    for (size_t k = 1; k <= 3; ++k) {
        doc.ResultLinePos[row][k] = doc.ResultLineTotals[k - 1] + lines[k];
        doc.ResultLineTotals[k - 1] += lines[k];
    }
}

void LeaveDocOrder(ResultDocState& doc, int16_t no) {
    SizeKeptTables(doc);
    const int32_t at = DocOrderIndex(doc, no);
    if (at < 0) return;
    const auto row = static_cast<size_t>(no);
    std::array<int32_t, 4> delta{};
    // The kept counts are subtracted, not fresh ones, because they are what the positions contain.
    // They must be read before they are cleared below.
    for (size_t k = 1; k <= 3; ++k)
        delta[k] = -doc.RecordLines[row][k];
    doc.DocOrder.erase(doc.DocOrder.begin() + at);
    doc.KeptOrderSize = doc.DocOrder.size();
    doc.OrderIndex[row] = -1;
    doc.RecordLines[row] = {};
    doc.ResultLinePos[row] = {};
    // Later blocks move up one place: with 7 taken out of 5, 7, 9, block 9 goes from place 2 to
    // place 1. After the erase, `at` names the first of them.
    for (size_t i = static_cast<size_t>(at); i < doc.DocOrder.size(); ++i) {
        const auto other = static_cast<size_t>(doc.DocOrder[i]);
        if (other < doc.OrderIndex.size()) doc.OrderIndex[other] = static_cast<int32_t>(i);
    }
    ShiftLinePositions(doc, static_cast<size_t>(at), delta);
}

void NoteMeasuData(ResultDocState& doc, int16_t no, int16_t pos) {
    const ResultRecord& record = doc.Record(no); // no record: an error for the caller
    // Only 0 is replaced; another value already set stays.
    if (doc.plModified == 0) doc.plModified = -1;
    ++doc.ReportedAdditions;
    SizeKeptTables(doc);
    const bool entered = DocOrderIndex(doc, no) >= 0;
    EnterDocOrder(doc, no);
    if (!entered) return; // counted whole as it entered
    // An ordinary line appended last adds one line to "Tolerance OFF" and
    // "Tolerance ON"; anything else is counted afresh.
    const auto row = static_cast<size_t>(no);
    // The short way needs a block already counted with its title, which a count above 0 in view 1
    // shows. Each appended line must be reported once, since a second report of the last line
    // would add it again.
    if (pos > 0 && pos == record.LineCount && static_cast<size_t>(pos) < record.Lines.size() &&
        record.Lines[static_cast<size_t>(pos)] != kSectionMarker && record.OwnerSlot >= 1 &&
        doc.OrderIndex[row] >= 0 && doc.RecordLines[row][1] > 0) {
        const std::array<int32_t, 4> delta{0, 1, 0, 1};
        for (size_t k = 1; k <= 3; ++k)
            doc.RecordLines[row][k] += delta[k];
        ShiftLinePositions(doc, static_cast<size_t>(doc.OrderIndex[row]), delta);
        return;
    }
    RecountRecord(doc, no);
}

std::pair<int16_t, int32_t> RecordOfLine(const ResultDocState& doc, int16_t view, int32_t v) {
    if (view < 1 || view > 3 || v < 1) return {0, 0};
    int32_t before = 0;
    for (int16_t no : doc.DocOrder) {
        if (no < 1 || static_cast<size_t>(no) >= doc.ResultLinePos.size()) continue;
        const int32_t end = doc.ResultLinePos[static_cast<size_t>(no)][static_cast<size_t>(view)];
        if (end > before && end >= v) return {no, v - before};
        before = std::max(before, end);
    }
    return {0, 0};
}

// Empties a block and returns the owner it had. Undo entries for its number are not touched here;
// NodeUndoRing::Forget() drops those.
int16_t RemoveRingRecord(ResultDocState& doc, int16_t no) {
    ResultRecord& record = doc.Record(no);
    const int16_t owner = record.OwnerSlot;
    // The slot may lead to a newer block by now, and then it keeps that number.
    if (owner >= 1 && owner <= kLastSlot && doc.ResultTextNos[static_cast<size_t>(owner)] == no)
        doc.ResultTextNos[static_cast<size_t>(owner)] = 0;
    if (owner >= 1 && owner <= kLastSlot) {
        // Owners map onto ring places 1 to kRingSize; a remainder of 0 stands for the last place.
        // The place emptied becomes the ring's last and the one after it the first, going round to
        // 1 at the end.
        int16_t ring = static_cast<int16_t>(owner % kRingSize);
        if (ring == 0) ring = kRingSize;
        doc.ResultRingFirst = ring == kRingSize ? 1 : static_cast<int16_t>(ring + 1);
        doc.ResultRingLast = ring;
    }
    LeaveDocOrder(doc, no);
    record.Clear();
    // The allocation search never looks below FreeSearchFrom, so the freed number would otherwise
    // be passed over.
    if (no < doc.FreeSearchFrom) doc.FreeSearchFrom = no;
    return owner;
}

} // namespace resultdoc
