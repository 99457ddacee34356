// The document as plain text (selection copy, copy-all) and printed on a
// recording page sink: layouts and page breaks, the range of elements, the
// notes, the print dialog's checks and the grey picture.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "../support/TempHome.h"
#include "DocBuilder.h"
#include "platform/files/Files.h"
#include "resultdoc/PrintSetup.h"
#include "resultdoc/ResultLayout.h"
#include "resultdoc/ResultPrint.h"
#include "resultdoc/ResultText.h"

using namespace resultdoc;

namespace {

// A page of 1000 x 1000 pixels whose every font is 20 pixels high and every
// character 10 wide; it records what is printed.
struct RecordingSink : PageSink {
    // One entry per drawing call, in call order, so the vector doubles as the page sequence.
    // Fields a call has no use for stay 0 or empty: a text has no second corner, and a new page is
    // a bare marker.
    struct Op {
        char kind; // 'T' text, 'L' line, 'R' rect, 'P' picture, 'N' new page
        int32_t x, y, x2, y2;
        std::string text;
    };
    // Without an outside vector, `ops` keeps its default initializer and refers to the sink's own
    // storage.
    RecordingSink() = default;
    // Records into `into`, which outlives the job.
    explicit RecordingSink(std::vector<Op>& into) : ops(into) {}
    std::vector<Op> own;
    // The other constructor names `ops` in its initializer list, which overrides this default and
    // leaves `own` empty. As a reference it can't be pointed elsewhere later, and a copied sink
    // would go on writing to the source's vector.
    std::vector<Op>& ops = own;
    int32_t height = 1000;
    bool pictureThere = true;
    int32_t PageWidth() const override { return 1000; }
    int32_t PageHeight() const override { return height; }
    int32_t Dpi() const override { return 1440; } // one pixel a twip
    void SetFont(const PrintFont&) override {}
    int32_t LineHeight() const override { return 20; }
    // Width follows columns, not bytes, so a double-width character measures 20 pixels and a plain
    // one 10.
    int32_t TextWidth(const std::string& text) const override { return 10 * TextColumns(text); }
    void Text(int32_t x, int32_t y, const std::string& text) override {
        ops.push_back({'T', x, y, 0, 0, text});
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        ops.push_back({'L', x1, y1, x2, y2, {}});
    }
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        ops.push_back({'R', x1, y1, x2, y2, {}});
    }
    // The path isn't looked at: `pictureThere` alone decides between a fixed 200 x 100 size and
    // the empty result that stands for a missing picture.
    std::optional<std::pair<int32_t, int32_t>>
    PictureSize(const std::filesystem::path&) const override {
        if (!pictureThere) return std::nullopt;
        return std::make_pair(200, 100);
    }
    void Picture(int32_t x, int32_t y, const std::filesystem::path& f) override {
        // Only the file name is kept, so recorded operations don't depend on the folder a test
        // runs in.
        ops.push_back({'P', x, y, 0, 0, f.filename().string()});
    }
    void NewPage() override { ops.push_back({'N', 0, 0, 0, 0, {}}); }
    bool End(std::string&) override { return true; }

    // Matches the whole text of one call and returns the first hit, or null. The pointer goes into
    // the vector, so look texts up after printing is done; a further recorded call may reallocate
    // and leave it dangling.
    const Op* FindText(const std::string& t) const {
        for (const Op& op : ops)
            if (op.kind == 'T' && op.text == t) return &op;
        return nullptr;
    }
    int Pages() const {
        return 1 + static_cast<int>(std::count_if(ops.begin(), ops.end(),
                                                  [](const Op& o) { return o.kind == 'N'; }));
    }
    // The page is one plus the new-page markers recorded before the text. A text never printed
    // gives 0, which matches no real page, so a comparison with 1 or 2 also catches missing
    // output.
    int PageOf(const std::string& t) const {
        int page = 1;
        for (const Op& op : ops) {
            if (op.kind == 'N') ++page;
            if (op.kind == 'T' && op.text == t) return page;
        }
        return 0;
    }
};

