#pragma once
// A failing call into a counter library: the number follows the old runtime's
// error numbers that the callers test (48: the library cannot be loaded or
// called; 68: the device is unavailable).
#include <stdexcept>
#include <string>

namespace platform::devices {

class DeviceError : public std::runtime_error {
public:
    DeviceError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

constexpr int kErrLibraryMissing = 48;
constexpr int kErrDeviceUnavailable = 68;

// The library a call goes through; a library that is not there fails the
// call as the old runtime did when the file was missing.
template <class Lib> Lib& Need(Lib* lib, const char* name) {
    if (!lib) throw DeviceError(kErrLibraryMissing, std::string("File not found: ") + name);
    return *lib;
}

} // namespace platform::devices
