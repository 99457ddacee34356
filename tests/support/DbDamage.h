#pragma once
// Damage to a database file that SQLite's quick check does not see: an index
// entry whose key no longer matches its row, as a torn write of an index page
// leaves it. A lookup by that key then misses the row, though every page is
// well formed.
#include <filesystem>
#include <string>

#include "platform/files/Files.h"

namespace dbdamage {

// Turns the index entry (key, rowid) of a one-column index into (key + 1,
// rowid). Both must be below 127, so the entry is the five bytes
// 03 01 01 key rowid. True when exactly one such entry was found and changed.
inline bool MisfileIndexEntry(const std::filesystem::path& file, int key, int rowid) {
    auto bytes = platform::files::ReadWholeFile(file);
    if (!bytes) return false;
    const std::string entry{'\x03', '\x01', '\x01', static_cast<char>(key),
                            static_cast<char>(rowid)};
    const size_t at = bytes->find(entry);
    if (at == std::string::npos || bytes->find(entry, at + 1) != std::string::npos) return false;
    (*bytes)[at + 3] = static_cast<char>(key + 1);
    return platform::files::ReplaceFile(file, *bytes);
}

} // namespace dbdamage
