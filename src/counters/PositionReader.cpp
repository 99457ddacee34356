/*
 * Turns the state of the configured counter interface into one stage position and zeroes its axes.
 * ReadPosition is the centre: ReadSource picks a reader by the letter in LinearCard, and the
 * result comes back as counts, lengths, raw values, nothing or a failure. Counts and lengths then
 * pass through axis factors, compensation tables and the cross-hair shift, in that order. The
 * readers share CounterState, which holds the last counts, received positions and serial buffers
 * between calls, so a reading can change what the next one starts from. Errors thrown on the way
 * become a failed reading and one message box.
 */
#include "counters/PositionReader.h"

#include "counters/Compensation.h"
#include "counters/CounterContext.h"
#include "counters/Setup.h"
#include "counters/internal/SerialReaders.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/devices/DeviceError.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace counters {
namespace b = platform::basic;
using platform::devices::DeviceError;
using platform::devices::Need;

namespace {

using internal::SourceReading;
using Counts = std::array<int32_t, 3>;

// The received position of boxes S and O (micrometres) in millimetres.
Position ReceivedMicrometres(const CounterState& cs) {
    // Dividing by 1000.0 works in double and narrows once at the end: a received 12345 becomes
    // 12.345.
    return {static_cast<float>(cs.RecvPosiX / 1000.0), static_cast<float>(cs.RecvPosiY / 1000.0),
            static_cast<float>(cs.RecvPosiZ / 1000.0)};
}

// The word card's counts; none when the user abandoned the reading at the
// card's error box.
std::optional<Counts> ReadWordCard(CounterContext& ctx) {
    // Latches the counters, fetches five words, deals with the card's error flag and decodes the
    // words into three counts. An empty result is passed on by ReadCardB as a failed reading, so
    // no position is built from it.
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.cardio, "CARDIO.DLL");
    const int16_t base = cs.B_Type_ADDRESS;
    const bool v2 = cs.WordCardVariant == 2;
    // The variants latch with another command and hand the words out in
    // another order.
    const int16_t latch = v2 ? 6 : 5;
    // After this reordering w[] has one meaning for both variants, the one DecodeWordCounts
    // expects. Its second entry must stay equal to statusCmd below (2 for variant 2, else 1),
    // because w[1] is read again with that command.
    const int16_t order[5] = {static_cast<int16_t>(v2 ? 1 : 2), static_cast<int16_t>(v2 ? 2 : 1),
                              static_cast<int16_t>(v2 ? 3 : 4), static_cast<int16_t>(v2 ? 4 : 3),
                              static_cast<int16_t>(v2 ? 5 : 6)};
    io.CPU_WordIO(latch, base);
    int16_t w[5];
    for (int i = 0; i < 5; ++i)
        w[i] = io.CPU_WordIO(order[i], base);
    const int16_t clear = v2 ? 7 : 8, statusCmd = v2 ? 2 : 1;
    // Bit 14 of the second word is the error flag. It lies outside the low byte that
    // DecodeWordCounts takes from this word, so it can't leak into the X count.
    if (static_cast<uint16_t>(w[1]) & 0x4000) {
        if (cs.DispLinearErr) {
            ctx.prompt.Beep();
            // The modal box can let further ticks run. The flag has to be up before the box opens,
            // so that ReadPosition turns nested readings away, and down again before any return,
            // or every later reading would be turned away too.
            cs.WordCardErrorAsking = true;
            int answer =
                ctx.prompt.MsgBox(ctx.Msg(549), platform::vbAbortRetryIgnore, ctx.appTitle);
            cs.WordCardErrorAsking = false;
            if (answer == platform::vbAbort) {
                // The program ends through its normal exit (ports closed,
                // settings kept), not at once from inside a reading.
                ctx.Neighbours().RequestProgramExit();
                return std::nullopt;
            }
            // Ignore silences the box for later readings as well: with DispLinearErr off, a
            // flagged error is just cleared and the status word read again.
            if (answer == platform::vbIgnore) cs.DispLinearErr = false;
        }
        io.CPU_WordIO(clear, base);
        w[1] = io.CPU_WordIO(statusCmd, base);
    }
    Counts c;
    DecodeWordCounts(w[0], w[1], w[2], w[3], w[4], c[0], c[1], c[2]);
    io.CPU_WordIO(clear, base);
    // The serial Z replaces the card's third count. The factor -1000 cancels the division by -1000
    // in ReadPosition: 12.345 becomes -12345 counts and comes out as 12.345 before the axis
    // factor.
    if (cs.UseZMuxIn == 1) c[2] = b::CLng(static_cast<double>(ReadSerialZ(ctx, 1)) * -1000.0);
    return c;
}

