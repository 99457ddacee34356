/*
 * Composes a result document as a run of page images for the preview and keeps the finished pages
 * compressed in memory. Preview drives the work: Begin opens a painter on one reused canvas, then
 * the header, the picture and the records are drawn downwards, the y position passing by reference
 * from method to method. When y leaves the room on a page, PageBreak stores the canvas, whitens it
 * and moves y back to the top. Once the page limit sets stopped_, the record methods return early.
 * What is drawn is also logged with its page and position. The free functions load the picture
 * file and convert lengths, colours and settings.
 */
#include "preview/report/PreviewPages.h"

#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "resultdoc/ResultLayout.h"

namespace preview::report {

namespace {

using resultdoc::DetailSplit;
using resultdoc::ResultRecord;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// The cast has no range check, so the rounded value must fit in 32 bits.
int32_t Whole(double v) {
    return static_cast<int32_t>(platform::basic::RoundHalfEven(v));
}

// A settings value trimmed of blanks, empty when the key is missing.
std::string Setting(const std::string& ini, const char* section, const std::string& key) {
    return platform::basic::Trim(
        platform::profile::GetPrivateProfileString(section, key, "", 60, ini));
}

// The empty test comes first so that a missing key counts as no number, whatever IsNumeric makes
// of an empty text.
bool IsNumber(const std::string& text) {
    return !text.empty() && platform::basic::IsNumeric(text);
}

} // namespace

// Gives a null image when the file cannot be read, when a bitmap's header promises more bytes than
// there are, or when Qt cannot decode the data. Other formats skip the header checks and go
// straight to Qt.
QImage ReadPicture(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = platform::files::ReadWholeFile(file);
    if (!bytes) return {};
    const std::string& b = *bytes;
    // Builds a little-endian value byte by byte, so alignment and the host's byte order do not
    // matter. It checks no bounds: the 54-byte test has to come before the first call.
    auto u32 = [&b](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
        return v;
    };
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        // A 14-byte file header and a 40-byte info header; the last byte read from them below is
        // at 33.
        if (b.size() < 54) return {};
        const uint32_t declared = u32(2), offset = u32(10), compression = u32(30);
        const auto width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
        const uint32_t bits = static_cast<unsigned char>(b[28]) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(b[29])) << 8);
        if (declared > b.size()) return {};
        if (compression == 0 && width > 0 && bits > 0) {
            // Rows of an uncompressed bitmap are padded to 4 bytes: width 10 at 24 bits is 240
            // bits, (240 + 31) / 32 = 8 words, so 32 bytes.
            const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
            // A negative height marks a bitmap stored top row first. It is widened before abs
            // because the lowest 32-bit value has no positive counterpart.
            const uint64_t need =
                offset + stride * static_cast<uint64_t>(std::abs(static_cast<int64_t>(height)));
            if (need > b.size()) return {};
        }
    }
    return QImage::fromData(reinterpret_cast<const uchar*>(b.data()),
                            static_cast<int>(std::min<size_t>(b.size(), INT32_MAX)));
}

// 663 px stand for 17.54189 cm, so 1 cm gives about 37.8 px, which is 96 px per inch.
double CmToPx(double cm) {
    return cm * 663.0 / 17.54189;
}

QSize CanvasSize() {
    return {Whole(kCanvasTwipsW / kTwipsPerPx), Whole(kCanvasTwipsH / kTwipsPerPx)};
}

