/*
 * Decides what opens on an image-tool button: the index must first map to a settings section, and
 * then a typed entry is tried as the Low code before the Code one.
 */
#include "optics/ToolButtonEditor.h"

#include "shell/AccessCode.h"

namespace optics {

int16_t EdgeSetToolTypeOf(int index) {
    switch (index) {
    case 30:
        return 1;
    case 20:
    case 21:
    case 31:
    case 32:
    case 39:
    case 41:
        return 2;
    case 22:
    case 33:
        return 3;
    case 23:
    case 24:
    case 34:
    case 35:
    case 40:
        return 4;
    case 25:
        return 5;
    default:
        return 0;
    }
}

EditorView ToolButtonEditorView(int index, std::string_view entry, const std::string& iniFile) {
    if (EdgeSetToolTypeOf(index) == 0) return EditorView::None;
    if (!entry.empty() && shell::AccessCodeMatches(entry, shell::AccessKey::Low, iniFile))
        return EditorView::Full;
    // An empty entry gives None on 30 but Reduced on 20. On 20 an entry that failed the Low test
    // is Refused without a second test.
    const bool codeForReduced = index == 30 || index == 40 || index == 41;
    if (!codeForReduced) return entry.empty() ? EditorView::Reduced : EditorView::Refused;
    if (entry.empty()) return EditorView::None;
    return shell::AccessCodeMatches(entry, shell::AccessKey::Code, iniFile) ? EditorView::Reduced
                                                                            : EditorView::Refused;
}

} // namespace optics