// Extends the card's 16-bit counters to 32 bits by adding up differences between readings. The
// result depends on being called often enough that an axis can't travel a large part of 65536
// counts in between.
Counts Read8133(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    auto& card = Need(ctx.libs.card8133, "8133.dll");
    for (int ch = 1; ch <= 3; ++ch) {
        int16_t raw = 0;
        card.W_8133_Read_Cnt(0, static_cast<int16_t>(ch), raw);
        // The 16-bit counter wraps; a jump of more than 30000 counts between
        // two readings is taken as a wrap.
        int32_t d = static_cast<int32_t>(raw) - cs.Card8133Raw[ch - 1];
        // Example: the last raw value was 32760 and the new one is -32760. The difference of
        // -65520 becomes 16, the real step across the wrap.
        if (d < -30000) d += 65536;
        if (d > 30000) d -= 65536;
        cs.Card8133Counts[ch - 1] += d;
        // The raw value is stored together with the sum; if one were updated without the other,
        // the next difference would count a movement twice or lose it.
        cs.Card8133Raw[ch - 1] = raw;
    }
    return {cs.Card8133Counts[0], cs.Card8133Counts[1], cs.Card8133Counts[2]};
}

// The B cards by their type; a failed reading when the word card's read was
// abandoned at its error box.
SourceReading ReadCardB(CounterContext& ctx, ReadMode mode) {
    CounterState& cs = ctx.cs;
    // Starting from the last counts means that a mode or card type with no read below returns the
    // previous position instead of zeros. With the type 1 card this happens in Retreat mode.
    Counts counts = internal::LastCounts(cs);
    if (cs.BCardType == 1) {
        auto& lsi = Need(ctx.libs.lsi3113, "lsi3113.dll");
        for (int16_t a = 0; a < 3; ++a) {
            if (mode == ReadMode::Current)
                lsi.lsi3113_read_counter(cs.LsiHandle, a, counts[static_cast<size_t>(a)]);
            else if (mode == ReadMode::Latched)
                lsi.lsi3113_read_latched_value(cs.LsiHandle, a, counts[static_cast<size_t>(a)]);
        }
    }
    if (cs.BCardType == 0) {
        const auto word = ReadWordCard(ctx);
        if (!word) return {SourceReading::Path::Failed};
        counts = *word;
    }
    if (cs.BCardType == 2) {
        ReadCA220(ctx, cs.CA220Counts);
        // The third count is fixed at 0 for this card; ZeroCounter likewise leaves its axis 3
        // alone.
        counts = {cs.CA220Counts[0], cs.CA220Counts[1], 0};
    }
    if (cs.BCardType == 3) counts = Read8133(ctx);
    return SourceReading::Counted(counts);
}