// Red sits in the lowest byte, the reverse of Qt's own RGB order: 0x4080FF becomes red 255, green
// 128, blue 64.
QColor ColorOf(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Without colour mode only full white stays white; even 0xFFFFFE turns black. The mask ignores the
// top byte.
uint32_t PrvColorFilter(uint32_t color, bool colorMode) {
    if (colorMode) return color;
    return (color & kWhite) == kWhite ? kWhite : kBlack;
}

// Starts from defaults and replaces them one by one, so an unusable entry affects nothing but
// itself. Colours fill slots 1 to 6 and fonts 1 to 3, as numbered in the keys; slot 0 is not read
// from the settings.
PreviewStyle ReadPreviewStyle(const std::string& ini, const QString& face) {
    PreviewStyle style;
    style.PrvColor = {0, 0xFFFFFF, 0x408000, 0x408000, 0x4080FF, 0x800040, 0x0000FF};
    for (int i = 1; i <= 6; ++i) {
        const std::string v =
            Setting(ini, "VEMOEditor/Color", "prvhColor(" + std::to_string(i) + ")");
        if (!IsNumber(v)) continue;
        // A colour is an RGB value; anything else keeps the default.
        if (const auto n = platform::basic::ValChecked(v, {0, 0xFFFFFF}))
            style.PrvColor[static_cast<size_t>(i)] = Whole(*n);
    }
    // True, true or a nonzero number switch the flag on; a missing key or any other spelling, such
    // as TRUE, leaves it off.
    const auto flag = [&ini](const std::string& key) {
        const std::string v = Setting(ini, "VEMOEditor/Font/Print", key);
        if (v == "True" || v == "true") return true;
        return IsNumber(v) && platform::basic::ValChecked(v).value_or(0) != 0;
    };
    for (int i = 1; i <= 3; ++i) {
        const std::string idx = "(" + std::to_string(i) + ")";
        PreviewFont& f = style.PrvFont[static_cast<size_t>(i)];
        f.bold = flag("prvftBold" + idx);
        f.italic = flag("prvftItalic" + idx);
        f.name = face;
        const std::string size = Setting(ini, "VEMOEditor/Font/Print", "prvftSize" + idx);
        const auto points =
            IsNumber(size) ? platform::basic::ValChecked(size, {1, 200}) : std::nullopt;
        if (points) f.size = static_cast<float>(Whole(*points));
    }
    return style;
}

// ---------------------------------------------------------------- page store

void PageStore::Add(const QImage& page) {
    // RGB32 takes 4 bytes a pixel, so rows carry no padding and the pixels can be packed and
    // restored as one block.
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    Stored s;
    s.size = img.size();
    // Level 1: a page is mostly white and packs small even so.
    s.bits = qCompress(img.constBits(), static_cast<qsizetype>(img.sizeInBytes()), 1);
    pages_.push_back(std::move(s));
}

// Pages count from 1; a number outside 1 to Count() gives a null image.
QImage PageStore::Page(int n) const {
    if (n < 1 || n > Count()) return {};
    const Stored& s = pages_[static_cast<size_t>(n - 1)];
    const QByteArray raw = qUncompress(s.bits);
    QImage img(s.size, QImage::Format_RGB32);
    // This test has to precede the copy: data of another length would overrun the image or leave
    // part of it unset.
    if (raw.size() != img.sizeInBytes()) return {};
    std::memcpy(img.bits(), raw.constData(), static_cast<size_t>(raw.size()));
    return img;
}

// ---------------------------------------------------------------- composition

PreviewComposer::PreviewComposer(const resultdoc::ResultDocState& doc, PreviewSetup setup,
                                 std::function<std::string(int16_t)> msg,
                                 std::function<void(const std::string&)> warn)
    : doc_(doc), s_(std::move(setup)), msg_(std::move(msg)), warn_(std::move(warn)) {}

int32_t PreviewComposer::ContentLeft() const {
    return Whole(kTableIndent + s_.LeftMarginPx);
}

// The left inset is taken off both sides: a canvas of 800 px with ContentLeft 60 leaves 680.
int32_t PreviewComposer::ContentWidth() const {
    return canvas_.width() - 2 * ContentLeft();
}

// Clears what an earlier run left. The painter stays open until the end of Preview, because text
// is measured through it as well as drawn.
void PreviewComposer::Begin() {
    canvas_ = QImage(s_.canvas, QImage::Format_RGB32);
    canvas_.fill(Qt::white);
    store_.Clear();
    log_.clear();
    stopped_ = false;
    painter_.begin(&canvas_);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    // The judgement column: "  NG" in the grid font, and some room.
    const PreviewFont& grid = s_.style.PrvFont[3];
    UseFont(grid.name, grid.size);
    TolColWidth[2] = Width("  NG") + 10;
}

void PreviewComposer::UseFont(const QString& face, float size) {
    QFont font(face);
    font.setPointSizeF(size);
    painter_.setFont(font);
}

void PreviewComposer::SelectFont(int16_t which) {
    const PreviewFont& f = s_.style.PrvFont[static_cast<size_t>(which)];
    QFont font(f.name);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    painter_.setFont(font);
}

// A font may report negative leading; it is held at 0 so that lines never stand closer than the
// font's height.
int32_t PreviewComposer::FontLine() const {
    const QFontMetrics fm = painter_.fontMetrics();
    return fm.height() + std::max(0, fm.leading());
}

int32_t PreviewComposer::Width(const std::string& text) const {
    return painter_.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

// Takes effect at the next Print. Line and Box get their colour as an argument, though the tables
// sometimes pass pen_ to them.
void PreviewComposer::SetColor(uint32_t color) {
    pen_ = color;
}

uint32_t PreviewComposer::Filtered(int i) const {
    return PrvColorFilter(s_.style.PrvColor[static_cast<size_t>(i)], s_.ColorMode);
}

// Here y is the top of the text, while drawText expects the baseline, hence the added ascent. The
// page in the log is one past the stored count because the current page is not stored yet.
void PreviewComposer::Print(int32_t x, int32_t y, const std::string& text, int16_t record) {
    painter_.setPen(ColorOf(pen_));
    painter_.drawText(QPointF(x, y + painter_.fontMetrics().ascent()),
                      QString::fromStdString(text));
    log_.push_back(
        {Placed::Kind::Text, PageCount() + 1, x, y, x + Width(text), y, pen_, text, record});
}

void PreviewComposer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    // Width 0 is Qt's cosmetic pen, one pixel wide.
    painter_.setPen(QPen(ColorOf(color), 0));
    painter_.drawLine(x1, y1, x2, y2);
    log_.push_back({Placed::Kind::Line, PageCount() + 1, x1, y1, x2, y2, color, {}, 0});
}

void PreviewComposer::Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    painter_.setPen(QPen(ColorOf(color), 0));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(x1, y1, x2 - x1, y2 - y1);
    log_.push_back({Placed::Kind::Rect, PageCount() + 1, x1, y1, x2, y2, color, {}, 0});
}

