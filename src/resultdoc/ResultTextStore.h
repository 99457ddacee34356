#pragma once
// The result document as the result report writes it: the report's sink
// over the document, its record numbers and lines going through the one
// allocation and line writer, and every change reaching the result window.
//
// The report fills a record's owner, name, kind, detail kind and detail text
// through a reference it keeps while it appends lines; those fields are
// carried into the document's record before each call that follows (the
// window reads them when it adds the node and when the marker line arrives).
// Only fields the report changed are carried, so a block that was emptied or
// replaced meanwhile is not written back with old values.
//
// Header only: the program that links the report includes it.
#include <deque>
#include <map>

#include "report/ReportTypes.h"
#include "resultdoc/ResultDocument.h"

namespace resultdoc {

class ResultTextStore : public report::ResultTextSink {
public:
    ResultTextStore(ResultDocState& doc, ResultWindowLink* window = nullptr,
                    ResultSound* sound = nullptr)
        : doc_(doc), window_(window), sound_(sound) {}

    void SetWindow(ResultWindowLink* window) { window_ = window; }

    int16_t CurResultTextNo() override { return doc_.CurResultTextNo; }

    report::ResultRecordFields& Record(int16_t recordNo) override {
        const ResultRecord& rec = doc_.Record(recordNo); // subscript error for no record
        if (handed_.find(recordNo) == handed_.end()) {
            // The report works on the newest blocks only: the oldest handed
            // records are written back and forgotten, so that carrying the
            // fields costs the same however long the document grows.
            CarryFields();
            order_.push_back(recordNo);
            while (order_.size() > kKeptHanded) {
                handed_.erase(order_.front());
                order_.pop_front();
            }
        }
        Handed& h = handed_[recordNo];
        h.seen = report::ResultRecordFields{rec.OwnerSlot, rec.ElemKind, rec.Name, rec.DetailText,
                                            rec.DetailKind};
        h.fields = h.seen;
        return h.fields;
    }

    void AddMeasuDataN(int16_t recordNo, int16_t position) override {
        CarryFields();
        TextDecaler::MeasuDataAdded(doc_, window_, recordNo, position);
    }

    void AddResultText(int16_t recordNo, const std::string& text, int16_t& flag) override {
        CarryFields();
        TextDecaler::AddResultText(doc_, window_, recordNo, text, flag, sound_);
    }

private:
    struct Handed {
        report::ResultRecordFields fields; // what the report holds
        report::ResultRecordFields seen;   // the record as it was handed out
    };

    void CarryFields() {
        for (auto& [no, h] : handed_) {
            if (no < 1 || no > doc_.HighestRecord()) continue;
            ResultRecord& rec = doc_.ResultRecords[static_cast<size_t>(no)];
            if (h.fields.Owner != h.seen.Owner) rec.OwnerSlot = h.fields.Owner;
            if (h.fields.Kind != h.seen.Kind) rec.ElemKind = h.fields.Kind;
            if (h.fields.Name != h.seen.Name) rec.Name = h.fields.Name;
            if (h.fields.DetailText != h.seen.DetailText) rec.DetailText = h.fields.DetailText;
            if (h.fields.DetailKind != h.seen.DetailKind) rec.DetailKind = h.fields.DetailKind;
            h.seen = h.fields;
        }
    }

    static constexpr size_t kKeptHanded = 8;
    ResultDocState& doc_;
    ResultWindowLink* window_;
    ResultSound* sound_;
    // Fields handed to the report; map nodes keep the references valid.
    std::map<int16_t, Handed> handed_;
    std::deque<int16_t> order_; // the numbers of handed_, oldest first
};

} // namespace resultdoc