PrintSetupFonts Fonts() {
    PrintSetupFonts f;
    f.headerFace = "Sans";
    return f;
}

// Every item, the last included, ends in CR LF, so splitting yields one empty piece more than
// there are items: Items(3) has four pieces.
std::string Items(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "I" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    return s;
}

} // namespace

// ---------------------------------------------------------------- plain text

TEST(ResultText, SelectionCopiesTheLinesTheScreenShows) {
    ResultDocState doc;
    const int16_t a = AddMeasurement(doc, 1, {"CIRCLE", "X = 1.5"}, "AB\r\nCDEF\r\n");
    doc.Record(a).Heading = "H";
    AddMeasurement(doc, 2, {"LINE"}, "X = 1.0\tN\tU\tL\tD\tOK\r\n", 2);
    // Title and the first two lines, view 1: boundaries 1 and 4.
    const std::string head = " No. 1H\r\n   CIRCLE\r\n   X = 1.5\r\n";
    EXPECT_EQ(SelectionText(doc, ViewTolOff, 1, 4), head);
    EXPECT_EQ(SelectionText(doc, ViewTolOff, 4, 1), head); // dragged upwards
    // Equal boundaries enclose no line, and a negative one means there is no selection; both give
    // empty text.
    EXPECT_EQ(SelectionText(doc, ViewTolOff, 4, 4), "");
    EXPECT_EQ(SelectionText(doc, ViewTolOff, -1, 4), "");
    // The grid row: five blanks, items filled out to the widest (4) + 3.
    EXPECT_EQ(SelectionText(doc, ViewTolOff, 4, 5), "     AB     CDEF       \r\n");
    // In "Tolerance ON" the second block's table has one row per detail line.
    const auto lines = BlockLineTexts(doc.Record(2), ViewTolOn);
    // Title, "LINE" and one table row. The line break that ends the detail adds no row in this
    // view. The assertion stops the test before lines[2] could be read out of range.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "     X = 1.0   N   U   L   D   OK   \r\n");
    // Copy-all skips removed blocks and starts each with name and heading.
    doc.Record(2).OwnerSlot = 0;
    // Here the title starts in the first column, while the same title in a selection has a blank
    // before it. The other lines are identical in both.
    EXPECT_EQ(DocumentText(doc, ViewTolOff),
              "No. 1H\r\n   CIRCLE\r\n   X = 1.5\r\n" + std::string("     AB     CDEF       \r\n"));
    EXPECT_EQ(TextColumns("中中"), 4);
}

TEST(ResultText, LineAtYFindsTheRowUnderThePointer) {
    // Each entry is the lower boundary of its row, and the boundary pixel still belongs to that
    // row: with 18 and 36, y = 18 is row 1 and y = 19 is row 2. Below the last boundary or above 0
    // there is no row.
    LayoutPage page;
    page.DrawnLineYs = {0, 18, 36, 54};
    for (auto [y, row] : std::vector<std::pair<int, int>>{
             {0, 0}, {1, 1}, {18, 1}, {19, 2}, {36, 2}, {54, 3}, {55, -1}, {-1, -1}})
        EXPECT_EQ(LineAtY(page, y), row) << y;
    EXPECT_EQ(LineAtY(LayoutPage{}, 5), -1);
}

// ---------------------------------------------------------------- block layouts

