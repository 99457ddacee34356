/*
 * Turns element values typed by the operator, or read from a program step, into the newest element
 * record, in machine axes. The interactive path is BeginKeyin, AcceptKeyin, FinishKeyin: accepting
 * checks the fields and pushes a point record, and finishing overwrites that same record with the
 * whole element, so no other push may come between them. ReplayKeyInStep does its work in one call
 * and pushes its own record. Both paths share the range check and StoreKeyin, where KeyinRepMode
 * decides whether the record is written.
 */
#include "keyin/Keyin.h"
#include "programlines/CommandCodes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "commands/Arming.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/StepParameters.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace keyin {
namespace b = platform::basic;
using measuring::CommandName;

namespace {

// Holds only for a reference into the KeyinKinds table itself, because it is a pointer difference;
// a copied kind would give a meaningless index. The index selects the kind's own set of held
// replay values.
size_t IndexOf(const KeyinKind& kind) {
    return static_cast<size_t>(&kind - KeyinKinds().data());
}

struct Vec {
    float x = 0, y = 0, z = 0;
};

Vec Point(kernel::KernelState& ks, double x, double y, double z) {
    Vec p{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    kernel::WorkToMachPoint(ks, p.x, p.y, p.z);
    return p;
}

// A direction in work axes, turned into machine axes and made unit length;
// a zero triple stays zero.
Vec Direction(const kernel::KernelState& ks, double x, double y, double z) {
    Vec d{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    // The squares are formed in double because those of small floats would vanish: 1e-30 squared
    // is 0 in float but 1e-60 in double, so only a true zero triple returns here.
    if (static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
            static_cast<double>(d.z) * d.z ==
        0.0)
        return d;
    kernel::WorkToMachDir(ks, d.x, d.y, d.z);
    kernel::NormalizeVec(d.x, d.y, d.z);
    return d;
}

// `first` is a record place counted from 1: with 7 the vector fills V7, V8 and V9.
void Put(kernel::ElemRecord& r, int first, const Vec& v) {
    r.V(first) = v.x;
    r.V(first + 1) = v.y;
    r.V(first + 2) = v.z;
}

// Record 1 of a typed element, from the dialog's values (interactive store).
// Places the kind does not write keep what `r` holds.
void TypedRecord(kernel::KernelState& ks, const KeyinKind& kind, const TypedValues& v,
                 kernel::ElemRecord& r) {
    const std::string_view t = kind.recordType;
    const Vec pos = Point(ks, v[0], v[1], v[2]);
    auto f = [&v](int i) { return static_cast<float>(v[static_cast<size_t>(i)]); };
    r.Type = kind.recordType;
    Put(r, 1, pos);
    if (t == "PT") {
        // The record arrives with values from before, so a point clears all the places behind its
        // position.
        for (int i = 4; i <= 12; ++i)
            r.V(i) = 0;
    } else if (t == "LI" || t == "CI") {
        Put(r, 4, Direction(ks, v[3], v[4], v[5]));
        r.V7 = f(6);
        r.V8 = 0;
    } else if (t == "PL" || t == "EL") {
        Put(r, 4, Direction(ks, v[3], v[4], v[5]));
        Put(r, 7, Direction(ks, v[6], v[7], v[8]));
        r.V10 = f(9);
        r.V11 = f(10);
        r.V12 = 0;
    } else if (t == "SP") {
        r.V4 = f(3);
        r.V5 = 0;
    } else if (t == "CY") {
        Put(r, 4, Direction(ks, v[3], v[4], v[5]));
        r.V7 = f(6);
        r.V8 = 0;
        // The typed length goes to V9, where AxisLength looks for it on a cylinder, and V8 gets
        // the 0.
        r.V9 = f(7);
    } else if (t == "CO") {
        Put(r, 4, Direction(ks, v[3], v[4], v[5]));
        r.V7 = f(6);
        r.V8 = f(7);
        r.V9 = f(8);
    }
}

// Record 1 of a replayed step, from the step's twelve values.
kernel::ElemRecord ReplayedRecord(kernel::KernelState& ks, const KeyinKind& kind,
                                  const std::array<float, 12>& a) {
    const std::string_view t = kind.recordType;
    kernel::ElemRecord r;
    r.Type = kind.recordType;
    // All twelve places are copied first; the position and directions are then replaced by their
    // machine-axis forms, while lengths, diameters and angles stay as the step gives them.
    for (int i = 1; i <= 12; ++i)
        r.V(i) = a[static_cast<size_t>(i - 1)];
    Put(r, 1, Point(ks, a[0], a[1], a[2]));
    // A sphere is left out because its V4 is a single value and not part of a direction;
    // normalising it would lose that value.
    const bool axis = t == "LI" || t == "PL" || t == "CI" || t == "EL" || t == "CY" || t == "CO";
    if (axis) Put(r, 4, Direction(ks, a[3], a[4], a[5]));
    if (t == "PL" || t == "EL") Put(r, 7, Direction(ks, a[6], a[7], a[8]));
    if (t == "CY") {
        // The taught cylinder holds its length in place 8 and the 0 in place 9.
        r.V8 = a[8];
        // Both places are read from the array and not from the record, so the first assignment
        // cannot spoil the second: place 8 = 40 and place 9 = 0 give V8 = 0 and V9 = 40.
        r.V9 = a[7];
    }
    return r;
}

void SetItemsEnabled(measuring::CommandState& st, const KeyinKind& kind) {
    const std::vector<int> on = commands::ItemBoxes(kind.items);
    const bool ellipse = std::string_view(kind.recordType) == "EL";
    for (int box = 1; box <= 49; ++box) {
        using namespace kernel::item;
        // These boxes keep the state they had instead of being switched off; D2 is decided here
        // only for an ellipse.
        if (box == CA2 || box == H || box == E || (box == D2 && !ellipse)) continue;
        st.ItemEnabled[static_cast<size_t>(box)] = std::find(on.begin(), on.end(), box) != on.end();
    }
}

} // namespace

// A dot is accepted whatever the decimal mark is: with a comma as the mark, "12.5" is read as
// "12,5". The result is empty when the text is refused.
std::optional<double> ReadKeyinField(std::string_view text, char decimalMark) {
    const std::string t = b::Replace(text, ".", std::string(1, decimalMark));
    return b::NumberChecked(t, decimalMark, b::kFloatRange);
}

// Stops at the first field that does not read and hands back its index. An empty result with
// failedField still at -1 means that the code names no key-in. Fields the kind does not need are
// not read and stay 0.
std::optional<TypedValues> TestKeyinFields(std::string_view code,
                                           const std::array<std::string, kFieldCount>& texts,
                                           char decimalMark, int* failedField) {
    if (failedField) *failedField = -1;
    const KeyinKind* kind = KindOfCode(code);
    if (!kind) return std::nullopt;
    TypedValues values{};
    for (int i = 0; i < kind->NeededFields(); ++i) {
        const auto v = ReadKeyinField(texts[static_cast<size_t>(i)], decimalMark);
        if (!v) {
            if (failedField) *failedField = i;
            return std::nullopt;
        }
        values[static_cast<size_t>(i)] = *v;
    }
    return values;
}

// Reports the first fault only, in field order. The values may be in another unit as long as
// mmPerUnit brings them to millimetres: 10 with a factor of 25.4 is checked as 254.
RangeFault CheckKeyinRanges(const KeyinKind& kind, const TypedValues& values, double mmPerUnit,
                            int* failedField) {
    if (failedField) *failedField = -1;
    for (int i = 0; i < kind.NeededFields(); ++i) {
        const double mm = values[static_cast<size_t>(i)] * mmPerUnit;
        RangeFault fault = RangeFault::None;
        switch (kind.Field(i)) {
        case FieldKind::Position:
        case FieldKind::Direction: // any length, but not one no float can square
            // Written as a negated comparison so that a NaN, for which each such comparison is
            // false, counts as a fault too.
            if (!(std::fabs(mm) <= kMachineReach)) fault = RangeFault::BeyondReach;
            break;
        case FieldKind::Length: {
            // Captions start with the fourth field, since the first three are the position, hence
            // i - 3. A caption beginning with D marks a diameter, which must be above 0; other
            // lengths may be 0.
            const char caption = kind.captions[static_cast<size_t>(i - 3)][0];
            if (caption == 'D') {
                if (!(mm > 0 && mm < kMachineReach)) fault = RangeFault::Diameter;
            } else if (!(mm >= 0 && mm <= kMachineReach)) {
                fault = RangeFault::Length;
            }
            break;
        }
        case FieldKind::Angle:
            break;
        }
        if (fault != RangeFault::None) {
            if (failedField) *failedField = i;
            return fault;
        }
    }
    return RangeFault::None;
}

// Converts in place, so it may run only once on the same values. Directions and angles carry no
// length unit and are passed over; a length of 2 becomes 50.8.
void InchesToMillimetres(const KeyinKind& kind, TypedValues& values) {
    for (int i = 0; i < kind.NeededFields(); ++i) {
        const FieldKind f = kind.Field(i);
        if (f == FieldKind::Position || f == FieldKind::Length)
            values[static_cast<size_t>(i)] *= 25.4;
    }
}

// Pushes a provisional point with the converted position, which StoreKeyin later completes. The
// log text and the two returned lines show what the operator typed, not the converted numbers.
std::array<std::string, 2> StoreKeyinPos(measuring::CommandCycle& c, const KeyinKind& kind,
                                         const std::array<std::string, 3>& xyzTexts,
                                         const TypedValues& values) {
    auto& ks = c.Kernel();
    // Converted first: a work system that cannot be inverted changes nothing.
    const Vec pos = Point(ks, values[0], values[1], values[2]);
    const std::string name = c.Msg(kind.logMsg);
    const std::string xyz = xyzTexts[0] + "     Y = " + xyzTexts[1] + "     Z = " + xyzTexts[2];
    auto& model = c.Model();
    model.Text1 += "\r\n" + name + "\r\n" + "X = " + xyz + "\r\n";
    model.Panel3D12 = {};
    kernel::PushElemStack(ks);
    kernel::ElemRecord& r = ks.ElemStack[1];
    r.Type = "PT";
    Put(r, 1, pos);
    r.V4 = 0;
    const int32_t n = c.Get_MeasuNo();
    // A number that fits into int16_t is kept whole, and a larger one is reduced to its ring slot.
    // StoreKeyin replaces either with the slot when it completes the record.
    r.RingNo = n <= 32767 ? static_cast<int16_t>(n) : measuring::CommandCycle::RingSlot(n);
    c.Changed();
    return {name, "X =" + xyz};
}

// Sets the command's name, output items and setting for both paths. Only the interactive path goes
// on to write record 1, which StoreKeyinPos must have pushed already; a replay passes empty
// values, and they are not read.
void StoreKeyin(measuring::CommandCycle& c, KeyinState& s, const KeyinKind& kind,
                const TypedValues& values) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    c.Model().Panel3D12 = {CommandName::Message, kind.titleMsg, {}};
    kernel::ClearMeasuChecks(ks, st.Panel);
    st.CurMeasuCode = kind.storeCode;
    const std::string_view type = kind.recordType;
    if (type == "LI" || type == "PL") st.KeypadEnabled = true;
    SetItemsEnabled(st, kind);
    c.Changed();
    // A key the file has lost offers the shipped setting.
    const std::string stored =
        kernel::StoredMeasuSetting(std::string(kind.storeCode).substr(0, 3), c.Counters().iniFile);
    kernel::ParseMeasuSetting(ks, st.Panel, stored, &c);
    c.Changed();
    if (s.KeyinRepMode == 1) return;

    // Built in a copy and assigned when complete, so a conversion that throws leaves record 1 as
    // it was. Starting from record 1 also keeps the places that TypedRecord does not write.
    kernel::ElemRecord r = ks.ElemStack[1];
    TypedRecord(ks, kind, values, r);
    st.MeasuRingNo = measuring::CommandCycle::RingSlot(c.Get_MeasuNo());
    r.RingNo = st.MeasuRingNo;
    ks.ElemStack[1] = r;
    c.Changed();
}

std::string KeyinParameterLine(const KeyinKind& kind, const TypedValues& values) {
    // As many numbers as the step's value line holds.
    const auto* params = partprogram::ParametersOf(kind.code);
    const int count = params ? partprogram::FieldsOf(*params->LineAt(1)) : 12;
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i) line += ",";
        // Places beyond the kind's own fields are filled with zeros: seven needed fields in a line
        // of twelve places give five zeros at the end.
        line += i < kind.NeededFields() ? b::CStr(values[static_cast<size_t>(i)]) : "0";
    }
    return line;
}

