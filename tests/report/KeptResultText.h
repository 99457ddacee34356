/*
 * Keeps the result document in memory, so a test can read back the records and lines a report
 * added.
 */
#pragma once
// The result text sink of the report's tests.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/ReportTypes.h"

// The result document of the report's tests: records and lines kept in memory.
class KeptResultText : public report::ResultTextSink {
public:
    struct Line {
        int16_t RecordNo;
        std::string Text;
        int16_t Flag;
    };
    int16_t CurResultTextNo() override { return cur_; }
    void SetCurResultTextNo(int16_t no) { cur_ = no; }
    // A first access creates an empty record, so even a read makes the number count as used.
    report::ResultRecordFields& Record(int16_t recordNo) override { return records_[recordNo]; }
    void AddMeasuDataN(int16_t recordNo, int16_t position) override {
        if (position == 0) Nodes.push_back(recordNo);
    }
    void AddResultText(int16_t recordNo, const std::string& text, int16_t& flag) override {
        if (recordNo == 0) {
            // With records 1 and 4 present the new one is 5; an empty document starts at 1.
            recordNo = records_.empty() ? 1 : static_cast<int16_t>(records_.rbegin()->first + 1);
            cur_ = recordNo;
        }
        // Creates the record if missing, so the next numbering counts it.
        records_[recordNo];
        Lines.push_back({recordNo, text, flag});
    }
    std::vector<int16_t> Nodes;
    std::vector<Line> Lines;

private:
    int16_t cur_ = 1;
    std::map<int16_t, report::ResultRecordFields> records_;
};
