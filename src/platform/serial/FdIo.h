#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform::serial {

// Writes all of `bytes` to a non-blocking descriptor. A full output queue
// is retried for a short stall (about 0.1 s); false when the device takes
// no more or the write fails, the rest then being lost as on a line.
bool WriteAll(int fd, std::string_view bytes);

// Appends to `out` all that a non-blocking descriptor holds now. EAGAIN
// ends it (nothing more now), and so do end of file and EIO (the far end
// is gone, as a pseudo-terminal without its device): the line stays silent.
void ReadAvailable(int fd, std::string& out);

// Waits up to 20 ms for `fd` to become readable, never past `end`; false
// once `end` has passed, so a caller polls in steps and rechecks its input.
bool WaitReadableStep(int fd, std::chrono::steady_clock::time_point end);

} // namespace platform::serial