// A separator closes the value before it, so text behind the last separator counts only for a
// point, where it becomes Z: "1,2,3" gives a point all three values. For the other kinds such a
// rest is not taken.
bool SplitKeyinLine(std::string_view line, bool point, std::array<float, 12>& values) {
    // Values gather in a copy that is handed over only when the whole line has been read. On false
    // the caller's array is unchanged, and on success places the line does not reach keep their
    // former values.
    std::array<float, 12> out = values;
    auto read = [](const std::string& text, float& into) {
        const auto v = b::ValCheckedFloat(text);
        if (v) into = *v;
        return v.has_value();
    };
    int count = 0;
    std::string current;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch != ' ' && ch != ',') {
            current += ch;
            continue;
        }
        if (ch == ' ' && i + 1 == line.size() && i > 0 &&
            (line[i - 1] == ' ' || line[i - 1] == ','))
            continue; // a blank after the last separator ends the line
        ++count;
        // Checked before the value is stored, as a thirteenth would fall outside the array.
        if (count > 12) return false;
        if (!read(current, out[static_cast<size_t>(count - 1)])) return false;
        current.clear();
    }
    if (point && !read(current, out[2])) return false;
    values = out;
    return true;
}

// Opens a key-in without storing anything. The command is idle while the counts change, and the
// kind's own code follows only afterwards. KeyinState stays at 99 until FinishKeyin sets it back
// to 0.
void BeginKeyin(measuring::CommandCycle& c, KeyinState& s, const KeyinKind& kind) {
    auto& st = c.State();
    auto& model = c.Model();
    st.CurMeasuCode = codes::kIdle;
    st.KeyinState = 99;
    c.SetRemainingPoints(0);
    c.SetPointCountLabel(model.pnlPointCount);
    model.Panel3D12 = {};
    st.CurMeasuCode = kind.code;
    kernel::ClearMeasuChecks(c.Kernel(), st.Panel);
    s.KeyinElemType = kind.typeWord;
    st.KeypadEnabled = false;
    c.Changed();
}

