#pragma once
// Element memory: elements kept under a number (1..1000) in the element
// database "Elemmemo.db" of the program folder, and the work coordinate
// system kept as six reserved elements 990..995. Lengths in the file are
// always millimetres; the stack holds the working unit.
//
// Table "ELEMMEMO": ADDRESSNO (16-bit element number), NAME, Symbol (type
// code, "" for an empty row), D1..D12 (the values V1..V12 as 32-bit floats).
// Table "SPLINE": SegmentNo, PointNo, PointX, PointY, PointZ (curve points).
// Rows 1..1000 exist from the start; writers update them in place.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kernel/ElemRecord.h"
#include "platform/db/Database.h"
#include "programlines/ReEditLine.h"

namespace kernel {

struct KernelState;

// The element numbers, as the program files name them.
constexpr int16_t kElemMemoFirst = partprogram::kStoredElementFirst;
constexpr int16_t kElemMemoLast = partprogram::kStoredElementLast;
constexpr int16_t kElemMemoAutoView = 900; // record 1 kept at every load of the measuring window
constexpr int16_t kWcsMemoFirst = 990;     // 990..995: the work coordinate system
constexpr int16_t kWcsMemoLast = 995;

struct ElemMemoRecord {
    int16_t ADDRESSNO = 0;
    std::string NAME;
    std::string Symbol;
    std::array<float, 12> D{}; // D1..D12 at [0]..[11], millimetres
};

// The open element database. Opening sets aside a file that cannot be one
// (empty, cut short, damaged, without a table or field: platform::db::
// Database::OpenOwn), creates the file with both tables and rows 1..1000 when it is
// missing, and adds any of rows 1..1000 that a damaged or older file lacks.
class ElementMemory {
public:
    static std::filesystem::path DefaultFile(); // ProgramFolder() / "Elemmemo.db"
    explicit ElementMemory(const std::filesystem::path& file = DefaultFile());
    // Writes what is still queued.
    ~ElementMemory();
    ElementMemory(const ElementMemory&) = delete;
    ElementMemory& operator=(const ElementMemory&) = delete;

    // The row of number `no`; nullopt when there is none.
    std::optional<ElemMemoRecord> Read(int16_t no);
    // Updates Symbol and D1..D12 of row `rec.ADDRESSNO` (NAME is left alone).
    // Returns false, changing nothing, when no row carries the number.
    bool Write(const ElemMemoRecord& rec);

    // Rows written in runs (a drawing's elements, a curve's points) are
    // queued and written together in one transaction: when the run ends
    // (Flush), when kQueueRows rows wait, when anything else reads or
    // writes the file (every use of db() writes the queue first), and when
    // the memory closes. `OnQueued` runs when the first row of a queue
    // waits, so that the owner can write it once the operator's action is
    // done.
    static constexpr size_t kQueueRows = 4096;
    // As Write, queued; a number without a row is left out when written.
    void QueueWrite(const ElemMemoRecord& rec);
    // Appends a point after the last one of curve `no` (table SPLINE), queued;
    // returns its point number.
    int64_t QueueCurvePoint(int16_t no, double x, double y, double z);
    // Writes the queue in one transaction. Throws DbError (the queue is then
    // dropped, the file as before it).
    void Flush();
    size_t Queued() const { return points_.size() + rows_.size(); }
    std::function<void()> OnQueued;

    platform::db::Database& db() {
        Flush();
        return db_;
    }

private:
    struct QueuedPoint {
        int16_t no;
        int64_t pointNo;
        double x, y, z;
    };
    void Queue();
    platform::db::Database db_;
    std::vector<QueuedPoint> points_;
    std::vector<ElemMemoRecord> rows_;
};

// Element number typed in the measuring window: the blank-trimmed text must
// be a whole decimal number 1..1000. nullopt otherwise.
std::optional<int16_t> ParseElemMemoNo(const std::string& text);

// The record as the file holds it: lengths (V1..V3 and the length fields of
// the type, a curve's V4..V6 included) times 25.4 when the working unit is
// inches, everything else as it is.
ElemMemoRecord ElemToMemoRecord(const KernelState& ks, const ElemRecord& rec, int16_t no);
// The reverse: a stored row as an element in the working unit. RingNo is 0.
ElemRecord MemoRecordToElem(const KernelState& ks, const ElemMemoRecord& row);

// What the writers need of the windows around them (measuring window, part
// program recorder, 3-D and DXF views); the application implements it.
class ElemMemoHost {
public:
    virtual ~ElemMemoHost() = default;
    // The measuring window's element-number box txtMNo.
    virtual std::string MNoText() = 0;
    virtual void SetMNoText(const std::string& text) = 0;
    // Status "RUN_V" shows teaching; adds one line to the taught steps.
    virtual bool Teaching() = 0;
    virtual void AddTeachStep(const std::string& line) = 0;
    // Builds the element's mesh in the 3-D view from D1..D12 (millimetres);
    // a measured plane's `face` (ElemRecord::Face) is drawn in place of the
    // rectangle D1..D12 describe.
    virtual void DrawElemByKind(const std::string& type, int16_t no, const std::array<float, 12>& d,
                                const std::optional<std::array<float, 12>>& face) = 0;
    // After the coordinate system is stored: converts the views to work
    // coordinates when `refreshViews`, redraws a loaded drawing and, while a
    // part program runs, marks the step done.
    virtual void AfterCoordSaved(bool refreshViews) = 0;
};

// How a store of the newest element ended: stored under `no`; refused, the
// number not a whole number 1..1000; or the database failed (its code and
// text), the row left as it was. The caller tells the operator.
struct MemoStore {
    enum class End { Stored, BadNumber, DbError };
    End end = End::Stored;
    int16_t no = 0;
    int dbCode = 0;
    std::string dbText;
    bool Stored() const { return end == End::Stored; }
};

// Stores element-stack record 1 under the number in txtMNo. `noTeach` 0 lets
// the store add the step "MEMO n" while teaching, 1 suppresses it; a refused
// number adds none and writes nothing.
MemoStore SaveElemToMemo(KernelState& ks, ElementMemory& memo, ElemMemoHost& host, int16_t noTeach);

// Stores the work coordinate system as rows 990..995, all in one transaction:
// on failure no row changes and false is returned (the caller tells the
// operator). `flag` 0 refreshes the views. txtMNo shows 995 afterwards.
// Returns true when the rows were written.
bool SaveCoordToMemo(KernelState& ks, ElementMemory& memo, ElemMemoHost& host, int16_t& flag);

} // namespace kernel
