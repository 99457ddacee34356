#include "counters/PositionReader.h"

#include "counters/Compensation.h"
#include "counters/CounterContext.h"
#include "counters/Setup.h"
#include "counters/internal/SerialReaders.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/devices/DeviceError.h"

#include <cmath>
#include <cstdlib>

namespace counters {
namespace b = platform::basic;
using platform::devices::DeviceError;
using platform::devices::Need;

namespace {

enum class Path { None, Count, Value };

void ReadWordCard(CounterContext& ctx, bool& abandoned) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.cardio, "CARDIO.DLL");
    const int16_t base = cs.B_Type_ADDRESS;
    const bool v2 = cs.WordCardVariant == 2;
    int16_t w1, w2, w3, w4, w5;
    if (v2) {
        io.CPU_WordIO(6, base);
        w1 = io.CPU_WordIO(1, base);
        w2 = io.CPU_WordIO(2, base);
        w3 = io.CPU_WordIO(3, base);
        w4 = io.CPU_WordIO(4, base);
        w5 = io.CPU_WordIO(5, base);
    } else {
        io.CPU_WordIO(5, base);
        w1 = io.CPU_WordIO(2, base);
        w2 = io.CPU_WordIO(1, base);
        w3 = io.CPU_WordIO(4, base);
        w4 = io.CPU_WordIO(3, base);
        w5 = io.CPU_WordIO(6, base);
    }
    const int16_t clear = v2 ? 7 : 8, statusCmd = v2 ? 2 : 1;
    if (static_cast<uint16_t>(w2) & 0x4000) {
        if (cs.DispLinearErr) {
            ctx.prompt.Beep();
            cs.WordCardErrorAsking = true;
            int answer =
                ctx.prompt.MsgBox(ctx.Msg(549), platform::vbAbortRetryIgnore, ctx.appTitle);
            cs.WordCardErrorAsking = false;
            if (answer == platform::vbAbort) {
                // The program ends through its normal exit (ports closed,
                // settings kept), not at once from inside a reading.
                ctx.Neighbours().RequestProgramExit();
                abandoned = true;
                cs.LastReadFailed = true;
                return;
            }
            if (answer == platform::vbIgnore) cs.DispLinearErr = false;
        }
        io.CPU_WordIO(clear, base);
        w2 = io.CPU_WordIO(statusCmd, base);
    }
    DecodeWordCounts(w1, w2, w3, w4, w5, cs.ScaleCountX, cs.ScaleCountY, cs.ScaleCountZ);
    io.CPU_WordIO(clear, base);
    if (cs.UseZMuxIn == 1)
        cs.ScaleCountZ = b::CLng(static_cast<double>(ReadSerialZ(ctx, 1)) * -1000.0);
}

void Read8133(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    auto& card = Need(ctx.libs.card8133, "8133.dll");
    int32_t* counts[3] = {&cs.ScaleCountX, &cs.ScaleCountY, &cs.ScaleCountZ};
    for (int ch = 1; ch <= 3; ++ch) {
        int16_t raw = 0;
        card.W_8133_Read_Cnt(0, static_cast<int16_t>(ch), raw);
        // The 16-bit counter wraps; a jump of more than 30000 counts between
        // two readings is taken as a wrap.
        int32_t d = static_cast<int32_t>(raw) - cs.Card8133Raw[ch - 1];
        if (d < -30000) d += 65536;
        if (d > 30000) d -= 65536;
        cs.Card8133Counts[ch - 1] += d;
        cs.Card8133Raw[ch - 1] = raw;
        *counts[ch - 1] = cs.Card8133Counts[ch - 1];
    }
}

// The B cards by their type; false when the word card's read was abandoned.
bool ReadCardB(CounterContext& ctx, int16_t ReadMode) {
    CounterState& cs = ctx.cs;
    if (cs.BCardType == 1) {
        auto& lsi = Need(ctx.libs.lsi3113, "lsi3113.dll");
        int32_t* counts[3] = {&cs.ScaleCountX, &cs.ScaleCountY, &cs.ScaleCountZ};
        for (int16_t a = 0; a < 3; ++a) {
            if (ReadMode == 0)
                lsi.lsi3113_read_counter(cs.LsiHandle, a, *counts[a]);
            else if (ReadMode == 1)
                lsi.lsi3113_read_latched_value(cs.LsiHandle, a, *counts[a]);
        }
    }
    if (cs.BCardType == 0) {
        bool abandoned = false;
        ReadWordCard(ctx, abandoned);
        if (abandoned) return false;
    }
    if (cs.BCardType == 2) {
        ReadCA220(ctx, cs.CA220Counts);
        cs.ScaleCountX = cs.CA220Counts[0];
        cs.ScaleCountY = cs.CA220Counts[1];
        cs.ScaleCountZ = 0;
    }
    if (cs.BCardType == 3) Read8133(ctx);
    return true;
}