// Returns the values in the unit the record is to hold, ready for FinishKeyin. On a fault the
// operator gets a message box, the result is empty and the element stack is not touched.
std::optional<TypedValues> AcceptKeyin(measuring::CommandCycle& c, const KeyinKind& kind,
                                       const std::array<std::string, kFieldCount>& texts,
                                       char decimalMark, std::array<std::string, 2>& resultLines,
                                       int* failedField) {
    int failed = -1;
    std::optional<TypedValues> values = TestKeyinFields(kind.code, texts, decimalMark, &failed);
    if (failedField) *failedField = failed;
    if (!values) {
        // The box names the field the operator has to put right.
        std::string text = c.Msg(kMsgNotNumber);
        if (failed >= 0) text += "\r\n" + c.Msg(kind.TipOf(failed));
        c.Counters().prompt.MsgBox(text, platform::vbOKOnly, c.Counters().appTitle);
        return std::nullopt;
    }
    const auto& ks = c.Kernel();
    const bool inch = ks.Unit == "INCH";
    // Typed inches become millimetres here only if LinearCard begins with "O"; otherwise they stay
    // inches and just the check scales them. The two conditions exclude each other, so nothing is
    // scaled twice: 2 inches are checked as 50.8 either way.
    if (inch && ks.LinearCard.substr(0, 1) == "O") InchesToMillimetres(kind, *values);
    // Inches held as inches are checked in millimetres.
    const double mmPerUnit = inch && ks.LinearCard.substr(0, 1) != "O" ? 25.4 : 1.0;
    const RangeFault fault = CheckKeyinRanges(kind, *values, mmPerUnit, &failed);
    if (fault != RangeFault::None) {
        if (failedField) *failedField = failed;
        const int16_t msg = fault == RangeFault::Diameter ? kMsgDiameterRange
                            : fault == RangeFault::Length ? kMsgLengthRange
                                                          : kMsgBeyondReach;
        const std::string text = b::Replace(c.Msg(msg), "%1", b::CStr(kMachineReach)) + "\r\n" +
                                 c.Msg(kind.TipOf(failed));
        c.Counters().prompt.MsgBox(text, platform::vbOKOnly, c.Counters().appTitle);
        return std::nullopt;
    }
    // From here on the stack and the log have changed, and the pushed record holds no more than a
    // position until FinishKeyin receives the returned values.
    resultLines = StoreKeyinPos(c, kind, {texts[0], texts[1], texts[2]}, *values);
    return values;
}

