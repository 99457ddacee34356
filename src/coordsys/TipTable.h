#pragma once
// The probe-tip table (file "TIPDATA.db", table "TipData"): one row per tip
// number with the tip's stage offsets X, Y, Z and its diameter D, all in
// millimetres. Row 1 holds tip 1's own offsets, every other row the offsets
// of its tip minus those of tip 1; row 30 is the camera. The program edits
// existing rows only; a number without a row is refused and nothing is read
// or written.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "measuring/MeasuringSettings.h"
#include "platform/db/Database.h"

namespace coordsys {

inline constexpr int kMasterTipNo = 1;
inline constexpr int kOpticalTipNo = 30;

struct TipRow {
    double X = 0, Y = 0, Z = 0, D = 0;
    bool operator==(const TipRow&) const = default;
};

class TipTable {
public:
    // Opens the file, setting aside one that cannot be a tip table (a
    // folder, empty, cut short, without its table, a link to nothing:
    // platform::db::Database::OpenOwn, which tells `lostWords` with it); a
    // new file gets rows 1 to 30 with no offsets, the
    // probe tips (1 to 29) with `tipDiameterMm` when that is a tip's
    // diameter (measuring::kProbeDiameterRange; else 0, which no tip loads
    // with), the camera (30) with 0. A row holds no calibration, marked so
    // in the file, until a calibration writes it (Put): in a file laid out
    // in place of one that could not be read (set aside, or missing where
    // the folder has had one) no row holds one; in a first file only tip
    // 1's, the master tip whose offsets are the machine's own frame. The
    // rows of a file from before the mark count as calibrated.
    TipTable(const std::filesystem::path& file, double tipDiameterMm, std::string lostWords = {});

    const std::filesystem::path& File() const { return file_; }
    // The tip number of a typed text: a whole number with a row (usable or
    // not, so that a damaged row can be written anew), else none.
    std::optional<int> TipNumber(std::string_view text);
    // A row whose offsets lie within the stage's reach and whose diameter is
    // a tip's (measuring::kProbeDiameterRange: more than 0; the camera's row
    // 0 too); none for a missing or damaged row.
    std::optional<TipRow> Row(int tipNo);
    // What makes an existing row unusable, as "D = 1E+300" or "D = 0" (the
    // first field out of range); empty for a usable or missing row.
    std::string RowFault(int tipNo);
    // Whether the row of `tipNo` holds a calibration (see the constructor);
    // true for a missing row, which loads nothing.
    bool Calibrated(int tipNo);
    // Writes all four fields of an existing row, which then holds a
    // calibration; false (nothing written) when the row is missing or a
    // value is not finite.
    bool Put(int tipNo, const TipRow& row);
    // Writes only D of an existing row.
    bool PutDiameter(int tipNo, double d);

private:
    std::filesystem::path file_;
    bool fresh_ = false; // laid out by this open
    platform::db::Database db_;
};

} // namespace coordsys