TEST(ResultPrint, GridsOfThreeFourAndFiveItems) {
    struct Case {
        int items;
        // Pieces divided by three, rounded up: 3 items make 4 pieces and so 2 rows, 5 items make 6
        // pieces and still 2, and 2 items make 3 pieces and 1 row.
        int rows; // as the screen counts them, the empty last piece included
    } cases[] = {{3, 2}, {4, 2}, {5, 2}, {2, 1}};
    for (const Case& c : cases) {
        ResultDocState doc;
        const int16_t no = AddMeasurement(doc, 1, {}, Items(c.items));
        RecordingSink sink;
        const PrintSetupFonts fonts = Fonts();
        BlockPrinter printer(sink, doc, fonts, ViewTolOff, 100, 50);
        int32_t y = 100;
        // `y` goes in as the top of the block and comes back as the place for whatever follows:
        // with 3 items, 100 + 2 * 25 + 22 = 172.
        printer.PrintRecordLines(no, y);
        // Rows of 25 (20 + 5), then the gap of 22.
        EXPECT_EQ(y, 100 + c.rows * 25 + 22) << c.items;
        // Every case has two items or more: the second's place gives the column width.
        const auto* first = sink.FindText("I1=");
        const auto* second = sink.FindText("I2=");
        ASSERT_TRUE(first && second) << c.items;
        const int32_t x0 = printer.Left(), w = second->x - first->x;
        EXPECT_GT(w, 0);
        for (int i = 1; i <= c.items; ++i) {
            const auto* op = sink.FindText("I" + std::to_string(i) + "=");
            ASSERT_TRUE(op) << c.items << " item " << i;
            // Items fill rows from left to right, and a label starts 18 pixels inside its cell.
            // Item 5 has index 4, so it stands in column 4 % 3 = 1 and row 4 / 3 = 1, at y 125.
            EXPECT_EQ(op->x, x0 + ((i - 1) % 3) * w + 18);
            EXPECT_EQ(op->y, 100 + ((i - 1) / 3) * 25);
            const auto* value = sink.FindText(std::to_string(i));
            ASSERT_TRUE(value);
            // Adding 10 gives the value's right edge because each value here is a single digit. It
            // would no longer hold from item 10 on.
            EXPECT_EQ(value->x + 10, x0 + ((i - 1) % 3) * w + w - 20); // right-aligned
        }
    }
}

TEST(ResultPrint, PageBreaksAtTheLimitAndOnePixelPast) {
    // Text lines step 25; the limit is height - 60.
    for (auto [height, broke] : std::vector<std::pair<int, bool>>{{185, false}, {184, true}}) {
        ResultDocState doc;
        const int16_t no = AddMeasurement(doc, 1, {"A", "B"}, "");
        RecordingSink sink;
        sink.height = height;
        const PrintSetupFonts fonts = Fonts();
        BlockPrinter printer(sink, doc, fonts, ViewTolOff, 0, 30);
        int32_t y = 100; // "A" ends at 125 = 185 - 60
        printer.PrintRecordLines(no, y);
        // A break needs y to be past the limit, not on it. At height 185 the limit is 125 and "B"
        // still starts there; at 184 the limit is 124, so "B" moves to the next page and starts at
        // 30, the printer's last argument.
        EXPECT_EQ(sink.PageOf("B"), broke ? 2 : 1) << height;
        if (broke) {
            EXPECT_EQ(sink.FindText("B")->y, 30);
        }
    }
}

TEST(ResultPrint, TablesMoveWholeOrRunOverPages) {
    std::string table;
    for (int i = 1; i <= 5; ++i)
        table += "X" + std::to_string(i) + " = 1.0\t1\t2\t3\t4\tOK\r\n";
    // Five rows of 22 from y 200: they end at 310. A limit of 300 moves the
    // whole table to the next page; a page too short for it breaks inside.
    struct Case {
        // With the limit at height - 60, 400 gives 340 and the table fits where it is. 360 gives
        // 300, so all five rows move to page 2. 150 gives 90: even from the page top at 20 the
        // rows would end at 130, so the last one runs on to page 3.
        int height;
        int pageOfFirst, pageOfLast;
    } cases[] = {{400, 1, 1}, {360, 2, 2}, {150, 2, 3}};
    for (const Case& c : cases) {
        ResultDocState doc;
        doc.ResultViewType = ViewTolOn;
        const int16_t no = AddMeasurement(doc, 1, {}, table + "", 2);
        RecordingSink sink;
        sink.height = c.height;
        const PrintSetupFonts fonts = Fonts();
        BlockPrinter printer(sink, doc, fonts, ViewTolOn, 0, 20);
        int32_t y = 200;
        printer.PrintBlockTolON(no, y);
        // The first cell is printed as separate texts, so the label with its equals sign can be
        // looked up without the value.
        EXPECT_EQ(sink.PageOf("X1 ="), c.pageOfFirst) << c.height;
        EXPECT_EQ(sink.PageOf("X5 ="), c.pageOfLast) << c.height;
    }
}