// The N card's three 24-bit counters, or with `raw` the counts as they are.
SourceReading ReadCardN(CounterContext& ctx, bool raw) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.bufcpy32, "BUFCPY32.DLL");
    const int16_t base = cs.N_Type_ADDRESS;
    io.CPUOUT(7, static_cast<int16_t>(base + 2));
    const int first[3] = {2, 8, 12};
    Counts c;
    for (size_t a = 0; a < 3; ++a) {
        // The mask keeps just the low byte of each port read, so a sign-extended or wider return
        // value can't disturb the sum. The bytes come low, middle, high.
        int32_t b0 = io.CPUIn(0, static_cast<int16_t>(base + first[a])) & 0xFF;
        int32_t b1 = io.CPUIn(0, static_cast<int16_t>(base + first[a] + 1)) & 0xFF;
        int32_t b2 = io.CPUIn(0, static_cast<int16_t>(base + first[a] + 2)) & 0xFF;
        int32_t v = b0 + 256 * b1 + 65536 * b2;
        c[a] = b2 >= 128 ? v - 16777215 : v;
    }
    // A raw result skips the sign change, the axis factors and the compensation in ReadPosition,
    // and leaves ScaleCountX to ScaleCountZ untouched.
    if (raw)
        return {SourceReading::Path::Raw,
                {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])}};
    return SourceReading::Counted(c);
}

