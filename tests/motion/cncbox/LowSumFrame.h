#pragma once
// A status frame whose checksum is below 10h. With upper-case hexadecimal
// fields the XOR of a status frame never falls below 10h; a box that writes
// its counts in lower case gets there, and sends the checksum as "0A".
#include <cstdio>
#include <string>

inline std::string LowSumStatFrame(int want = 0x0A) {
    for (unsigned x = 0xA0000; x < 0xFFFFF; ++x) {
        char body[64];
        std::snprintf(body, sizeof body, "@STAT%08x0000000000000000NG0600NG00", x);
        unsigned sum = 0;
        for (const char* c = body; *c; ++c)
            sum ^= static_cast<unsigned char>(*c);
        if (static_cast<int>(sum) != want) continue;
        char line[80];
        std::snprintf(line, sizeof line, "%s%02X\r\n", body, sum);
        return line;
    }
    return {};
}
