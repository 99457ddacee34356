/*
 * Serves a serial line that asks which lens is in place or orders another one turned in. Service()
 * gathers bytes until a CR closes a request, Answer() decodes it, and Send() applies any injected
 * fault before writing. The serial command and a turn by hand share Turn(), so the camera's zoom
 * step follows the lens in both cases.
 */
#include "platform/simdevices/LensChangerSim.h"

#include "platform/sim/SimCamera.h"

#include <cctype>

namespace platform::simdevices {

LensChangerSim::LensChangerSim(sim::SimCamera* camera)
    : camera_(camera), line_(std::make_unique<serial::PtyPair>()) {
    if (camera_) {
        positions_ = static_cast<int>(camera_->Steps().size());
        // Lenses count from 1 and camera steps from 0: step 2 is lens 3.
        lens_ = camera_->Step() + 1;
    }
}

LensChangerSim::~LensChangerSim() = default;

bool LensChangerSim::Turn(int position) {
    if (position < 1 || position > positions_) return false;
    lens_ = position;
    if (camera_) camera_->SetStep(position - 1);
    return true;
}

void LensChangerSim::Service() {
    if (!deferred_.empty()) {
        line_->Write(deferred_);
        deferred_.clear();
    }
    const std::string in = line_->Read();
    received_ += in;
    inbox_ += in;
    for (size_t cr = inbox_.find('\r'); cr != std::string::npos; cr = inbox_.find('\r')) {
        const std::string request = inbox_.substr(0, cr);
        inbox_.erase(0, cr + 1);
        Answer(request);
    }
}

void LensChangerSim::Answer(const std::string& request) {
    if (silent) return;
    if (request == "rRAR") {
        Send("aRAR" + std::to_string(lens_) + "\r");
        return;
    }
    if (request.rfind("cRDC", 0) == 0) {
        const std::string digits = request.substr(4);
        // With at most two digits std::stoi cannot overflow. "0" passes here and is refused by
        // Turn().
        bool number = !digits.empty() && digits.size() <= 2;
        for (char c : digits)
            number = number && std::isdigit(static_cast<unsigned char>(c));
        const bool turned = number && Turn(std::stoi(digits));
        Send((turned ? "oRDC" : "nRDC") + digits + "\r");
    }
    // Anything else is no command of the changer: no answer.
}

void LensChangerSim::Send(std::string reply) {
    if (!replace_.empty()) {
        reply = std::move(replace_);
        replace_.clear();
    }
    // With split_ at 3, "aRAR2" sends "aRA" now and "R2" with its CR at the start of the next
    // Service().
    if (split_ != std::string::npos && split_ < reply.size()) {
        deferred_ = reply.substr(split_);
        reply.resize(split_);
        split_ = std::string::npos;
    }
    line_->Write(reply);
}

} // namespace platform::simdevices
