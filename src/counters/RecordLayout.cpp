/*
 * Describes each serial box's text record as a picture, then uses that picture to cut received
 * bytes into records and to read their columns. LayoutFor picks the first table row that fits the
 * letter, record kind and settings; CutRecord takes the first matching record off the caller's
 * buffer, and DecodeRecord checks it again before converting its fields. The packet cutter and the
 * motion frame check work without the table, by fixed byte rules. Nothing is remembered here
 * between calls: the caller keeps the buffer with its unread rest and the running count of drops.
 */
#include "counters/RecordLayout.h"

#include "counters/BoxRecords.h"
#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>

namespace counters::box {
namespace b = platform::basic;

namespace {

// How long a record is: as its picture, or as the interface's record-length
// setting (the picture filled with blanks or cut to it).
enum class Length { Own, Setting, Configured };

// Which setting picks a row among a letter's rows.
enum class Pick { Any, Axis, NumAxis, TCard, CounterType };

// The field columns count from 1 within the picture. In "X: +######.####" the sign stands in
// column 4 and the number takes 1 + 6 + 1 + 4 = 12 characters, hence {4, 12}. The touch form
// shares these fields, so its numbers must stand in the same columns.
struct Row {
    const char* letters;
    RecordKind kind;
    Pick pick;
    int value;
    const char* plain;
    const char* touch; // the touch form, when the box marks touches by a longer record
    // An unused second slot is null and is skipped by LayoutFor. Two endings in one row must be
    // equally long, because CutRecord measures the first and applies that length to both.
    const char* endings[2];
    FieldAt fields[3];
    Length length;
    bool alsoOnTouch = false; // the box sends the same record on a touch
};

constexpr const char* kCrLf = "\r\n";

// Every text record of the serial boxes.
const Row kRows[] = {
    {"C",
     RecordKind::Reading,
     Pick::Axis,
     1,
     "X: +######.####",
     "XT:+######.####",
     {kCrLf},
     {{4, 12}},
     Length::Own},
    {"C",
     RecordKind::Reading,
     Pick::Axis,
     2,
     "Y: +######.####",
     "YT:+######.####",
     {kCrLf},
     {{4, 12}},
     Length::Own},
    {"C",
     RecordKind::Trigger,
     Pick::Any,
     0,
     "X: +####.###    +####.###",
     nullptr,
     {kCrLf},
     {{4, 9}, {17, 9}},
     Length::Own},
    {"L",
     RecordKind::Reading,
     Pick::Any,
     0,
     "L:?      +#####.####    +#####.####",
     nullptr,
     {kCrLf},
     {{10, 11}, {25, 11}},
     Length::Setting,
     true},
    {"D", RecordKind::Trigger, Pick::Any, 0, "", nullptr, {kCrLf}, {}, Length::Configured},
    {"V", RecordKind::Reading, Pick::Any, 0, "", nullptr, {kCrLf}, {}, Length::Configured},
    {"GK",
     RecordKind::Trigger,
     Pick::Any,
     0,
     "X+#####.#### Y+#####.####",
     nullptr,
     {kCrLf},
     {{2, 11}, {15, 11}},
     Length::Setting},
    {"J",
     RecordKind::Trigger,
     Pick::Any,
     0,
     "X:+####.### Y:+####.###",
     nullptr,
     {kCrLf},
     {{3, 9}, {15, 9}},
     Length::Setting},
    {"H",
     RecordKind::Reading,
     Pick::Any,
     0,
     "X+#####.### Y+#####.### Z +#####.###",
     nullptr,
     {"\r"},
     {{2, 10}, {14, 10}, {27, 10}},
     Length::Setting},
    {"F",
     RecordKind::Reading,
     Pick::CounterType,
     1,
     "+#####.###,+#####.###",
     nullptr,
     {kCrLf},
     {{1, 10}, {12, 10}},
     Length::Own},
    {"F",
     RecordKind::Reading,
     Pick::CounterType,
     3,
     "+#####.###,+#####.###,+#####.###",
     nullptr,
     {kCrLf},
     {{1, 10}, {12, 10}, {23, 10}},
     Length::Own},
    {"F",
     RecordKind::ZLine,
     Pick::Any,
     0,
     "+#####.###",
     nullptr,
     {kCrLf},
     {{}, {}, {1, 10}},
     Length::Own},
    {"M",
     RecordKind::Reading,
     Pick::NumAxis,
     2,
     "X+#####.### Y+#####.###",
     "X+#####.### Y+#####.### T",
     {kCrLf, "\n\r"},
     {{2, 10}, {14, 10}},
     Length::Own},
    {"M",
     RecordKind::Reading,
     Pick::NumAxis,
     3,
     "X+#####.### Y+#####.### Z+#####.###",
     "X+#####.### Y+#####.### Z+#####.### T",
     {kCrLf, "\n\r"},
     {{2, 10}, {14, 10}, {26, 10}},
     Length::Own},
    {"Q",
     RecordKind::Reading,
     Pick::Any,
     0,
     "X:+####.###  Y:+####.###",
     nullptr,
     {kCrLf},
     {{3, 9}, {16, 9}},
     Length::Own},
    {"T",
     RecordKind::Reading,
     Pick::TCard,
     0,
     "X:+####.### Y:+####.###",
     nullptr,
     {kCrLf},
     {{3, 9}, {15, 9}},
     Length::Own},
    {"T",
     RecordKind::Reading,
     Pick::TCard,
     1,
     "X = +####.###, Y = +####.###",
     nullptr,
     {kCrLf},
     {{5, 9}, {20, 9}},
     Length::Own},
    {"U",
     RecordKind::Reading,
     Pick::NumAxis,
     2,
     "X:+#####.####   Y: +#####.####   ",
     nullptr,
     {"\n\n"},
     {{3, 11}, {20, 11}},
     Length::Own},
    {"U",
     RecordKind::Reading,
     Pick::NumAxis,
     3,
     "X:+#####.####   Y: +#####.####   Z: +#####.####   ",
     nullptr,
     {"\n\n"},
     {{3, 11}, {20, 11}, {37, 11}},
     Length::Own},
};

// Folds a setting onto the values the rows carry, so an unexpected one still finds a row: numAxis
// 5 counts as 3, tCard 7 as 0 and counterType 2 as 1.
int PickValue(Pick p, const LayoutKeys& k) {
    switch (p) {
    case Pick::Axis:
        return k.axis;
    case Pick::NumAxis:
        return k.numAxis == 2 ? 2 : 3;
    case Pick::TCard:
        return k.tCard == 1 ? 1 : 0;
    case Pick::CounterType:
        return k.counterType == 3 ? 3 : 1;
    case Pick::Any:
        break;
    }
    return 0;
}

bool RowFits(const Row& r, std::string_view letter, RecordKind kind, const LayoutKeys& k) {
    const bool kindFits = r.kind == kind || (r.alsoOnTouch && kind == RecordKind::Trigger &&
                                             r.kind == RecordKind::Reading);
    if (!kindFits || letter.size() != 1) return false;
    // The row's letters are a set, so "GK" serves G and K alike. The size test above must come
    // first, since letter[0] may not be read from an empty view.
    if (std::string_view(r.letters).find(letter[0]) == std::string_view::npos) return false;
    return r.pick == Pick::Any || r.value == PickValue(r.pick, k);
}

bool PictureHolds(char pic, char c) {
    switch (pic) {
    case '#':
        return c >= '0' && c <= '9';
    case '+':
        return c == '+' || c == '-';
    case '?':
        return c == ' ' || c == 'T';
    case '*':
        return c != '\r' && c != '\n';
    default:
        return c == pic;
    }
}

} // namespace

// Counts the content without its line end, and gives 0 for a layout without forms.
size_t RecordLayout::LongestContent() const {
    size_t n = 0;
    for (const RecordForm& f : forms)
        n = std::max(n, f.picture.size());
    return n;
}

RecordLayout LayoutFor(std::string_view letter, RecordKind kind, const LayoutKeys& keys) {
    RecordLayout l;
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        if (RowFits(r, letter, kind, keys)) {
            row = &r;
            break;
        }
    }
    // A layout without forms means there is no such record; CutRecord then throws away whatever it
    // is given.
    if (!row) return l;
    for (const char* e : row->endings)
        if (e) l.endings.emplace_back(e);
    const size_t endLen = l.endings.front().size();
    auto content = [&](std::string picture) -> std::string {
        if (row->length == Length::Own) return picture;
        const long whole = keys.comInStriLeng;
        if (whole <= static_cast<long>(endLen)) return {};
        // The setting counts the line end, the picture does not. For L with a length of 39 and CR
        // LF the content is 37 characters, so the 35-character picture gets two blanks at its end;
        // a smaller setting cuts the picture instead.
        picture.resize(static_cast<size_t>(whole) - endLen,
                       row->length == Length::Configured ? '*' : ' ');
        return picture;
    };
    std::string plain = content(row->plain);
    // The setting leaves no room for content. A fresh layout is returned because l already holds
    // the endings.
    if (plain.empty()) return RecordLayout{};
    l.forms.push_back({plain, false});
    if (row->touch) l.forms.push_back({content(row->touch), true});
    for (int a = 0; a < 3; ++a) {
        // Example for the test below: GK with a record length of 20 has 18 characters of content.
        // X in columns 2 to 12 stays, while Y would end in column 25 and is cleared, so
        // DecodeRecord leaves it at 0.
        FieldAt f = row->length == Length::Configured ? keys.configured[static_cast<size_t>(a)]
                                                      : row->fields[a];
        // A field the record is too short to hold whole is not sent: it
        // reads 0. A field set up before column 1 or with a negative length
        // stays as it is: no record is decoded by it.
        if (f.start >= 1 && f.length >= 0 &&
            static_cast<size_t>(f.start - 1 + f.length) > plain.size())
            f = {};
        l.fields[static_cast<size_t>(a)] = f;
    }
    return l;
}

