/*
 * Runs the point-by-point capture of a curve, from arming the command to closing the curve.
 * StartCurveMeasu arms through ArmCurveCommand and zeroes the open count; CalCurveMeasu then reads
 * that count as the number of the newest point. Count 1 pushes the element stack, later points
 * rewrite record 1, and a mode other than "InputPoint" flushes the queued rows and closes the
 * curve. Shape and rows hold millimetres, the stack element the working unit. TakeBackCurvePoint
 * corrects only the database side; the shape is cut to the count by the next PlacePoint or by the
 * closing step.
 */
#include "constructions/CurveCapture.h"
#include "programlines/CommandCodes.h"

#include <algorithm>

#include "commands/Arming.h"
#include "counters/CounterContext.h"
#include "kernel/ElemRecord.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/db/Database.h"
#include "platform/profile/Profile.h"

namespace codes = partprogram::codes;

namespace constructions {
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

constexpr int16_t kCurveLeast = 4;

// Output items a curve offers, and those whose state the start leaves alone.
constexpr const char* kCurveItems = "LC C W L S F P LS LL SC SS SL V CA WA PA VT";
constexpr const char* kCurveKeptItems = "D2 CA2 H E";

// Element-stack record 1 as the curve so far (lengths in the working unit).
void WriteCurveElement(kernel::ElemRecord& rec, const CurveShape& s, int32_t n, int16_t type,
                       float toMm, int16_t no) {
    rec.Type = "CU";
    // The divisor brings millimetres back to the working unit: with toMm 25.4 an edge at 50.8 is
    // stored as 2, with toMm 1 it stays 50.8.
    rec.V1 = s.MaxX / toMm;
    rec.V2 = s.MaxY / toMm;
    rec.V3 = s.MaxZ / toMm;
    rec.V4 = s.MinX / toMm;
    rec.V5 = s.MinY / toMm;
    rec.V6 = s.MinZ / toMm;
    rec.V7 = static_cast<float>(n);
    rec.V8 = static_cast<float>(type);
    rec.RingNo = no;
}

} // namespace

// --- the point rows ------------------------------------------------------------

int64_t CurvePointRows::DeleteCurve(int16_t no) {
    auto q = db_.Prepare("DELETE FROM SPLINE WHERE SegmentNo = ?1");
    q.Bind(1, static_cast<int64_t>(no)).Run();
    // Read straight after the delete, as a further statement on this connection would replace the
    // count of changed rows.
    return db_.Changes();
}

// db_ is bound as well, so deletes and reads still run as direct statements; memo_ changes the
// path of Append alone.
CurvePointRows::CurvePointRows(kernel::ElementMemory& memo) : db_(memo.db()), memo_(&memo) {}

