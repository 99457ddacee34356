#pragma once
// Result documents built as the measurement stores and reports build them.
#include <string>
#include <vector>

#include "resultdoc/ResultDocument.h"

namespace resultdoc {

// What a measurement store and its report do with a new measurement:
// slot, oldest block out once the ring wraps, number, name and kind.
inline int16_t StoreMeasurement(ResultDocState& doc, int32_t measuNo, int16_t kind = 4) {
    doc.MeasuRingNo =
        static_cast<int16_t>(measuNo % kRingSize == 0 ? kRingSize : measuNo % kRingSize);
    if (measuNo > kRingSize) {
        // The oldest measurement is the first measurement block in document order.
        for (int16_t no : doc.DocOrder)
            if (doc.Record(no).OwnerSlot >= 1 && doc.Record(no).OwnerSlot != kTextOnlyOwner) {
                RemoveRingRecord(doc, no);
                break;
            }
    }
    TextDecaler::AllocResultTextNo(doc, doc.MeasuRingNo);
    doc.CurResultTextNo = doc.ResultTextNos[static_cast<size_t>(doc.MeasuRingNo)];
    ResultRecord& rec = doc.Record(doc.CurResultTextNo);
    rec.OwnerSlot = doc.MeasuRingNo;
    rec.ElemKind = kind;
    rec.Name = "No. " + std::to_string(measuNo);
    EnterDocOrder(doc, doc.CurResultTextNo);
    return doc.CurResultTextNo;
}

// A measurement with its text lines, its detail and the marker, as a report
// leaves it.
inline int16_t AddMeasurement(ResultDocState& doc, int32_t measuNo,
                              const std::vector<std::string>& lines, const std::string& detail,
                              int16_t detailKind = 1) {
    const int16_t no = StoreMeasurement(doc, measuNo);
    const int16_t quiet = 0;
    for (const std::string& line : lines)
        TextDecaler::AddResultText(doc, nullptr, no, line, quiet);
    ResultRecord& rec = doc.Record(no);
    rec.DetailText = detail;
    rec.DetailKind = detailKind;
    if (!detail.empty()) TextDecaler::AddResultText(doc, nullptr, no, kSectionMarker, quiet);
    RecountResultLines(doc);
    return no;
}

} // namespace resultdoc
