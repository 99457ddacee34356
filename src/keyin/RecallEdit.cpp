/*
 * Carries an edited element from the dialog's texts to the element memory. Typed fields are read
 * as numbers, taken to millimetres by EditFieldsInMm(), turned into machine coordinates by
 * WorkMmToStored() and written by WriteElementEdit(). ReEditKeyin() takes the same last two steps
 * from a taught line, whose values are already in millimetres. The database write comes first, and
 * the stack, the graph and the taught step follow only once it is committed.
 */
#include "keyin/RecallEdit.h"

#include <cmath>
#include <exception>
#include <vector>

#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/db/Database.h"
#include "programlines/CommandCodes.h"
#include "programlines/StepParameters.h"

namespace keyin {
namespace b = platform::basic;

namespace {
using platform::basic::kMmPerInch;
} // namespace

// Either mark is accepted as the decimal mark whatever the system uses: "1,5" and "1.5" both read
// as 1.5. Text with both, such as "1,234.5", is refused, as one of them would have to be a
// thousands separator. The ampersand is refused because it starts a hexadecimal or octal literal
// in Basic.
std::optional<double> ReadEditNumber(std::string_view text) {
    std::string t = b::Trim(text);
    if (t.empty() || t.find('&') != std::string::npos) return std::nullopt;
    const bool comma = t.find(',') != std::string::npos;
    if (comma && t.find('.') != std::string::npos) return std::nullopt;
    if (comma) t = b::Replace(t, ",", ".");
    return b::NumberChecked(t, '.');
}

// Only a value that came out of a double division keeps its double digits. Any other goes back to
// float first, so that the digits that widening adds do not appear in the field.
std::string EditNumberText(double v, bool wide, char decimalMark) {
    return wide ? b::CStr(v, decimalMark) : b::CStr(static_cast<float>(v), decimalMark);
}

std::array<std::string, 12> EditDisplayTexts(kernel::KernelState& ks, RecallSource source,
                                             std::string_view type,
                                             const std::array<float, 12>& values,
                                             char decimalMark) {
    const RecallShownValues shown =
        RecallDisplayValues(ks, source, type, values, /*ellipseInMm=*/true);
    std::array<std::string, 12> dd;
    for (size_t k = 0; k < 12; ++k)
        dd[k] = EditNumberText(shown.value[k], shown.divided[k], decimalMark);
    return dd;
}

std::string ReverseSignText(std::string_view text) {
    // Only the first character counts: " -0.5" is taken as positive.
    if (!text.empty() && text.front() == '-') return b::Trim(text.substr(1));
    return "-" + b::Trim(text);
}

bool EditReversesDirection(std::string_view type) {
    return type != "PT" && type != "SP";
}

// Reverses the scaling of EditDisplayTexts(), so it takes the same length fields and leaves
// ellipse sizes alone. In inches a sphere at X 1 with D 2 becomes X 25.4 and D 50.8. The results
// stay in double precision until WorkMmToStored() narrows them.
std::array<double, 12> EditFieldsInMm(const kernel::KernelState& ks, std::string_view type,
                                      const std::array<double, 12>& fields) {
    std::array<double, 12> mm = fields;
    if (!ks.IsInchDisplay()) return mm;
    for (size_t k = 0; k < 3; ++k)
        mm[k] *= kMmPerInch;
    for (int f : RecallLengthFields(type, /*ellipseInMm=*/true)) {
        if (RecallHasDirection(type) && f <= 6) continue;
        mm[static_cast<size_t>(f - 1)] *= kMmPerInch;
    }
    return mm;
}

std::array<float, 12> WorkMmToStored(kernel::KernelState& ks, std::string_view type,
                                     const std::array<double, 12>& mm, bool normalise) {
    std::array<float, 12> d{};
    for (size_t k = 0; k < 12; ++k)
        d[k] = static_cast<float>(mm[k]);
    // The work origin is held in the working unit: inches where the unit
    // switch rescales it.
    const bool inchWork = ks.WorkUnitIsInch();
    // The point is brought to the unit of the origin for the turn and back to millimetres
    // afterwards, since the element memory holds millimetres whatever the working unit is.
    float x = static_cast<float>(inchWork ? mm[0] / kMmPerInch : mm[0]);
    float y = static_cast<float>(inchWork ? mm[1] / kMmPerInch : mm[1]);
    float z = static_cast<float>(inchWork ? mm[2] / kMmPerInch : mm[2]);
    kernel::WorkToMachPoint(ks, x, y, z);
    if (inchWork) {
        x = static_cast<float>(x * kMmPerInch), y = static_cast<float>(y * kMmPerInch),
        z = static_cast<float>(z * kMmPerInch);
    }
    d[0] = x, d[1] = y, d[2] = z;
    if (RecallHasDirection(type)) {
        float l = d[3], m = d[4], n = d[5];
        kernel::WorkToMachDir(ks, l, m, n);
        if (normalise) kernel::NormalizeVec(l, m, n);
        d[3] = l, d[4] = m, d[5] = n;
    }
    return d;
}

EditOutcome WriteElementEdit(kernel::KernelState& ks, ElementEditHost& host, int16_t no,
                             const std::array<float, 12>& stored, EditButton button,
                             const std::optional<partprogram::ReEditLine>& teach) {
    kernel::ElementMemory* memo = host.Memory();
    if (!memo) return {false, kMsgEditNotWritten, "the element database cannot be opened"};
    kernel::ElemMemoRecord row;
    try {
        // Reading and writing share one transaction, and only D is replaced, so the row's other
        // columns keep what is stored at that moment. Every return before Commit() leaves the
        // stack and the graph untouched.
        platform::db::Transaction tx(memo->db());
        const auto found = memo->Read(no);
        if (!found || b::Trim(found->Symbol).empty()) return {false, kMsgEditNothingStored, {}};
        row = *found;
        row.D = stored;
        if (!memo->Write(row)) return {false, kMsgEditNothingStored, {}};
        tx.Commit();
    } catch (const std::exception& e) {
        return {false, kMsgEditNotWritten, e.what()};
    }
    const std::string type = b::Trim(row.Symbol);
    if (button == EditButton::Ok) {
        // OK also makes the edited element entry 1 of the stack. It overwrites that entry without
        // a push and takes a ring slot of its own from the host.
        kernel::ElemRecord e = kernel::MemoRecordToElem(ks, row);
        e.RingNo = host.TakeRingSlot();
        ks.ElemStack[1] = e;
        host.UpdateGraph(no, type, stored, /*inPlace=*/true);
        if (teach) {
            // The step's lines as its description writes them.
            const auto lines = partprogram::TaughtParameterLines(
                partprogram::codes::kReEdit,
                [&](partprogram::ParamLine kind, int) -> std::optional<std::string> {
                    if (kind != partprogram::ParamLine::ReEditValues) return std::nullopt;
                    return partprogram::ReEditLineText(*teach);
                });
            host.RecordStep("#" + std::string(partprogram::codes::kReEdit), lines);
        }
    } else {
        // Apply leaves the element stack alone and ignores `teach`.
        host.UpdateGraph(no, type, stored, /*inPlace=*/false);
        host.ReDrawDx7();
    }
    return {true, 0, {}};
}

ReEditResult ReEditKeyin(kernel::KernelState& ks, ElementEditHost& host, std::string_view line,
                         std::string& why) {
    const auto v = partprogram::ReadReEditLine(line);
    if (!v) return ReEditResult::BadLine;
    kernel::ElementMemory* memo = host.Memory();
    if (!memo) {
        why = "the element database cannot be opened";
        return ReEditResult::Failed;
    }
    std::optional<kernel::ElemMemoRecord> row;
    std::array<float, 12> stored{};
    try {
        // The row is read ahead of the write because its type decides whether V4..V6 are turned as
        // a direction. WriteElementEdit() reads it again inside its transaction, so a row that has
        // gone in between still ends as NotStored.
        row = memo->Read(v->no);
        if (!row || b::Trim(row->Symbol).empty()) return ReEditResult::NotStored;
        stored = WorkMmToStored(ks, b::Trim(row->Symbol), v->mm, /*normalise=*/true);
    } catch (const std::exception& e) {
        why = e.what();
        return ReEditResult::Failed;
    }
    // Apply is used so that a replay neither changes the element stack nor records a step again.
    const EditOutcome o = WriteElementEdit(ks, host, v->no, stored, EditButton::Apply);
    if (o.written) return ReEditResult::Done;
    // Both refusals arrive as written == false, so the message number tells an empty place from a
    // failed write. Only the failure fills `why`.
    if (o.msg == kMsgEditNothingStored) return ReEditResult::NotStored;
    why = o.detail;
    return ReEditResult::Failed;
}

} // namespace keyin
