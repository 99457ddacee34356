/*
 * Prints the result document through a PageSink, one job per copy. PrintResultDocument picks the
 * records once, then for each copy draws the framed header with the wrapped notes, the logo and
 * the records, as the print mode asks. BlockPrinter puts out one record at a time; the caller's y
 * runs through its methods by reference, and moving it down is followed by a page check that may
 * open a new page and set y back to the top. Widths and line heights come from the sink's current
 * font, so the right font must be set before measuring as well as before drawing.
 */
#include "resultdoc/ResultPrint.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "resultdoc/ResultLayout.h"

namespace resultdoc {

namespace {

constexpr int32_t kBottomRoom = 60; // a line ending lower starts a new page
constexpr int32_t kIndent = 40;     // grids and tables stand in from the left margin

int32_t Round(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// UTF-8 characters of a text, one string each.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues the character before it, so "a中" gives two
        // strings, of one and three bytes. This lets BreakNotes cut between characters and not
        // inside one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && !out.empty())
            out.back().push_back(text[i]);
        else
            out.emplace_back(1, text[i]);
    }
    return out;
}

std::string Joined(const std::vector<std::string>& chars, size_t from, size_t count) {
    std::string s;
    for (size_t i = from; i < from + count && i < chars.size(); ++i)
        s += chars[i];
    return s;
}

bool SavePicture(const QImage& image, const std::filesystem::path& target, std::string& error) {
    // The picture is encoded in memory first, so the target is touched only once the whole BMP has
    // been written there.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "BMP")) {
        error = "the picture could not be converted";
        return false;
    }
    return platform::files::ReplaceFile(
        target, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error);
}

} // namespace

// Red is the lowest byte of color. The weights add up to 32768, so white stays 255; pure red gives
// 9798 * 255 / 32768 = 76 in all three bytes.
uint32_t GrayOfColor(uint32_t color) {
    const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const uint32_t y = (9798 * r + 19235 * g + 3735 * b) / 32768;
    return y | (y << 8) | (y << 16);
}

bool MakeMonoLogo(const std::filesystem::path& source, const std::filesystem::path& target,
                  std::string& error) {
    QImage image(QString::fromStdString(source.string()));
    if (!image.isNull()) {
        // Format_RGB32 holds one QRgb per pixel, which the cast of the scan line below relies on.
        image = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = row[x];
                // QRgb has red above green and blue while GrayOfColor expects it lowest, hence the
                // repacking. The mask keeps one of the three equal grey bytes.
                const uint32_t grey = GrayOfColor(static_cast<uint32_t>(qRed(p) | (qGreen(p) << 8) |
                                                                        (qBlue(p) << 16))) &
                                      0xFF;
                row[x] =
                    qRgb(static_cast<int>(grey), static_cast<int>(grey), static_cast<int>(grey));
            }
        }
        if (SavePicture(image, target, error)) return true;
    }
    // The picture in colour is better than none.
    const std::optional<std::string> bytes = platform::files::ReadWholeFile(source, &error);
    return bytes && platform::files::ReplaceFile(target, *bytes, &error);
}