// The N card's three 24-bit counters; false: a raw read, returned in X, Y, Z.
bool ReadCardN(CounterContext& ctx, float& X, float& Y, float& Z, int16_t RawRead, Path& path) {
    CounterState& cs = ctx.cs;
    auto& io = Need(ctx.libs.bufcpy32, "BUFCPY32.DLL");
    const int16_t base = cs.N_Type_ADDRESS;
    io.CPUOUT(7, static_cast<int16_t>(base + 2));
    const int first[3] = {2, 8, 12};
    int32_t c[3];
    for (int a = 0; a < 3; ++a) {
        int32_t b0 = io.CPUIn(0, static_cast<int16_t>(base + first[a])) & 0xFF;
        int32_t b1 = io.CPUIn(0, static_cast<int16_t>(base + first[a] + 1)) & 0xFF;
        int32_t b2 = io.CPUIn(0, static_cast<int16_t>(base + first[a] + 2)) & 0xFF;
        int32_t v = b0 + 256 * b1 + 65536 * b2;
        c[a] = b2 >= 128 ? v - 16777215 : v;
    }
    if (RawRead == -1) {
        X = static_cast<float>(c[0]), Y = static_cast<float>(c[1]), Z = static_cast<float>(c[2]);
        return false;
    }
    cs.ScaleCountX = c[0], cs.ScaleCountY = c[1], cs.ScaleCountZ = c[2];
    path = Path::Count;
    return true;
}

// The motion controller (O): the serial motion box's counts, or the
// controller's told or latched position in micrometres.
bool ReadMotionController(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode,
                          Path& path) {
    CounterState& cs = ctx.cs;
    if (cs.GalilDMC != 1) {
        // The serial motion box: its last position, or for a touch
        // (ReadMode 1) the position latched in its touch frame.
        if (ReadMode == 1)
            cs.ScaleCountX = cs.MotionBoxCountX, cs.ScaleCountY = cs.MotionBoxCountY,
            cs.ScaleCountZ = cs.MotionBoxCountZ;
        else
            cs.ScaleCountX = cs.MotionBoxPosX, cs.ScaleCountY = cs.MotionBoxPosY,
            cs.ScaleCountZ = cs.MotionBoxPosZ;
        path = Path::Count;
        return true;
    }
    ReaderNeighbours& nb = ctx.Neighbours();
    std::string reply;
    bool asked = false;
    if (ReadMode == 1)
        asked = nb.GalilCommand("RLXYZW", reply);
    else if (ReadMode == 0)
        asked = nb.GalilCommand("TPXYZW", reply);
    size_t cr = asked ? reply.find('\r') : std::string::npos;
    // A reply parsed only when its CR stands after the first character.
    if (cr != std::string::npos && cr + 1 > 1 && nb.ManualMoveState() < 3) {
        std::string s = reply.substr(0, cr + 1);
        double f[3] = {0, 0, 0};
        size_t start = 0;
        bool valid = true;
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
        const auto x = b::CheckedFloat((f[0] - zero[0]) * mag[0], um);
        const auto y = b::CheckedFloat((f[1] - zero[1]) * mag[1], um);
        const auto z = b::CheckedFloat((f[2] - zero[2]) * mag[2], um);
        if (valid && x && y && z) cs.RecvPosiX = *x, cs.RecvPosiY = *y, cs.RecvPosiZ = *z;
    }
    X = static_cast<float>(cs.RecvPosiX / 1000.0);
    Y = static_cast<float>(cs.RecvPosiY / 1000.0);
    Z = static_cast<float>(cs.RecvPosiZ / 1000.0);
    if (ReadMode == 0 && nb.MGLTSTAT() == 1) {
        cs.PosiHistoryNo = static_cast<int16_t>(cs.PosiHistoryNo % 100 + 1);
        cs.PosiHistory[cs.PosiHistoryNo] = {b::CLng(cs.RecvPosiX), b::CLng(cs.RecvPosiY),
                                            b::CLng(cs.RecvPosiZ)};
    }
    path = Path::Value;
    return true;
}

