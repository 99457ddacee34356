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

void Last(const CounterState& cs, float& X, float& Y, float& Z) {
    X = cs.LastScaleX, Y = cs.LastScaleY, Z = cs.LastScaleZ;
}
void KeepLast(CounterState& cs, float X, float Y, float Z) {
    cs.LastScaleX = X, cs.LastScaleY = Y, cs.LastScaleZ = Z;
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

// All whole records waiting: the last good one counts (a touch mark on any).
bool LatestRecord(CounterState& cs, const box::RecordLayout& layout, box::Decoded& d,
                  std::string& record, bool& dropped) {
    int n = 0;
    bool got = false, touch = false;
    box::Decoded one;
    std::string rec;
    while (NextRecord(cs.SerialInBuf, layout, one, rec, n)) {
        got = true;
        touch = touch || one.touch;
        d = one, record = rec;
    }
    d.touch = touch;
    dropped = Count(cs, n);
    return got;
}

SerialPath ReadC(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    auto held = [&] {
        cs.ScaleCountX = b::CLng(cs.LastScaleX);
        cs.ScaleCountY = b::CLng(cs.LastScaleY);
    };
    if (cs.CBoxAxis != 1 && cs.CBoxAxis != 2) return SerialPath::Count;
    const std::string same = cs.CBoxAxis == 1 ? "1\r\n" : "2\r\n";
    if (!cs.SerialInBuf.empty() && cs.SerialInBuf[0] == '9' && cs.SerialInBuf.size() >= 4) {
        Ask(ctx, cs.Comm1, same);
        held();
        cs.SerialInBuf.clear();
        return SerialPath::Count;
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
    held();
    if (!got) {
        if (damaged)
            Ask(ctx, cs.Comm1, same); // the answer was damaged: asked again
        else
            Repoll(ctx, cs.Comm1, same);
        return SerialPath::Count;
    }
    cs.Comm1.Input(); // dropped
    const int32_t count = box::ToCount(d.v[0]);
    if (d.touch) cs.BoxTouchFlag = 1;
    ++cs.BoxRecordCount;
    if (cs.CBoxAxis == 1) {
        cs.ScaleCountX = count, cs.LastScaleX = static_cast<float>(count);
        cs.CBoxAxis = 2;
        Ask(ctx, cs.Comm1, "2\r\n");
    } else {
        cs.ScaleCountY = count, cs.LastScaleY = static_cast<float>(count);
        cs.CBoxAxis = 1;
        Ask(ctx, cs.Comm1, "1\r\n");
    }
    cs.SerialInBuf.clear();
    return SerialPath::Count;
}

SerialPath ReadL(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
    box::Decoded d;
    std::string rec;
    int dropped = 0;
    const bool got = NextRecord(cs.SerialInBuf, layout, d, rec, dropped);
    const bool damaged = Count(cs, dropped);
    if (!got) {
        cs.ScaleCountX = b::CLng(cs.LastScaleX);
        cs.ScaleCountY = b::CLng(cs.LastScaleY);
        if (damaged)
            Ask(ctx, cs.Comm1, "P\r\n");
        else
            Repoll(ctx, cs.Comm1, "P\r\n");
        return SerialPath::Count;
    }
    cs.Comm1.Input(); // dropped
    cs.ScaleCountX = box::ToCount(d.v[0]);
    cs.LastScaleX = static_cast<float>(cs.ScaleCountX);
    cs.ScaleCountY = box::ToCount(d.v[1]);
    cs.LastScaleY = static_cast<float>(cs.ScaleCountY);
    if (d.touch) cs.BoxTouchFlag = 1;
    ++cs.BoxRecordCount;
    cs.SerialInBuf.clear();
    cs.Comm1.Discard();
    Ask(ctx, cs.Comm1, "P\r\n");
    return SerialPath::Count;
}

SerialPath ReadF(CounterContext& ctx, float& X, float& Y, float& Z) {
    CounterState& cs = ctx.cs;
    if (cs.FBoxMode != 2 || !cs.Comm1.PortOpen) return SerialPath::None;
    const int type = cs.CounterType;
    if (type < 1 || type > 3) return SerialPath::None;
    const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
    const size_t n = layout.LongestContent() + layout.endings.front().size();
    const std::string request = type == 3 ? "QXYZ\r\n" : "QXY\r\n";
    auto last = [&] {
        Last(cs, X, Y, Z);
        if (type == 2) Z = 0;
    };
    if (cs.Comm1.InBufferCount() == 0) {
        cs.ScaleRecordText.clear();
        last();
        Repoll(ctx, cs.Comm1, request);
        return SerialPath::Value;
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
        last();
        if (damaged)
            Ask(ctx, cs.Comm1, request);
        else
            Repoll(ctx, cs.Comm1, request);
        return SerialPath::Value;
    }
    cs.SerialInBuf.clear();
    X = static_cast<float>(d.v[0]);
    Y = static_cast<float>(d.v[1]);
    cs.LastScaleX = X, cs.LastScaleY = Y;
    ++cs.BoxRecordCount;
    if (type == 1) {
        cs.ScaleRecordText.clear();
        Ask(ctx, cs.Comm1, request);
        Z = cs.LastScaleZ;
        if (cs.NumAxis == 3 && cs.Comm2.PortOpen) {
            const box::RecordLayout zl = LayoutOf(cs, box::RecordKind::ZLine);
            if (WaitForBytes(ctx, 2, 12)) {
                std::string text = cs.Comm2.Input(), zrec;
                box::Decoded zd;
                int zdropped = 0;
                if (NextRecord(text, zl, zd, zrec, zdropped)) {
                    Z = static_cast<float>(zd.v[2]);
                    cs.LastScaleZ = Z;
                }
                Count(cs, zdropped);
            }
            cs.Comm2.Output("QZ\r\n");
        }
    } else if (type == 2) {
        cs.ScaleRecordText = rec;
        Z = 0, cs.LastScaleZ = 0;
        Ask(ctx, cs.Comm1, request);
    } else {
        cs.ScaleRecordText = rec;
        Z = static_cast<float>(d.v[2]);
        cs.LastScaleZ = Z;
        Ask(ctx, cs.Comm1, request);
    }
    return SerialPath::Value;
}

SerialPath ReadH(CounterContext& ctx, float& X, float& Y, float& Z) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
    box::Decoded d;
    std::string rec;
    int dropped = 0;
    // One record per reading: a second one waits for the next.
    const bool got = NextRecord(cs.SerialInBuf, layout, d, rec, dropped);
    KeepRecent(cs.SerialInBuf, layout, dropped);
    const bool damaged = Count(cs, dropped);
    if (!got) {
        cs.ScaleRecordText.clear();
        Last(cs, X, Y, Z);
        if (damaged)
            Ask(ctx, cs.Comm1, Bytes(cs.HRequest));
        else
            Repoll(ctx, cs.Comm1, Bytes(cs.HRequest));
        return SerialPath::Value;
    }
    cs.ScaleRecordText = rec;
    Ask(ctx, cs.Comm1, Bytes(cs.HRequest));
    X = static_cast<float>(d.v[0]);
    Y = static_cast<float>(d.v[1]);
    Z = cs.ComInStriLeng < 26 ? 0.0f : static_cast<float>(d.v[2]);
    KeepLast(cs, X, Y, Z);
    return SerialPath::Value;
}

SerialPath ReadI(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    CounterState& cs = ctx.cs;
    if (!cs.Comm1.PortOpen) return SerialPath::None;
    if (ReadMode != 0) {
        Last(cs, X, Y, Z);
        return SerialPath::Value;
    }
    cs.SerialInBuf += cs.Comm1.Input();
    cs.Comm1.Output("R");
    bool decoded = false;
    int dropped = 0;
    std::string packet;
    // Packets are cut at their mark and checked: noise and damaged packets
    // are dropped, and of two packets the later one counts; a partial one
    // waits for its rest.
    while (box::CutPacket(cs.SerialInBuf, packet, dropped)) {
        cs.ScaleRecordText = box::DecodeCounterPacket(packet);
        double x, y, z;
        box::PacketValues(packet, x, y, z);
        X = static_cast<float>(x), Y = static_cast<float>(y), Z = static_cast<float>(z);
        KeepLast(cs, X, Y, Z);
        decoded = true;
    }
    Count(cs, dropped);
    if (!decoded) {
        cs.ScaleRecordText.clear();
        Last(cs, X, Y, Z);
    }
    if (cs.NumAxis == 2) {
        Y = Z, cs.LastScaleY = Z, Z = 0; // a two-axis box sends its second axis in the Z place
    }
    if (cs.UseZMuxIn == 1 || cs.UseZMuxIn == 2) Z = ReadSerialZ(ctx, cs.UseZMuxIn);
    return SerialPath::Value;
}

// One attempt of box M: true when a record was decoded into X, Y, Z.
bool AttemptM(CounterContext& ctx, float& X, float& Y, float& Z, bool touchMark) {
    CounterState& cs = ctx.cs;
    if (cs.Comm1.InBufferCount() > 0) cs.SerialInBuf += cs.Comm1.Input();
    const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
    box::Decoded d;
    std::string rec;
    bool damaged = false;
    const bool decoded = LatestRecord(cs, layout, d, rec, damaged);
    if (decoded) {
        X = static_cast<float>(d.v[0]);
        Y = static_cast<float>(d.v[1]);
        Z = cs.NumAxis == 3 ? static_cast<float>(d.v[2]) : 0.0f;
        if (touchMark && d.touch) cs.BoxTouchFlag = 1;
    }
    cs.ScaleRecordText.clear();
    if (decoded) KeepLast(cs, X, Y, Z);
    if (decoded || damaged) {
        cs.Comm1.Output(Bytes(cs.MRequest));
        cs.CounterRequestTime = static_cast<float>(ctx.Clock());
    }
    return decoded;
}

SerialPath ReadM(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    CounterState& cs = ctx.cs;
    if (ReadMode == 0) {
        float x, y, z;
        if (AttemptM(ctx, x, y, z, true))
            X = x, Y = y, Z = z;
        else
            Last(cs, X, Y, Z);
        SilenceCheckM(ctx);
        return SerialPath::Value;
    }
    // Verified reading: TestReadTimes records, one attempt per polling
    // interval, within a bound; they must agree. Without any record in time
    // the last good values stand (never the caller's zeros).
    const int wanted = std::max<int>(cs.TestReadTimes, 1);
    std::vector<std::array<float, 3>> got;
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
            float x, y, z;
            if (AttemptM(ctx, x, y, z, cs.NumAxis == 3)) got.push_back({x, y, z});
        }
        if (static_cast<int>(got.size()) < wanted) cs.Comm1.WaitForInput(1, 5);
    }
    if (got.empty()) {
        Last(cs, X, Y, Z);
        return SerialPath::Value;
    }
    bool differ = false;
    for (size_t i = 1; i < got.size(); ++i)
        differ = differ || got[i] != got[0];
    if (wanted > 1 && differ) {
        std::string text = "The input datas are different !\r\n\r\n";
        for (auto& r : got)
            text += "X=" + b::Format(r[0], "0000.000") + " Y=" + b::Format(r[1], "0000.000") +
                    " Z=" + b::Format(r[2], "0000.000") + "   \r\n";
        ctx.prompt.MsgBox(text, platform::vbInformation, ctx.appTitle);
    }
    X = got.back()[0], Y = got.back()[1], Z = got.back()[2];
    return SerialPath::Value;
}