std::vector<std::string> BreakNotes(const std::string& notes, int32_t room,
                                    const std::function<int32_t(const std::string&)>& width) {
    std::vector<std::string> lines;
    // The added CR ends the last line, so empty notes still give one empty line.
    std::vector<std::string> text = Characters(notes + "\r");
    bool firstCut = true;
    while (!text.empty()) {
        const size_t cr = static_cast<size_t>(std::find(text.begin(), text.end(), "\r") -
                                              text.begin()); // always found: the last CR stays
        const std::string line = Joined(text, 0, cr);
        if (width(line) <= room) { // a line that fits is one notes line
            lines.push_back(line);
            // The line, its CR and the LF of a CR LF pair.
            const size_t drop = std::min(text.size(), cr + 2);
            text.erase(text.begin(), text.begin() + static_cast<long>(drop));
            continue;
        }
        // First guess for a line that is too wide: 51 characters at the first cut, 50 after that,
        // but not past the CR. At least one character is taken, so each pass shortens the text and
        // the loop ends even when a single character is wider than room.
        size_t k = std::max<size_t>(1, std::min<size_t>(firstCut ? 51 : 50, cr));
        firstCut = false;
        while (k > 1 && width(Joined(text, 0, k)) > room)
            --k;
        // The guess may be short for narrow characters, so the line grows while one more fits. It
        // stops early when the space left is no wider than a sample character, "中" after a
        // multi-byte character and "a" after a single-byte one.
        for (;;) {
            const int32_t left = room - width(Joined(text, 0, k));
            const int32_t one = width(text[k - 1].size() > 1 ? "中" : "a");
            if (left <= one || k + 1 > cr || width(Joined(text, 0, k + 1)) > room) break;
            ++k;
        }
        lines.push_back(Joined(text, 0, k));
        text.erase(text.begin(), text.begin() + static_cast<long>(k));
    }
    return lines;
}

// Keeps the document order and picks the blocks whose measure number lies within from..to. measuNo
// is one above the newest number, and the ring reaches back kRingSize numbers from the newest, but
// not below 1.
std::vector<int16_t> RecordsToPrint(const ResultDocState& doc, int32_t from, int32_t to,
                                    int32_t measuNo) {
    const int32_t newest = measuNo - 1;
    const int32_t oldest = std::max(1, newest - (kRingSize - 1));
    std::vector<int16_t> out;
    for (int16_t no : doc.DocOrder) {
        if (no < 1 || no > doc.HighestRecord()) continue;
        const int16_t owner = doc.ResultRecords[static_cast<size_t>(no)].OwnerSlot;
        if (owner < 1) continue;
        int32_t element = 0;
        if (owner == kTextOnlyOwner) {
            // Text-only blocks have no measure number to compare; they go along when the range
            // reaches back to the oldest number of the ring.
            if (from <= oldest) out.push_back(no);
            continue;
        }
        if (no <= doc.ReadRecordCount && owner == no) {
            element = no;
        } else if (owner > kRingSize) {
            element = owner; // a key-in replay's block carries its measure number
        } else {
            if (newest < 1) continue;
            // Finds the one number from oldest to oldest + kRingSize - 1 that falls on this slot.
            // Were the ring 10 slots and newest 25, oldest would be 16 and slot 3 would give 16 +
            // 7 = 23. kRingSize is added before the second % because % keeps the sign of a
            // negative difference.
            element = oldest + ((owner - oldest) % kRingSize + kRingSize) % kRingSize;
            // Possible only while newest is below kRingSize, for a slot above the newest number.
            if (element > newest) continue;
        }
        if (element >= from && element <= to) out.push_back(no);
    }
    return out;
}

// ---------------------------------------------------------------- block printer

BlockPrinter::BlockPrinter(PageSink& sink, const ResultDocState& doc, const PrintSetupFonts& fonts,
                           int16_t view, int32_t leftMargin, int32_t pageTop)
    : sink_(sink), doc_(doc), fonts_(fonts), view_(view), left_(leftMargin), pageTop_(pageTop) {
    const int32_t w = sink_.PageWidth() - 2 * (left_ + indent_);
    labelWidth_ = w / 3;
    // Font 3 must be set before "  NG" is measured, as the tables are printed in it.
    UseFont(3);
    tolCol_[2] = sink_.TextWidth("  NG") + 10;
    tolCol_[0] = Round(w / 3.0);
    tolCol_[1] = Round((w - tolCol_[0] - tolCol_[2]) / 4.0);
    // The total is summed from the rounded columns so that the right frame meets them. With w =
    // 1000 and "  NG" 40 wide the columns are 333, four of 154 and 50, and the table is 999 wide.
    tolTable_ = tolCol_[0] + 4 * tolCol_[1] + tolCol_[2];
}

