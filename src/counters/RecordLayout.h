#pragma once
// The text records of the serial counter boxes, one layout per letter, and
// the one cutter and decoder that read every letter by its layout.
//
// A layout is the record's exact content (a picture of it), the line ends
// that close it and the columns of its fields. A record is taken only when
// the text up to its line end has the picture's length and every fixed
// character in place, and when the line end is one the layout allows; text
// that fails is dropped (counted) and never decoded, and the cutter goes on
// at the next line end. Text without a line end is kept only as long as a
// record could still grow out of it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace counters::box {

// Picture characters: '#' a digit, '+' a sign ("+" or "-"), '?' a blank or
// the touch mark "T", '*' any byte but a line end; any other character
// stands for itself.
struct RecordForm {
    std::string picture;
    bool touch = false; // the form itself is the touch record
};

struct FieldAt {
    long start = 0, length = 0; // 1-based column; both 0: the box sends no such value
};

struct RecordLayout {
    std::vector<RecordForm> forms;    // the records the box may send, all with the same fields
    std::vector<std::string> endings; // accepted line ends, all of one length
    std::array<FieldAt, 3> fields{};  // X, Y, Z
    size_t LongestContent() const;
};

// What a layout depends on: the settings of the interface.
struct LayoutKeys {
    int comInStriLeng = 0;               // D G H J K L V: the whole record, line end included
    int numAxis = 3;                     // M U: with or without Z; O: fields of a position frame
    int tCard = 0;                       // T: 1 tagged "X = ", otherwise columns
    int counterType = 1;                 // F: 3 with Z
    int axis = 1;                        // C: the axis the reply answers (1 X, 2 Y)
    std::array<FieldAt, 3> configured{}; // D V: the fields of the settings
};

enum class RecordKind {
    Reading, // the record a reader asks for (or the box streams)
    Trigger, // the record a box sends on a touch (C, D, G, J, K, L)
    ZLine,   // F's Z value on the second line
};

// The layout of `letter`'s record of `kind`; no forms when the letter has
// no such text record.
RecordLayout LayoutFor(std::string_view letter, RecordKind kind, const LayoutKeys& keys);

// True when `record` (content and line end) is one of the layout's forms.
// `touch` tells whether it carries the touch mark.
bool MatchRecord(const RecordLayout& layout, std::string_view record, bool* touch = nullptr);

// Cuts the first good record from the front of `buf` into `record`. Damaged
// text ahead of it is dropped through its line end and counted in
// `dropped`; text without a line end longer than any record is dropped.
// False while no good record is there.
bool CutRecord(std::string& buf, const RecordLayout& layout, std::string& record, int& dropped);

struct Decoded {
    std::array<double, 3> v{}; // 0 where the layout has no field
    bool touch = false;
};
// The largest magnitude a box value may have (mm or inch; counts / 1000).
constexpr double kMaxBoxValue = 999999.0;
// The values of a record that MatchRecord accepted, by the field rule.
// False (nothing decoded) when a value is not finite or beyond kMaxBoxValue.
bool DecodeRecord(const RecordLayout& layout, std::string_view record, Decoded& out);

// --- box "I": the 17-byte packet cut with its framing checked ---
// Cuts the first whole packet: mark 254 first, no other mark in it, BCD
// digits 0..9 in the value bytes, and followed by nothing or by the next
// mark. Bytes that fail are dropped and counted.
bool CutPacket(std::string& buf, std::string& packet, int& dropped);

// --- the serial motion box ---
// The fixed parts of a frame (byte 17 first, byte 19 last): a position
// frame carries `numAxis` (2, else 3) fields of 7 characters "+######"; a
// touch frame (command 204 or 187) as many; frames of other commands carry
// any bytes. False for a frame that does not have its form.
bool MotionFrameWellFormed(std::string_view frame, int numAxis);
// The longest frame the box sends (a touch frame with three fields).
constexpr size_t kMotionFrameMax = 24;

} // namespace counters::box
