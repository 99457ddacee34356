#pragma once
// Damage to a database file that SQLite's quick check does not see: an index
// entry whose key no longer matches its row, as a torn write of an index page
// leaves it. A lookup by that key then misses the row, though every page is
// well formed.
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "platform/db/Database.h"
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

// What a kill during the first making of `file` leaves when the file is made
// in place: SQLite has written its journal beside it, the file itself is
// still empty (so a journal of any first layout is the same). True when both
// are in place.
inline bool KilledDuringFirstMaking(const std::filesystem::path& file) {
    TempHome scratch;
    const auto made = scratch.file("made.db");
    auto db = platform::db::Database::Open(made);
    platform::db::Transaction tx(db);
    db.ExecFixed("CREATE TABLE T (NO REAL, X REAL);"
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 30) "
                 "INSERT INTO T SELECT x, 0 FROM n;");
    const auto journal = platform::files::ReadWholeFile(made.string() + "-journal");
    return journal && !journal->empty() && std::filesystem::file_size(made) == 0 &&
           platform::files::ReplaceFile(file, "") &&
           platform::files::ReplaceFile(file.string() + "-journal", *journal);
}

} // namespace dbdamage