void BlockPrinter::UseFont(int16_t which) {
    sink_.SetFont(fonts_.fonts[static_cast<size_t>(which)]);
}

// Called after y has moved on, so it decides where the next line goes; a break after the last line
// leaves a fresh page open.
void BlockPrinter::PageBreak(int32_t& y) {
    if (y > sink_.PageHeight() - kBottomRoom) {
        y = pageTop_;
        sink_.NewPage();
    }
}

void BlockPrinter::PrintTitleLine(int16_t rec, int32_t& y) {
    const ResultRecord& record = doc_.Record(rec);
    if (record.OwnerSlot <= 0) return;
    UseFont(1);
    sink_.Text(left_ + 5, y, view_ == ViewSimple ? record.Name : record.Name + record.Heading);
    y += sink_.LineHeight() + 1;
    PageBreak(y);
}

void BlockPrinter::PrintItemLine(int32_t x, int32_t y, const std::string& text) {
    // A blank cell prints no lone "="; Grid has already drawn its frame.
    if (platform::basic::Trim(text).empty()) return;
    const auto [label, value] = SplitLabelValue(text);
    sink_.Text(x + 18, y, label + "=");
    sink_.Text(x + labelWidth_ - 20 - sink_.TextWidth(value), y, value);
}

void BlockPrinter::PrintTolRow(int32_t y, const std::string& text) {
    const std::array<std::string, 7> cells = TolRowCells(text);
    const int32_t l = Left();
    const auto [label, value] = SplitLabelValue(cells[1]);
    sink_.Text(l + 18, y, label + " =");
    sink_.Text(l + tolCol_[0] - 20 - sink_.TextWidth(value), y, value);
    if (cells[6] == "NG" || cells[6] == "OK")
        sink_.Text(l + tolTable_ - 10 - sink_.TextWidth(cells[6]), y, cells[6]);
    for (size_t j = 2; j <= 5; ++j) {
        const int32_t right = l + tolCol_[0] + static_cast<int32_t>(j - 1) * tolCol_[1] - 10;
        sink_.Text(right - sink_.TextWidth(cells[j]), y, cells[j]);
    }
}

void BlockPrinter::Grid(const ResultRecord& record, const DetailSplit& split, int32_t rowStep,
                        int32_t& y) {
    UseFont(3);
    const int32_t rows = DetailRowCount(split, record.DetailKind, view_);
    if (rows <= 0) return;
    const int32_t s = sink_.LineHeight() + rowStep;
    const int32_t limit = sink_.PageHeight() - kBottomRoom;
    // A grid that fits on a page moves to the next page whole; a taller one
    // goes on over the next pages row by row.
    if (y + rows * s > limit && y > pageTop_) {
        y = pageTop_;
        sink_.NewPage();
    }
    const int32_t x0 = Left(), w = labelWidth_;
    bool pageStart = true;
    for (int32_t r = 1; r <= rows; ++r) {
        if (pageStart) sink_.Line(x0, y - 1, x0 + 3 * w, y - 1);
        pageStart = false;
        for (int c = 0; c <= 3; ++c)
            sink_.Line(x0 + c * w, y - 1, x0 + c * w, y + s - 1);
        for (int c = 0; c < 3; ++c)
            PrintItemLine(x0 + c * w, y, split.GridItem(3 * r - 2 + c, record.DetailKind));
        y += s;
        sink_.Line(x0, y - 1, x0 + 3 * w, y - 1);
        // PageBreak returns nothing, so a changed y tells that a new page began, whose first row
        // needs its own top rule.
        const int32_t before = y;
        PageBreak(y);
        pageStart = y != before;
    }
}

