#pragma once
// The result document as plain text, laid out with blanks so that it lines
// up in a fixed-pitch font the way the screen lays it out in columns: the
// text of a selection of screen lines (the copy command) and of the whole
// document (the copy-all command and the plain-text export).
//
// Every screen line of a block has exactly one text line here, so a copied
// selection holds the lines the screen shows highlighted.
#include <cstdint>
#include <string>
#include <vector>

#include "resultdoc/ResultDocument.h"

namespace resultdoc {

// Columns a text takes in a fixed-pitch font: one per ASCII character, two
// per other character (a double-byte character of the old code pages).
int32_t TextColumns(const std::string& text);

// The text of each line block `record` shows in view `view`, each ended by
// CR LF: index 0 the title line, then its text lines and detail rows in
// screen order. Empty for a block that is not shown (OwnerSlot below 1).
std::vector<std::string> BlockLineTexts(const ResultRecord& record, int16_t view);

// Document lines first..last (1-based, numbered as view `view` lays them out).
std::string DocumentLinesText(const ResultDocState& doc, int16_t view, int32_t first, int32_t last);

// The selection between line boundaries `a` and `b` (either may be the
// larger) covers the lines min .. max - 1; empty when either is below 0 or
// they are equal.
std::string SelectionText(const ResultDocState& doc, int16_t view, int32_t a, int32_t b);

// The whole document in record-number order: for every block shown, its
// name and heading and CR LF, then its lines as view `view` shows them.
std::string DocumentText(const ResultDocState& doc, int16_t view);

} // namespace resultdoc
