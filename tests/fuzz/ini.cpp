// Settings files: any bytes as Tav25D.INI, read and written through the INI
// layer. Input: file bytes, then 0x1F-separated section, key and value.
// A write that succeeds reads back, and leaves every other key as it was.
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include <cctype>

using namespace platform::profile;

namespace {

bool Plain(std::string_view s) {
    if (s.empty() || s.size() > 40) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-')
            return false;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& home = fuzz::ScratchHome();
    auto parts = fuzz::Split(fuzz::Bytes(data, size), '\x1f', 4);
    while (parts.size() < 4)
        parts.push_back({});
    const auto file = home / "Tav25D.INI";
    if (!platform::files::ReplaceFile(file, parts[0])) std::abort();
    const std::string section(parts[1]), key(parts[2]), value(parts[3]);

    // Reads never fail, never exceed the buffer.
    for (int length : {0, 1, 2, 10, 256}) {
        std::string v = GetPrivateProfileString(section, key, "dflt", length, "Tav25D.INI");
        FUZZ_CHECK(v.size() <= static_cast<size_t>(length > 0 ? length - 1 : 0) * 4);
    }
    (void)GetProfileNumber(section, key, "1E999", 256, "Tav25D.INI");

    const std::string other =
        GetPrivateProfileString("SYSTEM", "LinearCard", "?", 256, "Tav25D.INI");
    const bool written = WritePrivateProfileString(section, key, value, "Tav25D.INI");
    if (written && Plain(section) && Plain(key) && Plain(value)) {
        FUZZ_CHECK(GetPrivateProfileString(section, key, "", 256, "Tav25D.INI") == value);
        if (!(EqualNoCase(section, "SYSTEM") && EqualNoCase(key, "LinearCard")))
            FUZZ_CHECK(GetPrivateProfileString("SYSTEM", "LinearCard", "?", 256, "Tav25D.INI") ==
                       other);
    }
    return 0;
}
