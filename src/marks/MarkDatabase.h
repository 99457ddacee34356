#pragma once
// The marks database "marker.db": one table per mark kind ("markword",
// "markline", "markrect", "markdis"), one row per mark keyed by its index
// "num". Created with its tables when missing; a file that is no database or
// lacks the tables is set aside under a free name and replaced by an empty
// one. A failure is told once through Report and the marks go on without
// their rows.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "marks/MarkRecords.h"

namespace platform::db {
class Database;
}

namespace marks {

enum class MarkTable { Word, Line, Rect, Dist };

struct WordRow {
    int32_t num = 0;
    int32_t FontColor = 0;
    std::string FontName;
    bool FontBold = false, FontItalic = false;
    float FontSize = 9;
    std::string caption;
    float Top = 0, Left = 0;
};

struct ShapeRow {
    int32_t num = 0;
    MarkRecord mark; // LineColor, LineType, LineSize and the points
};

// Message numbers of what the database tells the operator.
inline constexpr int16_t kMsgMarksDbSetAside = 1942;
inline constexpr int16_t kMsgMarksDbFailed = 1943;

class MarkDatabase {
public:
    explicit MarkDatabase(std::filesystem::path file);
    ~MarkDatabase();
    const std::filesystem::path& File() const { return file_; }

    // Tells the operator: a message number and the details after it.
    std::function<void(int16_t message, const std::string& details)> Report;

    bool AddWord(const WordRow& row);
    // A dragged text mark's new place.
    bool MoveWord(int32_t num, float top, float left);
    bool AddShape(MarkTable table, int32_t num, const MarkRecord& mark);
    // The row of mark `num` takes the record's colour, style, width and
    // points; no row, no change.
    bool ChangeShape(MarkTable table, int32_t num, const MarkRecord& mark);
    // Deletes the row of mark `num` when there is one.
    bool Delete(MarkTable table, int32_t num);
    // Empties all four tables in one transaction.
    bool DeleteAll();
    // The rows in the order they were added; false when they cannot be read.
    bool Words(std::vector<WordRow>& rows);
    bool Shapes(MarkTable table, std::vector<ShapeRow>& rows);

private:
    platform::db::Database* Db();
    bool Fail(const std::string& what);
    // Runs `work` on the database; false, told once, when the file cannot be
    // opened or a statement fails.
    bool Run(const std::function<void(platform::db::Database&)>& work);
    std::filesystem::path file_;
    std::unique_ptr<platform::db::Database> db_;
    bool told_ = false;
};

} // namespace marks
