/*
 * Brings the chosen counter interface into service: reads its [SYSTEM] settings into the counter
 * state, opens its serial lines or card library and sends the first request. SetLinearCard makes
 * one SetupRun, whose Run does the common steps and then branches by letter. The work is cut into
 * guarded steps: a failing step is reported and the next one still runs, so later steps may meet
 * values left from before. InterfaceOffline is cleared at the start and set again when the device
 * cannot be used. The CA220 functions at the end run without that guard and, apart from closing,
 * leave library errors to their caller.
 */
#include "counters/Setup.h"

#include "counters/CounterContext.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Checksum.h"
#include "platform/devices/DeviceError.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/serial/SerialPort.h"

#include <algorithm>
#include <functional>

namespace counters {
namespace b = platform::basic;
using platform::devices::DeviceError;
using platform::devices::Need;

namespace {

// Counts, ports, flags, record positions and waits: never negative.
constexpr b::NumberRange kCount{0, 32767};
// The polling interval in milliseconds: a timer of 0 would never let the
// windows run.
constexpr b::NumberRange kInterval{1, 32767};
// Times in seconds: from nothing to an hour.
constexpr b::NumberRange kSeconds{0, 3600};

// One pass of the set-up. It holds references to the context and the caller's letter, so both must
// outlive it. What it learns about held ports is forgotten afterwards, and the next set-up tries
// those ports again.
class SetupRun {
public:
    SetupRun(CounterContext& ctx, std::string& letter) : ctx_(ctx), cs_(ctx.cs), letter_(letter) {}

    void Run();

private:
    // [SYSTEM] key, cut to `longest` characters.
    std::string Key(const char* key, const char* def, int longest) {
        // The size counts a closing null, as in the Windows call of this name: a longest of 2
        // passes 3 and leaves two characters.
        return platform::profile::GetPrivateProfileString("SYSTEM", key, def, longest + 1,
                                                          ctx_.iniFile);
    }
    // A whole-number setting: a count, port, flag or time, never negative.
    // A value no 16-bit number can be, or one outside `range`, reads as the
    // key's default, the key noted as replaced.
    int16_t IntKey(const char* key, const char* def, int longest, b::NumberRange range = kCount) {
        return IntText(key, Key(key, def, longest), def, range);
    }
    // Apart from IntKey so that callers which also keep the setting's text, such as RecordKeys,
    // read the key just once.
    int16_t IntText(const char* key, const std::string& text, const char* def,
                    b::NumberRange range = kCount) {
        // Two tests in a row: the text must be a number, and that number must fit the range.
        // Failing either leads to the note and the default below.
        if (const auto v = b::ValChecked(text))
            if (const auto n = b::CheckedInt16(*v, range)) return *n;
        platform::profile::NoteReplacedSetting(ctx_.iniFile, "SYSTEM", key, text, def);
        return b::ValOrInt16(def, 0);
    }
    // A port address in hexadecimal digits: anything else ("-1E999" would
    // read as address 0) is the key's default, the key noted as replaced.
    int16_t HexKey(const char* key, const char* def, int longest) {
        const std::string text = Key(key, def, longest);
        if (const auto n = b::HexChecked16(text)) return *n;
        platform::profile::NoteReplacedSetting(ctx_.iniFile, "SYSTEM", key, text, def);
        // The default is written without a prefix, like the setting itself, so "&H" is put in
        // front: "287" becomes hexadecimal 287, which is 647.
        return b::ValOrInt16("&H" + std::string(def), 0);
    }
    // A decimal setting (seconds): "." becomes the decimal mark before the
    // conversion; a value that is no number or lies outside `range` reads as
    // the key's default, the key noted as replaced.
    double DecimalKey(const char* key, const char* def, int longest,
                      b::NumberRange range = kSeconds) {
        const std::string found = Key(key, def, longest);
        // The original text is kept in found, so the note shows what the settings hold and not the
        // converted form. With a decimal comma "0.01" is converted as "0,01".
        std::string text = b::Replace(found, ".", std::string(1, ctx_.decimalMark));
        if (const auto v = b::NumberChecked(text, ctx_.decimalMark, range)) return *v;
        platform::profile::NoteReplacedSetting(ctx_.iniFile, "SYSTEM", key, found, def);
        return b::ValOr(def, 0);
    }
    // One guarded step: a failure is reported and the set-up goes on; a
    // global whose conversion failed keeps its value.
    bool Step(const std::function<void()>& f);
    void Report(int number, const std::string& description);
    // A line found held by another opener has been said once: nothing is
    // sent on it, so no second box follows about a port that is not open.
    void Send(CommPort& port, const std::string& bytes) {
        if (Held(port)) return;
        Step([&] { port.Output(bytes); });
    }
    // Ports are told apart by address, and whatever is not Comm1 counts as Comm2. Pass the state's
    // own ports by reference; a copy would look up the wrong flag.
    bool Held(const CommPort& port) const { return held_[&port == &cs_.Comm1 ? 0 : 1]; }
    static std::string Bytes(const std::vector<uint8_t>& v) {
        // Built from the whole range and not as a C string, because requests may contain zero
        // bytes, as box S's does.
        return std::string(v.begin(), v.end());
    }
    // PortOpen := True through the serial layer. A port this set-up has
    // open already stays open as it is; a device that cannot be opened is
    // reported, and so is one held by another opener (another program, or
    // the box's other line naming the same device).
    void Open(CommPort& port) {
        if (port.PortOpen) return;
        Step([&] {
            port.IniFile = ctx_.iniFile;
            try {
                port.Open();
            } catch (const b::RuntimeError& e) {
                // Only the held port is handled here. Other errors go on to the surrounding Step,
                // which reports them with their number.
                if (e.Number() != platform::serial::errPortOpen) throw;
                ReportHeld(port);
            }
        });
    }
    // The second port (the Z scale's) where [SYSTEM] PortNo2 names one.
    void OpenSecondPort(CommPort& c2) {
        Step([&] {
            // The key is PortNo2; the Z scale chosen by UseZMuxIn reads Port2No instead. A 0 here
            // leaves the second line closed.
            int16_t p = IntKey("PortNo2", "2", 2);
            if (p > 0) {
                c2.PortNumber = p, c2.HandshakeNone = true, c2.PollingMs = 100,
                c2.InBufferSize = 1024;
                Open(c2);
            }
        });
    }
    void ReportHeld(CommPort& port);
    void RecordKeys(const char* lengDefault);
    void SetupB();
    void SetupF();
    void SetupU();
    void SetupV();
    void SetupO();
    void SerialRow(const std::string& L);

