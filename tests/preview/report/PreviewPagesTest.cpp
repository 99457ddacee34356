// The preview's pages as composed: the header box and the graph picture, the
// element range, the page-full rule and the 500-page cap, the colour filter,
// detail grids, tolerance tables and the records' bodies in the three views.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>

#include "../../resultdoc/DocBuilder.h"
#include "../../support/TempHome.h"
#include "PreviewReach.h"
#include "PreviewTitles.h"
#include "platform/files/Files.h"
#include "preview/report/PreviewPages.h"
#include "resultdoc/ResultPrint.h"

using namespace preview::report;
using resultdoc::AddMeasurement;
using resultdoc::ResultDocState;

namespace {

const QString kFace = "DejaVu Sans";

// The style file is one that does not exist, so colours and fonts take their defaults, and one
// face serves everywhere.
PreviewSetup BaseSetup() {
    PreviewSetup s;
    s.style = ReadPreviewStyle("no-such.ini", kFace);
    s.TopMarginPx = static_cast<float>(CmToPx(0.8));
    s.LeftMarginPx = static_cast<float>(CmToPx(0.6));
    s.BottomMarginPx = static_cast<float>(CmToPx(1.0));
    s.PrintMode = 2; // no graph picture unless a test gives one
    s.UserName = "Ann";
    s.header = {"Date: ", "Time: ", "Name: ", "Notes:", "2026-12-13", "23:30"};
    s.canvasFace = kFace;
    s.headerFace = kFace;
    s.MeasuNo = 0; // the documents' own count, see Compose
    return s;
}

// A finished composition with the warnings it gave. The arrow and star operators pass through to
// the composer, while Texts and TitleTexts copy what it has placed, so a test can keep or compare
// the results freely.
struct Composed {
    std::vector<std::string> warnings;
    std::unique_ptr<PreviewComposer> c;
    PreviewComposer* operator->() { return c.get(); }
    const PreviewComposer& operator*() const { return *c; }
    std::vector<std::string> TitleTexts() const {
        std::vector<std::string> out;
        for (const Placed& p : Titles(*c))
            out.push_back(p.text);
        return out;
    }
    std::vector<Placed> Texts(const std::string& text) const {
        std::vector<Placed> out;
        for (const Placed& p : PreviewReach::Log(*c))
            if (p.kind == Placed::Kind::Text && p.text == text) out.push_back(p);
        return out;
    }
};

// Lays the document out at once, so the log and the warnings are there on return. Program texts
// come out as their number, which lets a test look for text 1510. A MeasuNo of 0 becomes the count
// plus one: three measurements give 4.
Composed Compose(const ResultDocState& doc, PreviewSetup setup) {
    // The next measure number follows the document's measurements.
    if (setup.MeasuNo == 0) setup.MeasuNo = static_cast<int32_t>(doc.DocOrder.size()) + 1;
    Composed out;
    out.c = std::make_unique<PreviewComposer>(
        doc, setup, [](int16_t n) { return "text " + std::to_string(n); },
        [&w = out.warnings](const std::string& t) { w.push_back(t); });
    out.c->Preview();
    return out;
}

// Detail items "I1 1" .. "In n", each ended by CR LF.
std::string Items(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "I" + std::to_string(i) + " " + std::to_string(i) + "\r\n";
    return s;
}

// Tolerance rows: item, measured, nominal, upper, lower, judgement.
std::string TolRows(int n, const char* judgement = "OK") {
    // Each row has six fields with tabs between them. The table shows the first without its
    // number, so the tests look for D1 = and not for D1 = 20.001.
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "D" + std::to_string(i) + " = 20.001\t20.001\t20.000\t0.010\t-0.010\t" + judgement +
             "\r\n";
    return s;
}

// The assertion ends this helper alone; the calling test goes on after a failed save.
void WritePicture(const std::filesystem::path& file, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(QString::fromStdString(file.string()), "BMP"));
}

} // namespace

