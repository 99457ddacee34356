#pragma once
// The result report of one measurement: the newest element (stack record 1)
// gets its measure number and result record, every ticked output item adds
// its line (value or tolerance judgement) in the current coordinate system
// and unit, the lines go to the result document and the printer, and the
// item values are kept for the spreadsheet and the 3-D view.
#include <cstdint>
#include <string>

#include "report/ReportTypes.h"

namespace kernel {
struct KernelState;
}

namespace report {

// Everything one report works on.
struct ReportContext {
    kernel::KernelState& ks;
    ReportState& st;
    ReportHost& host;
    ResultTextSink& doc;
};

// Report of a finished command (mode 0); tells a running part program that
// its step was reported.
void ReportMeasuResult(ReportContext& cx);

// mode 0: a normal report; 1: the report of a replayed tolerance step (same
// measure number, record and name as the report before it).
void ReportElemResult(ReportContext& cx, int16_t reportMode);

// Prints `text` as one block when printing is switched on.
void PrintResultLine(ReportHost& host, const std::string& text);

} // namespace report
