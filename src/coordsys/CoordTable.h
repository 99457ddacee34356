#pragma once
// The coordinate-system table (file "Coord.db", table "Coord"): one row per
// address number holding a work coordinate system in millimetres, marked
// once a store has written it. The store and the recall check the typed
// number first and touch only the row of that number; a number without a
// row is refused and nothing is written, and the recall of a row no store
// has written is refused and changes nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "coordsys/Alignment.h"
#include "platform/db/Database.h"

namespace coordsys {

// What the typed address number allows.
enum class AddressCheck : uint8_t {
    Valid,
    NotNumeric, // message 382 + text + 364
    TooLarge,   // message 382 + text + 365 (store above 20, recall 20 and above)
    NoRow,      // message 382 + text + 603: no row carries the number
    NotStored,  // recall: message 382 + text + why, no system was stored under it
    BadRow,     // recall: the row's axes are no unit vectors at right angles
};

class CoordTable {
public:
    // Opens the file, setting aside one that cannot be a coordinate-system
    // table (empty, cut short, without its table:
    // platform::db::Database::OpenOwn); a new file gets rows 1 to 20 in the
    // machine system. A file without the mark of stored rows (new, or laid
    // out before there was one) gets it: a row that differs from the machine
    // system counts as stored.
    explicit CoordTable(const std::filesystem::path& file);

    // Writes the frame into the row of `text`; `heldInInch` says the origin
    // is held in inches (converted to millimetres). Returns the check.
    AddressCheck Store(std::string_view text, const Frame& f, bool heldInInch);
    // Reads the row of `text` into `f` (origin back into inches when held so);
    // `f` is unchanged unless the result is Valid.
    AddressCheck Recall(std::string_view text, Frame& f, bool heldInInch);

    // The row of a number as it stands (millimetres), when there is one.
    std::optional<Frame> Row(double address);
    // Whether a store has written the row of a number.
    bool Stored(double address);

private:
    // Checks `text` as the store (up to 20) or the recall (below 20, a row a
    // store has written) takes it.
    AddressCheck Check(std::string_view text, bool store, double& address);
    platform::db::Database db_;
};

} // namespace coordsys