TEST(ResultPrint, EmptyDetailDoesNotEndTheBlock) {
    ResultDocState doc;
    const int16_t no = AddMeasurement(doc, 1, {"BEFORE"}, "x");
    // The detail is emptied only after the block was built with one, so the block has no detail
    // text when "AFTER" is added. A printer that stopped at the empty detail would lose that line.
    doc.Record(no).DetailText.clear();
    const int16_t quiet = 0;
    TextDecaler::AddResultText(doc, nullptr, no, "AFTER", quiet);
    RecordingSink sink;
    const PrintSetupFonts fonts = Fonts();
    BlockPrinter printer(sink, doc, fonts, ViewTolOn, 0, 20);
    int32_t y = 100;
    printer.PrintBlockTolON(no, y);
    EXPECT_TRUE(sink.FindText("AFTER"));
}

// ---------------------------------------------------------------- range, header, job

TEST(ResultPrint, RangesOfElementNumbers) {
    auto names = [](const ResultDocState& doc, const std::vector<int16_t>& recs) {
        std::vector<std::string> out;
        for (int16_t r : recs)
            out.push_back(doc.Record(r).Name);
        return out;
    };
    ResultDocState full;
    for (int m = 1; m <= 500; ++m)
        StoreMeasurement(full, m);
    // The last argument is the number the next measurement would get, here 501 after 500 stored.
    // An upper limit of 999 simply reaches to the newest one.
    const auto all = RecordsToPrint(full, 1, 999, 501);
    ASSERT_EQ(all.size(), 500u);
    EXPECT_EQ(full.Record(all.back()).Name, "No. 500"); // the 500th prints

    // Only 500 measurements are kept, so after 546 the oldest is No. 47, and No. 501 to No. 546
    // have taken over slots 1 to 46.
    ResultDocState wrapped;
    for (int m = 1; m <= 546; ++m)
        StoreMeasurement(wrapped, m);
    const auto mid = names(wrapped, RecordsToPrint(wrapped, 537, 546, 547));
    ASSERT_EQ(mid.size(), 10u);
    EXPECT_EQ(mid.front(), "No. 537");
    EXPECT_EQ(mid.back(), "No. 546");
    // Slots 490..500 then 1..10: in the order they were measured.
    const auto across = names(wrapped, RecordsToPrint(wrapped, 490, 510, 547));
    ASSERT_EQ(across.size(), 21u);
    EXPECT_EQ(across.front(), "No. 490");
    // No. 490 to No. 500 fill indexes 0 to 10, so index 11 is the first element after the wrap.
    // Sorting by slot would put No. 501 at the front instead.
    EXPECT_EQ(across[11], "No. 501");
    EXPECT_EQ(across.back(), "No. 510");
    // From 1 starts at the oldest kept; numbers no longer kept print nothing.
    EXPECT_EQ(RecordsToPrint(wrapped, 1, 999, 547).size(), 500u);
    // These numbers end just below No. 47, the oldest kept. Their slots now hold No. 530 to No.
    // 546, which must not be printed in their place.
    EXPECT_TRUE(RecordsToPrint(wrapped, 30, 46, 547).empty());
}