// The source of the interface; false: return with X, Y, Z as they are.
bool ReadSource(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode,
                int16_t RawRead, Path& path) {
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    if (L == "A") {
        auto& io = Need(ctx.libs.cardio, "CARDIO.DLL");
        const int16_t ports[3] = {cs.ZAxisAddress, cs.XAxisAddress, cs.YAxisAddress};
        int32_t* counts[3] = {&cs.ScaleCountZ, &cs.ScaleCountX, &cs.ScaleCountY};
        for (int i = 0; i < 3; ++i) {
            io.CPU_CharIO(7, ports[i]);
            int16_t lo = io.CPU_CharIO(1, ports[i]);
            int16_t mid = io.CPU_CharIO(2, ports[i]);
            int16_t hi = io.CPU_CharIO(3, ports[i]);
            io.CPU_CharIO(4, ports[i]);
            *counts[i] = io.CalAxisValue(lo, mid, hi, (hi & 128) ? -1 : 1);
        }
        path = Path::Count;
        return true;
    }
    if (L == "B") {
        if (!ReadCardB(ctx, ReadMode)) return false;
        path = Path::Count;
        return true;
    }
    if (L == "D" || L == "E") {
        X = cs.RecvPosiX, Y = cs.RecvPosiY, Z = cs.RecvPosiZ;
        path = Path::Value;
        return true;
    }
    if (L == "N") return ReadCardN(ctx, X, Y, Z, RawRead, path);
    if (L == "O") return ReadMotionController(ctx, X, Y, Z, ReadMode, path);
    if (L == "P") {
        cs.ScaleCountX = cs.MotionBoxCountX, cs.ScaleCountY = cs.MotionBoxCountY,
        cs.ScaleCountZ = cs.MotionBoxCountZ;
        path = Path::Count;
        return true;
    }
    if (L == "R") {
        cs.ScaleCountX = b::CLng(cs.RecvPosiX);
        cs.ScaleCountY = b::CLng(cs.RecvPosiY);
        cs.ScaleCountZ = b::CLng(cs.RecvPosiZ);
        path = Path::Count;
        return true;
    }
    if (L == "S") {
        X = static_cast<float>(cs.RecvPosiX / 1000.0);
        Y = static_cast<float>(cs.RecvPosiY / 1000.0);
        Z = static_cast<float>(cs.RecvPosiZ / 1000.0);
        path = Path::Value;
        return true;
    }
    if (L == "U" && cs.UCardType == 1) {
        auto& usb = Need(ctx.libs.esusb, "ESUSB.dll");
        if (ReadMode == 0) {
            X = static_cast<float>(usb.read_x_axis() / 1000.0);
            Y = static_cast<float>(usb.read_y_axis() / 1000.0);
            Z = static_cast<float>(usb.read_z_axis() / 1000.0);
        } else {
            int32_t x = 0, y = 0, z = 0;
            usb.read_probe_position(x, y, z);
            X = static_cast<float>(x / 1000.0), Y = static_cast<float>(y / 1000.0),
            Z = static_cast<float>(z / 1000.0);
            usb.start_probe();
        }
        path = Path::Value;
        return true;
    }
    if (L == "W") {
        auto c = ctx.Neighbours().CncCounts(ReadMode == 0 ? 0 : ReadMode == 2 ? 2 : 1);
        if (RawRead == -1) {
            X = static_cast<float>(c[0] / 1000.0), Y = static_cast<float>(c[1] / 1000.0),
            Z = static_cast<float>(c[2] / 1000.0);
            return false;
        }
        cs.ScaleCountX = c[0], cs.ScaleCountY = c[1], cs.ScaleCountZ = c[2];
        path = Path::Count;
        return true;
    }
    if (L == "Z") {
        auto& io = Need(ctx.libs.win95io, "WIN95IO.DLL");
        auto read3 = [&](int16_t p) {
            int32_t lo = io.vbInp(p) & 0xFF, mid = io.vbInp(static_cast<int16_t>(p + 1)) & 0xFF,
                    hi = io.vbInp(static_cast<int16_t>(p + 2)) & 0xFF;
            int32_t c = 65536 * hi + 256 * mid + lo;
            return hi > 128 ? c - 16777214 : c;
        };
        cs.ScaleCountX = read3(0x200);
        cs.ScaleCountY = read3(0x204);
        io.vbInp(0x207);
        cs.ScaleCountZ = read3(0x208);
        path = Path::Count;
        return true;
    }
    // The serial counter boxes (C, F, H, I, L, M, Q, T, V, U with a serial
    // box) are read by their own record readers; G, J, K and any other
    // letter have no source: the position stays as passed in.
    if (internal::IsSerialReaderLetter(ctx)) {
        const auto p = internal::ReadSerialBox(ctx, X, Y, Z, ReadMode);
        if (p == internal::SerialPath::None) return false;
        path = p == internal::SerialPath::Count ? Path::Count : Path::Value;
        return true;
    }
    return false;
}

