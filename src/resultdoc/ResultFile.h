#pragma once
// Result files (".tav"): the document as tagged text lines ended by CR LF,
// one group per block in the order the document shows them (record-number
// order until the ring wraps or an undo puts a block back before newer ones):
//   "N" + name, "#**" + heading (three blanks when it has none),
//   "#%%" + each text line (heading and text lines without blanks at their
//   end, which reading drops), "#$$" (tolerance table) or "#@@" (plain items)
//   + each line of the detail text between its CR LF pairs (a CR alone stays
//   inside its line), the piece after its last CR LF included, and a bare
//   tag after a piece that is not empty (so every detail ends with its bare
//   tag; a block whose lines hold the section marker and whose detail is
//   empty gets the bare tag alone);
// a removed block is one empty line where record order puts it. Reading gives
// block i the owner i and reads an empty line as a removed block of its own
// (owner 0), so the blocks after it keep their numbers and a saved file reads
// back byte for byte; the element kind, the points and the ring slot are not
// stored.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "resultdoc/ResultDocument.h"

namespace resultdoc {

// Record numbers and line counts are 16-bit: a document holds at most this
// many blocks, a block this many text lines and one line less of detail.
inline constexpr int kMaxFileRecords = 32767;
inline constexpr int kMaxBlockLines = 32767;

// The whole file as written.
std::string ResultFileText(const ResultDocState& doc);

// What a read found: the blocks (index 0 empty) or, for a file that is not a
// whole result file, the 1-based line where that shows and the catalogue
// message that says why.
struct ResultFileRead {
    std::vector<ResultRecord> records = std::vector<ResultRecord>(1);
    int32_t errorLine = 0;
    int16_t errorMessage = 0;
    std::string encoding; // a file refused for its encoding: which ("UTF-16LE", "UTF-16BE")
    bool ok() const { return errorMessage == 0; }
};

// Message numbers of a refused file.
inline constexpr int16_t kMsgFileTooLong = 1630;       // more blocks or lines than a document holds
inline constexpr int16_t kMsgReportedWhileRead = 1889; // a measurement came in during the read
inline constexpr int16_t kMsgUnknownLine = 1631;       // a line no result file holds
inline constexpr int16_t kMsgCutOff = 1632;            // ends inside a block or a line
inline constexpr int16_t kMsgEmptyFile = 1960;         // holds nothing at all
inline constexpr int16_t kMsgUtf16File =
    1964; // not plain text (UTF-16), as settings files are told

// Reads the bytes of a result file. An empty file, a UTF-16 file, a file
// cut off inside a line (a value, or the line end itself, included) or a
// block, a line out of its place or with an unknown tag, or more blocks,
// lines or detail line breaks (every CR, alone or before its LF) than a
// document holds is refused as a whole. A last block that does not end as
// this program ends its blocks (its detail without the bare tag, its
// section marker without a detail, or, when its first text line is one of
// `keyinHeads` (the first line of what a key-in typed), its text lines
// without the marker) was cut at a line end and is refused on its last
// line, unless an earlier block ended otherwise (a file written by hand,
// by another program or by the program of old). A cut the layout cannot
// tell opens as the blocks before it: right after a heading line, after a
// block's last line (its detail's bare tag, its last text line when it
// has no marker), or after an empty detail line, which reads as the
// detail's bare tag. A file whose lines all end with LF alone or all with
// CR alone (the last one maybe with CR LF) is read as the same file with
// CR LF; in a file of CR LF an LF alone ends its line too. A UTF-8
// byte-order mark at the start is read past.
// Every detail line read is kept: a detail whose last line is not followed
// by an empty one gets its line end, so it shows and saves that line.
// `progress`, when given, is told every kProgressLines lines how many of the
// bytes are read (and once at the end), so that a caller can show it.
inline constexpr int kProgressLines = 1024;
using ReadProgress = std::function<void(size_t done, size_t total)>;
ResultFileRead ParseResultFile(std::string_view bytes, const ReadProgress& progress = {},
                               const std::vector<std::string>& keyinHeads = {});

// The document becomes the blocks read (index 0 empty): the blocks in their
// order, the line positions counted afresh, the slot table leading each
// ring slot 1..500 to the block of that number so that a new measurement
// takes a number no block read holds, and no text-only block current.
void InstallReadDocument(ResultDocState& doc, std::vector<ResultRecord>&& records);

} // namespace resultdoc
