#pragma once
// Simulated backends of the counter libraries, all reading one SimMachine.
// Each encodes the stage's scale counts the way the position reader decodes
// that card; set `missing` to make every call fail as an absent library.
#include "platform/devices/CounterLibs.h"
#include "platform/devices/DeviceError.h"
#include "platform/sim/SimMachine.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace platform::devices {

class SimLib {
public:
    explicit SimLib(sim::SimMachine& m, const char* name);
    bool missing = false; // every call throws DeviceError 48

protected:
    void Check() const;
    int64_t Raw(int axis) { return m_.Counts(axis) - offset_[axis]; }
    // The counts latched at each touch since the last look, oldest first,
    // less the card's zero.
    std::vector<std::array<int64_t, 3>> NewTouches();
    sim::SimMachine& m_;
    const char* name_;
    std::array<int64_t, 3> offset_{};
    uint32_t seenTouch_ = 0;
    uint32_t seenFoot_ = 0;
};

// CARDIO.DLL: the byte card at three axis ports and the word card at a base.
// Byte card commands: 7 hold the counter, 1/2/3 its low/middle/high byte,
// 4 status (bit 0: a touch was latched), 5 clear the counter, 6 acknowledge
// the touch. Word card: see the command table in the .cpp; it keeps every
// touch with the counts latched at it until the program has taken or
// turned it down, however late it looks.
class SimCardIo final : public CardIoLib, public SimLib {
public:
    explicit SimCardIo(sim::SimMachine& m);
    int16_t xPort = 0x287, yPort = 0x297, zPort = 0x2A7;
    int16_t wordBase = 0x287;
    int16_t wordVariant = 3; // the command set; 2 selects the other numbering
    bool wordError = false;  // the word card reports an error (status bit 14)

    int16_t CPU_CharIO(int16_t command, int16_t port) override;
    int16_t CPU_WordIO(int16_t command, int16_t baseAddress) override;
    int32_t CalAxisValue(int16_t low, int16_t middle, int16_t high, int16_t sign) override;
    int16_t ProbeTouch(int16_t status) override;
    int16_t ProbeLeave(int16_t status) override;

private:
    void Poll();
    int16_t Word(int n);
    std::array<int64_t, 3> byteHeld_{}, wordHeld_{};
    bool byteTouch_ = false;
    // Touches not yet looked at, oldest first, and the one ProbeTouch has
    // handed over: the next hold reads its counts.
    std::deque<std::array<int64_t, 3>> wordTouches_;
    std::optional<std::array<int64_t, 3>> wordTaken_;
    std::array<int64_t, 3> byteOffset_{};
};

class SimLsi3113 final : public Lsi3113Lib, public SimLib {
public:
    explicit SimLsi3113(sim::SimMachine& m);
    int16_t cardNumber = 0; // the one card that answers lsi3113_info
    int32_t initialStatus = 0;
    std::array<int16_t, 3> zPolarity{};

    int32_t lsi3113_initial() override;
    int32_t lsi3113_info(int16_t card, int16_t& info) override;
    int32_t lsi3113_enable_latch_in(int16_t card, int16_t input, int16_t enable) override;
    int32_t lsi3113_enable_continuous_latch(int16_t card, int16_t input, int16_t enable) override;
    int32_t lsi3113_set_input_polarity(int16_t card, int16_t input, int16_t polarity) override;
    int32_t lsi3113_set_led_polarity(int16_t card, int16_t polarity) override;
    int32_t lsi3113_set_z_phase_polarity(int16_t card, int16_t axis, int16_t polarity) override;
    int32_t lsi3113_read_counter(int16_t card, int16_t axis, int32_t& count) override;
    int32_t lsi3113_read_latched_value(int16_t card, int16_t axis, int32_t& count) override;
    int32_t lsi3113_clear_counter(int16_t card, int16_t axis) override;
    int32_t lsi3113_read_hard_homing_flag(int16_t card, int16_t axis, int16_t& flag) override;
    int32_t lsi3113_set_hard_homing(int16_t card, int16_t axis, int16_t mode) override;
    int32_t lsi3113_read_latch_flag(int16_t card, int16_t input, int16_t& flag) override;
    int32_t lsi3113_read_input_status(int16_t card, int16_t& level1, int16_t& level2) override;
    int32_t lsi3113_close(int16_t card) override;

private:
    // The tests' reading of the latch armed and the hard homing modes.
    friend struct SimLsi3113Reach;

    void Poll();
    void Latch(int input, const std::array<int64_t, 3>& counts);
    bool armed_ = false;
    // Continuous latch: the latch stays armed after it has caught a touch.
    bool continuous_ = false;
    // Latches of inputs 1 and 2 at [1], [2] not yet acknowledged, oldest first.
    std::array<std::deque<std::array<int32_t, 3>>, 3> latches_{};
    std::array<int32_t, 3> latched_{};
    std::array<int16_t, 3> hardHoming_{}; // the mode each axis was set to
};

