#pragma once
// The text of a DXF file in UTF-8. Files of AutoCAD 2007 and later
// ($ACADVER AC1021 on) are UTF-8; older ones are written in the code page
// their header names ($DWGCODEPAGE, e.g. ANSI_1252, ANSI_932, DOS437,
// KSC5601). A letter the code page lacks is written as \U+XXXX in any
// version.
#include <string>
#include <string_view>

namespace drawfiles {

struct DxfTextForm {
    std::string AcadVer;  // $ACADVER as written, empty when the header names none
    std::string CodePage; // $DWGCODEPAGE as written, empty when the header names none
};

// `raw` as UTF-8. A file that names neither version nor code page is taken
// as UTF-8 when it is valid UTF-8 and as ANSI_1252 (the code page older
// files default to) otherwise; so is a code page this system cannot read.
std::string DxfTextToUtf8(std::string_view raw, const DxfTextForm& form);

// A name as DXF compares names (layers): read in the file's code page first,
// so that in a double-byte code page a second byte that is an ASCII letter
// stays part of its letter, then each capital letter that has one small
// letter and back (A and a, É and é, the full-width Ａ and ａ) as its
// small letter. Nothing else is folded: ß is not SS, the dotless ı is not
// I, the final ς is not σ, a full-width letter is not its narrow one.
std::string DxfNameKey(std::string_view raw, const DxfTextForm& form);

// True when `s` is well-formed UTF-8 (no overlong two-byte forms, no bytes
// beyond U+10FFFF's lead, no cut sequence).
bool ValidUtf8(std::string_view s);

} // namespace drawfiles