// Must be called after a cancelled dialog as well, with empty values: it then stores nothing but
// still resets KeyinState, clears the name panel and leaves the command idle.
void FinishKeyin(measuring::CommandCycle& c, KeyinState& s, const KeyinKind& kind,
                 const std::optional<TypedValues>& values) {
    auto& st = c.State();
    auto& shell = c.Shell();
    st.KeyinState = 0;
    const bool point = std::string_view(kind.code) == codes::kPointKeyin;
    if (values) {
        if (point) {
            s.KeyinStoring = 1;
        } else {
            shell.FixedPointCount = false;
            // The cone arms its measuring command quietly: its finish's
            // output items and six points stand while the typed cone is stored.
            if (std::string_view(kind.code) == codes::kConeKeyin)
                commands::StartByCode(c, std::string(codes::kCone), 1);
            shell.AutoToolKind = 99;
        }
        // A replay leaves this at 1, and StoreKeyin would then return before writing the typed
        // record.
        s.KeyinRepMode = 0;
        StoreKeyin(c, s, kind, *values);
        // StoreKeyin has left the kind's storeCode here; the key-in's own code must be back before
        // the label changes that make the dispatcher store the record.
        st.CurMeasuCode = kind.code;
        c.SetPointCountLabel(500);
        c.SetPointCountLabel(0);
        s.KeyinStoring = 0;
        c.Model().Panel3D12 = {CommandName::Message, kind.titleMsg, {}};
    } else {
        // Cancelled: nothing was typed in, so no key-in is named as done.
        c.Model().Panel3D12 = {};
    }
    st.CurMeasuCode = codes::kIdle;
    c.Changed();
}

