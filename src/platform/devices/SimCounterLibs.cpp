#include "platform/devices/SimCounterLibs.h"

#include "platform/devices/DeviceError.h"

#include <string>

namespace platform::devices {
namespace {

int16_t Byte(int64_t v, int n) {
    return static_cast<int16_t>((static_cast<uint64_t>(v) >> (8 * n)) & 0xFF);
}
int16_t AsWord(uint32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

} // namespace

uint32_t EncodeNCardCount(int64_t count) {
    return static_cast<uint32_t>(count < 0 ? count + 16777215 : count) & 0xFFFFFF;
}
uint32_t EncodeZCardCount(int64_t count) {
    return static_cast<uint32_t>(count < 0 ? count + 16777214 : count) & 0xFFFFFF;
}

SimLib::SimLib(sim::SimMachine& m, const char* name) : m_(m), name_(name) {
    seenTouch_ = m.TouchCount();
    seenFoot_ = m.FootPressCount();
}

std::vector<std::array<int64_t, 3>> SimLib::NewTouches() {
    std::vector<std::array<int64_t, 3>> out;
    const uint32_t now = m_.TouchCount();
    if (now == seenTouch_) return out;
    // Touches beyond the machine's log are gone; the newest ones are kept.
    uint32_t first = seenTouch_ + 1;
    if (now - seenTouch_ > sim::SimMachine::kTouchLog) first = now - sim::SimMachine::kTouchLog + 1;
    for (uint32_t n = first; n - 1 != now; ++n) {
        auto c = m_.LatchedCountsOf(n);
        for (int a = 0; a < 3; ++a)
            c[a] -= offset_[a];
        out.push_back(c);
    }
    seenTouch_ = now;
    return out;
}

void SimLib::Check() const {
    if (missing) throw DeviceError(kErrLibraryMissing, std::string("File not found: ") + name_);
}

// ---------------------------------------------------------------- CARDIO --

SimCardIo::SimCardIo(sim::SimMachine& m) : SimLib(m, "CARDIO.DLL") {}

void SimCardIo::Poll() {
    for (const auto& c : NewTouches()) {
        byteTouch_ = true;
        wordTouches_.push_back(c);
        if (wordTouches_.size() > sim::SimMachine::kTouchLog) wordTouches_.pop_front();
    }
}

int16_t SimCardIo::CPU_CharIO(int16_t command, int16_t port) {
    Check();
    Poll();
    int axis = port == xPort ? 0 : port == yPort ? 1 : port == zPort ? 2 : -1;
    if (axis < 0) return 0;
    switch (command) {
    case 7:
        byteHeld_[axis] = m_.Counts(axis) - byteOffset_[axis];
        return 0;
    case 1:
        return Byte(byteHeld_[axis], 0);
    case 2:
        return Byte(byteHeld_[axis], 1);
    case 3:
        return Byte(byteHeld_[axis], 2);
    case 4:
        return byteTouch_ ? 1 : 0;
    case 5:
        byteOffset_[axis] = m_.Counts(axis);
        return 0;
    case 6:
        byteTouch_ = false;
        return 0;
    default:
        return 0;
    }
}

// Word card. w1 X low word; w2 status byte (high) and X high byte (low);
// w3 Y low word; w4 Z high byte (high) and Y high byte (low); w5 Z low word.
// Status bits of w2: 15 touch latched, 14 card error, 13 probe held (deflected
// now, or a touch handed over by ProbeTouch and not yet read: the simulated
// probe never bounces, so a touch the hand has left since is still a touch).
//   variant 2:   hold 6, w1..w5 by 1..5, clear status 7, zero X 8, Y 9, Z 10
//   other:       hold 5, w1 2, w2 1, w3 4, w4 3, w5 6, clear 8, zero X 7, Y 10, Z 9
int16_t SimCardIo::Word(int n) {
    const auto& h = wordHeld_;
    switch (n) {
    case 1:
        return AsWord(static_cast<uint32_t>(h[0]));
    case 2: {
        const bool held = wordTaken_.has_value() || m_.ProbeDeflected();
        uint32_t status = (!wordTouches_.empty() || wordTaken_ ? 0x80u : 0) |
                          (wordError ? 0x40u : 0) | (held ? 0x20u : 0);
        return AsWord(status << 8 | static_cast<uint32_t>(Byte(h[0], 2)));
    }
    case 3:
        return AsWord(static_cast<uint32_t>(h[1]));
    case 4:
        return AsWord(static_cast<uint32_t>(Byte(h[2], 2)) << 8 |
                      static_cast<uint32_t>(Byte(h[1], 2)));
    case 5:
        return AsWord(static_cast<uint32_t>(h[2]));
    default:
        return 0;
    }
}

int16_t SimCardIo::CPU_WordIO(int16_t command, int16_t baseAddress) {
    Check();
    Poll();
    if (baseAddress != wordBase) return 0;
    const bool v2 = wordVariant == 2;
    const int hold = v2 ? 6 : 5, clear = v2 ? 7 : 8;
    const int zero[3] = {v2 ? 8 : 7, v2 ? 9 : 10, v2 ? 10 : 9};
    if (command == hold) {
        // A touch handed over is read where it was latched, however far the
        // stage has gone since; every other hold reads the counters now.
        if (wordTaken_) {
            wordHeld_ = *wordTaken_;
            wordTaken_.reset();
        } else {
            for (int a = 0; a < 3; ++a)
                wordHeld_[a] = Raw(a);
        }
        return 0;
    }
    if (command == clear) {
        // A touch handed over and cleared unread was turned down (no command
        // waited, or a bounce): it goes, with the touches behind it. A clear
        // after a reading leaves waiting touches alone.
        if (wordTaken_) {
            wordTaken_.reset();
            wordTouches_.clear();
        }
        wordError = false;
        return Word(2);
    }
    for (int a = 0; a < 3; ++a)
        if (command == zero[a]) {
            offset_[a] = m_.Counts(a);
            return 0;
        }
    static const int wordOfCmdV2[7] = {0, 1, 2, 3, 4, 5, 0};
    static const int wordOfCmd[7] = {0, 2, 1, 4, 3, 0, 5};
    if (command >= 1 && command <= 6) return Word(v2 ? wordOfCmdV2[command] : wordOfCmd[command]);
    return 0;
}

int32_t SimCardIo::CalAxisValue(int16_t low, int16_t middle, int16_t high, int16_t sign) {
    Check();
    int32_t v = (low & 0xFF) + 256 * (middle & 0xFF) + 65536 * (high & 0xFF);
    return sign < 0 ? v - 16777216 : v;
}

int16_t SimCardIo::ProbeTouch(int16_t status) {
    Check();
    if (!(static_cast<uint16_t>(status) & 0x8000)) return 0;
    // The program looks at the oldest waiting touch; the rest wait for later ticks.
    if (!wordTaken_ && !wordTouches_.empty()) {
        wordTaken_ = wordTouches_.front();
        wordTouches_.pop_front();
    }
    return 1;
}

int16_t SimCardIo::ProbeLeave(int16_t status) {
    Check();
    return (static_cast<uint16_t>(status) & 0x2000) ? 0 : 1;
}

// --------------------------------------------------------------- lsi3113 --

SimLsi3113::SimLsi3113(sim::SimMachine& m) : SimLib(m, "lsi3113.dll") {}

void SimLsi3113::Latch(int input, const std::array<int64_t, 3>& counts) {
    if (!armed_) return; // a touch while the latch is not armed is not caught
    auto& q = latches_[static_cast<size_t>(input)];
    q.push_back({static_cast<int32_t>(counts[0]), static_cast<int32_t>(counts[1]),
                 static_cast<int32_t>(counts[2])});
    if (q.size() > sim::SimMachine::kTouchLog) q.pop_front();
    if (!continuous_) armed_ = false;
}

void SimLsi3113::Poll() {
    for (const auto& c : NewTouches())
        Latch(1, c);
    uint32_t f = m_.FootPressCount();
    if (f != seenFoot_) {
        seenFoot_ = f;
        Latch(2, {Raw(0), Raw(1), Raw(2)});
    }
}

int32_t SimLsi3113::lsi3113_initial() {
    return Check(), initialStatus;
}
int32_t SimLsi3113::lsi3113_info(int16_t card, int16_t& info) {
    Check();
    info = 0;
    return card == cardNumber ? 0 : -1;
}
int32_t SimLsi3113::lsi3113_enable_latch_in(int16_t card, int16_t, int16_t enable) {
    Check();
    Poll();
    armed_ = enable != 0;
    // A single-shot latch starts afresh; a continuous one keeps what it caught.
    if (!continuous_)
        for (auto& q : latches_)
            q.clear();
    return 0;
}
int32_t SimLsi3113::lsi3113_enable_continuous_latch(int16_t, int16_t, int16_t enable) {
    Check();
    Poll();
    continuous_ = enable != 0;
    return 0;
}
int32_t SimLsi3113::lsi3113_set_input_polarity(int16_t, int16_t, int16_t) {
    return Check(), 0;
}
int32_t SimLsi3113::lsi3113_set_led_polarity(int16_t, int16_t) {
    return Check(), 0;
}
int32_t SimLsi3113::lsi3113_set_z_phase_polarity(int16_t, int16_t axis, int16_t polarity) {
    Check();
    if (axis >= 0 && axis < 3) zPolarity[axis] = polarity;
    return 0;
}
int32_t SimLsi3113::lsi3113_read_counter(int16_t, int16_t axis, int32_t& count) {
    Check();
    if (axis < 0 || axis > 2) return -1;
    count = static_cast<int32_t>(Raw(axis));
    return 0;
}
int32_t SimLsi3113::lsi3113_read_latched_value(int16_t, int16_t axis, int32_t& count) {
    Check();
    Poll();
    if (axis < 0 || axis > 2) return -1;
    count = latched_[axis];
    return 0;
}
int32_t SimLsi3113::lsi3113_clear_counter(int16_t, int16_t axis) {
    Check();
    if (axis < 0 || axis > 2) return -1;
    offset_[axis] = m_.Counts(axis);
    return 0;
}
int32_t SimLsi3113::lsi3113_read_hard_homing_flag(int16_t, int16_t, int16_t& flag) {
    Check();
    flag = 0;
    return 0;
}
int32_t SimLsi3113::lsi3113_set_hard_homing(int16_t, int16_t axis, int16_t mode) {
    Check();
    if (axis < 0 || axis > 2) return -1;
    hardHoming_[static_cast<size_t>(axis)] = mode;
    return 0;
}
int32_t SimLsi3113::lsi3113_read_latch_flag(int16_t, int16_t input, int16_t& flag) {
    Check();
    Poll();
    if (input != 1 && input != 2) return -1;
    // A flag read as 1 acknowledges that latch: its counts go to the latched
    // value registers, and a later latch of the input shows on the next read.
    auto& q = latches_[static_cast<size_t>(input)];
    flag = q.empty() ? 0 : 1;
    if (flag) {
        latched_ = q.front();
        q.pop_front();
    }
    return 0;
}
int32_t SimLsi3113::lsi3113_read_input_status(int16_t, int16_t& level1, int16_t& level2) {
    Check();
    Poll();
    level1 = m_.ProbeDeflected() ? 1 : 0;
    level2 = m_.FootSwitch() ? 1 : 0;
    return 0;
}
int32_t SimLsi3113::lsi3113_close(int16_t) {
    return Check(), 0;
}

// ------------------------------------------------------------------ 8133 --

SimCard8133::SimCard8133(sim::SimMachine& m) : SimLib(m, "8133.dll") {}
int16_t SimCard8133::W_8133_Initial(int16_t) {
    return Check(), initialResult;
}
int16_t SimCard8133::W_8133_ModeSelect(int16_t, int16_t md) {
    Check();
    mode = md;
    return 0;
}
int16_t SimCard8133::W_8133_Read_Cnt(int16_t, int16_t channel, int16_t& value) {
    Check();
    if (channel < 1 || channel > 3) return -1;
    value = static_cast<int16_t>(static_cast<uint16_t>(Raw(channel - 1) & 0xFFFF));
    return 0;
}
int16_t SimCard8133::W_8133_Software_Reset(int16_t) {
    Check();
    for (int a = 0; a < 3; ++a)
        offset_[a] = m_.Counts(a);
    return 0;
}
int16_t SimCard8133::W_8133_Close(int16_t) {
    return Check(), 0;
}

// ----------------------------------------------------------------- CA220 --

SimCa220::SimCa220(sim::SimMachine& m) : SimLib(m, "capciisa.dll") {
    indexCount = {m.CountsAt(0, 150), m.CountsAt(1, 100)};
}
int32_t SimCa220::CASearchAndOpen() {
    Check();
    open_ = present;
    return present ? 1 : 0;
}
int32_t SimCa220::CAGetTwoCoord(int32_t, int32_t counts[2]) {
    Check();
    for (int a = 0; a < 2; ++a) {
        int64_t raw = m_.Counts(a);
        // Passing the index mark with the zero-pass clear armed zeroes the
        // counter there.
        if (armedZero_[a] && haveLast_ &&
            ((lastRaw_[a] - indexCount[a] <= 0) != (raw - indexCount[a] <= 0) ||
             raw == indexCount[a]))
            offset_[a] = indexCount[a];
        lastRaw_[a] = raw;
        counts[a] = static_cast<int32_t>(raw - offset_[a]);
    }
    haveLast_ = true;
    return 1;
}
int32_t SimCa220::CAClearX(int32_t) {
    return Check(), offset_[0] = m_.Counts(0), 1;
}
int32_t SimCa220::CAClearY(int32_t) {
    return Check(), offset_[1] = m_.Counts(1), 1;
}
int32_t SimCa220::CASetXPassedZeroClear(int32_t, int32_t enable) {
    return Check(), armedZero_[0] = enable != 0, 1;
}
int32_t SimCa220::CASetYPassedZeroClear(int32_t, int32_t enable) {
    return Check(), armedZero_[1] = enable != 0, 1;
}
int32_t SimCa220::CACloseAll() {
    Check();
    open_ = false;
    return 1;
}

// ------------------------------------------------------------------ ESUSB --

SimEsUsb::SimEsUsb(sim::SimMachine& m) : SimLib(m, "ESUSB.dll") {}

void SimEsUsb::Poll() {
    uint32_t t = m_.TouchCount();
    if (t != seenTouch_) {
        seenTouch_ = t;
        if (armed_) {
            auto c = m_.LatchedCounts();
            for (int a = 0; a < 3; ++a)
                latched_[a] = static_cast<int32_t>(-c[a] - offset_[a]);
            probeFlag_ = true;
            armed_ = false;
        }
    }
}

int32_t SimEsUsb::ES_USB_Init() {
    return Check(), present ? 1 : 0;
}
int32_t SimEsUsb::have_counter_ready() {
    return Check(), present ? 1 : 0;
}
int32_t SimEsUsb::read_x_axis() {
    return Check(), Axis(0);
}
int32_t SimEsUsb::read_y_axis() {
    return Check(), Axis(1);
}
int32_t SimEsUsb::read_z_axis() {
    return Check(), Axis(2);
}
void SimEsUsb::read_probe_position(int32_t& x, int32_t& y, int32_t& z) {
    Check();
    Poll();
    x = latched_[0];
    y = latched_[1];
    z = latched_[2];
}
void SimEsUsb::start_probe() {
    Check();
    Poll();
    armed_ = true;
    probeFlag_ = false;
}
int32_t SimEsUsb::probe_switch_triggered() {
    Check();
    Poll();
    return probeFlag_ ? 1 : 0;
}
int32_t SimEsUsb::foot_switch_triggered() {
    Check();
    uint32_t f = m_.FootPressCount();
    bool pressed = f != seenFoot_;
    seenFoot_ = f;
    return pressed ? 1 : 0;
}
void SimEsUsb::zero_x_axis() {
    Check(), offset_[0] = -m_.Counts(0);
}
void SimEsUsb::zero_y_axis() {
    Check(), offset_[1] = -m_.Counts(1);
}
void SimEsUsb::zero_z_axis() {
    Check(), offset_[2] = -m_.Counts(2);
}

// ----------------------------------------------------------------- I/O bus --

SimIoBus::SimIoBus(sim::SimMachine& m) : SimLib(m, "I/O") {}

int16_t SimIoBus::In(int16_t port) {
    // Interface "Z" card: X 0x200..0x202, Y 0x204..0x206, Z 0x208..0x20A,
    // probe input at 0x20E bit 3 (0 while the probe is deflected).
    if (port >= 0x200 && port <= 0x20A && port != 0x203 && port != 0x207) {
        int axis = (port - 0x200) / 4;
        return Byte(EncodeZCardCount(m_.Counts(axis)), (port - 0x200) % 4);
    }
    if (port == 0x20E) return m_.ProbeDeflected() ? 0xF7 : 0xFF;
    // Interface "N" card: probe at base + 1 bit 0 (0 while deflected); the
    // counters held by the write of 7 to base + 2, X at base + 2..4, Y at
    // base + 8..10, Z at base + 12..14.
    int off = port - nBase;
    if (off == 1) return m_.ProbeDeflected() ? 0xFE : 0xFF;
    static const int axisAt[15] = {-1, -1, 0, 0, 0, -1, -1, -1, 1, 1, 1, -1, 2, 2, 2};
    static const int byteAt[15] = {0, 0, 0, 1, 2, 0, 0, 0, 0, 1, 2, 0, 0, 1, 2};
    if (off >= 0 && off < 15 && axisAt[off] >= 0)
        return Byte(EncodeNCardCount(nHeld_[axisAt[off]]), byteAt[off]);
    return 0xFF;
}

void SimIoBus::Out(int16_t port, int16_t value) {
    written[port] = value;
    int off = port - nBase;
    if (off == 2 && value == 7) {
        for (int a = 0; a < 3; ++a)
            nHeld_[a] = Raw(a);
    } else if (off == 1) {
        // 0xA1, 0xA2, 0xA4 clear the X, Y, Z counter.
        for (int a = 0; a < 3; ++a)
            if ((value & 0xFF) == (0xA0 | (1 << a))) offset_[a] = m_.Counts(a);
    }
}

// ------------------------------------------------------------------ bundle --

SimCounterLibs::SimCounterLibs(sim::SimMachine& m)
    : cardio(m), lsi3113(m), card8133(m), capciisa(m), esusb(m), bus(m), win95io(bus),
      bufcpy32(bus) {}

CounterLibs SimCounterLibs::Libs() {
    return {&cardio, &lsi3113, &card8133, &capciisa, &esusb, &win95io, &bufcpy32};
}

} // namespace platform::devices