TEST(PreviewPages, PageOneHoldsHeaderGraphPictureAndRecords) {
    TempHome home;
    WritePicture(home.file("corva.bmp"), 200, 100);
    ResultDocState doc;
    for (int m = 1; m <= 3; ++m)
        AddMeasurement(doc, m, {"X = 1.000", "Y = 2.000"}, Items(4));
    PreviewSetup s = BaseSetup();
    s.PrintMode = 0;
    s.LogoFile = home.file("corva.bmp");
    s.Notes = "Batch 7";
    Composed p = Compose(doc, s);
    EXPECT_TRUE(p.warnings.empty());
    ASSERT_EQ(p->PageCount(), 1);
    // The blank at the end of each caption in the setup is gone once the value follows it.
    EXPECT_EQ(p.Texts("Date:2026-12-13").size(), 1u);
    EXPECT_EQ(p.Texts("Time:23:30").size(), 1u);
    EXPECT_EQ(p.Texts("Name:Ann").size(), 1u);
    EXPECT_EQ(p.Texts("Notes:").size(), 1u);
    ASSERT_EQ(p.Texts("Batch 7").size(), 1u);
    // The header box spans the date row, the caption and one note line.
    const Placed& box = PreviewReach::Log(*p).front();
    ASSERT_EQ(box.kind, Placed::Kind::Rect);
    const int32_t lh = p->LineHeight, top = p->PageTopPx;
    EXPECT_EQ(box.y1, lh + top + 4);
    EXPECT_EQ(box.y2, (lh + 25) * 4 + top);
    EXPECT_EQ(box.x1, p->ContentLeft());
    // The picture centred under the header, the records below it in order.
    const auto picture =
        std::find_if(PreviewReach::Log(*p).begin(), PreviewReach::Log(*p).end(),
                     [](const Placed& q) { return q.kind == Placed::Kind::Picture; });
    ASSERT_NE(picture, PreviewReach::Log(*p).end());
    EXPECT_EQ(picture->x1, (PreviewReach::Canvas(*p).width() - 200) / 2);
    EXPECT_EQ(picture->y1, (lh + 25) * 5 + top + 10);
    EXPECT_EQ(p.TitleTexts(), (std::vector<std::string>{"No. 1", "No. 2", "No. 3"}));
    EXPECT_EQ(Titles(*p.c).front().y1, picture->y2 + lh + 25);
    // The page itself carries the picture's blue.
    const QImage page = p->Pages().Page(1);
    EXPECT_EQ(page.pixelColor(picture->x1 + 100, picture->y1 + 50), QColor(Qt::blue));
}

TEST(PreviewPages, RangesWalkAsThePrintoutDoes) {
    ResultDocState wrapped;
    // 500 records are kept and 546 are stored, so number 501 takes slot 1 again and the first 46
    // are gone. Number 47 is the oldest left.
    for (int m = 1; m <= 546; ++m)
        resultdoc::StoreMeasurement(wrapped, m);
    ASSERT_GT(wrapped.ResultRingFirst, 0);
    struct Case {
        int32_t from, to;
        size_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {537, 546, 10, "No. 537", "No. 546"}, // slots 37..46 after the wrap
        {490, 510, 21, "No. 490", "No. 510"}, // across slot 500
        {1, 999, 500, "No. 47", "No. 546"},   // from 1: the oldest kept on
        {1, 10, 0, "", ""},                   // element numbers no longer kept
    };
    for (const Case& c : cases) {
        PreviewSetup s = BaseSetup();
        s.RangeFirst = c.from;
        s.RangeLast = c.to;
        s.MeasuNo = 547;
        Composed p = Compose(wrapped, s);
        const auto titles = p.TitleTexts();
        // Has to stop the test on a mismatch, since the loop below indexes both lists by position.
        ASSERT_EQ(titles.size(), c.count) << c.from;
        // Exactly the printout's records, in its order.
        const auto printed = resultdoc::RecordsToPrint(wrapped, c.from, c.to, 547);
        for (size_t i = 0; i < titles.size(); ++i)
            EXPECT_EQ(Titles(*p.c)[i].record, printed[i]);
        if (c.count == 0) continue;
        EXPECT_EQ(titles.front(), c.first);
        EXPECT_EQ(titles.back(), c.last);
    }
}

