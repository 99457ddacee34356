#pragma once
// The probe head's position table: table Ph10sr of "ph10sr.db" in the
// program folder, one row per orientation (15 tilts A x 49 rotations B, 735
// rows) with the offsets and tip diameter calibrated there, an optional
// probe number, the date and time of the last store and a remark. Rows never
// calibrated hold no offsets; every value goes into the SQL as a bound
// parameter. A file that is damaged or holds no such table is refused and
// left as it is.
#include "platform/db/Database.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lights::probehead {

struct HeadRow {
    int64_t rowid = 0;
    std::optional<int> ProbeNo;
    std::optional<double> Anglea, Angleb;
    std::optional<double> X, Y, Z, d;
    std::string CreateDate, CreateTime, Remark;
    // Offsets and diameter are all there (a calibrated row).
    bool Calibrated() const { return X && Y && Z && d; }
};

// The orders of the grid: by store date (after load), by probe number, by
// date and time.
enum class RowOrder { CreateDate, ProbeNoAsc, ProbeNoDesc, DateAsc, DateDesc };

// Fields of the grid that the operator may edit.
enum class Field { ProbeNo, Anglea, Angleb, D, CreateDate, CreateTime, Remark };

// The verdict on an edited cell.
enum class EditResult {
    Stored,
    Beep,       // an empty value where one is needed
    Taken,      // the probe number is held by a row (this row included)
    Kept,       // the field keeps its stored value without a word
    NotANumber, // a number field given text that is no number in range
};

class PositionTable {
public:
    // Opens `file`; creates it with its 735 rows when missing (`created`
    // then says so). Throws platform::db::DbError for a damaged file or one
    // without the table and its fields.
    PositionTable(const std::filesystem::path& file, bool* created = nullptr);

    std::vector<HeadRow> Rows(RowOrder order);
    // The row of an orientation; nothing when no row holds it.
    std::optional<HeadRow> Find(double a, double b);
    std::optional<HeadRow> FindProbeNo(int probeNo);
    std::optional<HeadRow> Row(int64_t rowid);

    // A calibration into the orientation's row: X, Y, Z, d, date, time and
    // remark. False (nothing stored) when no row holds the orientation.
    bool Store(double a, double b, double x, double y, double z, double d,
               const std::string& remark, const std::string& date, const std::string& time);
    // The row comes back with its angles only. False when there is no such row.
    bool ClearRow(int64_t rowid);
    // Every row comes back with its angles only, in the order of creation;
    // all or nothing.
    void ClearAll();
    EditResult Edit(int64_t rowid, Field field, const std::string& text);

    const std::filesystem::path& file() const { return db_.file(); }

private:
    platform::db::Database db_;
};

// Angle pairs in the order of creation: A ascending, B ascending within A.
std::vector<std::pair<double, double>> Orientations();

} // namespace lights::probehead
