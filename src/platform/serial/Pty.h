#pragma once
// A pseudo-terminal pair for a simulated serial device: the program opens
// the slave's name through its serial layer, the device reads and writes the
// master. The slave is held open here, in raw mode, so that the line is
// usable before the program opens it and after it closes it.
#include <chrono>
#include <string>
#include <string_view>

namespace platform::serial {

class PtyPair {
public:
    PtyPair(); // throws std::runtime_error when no pseudo-terminal is available
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlaveName() const { return slaveName_; }
    // What the program has sent and the device has not read yet; when
    // nothing has, waits for the first bytes until `until` (by default no
    // wait at all).
    std::string Read(std::chrono::steady_clock::time_point until = {});
    // Sends to the program.
    void Write(std::string_view bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

} // namespace platform::serial