// The motion controller (O): the serial motion box's counts, or the
// controller's told or latched position in micrometres.
SourceReading ReadMotionController(CounterContext& ctx, ReadMode mode) {
    CounterState& cs = ctx.cs;
    if (cs.GalilDMC != 1) {
        // The serial motion box: its last position, or for a touch
        // (ReadMode 1) the position latched in its touch frame.
        if (mode == ReadMode::Latched)
            return SourceReading::Counted(
                {cs.MotionBoxCountX, cs.MotionBoxCountY, cs.MotionBoxCountZ});
        return SourceReading::Counted({cs.MotionBoxPosX, cs.MotionBoxPosY, cs.MotionBoxPosZ});
    }
    // The controller is asked for its position over a command link. Whatever goes wrong with the
    // reply, the function still returns the last accepted position in RecvPosiX to RecvPosiZ, so a
    // lost reply looks like a stage at rest, not like a failure.
    ReaderNeighbours& nb = ctx.Neighbours();
    std::string reply;
    bool asked = false;
    if (mode == ReadMode::Latched)
        asked = nb.GalilCommand("RLXYZW", reply);
    else if (mode == ReadMode::Current)
        asked = nb.GalilCommand("TPXYZW", reply);
    size_t cr = asked ? reply.find('\r') : std::string::npos;
    // A reply parsed only when its CR stands after the first character.
    if (cr != std::string::npos && cr + 1 > 1 && nb.ManualMoveState() < 3) {
        std::string s = reply.substr(0, cr + 1);
        double f[3] = {0, 0, 0};
        size_t start = 0;
        bool valid = true;
        // Splits the reply at its commas, one field per axis. One unreadable field clears `valid`
        // for the whole reply, though the loop goes on.
        for (int i = 0; i < 3; ++i) {
            size_t comma = s.find(',', start);
            const auto v = b::ValChecked(
                s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            valid = valid && v.has_value();
            f[i] = v.value_or(0);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // Positions in micrometres; a reply that gives none within the
        // stage's reach is dropped and the last position stays.
        auto zero = nb.GalilZero();
        auto mag = nb.GalilMagEC();
        const b::NumberRange um{-b::kMaxCoordinate * 1000, b::kMaxCoordinate * 1000};
        // The controller's zero is subtracted before scaling. A field of 1200 with zero 200 and
        // factor 0.5 gives 500 micrometres, returned below as 0.5 mm.
        const auto x = b::CheckedFloat((f[0] - zero[0]) * mag[0], um);
        const auto y = b::CheckedFloat((f[1] - zero[1]) * mag[1], um);
        const auto z = b::CheckedFloat((f[2] - zero[2]) * mag[2], um);
        // All three axes are replaced together or not at all, so a position never mixes axes of
        // two replies.
        if (valid && x && y && z) cs.RecvPosiX = *x, cs.RecvPosiY = *y, cs.RecvPosiZ = *z;
    }
    if (mode == ReadMode::Current && nb.MGLTSTAT() == 1) {
        // The history is a ring over indices 1 to 100: 57 is followed by 58, and 100 by 1. An
        // entry is also written when the reply was dropped, and then repeats the last position.
        cs.PosiHistoryNo = static_cast<int16_t>(cs.PosiHistoryNo % 100 + 1);
        cs.PosiHistory[cs.PosiHistoryNo] = {b::CLng(cs.RecvPosiX), b::CLng(cs.RecvPosiY),
                                            b::CLng(cs.RecvPosiZ)};
    }
    return SourceReading::Valued(ReceivedMicrometres(cs));
}

// The source of the interface.
SourceReading ReadSource(CounterContext& ctx, ReadMode mode, bool raw) {
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    if (L == "A") {
        auto& io = Need(ctx.libs.cardio, "CARDIO.DLL");
        // The card is read in the order Z, X, Y; `axis` puts each result back into its X, Y, Z
        // slot. Both arrays must be changed together.
        const int16_t ports[3] = {cs.ZAxisAddress, cs.XAxisAddress, cs.YAxisAddress};
        const size_t axis[3] = {2, 0, 1};
        Counts counts = internal::LastCounts(cs);
        for (int i = 0; i < 3; ++i) {
            io.CPU_CharIO(7, ports[i]);
            int16_t lo = io.CPU_CharIO(1, ports[i]);
            int16_t mid = io.CPU_CharIO(2, ports[i]);
            int16_t hi = io.CPU_CharIO(3, ports[i]);
            io.CPU_CharIO(4, ports[i]);
            // Bit 7 of the high byte is the sign of the count and is handed to CalAxisValue as -1
            // or 1.
            counts[axis[i]] = io.CalAxisValue(lo, mid, hi, (hi & 128) ? -1 : 1);
        }
        return SourceReading::Counted(counts);
    }
    if (L == "B") return ReadCardB(ctx, mode);
    if (L == "D" || L == "E")
        return SourceReading::Valued({cs.RecvPosiX, cs.RecvPosiY, cs.RecvPosiZ});
    if (L == "N") return ReadCardN(ctx, raw);
    if (L == "O") return ReadMotionController(ctx, mode);
    if (L == "P")
        return SourceReading::Counted({cs.MotionBoxCountX, cs.MotionBoxCountY, cs.MotionBoxCountZ});
    // The received values are rounded to whole counts here, so ReadPosition negates them and
    // divides by 1000. For D and E the same fields pass as lengths, without either step.
    if (L == "R")
        return SourceReading::Counted(
            {b::CLng(cs.RecvPosiX), b::CLng(cs.RecvPosiY), b::CLng(cs.RecvPosiZ)});
    if (L == "S") return SourceReading::Valued(ReceivedMicrometres(cs));
    if (L == "U" && cs.UCardType == 1) {
        auto& usb = Need(ctx.libs.esusb, "ESUSB.dll");
        int32_t x = 0, y = 0, z = 0;
        if (mode == ReadMode::Current) {
            x = usb.read_x_axis(), y = usb.read_y_axis(), z = usb.read_z_axis();
        } else {
            // Latched and Retreat both take this branch. The probe position is fetched before
            // start_probe is called, so the touch just made is what gets returned.
            usb.read_probe_position(x, y, z);
            usb.start_probe();
        }
        return SourceReading::Valued({static_cast<float>(x / 1000.0),
                                      static_cast<float>(y / 1000.0),
                                      static_cast<float>(z / 1000.0)});
    }
    if (L == "W") {
        const int16_t which = mode == ReadMode::Current ? 0 : mode == ReadMode::Retreat ? 2 : 1;
        const Counts c = ctx.Neighbours().CncCounts(which);
        if (raw)
            return {SourceReading::Path::Raw,
                    {static_cast<float>(c[0] / 1000.0), static_cast<float>(c[1] / 1000.0),
                     static_cast<float>(c[2] / 1000.0)}};
        return SourceReading::Counted(c);
    }
    if (L == "Z") {
        auto& io = Need(ctx.libs.win95io, "WIN95IO.DLL");
        auto read3 = [&](int16_t p) {
            int32_t lo = io.vbInp(p) & 0xFF, mid = io.vbInp(static_cast<int16_t>(p + 1)) & 0xFF,
                    hi = io.vbInp(static_cast<int16_t>(p + 2)) & 0xFF;
            int32_t c = 65536 * hi + 256 * mid + lo;
            return hi > 128 ? c - 16777214 : c;
        };
        Counts c;
        c[0] = read3(0x200);
        c[1] = read3(0x204);
        io.vbInp(0x207);
        c[2] = read3(0x208);
        return SourceReading::Counted(c);
    }
    // The serial counter boxes (C, F, H, I, L, M, Q, T, V, U with a serial
    // box) are read by their own record readers; G, J, K and any other
    // letter have no source: the position stays as it was.
    if (internal::IsSerialReaderLetter(ctx)) return internal::ReadSerialBox(ctx, mode);
    return {};
}

// The axis factors: length per 1000 counts; a negative factor reverses the axis.
Position ApplyAxisFactors(const CounterState& cs, const Position& p) {
    // The factor's sign is applied first and its size after. 4000 counts arrive here as -4, so a
    // factor of 0.5 gives -2 and a factor of -0.5 gives 2. A factor of 0 pins the axis at 0.
    auto scale = [](float v, float f) {
        double d = v;
        if (f < 0) d = -d;
        return static_cast<float>(std::abs(static_cast<double>(f)) * d);
    };
    return {scale(p.x, cs.Xoffset), scale(p.y, cs.Yoffset), scale(p.z, cs.Zoffset)};
}

// Corrects the position in place by the table type: '2' treats each axis by itself, '3' the three
// together, '4' X and Y alone. Other types leave it unchanged.
void Compensate(CounterContext& ctx, Position& p) {
    const char t = ctx.cs.CompType;
    if (t != '2' && t != '3' && t != '4') return;
    // The tables are in mm; readings are in inches while the unit label says so
    // (the motorised stage always reads mm).
    const bool inch = ctx.cs.LinearCard != "O" && ctx.ks.Unit == "INCH";
    // The position is converted to mm for the lookup and back afterwards, so 1 inch is looked up
    // as 25.4 and the caller still gets inches. Each branch must convert back exactly the axes it
    // converted.
    const double k = inch ? 25.4 : 1.0;
    auto toMm = [&](float& v) { v = static_cast<float>(v * k); };
    auto back = [&](float& v) { v = static_cast<float>(v / k); };
    if (t == '2') {
        toMm(p.x), toMm(p.y), toMm(p.z);
        ApplyAxisComp(ctx.comp, 1, p.x);
        ApplyAxisComp(ctx.comp, 2, p.y);
        ApplyAxisComp(ctx.comp, 3, p.z);
        back(p.x), back(p.y), back(p.z);
    } else if (t == '3') {
        toMm(p.x), toMm(p.y), toMm(p.z);
        ApplyCoordComp(ctx.comp, p.x, p.y, p.z);
        back(p.x), back(p.y), back(p.z);
    } else {
        toMm(p.x), toMm(p.y);
        ApplyGridCorr(ctx, p.x, p.y);
        back(p.x), back(p.y);
    }
}

// With tool kind 16 the position is moved to the point under the cross-hair. The offset from pixel
// 320, 240 is divided by the scale in pixels per length unit: a cross at x = 420 with a scale of
// 50 adds 2 to X.
void CrossHairOffset(CounterContext& ctx, Position& p) {
    ReaderNeighbours& nb = ctx.Neighbours();
    if (nb.AutoToolKind() != 16) return;
    double px = 320, py = 240, sx = 0, sy = 0;
    nb.CrossHair(px, py);
    nb.ScaleLength(sx, sy);
    // The scale starts at 0, so one that was not filled in ends here. ReadPosition catches the
    // error and reports it, and the reading stays failed.
    if (sx == 0 || sy == 0) throw b::RuntimeError(11, "Division by zero");
    p.x = static_cast<float>(p.x + (px - 320) / sx);
    p.y = static_cast<float>(p.y + (py - 240) / sy);
}

void ReportReaderFailure(CounterContext& ctx, int number, const std::string& description) {
    CounterState& cs = ctx.cs;
    // A failing source fails on every tick: the box comes once, and again
    // only after a good reading. Meanwhile the tick takes no points.
    if (cs.ReaderErrorShown) return;
    // Set before the box opens, so a tick that runs while it is up finds the flag and doesn't open
    // a second one.
    cs.ReaderErrorShown = true;
    ctx.prompt.MsgBox("Rs232CInStri = " + cs.SerialInBuf + "\rThe error message for error number " +
                          std::to_string(number) + " is:\"" + description + "\"",
                      platform::vbOKOnly, ctx.appTitle);
    if (cs.LinearCard == "M")
        ctx.prompt.MsgBox("COUNTER LINK ERROR ! Please close system and restart .",
                          platform::vbOKOnly, "");
}

} // namespace

// Starts as a failed reading at `from`, and success is entered explicitly on each good path.
// Callers must look at `failed`: after an error `at` may hold `from` or a position with just some
// of the corrections applied.
Reading ReadPosition(CounterContext& ctx, const Position& from, ReadMode mode, bool rawCounts) {
    CounterState& cs = ctx.cs;
    Reading r{from, mode, true};
    // While the word card's error box is up a nested reading reads nothing.
    if (cs.WordCardErrorAsking) return r;
    try {
        ReaderNeighbours& nb = ctx.Neighbours();
        // In simulation the drawing's centre replaces the hardware completely: no device is
        // touched and no factor or compensation is applied.
        if (nb.DxfSimulate()) {
            nb.DxfCentre(r.at.x, r.at.y, r.at.z);
            r.failed = false;
            return r;
        }
        const SourceReading s = ReadSource(ctx, mode, rawCounts);
        // The box's touch mark waits for the polling tick's trigger, however
        // the reading that saw it was asked for.
        if (s.touchMark) cs.BoxTouchFlag = 1;
        Position p = s.value;
        switch (s.path) {
        // No source: `from` comes back unchanged and counts as good. It skips the factors because
        // it is already a finished position, and scaling it on every call would make it drift.
        case SourceReading::Path::None:
            r.failed = false;
            return r;
        case SourceReading::Path::Failed:
            return r;
        case SourceReading::Path::Raw:
            r.at = s.value;
            r.failed = false;
            return r;
        case SourceReading::Path::Count:
            // The counts are kept before any scaling. The position takes the opposite sign: 12500
            // counts become -12.5, which a negative axis factor turns round again.
            cs.ScaleCountX = s.counts[0], cs.ScaleCountY = s.counts[1],
            cs.ScaleCountZ = s.counts[2];
            p = {static_cast<float>(-static_cast<double>(s.counts[0]) / 1000.0),
                 static_cast<float>(-static_cast<double>(s.counts[1]) / 1000.0),
                 static_cast<float>(-static_cast<double>(s.counts[2]) / 1000.0)};
            break;
        case SourceReading::Path::Value:
            break;
        }
        // The order matters: the compensation tables are entered with real lengths, so the factors
        // come first, and the cross-hair shift is added to the corrected stage position.
        r.at = ApplyAxisFactors(cs, p);
        Compensate(ctx, r.at);
        CrossHairOffset(ctx, r.at);
        // Cleared after the last step that can throw. Clearing it earlier would let an error in
        // the cross-hair step bring up the box on every tick.
        cs.ReaderErrorShown = false;
        r.failed = false;
    } catch (const DeviceError& e) {
        ReportReaderFailure(ctx, e.Number(), e.what());
    } catch (const b::RuntimeError& e) {
        ReportReaderFailure(ctx, e.Number(), e.what());
    } catch (const std::exception& e) {
        // Exceptions without a number of their own are reported as 51.
        ReportReaderFailure(ctx, 51, e.what());
    }
    return r;
}

// Variant of ReadPosition for callers that hold three floats and integer flags; RawRead is true at
// -1, the Basic True. The `failed` mark is not passed on, so a caller can't tell an unchanged
// position from a failed one.
void GetScalePosi(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode,
                  int16_t RawRead) {
    const Reading r =
        ReadPosition(ctx, {X, Y, Z}, static_cast<counters::ReadMode>(ReadMode), RawRead == -1);
    X = r.at.x, Y = r.at.y, Z = r.at.z;
}

void DecodeWordCounts(int16_t W1, int16_t W2, int16_t W3, int16_t W4, int16_t W5, int32_t& CountX,
                      int32_t& CountY, int32_t& CountZ) {
    // Going through uint16_t stops sign extension: a word of -1 must count as 65535, not as a
    // negative low part.
    auto u = [](int16_t w) { return static_cast<int32_t>(static_cast<uint16_t>(w)); };
    auto count = [](int32_t high, int32_t low) {
        int32_t c = high * 65536 + low;
        // Bit 7 of the high byte is the sign of the 24-bit count: 0xFF and 0xFFFF give 16777215 -
        // 16777216 = -1.
        return (high & 0x80) ? c - 16777216 : c;
    };
    CountX = count(u(W2) & 0xFF, u(W1));
    // W4 carries two high bytes, Y in its low half and Z in its upper half. With W4 = 0x01FF, W3 =
    // 0xFFFF and W5 = 2, Y is -1 and Z is 65538.
    CountY = count(u(W4) & 0xFF, u(W3));
    CountZ = count(u(W4) >> 8, u(W5));
}

// Zeroes one axis (1 X, 2 Y, 3 Z) in hardware where the interface has a command for it, otherwise
// through a software offset. Other axis numbers, and interfaces without a branch below, do
// nothing. Device errors go to the caller; ZeroCounterReported shows them instead.
void ZeroCounter(CounterContext& ctx, int16_t Axis) {
    if (Axis < 1 || Axis > 3) return;
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    // The counter keeps running; its present position is stored as the offset of the chosen axis
    // alone. ReadPosition doesn't subtract it, so whoever uses a reading has to.
    auto softwareZero = [&] {
        const Position at = ReadPosition(ctx, Position{}).at;
        (Axis == 1   ? cs.PosiOffsetX
         : Axis == 2 ? cs.PosiOffsetY
                     : cs.PosiOffsetZ) = Axis == 1   ? at.x
                                         : Axis == 2 ? at.y
                                                     : at.z;
    };
    if (L == "A") {
        const int16_t port = Axis == 1   ? cs.XAxisAddress
                             : Axis == 2 ? cs.YAxisAddress
                                         : cs.ZAxisAddress;
        Need(ctx.libs.cardio, "CARDIO.DLL").CPU_CharIO(5, port);
    } else if (L == "B" && cs.BCardType == 0) {
        const bool v2 = cs.WordCardVariant == 2;
        const int16_t cmd = Axis == 1 ? (v2 ? 8 : 7) : Axis == 2 ? (v2 ? 9 : 10) : (v2 ? 10 : 9);
        Need(ctx.libs.cardio, "CARDIO.DLL").CPU_WordIO(cmd, cs.B_Type_ADDRESS);
    } else if (L == "B" && cs.BCardType == 1) {
        Need(ctx.libs.lsi3113, "lsi3113.dll")
            .lsi3113_clear_counter(cs.LsiHandle, static_cast<int16_t>(Axis - 1));
    } else if (L == "B" && cs.BCardType == 2) {
        if (Axis == 3) return; // the CA220 card has no Z axis
        ClearCA220(ctx, Axis);
        // Reads the card again at once, so the stored counts don't keep the value from before the
        // clear.
        ReadCA220(ctx, cs.CA220Counts);
    } else if ((L == "B" && cs.BCardType == 3) || L == "C" || L == "H" || L == "I" || L == "M") {
        softwareZero();
    } else if (L == "N") {
        const int16_t cmd = Axis == 1 ? 0xA1 : Axis == 2 ? 0xA2 : 0xA4;
        Need(ctx.libs.bufcpy32, "BUFCPY32.DLL")
            .CPUOUT2(cmd, static_cast<int16_t>(cs.N_Type_ADDRESS + 1));
    } else if (L == "O" && cs.GalilDMC == 1) {
        ctx.Neighbours().ZeroGalilAxis(Axis == 1 ? "X" : Axis == 2 ? "Y" : "Z");
    }
}

void ZeroCounterReported(CounterContext& ctx, int16_t Axis) {
    try {
        ZeroCounter(ctx, Axis);
    } catch (const DeviceError& e) {
        ctx.prompt.MsgBox("Error " + std::to_string(e.Number()) + " : " + e.what(),
                          platform::vbOKOnly, ctx.appTitle);
    } catch (const b::RuntimeError& e) {
        ctx.prompt.MsgBox("Error " + std::to_string(e.Number()) + " : " + e.what(),
                          platform::vbOKOnly, ctx.appTitle);
    }
}

// Mode 1 asks the scale for a value on each call, mode 2 takes fixed-length records that arrive
// unasked; other modes return 0. Input is collected in SerialZBuf across calls, so a value split
// between two calls is not lost.
float ReadSerialZ(CounterContext& ctx, int16_t Mode) {
    CounterState& cs = ctx.cs;
    if (Mode != 1 && Mode != 2) return 0;
    cs.SerialZBuf += cs.Comm2.Input();
    if (Mode == 1) {
        size_t found = cs.SerialZBuf.rfind('\r');
        // One-based position of the last CR, 0 when there is none. With C = 13 the ten characters
        // at offsets 2 to 11 are taken; with a smaller C the last value stands.
        long C = found == std::string::npos ? 0 : static_cast<long>(found) + 1;
        float result = cs.LastSerialZ;
        if (C >= 13) {
            // The ten characters before the CR: the scale's sign stands in
            // the first of them and is part of the value.
            result = b::ValOrFloat(cs.SerialZBuf.substr(static_cast<size_t>(C - 11), 10), result,
                                   b::kCoordinateRange);
            cs.LastSerialZ = result;
        }
        // Keeps what follows the last CR as the start of the next answer. Without a CR, C is 0 and
        // the whole partial text stays.
        if (C < static_cast<long>(cs.SerialZBuf.size()))
            cs.SerialZBuf = cs.SerialZBuf.substr(static_cast<size_t>(C));
        else
            cs.SerialZBuf.clear();
        // The request goes out after the buffer was evaluated, so its answer is picked up by a
        // later call and the value returned lags behind by at least one call.
        cs.Comm2.Output("1\r\n");
        return result;
    }
    // At least 1, since erasing 0 characters would keep the loop below running for ever.
    const size_t R = static_cast<size_t>(std::max<int>(cs.ZMuxLen, 1));
    float z = cs.LastSerialZ;
    // Works off every complete record and keeps the newest value. With a length of 12 and 30
    // characters waiting, two records are used and 6 characters stay for the next call.
    while (cs.SerialZBuf.size() >= R) {
        z = b::ValOrFloat(
            b::Mid(cs.SerialZBuf, std::max<int>(cs.ZStPosi, 1), std::max<int>(cs.ZLeng, 0)), z,
            b::kCoordinateRange);
        cs.LastSerialZ = z;
        cs.SerialZBuf.erase(0, R);
    }
    return z;
}

// Appends to Text without clearing it. The plus sign is added by hand because the format gives a
// sign just for negative values: 1.5, -2 and 0 with "0.000" give "X+1.500, Y-2.000, Z+0.000".
void FormatPosText(std::string& Text, const std::string& Fmt, float X, float Y, float Z) {
    Text += "X";
    if (X >= 0) Text += "+";
    Text += b::Format(X, Fmt);
    Text += ",";
    Text += " Y";
    if (Y >= 0) Text += "+";
    Text += b::Format(Y, Fmt);
    Text += ",";
    Text += " Z";
    if (Z >= 0) Text += "+";
    Text += b::Format(Z, Fmt);
}

} // namespace counters