void CurvePointRows::Append(int16_t no, const CurvePoint& p) {
    if (memo_) {
        memo_->QueueCurvePoint(no, p.X, p.Y, p.Z);
        return;
    }
    // The index on (SegmentNo, PointNo) makes the last number a lookup.
    auto last = db_.Prepare("SELECT COALESCE(MAX(PointNo), 0) FROM SPLINE WHERE SegmentNo = ?1");
    last.Bind(1, static_cast<int64_t>(no));
    // With rows 1 to 3 the new point gets 4; for a curve without rows COALESCE gives 0 and the
    // point gets 1. A number freed by DeleteLast is used again.
    const int64_t pointNo = last.Step() ? last.ColumnInt(0) + 1 : 1;
    auto insert = db_.Prepare("INSERT INTO SPLINE (SegmentNo, PointNo, PointX, PointY, PointZ) "
                              "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.Bind(1, static_cast<int64_t>(no))
        .Bind(2, pointNo)
        .Bind(3, p.X)
        .Bind(4, p.Y)
        .Bind(5, p.Z)
        .Run();
}

bool CurvePointRows::DeleteLast(int16_t no) {
    // Last means the highest rowid, the same order Read uses. For a curve without rows the
    // subquery is NULL, which equals no rowid, so nothing goes and the result is false.
    auto q = db_.Prepare("DELETE FROM SPLINE WHERE rowid = (SELECT rowid FROM SPLINE WHERE "
                         "SegmentNo = ?1 ORDER BY rowid DESC LIMIT 1)");
    q.Bind(1, static_cast<int64_t>(no)).Run();
    return db_.Changes() > 0;
}

std::vector<CurvePoint> CurvePointRows::Read(int16_t no) const {
    auto q = db_.Prepare(
        "SELECT PointX, PointY, PointZ FROM SPLINE WHERE SegmentNo = ?1 ORDER BY rowid");
    q.Bind(1, static_cast<int64_t>(no));
    std::vector<CurvePoint> pts;
    // A point that is not finite or lies beyond any stage position is left out.
    namespace b = platform::basic;
    while (q.Step()) {
        const auto x = b::CheckedFloat(q.ColumnDouble(0), b::kCoordinateRange);
        const auto y = b::CheckedFloat(q.ColumnDouble(1), b::kCoordinateRange);
        const auto z = b::CheckedFloat(q.ColumnDouble(2), b::kCoordinateRange);
        // One bad coordinate drops the whole point and the rest close up, so an index here need
        // not be PointNo - 1.
        if (x && y && z) pts.push_back({*x, *y, *z});
    }
    return pts;
}

// --- the shape -----------------------------------------------------------------

void CurveShape::ResetBox() {
    // The box starts inside out, maximum below minimum, so the first point sets both sides of each
    // axis, provided its coordinates lie within plus or minus 1000000.
    MaxX = MaxY = MaxZ = -1000000;
    MinX = MinY = MinZ = 1000000;
}

// Cutting to n before writing the last place lets a retaken point replace the old one: with 5
// points held and n = 4, the fifth is dropped and the fourth overwritten. An n below 1 counts as
// 1, so back() and front() always have a point.
void CurveShape::PlacePoint(int n, const CurvePoint& p) {
    Points.resize(static_cast<size_t>(std::max(n, 1)));
    Points.back() = p;
    // Strictly greater / smaller only, in the view's space (Y mirrored).
    if (p.X > MaxX) MaxX = p.X;
    // Raw Y values 10 and 30 enter as -10 and -30, giving MaxY -10 and MinY -30.
    if (-p.Y > MaxY) MaxY = -p.Y;
    if (p.Z > MaxZ) MaxZ = p.Z;
    if (p.X < MinX) MinX = p.X;
    if (-p.Y < MinY) MinY = -p.Y;
    if (p.Z < MinZ) MinZ = p.Z;
    // The extent is scanned afresh from the points held, with Y not negated, because MaxX to MinZ
    // still include points since dropped.
    CurvePoint lo = Points.front(), hi = Points.front();
    for (const CurvePoint& q : Points) {
        lo = {std::min(lo.X, q.X), std::min(lo.Y, q.Y), std::min(lo.Z, q.Z)};
        hi = {std::max(hi.X, q.X), std::max(hi.Y, q.Y), std::max(hi.Z, q.Z)};
    }
    LabelX = (lo.X + hi.X) / 2;
    LabelY = (lo.Y + hi.Y) / 2;
    LabelZ = (lo.Z + hi.Z) / 2;
}

std::array<float, 12> CurveValues(const CurveShape& s, int16_t curveType) {
    return {s.MaxX,
            s.MaxY,
            s.MaxZ,
            s.MinX,
            s.MinY,
            s.MinZ,
            static_cast<float>(s.Points.size()),
            static_cast<float>(curveType),
            0,
            0,
            0,
            0};
}

// --- the command ---------------------------------------------------------------

bool StartAllowed(CommandCycle& c) {
    if (!c.FinishRunning()) return true;
    c.Counters().prompt.Beep();
    return false;
}

bool ArmCurveCommand(CommandCycle& c, const CurveArming& a, int16_t HidePanel,
                     const std::function<void()>& afterCode) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    // Tested before anything is written, so a refused start leaves the state of the running
    // command as it was.
    if (!StartAllowed(c)) return false;
    st.CurMeasuCode = codes::kIdle; // the label write below reaches an idle dispatcher
    model.pnlNonLimitPointCountVisible = !a.fixedCount;
    model.pnlPointCountVisible = a.fixedCount;
    model.pnlPointCount = a.count;
    // Narrowed to 16 bits, so a count must stay within 32767; the open count of 500 does.
    ks.MeasuPtCount = static_cast<int16_t>(a.count);
    ks.MinPointCount = a.least;
    model.Panel3D12 = CommandName{CommandName::Literal, 0, a.name};
    st.Panel.Panel3D1 = std::to_string(a.count);
    st.KeypadEnabled = true;
    model.Command3D4Enabled = false;
    c.Changed();
    c.SetPointCountLabel(model.pnlPointCount);
    kernel::ClearMeasuChecks(ks, st.Panel);
    st.CurMeasuCode = a.code;
    if (afterCode) afterCode();
    commands::OfferItems(st, a.items, a.kept);
    // A key the file has lost offers the shipped setting.
    const std::string stored = kernel::StoredMeasuSetting(a.code, c.Counters().iniFile);
    kernel::ParseMeasuSetting(ks, st.Panel, stored, &c);
    c.Changed();
    // Shown last, once the items are offered and their stored ticks read.
    if (HidePanel == 0) c.Host().ShowMeasuPanel();
    return true;
}