TEST(PreviewPages, NotesWrapToTheHeaderBox) {
    // A lines value of 0 stands for at least three, because how often 400 letters break depends on
    // the font's width. They hold no blank, so the break has to fall inside the word. Empty notes
    // still take one line.
    struct Case {
        std::string notes;
        size_t lines;
    } cases[] = {{"", 1}, {"first\r\nsecond", 2}, {std::string(400, 'a'), 0}, {"中中中", 1}};
    for (const Case& c : cases) {
        ResultDocState doc;
        PreviewSetup s = BaseSetup();
        s.Notes = c.notes;
        Composed p = Compose(doc, s);
        const int32_t lh = p->LineHeight, top = p->PageTopPx;
        // Note lines are the texts between the caption and the box's end.
        std::vector<Placed> notes;
        // The document has no records, so no other text stands below the caption.
        for (const Placed& q : PreviewReach::Log(*p))
            if (q.kind == Placed::Kind::Text && q.y1 >= (lh + 25) * 3 + top) notes.push_back(q);
        if (c.lines)
            EXPECT_EQ(notes.size(), c.lines) << c.notes;
        else
            EXPECT_GE(notes.size(), 3u);
        const auto g = static_cast<int32_t>(notes.size());
        // Two note lines put the bottom of the box at 5 rows, empty notes at 4.
        EXPECT_EQ(PreviewReach::Log(*p).front().y2, (lh + 25) * (g + 3) + top) << c.notes;
        for (const Placed& q : notes)
            EXPECT_LE(q.x2 - q.x1, p->ContentWidth() - 40) << q.text;
    }
}

TEST(PreviewPages, PageIsFullOnlyPastHeightLessSixty) {
    ResultDocState doc;
    Composed p = Compose(doc, BaseSetup());
    const int32_t limit = PreviewReach::Canvas(*p).height() - kBottomRoom;
    EXPECT_FALSE(p->PageFull(limit));
    EXPECT_TRUE(p->PageFull(limit + 1));

    // A text line ending exactly on the limit stays; one pixel more breaks.
    for (int extra : {0, 1}) {
        ResultDocState d;
        AddMeasurement(d, 1, {"A", "B"}, "");
        PreviewSetup s = BaseSetup();
        Composed probe = Compose(d, s);
        const Placed a = probe.Texts("A").front();
        // The probe gives the natural place of both lines, and a larger margin moves them alike.
        // With A at 200, a step of 25 and a limit of 1000, the margin grows by 775: B would start
        // at exactly 1000 and stays on page 1. At 1001 PageFull is true and B goes to page 2.
        const int32_t step = probe.Texts("B").front().y1 - a.y1; // line height + 5
        // Move the first line so that it ends on the limit (plus `extra`).
        s.TopMarginPx += static_cast<float>(limit - (a.y1 + step) + extra);
        Composed p2 = Compose(d, s);
        EXPECT_EQ(p2.Texts("B").front().page, extra ? 2 : 1) << extra;
        if (extra) {
            // On the new page the line starts right at the page top, with no header box above it.
            EXPECT_EQ(p2.Texts("B").front().y1, p2->PageTopPx);
        }
    }
}

TEST(PreviewPages, FiveHundredPagesAreKeptAndTheCapWarnsOnce) {
    ResultDocState doc;
    // 6000 text lines meet pages only 200 pixels high, part of which is bottom room: far more than
    // 500 pages can take.
    std::vector<std::string> lines(30, "line");
    for (int m = 1; m <= 200; ++m)
        AddMeasurement(doc, m, lines, "");
    PreviewSetup s = BaseSetup();
    s.canvas = QSize(300, 200); // a small page fills quickly
    s.TopMarginPx = 10;
    Composed p = Compose(doc, s);
    EXPECT_TRUE(PreviewReach::Stopped(*p));
    // Comparing with a list of one element checks the text and that it came once.
    EXPECT_EQ(p.warnings, std::vector<std::string>{"text 1510"});
    ASSERT_EQ(p->PageCount(), kMaxPages);
    // Page numbers count from 1, and asking for one past the last yields a null image.
    EXPECT_FALSE(p->Pages().Page(kMaxPages).isNull());
    EXPECT_TRUE(p->Pages().Page(kMaxPages + 1).isNull());
    // Nothing was drawn past page 500.
    for (const Placed& q : PreviewReach::Log(*p))
        ASSERT_LE(q.page, kMaxPages);
}

