#pragma once
// Run-time folders and whole-file helpers shared by every subsystem.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// Folder of the settings files ("Tav25D.INI", "IMGLINE.INI"):
// $TAV25D_HOME when set, else ~/.config/Tav25D. Created when missing.
std::filesystem::path SystemFolder();

// Folder of the message catalogue, compensation tables, databases and logos:
// $TAV25D_HOME when set, else ~/.local/share/Tav25D. Created when missing.
std::filesystem::path ProgramFolder();

// Why `folder` cannot hold the program's files, in the system's words ("Read-
// only file system", "Not a directory"); nullopt when it exists or could be
// created and a file can be made in it.
std::optional<std::string> FolderProblem(const std::filesystem::path& folder);

// The entry of `folder` whose name equals `name` without regard to ASCII case;
// folder / name when there is none (so a writer creates it as named).
std::filesystem::path FindNoCase(const std::filesystem::path& folder, std::string_view name);

// Whole file as bytes; nullopt (and `error`, when given) when it is missing,
// is not a regular file (a folder is not an empty file) or a read fails part
// way: a short read is never handed out as the file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* error = nullptr);

// Replaces `path` with `bytes`: written to a temporary file in the same
// folder (".name.XXXXXX"), flushed to disk and renamed over the old file, so
// a crash leaves either the old or the new file, never half of one. Returns
// false and sets `error` (when given) on failure; the old file is then
// untouched. Temporary files an interrupted save of `path` left are removed
// (by ProduceFile too).
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                 std::string* error = nullptr);

// Writes the file a library produces by name (it opens the path itself)
// atomically: `produce` is handed a fresh empty temporary file in the folder
// of `path` and fills it; that file is then flushed to disk and renamed over
// `path`. When `produce` returns false (its reason in the string it is
// given), throws, or the file cannot be finished, the temporary file is
// removed and the old `path` is left as it was; false and `error` then.
using FileProducer = std::function<bool(const std::filesystem::path& temp, std::string& error)>;
bool ProduceFile(const std::filesystem::path& path, const FileProducer& produce,
                 std::string* error = nullptr);

// Removes the temporary files (".name.XXXXXX") that saves interrupted by a
// crash or a kill left in `folder`; run at start on the program's folders.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// `wanted` when no file has that name yet, else the first free one of
// "stem (2).ext", "stem (3).ext" ..., so an earlier file is never written over.
std::filesystem::path FreeFileName(const std::filesystem::path& wanted);

} // namespace platform::files
