#pragma once
// The result sound on this machine: the system's beep through Qt, given
// when the configured wave file exists (the program carries no wave player).
#include "resultdoc/ResultDocument.h"

namespace resultdoc {

class BeepResultSound : public ResultSound {
public:
    void PlayAsync(const std::filesystem::path& waveFile) override;
};

} // namespace resultdoc
