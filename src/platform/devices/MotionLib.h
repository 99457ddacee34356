#pragma once
// The motion controller's library: open a controller, read its version, send
// one command text and take its reply, fetch the rest of a reply that did
// not fit, load a program file into the controller, close it. Every call
// returns the library's code: 0 done, kDmcReplyTooLong when the reply did not
// fit the buffer (the rest waits for DMCGetAdditionalResponse), others fail.
#include <cstdint>
#include <string>

namespace platform::devices {

enum : int32_t {
    kDmcOk = 0,
    kDmcCommandError = -1, // the controller refused a command ("?")
    kDmcFileError = -3,    // a program file that cannot be read
    kDmcNotOpen = -8,      // no controller behind the handle
    kDmcReplyTooLong = -9,
};

class MotionLib {
public:
    virtual ~MotionLib() = default;
    virtual int32_t DMCOpen(int32_t controller, int32_t window, int32_t& handle) = 0;
    virtual int32_t DMCVersion(int32_t handle, std::string& text) = 0;
    // `reply` gets at most `replyLength` characters of the reply text.
    virtual int32_t DMCCommand(int32_t handle, const std::string& command, std::string& reply,
                               int32_t replyLength) = 0;
    virtual int32_t DMCGetAdditionalResponseLen(int32_t handle, int32_t& length) = 0;
    virtual int32_t DMCGetAdditionalResponse(int32_t handle, std::string& buffer,
                                             int32_t length) = 0;
    // Loads the program file `path` (labels "#NAME" at the start of a line).
    virtual int32_t DMCDownloadFile(int32_t handle, const std::string& path,
                                    const std::string& label) = 0;
    virtual int32_t DMCClose(int32_t handle) = 0;
};

} // namespace platform::devices
