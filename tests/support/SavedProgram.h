#pragma once
// The lines of a program file as it lies on disk, split as the program reads
// it (SplitLines), with no check of what they hold; nullopt when the file
// cannot be read.
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

inline std::optional<std::vector<std::string>>
SavedProgramLines(const std::filesystem::path& path) {
    const auto bytes = platform::files::ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return partprogram::SplitLines(*bytes);
}
