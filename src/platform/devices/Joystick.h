#pragma once
// A PC joystick: three positions 0..65535 with the centre at 32768 and the
// button bits (bit 0 button 1 ...). Read() is false when no stick answers;
// the positions then read 0.
#include <cstdint>
#include <string>

namespace platform::devices {

struct JoyReading {
    uint32_t X = 32768, Y = 32768, Z = 32768;
    uint32_t Buttons = 0;
};

class Joystick {
public:
    virtual ~Joystick() = default;
    virtual bool Read(JoyReading& reading) = 0;
};

// The stick a hand moves on the simulator window (or a test moves).
class SimJoystick final : public Joystick {
public:
    bool connected = true;
    JoyReading stick;
    bool Read(JoyReading& reading) override {
        if (!connected) {
            reading = {0, 0, 0, 0};
            return false;
        }
        reading = stick;
        return true;
    }
};

// The system's first joystick device, read without waiting: the events that
// came since the last read update the positions and buttons. A device that
// is missing or goes away reads as none; it is looked for again next time.
class LinuxJoystick final : public Joystick {
public:
    explicit LinuxJoystick(std::string path = "/dev/input/js0") : path_(std::move(path)) {}
    ~LinuxJoystick() override;
    LinuxJoystick(const LinuxJoystick&) = delete;
    LinuxJoystick& operator=(const LinuxJoystick&) = delete;
    bool Read(JoyReading& reading) override;

private:
    void Close();
    std::string path_;
    int fd_ = -1;
    JoyReading state_;
};

} // namespace platform::devices
