#pragma once
// The result document: one block of text per measurement, found through the
// measurement's slot in the 500-slot ring, plus text-only blocks for lines
// that belong to no measurement (coordinate-system commands, probe settings
// before the first measurement of a document). Widget-free: the result
// window is told of every change through ResultWindowLink.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace resultdoc {

inline constexpr int16_t kTextOnlyOwner = 9999; // OwnerSlot of a text-only block
inline constexpr int kRingSize = 500;           // measurement ring slots 1..500
inline constexpr int kLastSlot = 2000;          // replays of key-in steps use 501..2000
inline constexpr char kSectionMarker[] = "###"; // where the detail section stands

struct ResultPoint {
    float X = 0, Y = 0, Z = 0;
};

// One block of the document. Index 0 of Lines and Pts stays empty so that
// line n is Lines[n] and point n is Pts[n].
struct ResultRecord {
    int16_t OwnerSlot =
        0; // ring slot 1..500 (or the replay's slot), 9999 text-only, 0 removed/empty
    int16_t ElemKind = 0; // 1 PT 2 LI 3 PL 4 CI 5 SP 6 CY 7 CO 8 EL 9 CU 10 AR
    std::string Name;
    std::string Heading;
    int16_t LineCount = 0;
    std::vector<std::string> Lines = std::vector<std::string>(1);
    std::string DetailText; // lines ended by CR LF
    int16_t DetailKind = 0; // 1 plain items, 2 tolerance table (TAB columns), 0 none
    int16_t PtCount = 0;
    std::vector<ResultPoint> Pts = std::vector<ResultPoint>(1);
    int16_t ProbeFlag = 0;        // -1: points taken with the touch probe
    std::vector<float> RefValues; // index 1..2 (line, ellipse) or 1..3 (plane); index 0 unused

    // A block that holds anything: its number must not be handed out again.
    bool Live() const;
    // The last line to show: LineCount, no further than Lines reaches.
    int16_t LastLine() const {
        return std::min<int16_t>(LineCount, static_cast<int16_t>(Lines.size() - 1));
    }
    // Empties every field, as the ring-wrap removal leaves it.
    void Clear() { *this = ResultRecord{}; }
};

// The pieces of a block's detail text: DetailItemCount = CR count + 1 (0 for
// an empty text), DetailItems[1 .. count-1] the lines, DetailItems[count]
// always empty; for a tolerance table DetailCells[k][1..6] the TAB columns of
// line k without their surrounding blanks.
struct DetailSplit {
    int16_t DetailItemCount = 0;
    std::vector<std::string> DetailItems;
    std::vector<std::array<std::string, 7>> DetailCells;

    int16_t LineTotal() const { return DetailItemCount > 0 ? DetailItemCount - 1 : 0; }
    // Item i as a grid cell shows it: the line, or for a tolerance table its
    // first column; empty beyond the lines.
    std::string GridItem(int i, int16_t detailKind) const;
};

// `crOnly`: lines separated by CR alone (as a result file joins them), so
// the character after a CR is kept.
DetailSplit SplitDetailText(const ResultRecord& record, bool crOnly = false);

// Walks lines 1..LastLine() of a block: a text line goes to `onText`, a
// section marker to `onDetail` with the block's detail split, which is
// worked out at the first marker (`first` is true there) and kept for the
// markers after it.
void ForEachRecordLine(const ResultRecord& record,
                       const std::function<void(const std::string& line)>& onText,
                       const std::function<void(const DetailSplit& detail, bool first)>& onDetail);

// What the result window does with each change of the document.
class ResultWindowLink {
public:
    virtual ~ResultWindowLink() = default;
    // pos 0: record `no` was just created; pos > 0: line `pos` was appended.
    virtual void AddMeasuDataN(int16_t no, int16_t pos) = 0;
};

// Plays a wave file without waiting for it (a new sound cuts the old one off).
class ResultSound {
public:
    virtual ~ResultSound() = default;
    virtual void PlayAsync(const std::filesystem::path& waveFile) = 0;
};

// The three view types of the result text.
enum ResultView : int16_t { ViewTolOff = 1, ViewSimple = 2, ViewTolOn = 3 };

// The document and its numbering, one instance per program (owned by the
// application, passed by reference).
struct ResultDocState {
    // Index 0 exists and stays empty; a block's record number is its index.
    std::vector<ResultRecord> ResultRecords = std::vector<ResultRecord>(2);
    // Record number of each slot: 1..500 the ring, 0 the newest text-only
    // block, 501..2000 key-in replays; 0 = no record.
    std::array<int16_t, kLastSlot + 1> ResultTextNos{};
    int16_t CurResultTextNo = 0;
    int16_t MeasuRingNo = 0;
    int16_t ResultRingFirst = 0; // 0 until the ring wraps
    int16_t ResultRingLast = 0;
    int16_t ResultViewType = ViewTolOff;
    int16_t plModified = 0; // -1 while changes are unsaved
    // Counts the report's additions (blocks and lines), so that a file read
    // while the event loop turns can tell whether a measurement came in.
    uint32_t ReportedAdditions = 0;
    // Blocks 1..ReadRecordCount came from a result file: their element
    // numbers are their record numbers.
    int16_t ReadRecordCount = 0;

