#include "resultdoc/ResultFile.h"

#include <algorithm>

#include "platform/basic/Basic.h"

namespace resultdoc {

namespace {

constexpr char kCrLf[] = "\r\n";

bool HoldsSectionMarker(const ResultRecord& rec) {
    for (int16_t j = 1; j <= rec.LastLine(); ++j)
        if (rec.Lines[static_cast<size_t>(j)] == kSectionMarker) return true;
    return false;
}

// One block's group of lines, each ended by CR LF.
void AppendBlock(std::string& out, const ResultRecord& rec) {
    // The heading and the text lines are written without the blanks at
    // their end, which reading drops: a file saved, opened and saved again
    // holds the same bytes.
    out += "N" + rec.Name;
    out += kCrLf;
    const std::string heading = platform::basic::RTrim(rec.Heading);
    out += heading.empty() ? std::string("#**   ") : "#**" + heading;
    for (int16_t j = 1; j <= rec.LastLine(); ++j)
        out += kCrLf + ("#%%" + platform::basic::RTrim(rec.Lines[static_cast<size_t>(j)]));
    // The detail's lines are the pieces between its CR LF pairs, the piece
    // after the last one included (empty for a detail whose lines all end
    // with CR LF). A CR alone inside a line stays part of that line, so the
    // file gives back the same text. The detail ends with its bare tag,
    // also a detail without its last line end (which reading gives that
    // line end) and the empty detail of a block that shows one: so the
    // reader tells a block cut after any of its values.
    const std::string& text = rec.DetailText;
    const char* tag = rec.DetailKind == 2 ? "#$$" : "#@@";
    for (size_t from = 0; !text.empty();) {
        const size_t end = text.find(kCrLf, from);
        out += kCrLf;
        out += tag;
        if (end == std::string::npos) {
            out.append(text, from, std::string::npos);
            if (from < text.size()) (out += kCrLf) += tag;
            break;
        }
        out.append(text, from, end - from);
        from = end + 2;
    }
    if (text.empty() && HoldsSectionMarker(rec)) (out += kCrLf) += tag;
    out += kCrLf;
}

} // namespace

std::string ResultFileText(const ResultDocState& doc) {
    // The blocks in the order the document shows them, which is the order
    // of their record numbers until the ring wraps or an undo puts a block
    // back before a newer one. A removed record stays an empty line where
    // record order puts it, so a document in record order is written as
    // before and keeps every block's number when read again.
    auto live = [&doc](int16_t no) {
        return doc.ResultRecords[static_cast<size_t>(no)].OwnerSlot >= 1;
    };
    std::string out;
    int16_t passed = 0; // records up to here are written or empty lines
    auto emptyUpTo = [&](int16_t last) {
        for (; passed < last; ++passed)
            if (!live(static_cast<int16_t>(passed + 1))) out += kCrLf;
    };
    for (const int16_t no : doc.DocOrder) {
        if (no < 1 || no > doc.HighestRecord() || !live(no)) continue;
        emptyUpTo(static_cast<int16_t>(no - 1));
        AppendBlock(out, doc.ResultRecords[static_cast<size_t>(no)]);
        passed = std::max(passed, no);
    }
    emptyUpTo(doc.HighestRecord());
    return out;
}

namespace {

// A file whose lines all end with LF alone or all with CR alone (copied
// through another system or editor) as the same file with CR LF; empty
// when the file holds a CR LF or no line end at all. A file of CR alone
// whose last line ends with CR LF (an editor's line end added at its end)
// is such a file too. Each line keeps its number; a CR alone inside a line
// of an LF file stays inside it.
std::string WithCrLf(std::string_view bytes) {
    const size_t firstLf = bytes.find('\n');
    if (firstLf != std::string_view::npos && firstLf + 1 == bytes.size() && firstLf > 0 &&
        bytes[firstLf - 1] == '\r' && bytes.find('\r') < firstLf - 1)
        bytes.remove_suffix(1);
    else if (bytes.find(kCrLf) != std::string_view::npos)
        return {};
    const char end = bytes.find('\n') != std::string_view::npos   ? '\n'
                     : bytes.find('\r') != std::string_view::npos ? '\r'
                                                                  : '\0';
    if (end == '\0') return {};
    std::string out;
    out.reserve(bytes.size() + static_cast<size_t>(std::count(bytes.begin(), bytes.end(), end)));
    for (const char c : bytes)
        if (c == end)
            out += kCrLf;
        else
            out += c;
    return out;
}

// How the blocks of a file end, which tells a file cut at a line end. This
// program ends every detail with its bare tag, also the empty detail of a
// block that shows one (its section marker line), and a key-in's block
// goes on from the lines of what was typed to its marker. A last block that
// does not end so (its detail not ended, its marker without the detail, a
// key-in's lines without the marker) was cut after a whole line. A file
// whose earlier blocks end otherwise (written by hand, by another program
// or by the program of old, which left a detail without its line end
// unended and a marker without a detail alone) shows no such rule for its
// details and is read as it is.
struct BlockEnds {
    bool marked = false;  // the current block holds the section marker
    bool bareTag = false; // the current detail's last line is its bare tag
    bool keyin = false;   // the current block opens with the lines of a key-in
    int open = 0;         // blocks closed before that ended otherwise