// Takes the line height of the font in force, so the caller sets font 3 first. One row is printed
// per detail line, and a row's rules run from y - 1 to y + lh with the text 2 pixels below y.
void BlockPrinter::TolTable(const DetailSplit& split, int32_t& y) {
    const int32_t rows = split.LineTotal();
    if (rows <= 0) return;
    const int32_t lh = sink_.LineHeight() + 2;
    const int32_t limit = sink_.PageHeight() - kBottomRoom;
    // The second condition matters at the page top, where moving a table too tall for a page would
    // only leave an empty page behind.
    if (y + rows * lh > limit && y > pageTop_) {
        y = pageTop_;
        sink_.NewPage();
    }
    const int32_t l = Left();
    bool pageStart = true;
    for (int32_t k = 1; k <= rows; ++k) {
        if (pageStart) sink_.Line(l, y - 1, l + tolTable_, y - 1);
        pageStart = false;
        sink_.Line(l, y - 1, l, y + lh);
        for (int j = 0; j <= 4; ++j)
            sink_.Line(l + tolCol_[0] + j * tolCol_[1], y - 1, l + tolCol_[0] + j * tolCol_[1],
                       y + lh);
        sink_.Line(l + tolTable_, y - 1, l + tolTable_, y + lh);
        PrintTolRow(y + 2, split.DetailItems[static_cast<size_t>(k)]);
        y += lh;
        sink_.Line(l, y, l + tolTable_, y);
        if (y > limit) {
            y = pageTop_;
            sink_.NewPage();
            pageStart = true;
        }
    }
}

void BlockPrinter::PrintRecordLines(int16_t rec, int32_t& y) {
    const ResultRecord& record = doc_.Record(rec);
    ForEachRecordLine(
        record, [&](const std::string& line) { TextLine(line, 5, y); },
        [&](const DetailSplit& split, bool) { DetailGrid(record, split, y); });
}

void BlockPrinter::PrintDetailGrid(int16_t rec, int32_t& y) {
    // "Simple Type" shows only the grids, one at each marker line.
    const ResultRecord& record = doc_.Record(rec);
    ForEachRecordLine(
        record, [](const std::string&) {},
        [&](const DetailSplit& split, bool) { DetailGrid(record, split, y); });
}

void BlockPrinter::TextLine(const std::string& line, int32_t gap, int32_t& y) {
    UseFont(2);
    sink_.Text(left_ + 15, y, line);
    y += sink_.LineHeight() + gap;
    PageBreak(y);
}

void BlockPrinter::DetailGrid(const ResultRecord& record, const DetailSplit& split, int32_t& y) {
    if (split.DetailItemCount == 0) return;
    Grid(record, split, 5, y);
    // Grid has left font 3 set, so the height added here is that of a grid line.
    y += sink_.LineHeight() + 2; // the gap under a grid
    PageBreak(y);
}

void BlockPrinter::PrintBlockTolON(int16_t rec, int32_t& y) {
    const ResultRecord& record = doc_.Record(rec);
    ForEachRecordLine(
        record, [&](const std::string& line) { TextLine(line, 2, y); },
        [&](const DetailSplit& split, bool) {
            // An empty detail prints nothing; the lines after it still print.
            UseFont(3);
            // Only detail kind 2 gets the tolerance table; the others use the label/value grid,
            // here with 8 pixels added per row where DetailGrid adds 5.
            if (record.DetailKind == 2)
                TolTable(split, y);
            else
                Grid(record, split, 8, y);
        });
}

// ---------------------------------------------------------------- the job

