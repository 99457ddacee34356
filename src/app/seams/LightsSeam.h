#pragma once
// What the other links ask of the light controller.
#include <string>
#include <vector>

namespace measuring {
class frmVEMM;
}

namespace app {

class LightsSeam {
public:
    virtual ~LightsSeam() = default;
    // The measuring window's light controls.
    virtual void Attach(measuring::frmVEMM& vemm) = 0;
    // The light lines taught before an image tool.
    virtual std::vector<std::string> TaughtLightSteps(bool anyOn) = 0;
    // A replayed "R02" line; empty when done, else why it failed.
    virtual std::string Replay(const std::string& line) = 0;
};

} // namespace app