void StartCurveMeasu(CommandCycle& c, int16_t& HidePanel) {
    const CurveArming a{std::string(codes::kCurveCapture),
                        false,
                        kOpenCount,
                        kCurveLeast,
                        "Curve",
                        kCurveItems,
                        kCurveKeptItems};
    // Makes the next capture begin at point 1, which is what pushes the stack and clears the old
    // rows. A refused start never gets to this callback, so the count of a capture still finishing
    // survives.
    ArmCurveCommand(c, a, HidePanel, [&c] { c.Model().pnlNonLimitPointCount = 0; });
}

bool CalCurveMeasu(CommandCycle& c, CurveShape& shape, CurveCaptureHost& host,
                   const std::string& mode) {
    auto& ks = c.Kernel();
    const int16_t no = CommandCycle::RingSlot(c.Get_MeasuNo());
    c.State().MeasuRingNo = no;
    const int32_t n = c.Model().pnlNonLimitPointCount;
    // Points live at 1..1000 of the point buffer; a count outside it has
    // no point to add.
    if (n < 1 || n >= kernel::kPointBufLast) return false;
    const float toMm = ks.WorkUnitIsInch() ? kMmPerInch : 1.0f;
    const int16_t type = host.CurveInterpolation();
    // From point 2 on, record 1 is rewritten in place, so a curve of many points does not push one
    // entry per point.
    if (n == 1) {
        host.BeginCurveRecord(no);
        kernel::PushElemStack(ks);
    }
    shape.No = no;
    // Without a database the capture goes on in the shape, the 3-D view and the stack; only the
    // rows are skipped.
    kernel::ElementMemory* memo = host.Memory();

    if (mode == "InputPoint") {
        if (n == 1) {
            // A curve of the same number from before leaves no row behind.
            if (memo) CurvePointRows(memo->db()).DeleteCurve(no);
            shape.Points.clear();
            shape.ResetBox();
        }
        const kernel::ElemRecord& taken = ks.PointBuf[static_cast<size_t>(n)];
        // The point buffer is in the working unit: 2 inches become 50.8 mm here.
        const CurvePoint p{taken.V1 * toMm, taken.V2 * toMm, taken.V3 * toMm};
        shape.PlacePoint(n, p);
        host.ShowCurveRecord(shape, nullptr);
        // Queued: the points of one capture reach the file together.
        if (memo) CurvePointRows(*memo).Append(no, p);
        WriteCurveElement(ks.ElemStack[1], shape, n, type, toMm, no);
        c.Host().RecordLearnStep();
        return true;
    }

    // The end: the curve keeps the points taken, those given back dropped,
    // and its queued rows are written.
    if (memo) memo->Flush();
    // Taking back a point does not touch the shape: after 6 points and one taken back, n is 5 and
    // the sixth is cut here. The box keeps the width it had.
    if (static_cast<int32_t>(shape.Points.size()) > n) shape.Points.resize(static_cast<size_t>(n));
    WriteCurveElement(ks.ElemStack[1], shape, n, type, toMm, no);
    std::array<float, 12> values = CurveValues(shape, type);
    // The resize above only shortens, so a list with fewer than n points would otherwise give a
    // count different from the one in record 1.
    values[6] = static_cast<float>(n);
    c.Host().RecordLearnStep();
    host.ShowCurveRecord(shape, &values);
    return true;
}

void TakeBackCurvePoint(CommandCycle& c, CurveCaptureHost& host) {
    // The same slot calculation as in CalCurveMeasu, so both address the same curve number.
    const int16_t no = CommandCycle::RingSlot(c.Get_MeasuNo());
    kernel::ElementMemory* memo = host.Memory();
    if (!memo) return;
    // Only a stored curve's point count goes down: another element stored
    // under the number keeps its values.
    if (auto row = memo->Read(no); row && row->Symbol == "CU" && row->D[6] >= 1) {
        // D[6] is the seventh value, the point count. The test for at least 1 above keeps it from
        // going negative.
        row->D[6] -= 1;
        memo->Write(*row);
    }
    // Independent of the count above: the row goes even if no "CU" element is stored yet, and the
    // view is told only when a row was really deleted.
    if (CurvePointRows(memo->db()).DeleteLast(no)) host.CurvePointTakenBack(no);
}

} // namespace constructions
