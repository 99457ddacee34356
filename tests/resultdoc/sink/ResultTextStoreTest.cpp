// The report's sink over the result document: the fields the report fills
// reach the record before the window is told, and an emptied block is not
// written back with old values.
#include <gtest/gtest.h>

#include "platform/basic/Basic.h"
#include "resultdoc/ResultTextStore.h"

using namespace resultdoc;

namespace {

// Records what the window saw of the record at each call.
struct SeeingLink : ResultWindowLink {
    explicit SeeingLink(ResultDocState& d) : doc(d) {}
    void AddMeasuDataN(int16_t no, int16_t pos) override {
        const ResultRecord& rec = doc.Record(no);
        std::string seen = std::to_string(pos) + ":" + std::to_string(rec.OwnerSlot) + "/" +
                           std::to_string(rec.ElemKind) + "/" + rec.Name;
        if (pos > 0 && rec.Lines[static_cast<size_t>(pos)] == "###")
            seen += "/" + std::to_string(rec.DetailKind) + "/" + rec.DetailText;
        calls.push_back(seen);
    }
    ResultDocState& doc;
    std::vector<std::string> calls;
};

} // namespace

TEST(ResultTextStore, ReportFieldsReachTheRecordBeforeTheWindow) {
    ResultDocState doc;
    SeeingLink link(doc);
    ResultTextStore store(doc, &link);

    TextDecaler::AllocResultTextNo(doc, 7);
    doc.CurResultTextNo = doc.ResultTextNos[7];
    const int16_t cur = store.CurResultTextNo();
    ASSERT_EQ(cur, 1);
    report::ResultRecordFields& rec = store.Record(cur);
    rec.Owner = 7;
    rec.Name = "No. 7    CIRCLE";
    rec.Kind = 4;
    store.AddMeasuDataN(cur, 0);
    rec.DetailKind = 1;
    int16_t quiet = 0;
    store.AddResultText(cur, "RECALL 3", quiet);
    rec.DetailText = "D = 24.003\r\n";
    int16_t sound = 1;
    store.AddResultText(cur, "###", sound);

    const std::vector<std::string> expected{"0:7/4/No. 7    CIRCLE", "1:7/4/No. 7    CIRCLE",
                                            "2:7/4/No. 7    CIRCLE/1/D = 24.003\r\n"};
    EXPECT_EQ(link.calls, expected);
    EXPECT_EQ(doc.Record(1).LineCount, 2);

    // The block leaves at the ring wrap; later lines of other blocks do not
    // bring its old fields back.
    RemoveRingRecord(doc, 1);
    store.AddResultText(0, "WORK PLANE XY", quiet);
    // The freed number went to the new text-only block, without the old name or kind.
    EXPECT_EQ(doc.Record(1).OwnerSlot, kTextOnlyOwner);
    EXPECT_EQ(doc.Record(1).Name, "");
    EXPECT_EQ(doc.Record(1).ElemKind, 0);
    EXPECT_EQ(doc.Record(1).Lines[1], "WORK PLANE XY");
    EXPECT_THROW(store.Record(99), platform::basic::RuntimeError);
}