// Returns the reason a line cannot be used, or nothing when it reads. A code that is no key-in
// also returns nothing, so callers must test for that separately. `held` changes only on success;
// values a line leaves out are taken from the set held for the same kind.
std::optional<std::string> KeyinLineUnread(const kernel::KernelState& ks, std::string_view code,
                                           std::string_view parameterLine, ReplayedValues& held) {
    const KeyinKind* kind = KindOfCode(code);
    if (!kind) return std::nullopt;
    const size_t index = IndexOf(*kind);
    std::array<float, 12> values = held[index];
    const std::string line = b::LTrim(parameterLine);
    if (!SplitKeyinLine(line, std::string_view(kind->code) == codes::kPointKeyin, values))
        return "the line holds more values than the key-in takes, or one beyond every number";
    // A program file is outside input: the typed ranges hold for it too.
    TypedValues typed{};
    for (int i = 0; i < kind->NeededFields(); ++i)
        typed[static_cast<size_t>(i)] = values[static_cast<size_t>(i)];
    // Nothing is converted on this path, unlike in AcceptKeyin; the factor serves the range check
    // alone.
    const bool inchHeld = ks.Unit == "INCH" && ks.LinearCard.substr(0, 1) != "O";
    switch (CheckKeyinRanges(*kind, typed, inchHeld ? 25.4 : 1.0)) {
    case RangeFault::None:
        break;
    case RangeFault::BeyondReach:
        return "a value lies beyond the machine's reach";
    case RangeFault::Diameter:
        return "a diameter must be greater than 0 and within the machine's reach";
    case RangeFault::Length:
        return "a length must not be negative nor beyond the machine's reach";
    }
    held[index] = values;
    return std::nullopt;
}