    // The current block ends (a name or an empty line follows).
    void Closed(bool inDetail, bool inLines) {
        if (inDetail && !bareTag) ++open;
        if (inLines && marked) ++open;
        marked = bareTag = keyin = false;
    }
    // Whether the file's last block, ending the file, was cut.
    bool LastCut(bool inDetail, bool inLines) const {
        if (keyin && !marked) return true;
        if (open > 0) return false;
        return (inDetail && !bareTag) || (inLines && marked);
    }
};

} // namespace

namespace {

ResultFileRead ParseFile(std::string_view file, const ReadProgress& progress,
                         const std::vector<std::string>& keyinHeads) {
    // A UTF-8 byte-order mark (as an editor may save the file) is no part
    // of the first line.
    ResultFileRead read;
    auto refuse = [&read](int32_t line, int16_t message) {
        read.records.assign(1, ResultRecord{});
        read.errorLine = line;
        read.errorMessage = message;
        return read;
    };
    if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
    const std::string converted = WithCrLf(file);
    const std::string_view bytes = converted.empty() ? file : std::string_view(converted);
    // Where the current block stands: none open, its heading still to come,
    // its text lines, its detail lines.
    enum class At { None, Heading, Lines, Detail } at = At::None;
    int16_t detailKind = 0;
    int32_t lineNo = 0;
    int32_t detailBreaks = 0; // CRs in the current block's detail
    BlockEnds ends;
    // The detail's last line read keeps its line end, so that the split
    // that shows and saves the detail keeps it too.
    auto closeDetail = [&]() {
        if (at != At::Detail) return true;
        ResultRecord& rec = read.records.back();
        const std::string& text = rec.DetailText;
        if (text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0))
            return true;
        if (++detailBreaks >= kMaxBlockLines) return false;
        rec.DetailText += kCrLf;
        return true;
    };
    if (bytes.empty()) return refuse(0, kMsgEmptyFile);
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t lf = bytes.find('\n', start);
        ++lineNo;
        if (progress && lineNo % kProgressLines == 0) progress(start, bytes.size());
        // Every line of a whole file ends with its line end, the last one
        // too; one that does not was cut off by a failed or interrupted
        // write, inside a value ("X = 3" of "X = 30.0000"), right after a
        // tag (a bare "#@@" that would read as a detail's end) or between
        // the CR and the LF of its line end.
        if (lf == std::string_view::npos) return refuse(lineNo, kMsgCutOff);
        size_t end = lf;
        if (lf > start && bytes[lf - 1] == '\r') --end; // an LF alone among CR LF ends its line too
        const std::string line =
            platform::basic::LTrim(bytes.substr(start, end - start)); // blanks before the tag
        start = lf == std::string_view::npos ? bytes.size() : lf + 1;
        ResultRecord* rec = read.records.size() > 1 ? &read.records.back() : nullptr;
        if (line.empty()) {
            if (at == At::Heading) return refuse(lineNo, kMsgCutOff);
            if (!closeDetail()) return refuse(lineNo - 1, kMsgFileTooLong);
            ends.Closed(at == At::Detail, at == At::Lines);
            at = At::None;
            // A removed block keeps its number: the blocks after it keep
            // theirs, and the file saves as it was read.
            if (static_cast<int>(read.records.size()) > kMaxFileRecords)
                return refuse(lineNo, kMsgFileTooLong);
            read.records.emplace_back();
            detailBreaks = 0;
            continue;
        }
        const std::string tag = line.substr(0, 3);
        const std::string rest = line.size() > 3 ? line.substr(3) : "";
        // The heading and the text lines lose the blanks at their end; a
        // detail line keeps them, as the report laid its columns out, so a
        // file read and saved again holds the same bytes.
        const std::string value = platform::basic::RTrim(rest);
        if (line[0] == 'N') {
            if (at == At::Heading) return refuse(lineNo - 1, kMsgCutOff);
            if (!closeDetail()) return refuse(lineNo - 1, kMsgFileTooLong);
            ends.Closed(at == At::Detail, at == At::Lines);
            if (static_cast<int>(read.records.size()) > kMaxFileRecords)
                return refuse(lineNo, kMsgFileTooLong);
            detailBreaks = 0;
            ResultRecord block;
            block.OwnerSlot = static_cast<int16_t>(read.records.size());
            block.Name = line.substr(1); // the name keeps its blanks
            read.records.push_back(std::move(block));
            at = At::Heading;
        } else if (tag == "#**" && at == At::Heading) {
            rec->Heading = value;
            at = At::Lines;
        } else if (tag == "#%%" && at == At::Lines) {
            if (rec->LineCount == kMaxBlockLines) return refuse(lineNo, kMsgFileTooLong);
            ++rec->LineCount;
            rec->Lines.push_back(value);
            if (value == kSectionMarker) ends.marked = true;
            if (rec->LineCount == 1 &&
                std::find(keyinHeads.begin(), keyinHeads.end(), value) != keyinHeads.end())
                ends.keyin = true;
        } else if ((tag == "#$$" || tag == "#@@") && (at == At::Lines || at == At::Detail)) {
            const int16_t kind = tag == "#$$" ? 2 : 1;
            if (at == At::Detail && kind != detailKind) return refuse(lineNo, kMsgUnknownLine);
            // The split of a detail counts its line ends, every CR, in 16
            // bits: a CR alone inside a line breaks it on the screen too.
            detailBreaks += (at == At::Detail ? 1 : 0) +
                            static_cast<int32_t>(std::count(rest.begin(), rest.end(), '\r'));
            if (detailBreaks >= kMaxBlockLines) return refuse(lineNo, kMsgFileTooLong);
            if (at == At::Detail) rec->DetailText += kCrLf;
            rec->DetailText += rest;
            ends.bareTag = rest.empty();
            rec->DetailKind = kind;
            detailKind = kind;
            at = At::Detail;
        } else {
            return refuse(lineNo, kMsgUnknownLine);
        }
    }
    if (!closeDetail()) return refuse(lineNo, kMsgFileTooLong);
    if (at == At::Heading || ends.LastCut(at == At::Detail, at == At::Lines))
        return refuse(lineNo, kMsgCutOff);
    if (progress) progress(bytes.size(), bytes.size());
    return read;
}

