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
    if (cs.SerialInBuf.size() < 13) {
        held();
        Repoll(ctx, cs.Comm1, same);
        return SerialPath::Count;
    }
    cs.Comm1.Input(); // dropped
    const int32_t count = box::ToCount(box::FieldNum(cs.SerialInBuf, 4, 12));
    if (box::HeaderTouchMark(cs.SerialInBuf)) cs.BoxTouchFlag = 1;
    ++cs.BoxRecordCount;
    held();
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
    const size_t n = static_cast<size_t>(std::max<int>(cs.ComInStriLeng, 1));
    if (!box::AlignFixedRecord(cs.SerialInBuf, n)) {
        cs.ScaleCountX = b::CLng(cs.LastScaleX);
        cs.ScaleCountY = b::CLng(cs.LastScaleY);
        Repoll(ctx, cs.Comm1, "P\r\n");
        return SerialPath::Count;
    }
    cs.Comm1.Input(); // dropped
    const std::string rec = cs.SerialInBuf.substr(0, n);
    cs.ScaleCountX = box::ToCount(box::FieldNum(rec, 10, 11));
    cs.LastScaleX = static_cast<float>(cs.ScaleCountX);
    cs.ScaleCountY = box::ToCount(box::FieldNum(rec, 25, 11));
    cs.LastScaleY = static_cast<float>(cs.ScaleCountY);
    if (box::HeaderTouchMark(rec)) cs.BoxTouchFlag = 1;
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
    const size_t n = type == 3 ? 34 : 23;
    const std::string request = type == 3 ? "QXYZ\r\n" : "QXY\r\n";
    if (cs.Comm1.InBufferCount() == 0) {
        cs.ScaleRecordText.clear();
        Last(cs, X, Y, Z);
        if (type == 2) Z = 0;
        Repoll(ctx, cs.Comm1, request);
        return SerialPath::Value;
    }
    // The rest of the record is waited for, but not for ever: a record that
    // does not complete in time leaves the last values.
    WaitForBytes(ctx, 1, static_cast<int32_t>(n));
    cs.SerialInBuf += cs.Comm1.Input();
    if (!box::AlignFixedRecord(cs.SerialInBuf, n)) {
        // Not complete within the wait: the part is dropped (its rest, if
        // it comes, ends at its line end and is dropped as well).
        cs.SerialInBuf.clear();
        Last(cs, X, Y, Z);
        if (type == 2) Z = 0;
        Repoll(ctx, cs.Comm1, request);
        return SerialPath::Value;
    }
    const std::string rec = cs.SerialInBuf.substr(0, n);
    cs.SerialInBuf.clear();
    X = static_cast<float>(box::FieldNum(rec, 1, 10));
    Y = static_cast<float>(box::FieldNum(rec, 12, 10));
    cs.LastScaleX = X, cs.LastScaleY = Y;
    ++cs.BoxRecordCount;
    if (type == 1) {
        cs.ScaleRecordText.clear();
        Ask(ctx, cs.Comm1, request);
        Z = cs.LastScaleZ;
        if (cs.NumAxis == 3 && cs.Comm2.PortOpen) {
            if (WaitForBytes(ctx, 2, 12)) {
                Z = static_cast<float>(box::FieldNum(cs.Comm2.Input(), 1, 10));
                cs.LastScaleZ = Z;
            }
            cs.Comm2.Output("QZ\r\n");
        }
    } else if (type == 2) {
        cs.ScaleRecordText = rec;
        Z = 0, cs.LastScaleZ = 0;
        Ask(ctx, cs.Comm1, request);
    } else {
        cs.ScaleRecordText = rec;
        Z = static_cast<float>(box::FieldNum(rec, 23, 10));
        cs.LastScaleZ = Z;
        Ask(ctx, cs.Comm1, request);
    }
    return SerialPath::Value;
}