SerialPath ReadQ(CounterContext& ctx, float& X, float& Y, float& Z) {
    CounterState& cs = ctx.cs;
    if (!cs.Comm1.PortOpen) return SerialPath::None;
    cs.SerialInBuf += cs.Comm1.Input();
    box::Decoded d;
    std::string rec;
    bool damaged = false;
    const bool decoded = LatestRecord(cs, LayoutOf(cs, box::RecordKind::Reading), d, rec, damaged);
    if (decoded) {
        X = static_cast<float>(d.v[0]), Y = static_cast<float>(d.v[1]);
        cs.LastScaleX = X, cs.LastScaleY = Y;
        ++cs.BoxRecordCount;
    } else {
        X = cs.LastScaleX, Y = cs.LastScaleY;
    }
    if (decoded || damaged) SendRequest(ctx);
    Z = 0;
    SilenceCheck(ctx);
    return SerialPath::Value;
}

// The streaming boxes T, U and V: every whole record waiting is taken (V:
// one per reading), a damaged one dropped; the box is asked again after
// either.
SerialPath ReadStream(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode,
                      bool onePerReading) {
    CounterState& cs = ctx.cs;
    Last(cs, X, Y, Z);
    if (ReadMode == 0) {
        if (cs.Comm1.InBufferCount() > 0) cs.SerialInBuf += cs.Comm1.Input();
        const box::RecordLayout layout = LayoutOf(cs, box::RecordKind::Reading);
        box::Decoded d;
        std::string rec;
        bool decoded = false, damaged = false;
        if (onePerReading) {
            int dropped = 0;
            decoded = NextRecord(cs.SerialInBuf, layout, d, rec, dropped);
            KeepRecent(cs.SerialInBuf, layout, dropped);
            damaged = Count(cs, dropped);
        } else {
            decoded = LatestRecord(cs, layout, d, rec, damaged);
        }
        cs.ScaleRecordText.clear();
        if (decoded) {
            X = static_cast<float>(d.v[0]), Y = static_cast<float>(d.v[1]);
            Z = static_cast<float>(d.v[2]);
            if (cs.LinearCard == "V") cs.ScaleRecordText = rec;
            KeepLast(cs, X, Y, Z);
        }
        if (decoded || damaged) SendRequest(ctx);
    }
    SilenceCheck(ctx);
    return SerialPath::Value;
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

SerialPath ReadSerialBox(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    // A reading outside the polling (a wait window's own timer) serves an
    // in-process device as well.
    ctx.Service();
    // A box whose line did not open (its failure was said at the set-up)
    // has nothing to read.
    if (!ctx.cs.Comm1.PortOpen) return SerialPath::None;
    const std::string& L = ctx.cs.LinearCard;
    if (L == "C") return ReadC(ctx);
    if (L == "L") return ReadL(ctx);
    if (L == "F") return ReadF(ctx, X, Y, Z);
    if (L == "H") return ReadH(ctx, X, Y, Z);
    if (L == "I") return ReadI(ctx, X, Y, Z, ReadMode);
    if (L == "M") return ReadM(ctx, X, Y, Z, ReadMode);
    if (L == "Q") return ReadQ(ctx, X, Y, Z);
    if (L == "T" || L == "U") return ReadStream(ctx, X, Y, Z, ReadMode, false);
    if (L == "V") return ReadStream(ctx, X, Y, Z, ReadMode, true);
    return SerialPath::None;
}

} // namespace counters::internal