ReplayResult
ReplayKeyInStep(measuring::CommandCycle& c, KeyinState& s, std::string_view code,
                std::string_view parameterLine,
                const std::function<void(const std::array<std::string, 2>&)>& blockLines) {
    const KeyinKind* kind = KindOfCode(code);
    if (!kind) return ReplayResult::NotKeyin;
    auto& ks = c.Kernel();
    auto& st = c.State();
    const size_t index = IndexOf(*kind);
    // A copy takes the new line, so a bad line or a failed conversion leaves the values held for
    // later steps as they were.
    ReplayedValues held = s.RepValues;
    if (KeyinLineUnread(ks, code, parameterLine, held)) return ReplayResult::BadLine;
    const std::array<float, 12> values = held[index];
    kernel::ElemRecord r;
    // The record is built before any state changes, so an exception from the coordinate conversion
    // ends the step with the stack, log and command untouched.
    try {
        r = ReplayedRecord(ks, *kind, values);
    } catch (const std::exception&) {
        return ReplayResult::NoWorkSystem;
    }

    // Makes StoreKeyin stop before it writes: the push comes only further down, so record 1 is
    // still the previous element at this point and would be overwritten.
    s.KeyinRepMode = 1;
    StoreKeyin(c, s, *kind, {}); // the command's name and output items only
    s.RepValues[index] = values;
    if (std::string_view(kind->code) == codes::kPointKeyin) {
        const std::string name = c.Msg(kind->logMsg);
        const std::string xyz = b::CStr(values[0]) + "     Y = " + b::CStr(values[1]) +
                                "     Z = " + b::CStr(values[2]);
        c.Model().Text1 += "\r\n" + name + "\r\n" + "X = " + xyz + "\r\n";
        if (blockLines) blockLines({name, "X =" + xyz});
    }
    kernel::PushElemStack(ks);
    st.MeasuRingNo = measuring::CommandCycle::RingSlot(c.Get_MeasuNo());
    r.RingNo = st.MeasuRingNo;
    ks.ElemStack[1] = r;
    ks.MeasuPtCount = 0;
    st.CurMeasuCode = kind->code;
    c.Changed();
    // "0" after "500": the dispatcher stores and reports record 1.
    c.SetPointCountLabel(500);
    c.SetPointCountLabel(0);
    st.StepReady = -1;
    // Goes idle only after the label changes, which need the key-in's own code in place.
    st.CurMeasuCode = codes::kIdle;
    c.Changed();
    return ReplayResult::Done;
}

} // namespace keyin
