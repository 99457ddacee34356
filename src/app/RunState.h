#pragma once
// The state of a part-program run, shared by the replay tick, the command
// dispatcher and the report.
#include <cstdint>
#include <filesystem>
#include <string>

namespace app {

struct RunState {
    int16_t StepDone = 0;         // -1: the current step has been reported
    int16_t RepeatAutoStep = 0;   // -1: the tick may go on without a measurement
    int64_t RepeatChunkStart = 0; // file lines consumed by chunked loading
    std::filesystem::path RepeatFilePath;
    std::string TolItemCode;
};

} // namespace app
