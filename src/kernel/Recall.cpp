#include "kernel/Recall.h"

#include <cfloat>
#include <cmath>
#include <exception>

#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace kernel {

namespace {

constexpr int kGraphElemLast = 2000;

// The buffer position of the next point: MeasuPtCount - remaining + 1.
int NextBufPos(KernelState& ks, RecallHost& host) {
    const int p = ks.MeasuPtCount - host.RemainingCount() + 1;
    if (p < 0 || p > kPointBufLast) throw SubscriptError("point buffer index");
    return p;
}

void CopyElem(ElemRecord& to, const ElemRecord& from) {
    // Everything but the measure number, which stays as the buffer had it.
    const int16_t ring = to.RingNo;
    to = from;
    to.RingNo = ring;
}

const ElemRecord& StackRecord(const KernelState& ks, int n) {
    if (n < 0 || n > kElemStackLast) throw SubscriptError("element stack index");
    return ks.ElemStack[n];
}

void AddRecallNo(KernelState& ks, int16_t no) {
    if (ks.RecallCount + 1 > kRecallListLast) throw SubscriptError("recall list index");
    ++ks.RecallCount;
    ks.RecallNoList[ks.RecallCount] = no;
}

// A typed value stored as a 32-bit float; beyond its range the runtime
// reports an overflow.
// A dialog's number that no float or 16-bit number can be refuses the
// recall (as an overflow, which ends it without a value taken).
float Checked(std::optional<float> v) {
    if (!v) throw platform::basic::OverflowError();
    return *v;
}

int16_t WholeOf(const std::string& text) {
    const auto v = platform::basic::ValChecked(text);
    const auto n = v ? platform::basic::CheckedInt16(*v) : std::nullopt;
    if (!n) throw platform::basic::OverflowError();
    return *n;
}

// Lengths from millimetre sources follow the display unit, except on the
// motorised stage, which always works in millimetres.
void ToWorkingUnit(KernelState& ks, int p) {
    if (ks.LinearCard != "O") BufElemToInch(ks, static_cast<int16_t>(p));
}

} // namespace

int StackHeld(const KernelState& ks) {
    int n = 0;
    while (n < kElemStackLast && !ks.ElemStack[static_cast<size_t>(n + 1)].Type.empty())
        ++n;
    return n;
}

RecallEnd RecallElement(KernelState& ks, RecallHost& host, int16_t& mode) {
    host.ClearProbeTouched();
    try {
        switch (mode) {
        case 1: {
            const int p = NextBufPos(ks, host);
            if (host.DialogFromMemory()) {
                ElemRecord e;
                e.Type = host.DialogTypeText();
                const auto texts = host.DialogValueTexts();
                for (int i = 0; i < 12; ++i)
                    e.V(i + 1) = Checked(platform::basic::ValCheckedFloat(texts[i]));
                CopyElem(ks.PointBuf[p], e);
                AddRecallNo(ks, WholeOf(host.DialogElemNoText()));
                ToWorkingUnit(ks, p);
            } else {
                const int16_t n = WholeOf(host.DialogStackNoText());
                CopyElem(ks.PointBuf[p], StackRecord(ks, n));
                AddRecallNo(ks, n);
            }
            break;
        }
        case 2: {
            if (ks.ElemStack[1].Type.empty()) return RecallEnd::StackEmpty;
            const int p = NextBufPos(ks, host);
            CopyElem(ks.PointBuf[p], ks.ElemStack[1]);
            break;
        }
        case 3: {
            // Position MeasuPtCount - r + 1 gets stack record r: the older
            // elements fill the earlier positions, the newest the last.
            for (int r = host.RemainingCount(); r > 0; --r) {
                // The record about to be copied must hold an element, not
                // only the newest one: a blank record would reach the
                // construction as a point at the machine origin.
                if (StackRecord(ks, r).Type.empty()) {
                    ks.RecallFromStack = false;
                    return RecallEnd::StackEmpty;
                }
                ks.RecallFromStack = true;
                const int p = ks.MeasuPtCount - r + 1;
                if (p < 0 || p > kPointBufLast) throw SubscriptError("point buffer index");
                CopyElem(ks.PointBuf[p], ks.ElemStack[r]);
                host.SetRemainingCount(static_cast<int16_t>(r - 1)); // may run the finish
            }
            ks.RecallFromStack = false;
            break;
        }
        case 4: {
            const int16_t e = host.SelectedGraphElem();
            if (e < 0 || e > kGraphElemLast) throw SubscriptError("graph element index");
            int16_t kind = 0;
            std::array<float, 12> values{};
            if (!host.GraphElem(e, kind, values)) throw SubscriptError("graph element index");
            const int p = NextBufPos(ks, host);
            ElemRecord rec;
            rec.Type = ElemTypeOfKind(kind);
            for (int i = 0; i < 12; ++i)
                rec.V(i + 1) = values[i];
            CopyElem(ks.PointBuf[p], rec);
            AddRecallNo(ks, e);
            ToWorkingUnit(ks, p);
            break;
        }
        default:
            break;
        }
        if (mode != 3) {
            const int16_t r = host.RemainingCount();
            if (r > 0) host.SetRemainingCount(static_cast<int16_t>(r - 1)); // may run the finish
        }
        host.ReDrawDx7();
        return RecallEnd::Done;
    } catch (const std::exception&) {
        ks.RecallFromStack = false;
        host.UnloadRecallDialog();
        return RecallEnd::Failed;
    }
}

} // namespace kernel