bool MatchRecord(const RecordLayout& layout, std::string_view record, bool* touch) {
    for (const std::string& end : layout.endings) {
        if (record.size() < end.size() || record.substr(record.size() - end.size()) != end)
            continue;
        const std::string_view content = record.substr(0, record.size() - end.size());
        for (const RecordForm& form : layout.forms) {
            // Forms are told apart by length first, then by their fixed characters. M's touch form
            // is two characters longer than its plain one, while C's two forms are equally long
            // and differ in their second and third characters.
            if (content.size() != form.picture.size()) continue;
            bool ok = true, mark = form.touch;
            for (size_t i = 0; ok && i < content.size(); ++i) {
                ok = PictureHolds(form.picture[i], content[i]);
                if (form.picture[i] == '?' && content[i] == 'T') mark = true;
            }
            if (!ok) continue;
            if (touch) *touch = mark;
            return true;
        }
    }
    return false;
}

bool CutRecord(std::string& buf, const RecordLayout& layout, std::string& record, int& dropped) {
    if (layout.forms.empty() || layout.endings.empty()) {
        if (!buf.empty()) ++dropped, buf.clear();
        return false;
    }
    const size_t longest = layout.LongestContent();
    const size_t endLen = layout.endings.front().size();
    for (;;) {
        // Either character may open a line end, so the search stops at the first of them;
        // MatchRecord then decides whether the whole ending is one the layout accepts.
        const size_t p = buf.find_first_of("\r\n");
        if (p == std::string::npos) {
            // No line end yet: a record may still grow out of it, but not
            // beyond the longest record.
            if (buf.size() > longest) ++dropped, buf.clear();
            return false;
        }
        if (p > 0 && p <= longest) {
            if (buf.size() < p + endLen) return false; // the rest of the line end is coming
            const std::string_view candidate(buf.data(), p + endLen);
            if (MatchRecord(layout, candidate)) {
                // The candidate is a view into buf, so it is copied out before the erase moves the
                // bytes beneath it.
                record.assign(candidate);
                buf.erase(0, p + endLen);
                return true;
            }
        }
        if (p > 0) ++dropped;
        // Only one line end character goes. After a damaged "ABC" with CR LF the LF stays in
        // front, is found at position 0 in the next round and is removed without a second count.
        buf.erase(0, p + 1);
    }
}

