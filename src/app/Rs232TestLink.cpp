/*
 * Ties the serial box's traffic to a test window made on demand, which counts as open only while
 * both the window exists and the shared Rs232TestOpen flag is -1.
 */
#include "app/Rs232TestLink.h"

#include "app/AppParts.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"

namespace app {

void Rs232TestLink::WireMenus() {
    if (p_.w.main) p_.w.main->WireItem("mnuOcardRs232Test", [this] { mnuOcardRs232Test_Click(); });
}

void Rs232TestLink::mnuOcardRs232Test_Click() {
    if (Open()) {
        rs232_->close();
        return;
    }
    if (!rs232_) {
        rs232_ = new motion::frmRs232Test(*this, p_.w.main);
        // Closing deletes the window and so empties the QPointer, and the next click builds a new
        // one.
        rs232_->setAttribute(Qt::WA_DeleteOnClose);
    }
    rs232_->Form_Load();
    rs232_->show();
}

void Rs232TestLink::BoxBytesIn(const std::string& bytes) {
    if (Open() && !bytes.empty()) rs232_->CommOnComm(bytes);
}

void Rs232TestLink::BoxRequestOut(const std::string& frame) {
    if (Open() && !rs232_->IgnoreRequests()) rs232_->CommOutData(frame);
}

void Rs232TestLink::EchoBoxFrame(const std::string& frame) {
    // Needs only the window, not the open flag.
    if (rs232_) rs232_->CommOutData(frame);
}

void Rs232TestLink::Message(int16_t number) {
    p_.ui.MsgBox(p_.msg(number), platform::vbOKOnly, p_.state.AppTitle);
}

} // namespace app
