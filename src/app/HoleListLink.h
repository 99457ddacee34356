#pragma once
// The conversion of a drilling hole list into a part program, behind the
// main window's transfer menu item.

#include <filesystem>

namespace shell {
class MDIFormType;
}

namespace app {

struct AppParts;

// Connects the transfer menu item to the conversion: a hole list chosen in
// the file dialog becomes the part program beside it.
void WireHoleListConversion(shell::MDIFormType& main, AppParts& parts);

// The whole conversion with its dialogs and messages.
void ConvertResultToRepeat(AppParts& parts);

// The conversion of the hole list `in` into the part program beside it, with
// its messages; false when nothing was written.
bool ConvertHoleListFile(AppParts& parts, const std::filesystem::path& in);

} // namespace app