// A y exactly on the limit still has room: with height 1000 and kBottomRoom 50, 950 fits and 951
// does not.
bool PreviewComposer::PageFull(int32_t y) const {
    return static_cast<double>(canvas_.height() - kBottomRoom) < static_cast<double>(y);
}

// True means a blank page is ready and y is at its top; on false the caller must draw nothing
// more. The painter's font and pen_ survive the break, so row heights measured before it stay
// valid.
bool PreviewComposer::PageBreak(int32_t& y) {
    if (stopped_) return false;
    store_.Add(canvas_);
    if (store_.Count() >= kMaxPages) {
        // The 500 pages stay shown; what would follow is not composed.
        stopped_ = true;
        if (warn_) warn_(msg_(1510));
        return false;
    }
    y = PageTopPx;
    painter_.fillRect(canvas_.rect(), Qt::white);
    return true;
}

// True means drawing can go on at y, whether or not a page was turned.
bool PreviewComposer::BreakIfFull(int32_t& y) {
    if (stopped_) return false;
    return !PageFull(y) || PageBreak(y);
}

void PreviewComposer::Header(int32_t& y) {
    const int32_t lh = LineHeight;
    const int32_t cl = ContentLeft(), cw = ContentWidth();
    std::vector<std::string> notes =
        resultdoc::BreakNotes(s_.Notes, cw - 40, [this](const std::string& t) { return Width(t); });
    const auto g = static_cast<int32_t>(notes.size());
    // Rows stand lh + 25 apart and the box grows with the note lines. With lh 20, y 40 and g 2,
    // the first row is at 85, the notes caption at 130, the notes at 175 and 220, the box ends at
    // 265 and y becomes 320.
    Box(cl, lh + y + 4, canvas_.width() - cl, (lh + 25) * (g + 3) + y, kBlack);
    SetColor(kBlack);
    UseFont(s_.headerFace, 13);
    using platform::basic::Trim;
    const resultdoc::PrintHeader& h = s_.header;
    const int32_t row1 = (lh + 25) + y;
    Print(cl + 20, row1, Trim(h.dateCaption) + h.date);
    Print(cw / 3 + cl + 5, row1, Trim(h.timeCaption) + h.time);
    Print(cw * 2 / 3 + cl + 20, row1, Trim(h.nameCaption) + s_.UserName);
    Print(cl + 20, 2 * (lh + 25) + y, h.notesCaption);
    UseFont(s_.headerFace, 12);
    for (int32_t i = 1; i <= g; ++i)
        Print(cl + 20, (lh + 25) * (i + 2) + y, notes[static_cast<size_t>(i - 1)]);
    y = (lh + 25) * (g + 4) + y + 10;
}

