#pragma once
// Faults of the file system for the tests, at the system-call boundary: the
// test program's own read() and rename() stand in front of the C library's
// while this object file is linked in, and pass every call through until a
// test arms a fault.
#include <cstddef>
#include <filesystem>

namespace filefaults {

// A bad spot on the disk: reads of the file at `path` deliver its first
// `goodBytes` bytes, then fail with EIO.
void FailReadsAfter(const std::filesystem::path& path, size_t goodBytes);

// A kill at the worst moment: the process ends by SIGKILL right after a file
// was renamed onto `path` (use it inside EXPECT_EXIT).
void KillAfterRenameOnto(const std::filesystem::path& path);

// A full disk: writes to files in `folder` (or below it) fail with `error`
// (ENOSPC by default) from the first byte, the program's own and SQLite's
// (which writes at an offset).
void FailWritesUnder(const std::filesystem::path& folder, int error = 28);

// Every fault off.
void Clear();

} // namespace filefaults