class SimCard8133 final : public Card8133Lib, public SimLib {
public:
    explicit SimCard8133(sim::SimMachine& m);
    int16_t initialResult = 0;
    int16_t mode = 0;
    int16_t W_8133_Initial(int16_t card) override;
    int16_t W_8133_ModeSelect(int16_t card, int16_t mode) override;
    int16_t W_8133_Read_Cnt(int16_t card, int16_t channel, int16_t& value) override;
    int16_t W_8133_Software_Reset(int16_t card) override;
    int16_t W_8133_Close(int16_t card) override;
};

class SimCa220 final : public Ca220Lib, public SimLib {
public:
    explicit SimCa220(sim::SimMachine& m);
    bool present = true;
    std::array<int64_t, 2> indexCount{}; // raw counts of the index marks
    int32_t CASearchAndOpen() override;
    int32_t CAGetTwoCoord(int32_t card, int32_t counts[2]) override;
    int32_t CAClearX(int32_t card) override;
    int32_t CAClearY(int32_t card) override;
    int32_t CASetXPassedZeroClear(int32_t card, int32_t enable) override;
    int32_t CASetYPassedZeroClear(int32_t card, int32_t enable) override;
    int32_t CACloseAll() override;

private:
    // The tests' reading of the clearing at the index marks.
    friend struct SimCa220Reach;

    // Whether X and Y clear as they pass their index marks.
    std::array<bool, 2> armedZero_{};
    // Found and opened, and not closed since.
    bool open_ = false;
    std::array<int64_t, 2> lastRaw_{};
    bool haveLast_ = false;
};

// The USB box counts its axes in the stage's positive direction (the opposite
// of the bare scale count), 1000 counts per mm with the default scales.
class SimEsUsb final : public EsUsbLib, public SimLib {
public:
    explicit SimEsUsb(sim::SimMachine& m);
    bool present = true;
    int32_t ES_USB_Init() override;
    int32_t have_counter_ready() override;
    int32_t read_x_axis() override;
    int32_t read_y_axis() override;
    int32_t read_z_axis() override;
    void read_probe_position(int32_t& x, int32_t& y, int32_t& z) override;
    void start_probe() override;
    int32_t probe_switch_triggered() override;
    int32_t foot_switch_triggered() override;
    void zero_x_axis() override;
    void zero_y_axis() override;
    void zero_z_axis() override;

private:
    void Poll();
    int32_t Axis(int a) { return static_cast<int32_t>(-m_.Counts(a) - offset_[a]); }
    bool armed_ = false, probeFlag_ = false;
    std::array<int32_t, 3> latched_{};
};

// The PC's I/O space as the two port libraries see it: the 24-bit counter
// card of interface "Z" at 0x200..0x20E and the card of interface "N" at its
// base (N_Type_ADDRESS, default 0x300).
class SimIoBus : public SimLib {
public:
    explicit SimIoBus(sim::SimMachine& m);
    int16_t nBase = 0x300;
    int16_t In(int16_t port);
    void Out(int16_t port, int16_t value);
    // Last value written to each port (the set-up's writes).
    std::map<int, int> written;

private:
    std::array<int64_t, 3> nHeld_{};
};

class SimWin95Io final : public Win95IoLib {
public:
    explicit SimWin95Io(SimIoBus& bus) : bus_(bus) {}
    bool missing = false;
    int16_t vbInp(int16_t port) override { return Check(), bus_.In(port); }
    void vbOut(int16_t port, int16_t value) override { Check(), bus_.Out(port, value); }

private:
    void Check() const {
        if (missing) throw DeviceError(kErrLibraryMissing, "WIN95IO.DLL not found");
    }
    SimIoBus& bus_;
};

class SimBufCpy32 final : public BufCpy32Lib {
public:
    explicit SimBufCpy32(SimIoBus& bus) : bus_(bus) {}
    bool missing = false;
    int16_t CPUIn(int16_t, int16_t port) override { return Check(), bus_.In(port); }
    void CPUOUT(int16_t value, int16_t port) override { Check(), bus_.Out(port, value); }
    int16_t CPUIn2(int16_t, int16_t port) override { return Check(), bus_.In(port); }
    void CPUOUT2(int16_t value, int16_t port) override { Check(), bus_.Out(port, value); }

private:
    void Check() const {
        if (missing) throw DeviceError(kErrLibraryMissing, "BUFCPY32.DLL not found");
    }
    SimIoBus& bus_;
};

// Every simulated library on one machine, wired into a CounterLibs bundle.
struct SimCounterLibs {
    explicit SimCounterLibs(sim::SimMachine& m);
    SimCardIo cardio;
    SimLsi3113 lsi3113;
    SimCard8133 card8133;
    SimCa220 capciisa;
    SimEsUsb esusb;
    SimIoBus bus;
    SimWin95Io win95io;
    SimBufCpy32 bufcpy32;
    CounterLibs Libs();
};

// The 24-bit encodings of the port cards, as their readers undo them: the
// "N" card's negative counts lie 16777215 below the byte value, the "Z"
// card's 16777214 below it.
uint32_t EncodeNCardCount(int64_t count);
uint32_t EncodeZCardCount(int64_t count);

} // namespace platform::devices