void ApplyValuePath(const CounterState& cs, float& X, float& Y, float& Z) {
    auto scale = [](float v, float f) {
        double d = v;
        if (f < 0) d = -d;
        return static_cast<float>(std::abs(static_cast<double>(f)) * d);
    };
    X = scale(X, cs.Xoffset);
    Y = scale(Y, cs.Yoffset);
    Z = scale(Z, cs.Zoffset);
}

void Compensate(CounterContext& ctx, float& X, float& Y, float& Z) {
    const char t = ctx.cs.CompType;
    if (t != '2' && t != '3' && t != '4') return;
    // The tables are in mm; readings are in inches while the unit label says so
    // (the motorised stage always reads mm).
    const bool inch = ctx.cs.LinearCard != "O" && ctx.ks.Unit == "INCH";
    const double k = inch ? 25.4 : 1.0;
    auto toMm = [&](float& v) { v = static_cast<float>(v * k); };
    auto back = [&](float& v) { v = static_cast<float>(v / k); };
    if (t == '2') {
        toMm(X), toMm(Y), toMm(Z);
        ApplyAxisComp(ctx.comp, 1, X);
        ApplyAxisComp(ctx.comp, 2, Y);
        ApplyAxisComp(ctx.comp, 3, Z);
        back(X), back(Y), back(Z);
    } else if (t == '3') {
        toMm(X), toMm(Y), toMm(Z);
        ApplyCoordComp(ctx.comp, X, Y, Z);
        back(X), back(Y), back(Z);
    } else {
        toMm(X), toMm(Y);
        ApplyGridCorr(ctx, X, Y);
        back(X), back(Y);
    }
}

void CrossHairOffset(CounterContext& ctx, float& X, float& Y) {
    ReaderNeighbours& nb = ctx.Neighbours();
    if (nb.AutoToolKind() != 16) return;
    double px = 320, py = 240, sx = 0, sy = 0;
    nb.CrossHair(px, py);
    nb.ScaleLength(sx, sy);
    if (sx == 0 || sy == 0) throw b::RuntimeError(11, "Division by zero");
    X = static_cast<float>(X + (px - 320) / sx);
    Y = static_cast<float>(Y + (py - 240) / sy);
}

void ReportReaderFailure(CounterContext& ctx, int number, const std::string& description) {
    CounterState& cs = ctx.cs;
    // A failing source fails on every tick: the box comes once, and again
    // only after a good reading. Meanwhile the tick takes no points.
    if (cs.ReaderErrorShown) return;
    cs.ReaderErrorShown = true;
    ctx.prompt.MsgBox("Rs232CInStri = " + cs.SerialInBuf + "\rThe error message for error number " +
                          std::to_string(number) + " is:\"" + description + "\"",
                      platform::vbOKOnly, ctx.appTitle);
    if (cs.LinearCard == "M")
        ctx.prompt.MsgBox("COUNTER LINK ERROR ! Please close system and restart .",
                          platform::vbOKOnly, "");
}

} // namespace