    CounterContext& ctx_;
    CounterState& cs_;
    std::string& letter_;
    bool held_[2] = {false, false}; // Comm1, Comm2
};

void SetupRun::ReportHeld(CommPort& port) {
    // When both lines name one device, the one opened second is the one reported. Only a held
    // Comm1 takes the interface offline; without Comm2 it stays in service.
    const bool first = &port == &cs_.Comm1;
    held_[first ? 0 : 1] = true;
    // Without its first line the box cannot be read: the polling leaves it
    // alone instead of failing on the closed port at every tick.
    if (first) cs_.InterfaceOffline = true;
    const std::string device = port.Device.empty()
                                   ? platform::serial::DeviceForPort(port.PortNumber, port.IniFile)
                                   : port.Device;
    const CommPort& other = first ? cs_.Comm2 : cs_.Comm1;
    // Message 1836 is for a device that this program's other line has open, 1835 for one held by
    // somebody else. The test goes by device name, since two port numbers may lead to the same
    // device.
    const bool ours = other.PortOpen && other.Line && other.Line->DeviceName() == device;
    ctx_.prompt.MsgBox(ctx_.Msg(ours ? 1836 : 1835) + "\r\nCOM" + std::to_string(port.PortNumber) +
                           ": " + device,
                       platform::vbExclamation, ctx_.appTitle);
}

void SetupRun::Report(int number, const std::string& description) {
    std::string text;
    if (number == platform::devices::kErrLibraryMissing) {
        // The interface cannot work without its library: it goes offline and
        // takes no points, instead of reading another card unseen.
        cs_.InterfaceOffline = true;
        // For letter B with a card type other than 1 the text stays empty, so no box appears here
        // although the interface is offline.
        if (letter_ == "B" && cs_.BCardType == 1)
            text = "PCI B Card Error !!!";
        else if (letter_ != "B")
            text = "Error " + std::to_string(number) + " : " + description;
    } else if (number == platform::devices::kErrDeviceUnavailable) {
        text = "ERROR 68: Drive " + description + ": not available.";
        // The separate Z scale is switched off as well, whichever port the failure came from.
        cs_.UseZMuxIn = 0;
        cs_.InterfaceOffline = true;
    } else {
        text = "Error " + std::to_string(number) + " : " + description;
    }
    // An empty text is the sign that nothing is to be shown.
    if (!b::Trim(text).empty()) ctx_.prompt.MsgBox(text, platform::vbOKOnly, ctx_.appTitle);
}

// What f had done before it threw stays done, so values that belong together should share one step
// only if a half-finished state is acceptable. Exceptions without a number of their own are
// reported as 51.
bool SetupRun::Step(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const DeviceError& e) {
        Report(e.Number(), e.what());
    } catch (const b::RuntimeError& e) {
        Report(e.Number(), e.what());
    } catch (const std::exception& e) {
        Report(51, e.what());
    }
    return false;
}

void SetupRun::RecordKeys(const char* lengDefault) {
    // The order of this table is also the index into ConfigRecordTexts: 0 the record length, 1 to
    // 3 the start columns, 4 to 6 the field lengths. Run relies on it when it stores the Z texts
    // at 3 and 6.
    struct K {
        const char* key;
        const char* def;
        int16_t* target;
    } keys[7] = {{"ComInStriLeng", lengDefault, &cs_.ComInStriLeng},
                 {"XStPosi", "2", &cs_.XStPosi},
                 {"YStPosi", "9", &cs_.YStPosi},
                 {"ZStPosi", "16", &cs_.ZStPosi},
                 {"XLeng", "10", &cs_.XLeng},
                 {"YLeng", "10", &cs_.YLeng},
                 {"ZLeng", "10", &cs_.ZLeng}};
    for (int i = 0; i < 7; ++i)
        Step([&] {
            std::string text = Key(keys[i].key, keys[i].def, 4);
            *keys[i].target = IntText(keys[i].key, text, keys[i].def);
            // Keeps the text as found in the settings, even where IntText replaced its value by
            // the default.
            cs_.ConfigRecordTexts[i] = b::Trim(text);
        });
}

void SetupRun::Run() {
    CommPort& c1 = cs_.Comm1;
    CommPort& c2 = cs_.Comm2;
    // Cleared before any step runs, because the steps below may set the first flag again.
    cs_.InterfaceOffline = false;
    cs_.ReaderErrorShown = false;
    Step([&] { c1.Settings = Key("BaudRate", "9600", 9) + ",N,8,1"; });
    // For O PortNo is not read, and Comm1 keeps the number it has at this point.
    if (letter_ != "O") Step([&] { c1.PortNumber = IntKey("PortNo", "2", 2); });
    Step([&] {
        // Several letters read this key again with a default of their own. Where the key is
        // missing, the later default wins: 100 here, but 50 for S and F and 150 for T.
        cs_.TimeInterval = IntKey("TimeInterval", "100", 9, kInterval);
        cs_.Timer1Interval = cs_.TimeInterval;
    });
    Step([&] {
        cs_.TIMER_LIMIT = b::CheckedFloat(DecimalKey("TIMER_LIMIT", "5", 255)).value_or(5);
    });
    Step([&] {
        cs_.UseZMuxIn = IntKey("UseZMuxIn", "0", 2);
        // IntKey has already replaced negative values; 3 and above are turned to 0 here without a
        // note.
        if (cs_.UseZMuxIn < 0 || cs_.UseZMuxIn > 2) cs_.UseZMuxIn = 0;
    });
    if (cs_.UseZMuxIn == 1 || cs_.UseZMuxIn == 2) {
        Step([&] { c2.PortNumber = IntKey("Port2No", "2", 2); });
        Step([&] { c2.Settings = b::Trim(Key("CommSet", "9600,n,8,1", 11)); });
        // Comm2 is opened ahead of the letter's own set-up. A letter that opens it again changes
        // nothing, because Open returns at once for an open port.
        Open(c2);
    }
    if (cs_.UseZMuxIn == 2) {
        Step([&] {
            std::string t = Key("ZStPosi", "1", 4);
            cs_.ZStPosi = IntText("ZStPosi", t, "1");
            cs_.ConfigRecordTexts[3] = b::Trim(t);
        });
        Step([&] {
            std::string t = Key("ZLeng", "10", 4);
            cs_.ZLeng = IntText("ZLeng", t, "10");
            cs_.ConfigRecordTexts[6] = b::Trim(t);
        });
        // The record length of the separate Z scale, kept for its reader:
        // at least the field's end, and at least one character.
        Step([&] {
            int16_t len = IntKey("ZMuxLen", "13", 4);
            // With the defaults 1 + 10 = 11 is below 13, so 13 stays. A start of 16 and a length
            // of 10 raise it to 26.
            if (len < cs_.ZStPosi + cs_.ZLeng) len = static_cast<int16_t>(cs_.ZStPosi + cs_.ZLeng);
            cs_.ZMuxLen = std::max<int16_t>(len, 1);
        });
    }

    // A copy, since letter_ is the caller's string and SerialRow writes to it for G and I.
    const std::string L = letter_;
    if (L == "B")
        SetupB();
    else if (L == "C" || L == "D" || L == "G" || L == "H" || L == "I" || L == "J" || L == "K" ||
             L == "L" || L == "M" || L == "Q" || L == "S" || L == "T")
        SerialRow(L);
    else if (L == "F")
        SetupF();
    else if (L == "U")
        SetupU();
    else if (L == "V")
        SetupV();
    else if (L == "W")
        Step([&] { ctx_.Neighbours().LoadCncWindow(); });
    else if (L == "Z")
        Step([&] {
            // The pairs go out in the order listed, 0x208 ahead of 0x207. They share one step, so
            // an error stops the remaining writes.
            auto& io = Need(ctx_.libs.win95io, "WIN95IO.DLL");
            const int16_t writes[8][2] = {{0x200, 3}, {0x201, 3}, {0x202, 3}, {0x203, 0},
                                          {0x204, 0}, {0x205, 0}, {0x208, 0}, {0x207, 7}};
            for (auto& w : writes)
                io.vbOut(w[0], w[1]);
        });
    else if (L == "E")
        cs_.Timer2Enabled = false;
    else if (L == "O")
        SetupO();
    // "A", "N" and any other letter: the common steps only.
}

void SetupRun::SerialRow(const std::string& L) {
    CommPort& c1 = cs_.Comm1;
    CommPort& c2 = cs_.Comm2;
    // Bytes left over from an earlier interface would otherwise be joined to the first record of
    // the new one.
    if (L == "H" || L == "I" || L == "J" || L == "K" || L == "M" || L == "Q" || L == "S" ||
        L == "T")
        cs_.SerialInBuf.clear();
    // Sets TimeInterval alone; Timer1Interval keeps the value Run gave it from the settings.
    auto fixed = [&](int16_t ms) { cs_.TimeInterval = ms; };
    // The C and L cards: record length, card type and wait time, then the
    // port; a card of type 1 is asked for its readings by `start`.
    auto typedCard = [&](const char* length, const char* start) {
        Step([&] { cs_.ComInStriLeng = IntKey("ComInStriLeng", length, 2); });
        Step([&] { cs_.CardCtype = Key("CardCtype", "2", 1); });
        Step([&] { cs_.WaitTime = IntKey("WaitTime", "15", 2); });
        Open(c1);
        fixed(10);
        // The setting is one character and is compared as text. Other card types are sent nothing
        // here.
        if (cs_.CardCtype == "1") Send(c1, start);
    };
    if (L == "C") {
        // Set before the port opens, because the request that follows asks for axis 1 and a
        // reply's layout depends on the axis it answers.
        cs_.CBoxAxis = 1;
        typedCard("38", "1\r\n");
    } else if (L == "D") {
        Step([&] { c1.Settings = Key("BaudRate", "9600", 9) + ",N,8,1"; });
        Step([&] { c1.PortNumber = IntKey("PortNo", "2", 2); });
        Open(c1);
        // The default of 41 counts the line end, so a D record has 39 characters of content when
        // its layout is built. The start and length keys place its fields, as the record table has
        // none for D.
        RecordKeys("41");
        fixed(10);
    } else if (L == "G") {
        Step([&] { cs_.ComInStriLeng = IntKey("ComInStriLeng", "38", 2); });
        Step([&] { cs_.WaitTime = IntKey("WaitTime", "15", 2); });
        Step([&] { cs_.UseZMuxIn = IntKey("UseZMuxIn", "0", 2); }); // no range test here
        Open(c1);
        fixed(100);
        if (cs_.UseZMuxIn == 1) {
            Step([&] { c2.PortNumber = IntKey("Port2No", "2", 2); });
            Step([&] { c2.Settings = b::Trim(Key("CommSet", "9600,n,8,1", 11)); });
            Open(c2);
            letter_ = "G";
        }
    } else if (L == "H") {
        c1.Binary = true;
        Step([&] { c1.Settings = Key("BaudRate", "1200", 5) + ",E,7,1"; });
        Step([&] { cs_.WaitTime = IntKey("WaitTime", "15", 2); });
        Step([&] { cs_.ComInStriLeng = IntKey("ComInStriLeng", "37", 2); });
        Open(c1);
        fixed(100);
        // HRequest is used as it stands in the counter state; nothing here fills it.
        Send(c1, Bytes(cs_.HRequest));
        Step([&] {
            int16_t p = IntKey("PortNo2", "2", 2);
            if (p > 0) c2.PortNumber = p, Open(c2);
        });
    } else if (L == "I") {
        Step([&] { cs_.ComInStriLeng = IntKey("ComInStriLeng", "17", 2); });
        Step([&] { cs_.WaitTime = IntKey("WaitTime", "15", 2); });
        c1.HandshakeNone = true, c1.Binary = true, c1.PollingMs = 100, c1.InBufferSize = 1024;
        // Null bytes must be kept: a value byte holding two BCD zeros is a zero byte, and dropping
        // it would leave the 17-byte packet short.
        c1.KeepNulls = true, c1.RThreshold = 0, c1.RtsOff = true, c1.SThreshold = 0;
        Open(c1);
        Send(c1, "R");
        // With 1, Run has already opened Comm2 with its own settings, so only the request is
        // missing. With 0 the line is opened here; with 2 the line from Run stays as it is.
        if (cs_.UseZMuxIn == 1) {
            Send(c2, "1\r\n");
        } else {
            OpenSecondPort(c2);
        }
        letter_ = "I";
        fixed(50);
    } else if (L == "J") {
        Step([&] { c1.Settings = Key("BaudRate", "9600", 5) + ",N,8,1"; });
        Step([&] { cs_.WaitTime = IntKey("WaitTime", "15", 2); });
        Step([&] { cs_.ComInStriLeng = IntKey("ComInStriLeng", "25", 2); });
        Open(c1);
        fixed(50);
    } else if (L == "K") {
        Step([&] { c1.Settings = b::Trim(Key("CommSet", "9600,e,8,1", 11)); });
        Step([&] { cs_.WaitTime = IntKey("WaitTime", "15", 2); });
        // Three characters are read, since the default has three digits; a limit of two would cut
        // 261 to 26.
        Step([&] { cs_.ComInStriLeng = IntKey("ComInStriLeng", "261", 3); });
        Open(c1);
        fixed(100);
    } else if (L == "L") {
        typedCard("39", "P\r\n");
    } else if (L == "M") {
        Step([&] {
            cs_.TestReadTimes = IntKey("TestReadTimes", "1", 4);
            // A count of 0 is within IntKey's range, so it is raised to 1 here.
            if (cs_.TestReadTimes < 1) cs_.TestReadTimes = 1;
        });
        Step([&] { c1.Settings = b::Trim(Key("CommSet", "9600,e,8,1", 11)); });
        c1.Binary = true;
        Open(c1);
        fixed(50);
        Send(c1, Bytes(cs_.MRequest));
    } else if (L == "Q") {
        Step([&] { c1.Settings = b::Trim(Key("CommSet", "9600,n,8,1", 11)); });
        c1.Binary = true;
        Open(c1);
        fixed(100);
        // The request is kept in the state, and the clock is noted right after the sending, so the
        // noted time belongs to this request.
        cs_.CounterRequest = {0x58, 0x59};
        Send(c1, Bytes(cs_.CounterRequest));
        cs_.CounterRequestTime = static_cast<float>(ctx_.Clock());
        Step([&] {
            int16_t p = IntKey("PortNo2", "2", 2);
            if (p > 0) c2.PortNumber = p, Open(c2);
        });
    } else if (L == "S") {
        Step([&] { cs_.TimeInterval = IntKey("TimeInterval", "50", 9, kInterval); });
        Step([&] { c1.Settings = b::Trim(Key("CommSet", "9600,O,8,1", 11)); });
        // Overrides the PortNo that Run read, and must therefore stand before Open.
        c1.PortNumber = 1; // box S is always on the first port
        c1.Binary = true, c1.HandshakeNone = true, c1.KeepNulls = true;
        Open(c1);
        cs_.Timer1Interval = cs_.TimeInterval;
        // Put back before the request goes out, so that the answer does not continue an index from
        // an earlier run.
        cs_.SRecvIndex = -1;
        cs_.SRequest = {0x02, 0x32, 0x00, 0x00, 0x03, 0xC9};
        Send(c1, Bytes(cs_.SRequest));
    } else if (L == "T") {
        Step([&] { cs_.TimeInterval = IntKey("TimeInterval", "150", 9, kInterval); });
        Step([&] { cs_.TCard = IntKey("TCard", "0", 9); });
        Step([&] { c1.Settings = b::Trim(Key("CommSet", "9600,n,8,1", 11)); });
        c1.Binary = true, c1.HandshakeNone = true, c1.KeepNulls = true;
        Step([&] {
            int16_t p = IntKey("PortNo2", "2", 2);
            if (p > 0) c2.PortNumber = p, Open(c2);
        });
        Open(c1);
        cs_.Timer1Interval = cs_.TimeInterval;
        cs_.CounterRequest = {0x52, 0x0D, 0x0A};
        Send(c1, Bytes(cs_.CounterRequest));
        cs_.CounterRequestTime = static_cast<float>(ctx_.Clock());
    }
}

void SetupRun::SetupF() {
    CommPort& c1 = cs_.Comm1;
    CommPort& c2 = cs_.Comm2;
    cs_.FBoxMode = 2;
    Step([&] { cs_.CounterType = IntKey("CounterType", "2", 11); });
    Step([&] { c1.Settings = b::Trim(Key("CommSet", "4800,n,8,2", 11)); });
    Open(c1);
    Step([&] {
        cs_.TimeInterval = IntKey("TimeInterval", "50", 9, kInterval);
        cs_.Timer1Interval = cs_.TimeInterval;
    });
    // The pause after each command is the serial layer's to keep (the box
    // needs DelayTime between commands); here it is only recorded.
    Step([&] { cs_.DelayTime = DecimalKey("DelayTime", "0.01", 9); });
    // Only 0 is mapped to 2. A value such as 4 stays, and none of the branches below sends a
    // command for it.
    if (cs_.CounterType == 0) cs_.CounterType = 2;
    if (cs_.CounterType == 1) {
        Send(c1, "QXY\r\n");
        // Only prepares the second line. It is opened further down when UseZMuxIn is 0; with 1 or
        // 2 Run has already tried it with the settings of the Z scale.
        Step([&] { c2.PortNumber = IntKey("PortNo2", "2", 2); });
        Step([&] { c2.Settings = b::Trim(Key("CommSet", "4800,n,8,2", 11)); });
    } else if (cs_.CounterType == 2) {
        Send(c1, "QXY\r\n");
    } else if (cs_.CounterType == 3) {
        // The command and the record layout go together: type 3 asks for Z too and is read by the
        // three-field F record, while types 1 and 2 are read by the two-field one.
        Send(c1, "QXYZ\r\n");
    }
    if (cs_.UseZMuxIn == 0) {
        OpenSecondPort(c2);
    } else if (cs_.UseZMuxIn == 1) {
        Send(c2, "1\r\n");
    }
    Step([&] { ctx_.Neighbours().ShowFBoxButton(); });
}

void SetupRun::SetupU() {
    CommPort& c1 = cs_.Comm1;
    CommPort& c2 = cs_.Comm2;
    Step([&] { cs_.UCardType = IntKey("UCardType", "0", 9); });
    if (cs_.UCardType == 1) {
        // Stays 0 when the library call throws, so a missing library also ends in the offline
        // branch below.
        int32_t init = 0;
        Step([&] { init = Need(ctx_.libs.esusb, "ESUSB.dll").ES_USB_Init(); });
        if (init == 0) {
            cs_.InterfaceOffline = true;
            ctx_.prompt.MsgBox(ctx_.Msg(1393), platform::vbOKOnly, ctx_.appTitle);
        }
        Step([&] { Need(ctx_.libs.esusb, "ESUSB.dll").have_counter_ready(); });
        Step([&] { Need(ctx_.libs.esusb, "ESUSB.dll").start_probe(); });
        // Card type 1 works through its library; the serial set-up below is for the other types.
        return;
    }
    Step([&] {
        cs_.TimeInterval = IntKey("TimeInterval", "100", 9, kInterval);
        cs_.Timer1Interval = cs_.TimeInterval;
    });
    cs_.SerialInBuf.clear();
    Step([&] { c1.Settings = b::Trim(Key("CommSet", "9600,e,7,2", 11)); });
    Step([&] {
        int16_t p = IntKey("PortNo2", "2", 2);
        if (p > 0) c2.PortNumber = p, Open(c2);
    });
    // The line's properties are set before Open, which does nothing more once the port is open.
    c1.Binary = true, c1.HandshakeNone = true, c1.KeepNulls = true;
    Open(c1);
    cs_.CounterRequest = {0x02};
    Send(c1, Bytes(cs_.CounterRequest));
    cs_.CounterRequestTime = static_cast<float>(ctx_.Clock());
    Step([&] { ctx_.Neighbours().ShowCounterStatusDialog(); });
}

void SetupRun::SetupV() {
    CommPort& c1 = cs_.Comm1;
    CommPort& c2 = cs_.Comm2;
    Step([&] {
        cs_.TimeInterval = IntKey("TimeInterval", "100", 9, kInterval);
        cs_.Timer1Interval = cs_.TimeInterval;
    });
    cs_.SerialInBuf.clear();
    Step([&] { c1.Settings = b::Trim(Key("CommSet", "19200,e,8,2", 11)); });
    RecordKeys("41");
    c1.Binary = true, c1.HandshakeNone = true, c1.KeepNulls = true;
    Open(c1);
    namespace f = platform::files;
    const auto folder = f::ProgramFolder();
    // V.tex is copied over LinearCard.tex, and the next step reads the request back from there.
    // The two are separate steps: if V.tex is missing, that is reported, and a LinearCard.tex from
    // earlier is still sent.
    Step([&] {
        auto text = f::ReadWholeFile(f::FindNoCase(folder, "V.tex"));
        if (!text) throw b::RuntimeError(53, "File not found");
        std::string error;
        if (!f::ReplaceFile(f::FindNoCase(folder, "LinearCard.tex"), *text, &error))
            throw b::RuntimeError(75, "Path/File access error");
    });
    Step([&] {
        auto text = f::ReadWholeFile(f::FindNoCase(folder, "LinearCard.tex"));
        if (!text) throw b::RuntimeError(53, "File not found");
        // The whole file is the request, any line end included. Send guards itself, so a failed
        // sending is reported and the time below is noted all the same.
        cs_.CounterRequest.assign(text->begin(), text->end());
        Send(c1, *text);
        cs_.CounterRequestTime = static_cast<float>(ctx_.Clock());
    });
    Step([&] {
        // The default is 0, unlike the 2 of the other letters: V's second line stays closed unless
        // the settings name one.
        int16_t p = IntKey("PortNo2", "0", 2);
        if (p > 0) c2.PortNumber = p, Open(c2);
    });
}

// The motorised stage: the serial motion box on Comm1 (GalilDMC 0). The
// motion controller's own set-up belongs to motion control.
void SetupRun::SetupO() {
    CommPort& c1 = cs_.Comm1;
    CommPort& c2 = cs_.Comm2;
    Step([&] { cs_.GalilDMC = IntKey("GalilDMC", "0", 255); });
    Step([&] {
        int16_t p = IntKey("PortNo2", "2", 2);
        if (p > 0) c2.PortNumber = p, Open(c2);
    });
    // The drive chosen here stays, even when the controller then fails to open.
    const int16_t drive = cs_.GalilDMC;
    Step([&] { ctx_.Neighbours().SetupMotionStage(); });
    // Any drive but 0 is finished with the motion stage's set-up; what follows is for the serial
    // motion box.
    if (drive != 0) return;
    Step([&] { cs_.AddCheckSum = IntKey("AddCheckSum", "0", 255); });
    c1.Binary = true;
    cs_.SerialInBuf.clear();
    c1.HandshakeNone = true;
    Open(c1);
    Step([&] {
        // The frame is sent by Output directly and not through Send, so the held line has to be
        // tested here.
        if (Held(c1)) return;
        int16_t step = IntKey("SaveSpeed", "4", 255);
        // The speed step is kept within 1 to 10. A setting of 4 gives the frame 17, 202, 4, 19.
        if (step < 1) step = 1;
        if (step > 10) step = 10;
        std::string frame{static_cast<char>(17), static_cast<char>(202), static_cast<char>(step),
                          static_cast<char>(19)};
        // The checksum is taken over the four bytes so far and then follows the closing byte 19,
        // so the frame must be complete before this line.
        if (cs_.AddCheckSum == 1) frame.push_back(static_cast<char>(b::XorChecksum(frame)));
        c1.Output(frame);
    });
    // Moves taught with the box are absolute "G01" lines unless the
    // settings say 0.
    Step([&] {
        const int16_t repeatAuto = IntKey("RepeatAuto", "1", 255);
        ctx_.Neighbours().SetImageRepeatAuto(repeatAuto != 0 ? 1 : 0);
    });
}

void SetupRun::SetupB() {
    // The blocks below each test for one type, 0 to 3. For another value none of them runs and no
    // card is set up.
    Step([&] { cs_.BCardType = IntKey("BCardType", "0", 2); });
    if (cs_.BCardType == 0)
        Step([&] { cs_.B_Type_ADDRESS = HexKey("B_Type_ADDRESS", "287", 255); });
    if (cs_.BCardType == 1) {
        Step([&] {
            auto& lsi = Need(ctx_.libs.lsi3113, "lsi3113.dll");
            cs_.LsiCardStatus = lsi.lsi3113_initial();
            // A status other than 0 is shown, but the set-up goes on to look for cards.
            if (cs_.LsiCardStatus != 0)
                ctx_.prompt.MsgBox(ctx_.Msg(1391) + std::to_string(cs_.LsiCardStatus) + ")",
                                   platform::vbInformation, ctx_.appTitle);
        });
        Step([&] {
            auto& lsi = Need(ctx_.libs.lsi3113, "lsi3113.dll");
            // The highest card number that answers is used.
            for (int16_t card = 0; card <= 15; ++card) {
                int16_t info = 0;
                cs_.LsiCardStatus = lsi.lsi3113_info(card, info);
                // If cards 0 and 2 answer, the handle ends as 2, while LsiCardStatus keeps the
                // answer of card 15. If none answers, the handle keeps its earlier value.
                if (cs_.LsiCardStatus == 0) cs_.LsiHandle = card;
            }
        });
        Step([&] {
            auto& lsi = Need(ctx_.libs.lsi3113, "lsi3113.dll");
            // These calls go to LsiHandle, so they must come after the search above has settled
            // it.
            lsi.lsi3113_enable_latch_in(cs_.LsiHandle, 0, 1);
            lsi.lsi3113_enable_continuous_latch(cs_.LsiHandle, 0, 0);
            lsi.lsi3113_set_input_polarity(cs_.LsiHandle, 1, 0);
            lsi.lsi3113_set_led_polarity(cs_.LsiHandle, 0);
        });
        const char* keys[3] = {"Z_Polarity_X", "Z_Polarity_Y", "Z_Polarity_Z"};
        for (int a = 0; a < 3; ++a)
            Step([&] { cs_.ZPolarity[a] = IntText(keys[a], b::Trim(Key(keys[a], "0", 9)), "0"); });
        Step([&] {
            auto& lsi = Need(ctx_.libs.lsi3113, "lsi3113.dll");
            // Sent after all three polarities are read; an axis whose key held no valid number
            // gets the default 0.
            for (int16_t a = 0; a < 3; ++a)
                lsi.lsi3113_set_z_phase_polarity(cs_.LsiHandle, a, cs_.ZPolarity[a]);
        });
    }
    if (cs_.BCardType == 2) {
        // Stays false when OpenCA220 throws, so an unusable library and an empty search both take
        // the interface offline.
        bool found = false;
        Step([&] { found = OpenCA220(ctx_); });
        if (!found) {
            cs_.InterfaceOffline = true;
            ctx_.prompt.MsgBox(ctx_.Msg(1550), platform::vbCritical, ctx_.appTitle);
            return;
        }
        Step([&] { ClearCA220(ctx_, 1); });
        Step([&] { ClearCA220(ctx_, 2); });
        // Read after both axes are cleared, so CA220Counts does not keep counts from before the
        // set-up.
        Step([&] { ReadCA220(ctx_, cs_.CA220Counts); });
    }
    if (cs_.BCardType == 3) {
        Step([&] {
            auto& card = Need(ctx_.libs.card8133, "8133.dll");
            // Here 0 means success. On any other answer the card is reset, put in mode 0 and
            // closed, in that order.
            if (card.W_8133_Initial(0) != 0) {
                ctx_.prompt.MsgBox(ctx_.Msg(1548), platform::vbOKOnly, ctx_.appTitle);
                card.W_8133_Software_Reset(0);
                card.W_8133_ModeSelect(0, 0);
                card.W_8133_Close(0);
                // The card is closed: it is not driven again until the next set-up.
                cs_.InterfaceOffline = true;
                // Leaves the lambda, which keeps the reset and mode calls below from reaching the
                // closed card.
                return;
            }
            card.W_8133_Software_Reset(0);
            card.W_8133_ModeSelect(0, 197);
        });
    }
}

} // namespace