bool PrintResultDocument(const ResultDocState& doc, const PrintRequest& request,
                         const PrintSetupFonts& fonts, const PrintHeader& header, int32_t measuNo,
                         const PrintServices& services, std::string& error) {
    const std::vector<int16_t> records = RecordsToPrint(doc, request.FromNo, request.ToNo, measuNo);
    bool warned = false;
    // A count below 1 still prints one copy. Each copy is a job of its own, so a failure in a
    // later one comes after the earlier ones have already ended.
    for (int copy = 1; copy <= std::max<int16_t>(request.Copies, 1); ++copy) {
        std::unique_ptr<PageSink> sink = services.OpenJob(copy, error);
        if (!sink) return false;
        // 567 twips to the centimetre, 1440 to the inch.
        const double perCm = sink->Dpi() * 567.0 / 1440.0;
        const int32_t left = Round(request.LeftMarginCm * perCm);
        int32_t t = std::max(10, Round(request.TopMarginCm * perCm));
        // Saved before t moves past the header, so the pages that follow start at the top margin.
        const int32_t pageTop = t;
        const int32_t pw = sink->PageWidth();
        const int32_t l = left + kIndent;
        const int32_t w = pw - 2 * l;

        sink->SetFont(fonts.fonts[3]);
        const int32_t lh = sink->LineHeight();
        PrintFont notesFont{fonts.headerFace, 12, false, false};
        // The notes font has to be set here, because BreakNotes measures through the sink.
        sink->SetFont(notesFont);
        const std::vector<std::string> notes = BreakNotes(
            request.Notes, w - 40, [&sink](const std::string& s) { return sink->TextWidth(s); });
        const auto j = static_cast<int32_t>(notes.size());

        sink->SetFont(PrintFont{fonts.headerFace, 13, false, false});
        // The header stands on rows lh + 25 apart: date, time and name in row 1, the notes caption
        // in row 2, the j notes lines from row 3, and the frame's lower edge at row j + 3. With a
        // step of 60 and two notes lines the frame ends at t + 300 and t then moves on by 370.
        sink->Rect(l, t + lh + 4, pw - l, t + (lh + 25) * (j + 3));
        using platform::basic::Trim;
        sink->Text(l + 20, t + lh + 25, Trim(header.dateCaption) + header.date);
        sink->Text(l + w / 3, t + lh + 25, Trim(header.timeCaption) + header.time);
        sink->Text(l + 20 + 2 * w / 3, t + lh + 25, Trim(header.nameCaption) + request.UserName);
        sink->Text(l + 20, t + 2 * (lh + 25), Trim(header.notesCaption));
        sink->SetFont(notesFont);
        for (int32_t k = 1; k <= j; ++k)
            sink->Text(l + 40, t + (lh + 25) * (k + 2), notes[static_cast<size_t>(k - 1)]);
        t += (lh + 25) * (j + 4) + 10;

        int32_t h = 0;
        // Mode 2 leaves out the picture and mode 1 the records; other values print both.
        if (request.PrintMode != 2) {
            std::filesystem::path picture = services.logoFile;
            std::string why;
            // Colour mode 0 takes the grey logo; if that cannot be made, picture stays the
            // original file.
            if (request.ColorMode == 0 &&
                MakeMonoLogo(services.logoFile, services.monoLogoFile, why))
                picture = services.monoLogoFile;
            if (const auto size = sink->PictureSize(picture)) {
                sink->Picture((pw - size->first) / 2, t, picture);
                h = size->second;
            } else if (!warned) {
                // Warned once for the whole run, not per copy; printing goes on without the
                // picture.
                warned = true;
                if (services.Warn) services.Warn(services.missingPictureText);
            }
        }
        t += h + lh + 25;

        if (request.PrintMode != 1) {
            // The printer gets the plain left margin and adds its own indent for grids and tables.
            // Its pageTop lies above the header, while t starts the first record below it.
            BlockPrinter printer(*sink, doc, fonts, doc.ResultViewType, left, pageTop);
            for (int16_t rec : records) {
                printer.PrintTitleLine(rec, t);
                if (doc.ResultViewType == ViewSimple)
                    printer.PrintDetailGrid(rec, t);
                else if (doc.ResultViewType == ViewTolOn)
                    printer.PrintBlockTolON(rec, t);
                else
                    printer.PrintRecordLines(rec, t);
            }
        }
        if (!sink->End(error)) return false;
    }
    return true;
}

} // namespace resultdoc