// UTF-16, as an editor may save the file: its byte-order mark, or a first
// letter of two bytes, one of them 0, and a first line end of two bytes
// likewise. Empty when the file is not so. A file of this program's own
// lines (each ending in CR LF) is never taken for UTF-16, whole or cut.
std::string Utf16Form(std::string_view file) {
    if (file.size() < 2) return {};
    if (file.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
    if (file.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
    const size_t lf = file.find('\n');
    if (lf == std::string_view::npos || lf == 0 || file[lf - 1] != '\0') return {};
    const bool lowFirst = file[0] != '\0' && file[1] == '\0';
    const bool highFirst = file[0] == '\0' && file[1] != '\0';
    if (lowFirst && lf % 2 == 0 && (lf + 1 == file.size() || file[lf + 1] == '\0'))
        return "UTF-16LE";
    if (highFirst && lf % 2 == 1) return "UTF-16BE";
    return {};
}

} // namespace

ResultFileRead ParseResultFile(std::string_view file, const ReadProgress& progress,
                               const std::vector<std::string>& keyinHeads) {
    ResultFileRead read = ParseFile(file, progress, keyinHeads);
    // A file refused that is UTF-16 is refused for that, which says why.
    if (!read.ok()) {
        read.encoding = Utf16Form(file);
        if (!read.encoding.empty()) {
            read.errorLine = 0;
            read.errorMessage = kMsgUtf16File;
        }
    }
    return read;
}

void InstallReadDocument(ResultDocState& doc, std::vector<ResultRecord>&& records) {
    if (records.empty()) records.resize(1);
    records[0] = ResultRecord{};
    if (records.size() < 2) records.resize(2);
    doc.ResultRecords = std::move(records);
    doc.DocOrder.clear();
    doc.ResultTextNos.fill(0);
    for (int16_t no = 1; no <= doc.HighestRecord(); ++no) {
        if (doc.ResultRecords[static_cast<size_t>(no)].OwnerSlot < 1) continue;
        doc.DocOrder.push_back(no);
        if (no <= kRingSize) doc.ResultTextNos[static_cast<size_t>(no)] = no;
    }
    doc.CurResultTextNo = 0;
    doc.FreeSearchFrom = 1;
    doc.ReadRecordCount = doc.HighestRecord();
    doc.ResultLineTotals[3] = doc.DocOrder.empty() ? 1 : doc.DocOrder.front();
    doc.ResultLineTotals[4] = 1;
    RecountResultLines(doc);
}

} // namespace resultdoc
