#include "counters/CounterRuntime.h"

#include "counters/Compensation.h"
#include "counters/PositionReader.h"
#include "counters/Setup.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <cmath>
#include <limits>

namespace counters {
namespace b = platform::basic;

void ReadCounterSettings(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    auto key = [&](const char* k, const char* def, int len) {
        return platform::profile::GetPrivateProfileString("SYSTEM", k, def, len, ctx.iniFile);
    };
    // A value that is no number, that the target cannot hold or that lies
    // outside `range` keeps the default, the key noted as replaced.
    auto number = [&](const char* k, const char* def, int len, auto& target,
                      b::NumberRange range = b::kAnyFinite) {
        using T = std::remove_reference_t<decltype(target)>;
        const std::string found = key(k, def, len);
        const std::string t = b::Replace(b::Trim(found), ".", std::string(1, ctx.decimalMark));
        const auto v = b::NumberChecked(t, ctx.decimalMark, range);
        if (v && *v >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
            *v <= static_cast<double>(std::numeric_limits<T>::max())) {
            target = static_cast<T>(*v);
            return;
        }
        platform::profile::NoteReplacedSetting(ctx.iniFile, "SYSTEM", k, found, def);
    };
    auto hex = [&](const char* k, const char* def, int len, int16_t& target) {
        const std::string found = key(k, def, len);
        // Hexadecimal digits alone: "-1E999" is no address (not address 0).
        if (const auto n = b::HexChecked16(found)) {
            target = *n;
            return;
        }
        platform::profile::NoteReplacedSetting(ctx.iniFile, "SYSTEM", k, found, def);
    };
    // The factors from a box's reading to a length: beyond a thousand no
    // reading of any box would stay within the stage's reach.
    constexpr b::NumberRange kReadingFactor{-1000, 1000};
    number("Xoffset", "1", 256, cs.Xoffset, kReadingFactor);
    number("Yoffset", "1", 256, cs.Yoffset, kReadingFactor);
    number("Zoffset", "1", 256, cs.Zoffset, kReadingFactor);
    number("LatchWaitTime", "1", 5, cs.LatchWaitTime, b::NumberRange{0, 3600});
    std::string comp = key("CompType", "1", 256);
    cs.CompType = comp.empty() ? '1' : comp[0];
    int16_t axes = 3;
    number("NumAxis", "3", 10, axes, b::NumberRange{0, 32767});
    cs.NumAxis = axes == 2 ? 2 : 3;
    number("GalilDMC", "0", 10, cs.GalilDMC, b::NumberRange{0, 32767});
    hex("XAxisAddress", "287", 4, cs.XAxisAddress);
    hex("YAxisAddress", "297", 4, cs.YAxisAddress);
    hex("ZAxisAddress", "2A7", 4, cs.ZAxisAddress);
    hex("B_Type_ADDRESS", "287", 256, cs.B_Type_ADDRESS);
    hex("N_Type_ADDRESS", "300", 256, cs.N_Type_ADDRESS);
    cs.DispLinearErr = key("DispLinearErr", "False", 6) == "True";
}

void LoadCounterInterface(CounterContext& ctx) {
    CounterState& cs = ctx.cs;
    cs.LinearCard =
        platform::profile::GetPrivateProfileString("SYSTEM", "LinearCard", "B", 256, ctx.iniFile);
    std::string letter = cs.LinearCard;
    SetLinearCard(ctx, letter);
    cs.LinearCard = letter;
    ctx.ks.LinearCard = letter;
    if (cs.LinearCard == "B" && cs.BCardType == 1 && ctx.libs.lsi3113 && !cs.InterfaceOffline) {
        // The measuring window runs the latch continuously: the card catches
        // every touch, also one that comes before a tick has seen the probe
        // released and armed it again.
        cs.LsiLatchFlag1 = cs.LsiLatchFlag2 = cs.LsiLatched = 0;
        cs.LsiLatchSeen1 = cs.LsiLatchSeen2 = 0;
        try {
            auto& lsi = *ctx.libs.lsi3113;
            lsi.lsi3113_enable_latch_in(cs.LsiHandle, 1, 1);
            lsi.lsi3113_enable_continuous_latch(cs.LsiHandle, 0, 1);
            lsi.lsi3113_set_input_polarity(cs.LsiHandle, 1, 0);
            lsi.lsi3113_set_led_polarity(cs.LsiHandle, 0);
        } catch (const std::exception&) {
            // The set-up has reported the card already.
        }
    }
    LoadCompSet(ctx);
    LoadCompTable(ctx, 2);
    LoadCompTable(ctx, 3);
    LoadCompTable(ctx, 4);
    const std::string& L = cs.LinearCard;
    if (!(L == "M" || L == "I" || (L == "O" && cs.GalilDMC == 1)))
        for (int16_t axis = 1; axis <= 3; ++axis) {
            try {
                ZeroCounter(ctx, axis);
            } catch (const std::exception&) {
                // A card that cannot be cleared shows its failure at the first reading.
            }
        }
}

CounterRuntime::CounterRuntime(kernel::KernelState& ks, platform::UserPrompt& prompt,
                               std::string iniFile, std::string appTitle, char decimalMark)
    : machine_(clock_), libs_(machine_), ctx_{cs_, ks, comp_, libs_.Libs(), prompt} {
    ctx_.iniFile = std::move(iniFile);
    ctx_.appTitle = std::move(appTitle);
    ctx_.decimalMark = decimalMark;
}

platform::simdevices::BoxSimOptions BoxOptionsFor(const CounterState& cs) {
    platform::simdevices::BoxSimOptions o;
    o.letter = cs.LinearCard;
    o.layout.numAxis = cs.NumAxis;
    o.layout.comInStriLeng = cs.ComInStriLeng;
    o.layout.xSt = cs.XStPosi, o.layout.xLen = cs.XLeng;
    o.layout.ySt = cs.YStPosi, o.layout.yLen = cs.YLeng;
    o.layout.zSt = cs.ZStPosi, o.layout.zLen = cs.ZLeng;
    o.layout.counterType = cs.CounterType;
    o.layout.tCard = cs.TCard;
    o.touchSignalType = cs.CardCtype == "1";
    o.zMode = cs.UseZMuxIn == 1 || cs.UseZMuxIn == 2 ? cs.UseZMuxIn : 0;
    o.switchLine = o.zMode == 0;
    o.addChecksum = cs.AddCheckSum == 1;
    o.zMuxLen = cs.ZMuxLen;
    return o;
}

void CounterRuntime::PrepareBox(const std::string& letter) {
    const bool serialBox =
        letter.size() == 1 && std::string("CDFGHIJKLMQSTV").find(letter[0]) != std::string::npos;
    // [SYSTEM] UCardType as the set-up reads it (1 the USB box, any other
    // count a serial box); a damaged value is the default 0, noted.
    const bool serialU = letter == "U" && platform::profile::GetCheckedInt16(
                                              "SYSTEM", "UCardType", "0", 10, ctx_.iniFile,
                                              b::NumberRange{0, 32767}) != 1;
    // The motorised stage: the motion box on the first line, or with the
    // controller only the second line (a byte there stops the stage).
    const bool motionBox = letter == "O";
    const bool simulate = platform::profile::GetPrivateProfileString("SERIAL", "SimulatedBox", "1",
                                                                     10, ctx_.iniFile) != "0";
    // The serial CNC box: its driver opens the simulated box's line itself.
    if (simulate && letter == "W") {
        box_.reset();
        cs_.Comm1.Device.clear();
        cs_.Comm2.Device.clear();
        if (!cncBox_) try {
                cncBox_ = std::make_unique<platform::simdevices::CncBoxSim>(machine_);
            } catch (const std::exception&) {
                cncBox_.reset(); // no pseudo-terminal: the port number's device
            }
        ctx_.serviceWait = nullptr;
        if (cncBox_) ctx_.serviceWait = [this] { cncBox_->Service(); };
        return;
    }
    if (!(simulate && (serialBox || serialU || motionBox))) {
        box_.reset();
        ctx_.serviceWait = nullptr;
        cs_.Comm1.Device.clear();
        cs_.Comm2.Device.clear();
        return;
    }
    platform::simdevices::BoxSimOptions o;
    o.letter = letter;
    if (box_) {
        // The same pseudo-terminals serve the new letter and line.
        box_->SetOptions(o);
        return;
    }
    ctx_.serviceWait = nullptr;
    cs_.Comm1.Device.clear();
    cs_.Comm2.Device.clear();
    try {
        box_ = std::make_unique<platform::simdevices::SerialBoxSim>(machine_, o);
        cs_.Comm1.Device = box_->MainDevice();
        cs_.Comm2.Device = box_->SecondDevice();
        ctx_.serviceWait = [this] { box_->Service(); };
    } catch (const std::exception&) {
        box_.reset(); // no pseudo-terminal: the ports open what the settings name
    }
}

void CounterRuntime::Load() {
    ReadCounterSettings(ctx_);
    const std::string letter =
        platform::profile::GetPrivateProfileString("SYSTEM", "LinearCard", "B", 256, ctx_.iniFile);
    box_.reset();
    PrepareBox(letter);
    libs_.cardio.xPort = cs_.XAxisAddress;
    libs_.cardio.yPort = cs_.YAxisAddress;
    libs_.cardio.zPort = cs_.ZAxisAddress;
    libs_.cardio.wordVariant = cs_.WordCardVariant;
    libs_.bus.nBase = cs_.N_Type_ADDRESS;
    // The simulated cards answer at the addresses the settings give them.
    libs_.cardio.wordBase = cs_.B_Type_ADDRESS;
    LoadCounterInterface(ctx_);
    if (box_) box_->SetOptions(BoxOptionsFor(cs_));
}

void CounterRuntime::ReSetup() {
    if (cs_.Comm1.PortOpen) cs_.Comm1.Close();
    if (cs_.Comm2.PortOpen) cs_.Comm2.Close();
    PrepareBox(cs_.LinearCard);
    // Typed addresses reach only the simulated cards.
    libs_.cardio.xPort = cs_.XAxisAddress;
    libs_.cardio.yPort = cs_.YAxisAddress;
    libs_.cardio.zPort = cs_.ZAxisAddress;
    libs_.bus.nBase = cs_.N_Type_ADDRESS;
    libs_.cardio.wordBase = cs_.B_Type_ADDRESS;
    cs_.InterfaceOffline = false;
    std::string letter = cs_.LinearCard;
    SetLinearCard(ctx_, letter);
    cs_.LinearCard = letter;
    ctx_.ks.LinearCard = letter;
    if (box_) box_->SetOptions(BoxOptionsFor(cs_));
}

} // namespace counters