// Without colour the filter leaves white as it is and makes the other colours here black, red
// among them. The judgement NG is still red in the log of a black and white page, so its colour
// does not go through that filter. Red is the lowest byte of a colour value: 0x0000FF.
TEST(PreviewPages, ColourFilterAndTheRedNg) {
    struct Case {
        uint32_t in;
        bool colour;
        uint32_t out;
    } cases[] = {{0xFFFFFF, false, 0xFFFFFF},
                 {0x800040, false, 0},
                 {0x0000FF, false, 0},
                 {0x800040, true, 0x800040}};
    for (const Case& c : cases)
        EXPECT_EQ(PrvColorFilter(c.in, c.colour), c.out) << c.in << " " << c.colour;

    ResultDocState doc;
    doc.ResultViewType = resultdoc::ViewTolOn;
    AddMeasurement(doc, 1, {"Circle"}, TolRows(2, "NG"), 2);
    PreviewSetup s = BaseSetup();
    s.ColorMode = false;
    Composed p = Compose(doc, s);
    const auto ng = p.Texts("NG");
    ASSERT_EQ(ng.size(), 2u);
    for (const Placed& q : ng)
        EXPECT_EQ(q.color, 0x0000FFu); // red in black and white too
    EXPECT_EQ(p.Texts("Circle").front().color, 0u);
    EXPECT_EQ(p.TitleTexts().size(), 1u);
    // Red pixels where the judgement stands, none elsewhere on the row.
    const QImage page = p->Pages().Page(1);
    int red = 0;
    for (int y = ng[0].y1; y < ng[0].y1 + 14; ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor px = page.pixelColor(x, y);
            // Smoothed letter edges mix red with the background, so only clearly red pixels count,
            // and more than five of them have to be found.
            if (px.red() > 200 && px.green() < 80 && px.blue() < 80) {
                ++red;
                EXPECT_GE(x, ng[0].x1 - 1);
            }
        }
    EXPECT_GT(red, 5);
}

