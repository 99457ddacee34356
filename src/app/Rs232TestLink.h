#pragma once
// The serial box's test window in the program: shown or closed from the
// machine menu, it sends its test frames to the box's port and echoes what
// the main loop and the moves exchange with the box while it is open.
#include <QPointer>
#include <string>

#include "app/seams/MotionSeam.h"
#include "app/seams/Rs232TestSeam.h"
#include "motion/serialbox/frmRs232Test.h"

namespace app {

struct AppParts;

class Rs232TestLink : public motion::Rs232TestHost, public Rs232TestSeam {
public:
    Rs232TestLink(AppParts& parts, MotionSeam& motion) : p_(parts), motion_(motion) {}

    // The menu item, connected once the main window is there.
    void WireMenus();
    // The test window: shown, or closed when it is open.
    void mnuOcardRs232Test_Click();

    // --- Rs232TestSeam
    void BoxBytesIn(const std::string& bytes) override;
    void BoxRequestOut(const std::string& frame) override;
    void EchoBoxFrame(const std::string& frame) override;

    // --- motion::Rs232TestHost
    bool WriteBoxPort(const std::string& bytes) override { return motion_.WriteBox(bytes); }
    void Message(int16_t number) override;
    void SetTestOpen(int16_t open) override { motion_.State().Rs232TestOpen = open; }

private:
    bool Open() { return motion_.State().Rs232TestOpen == -1 && rs232_; }

    AppParts& p_;
    MotionSeam& motion_;
    QPointer<motion::frmRs232Test> rs232_;
};

} // namespace app