void GetScalePosi(CounterContext& ctx, float& X, float& Y, float& Z, int16_t ReadMode,
                  int16_t RawRead) {
    CounterState& cs = ctx.cs;
    // While the word card's error box is up a nested reading reads nothing.
    cs.LastReadFailed = true;
    if (cs.WordCardErrorAsking) return;
    try {
        ReaderNeighbours& nb = ctx.Neighbours();
        if (nb.DxfSimulate()) {
            nb.DxfCentre(X, Y, Z);
            cs.LastReadFailed = false;
            return;
        }
        Path path = Path::None;
        float x = X, y = Y, z = Z;
        if (!ReadSource(ctx, x, y, z, ReadMode, RawRead, path)) {
            X = x, Y = y, Z = z;
            cs.LastReadFailed = false;
            return;
        }
        if (path == Path::Count) {
            x = static_cast<float>(-static_cast<double>(cs.ScaleCountX) / 1000.0);
            y = static_cast<float>(-static_cast<double>(cs.ScaleCountY) / 1000.0);
            z = static_cast<float>(-static_cast<double>(cs.ScaleCountZ) / 1000.0);
        }
        ApplyValuePath(cs, x, y, z);
        X = x, Y = y, Z = z;
        Compensate(ctx, X, Y, Z);
        CrossHairOffset(ctx, X, Y);
        cs.ReaderErrorShown = false;
        cs.LastReadFailed = false;
    } catch (const DeviceError& e) {
        ReportReaderFailure(ctx, e.Number(), e.what());
    } catch (const b::RuntimeError& e) {
        ReportReaderFailure(ctx, e.Number(), e.what());
    } catch (const std::exception& e) {
        ReportReaderFailure(ctx, 51, e.what());
    }
}

void DecodeWordCounts(int16_t W1, int16_t W2, int16_t W3, int16_t W4, int16_t W5, int32_t& CountX,
                      int32_t& CountY, int32_t& CountZ) {
    auto u = [](int16_t w) { return static_cast<int32_t>(static_cast<uint16_t>(w)); };
    auto count = [](int32_t high, int32_t low) {
        int32_t c = high * 65536 + low;
        return (high & 0x80) ? c - 16777216 : c;
    };
    CountX = count(u(W2) & 0xFF, u(W1));
    CountY = count(u(W4) & 0xFF, u(W3));
    CountZ = count(u(W4) >> 8, u(W5));
}

void ZeroCounter(CounterContext& ctx, int16_t Axis) {
    if (Axis < 1 || Axis > 3) return;
    CounterState& cs = ctx.cs;
    const std::string& L = cs.LinearCard;
    auto softwareZero = [&] {
        float x = 0, y = 0, z = 0;
        GetScalePosi(ctx, x, y, z, 0, 0);
        (Axis == 1   ? cs.PosiOffsetX
         : Axis == 2 ? cs.PosiOffsetY
                     : cs.PosiOffsetZ) = Axis == 1   ? x
                                         : Axis == 2 ? y
                                                     : z;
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

float ReadSerialZ(CounterContext& ctx, int16_t Mode) {
    CounterState& cs = ctx.cs;
    if (Mode != 1 && Mode != 2) return 0;
    cs.SerialZBuf += cs.Comm2.Input();
    if (Mode == 1) {
        size_t found = cs.SerialZBuf.rfind('\r');
        long C = found == std::string::npos ? 0 : static_cast<long>(found) + 1;
        float result = cs.LastSerialZ;
        if (C >= 13) {
            // The ten characters before the CR: the scale's sign stands in
            // the first of them and is part of the value.
            result = b::ValOrFloat(cs.SerialZBuf.substr(static_cast<size_t>(C - 11), 10), result,
                                   b::kCoordinateRange);
            cs.LastSerialZ = result;
        }
        if (C < static_cast<long>(cs.SerialZBuf.size()))
            cs.SerialZBuf = cs.SerialZBuf.substr(static_cast<size_t>(C));
        else
            cs.SerialZBuf.clear();
        cs.Comm2.Output("1\r\n");
        return result;
    }
    const size_t R = static_cast<size_t>(std::max<int>(cs.ZMuxLen, 1));
    float z = cs.LastSerialZ;
    while (cs.SerialZBuf.size() >= R) {
        z = b::ValOrFloat(
            b::Mid(cs.SerialZBuf, std::max<int>(cs.ZStPosi, 1), std::max<int>(cs.ZLeng, 0)), z,
            b::kCoordinateRange);
        cs.LastSerialZ = z;
        cs.SerialZBuf.erase(0, R);
    }
    return z;
}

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