TEST(ResultPrint, NotesBreakAtLineBreaksAndByWidth) {
    auto width = [](const std::string& s) { return 10 * TextColumns(s); };
    struct Case {
        const char* what;
        std::string notes;
        // Pixels for one line, and a line may fill them exactly: 300 holds 30 characters with no
        // empty line after. 515 holds 51 characters, as 52 would need 520, and 45 holds two
        // double-width ones of 20 each.
        int32_t room;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", 500, {""}},
        {"trailing CR LF", "ab\r\ncd\r\n", 500, {"ab", "cd", ""}},
        {"fits whole", std::string(120, 'x'), 2000, {std::string(120, 'x')}},
        {"cut after 51",
         std::string(120, 'x'),
         515,
         {std::string(51, 'x'), std::string(51, 'x'), std::string(18, 'x')}},
        {"fills the width",
         std::string(60, 'x'),
         300,
         {std::string(30, 'x'), std::string(30, 'x')}},
        {"double width", "中中中中中中", 45, {"中中", "中中", "中中"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreakNotes(c.notes, c.room, width), c.lines) << c.what;
}

TEST(ResultPrint, CopiesPrintHeaderPictureAndRange) {
    TempHome home;
    ResultDocState doc;
    AddMeasurement(doc, 1, {"CIRCLE"}, "D=5.000\r\n");
    AddMeasurement(doc, 2, {"LINE"}, "A=1.000\r\n");
    PrintRequest request;
    request.FromNo = 2;
    request.ToNo = 2;
    request.Copies = 2;
    request.UserName = "Ann";
    request.Notes = "first\r\nsecond";
    PrintHeader header{"Date: ", "Time: ", "Name: ", "Notes:", "01-02-2027", "10:00"};
    // Indexed by copy number, which starts at 1, so entry 0 stays empty. The vectors live here
    // because the sinks are handed over to the print job, and they must not move while a sink
    // still refers to them.
    std::vector<std::vector<RecordingSink::Op>> jobs(3);
    int opened = 0;
    std::vector<std::string> warnings;
    PrintServices services;
    services.OpenJob = [&](int copy, std::string&) {
        opened = copy;
        auto sink = std::make_unique<RecordingSink>(jobs[static_cast<size_t>(copy)]);
        sink->pictureThere = false;
        return std::unique_ptr<PageSink>(std::move(sink));
    };
    services.Warn = [&](const std::string& w) { warnings.push_back(w); };
    services.missingPictureText = "no picture";
    std::string error;
    // The 3 is one past the two stored measurements.
    ASSERT_TRUE(PrintResultDocument(doc, request, Fonts(), header, 3, services, error)) << error;
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(warnings, std::vector<std::string>{"no picture"}); // once, not per copy
    for (int copy = 1; copy <= 2; ++copy) {
        // Wraps the recorded operations of a finished copy just to search them with FindText;
        // nothing more is printed to it.
        RecordingSink seen(jobs[static_cast<size_t>(copy)]);
        const RecordingSink* job = &seen;
        // The label is given as "Date: ", but the blank at its end does not appear between label
        // and date in print.
        EXPECT_TRUE(job->FindText("Date:01-02-2027"));
        EXPECT_TRUE(job->FindText("Name:Ann"));
        EXPECT_TRUE(job->FindText("first"));
        EXPECT_TRUE(job->FindText("second"));
        EXPECT_TRUE(job->FindText("No. 2"));
        EXPECT_FALSE(job->FindText("No. 1"));
    }
}

// ---------------------------------------------------------------- dialog and picture

TEST(PrintSetupArrows, StepWithinTheirBounds) {
    struct Case {
        const char* text;
        // The field picks the bounds as well as the function: margin 1 stops at 4 and margin 2 at
        // 3, and margins don't go below 0. A step of 0.1 that would overshoot lands on the bound,
        // so 3.95 goes up to 4. An empty margin counts as 0. A count stops at 1 on the way down.
        int field; // 1..3 a margin, 0 a count
        bool up;
        const char* want;
    } cases[] = {
        {"0.8", 1, false, "0.7"},    {"0", 1, false, "0"},   {"4", 1, true, "4"},
        {"3.95", 1, true, "4"},      {"2.95", 2, true, "3"}, {"0.05", 3, false, "0"},
        {"", 2, true, "0.1"},        {"1", 0, false, "1"},   {"2", 0, false, "1"},
        {"32767", 0, true, "32768"},
    };
    for (const Case& c : cases) {
        const std::string got =
            c.field ? StepMargin(c.text, c.field, c.up) : StepCount(c.text, c.up);
        EXPECT_EQ(got, c.want) << c.text << " field " << c.field << (c.up ? " up" : " down");
    }
    // 400 digits exceed even the range of a double, so there is no number to step and the text
    // must come back unchanged.
    const std::string beyond(400, '9');
    EXPECT_EQ(StepCount(beyond, true), beyond);
}

TEST(PrintSetupChecks, RefusesWhatCannotPrint) {
    // The other two margins and the third scope entry are fixed at acceptable values, so a result
    // depends only on the four arguments.
    auto fields = [](std::string name, std::string top, std::string from, std::string to) {
        return PrintSetupFields{std::move(name), {top, "0.6", "1.0"}, {from, to, "1"}};
    };
    struct Case {
        PrintSetupFields f;
        bool forPrint;
        // A refusal carries either a message number or a literal text, never both in these cases;
        // 0 with no text means the fields passed.
        int16_t message;
        bool literal;
        // The entry the refusal points at: 1 is the top margin, 4 the first number and 5 the last.
        // 0 names none of these, as for an empty name or a range that runs backwards.
        int field;
    } cases[] = {
        {fields("", "0.8", "1", "999"), true, 1478, false, 0},
        {fields("A", "0,8", "1", "999"), true, 1479, false, 1},
        {fields("A", "0.8", "1a", "999"), false, 0, true, 4},
        {fields("A", "0.8", "5", "3"), true, 0, true, 0},
        {fields("A", "0.8", "5", "3"), false, 0, false, 0}, // Preview makes no number check
        {fields("A", "0.8", "1", "32768"), true, 1636, false, 5},
        {fields("A", "1.2.3", "3", "3"), true, 0, false, 0},
        {fields("A", "0.8", "", "3"), true, 0, true, 0},
    };
    for (const Case& c : cases) {
        const PrintSetupCheck check = CheckPrintSetup(c.f, c.forPrint);
        EXPECT_EQ(check.message, c.message) << c.f.scope[0] << "/" << c.f.scope[1];
        EXPECT_EQ(!check.text.empty(), c.literal) << c.f.scope[0] << "/" << c.f.scope[1];
        EXPECT_EQ(check.field, c.field) << c.f.scope[0] << "/" << c.f.scope[1];
    }
}

TEST(GreyLogo, WeightsAndTheWrittenPicture) {
    EXPECT_EQ(GrayOfColor(0xFFFFFF), 0xFFFFFFu);
    // Red sits in the lowest byte and blue in the highest. The weights are the usual 0.299, 0.587
    // and 0.114 with the fraction dropped: green gives 0.587 * 255 = 149.7, hence 149 and not 150.
    EXPECT_EQ(GrayOfColor(0x0000FF) & 0xFF, 76u);
    EXPECT_EQ(GrayOfColor(0x00FF00) & 0xFF, 149u);
    EXPECT_EQ(GrayOfColor(0xFF0000) & 0xFF, 29u);
    TempHome home;
    const auto dir = platform::files::ProgramFolder();
    QImage colour(3, 2, QImage::Format_RGB32);
    colour.fill(QColor(255, 0, 0));
    ASSERT_TRUE(colour.save(QString::fromStdString((dir / "corva.bmp").string())));
    std::string error;
    ASSERT_TRUE(MakeMonoLogo(dir / "corva.bmp", dir / "corvaCtoM.bmp", error)) << error;
    const QImage grey(QString::fromStdString((dir / "corvaCtoM.bmp").string()));
    // Pure red must come out as the same 76 that GrayOfColor gives, in all three channels, after a
    // round trip through the written file.
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(76, 76, 76));
    // A source picture that doesn't exist is reported through the return value.
    EXPECT_FALSE(MakeMonoLogo(dir / "none.bmp", dir / "x.bmp", error));
}