// PrintMode 2 leaves the picture out. The gap of LineHeight + 25 is added even when nothing was
// drawn.
void PreviewComposer::GraphPicture(int32_t& y) {
    int32_t height = 0;
    if (s_.PrintMode != 2) {
        const QImage picture = ReadPicture(s_.LogoFile);
        if (picture.isNull()) {
            // A missing or damaged picture is left out; the pages go on.
            if (warn_) warn_(msg_(1861) + "\n" + s_.LogoFile.string());
        } else {
            // A picture wider than the canvas gets a negative x and is cut equally on both sides.
            const int32_t x = (canvas_.width() - picture.width()) / 2;
            painter_.drawImage(QPoint(x, y), picture);
            log_.push_back({Placed::Kind::Picture, PageCount() + 1, x, y, x + picture.width(),
                            y + picture.height(), 0, s_.LogoFile.filename().string(), 0});
            height = picture.height();
        }
    }
    y += height + LineHeight + 25;
}

// The order matters: Begin opens the painter that FontLine measures with, Header needs LineHeight,
// and PageTopPx must be set before anything can turn a page.
void PreviewComposer::Preview() {
    Begin();
    UseFont(s_.canvasFace, 12);
    LineHeight = FontLine();
    int32_t y = std::max<int32_t>(10, Whole(s_.TopMarginPx));
    PageTopPx = y;
    Header(y);
    GraphPicture(y);

    const int32_t cw = ContentWidth();
    // With cw 600 and a judgement column of 40, a cell is 200 wide and each of the four middle
    // tolerance columns is (600 - 200 - 40) / 4 = 90.
    CellWidth = Whole(cw / 3.0);
    TableWidth = cw;
    TolColWidth[0] = CellWidth;
    TolColWidth[1] = Whole((TableWidth - TolColWidth[0] - TolColWidth[2]) / 4.0);

    // PrintMode 1 ends after the header and the picture.
    if (s_.PrintMode != 1) {
        // The printout's range: element numbers through the measurement ring.
        const std::vector<int16_t> records =
            resultdoc::RecordsToPrint(doc_, s_.RangeFirst, s_.RangeLast, s_.MeasuNo);
        for (int16_t rec : records) {
            if (stopped_) break;
            // DrawRecordTitle makes this test itself but the line methods do not, so without it
            // the lines of such a record would appear untitled.
            if (doc_.Record(rec).OwnerSlot < 1) continue;
            switch (doc_.ResultViewType) {
            case resultdoc::ViewTolOff:
                DrawRecordTitle(rec, y);
                DrawResultLinesTolOff(rec, y);
                break;
            case resultdoc::ViewSimple: {
                DrawRecordTitle(rec, y);
                // "Simple Type" shows the grid at each marker line, as the
                // screen and the printout do.
                const ResultRecord& r = doc_.Record(rec);
                const int16_t last = r.LastLine();
                for (int16_t j = 1; j <= last && !stopped_; ++j)
                    if (r.Lines[static_cast<size_t>(j)] == resultdoc::kSectionMarker)
                        DrawDetailGrid(rec, y);
                break;
            }
            case resultdoc::ViewTolOn:
                DrawRecordTitle(rec, y);
                DrawResultLinesTolOn(rec, y);
                break;
            default:
                break;
            }
        }
    }
    // After a stop the last page is already in the store; adding the canvas again would repeat it.
    if (!stopped_) store_.Add(canvas_);
    // The painter has to let go of canvas_ before the next Begin replaces that image.
    painter_.end();
}

// ---------------------------------------------------------------- records

void PreviewComposer::DrawRecordTitle(int16_t rec, int32_t& y) {
    if (stopped_) return;
    const ResultRecord& record = doc_.Record(rec);
    if (record.OwnerSlot < 1) return;
    const std::string title =
        doc_.ResultViewType == resultdoc::ViewSimple ? record.Name : record.Name + record.Heading;
    SelectFont(1);
    SetColor(Filtered(3));
    Print(Whole(s_.LeftMarginPx + 5), y, title, rec);
    y += FontLine() + 1;
    // The result can be ignored, since a stop is kept in stopped_ and the callers' loops test
    // that.
    BreakIfFull(y);
}

