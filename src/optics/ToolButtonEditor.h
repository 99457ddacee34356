#pragma once
// The quick panel's tool-button editor: the right mouse button released over
// an image-tool button opens the edge-detection settings of that tool's
// section, after an access code that picks the reduced or the full view.
#include <cstdint>
#include <string>
#include <string_view>

namespace optics {

// The settings section a tool button edits (1 line, 2 rectangle, 3 circle,
// 4 arc, 5 point); 0 for a button without edge settings.
int16_t EdgeSetToolTypeOf(int buttonIndex);

enum class EditorView {
    None,    // nothing opens, nothing is said
    Reduced, // the settings without the element-search keys
    Full,
    Refused, // a wrong code: message 361
};

// What the entry at the "Password" prompt opens on a tool button. The full
// view takes the second code (AccessCodeLow) on every button; the line tool
// (30) and the tools of buttons 40 and 41 take the first code (AccessCode)
// for the reduced view and open nothing on an empty entry; the other tool
// buttons open the reduced view on an empty entry. The entry counts
// upper-cased and as typed (blanks count).
EditorView ToolButtonEditorView(int buttonIndex, std::string_view entry,
                                const std::string& iniFile);

} // namespace optics
