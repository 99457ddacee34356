/*
 * Turns the ticked report values into a tab-separated line and, while the link is on, into cells
 * of the active sheet. Both walk the same item table, so its order fixes the order of the line and
 * of the cells. SendResultToExcel finds the start cell, pokes one item after another and finally
 * moves the active cell to the start of the next row or column. The position lives in
 * SpreadsheetOutState between reports, and an exception on the way ends the output and switches
 * the link off.
 */
#include "report/SpreadsheetOutput.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include "kernel/NumberText.h"
#include "platform/basic/Basic.h"

namespace report {

namespace {

namespace it = kernel::item;

// One output item: its tick number, the value it reads and what happens when that value is
// kNoValue. The two flags differ in effect: canBeEmpty drops the cell so later items move up,
// while leavesCellEmpty keeps the place.
struct ItemDef {
    int check;
    float ReportValues::*member; // null for H
    bool canBeEmpty;             // may hold the no-value mark 9999: no cell at all
    // The element type may have no such value (B of a line, D1 of a plane,
    // F of a curve): the mark leaves its cell empty, the next item keeps its
    // own cell, so the columns of a series stay aligned.
    bool leavesCellEmpty = false;
};

// Output order of the items; CA2 and MMC are never written.
const std::vector<ItemDef>& Items() {
    using R = ReportValues;
    // The row order is the column order of the sheet, so moving a row shifts the cells of every
    // later report against those already written.
    static const std::vector<ItemDef> items = {
        {it::X, &R::RptValX, false},
        {it::Y, &R::RptValY, false},
        {it::Z, &R::RptValZ, false},
        {it::I, &R::RptValI, true},
        {it::J, &R::RptValJ, true},
        {it::K, &R::RptValK, true},
        {it::H, nullptr, false},
        {it::U, &R::RptValU, true},
        {it::A, &R::RptValA, false},
        {it::B, &R::RptValB, false, true},
        {it::C, &R::RptValC, false},
        {it::W, &R::RptValW, false},
        {it::Q, &R::RptValQ, false},
        {it::L, &R::RptValL, false},
        {it::S, &R::RptValS, false},
        {it::D1, &R::RptValD1, false, true},
        {it::D2, &R::RptValD2, false, true},
        {it::E, &R::RptValE, false},
        {it::R, &R::RptValR, false, true},
        {it::T, &R::RptValT, false},
        {it::F, &R::RptValF, false, true},
        {it::P, &R::RptValP, false},
        {it::V, &R::RptValV, false},
        {it::N, &R::RptValN, false},
        {it::XD, &R::RptValXD, false},
        {it::YD, &R::RptValYD, false},
        {it::ZD, &R::RptValZD, false},
        {it::ID, &R::RptValID, true},
        {it::JD, &R::RptValJD, true},
        {it::KD, &R::RptValKD, true},
        {it::UD, &R::RptValUD, true},
        {it::AD, &R::RptValAD, false},
        {it::BD, &R::RptValBD, false},
        {it::CD, &R::RptValCD, false},
        {it::LD, &R::RptValLD, false},
        {it::SD, &R::RptValSD, false},
        {it::LC, &R::RptValLC, false},
        {it::LS, &R::RptValLS, false},
        {it::LL, &R::RptValLL, false},
        {it::SC, &R::RptValSC, false},
        {it::SS, &R::RptValSS, false},
        {it::SL, &R::RptValSL, false},
        {it::CA, &R::RptValCA, false},
        {it::WA, &R::RptValWA, false},
        {it::PA, &R::RptValPA, false},
        {it::VT, &R::RptValVT, false},
        {it::NN, &R::RptValNN, false},
    };
    return items;
}

// The start cell is saved in 16 bits, so a column of 40000 throws here instead of wrapping to a
// negative number. SendResultToExcel catches it and reports the text.
int16_t To16(int64_t v, const char* what) {
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw std::overflow_error(std::string("overflow: ") + what + " " + std::to_string(v) +
                                  " does not fit the saved start cell");
    return static_cast<int16_t>(v);
}

// Callers add 1 in 64 bits before calling, so a step beyond the largest position is caught here
// and never overflows a signed int.
int32_t To32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw std::overflow_error("overflow of the cell position");
    return static_cast<int32_t>(v);
}

// Row 3, column 5 becomes "Z3S5" in mode 2 and "R3C5" in any other mode.
std::string CellItem(int16_t mode, int32_t row, int32_t col) {
    return (mode == 2 ? "Z" : "R") + std::to_string(row) + (mode == 2 ? "S" : "C") +
           std::to_string(col);
}

} // namespace

// Each item ends with a tab, the last one too. H has no single member to read and is passed over.
std::string ResultLine(const ReportValues& values, const kernel::MeasuPanelState& ticks,
                       const SpreadsheetSettings& set) {
    std::string line;
    for (const ItemDef& d : Items()) {
        if (!d.member || !ticks.Check3D(d.check)) continue;
        line += kernel::PadNumText(platform::basic::CStr(values.*d.member), set.DecimalFmt,
                                   set.DecimalSeparator) +
                "\t";
    }
    return line;
}