// Checks the page after drawing, so on true y already has room for whatever follows.
bool PreviewComposer::TextLine(const std::string& line, int32_t gap, int32_t& y) {
    SelectFont(2);
    SetColor(Filtered(4));
    Print(Whole(s_.LeftMarginPx + 15), y, line);
    y += FontLine() + gap;
    return BreakIfFull(y);
}

void PreviewComposer::DrawResultLinesTolOff(int16_t rec, int32_t& y) {
    const ResultRecord& record = doc_.Record(rec);
    const int16_t last = record.LastLine();
    for (int16_t i = 1; i <= last; ++i) {
        if (stopped_) return;
        const std::string& line = record.Lines[static_cast<size_t>(i)];
        if (line == resultdoc::kSectionMarker) {
            DrawDetailGrid(rec, y);
            continue;
        }
        // The colour again before each line: a grid leaves its own.
        if (!TextLine(line, 5, y)) return;
    }
}

// Differs from the other view at a marker line: the detail becomes a tolerance table or a
// black-framed grid, and no gap is added under it.
void PreviewComposer::DrawResultLinesTolOn(int16_t rec, int32_t& y) {
    const ResultRecord& record = doc_.Record(rec);
    const int16_t last = record.LastLine();
    for (int16_t i = 1; i <= last; ++i) {
        if (stopped_) return;
        const std::string& line = record.Lines[static_cast<size_t>(i)];
        if (line != resultdoc::kSectionMarker) {
            if (!TextLine(line, 2, y)) return;
            continue;
        }
        // Grid and TolTable take their row height from the current font, so it is selected before
        // they run.
        SelectFont(3);
        const DetailSplit split = resultdoc::SplitDetailText(record);
        // An empty detail draws nothing; the record's later lines still show.
        if (split.DetailItemCount == 0) continue;
        if (record.DetailKind == 2)
            TolTable(split, y);
        else
            Grid(record, split, true, y);
    }
}

void PreviewComposer::DrawDetailGrid(int16_t rec, int32_t& y) {
    if (stopped_) return;
    const ResultRecord& record = doc_.Record(rec);
    SelectFont(3);
    const DetailSplit split = resultdoc::SplitDetailText(record);
    // Without items y stays put, so not even the gap is left.
    if (split.DetailItemCount == 0) return;
    Grid(record, split, false, y);
    if (stopped_) return;
    y += FontLine() + 2; // the gap under the grid
    BreakIfFull(y);
}

// Draws the items three to a row and leaves y directly under the last row; page room after that is
// the caller's concern.
void PreviewComposer::Grid(const ResultRecord& record, const DetailSplit& split, bool layout3,
                           int32_t& y) {
    const int32_t rows = resultdoc::DetailRowCount(split, record.DetailKind, doc_.ResultViewType);
    const int32_t h = FontLine() + (layout3 ? 6 : 5);
    const int32_t x0 = ContentLeft(), w = CellWidth;
    const int32_t limit = canvas_.height() - kBottomRoom;
    // A grid that does not fit in the rest of the page starts on a new one.
    if (y + rows * h > limit && y > PageTopPx && !PageBreak(y)) return;
    const uint32_t frame = layout3 ? kBlack : Filtered(2);
    // Read before the first item is drawn, because DrawNameValue changes pen_; the column lines
    // thus keep the colour in force on entry on every page.
    const uint32_t rule = layout3 ? pen_ : Filtered(2);
    const uint32_t separator = layout3 ? s_.style.PrvColor[2] : Filtered(2);
    // Frame and column lines around the rows that stand on this page; a grid
    // taller than a page is framed again on the next.
    auto frameRows = [&](int32_t from) {
        // Counts rows as PageFull does. With limit 1000, y 900 and h 20, 100 / 20 + 1 = 6 rows:
        // the sixth starts at 1000, which still has room, and the next would start at 1020.
        const int32_t fit = std::max<int32_t>(1, (limit - y) / h + 1);
        const int32_t bottom = y + std::min(rows - from + 1, fit) * h;
        Box(x0, y - 1, x0 + 3 * w, bottom, frame);
        Line(x0 + w, y - 1, x0 + w, bottom, rule);
        Line(x0 + 2 * w, y - 1, x0 + 2 * w, bottom, rule);
    };
    if (rows <= 0) {
        Box(x0, y - 1, x0 + 3 * w, y, frame);
        return;
    }
    frameRows(1);
    for (int32_t r = 1; r <= rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Items count from 1 along the rows: row 1 takes 1 to 3, row 2 takes 4 to 6.
            const std::string item = split.GridItem(3 * r - 2 + c, record.DetailKind);
            if (!platform::basic::Trim(item).empty()) DrawNameValue(x0 + c * w, y, item);
        }
        y += h;
        // No separator or page turn after the last row, where the frame already closes the grid.
        if (r == rows) break;
        if (PageFull(y)) {
            if (!PageBreak(y)) return;
            frameRows(r + 1);
        } else {
            Line(x0, y - 1, x0 + 3 * w, y - 1, separator);
        }
    }
}

