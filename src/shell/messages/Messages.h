#pragma once
// The message catalogue: every user text of the program is a numbered message
// read from two files in the program folder,
//   "Vemo.INX"  16-bit signed little-endian byte offsets, entry N at byte 2(N-1)
//   "Vemo.MSG"  the texts in order, each followed by "$" CR LF
// and rebuilt from a per-language source (one message per line, line N is
// message N): "VEMOC.MSG" (1), "VEMOE.MSG" (2), "VEMOJ.MSG" (3 and any other).
// File names match without regard to case. Texts are UTF-8 bytes.
#include <cstdint>
#include <string>

#include "platform/prompt/UserPrompt.h"

namespace shell {

// Text of message `number`, read from disk on every call (no cache). File
// errors are shown through `errors` when given, one OK box per failing file:
// an unreadable index gives the text of message 1, an unreadable text file the
// empty text. Numbers outside the index (0, negative, beyond its end) give the
// empty text.
std::string GetMsgText(int16_t number, platform::UserPrompt* errors = nullptr);

// Rebuilds "Vemo.INX" and "Vemo.MSG" from the source of `language`. Both files
// are composed completely before either is replaced; an existing longer file
// keeps its bytes beyond the new end. A third file, "VEMO.GEN", marks the
// generation: the language and the size and hash of both files, written
// before them, so a pair left half replaced is known at the next start. Returns false and sets
// `error` when the source cannot be read, its text passes the 16-bit offsets (more than 32767
// bytes) or a file cannot be written; the old catalogue is then left as it was.
bool BuildMessageCatalogue(int16_t language, std::string* error = nullptr);

// At start: builds the catalogue from the English source when "Vemo.INX" or
// "Vemo.MSG" is missing, and rebuilds it in the marked language (English when
// that source is missing) when the two files do not match their generation
// mark; a pair without a mark is taken as it is and marked. True when a
// matching pair is present afterwards.
bool EnsureMessageCatalogue(std::string* error = nullptr);

// The texts the program goes on with when its catalogue cannot be built or
// read (the bytes of a message source: line N is message N). While they are
// in use GetMsgText reads them instead of the catalogue files and reports no
// file error. An empty source ends their use.
void UseBuiltInTexts(std::string source);

// Source file name of a language: 1 "VEMOC.MSG", 2 "VEMOE.MSG", else "VEMOJ.MSG".
const char* MessageSourceName(int16_t language);

} // namespace shell
