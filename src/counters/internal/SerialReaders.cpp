#include "counters/internal/SerialReaders.h"

#include "counters/BoxRecords.h"
#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "platform/basic/Basic.h"

#include <cmath>

namespace counters::internal {
namespace b = platform::basic;
namespace box = counters::box;

namespace {

CommPort& Port(CounterState& cs, int n) {
    return n == 2 ? cs.Comm2 : n == 3 ? cs.Comm3 : cs.Comm1;
}

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

Position Last(const CounterState& cs) {
    return {cs.LastScaleX, cs.LastScaleY, cs.LastScaleZ};
}
void KeepLast(CounterState& cs, const Position& p) {
    cs.LastScaleX = p.x, cs.LastScaleY = p.y, cs.LastScaleZ = p.z;
    ++cs.BoxRecordCount;
}

void SendRequest(CounterContext& ctx) {
    ctx.cs.Comm1.Output(Bytes(ctx.cs.CounterRequest));
    ctx.cs.CounterRequestTime = static_cast<float>(ctx.Clock());
}

// A box that has stayed silent longer than TIMER_LIMIT is reopened and asked
// again (the clock restarts at midnight; a wrapped difference counts on).
void SilenceCheck(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    double since = ctx.Clock() - cs.CounterRequestTime;
    if (since < 0) since += 86400;
    if (since <= cs.TIMER_LIMIT) return;
    cs.SerialInBuf.clear();
    if (cs.Comm1.PortOpen) cs.Comm1.Close();
    cs.Comm1.Open();
    SendRequest(ctx);
}

// The boxes that answer only when asked (C, F, H, L, M): a request or an
// answer lost or damaged on the line would stop them for good, so a box
// without a whole record for TIMER_LIMIT seconds is asked again and the
// broken text dropped.
void Ask(CounterContext& ctx, CommPort& port, const std::string& request) {
    port.Output(request);
    ctx.cs.CounterRequestTime = static_cast<float>(ctx.Clock());
}
void Repoll(CounterContext& ctx, CommPort& port, const std::string& request) {
    CounterState& cs = ctx.cs;
    double since = ctx.Clock() - cs.CounterRequestTime;
    if (since < 0) since += 86400;
    if (since <= cs.TIMER_LIMIT) return;
    cs.SerialInBuf.clear();
    Ask(ctx, port, request);
}
void SilenceCheckM(CounterContext& ctx) {
    Repoll(ctx, ctx.cs.Comm1, Bytes(ctx.cs.MRequest));
}

// Dropped records and noise are counted; true when anything was dropped.
bool Count(CounterState& cs, int dropped) {
    cs.BoxRecordsDropped += static_cast<uint32_t>(std::max(dropped, 0));
    return dropped > 0;
}

// A record taken from SerialInBuf; `damaged` when anything was dropped.
struct Taken {
    bool got = false, damaged = false;
    box::Decoded d;
    std::string record;
};

// The next good record waiting. Where records are taken one per reading
// (`keepRecent`) those behind it are kept, a few at the most.
Taken NextWaiting(CounterState& cs, const box::RecordLayout& layout, bool keepRecent) {
    Taken t;
    int dropped = 0;
    t.got = NextRecord(cs.SerialInBuf, layout, t.d, t.record, dropped);
    if (keepRecent) KeepRecent(cs.SerialInBuf, layout, dropped);
    t.damaged = Count(cs, dropped);
    return t;
}

// All whole records waiting: the last good one counts (a touch mark on any).
Taken LatestRecord(CounterState& cs, const box::RecordLayout& layout) {
    Taken t;
    int n = 0;
    bool touch = false;
    box::Decoded one;
    std::string rec;
    while (NextRecord(cs.SerialInBuf, layout, one, rec, n)) {
        t.got = true;
        touch = touch || one.touch;
        t.d = one, t.record = rec;
    }
    t.d.touch = touch;
    t.damaged = Count(cs, n);
    return t;
}

// A box without a good record this time: asked again at once when its
// answer came damaged, otherwise once it has been silent too long.
void AskAgain(CounterContext& ctx, CommPort& port, const std::string& request, bool damaged) {
    if (damaged)
        Ask(ctx, port, request);
    else
        Repoll(ctx, port, request);
}

Position Decoded3(const box::Decoded& d) {
    return {static_cast<float>(d.v[0]), static_cast<float>(d.v[1]), static_cast<float>(d.v[2])};
}

SourceReading ReadC(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    std::array<int32_t, 3> counts = LastCounts(cs);
    if (cs.CBoxAxis != 1 && cs.CBoxAxis != 2) return SourceReading::Counted(counts);
    // The axis not answered now keeps its last count.
    counts[0] = b::CLng(cs.LastScaleX);
    counts[1] = b::CLng(cs.LastScaleY);
    const std::string same = cs.CBoxAxis == 1 ? "1\r\n" : "2\r\n";
    if (!cs.SerialInBuf.empty() && cs.SerialInBuf[0] == '9' && cs.SerialInBuf.size() >= 4) {
        Ask(ctx, cs.Comm1, same);
        cs.SerialInBuf.clear();
        return SourceReading::Counted(counts);
    }
    box::LayoutKeys keys = KeysOf(cs);
    const box::RecordLayout layout = box::LayoutFor("C", box::RecordKind::Reading, keys);
    keys.axis = 3 - cs.CBoxAxis;
    const box::RecordLayout other = box::LayoutFor("C", box::RecordKind::Reading, keys);
    box::RecordLayout either = layout;
    either.forms.insert(either.forms.end(), other.forms.begin(), other.forms.end());
    box::Decoded d;
    std::string rec;
    int dropped = 0;
    bool got = false;
    while (!got && box::CutRecord(cs.SerialInBuf, either, rec, dropped)) {
        // A whole reply of the other axis answers an earlier request: it is
        // passed over, and the answer to ours is still coming.
        if (!box::MatchRecord(layout, rec)) continue;
        got = box::DecodeRecord(layout, rec, d);
        if (!got) ++dropped;
    }
    const bool damaged = Count(cs, dropped);
    if (!got) {
        AskAgain(ctx, cs.Comm1, same, damaged);
        return SourceReading::Counted(counts);
    }
    cs.Comm1.Input(); // dropped
    const int32_t count = box::ToCount(d.v[0]);
    ++cs.BoxRecordCount;
    if (cs.CBoxAxis == 1) {
        counts[0] = count, cs.LastScaleX = static_cast<float>(count);
        cs.CBoxAxis = 2;
        Ask(ctx, cs.Comm1, "2\r\n");
    } else {
        counts[1] = count, cs.LastScaleY = static_cast<float>(count);
        cs.CBoxAxis = 1;
        Ask(ctx, cs.Comm1, "1\r\n");
    }
    cs.SerialInBuf.clear();
    SourceReading r = SourceReading::Counted(counts);
    r.touchMark = d.touch;
    return r;
}

SourceReading ReadL(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    const Taken t = NextWaiting(cs, LayoutOf(cs, box::RecordKind::Reading), false);
    const box::Decoded& d = t.d;
    std::array<int32_t, 3> counts = LastCounts(cs);
    if (!t.got) {
        counts[0] = b::CLng(cs.LastScaleX);
        counts[1] = b::CLng(cs.LastScaleY);
        AskAgain(ctx, cs.Comm1, "P\r\n", t.damaged);
        return SourceReading::Counted(counts);
    }
    cs.Comm1.Input(); // dropped
    counts[0] = box::ToCount(d.v[0]);
    cs.LastScaleX = static_cast<float>(counts[0]);
    counts[1] = box::ToCount(d.v[1]);
    cs.LastScaleY = static_cast<float>(counts[1]);
    ++cs.BoxRecordCount;
    cs.SerialInBuf.clear();
    cs.Comm1.Discard();
    Ask(ctx, cs.Comm1, "P\r\n");
    SourceReading r = SourceReading::Counted(counts);
    r.touchMark = d.touch;
    return r;
}

SourceReading ReadF(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    if (cs.FBoxMode != 2 || !cs.Comm1.PortOpen) return {};
    const int type = cs.CounterType;
    if (type < 1 || type > 3) return {};
    const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
    const size_t n = layout.LongestContent() + layout.endings.front().size();
    const std::string request = type == 3 ? "QXYZ\r\n" : "QXY\r\n";
    auto last = [&] {
        Position p = Last(cs);
        if (type == 2) p.z = 0;
        return SourceReading::Valued(p);
    };
    if (cs.Comm1.InBufferCount() == 0) {
        cs.ScaleRecordText.clear();
        Repoll(ctx, cs.Comm1, request);
        return last();
    }
    // The rest of the record is waited for, but not for ever: a record that
    // does not complete in time leaves the last values.
    WaitForBytes(ctx, 1, static_cast<int32_t>(n));
    cs.SerialInBuf += cs.Comm1.Input();
    box::Decoded d;
    std::string rec;
    int dropped = 0;
    const bool got = NextRecord(cs.SerialInBuf, layout, d, rec, dropped);
    if (!got && !cs.SerialInBuf.empty()) ++dropped;
    const bool damaged = Count(cs, dropped);
    if (!got) {
        // Not whole within the wait, or damaged: dropped (the rest of a
        // part, if it comes, ends at its line end and is dropped as well),
        // and the box asked again.
        cs.SerialInBuf.clear();
        cs.ScaleRecordText.clear();
        AskAgain(ctx, cs.Comm1, request, damaged);
        return last();
    }
    cs.SerialInBuf.clear();
    Position p = Decoded3(d);
    cs.LastScaleX = p.x, cs.LastScaleY = p.y;
    ++cs.BoxRecordCount;
    if (type == 1) {
        cs.ScaleRecordText.clear();
        Ask(ctx, cs.Comm1, request);
        p.z = cs.LastScaleZ;
        if (cs.NumAxis == 3 && cs.Comm2.PortOpen) {
            const box::RecordLayout zl = LayoutOf(cs, box::RecordKind::ZLine);
            if (WaitForBytes(ctx, 2, 12)) {
                std::string text = cs.Comm2.Input(), zrec;
                box::Decoded zd;
                int zdropped = 0;
                if (NextRecord(text, zl, zd, zrec, zdropped)) {
                    p.z = static_cast<float>(zd.v[2]);
                    cs.LastScaleZ = p.z;
                }
                Count(cs, zdropped);
            }
            cs.Comm2.Output("QZ\r\n");
        }
    } else {
        cs.ScaleRecordText = rec;
        if (type == 2) p.z = 0;
        cs.LastScaleZ = p.z;
        Ask(ctx, cs.Comm1, request);
    }
    return SourceReading::Valued(p);
}

SourceReading ReadH(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    // One record per reading: a second one waits for the next.
    const Taken t = NextWaiting(cs, LayoutOf(cs, box::RecordKind::Reading), true);
    if (!t.got) {
        cs.ScaleRecordText.clear();
        AskAgain(ctx, cs.Comm1, Bytes(cs.HRequest), t.damaged);
        return SourceReading::Valued(Last(cs));
    }
    cs.ScaleRecordText = t.record;
    Ask(ctx, cs.Comm1, Bytes(cs.HRequest));
    Position p = Decoded3(t.d);
    if (cs.ComInStriLeng < 26) p.z = 0;
    KeepLast(cs, p);
    return SourceReading::Valued(p);
}

SourceReading ReadI(CounterContext& ctx, ReadMode mode) {
    CounterState& cs = ctx.cs;
    if (!cs.Comm1.PortOpen) return {};
    if (mode != ReadMode::Current) return SourceReading::Valued(Last(cs));
    cs.SerialInBuf += cs.Comm1.Input();
    cs.Comm1.Output("R");
    bool decoded = false;
    int dropped = 0;
    std::string packet;
    Position p;
    // Packets are cut at their mark and checked: noise and damaged packets
    // are dropped, and of two packets the later one counts; a partial one
    // waits for its rest.
    while (box::CutPacket(cs.SerialInBuf, packet, dropped)) {
        cs.ScaleRecordText = box::DecodeCounterPacket(packet);
        double x, y, z;
        box::PacketValues(packet, x, y, z);
        p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        KeepLast(cs, p);
        decoded = true;
    }
    Count(cs, dropped);
    if (!decoded) {
        cs.ScaleRecordText.clear();
        p = Last(cs);
    }
    if (cs.NumAxis == 2) {
        p.y = p.z, cs.LastScaleY = p.z,
        p.z = 0; // a two-axis box sends its second axis in the Z place
    }
    if (cs.UseZMuxIn == 1 || cs.UseZMuxIn == 2) p.z = ReadSerialZ(ctx, cs.UseZMuxIn);
    return SourceReading::Valued(p);
}

// One attempt of box M: the record decoded, with its touch mark.
struct AttemptResult {
    bool decoded = false;
    Position at;
    bool touch = false;
};

AttemptResult AttemptM(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    if (cs.Comm1.InBufferCount() > 0) cs.SerialInBuf += cs.Comm1.Input();
    const Taken t = LatestRecord(cs, LayoutOf(cs, box::RecordKind::Reading));
    AttemptResult a;
    a.decoded = t.got;
    if (a.decoded) {
        a.at = Decoded3(t.d);
        if (cs.NumAxis != 3) a.at.z = 0;
        a.touch = t.d.touch;
    }
    cs.ScaleRecordText.clear();
    if (a.decoded) KeepLast(cs, a.at);
    if (a.decoded || t.damaged) {
        cs.Comm1.Output(Bytes(cs.MRequest));
        cs.CounterRequestTime = static_cast<float>(ctx.Clock());
    }
    return a;
}

SourceReading ReadM(CounterContext& ctx, ReadMode mode) {
    CounterState& cs = ctx.cs;
    if (mode == ReadMode::Current) {
        const AttemptResult a = AttemptM(ctx);
        SourceReading r = SourceReading::Valued(a.decoded ? a.at : Last(cs));
        r.touchMark = a.touch;
        SilenceCheckM(ctx);
        return r;
    }
    // Verified reading: TestReadTimes records, one attempt per polling
    // interval, within a bound; they must agree. Without any record in time
    // the last good values stand (never the caller's zeros).
    const int wanted = std::max<int>(cs.TestReadTimes, 1);
    std::vector<std::array<float, 3>> got;
    bool touch = false;
    // The window waits meanwhile: however many readings are asked for, the
    // whole reading takes one record wait or, for several, at most 2 s.
    constexpr double kVerifiedReadLimitS = 2.0;
    const double wait = cs.RecordWaitMs / 1000.0;
    const double end =
        ctx.Monotonic() + std::max(wait, std::min(wait * wanted, kVerifiedReadLimitS));
    double nextTry = ctx.Monotonic();
    while (static_cast<int>(got.size()) < wanted && ctx.Monotonic() < end) {
        ctx.Service();
        if (ctx.Monotonic() >= nextTry) {
            nextTry = ctx.Monotonic() + std::max<int>(cs.TimeInterval, 1) / 1000.0;
            const AttemptResult a = AttemptM(ctx);
            if (a.decoded) got.push_back({a.at.x, a.at.y, a.at.z});
            touch = touch || (a.touch && cs.NumAxis == 3);
        }
        if (static_cast<int>(got.size()) < wanted) cs.Comm1.WaitForInput(1, 5);
    }
    SourceReading r = SourceReading::Valued(Last(cs));
    r.touchMark = touch;
    if (got.empty()) return r;
    bool differ = false;
    for (size_t i = 1; i < got.size(); ++i)
        differ = differ || got[i] != got[0];
    if (wanted > 1 && differ) {
        std::string text = "The input datas are different !\r\n\r\n";
        for (auto& g : got)
            text += "X=" + b::Format(g[0], "0000.000") + " Y=" + b::Format(g[1], "0000.000") +
                    " Z=" + b::Format(g[2], "0000.000") + "   \r\n";
        ctx.prompt.MsgBox(text, platform::vbInformation, ctx.appTitle);
    }
    r.value = {got.back()[0], got.back()[1], got.back()[2]};
    return r;
}

SourceReading ReadQ(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    if (!cs.Comm1.PortOpen) return {};
    cs.SerialInBuf += cs.Comm1.Input();
    const Taken t = LatestRecord(cs, LayoutOf(cs, box::RecordKind::Reading));
    Position p{cs.LastScaleX, cs.LastScaleY, 0};
    if (t.got) {
        p.x = static_cast<float>(t.d.v[0]), p.y = static_cast<float>(t.d.v[1]);
        cs.LastScaleX = p.x, cs.LastScaleY = p.y;
        ++cs.BoxRecordCount;
    }
    if (t.got || t.damaged) SendRequest(ctx);
    SilenceCheck(ctx);
    return SourceReading::Valued(p);
}

// The streaming boxes T, U and V: every whole record waiting is taken (V:
// one per reading), a damaged one dropped; the box is asked again after
// either.
SourceReading ReadStream(CounterContext& ctx, ReadMode mode, bool onePerReading) {
    CounterState& cs = ctx.cs;
    Position p = Last(cs);
    if (mode == ReadMode::Current) {
        if (cs.Comm1.InBufferCount() > 0) cs.SerialInBuf += cs.Comm1.Input();
        const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
        const Taken t = onePerReading ? NextWaiting(cs, layout, true) : LatestRecord(cs, layout);
        cs.ScaleRecordText.clear();
        if (t.got) {
            p = Decoded3(t.d);
            if (cs.LinearCard == "V") cs.ScaleRecordText = t.record;
            KeepLast(cs, p);
        }
        if (t.got || t.damaged) SendRequest(ctx);
    }
    SilenceCheck(ctx);
    return SourceReading::Valued(p);
}

} // namespace

bool WaitForBytes(CounterContext& ctx, int port, int32_t count) {
    CommPort& p = Port(ctx.cs, port);
    const double end = ctx.Monotonic() + ctx.cs.RecordWaitMs / 1000.0;
    for (;;) {
        if (p.InBufferCount() >= count) return true;
        if (ctx.Monotonic() >= end) return false;
        ctx.Service();
        p.WaitForInput(count, 5);
    }
}

box::LayoutKeys KeysOf(const CounterState& cs) {
    box::LayoutKeys k;
    k.comInStriLeng = cs.ComInStriLeng;
    k.numAxis = cs.NumAxis;
    k.tCard = cs.TCard;
    k.counterType = cs.CounterType;
    k.axis = cs.CBoxAxis;
    k.configured = {box::FieldAt{cs.XStPosi, cs.XLeng}, box::FieldAt{cs.YStPosi, cs.YLeng},
                    box::FieldAt{cs.ZStPosi, cs.ZLeng}};
    return k;
}

box::RecordLayout LayoutOf(const CounterState& cs, box::RecordKind kind) {
    return box::LayoutFor(cs.LinearCard, kind, KeysOf(cs));
}

bool NextRecord(std::string& buf, const box::RecordLayout& layout, box::Decoded& d,
                std::string& record, int& dropped) {
    while (box::CutRecord(buf, layout, record, dropped)) {
        if (box::DecodeRecord(layout, record, d)) return true;
        ++dropped; // whole by its form, but a value out of range
    }
    return false;
}

void KeepRecent(std::string& buf, const box::RecordLayout& layout, int& dropped) {
    const size_t record = layout.LongestContent() + 2;
    if (buf.size() <= 4 * record) return;
    buf.erase(0, buf.size() - 2 * record); // the cut part is dropped at its line end
    ++dropped;
}

bool IsSerialReaderLetter(const CounterContext& ctx) {
    const std::string& L = ctx.cs.LinearCard;
    return L == "C" || L == "F" || L == "H" || L == "I" || L == "L" || L == "M" || L == "Q" ||
           L == "T" || L == "V" || (L == "U" && ctx.cs.UCardType != 1);
}

std::array<int32_t, 3> LastCounts(const CounterState& cs) {
    return {cs.ScaleCountX, cs.ScaleCountY, cs.ScaleCountZ};
}

SourceReading ReadSerialBox(CounterContext& ctx, ReadMode mode) {
    // A reading outside the polling (a wait window's own timer) serves an
    // in-process device as well.
    ctx.Service();
    // A box whose line did not open (its failure was said at the set-up)
    // has nothing to read.
    if (!ctx.cs.Comm1.PortOpen) return {};
    const std::string& L = ctx.cs.LinearCard;
    if (L == "C") return ReadC(ctx);
    if (L == "L") return ReadL(ctx);
    if (L == "F") return ReadF(ctx);
    if (L == "H") return ReadH(ctx);
    if (L == "I") return ReadI(ctx, mode);
    if (L == "M") return ReadM(ctx, mode);
    if (L == "Q") return ReadQ(ctx);
    if (L == "T" || L == "U") return ReadStream(ctx, mode, false);
    if (L == "V") return ReadStream(ctx, mode, true);
    return {};
}

} // namespace counters::internal