void PreviewComposer::TolTable(const DetailSplit& split, int32_t& y) {
    // Rows are items 1 to n of DetailItems, hence one less than the count; with n 0 just a flat
    // frame is drawn.
    const int32_t n = split.DetailItemCount - 1;
    const int32_t h = FontLine() + 2;
    const int32_t x0 = ContentLeft();
    const int32_t limit = canvas_.height() - kBottomRoom;
    if (y + n * h > limit && y > PageTopPx && !PageBreak(y)) return;
    const uint32_t rule = Filtered(2);
    // Frame and column rules of the rows on this page; the rule under a row
    // is drawn after it.
    auto frameRows = [&](int32_t from) {
        const int32_t fit = std::max<int32_t>(1, (limit - y) / h + 1);
        const int32_t bottom = y + std::clamp(n - from + 1, 0, fit) * h;
        Box(x0, y - 1, x0 + TableWidth, bottom, kBlack);
        // Five rules part the six columns. With widths 200 and 90 they stand at 200, 290, 380, 470
        // and 560 from the left edge, leaving the rest for the judgement.
        for (int k = 0; k <= 4; ++k) {
            const int32_t c = x0 + TolColWidth[0] + k * TolColWidth[1];
            Line(c, y - 1, c, std::max(y - 1, bottom - 1), rule);
        }
        SetColor(rule);
    };
    frameRows(1);
    for (int32_t r = 1; r <= n; ++r) {
        DrawTolRow(y + 2, split.DetailItems[static_cast<size_t>(r)]);
        y += h;
        // By now pen_ holds Filtered(5), which DrawTolRow leaves behind after an "NG" row too.
        Line(x0, y, x0 + TableWidth, y, pen_);
        if (r < n && PageFull(y)) {
            if (!PageBreak(y)) return;
            frameRows(r + 1);
        }
    }
}

// The name starts 18 px inside the cell and the value ends 20 px before its right edge: with x
// 100, CellWidth 200 and a value 50 wide, it starts at 230.
void PreviewComposer::DrawNameValue(int32_t x, int32_t y, const std::string& text) {
    SetColor(Filtered(5));
    const auto [name, value] = resultdoc::SplitLabelValue(text);
    Print(x + 18, y, name + "=");
    Print(x + CellWidth - 20 - Width(value), y, value);
}

// Cell 1 holds the name and value, cells 2 to 5 the middle columns and cell 6 the judgement, which
// is printed when it is exactly "NG" or "OK" and otherwise left blank.
void PreviewComposer::DrawTolRow(int32_t y, const std::string& text) {
    SetColor(Filtered(5));
    const std::array<std::string, 7> cells = resultdoc::TolRowCells(text);
    const auto [name, value] = resultdoc::SplitLabelValue(cells[1]);
    const int32_t x0 = ContentLeft();
    Print(x0 + 18, y, name + " =");
    Print(x0 + TolColWidth[0] - 20 - Width(value), y, value);
    const int32_t edge = x0 + TableWidth - 4;
    if (cells[6] == "NG") {
        // "NG" keeps its own colour even in black and white.
        SetColor(s_.style.PrvColor[6]);
        Print(edge - Width("NG"), y, "NG");
        SetColor(Filtered(5));
    } else if (cells[6] == "OK") {
        Print(edge - Width("OK"), y, "OK");
    }
    // Each text ends 8 px before its column's right rule: with widths 200 and 90, cell 2 ends at
    // 200 + 90 - 8 = 282 from the left edge and cell 5 at 552.
    for (size_t i = 2; i <= 5; ++i)
        if (!cells[i].empty())
            Print(x0 + TolColWidth[0] + static_cast<int32_t>(i - 1) * TolColWidth[1] -
                      Width(cells[i]) - 8,
                  y, cells[i]);
}

} // namespace preview::report