// Items fill three columns from left to right. Item 5 has (5 - 1) % 3 = 1 and (5 - 1) / 3 = 1, so
// it stands in the second column of the second row. The number of rows has to agree with
// DetailRowCount, also when the last row is not full.
TEST(PreviewPages, GridsFillRowsAsTheResultWindowCountsThem) {
    for (int16_t view : {resultdoc::ViewTolOff, resultdoc::ViewSimple}) {
        for (int n : {3, 4, 5}) {
            ResultDocState doc;
            doc.ResultViewType = view;
            AddMeasurement(doc, 1, {"Circle"}, Items(n));
            Composed p = Compose(doc, BaseSetup());
            const int32_t x0 = p->ContentLeft(), w = p->CellWidth;
            // Items writes I1 1, and the grid splits it into the label I1= and the value 1, which
            // are two separate texts.
            const auto first = p.Texts("I1=");
            ASSERT_EQ(first.size(), 1u);
            const int32_t top = first.front().y1;
            // The first rectangle right of x 50 that is not black is taken for the grid's frame;
            // the frames of the tolerance tables are looked for as black ones.
            const Placed frame = *std::find_if(
                PreviewReach::Log(*p).begin(), PreviewReach::Log(*p).end(), [](auto& q) {
                    return q.kind == Placed::Kind::Rect && q.y1 > 0 && q.x1 > 50 && q.color != 0;
                });
            const auto split = resultdoc::SplitDetailText(doc.Record(1));
            const int32_t rows = resultdoc::DetailRowCount(split, 1, view);
            // The division drops a remainder, so the next check fails unless the rows divide the
            // height evenly: 75 over 3 rows passes, 76 does not.
            const int32_t h = (frame.y2 - top) / rows; // rows of equal height
            EXPECT_EQ(frame.y2, top + rows * h) << n;
            for (int i = 1; i <= n; ++i) {
                const auto cell = p.Texts("I" + std::to_string(i) + "=");
                ASSERT_EQ(cell.size(), 1u) << n << " " << i;
                EXPECT_EQ(cell.front().x1, x0 + ((i - 1) % 3) * w + 18);
                EXPECT_EQ(cell.front().y1, top + ((i - 1) / 3) * h);
                const auto value = p.Texts(std::to_string(i));
                ASSERT_EQ(value.size(), 1u);
                EXPECT_EQ(value.front().x2, x0 + ((i - 1) % 3) * w + w - 20); // right-aligned
            }
            // The Simple view shows no text lines.
            EXPECT_EQ(p.Texts("Circle").size(), view == resultdoc::ViewSimple ? 0u : 1u);
        }
    }
    // Two marker lines in "Tolerance OFF" draw the grid twice.
    ResultDocState doc;
    const int16_t no = AddMeasurement(doc, 1, {"Circle"}, Items(3));
    const int16_t quiet = 0;
    // The measurement brings its own marker line; this one is the second, and each of them draws
    // the whole grid.
    resultdoc::TextDecaler::AddResultText(doc, nullptr, no, "###", quiet);
    EXPECT_EQ(Compose(doc, BaseSetup()).Texts("I1=").size(), 2u);
}

TEST(PreviewPages, ToleranceTablesMoveWholeOrRunOverPages) {
    // A table that does not fit in the rest of page 1 starts page 2.
    ResultDocState doc;
    doc.ResultViewType = resultdoc::ViewTolOn;
    // Forty text lines leave less room on page 1 than the eight rows need, and the table is not
    // split to fill it.
    std::vector<std::string> lines(40, "text");
    AddMeasurement(doc, 1, lines, TolRows(8), 2);
    Composed p = Compose(doc, BaseSetup());
    const auto d1 = p.Texts("D1 =");
    ASSERT_EQ(d1.size(), 1u);
    EXPECT_EQ(d1.front().page, 2);
    // Its frame starts one pixel above the page top.
    bool framed = false;
    for (const Placed& q : PreviewReach::Log(*p))
        if (q.page == 2 && q.kind == Placed::Kind::Rect && q.y1 == p->PageTopPx - 1) framed = true;
    EXPECT_TRUE(framed);

    // A table taller than a page goes on over the next, every row shown and
    // each page's rows framed.
    ResultDocState tall;
    tall.ResultViewType = resultdoc::ViewTolOn;
    // Ninety rows are more than one page holds, so moving the table whole cannot help and it has
    // to be split.
    const int16_t no = AddMeasurement(tall, 1, {"Circle"}, TolRows(90), 2);
    const int16_t quiet = 0;
    resultdoc::TextDecaler::AddResultText(tall, nullptr, no, "after", quiet);
    Composed q = Compose(tall, BaseSetup());
    int rows = 0, maxPage = 0;
    // Item cells start with D and end in a blank and an equals sign. The ending matters, since the
    // date in the header starts with D too.
    for (const Placed& t : PreviewReach::Log(*q))
        if (t.kind == Placed::Kind::Text && t.text.size() > 2 && t.text.rfind("D", 0) == 0 &&
            t.text.substr(t.text.size() - 2) == " =") {
            ++rows;
            maxPage = std::max(maxPage, t.page);
            EXPECT_LE(t.y1, PreviewReach::Canvas(*q).height() - kBottomRoom) << t.text;
        }
    EXPECT_EQ(rows, 90);
    EXPECT_GE(maxPage, 2);
    for (int page = 1; page <= maxPage; ++page)
        EXPECT_TRUE(std::any_of(PreviewReach::Log(*q).begin(), PreviewReach::Log(*q).end(),
                                [page](const Placed& r) {
                                    return r.page == page && r.kind == Placed::Kind::Rect &&
                                           r.color == 0 && r.x1 > 50;
                                }))
            << page;
    // The line behind the table has to survive the split and must not be repeated on each page.
    EXPECT_EQ(q.Texts("after").size(), 1u);
}

