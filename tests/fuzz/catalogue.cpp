// Message catalogue: any bytes as the language source, built and read back;
// or any bytes as the index and text files, read. Input: first byte 0 = a
// source, else index bytes, 0x1F, text bytes.
#include "FuzzCheck.h"
#include "ScratchHome.h"
#include "platform/files/Files.h"
#include "shell/messages/Messages.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto& home = fuzz::ScratchHome();
    std::error_code ec;
    for (const char* f : {"VEMO.INX", "VEMO.MSG", "VEMO.GEN"})
        std::filesystem::remove(home / f, ec);
    std::string_view in = fuzz::Bytes(data + 1, size - 1);
    if (data[0] == 0) {
        if (!platform::files::ReplaceFile(home / "VEMOE.MSG", in)) std::abort();
        std::string error;
        if (!shell::BuildMessageCatalogue(2, &error)) return 0;
        // Every line comes back as written, up to a "$" of its own.
        size_t start = 0;
        int16_t n = 0;
        while (start < in.size() && n < 300) {
            size_t end = in.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = in.size();
            std::string_view line = in.substr(start, end - start);
            line = line.substr(0, line.find('$'));
            FUZZ_CHECK(shell::GetMsgText(++n) == line);
            start = end + (end + 1 < in.size() && in[end] == '\r' && in[end + 1] == '\n' ? 2 : 1);
        }
        FUZZ_CHECK(shell::EnsureMessageCatalogue(&error));
    } else {
        auto parts = fuzz::Split(in, '\x1f', 2);
        if (!platform::files::ReplaceFile(home / "VEMO.INX", parts[0])) std::abort();
        if (!platform::files::ReplaceFile(home / "VEMO.MSG", parts.size() > 1 ? parts[1] : ""))
            std::abort();
        for (int16_t n : {int16_t(1), int16_t(2), int16_t(7), int16_t(32767), int16_t(-1)})
            (void)shell::GetMsgText(n);
    }
    return 0;
}
