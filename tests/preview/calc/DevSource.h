#pragma once
// A result document and graph records made up for the deviation curve's
// load, as the program would hold them after one measurement.
#include <map>
#include <vector>

#include "preview/devcurve/DevCurve.h"

struct FakeDevSource : preview::DevCurveSource {
    resultdoc::ResultDocState doc;
    std::map<int16_t, preview::DevGraphRecord> graph;
    int32_t measuNo = 1;
    bool inch = false;
    int16_t workPlane = 1;

    int32_t Get_MeasuNo() override { return measuNo; }
    bool UnitIsInch() override { return inch; }
    int16_t WorkPlane() override { return workPlane; }
    const resultdoc::ResultDocState& Document() override { return doc; }
    std::optional<preview::DevGraphRecord> GraphRecord(int16_t no) override {
        auto it = graph.find(no);
        if (it == graph.end()) return std::nullopt;
        return it->second;
    }
    // Measurement 1 of kind `kind` with values d (D1..D12) and its points.
    void Measured(int16_t kind, const std::array<float, 12>& d,
                  const std::vector<std::array<float, 3>>& points) {
        measuNo = 2;
        doc.ResultRecords.resize(2);
        doc.ResultTextNos[1] = 1;
        resultdoc::ResultRecord& r = doc.ResultRecords[1];
        r.OwnerSlot = 1;
        r.ElemKind = kind;
        r.PtCount = static_cast<int16_t>(points.size());
        r.Pts.assign(1, {});
        for (const auto& p : points)
            r.Pts.push_back({p[0], p[1], p[2]});
        graph[1] = preview::DevGraphRecord{kind, d};
    }
};
