/*
 * Decodes the light commands of several controller types into six channel levels and turns their
 * sum into the simulated camera's brightness. Service() reads both lines, then hands the bytes to
 * TakeBox() for type 2 or to TakeMain() for the others. Both end in SetLevel(), the one place
 * where levels and brightness change.
 */
#include "platform/simdevices/LightSim.h"

#include "platform/sim/SimCamera.h"

#include <algorithm>

namespace platform::simdevices {

LightSim::LightSim(sim::SimCamera* camera, int type)
    : camera_(camera), type_(type), main_(std::make_unique<serial::PtyPair>()),
      second_(std::make_unique<serial::PtyPair>()) {}

void LightSim::SetLevel(int channel, int level) {
    if (channel < 1 || channel > 6) return;
    levels_[static_cast<size_t>(channel - 1)] = level;
    if (!camera_) return;
    // Every channel adds its share; two channels at full level light the
    // part fully.
    int sum = 0;
    for (int l : levels_)
        sum += l;
    // Levels 127 and 127 give 254 / 508 = 0.5. Two levels of 255 would give slightly more than 1,
    // hence the cap.
    camera_->light = std::min(1.0, sum / 508.0);
}

void LightSim::Service() {
    // Written before this round's frames are taken, so a held CR arrives one round after its
    // frame.
    if (owedReplies_ > 0) {
        main_->Write(std::string(static_cast<size_t>(owedReplies_), '\r'));
        owedReplies_ = 0;
    }
    const std::string in = main_->Read();
    received_ += in;
    inbox_ += in;
    const std::string in2 = second_->Read();
    received2_ += in2;
    inbox2_ += in2;
    if (type_ == 2) {
        TakeBox(inbox_, 1);
        TakeBox(inbox2_, 2);
    } else {
        TakeMain();
        inbox2_.clear();
    }
}

void LightSim::TakeMain() {
    std::string replies;
    if (type_ == 1 || type_ == 3) {
        while (inbox_.size() >= 3) {
            const char digit = inbox_[0];
            // Out of step, one byte is dropped at a time until a digit 1 to 6 has a CR two places
            // on. The level between them may be any byte, even 13.
            if (digit < '1' || digit > '6' || inbox_[2] != '\r') {
                inbox_.erase(0, 1);
                continue;
            }
            SetLevel(digit - '0', static_cast<uint8_t>(inbox_[1]));
            inbox_.erase(0, 3);
            if (!silent) replies += '\r';
        }
    } else if (type_ == 5) {
        while (inbox_.size() >= 4) {
            // The channel byte is not checked here: a frame for channel 7 is consumed whole and
            // SetLevel() ignores it.
            if (static_cast<uint8_t>(inbox_[0]) != 0xF0 || inbox_[2] != 0x0F) {
                inbox_.erase(0, 1);
                continue;
            }
            SetLevel(static_cast<uint8_t>(inbox_[1]), static_cast<uint8_t>(inbox_[3]));
            inbox_.erase(0, 4);
            if (refuseNext) {
                replies += static_cast<char>(0xC3);
                refuseNext = false;
            }
        }
    } else {
        inbox_.clear();
    }
    if (replies.empty()) return;
    if (splitReplies)
        owedReplies_ += static_cast<int>(replies.size());
    else
        main_->Write(replies);
}

void LightSim::TakeBox(std::string& inbox, int box) {
    // Bytes 80 ("P") and 112 ("p") switch the box, so neither can be set as a level.
    for (char c : inbox) {
        if (c == 'P')
            boxOn_[static_cast<size_t>(box == 2)] = true;
        else if (c == 'p')
            boxOn_[static_cast<size_t>(box == 2)] = false;
        else
            SetLevel(box, static_cast<uint8_t>(c));
    }
    inbox.clear();
}

} // namespace platform::simdevices