SerialPath ReadH(CounterContext& ctx, float& X, float& Y, float& Z) {
    CounterState& cs = ctx.cs;
    cs.SerialInBuf += cs.Comm1.Input();
    const size_t n = static_cast<size_t>(std::max<int>(cs.ComInStriLeng, 1));
    if (!box::AlignFixedRecord(cs.SerialInBuf, n)) {
        cs.ScaleRecordText.clear();
        Last(cs, X, Y, Z);
        Repoll(ctx, cs.Comm1, Bytes(cs.HRequest));
        return SerialPath::Value;
    }
    const std::string rec = cs.SerialInBuf.substr(0, n);
    cs.SerialInBuf.erase(0, n); // a second record waits for the next reading
    cs.ScaleRecordText = rec;
    Ask(ctx, cs.Comm1, Bytes(cs.HRequest));
    X = static_cast<float>(box::FieldNum(rec, 2, 10));
    Y = static_cast<float>(box::FieldNum(rec, 14, 10));
    Z = cs.ComInStriLeng < 26 ? 0.0f : static_cast<float>(box::FieldNum(rec, 27, 10));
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
    const size_t need =
        std::max<size_t>(box::kPacketSize, static_cast<size_t>(std::max<int>(cs.ComInStriLeng, 0)));
    // Packets are cut at their mark: noise ahead of a mark is dropped, and of
    // two packets the later one counts; a partial one waits for its rest.
    while (box::AlignPacket(cs.SerialInBuf) && cs.SerialInBuf.size() >= need) {
        const std::string packet = cs.SerialInBuf.substr(0, box::kPacketSize);
        cs.ScaleRecordText = box::DecodeCounterPacket(packet);
        double x, y, z;
        box::PacketValues(packet, x, y, z);
        X = static_cast<float>(x), Y = static_cast<float>(y), Z = static_cast<float>(z);
        KeepLast(cs, X, Y, Z);
        cs.SerialInBuf.erase(0, box::kPacketSize);
        decoded = true;
    }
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
    const size_t n = cs.NumAxis == 3 ? 35 : 23;
    std::string line;
    bool decoded = false, damaged = false;
    while (box::CutLine(cs.SerialInBuf, line)) {
        if (line.size() < n) {
            damaged = !line.empty() || damaged; // a record with bytes lost, or noise
            continue;
        }
        X = static_cast<float>(box::FieldNum(line, 2, 10));
        Y = static_cast<float>(box::FieldNum(line, 14, 10));
        Z = cs.NumAxis == 3 ? static_cast<float>(box::FieldNum(line, 26, 10)) : 0.0f;
        if (touchMark && line.find('T') != std::string::npos) cs.BoxTouchFlag = 1;
        decoded = true;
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
    const double end = ctx.Monotonic() + cs.RecordWaitMs / 1000.0 * wanted;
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
    const std::string in = cs.Comm1.Input();
    bool decoded = false;
    for (char c : in) {
        cs.SerialInBuf.push_back(c);
        if (cs.SerialInBuf.size() <= 25 || !box::AlignFixedRecord(cs.SerialInBuf, 26)) continue;
        const std::string& r = cs.SerialInBuf;
        double x = box::FieldNum(r, 4, 4) + box::FieldNum(r, 9, 3) / 1000.0;
        double y = box::FieldNum(r, 17, 4) + box::FieldNum(r, 22, 3) / 1000.0;
        if (r[2] == '-') x = -x;
        if (r[15] == '-') y = -y;
        X = static_cast<float>(x), Y = static_cast<float>(y);
        cs.LastScaleX = X, cs.LastScaleY = Y;
        ++cs.BoxRecordCount;
        cs.SerialInBuf.clear();
        SendRequest(ctx);
        decoded = true;
    }
    if (!decoded) X = cs.LastScaleX, Y = cs.LastScaleY;
    Z = 0;
    SilenceCheck(ctx);
    return SerialPath::Value;
}

SerialPath ReadT(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    CounterState& cs = ctx.cs;
    if (ReadMode == 0) {
        const std::string in = cs.Comm1.Input();
        for (char c : in) {
            cs.SerialInBuf.push_back(c);
            if (c != '\n') continue;
            const std::string& r = cs.SerialInBuf;
            float x, y;
            if (cs.TCard == 1) {
                x = static_cast<float>(box::FieldNum(r, b::InStr(r, "X") + 4, 9));
                y = static_cast<float>(box::FieldNum(r, b::InStr(r, "Y") + 4, 9));
            } else {
                x = static_cast<float>(box::FieldNum(r, 3, 9));
                y = static_cast<float>(box::FieldNum(r, 15, 9));
            }
            // A line too short for its fields lost bytes: it is dropped.
            const bool whole =
                cs.TCard == 1 ? (b::InStr(r, "X") > 0 && b::InStr(r, "Y") > 0) : r.size() >= 24;
            cs.SerialInBuf.clear();
            if (whole) KeepLast(cs, x, y, 0);
            SendRequest(ctx);
        }
    }
    Last(cs, X, Y, Z);
    SilenceCheck(ctx);
    return SerialPath::Value;
}

SerialPath ReadU(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    CounterState& cs = ctx.cs;
    Last(cs, X, Y, Z);
    if (ReadMode == 0) {
        if (cs.Comm1.InBufferCount() > 0) cs.SerialInBuf += cs.Comm1.Input();
        std::string& t = cs.SerialInBuf;
        if (t.size() >= 2 && t[t.size() - 1] == '\n' && t[t.size() - 2] == '\n') {
            // The record is the text since the previous LF LF: an earlier
            // short or broken text does not shift it.
            size_t start = t.size() > 2 ? t.rfind("\n\n", t.size() - 3) : std::string::npos;
            const std::string rec = start == std::string::npos ? t : t.substr(start + 2);
            const size_t longer = cs.NumAxis == 3 ? 51 : 34;
            if (rec.size() > longer) {
                X = static_cast<float>(box::FieldNum(rec, 3, 11));
                Y = static_cast<float>(box::FieldNum(rec, 20, 11));
                Z = cs.NumAxis == 3 ? static_cast<float>(box::FieldNum(rec, 37, 11)) : 0.0f;
                KeepLast(cs, X, Y, Z);
            }
            t.clear();
            cs.ScaleRecordText.clear();
            SendRequest(ctx);
        } else {
            cs.ScaleRecordText.clear();
        }
    }
    SilenceCheck(ctx);
    return SerialPath::Value;
}

SerialPath ReadV(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    CounterState& cs = ctx.cs;
    Last(cs, X, Y, Z);
    if (ReadMode == 0) {
        cs.SerialInBuf += cs.Comm1.Input();
        const size_t n = static_cast<size_t>(std::max<int>(cs.ComInStriLeng, 1));
        if (box::AlignFixedRecord(cs.SerialInBuf, n)) {
            const std::string rec = cs.SerialInBuf.substr(0, n);
            cs.ScaleRecordText = rec;
            X = static_cast<float>(box::FieldNum(rec, cs.XStPosi, cs.XLeng));
            Y = static_cast<float>(box::FieldNum(rec, cs.YStPosi, cs.YLeng));
            Z = static_cast<float>(box::FieldNum(rec, cs.ZStPosi, cs.ZLeng));
            cs.SerialInBuf.erase(0, n);
            KeepLast(cs, X, Y, Z);
            SendRequest(ctx);
        }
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

bool IsSerialReaderLetter(const CounterContext& ctx) {
    const std::string& L = ctx.cs.LinearCard;
    return L == "C" || L == "F" || L == "H" || L == "I" || L == "L" || L == "M" || L == "Q" ||
           L == "T" || L == "V" || (L == "U" && ctx.cs.UCardType != 1);
}

SerialPath ReadSerialBox(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode) {
    // A reading outside the polling (a wait window's own timer) serves an
    // in-process device as well.
    ctx.Service();
    const std::string& L = ctx.cs.LinearCard;
    if (L == "C") return ReadC(ctx);
    if (L == "L") return ReadL(ctx);
    if (L == "F") return ReadF(ctx, X, Y, Z);
    if (L == "H") return ReadH(ctx, X, Y, Z);
    if (L == "I") return ReadI(ctx, X, Y, Z, ReadMode);
    if (L == "M") return ReadM(ctx, X, Y, Z, ReadMode);
    if (L == "Q") return ReadQ(ctx, X, Y, Z);
    if (L == "T") return ReadT(ctx, X, Y, Z, ReadMode);
    if (L == "U") return ReadU(ctx, X, Y, Z, ReadMode);
    if (L == "V") return ReadV(ctx, X, Y, Z, ReadMode);
    return SerialPath::None;
}

} // namespace counters::internal
