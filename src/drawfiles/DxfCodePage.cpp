#include "drawfiles/DxfCodePage.h"

#include "platform/basic/Basic.h"

#include <QList>
#include <QString>
#include <cerrno>
#include <iconv.h>

namespace drawfiles {

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t more = c < 0x80                ? 0
                            : c >= 0xC2 && c < 0xE0 ? 1
                            : c >= 0xE0 && c < 0xF0 ? 2
                            : c >= 0xF0 && c < 0xF5 ? 3
                                                    : 4;
        if (more == 4 || i + more >= s.size() + (more == 0 ? 1 : 0)) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += more + 1;
    }
    return true;
}

namespace {

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The \U+XXXX escapes of a text as their letters.
std::string Unescaped(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 7 <= s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
            s[i + 2] == '+') {
            unsigned cp = 0;
            size_t k = i + 3;
            for (; k < i + 7; ++k) {
                const char h = s[k];
                const int d = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                     : -1;
                if (d < 0) break;
                cp = cp * 16 + static_cast<unsigned>(d);
            }
            // Surrogates are no letters of their own.
            if (k == i + 7 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                AppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The name iconv knows a DXF code page by; empty for UTF-8. Besides the
// ANSI_, DOS and ISO8859- names, drawing programs write the older names of
// the East Asian code pages (KSC5601, GB2312, BIG5, JIS, JOHAB), which mean
// the Windows code pages of those scripts.
std::string IconvName(std::string_view codePage) {
    const std::string u = platform::basic::UCase(codePage);
    auto after = [&u](std::string_view prefix) {
        return u.rfind(prefix, 0) == 0 ? u.substr(prefix.size()) : std::string();
    };
    static const struct {
        const char* name;
        const char* iconv;
    } kOlderNames[] = {
        {"KSC5601", "CP949"},   {"KS_C_5601-1987", "CP949"},
        {"GB2312", "CP936"},    {"BIG5", "CP950"},
        {"JIS", "CP932"},       {"SJIS", "CP932"},
        {"SHIFT_JIS", "CP932"}, {"SHIFT-JIS", "CP932"},
        {"JOHAB", "CP1361"},    {"MAC-ROMAN", "MACINTOSH"},
    };
    for (const auto& n : kOlderNames)
        if (u == n.name) return n.iconv;
    if (u == "UTF8" || u == "UTF-8") return {};
    if (!after("ANSI_").empty()) return "CP" + after("ANSI_");
    if (!after("DOS").empty()) return "CP" + after("DOS");
    if (!after("ISO8859-").empty()) return "ISO-8859-" + after("ISO8859-");
    return u;
}

// `s` read in the code page iconv calls `from`; empty and false when it
// cannot be read so.
bool Converted(std::string_view s, const std::string& from, std::string& out) {
    const iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.assign(s.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(s.data());
    size_t inLeft = s.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) {
        out.clear();
        return false;
    }
    out.resize(out.size() - toLeft);
    return true;
}

} // namespace

std::string DxfTextToUtf8(std::string_view raw, const DxfTextForm& form) {
    // AC1021 (AutoCAD 2007) and later versions write UTF-8.
    const std::string ver = platform::basic::UCase(form.AcadVer);
    const bool utf8File = ver.size() == 6 && ver.rfind("AC", 0) == 0 && ver.substr(2) >= "1021";
    const bool named = !form.AcadVer.empty() || !form.CodePage.empty();
    const std::string from = utf8File                 ? std::string()
                             : !form.CodePage.empty() ? IconvName(form.CodePage)
                             : named                  ? std::string("CP1252")
                                                      : std::string();
    std::string text;
    if (from.empty() && ValidUtf8(raw))
        text = raw;
    else if ((from.empty() || !Converted(raw, from, text)) && !Converted(raw, "CP1252", text)) {
        // The bytes CP1252 leaves out, as Latin-1 reads them.
        text.clear();
        for (const char c : raw)
            AppendUtf8(text, static_cast<unsigned char>(c));
    }
    return Unescaped(text);
}

namespace {

// A capital letter as its small letter, when the two are one letter each
// way (A and a, É and é, С and с, Σ and σ, the full-width Ａ and ａ, as
// CAD programs compare names, case ignored and width kept). A letter
// whose case goes to more letters (ß to SS, the ligatures) or comes back
// as another letter (the dotless ı and the dotted İ to I and i, the
// final ς to Σ and back to σ, the capital ẞ to ß) stays as it is, and a
// full-width letter stays apart from its narrow one: a drawing may hold two
// layers whose names differ only so, which must stay two.
char32_t FoldedLetter(char32_t c) {
    const char32_t lower = QChar::toLower(c);
    return lower != c && QChar::toUpper(lower) == c ? lower : c;
}

} // namespace

std::string DxfNameKey(std::string_view raw, const DxfTextForm& form) {
    const std::string text = DxfTextToUtf8(raw, form);
    std::string key;
    key.reserve(text.size());
    for (const char32_t c :
         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4())
        AppendUtf8(key, FoldedLetter(c));
    return key;
}

} // namespace drawfiles
