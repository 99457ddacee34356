// Items of the newest element's size and form: D1 E D2 and R T F P V N.
#include <cmath>
#include <optional>

#include "kernel/Solver.h"
#include "kernel/items/ExtentItems.h"
#include "platform/basic/Basic.h"
#include "report/ReportRun.h"

namespace report::detail {

namespace {

// D1 prints this value as it stands and R prints half of it, so it has to stay a diameter for
// every type listed. Types missing here, such as PT or LI, give no size, and the callers then keep
// kNoValue.
std::optional<float> FirstSize(const ElemRecord& e) {
    const std::string& t = e.Type;
    if (t == "CI" || t == "CY" || t == "CS" || t == "CO") return e.V7;
    if (t == "AR" || t == "EL") return e.V10;
    if (t == "SP") return e.V4;
    return std::nullopt;
}

// Only CS and EL carry a second size. A CY therefore gets a D1 line, but its D2 prints nothing and
// keeps kNoValue.
std::optional<float> SecondSize(const ElemRecord& e) {
    if (e.Type == "CS") return e.V8;
    if (e.Type == "EL") return e.V11;
    return std::nullopt;
}

// A form error together with the message number under which FormItems looks up its printed name.
struct FormError {
    float value;
    int16_t nameMsg;
};
// The form error sits in a different field for each type: PL reads V(12) and SP reads V(5). A new
// type needs its own row here, otherwise F stays without a line and keeps kNoValue.
std::optional<FormError> FormOf(const ElemRecord& e) {
    static const struct {
        const char* type;
        int field;
        int16_t msg;
    } table[] = {{"PT", 4, 515},  {"LI", 8, 516}, {"PL", 12, 471}, {"CI", 8, 481}, {"AR", 12, 481},
                 {"EL", 12, 481}, {"SP", 5, 482}, {"CY", 8, 483},  {"CS", 9, 483}, {"CO", 10, 484}};
    for (const auto& row : table)
        if (e.Type == row.type) return FormError{e.V(row.field), row.msg};
    return std::nullopt;
}

} // namespace

void SizeItems(ReportRun& r) {
    const ElemRecord& e = r.ks.ElemStack[1];
    const bool cylinder = e.Type == "CY" || e.Type == "CS";

    // An element without the size gives no line and no value in any mode.
    if (r.Ticked(item::D1)) {
        if (const auto d = FirstSize(e)) {
            // CY and CS take message 459 as the last text, the other types 458.
            ItemBlock(r, *d, r.Msg(454), r.Msg(458), r.Msg(cylinder ? 459 : 458));
            r.hold.RptValD1 = *d;
        } else {
            r.hold.RptValD1 = kNoValue;
        }
    }
    if (r.Ticked(item::E) && e.Type == "CI") {
        // V7 is a diameter, so it is halved before squaring: 10 gives half 5 and an area of about
        // 78.54.
        const double half = e.V7 / 2.0;
        const double area = kernel::kPi * half * half;
        if (r.tol)
            TolPath(r, r.Msg(1163), r.Pad(area), r.Msg(1163), r.Msg(1163));
        else
            r.text += r.Msg(1163) + r.Pad(area) + "\r\n";
        r.hold.RptValE = static_cast<float>(area);
    }
    if (r.Ticked(item::D2)) {
        if (const auto d = SecondSize(e)) {
            ItemBlock(r, *d, r.Msg(456), r.Msg(460), r.Msg(460));
            r.hold.RptValD2 = *d;
        } else {
            r.hold.RptValD2 = kNoValue;
        }
    }
}

void FormItems(ReportRun& r) {
    kernel::KernelState& ks = r.ks;
    const ElemRecord& e = ks.ElemStack[1];
    const bool cylinder = e.Type == "CY" || e.Type == "CS";

    if (r.Ticked(item::R)) {
        if (const auto d = FirstSize(e)) {
            // The kept value is the same half that is printed: a first size of 10 gives 5.
            const float radius = *d / 2;
            ItemBlock(r, radius, r.Msg(509), r.Msg(510), r.Msg(cylinder ? 512 : 510));
            r.hold.RptValR = radius;
        } else {
            r.hold.RptValR = kNoValue;
        }
    }
    if (r.Ticked(item::T)) {
        // The converted angle, not the raw V8, is both printed and kept.
        const double deg = Degrees(e.V8);
        AngleBlock(r, deg, r.Msg(513), r.Msg(513), r.Msg(513), r.Msg(514));
        r.hold.RptValT = static_cast<float>(deg);
    }
    if (r.Ticked(item::F)) {
        if (const auto f = FormOf(e)) {
            const std::string name = r.Msg(f->nameMsg);
            if (r.tol) {
                TolPath(r, "F " + name, r.Pad(f->value), "F " + name + " =", "F " + name);
            } else {
                // A name of one or two characters gets two more spaces, which brings its equals
                // sign closer to those of longer names.
                const std::string shown = pb::Len(name) < 3 ? name + "  " : name;
                // SetABS changes only this printed line: -0.02 is shown as 0.02, while CurFormErr
                // and RptValF keep -0.02. The tolerance branch above passes the signed value on.
                const float v = r.set.SetABS ? std::fabs(f->value) : f->value;
                r.text += "F " + shown + " =" + r.Pad(v) + "\r\n";
            }
            r.st.CurFormErr = f->value;
            r.hold.RptValF = r.st.CurFormErr;
        } else {
            r.hold.RptValF = kNoValue;
        }
    }
    if (r.Ticked(item::P)) {
        float p = 0;
        it::CalItemP(ks, r.panel, p);
        LengthItem(r, p, 585, r.hold.RptValP);
    }
    if (r.Ticked(item::V)) {
        float v = 0;
        it::CalItemV(ks, r.panel, v);
        // V loses its sign before it is handed on, whereas P and N go on as calculated.
        v = std::fabs(v);
        LengthItem(r, v, 587, r.hold.RptValV);
    }
    if (r.Ticked(item::N)) {
        float n = 0;
        it::CalItemN(ks, r.panel, n);
        LengthItem(r, n, 589, r.hold.RptValN);
    }
}

} // namespace report::detail