// May be called again for a new letter: flags are cleared first, and ports that are still open are
// not reopened. The letter is passed by reference because the set-up writes to it.
void SetLinearCard(CounterContext& ctx, std::string& letter) {
    SetupRun(ctx, letter).Run();
}

bool OpenCA220(CounterContext& ctx) {
    // The library returns a number, and anything above 0 counts as opened. The message for the
    // other case is shown here, so a caller need not explain the failure again.
    if (Need(ctx.libs.capciisa, "capciisa.dll").CASearchAndOpen() > 0) return true;
    ctx.prompt.MsgBox(ctx.Msg(1554), platform::vbCritical, ctx.appTitle);
    return false;
}

void CloseCA220(CounterContext& ctx) {
    // Without a library object there is nothing to close, so closing is allowed at any time, even
    // if no card was ever opened.
    if (!ctx.libs.capciisa) return;
    try {
        ctx.libs.capciisa->CACloseAll();
    } catch (const platform::devices::DeviceError&) {
        // The library never loaded: no card of it is open.
    }
}

int16_t ReadCA220(CounterContext& ctx, std::array<int32_t, 2>& counts) {
    // The library writes both counts straight into the array, which is why its size is fixed at
    // two. Its return value is passed on unchecked, so judging it is up to the caller.
    return static_cast<int16_t>(
        Need(ctx.libs.capciisa, "capciisa.dll").CAGetTwoCoord(0, counts.data()));
}

int16_t ClearCA220(CounterContext& ctx, int16_t axis) {
    auto& lib = Need(ctx.libs.capciisa, "capciisa.dll");
    if (axis == 1) return static_cast<int16_t>(lib.CAClearX(0));
    if (axis == 2) return static_cast<int16_t>(lib.CAClearY(0));
    // An axis other than 1 or 2 clears nothing and gives 0; the library is still asked for first.
    return 0;
}

} // namespace counters
