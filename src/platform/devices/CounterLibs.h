#pragma once
// One interface per counter library, with the library's own operations and
// argument order. Out-values are references. Every operation may throw
// DeviceError (48) when the library is missing. The simulated backends
// (SimCounterLibs.h) encode the simulated stage exactly as the program's
// position reader decodes it.
#include <cstdint>

namespace platform::devices {

// CARDIO.DLL: byte-wide counter card (one I/O port per axis) and word-wide
// counter card (one base address), both driven by command numbers.
class CardIoLib {
public:
    virtual ~CardIoLib() = default;
    virtual int16_t CPU_CharIO(int16_t command, int16_t port) = 0;
    virtual int16_t CPU_WordIO(int16_t command, int16_t baseAddress) = 0;
    // Signed count of three counter bytes; sign -1 when the high byte's bit 7 is set.
    virtual int32_t CalAxisValue(int16_t low, int16_t middle, int16_t high, int16_t sign) = 0;
    // 1 or more when the status word shows a touch / the probe released.
    virtual int16_t ProbeTouch(int16_t status) = 0;
    virtual int16_t ProbeLeave(int16_t status) = 0;
};

// lsi3113.dll: PCI counter card with three 32-bit counters and two latch inputs.
class Lsi3113Lib {
public:
    virtual ~Lsi3113Lib() = default;
    virtual int32_t lsi3113_initial() = 0;
    virtual int32_t lsi3113_info(int16_t card, int16_t& info) = 0;
    virtual int32_t lsi3113_enable_latch_in(int16_t card, int16_t input, int16_t enable) = 0;
    virtual int32_t lsi3113_enable_continuous_latch(int16_t card, int16_t input,
                                                    int16_t enable) = 0;
    virtual int32_t lsi3113_set_input_polarity(int16_t card, int16_t input, int16_t polarity) = 0;
    virtual int32_t lsi3113_set_led_polarity(int16_t card, int16_t polarity) = 0;
    virtual int32_t lsi3113_set_z_phase_polarity(int16_t card, int16_t axis, int16_t polarity) = 0;
    virtual int32_t lsi3113_read_counter(int16_t card, int16_t axis, int32_t& count) = 0;
    virtual int32_t lsi3113_read_latched_value(int16_t card, int16_t axis, int32_t& count) = 0;
    virtual int32_t lsi3113_clear_counter(int16_t card, int16_t axis) = 0;
    virtual int32_t lsi3113_read_hard_homing_flag(int16_t card, int16_t axis, int16_t& flag) = 0;
    // The axis' homing mode (4 after a zero set by the operator).
    virtual int32_t lsi3113_set_hard_homing(int16_t card, int16_t axis, int16_t mode) = 0;
    // Reading a latch flag of 1 acknowledges it. A single-shot latch stays
    // disarmed until lsi3113_enable_latch_in arms it again; a continuous
    // latch stays armed and keeps each later latch for the next reads.
    virtual int32_t lsi3113_read_latch_flag(int16_t card, int16_t input, int16_t& flag) = 0;
    virtual int32_t lsi3113_read_input_status(int16_t card, int16_t& level1, int16_t& level2) = 0;
    virtual int32_t lsi3113_close(int16_t card) = 0;
};

// 8133.dll: counter card with three 16-bit counters that wrap.
class Card8133Lib {
public:
    virtual ~Card8133Lib() = default;
    virtual int16_t W_8133_Initial(int16_t card) = 0;
    virtual int16_t W_8133_ModeSelect(int16_t card, int16_t mode) = 0;
    virtual int16_t W_8133_Read_Cnt(int16_t card, int16_t channel, int16_t& value) = 0;
    virtual int16_t W_8133_Software_Reset(int16_t card) = 0;
    virtual int16_t W_8133_Close(int16_t card) = 0;
};

// capciisa.dll: the CA220 two-axis counter card.
class Ca220Lib {
public:
    virtual ~Ca220Lib() = default;
    virtual int32_t CASearchAndOpen() = 0; // number of cards found
    virtual int32_t CAGetTwoCoord(int32_t card, int32_t counts[2]) = 0;
    virtual int32_t CAClearX(int32_t card) = 0;
    virtual int32_t CAClearY(int32_t card) = 0;
    // Armed (1): the axis' counter clears when it passes its index mark.
    virtual int32_t CASetXPassedZeroClear(int32_t card, int32_t enable) = 0;
    virtual int32_t CASetYPassedZeroClear(int32_t card, int32_t enable) = 0;
    virtual int32_t CACloseAll() = 0;
};

// ESUSB.dll: the USB encoder box with probe and foot-switch inputs.
class EsUsbLib {
public:
    virtual ~EsUsbLib() = default;
    virtual int32_t ES_USB_Init() = 0; // 0: no box
    virtual int32_t have_counter_ready() = 0;
    virtual int32_t read_x_axis() = 0;
    virtual int32_t read_y_axis() = 0;
    virtual int32_t read_z_axis() = 0;
    virtual void read_probe_position(int32_t& x, int32_t& y, int32_t& z) = 0;
    virtual void start_probe() = 0;
    virtual int32_t probe_switch_triggered() = 0;
    virtual int32_t foot_switch_triggered() = 0;
    virtual void zero_x_axis() = 0;
    virtual void zero_y_axis() = 0;
    virtual void zero_z_axis() = 0;
};

// WIN95IO.DLL: byte input and output on I/O ports.
class Win95IoLib {
public:
    virtual ~Win95IoLib() = default;
    virtual int16_t vbInp(int16_t port) = 0;
    virtual void vbOut(int16_t port, int16_t value) = 0;
};

// BUFCPY32.DLL: byte input and output on I/O ports (value first, then port).
class BufCpy32Lib {
public:
    virtual ~BufCpy32Lib() = default;
    virtual int16_t CPUIn(int16_t unused, int16_t port) = 0;
    virtual void CPUOUT(int16_t value, int16_t port) = 0;
    virtual int16_t CPUIn2(int16_t unused, int16_t port) = 0;
    virtual void CPUOUT2(int16_t value, int16_t port) = 0;
};

// The libraries the counter interfaces call, as one bundle handed around by
// reference. Null members are libraries that are not installed: a caller
// treats them as error 48.
struct CounterLibs {
    CardIoLib* cardio = nullptr;
    Lsi3113Lib* lsi3113 = nullptr;
    Card8133Lib* card8133 = nullptr;
    Ca220Lib* capciisa = nullptr;
    EsUsbLib* esusb = nullptr;
    Win95IoLib* win95io = nullptr;
    BufCpy32Lib* bufcpy32 = nullptr;
};

} // namespace platform::devices