bool SendResultToExcel(const ReportValues& values, const kernel::MeasuPanelState& ticks,
                       const SpreadsheetSettings& set, bool& linkOn, SpreadsheetOutState& st,
                       platform::SpreadsheetLink* link, const std::function<void()>& processEvents,
                       std::string* error) {
    st.txtLinkToExcel.clear();
    st.txtLinkToExcel = ResultLine(values, ticks, set);
    // The line above is built even with the link off, so the link text box always shows the latest
    // report.
    if (!linkOn) return true;
    if (platform::basic::Trim(st.txtLinkToExcel).empty()) return true;
    const bool byRow = set.ExcelByRow != 0;
    try {
        // Thrown rather than returned, so a missing link takes the same path as a failed poke:
        // link off, reason in `error`.
        if (!link) throw std::runtime_error("no spreadsheet is linked");
        st.ExcelPokeCount = 0;
        st.ExcelSheetName = link->ActiveSheetName();
        st.LinkTopic = "Excel|" + st.ExcelSheetName;
        st.LinkMode = 2;
        const int64_t c = link->ActiveCol();
        const int64_t r = link->ActiveRow();
        // By row from R3C5, three values fill R3C5 to R3C7 and the active cell ends at R4C5. That
        // differs from the saved start, so the next report starts afresh there. If the active cell
        // is set back to R3C5, the saved ExcelRow 3 is raised to 4 instead, and the earlier row is
        // not overwritten.
        if (c == st.ExcelStartCol && r == st.ExcelStartRow &&
            (set.ExcelByRow != 0) == (st.ExcelStartByRow != 0)) {
            if (byRow) {
                st.ExcelRow = To32(int64_t{st.ExcelRow} + 1);
                st.ExcelCol = To32(c);
            } else {
                st.ExcelCol = To32(int64_t{st.ExcelCol} + 1);
                st.ExcelRow = To32(r);
            }
        } else {
            // A moved active cell or a changed direction begins a new series, whose start cell and
            // direction are remembered for the comparison above.
            st.ExcelCol = To32(c);
            st.ExcelRow = To32(r);
            st.ExcelStartCol = To16(c, "column");
            st.ExcelStartRow = To16(r, "row");
            st.ExcelStartByRow = set.ExcelByRow != 0 ? -1 : 0;
        }
        // Writes one cell (or, with `write` false, passes it by) and moves on.
        auto poke = [&](const std::string& text, bool write = true) {
            st.txtLinkToExcel = text;
            st.LinkItem = CellItem(set.ExcelMode, st.ExcelRow, st.ExcelCol);
            if (write) link->Poke(st.LinkTopic, st.LinkItem, text);
            // The write position and the active cell advance separately: the first from the saved
            // counters, the second from wherever it stands. In a continued series they are in
            // different rows or columns.
            if (byRow) {
                st.ExcelCol = To32(int64_t{st.ExcelCol} + 1);
                link->Activate(link->ActiveRow(), link->ActiveCol() + 1);
            } else {
                st.ExcelRow = To32(int64_t{st.ExcelRow} + 1);
                link->Activate(link->ActiveRow() + 1, link->ActiveCol());
            }
            // Passed-by cells count too, because the active cell moved over them and the final
            // step back relies on this number.
            st.ExcelPokeCount = To16(int64_t{st.ExcelPokeCount} + 1, "cell count");
        };
        auto events = [&] {
            if (processEvents) processEvents();
        };
        const char sep = set.DecimalSeparator;
        for (const ItemDef& d : Items()) {
            if (!ticks.Check3D(d.check)) continue;
            if (!d.member) {
                // H takes seven cells, six numbers and then the judgement text, so the items after
                // it start seven places further on.
                for (float v : {values.RptValHMeasI, values.RptValHNomI, values.RptValHMeasJ,
                                values.RptValHNomJ, values.RptValHDev, values.RptValHTol}) {
                    poke(platform::basic::CStr(v, sep));
                    events();
                }
                poke(values.RptValHJudge);
                events();
                continue;
            }
            const float v = values.*d.member;
            if (d.canBeEmpty && v == kNoValue)
                st.txtLinkToExcel = platform::basic::CStr(v, sep);
            else if (d.leavesCellEmpty && v == kNoValue)
                poke("", false);
            else
                poke(platform::basic::CStr(v, sep));
            events();
        }
        // Goes back by the number of cells passed and one line on: three cells from column 5 leave
        // the active cell in column 8, and 8 - 3 returns it to 5.
        if (byRow)
            link->Activate(link->ActiveRow() + 1, link->ActiveCol() - st.ExcelPokeCount);
        else
            link->Activate(link->ActiveRow() - st.ExcelPokeCount, link->ActiveCol() + 1);
        return true;
    } catch (const std::exception& e) {
        // The active cell stays where the failure left it.
        linkOn = false;
        if (error) *error = e.what();
        return false;
    }
}

} // namespace report
