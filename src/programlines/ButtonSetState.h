#pragma once
// What the program-button set-up window edits: the part-program file a
// quick-panel button runs, the bitmap it shows, its tool tip and its
// caption. Cancel puts back the file, tip and bitmap kept when the window
// came up; the caption is not kept.
#include <string>

namespace partprogram {

struct ButtonSetFields {
    std::string RepFile;  // full path of the part-program file
    std::string Icon;     // full path of the button's bitmap
    std::string ItemName; // the tool tip
    std::string Text;     // the caption
};

struct ButtonSetState {
    ButtonSetFields fields;

    // The window comes up: the texts Cancel restores.
    void Activate() { saved_ = fields; }
    // Cancel or the frame's close.
    void Cancel() {
        fields.RepFile = saved_.RepFile;
        fields.ItemName = saved_.ItemName;
        fields.Icon = saved_.Icon;
    }
    void Clear() {
        fields.RepFile.clear();
        fields.ItemName.clear();
        fields.Icon.clear();
    }

private:
    ButtonSetFields saved_;
};

} // namespace partprogram