bool DecodeRecord(const RecordLayout& layout, std::string_view record, Decoded& out) {
    bool touch = false;
    if (!MatchRecord(layout, record, &touch)) return false;
    // Values are gathered in a local and handed over at the end, so out keeps its old content when
    // a field fails.
    Decoded d;
    d.touch = touch;
    for (size_t a = 0; a < 3; ++a) {
        const FieldAt& f = layout.fields[a];
        if (f.start == 0 && f.length == 0) continue; // not sent
        // A field set up before column 1 or with a negative length decodes
        // no record.
        if (f.start < 1 || f.length < 0) return false;
        const auto v = FieldNum(record, f.start, f.length, {-kMaxBoxValue, kMaxBoxValue});
        if (!v) return false; // a number beyond the box's reach
        d.v[a] = *v;
    }
    out = d;
    return true;
}

bool CutPacket(std::string& buf, std::string& packet, int& dropped) {
    const char mark = static_cast<char>(kPacketMark);
    for (;;) {
        const size_t at = buf.find(mark);
        if (at == std::string::npos) {
            if (!buf.empty()) ++dropped, buf.clear();
            return false;
        }
        if (at > 0) ++dropped, buf.erase(0, at);
        if (buf.size() < kPacketSize) return false;
        // A full packet at the end of the buffer is taken at once instead of waiting for the next
        // mark. If a byte does follow, it must be a mark, otherwise the framing is off.
        bool good = buf.size() == kPacketSize || buf[kPacketSize] == mark;
        for (size_t i = 1; good && i < kPacketSize; ++i) {
            // Plain char may be signed, in which case 254 would read as -2 and miss the mark test.
            // In the value bytes both halves must be decimal digits: 0x47 passes, 0x4A does not.
            const auto c = static_cast<uint8_t>(buf[i]);
            const bool value = i >= 3 && i <= 14;
            good = c != kPacketMark && (!value || ((c >> 4) <= 9 && (c & 15) <= 9));
        }
        if (good) {
            packet = buf.substr(0, kPacketSize);
            buf.erase(0, kPacketSize);
            return true;
        }
        ++dropped;
        // Only the mark is removed, so a real packet starting inside the damaged one can still be
        // found. One damaged stretch may count twice: once for its mark, once for the bytes before
        // the next mark.
        buf.erase(0, 1);
    }
}

bool MotionFrameWellFormed(std::string_view f, int numAxis) {
    if (f.size() < 2 || f.front() != '\x11' || f.back() != '\x13') return false;
    if (f.size() == 2) return false;
    const auto cmd = static_cast<uint8_t>(f[1]);
    size_t first;
    // A position frame has no command byte: its first sign follows byte 17 directly, so the fields
    // start at index 1. A touch frame has its command there and starts its fields at 2.
    if (cmd == '+' || cmd == '-')
        first = 1;
    else if (cmd == 204 || cmd == 187)
        first = 2;
    else
        return true;
    const size_t fields = numAxis == 2 ? 2 : 3;
    // With three fields a position frame is 1 + 21 + 1 = 23 bytes and a touch frame 2 + 21 + 1 =
    // 24, which is kMotionFrameMax.
    if (f.size() != first + 7 * fields + 1) return false;
    for (size_t k = 0; k < fields; ++k) {
        const size_t at = first + 7 * k;
        if (!PictureHolds('+', f[at])) return false;
        for (size_t i = 1; i < 7; ++i)
            if (!PictureHolds('#', f[at + i])) return false;
    }
    return true;
}

} // namespace counters::box