// A record without detail has nothing to draw at its marker, but the walk over its lines has to go
// on to the text behind it.
TEST(PreviewPages, EmptyDetailDoesNotEndTheRecord) {
    for (int16_t view : {resultdoc::ViewTolOff, resultdoc::ViewTolOn}) {
        ResultDocState doc;
        doc.ResultViewType = view;
        AddMeasurement(doc, 1, {"before", "###", "after"}, "");
        Composed p = Compose(doc, BaseSetup());
        EXPECT_EQ(p.Texts("after").size(), 1u) << view;
        EXPECT_TRUE(p.Texts("###").empty());
    }
    // A marker among other characters is an ordinary line.
    ResultDocState doc;
    AddMeasurement(doc, 1, {" ###", "###x"}, "");
    Composed p = Compose(doc, BaseSetup());
    EXPECT_EQ(p.Texts(" ###").size(), 1u);
    EXPECT_EQ(p.Texts("###x").size(), 1u);
}

TEST(PreviewPages, DamagedGraphPictureIsLeftOutWithOneWarning) {
    TempHome home;
    const std::filesystem::path file = home.file("corva.bmp");
    WritePicture(file, 40, 30);
    // Cut short: the header names more pixels than follow.
    std::string bytes = platform::files::ReadWholeFile(file).value();
    // A bitmap starts with 54 bytes of headers, so 60 bytes leave a readable size of 40 by 30 and
    // only 6 bytes of pixels.
    bytes.resize(60);
    ASSERT_TRUE(platform::files::ReplaceFile(file, bytes));
    for (const std::filesystem::path& picture : {file, home.file("missing.bmp")}) {
        ResultDocState doc;
        AddMeasurement(doc, 1, {"X = 1"}, "");
        PreviewSetup s = BaseSetup();
        s.PrintMode = 0;
        s.LogoFile = picture;
        Composed p = Compose(doc, s);
        ASSERT_EQ(p.warnings.size(), 1u);
        // Only the start is compared, so the message may go on after its number.
        EXPECT_EQ(p.warnings[0].rfind("text 1861", 0), 0u);
        EXPECT_EQ(p.TitleTexts().size(), 1u);
        EXPECT_EQ(p.Texts("X = 1").size(), 1u);
    }
    EXPECT_EQ(platform::files::ReadWholeFile(file).value(), bytes); // left as it was
}

TEST(PreviewPages, StyleComesFromTheSettingsOrItsDefaults) {
    TempHome home;
    const std::string ini = home.file("t.ini").string();
    ASSERT_TRUE(platform::files::ReplaceFile(ini, "[VEMOEditor/Color]\nprvhColor(4)=255\n"
                                                  "prvhColor(5)=blue\n"
                                                  "[VEMOEditor/Font/Print]\nprvftSize(2)=12.4\n"
                                                  "prvftBold(1)=True\nprvftSize(3)=x\n"));
    // Two ways lead to a default here: colour 5 and size 3 hold no number, and colour 6 is missing
    // from the file. The size 12.4 loses its fraction. The face comes from the second argument, as
    // the file names none.
    const PreviewStyle s = ReadPreviewStyle(ini, kFace);
    EXPECT_EQ(s.PrvColor[4], 255u);
    EXPECT_EQ(s.PrvColor[5], 0x800040u); // no number: the default
    EXPECT_EQ(s.PrvColor[6], 0x0000FFu);
    EXPECT_EQ(s.PrvFont[2].size, 12.0f);
    EXPECT_EQ(s.PrvFont[3].size, 10.0f);
    EXPECT_TRUE(s.PrvFont[1].bold);
    EXPECT_FALSE(s.PrvFont[1].italic);
    EXPECT_EQ(s.PrvFont[3].name, kFace);
}