    // Records in the order they entered the document; a number taken again
    // after the ring wrap moves to the end with its new measurement.
    std::vector<int16_t> DocOrder;
    // For record r and view k (1..3): the number of lines records up to and
    // including r take in view k, in document order. Row 0 is 0.
    std::vector<std::array<int32_t, 4>> ResultLinePos = std::vector<std::array<int32_t, 4>>(2);
    // Kept with DocOrder and ResultLinePos so that a block or line added to
    // the document costs the same at any size: the place of each record in
    // DocOrder (-1 when it has none) and the lines each record takes in each
    // view. Rebuilt by RecountResultLines.
    std::vector<int32_t> OrderIndex;
    std::vector<std::array<int32_t, 4>> RecordLines;
    // DocOrder's length when the kept tables last followed it: a different
    // length means DocOrder was changed directly and the tables are rebuilt.
    size_t KeptOrderSize = 0;
    // Every number below this one was held or in use when last looked at:
    // the allocation starts its search here. SlotsSeen is the slot table as
    // the last allocation left it: a number a slot has let go since then may
    // be free again.
    int32_t FreeSearchFrom = 1;
    std::array<int16_t, kLastSlot + 1> SlotsSeen{};
    // 0..2 the line totals of the three views, 3 the top record, 4 its top line.
    std::array<int32_t, 5> ResultLineTotals{0, 0, 0, 1, 1};

    std::string IniFileName = "Tav25D.INI";

    // A new, empty document (records 0..1, scroll position record 1, line 1):
    // the slots lose their records with it.
    void NewDocument();
    int16_t HighestRecord() const { return static_cast<int16_t>(ResultRecords.size() - 1); }
    ResultRecord& Record(int no); // subscript-out-of-range error when no is no record
    const ResultRecord& Record(int no) const;
};

// The writers of record numbers and lines.
namespace TextDecaler {

// Gives `slot` (0..2000) the smallest record number that no slot holds and
// whose block holds nothing, growing ResultRecords to reach it.
void AllocResultTextNo(ResultDocState& doc, int16_t slot);

// Appends `text` as the next line of record `no`; no = 0 first creates a
// text-only block for slot 0 and makes it current. flag 1 plays the result
// sound ([SYSTEM] SoundFileName) when its file exists.
void AddResultText(ResultDocState& doc, ResultWindowLink* window, int16_t no,
                   const std::string& text, const int16_t& flag, ResultSound* sound = nullptr);

// Tells the window of a block or line added to record `no`; with the window
// unloaded the document takes it alone and the window shows it when it opens.
void MeasuDataAdded(ResultDocState& doc, ResultWindowLink* window, int16_t no, int16_t position);

} // namespace TextDecaler

// ---------------------------------------------------------------- line bookkeeping

// Rows of the detail section that view `view` shows for one marker line.
int32_t DetailRowCount(const DetailSplit& split, int16_t detailKind, int16_t view);
// Lines a block takes in view `view`: its title, its text lines (not in
// "Simple Type") and its detail rows at each marker. A block whose OwnerSlot
// is below 1 is not shown and takes none.
int32_t RecordLineCount(const ResultRecord& record, int16_t view);
// The same for views 1..3 at once (index 0 unused).
std::array<int32_t, 4> RecordLineCounts(const ResultRecord& record);
// Rebuilds ResultLinePos, the kept counts and the totals 0..2 from DocOrder.
void RecountResultLines(ResultDocState& doc);
// Counts record `no` afresh after its lines changed: its own counts, its
// place's line positions, those of the records after it and the totals.
void RecountRecord(ResultDocState& doc, int16_t no);
// Place of record `no` in DocOrder, -1 when it is not in the document.
int32_t DocOrderIndex(const ResultDocState& doc, int16_t no);
// Puts record `no` at the end of the document order unless it is there.
void EnterDocOrder(ResultDocState& doc, int16_t no);
// Takes record `no` out of the document order; the records after it move up.
void LeaveDocOrder(ResultDocState& doc, int16_t no);
// A line or block the report added to record `no` (pos 0: the block, pos >
// 0: its line pos): the document holds it, counts its lines and is marked
// changed, whether a window shows it or not.
void NoteMeasuData(ResultDocState& doc, int16_t no, int16_t pos = -1);
// Line v (1-based, view `view`) as (record, line of that record); record 0
// when v lies beyond the document.
std::pair<int16_t, int32_t> RecordOfLine(const ResultDocState& doc, int16_t view, int32_t v);

// The ring-wrap removal of the oldest measurement's block `no`: its slot
// loses the number, the ring marks follow the slot, the block is emptied and
// leaves the document order, so that the number serves the new measurement.
// Returns the slot the block belonged to.
int16_t RemoveRingRecord(ResultDocState& doc, int16_t no);

} // namespace resultdoc
