#pragma once
// The tests' hand on a simulated serial counter or motion box: faults of the
// next record it sends on its main line, the layout it answers with,
// everything the program sent on that line, and the motion box's state.
#include "platform/simdevices/SerialBoxSim.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform::simdevices {

struct SerialBoxSimReach {
    // Bytes ahead of the next record.
    static void NoiseBeforeNext(SerialBoxSim& box, std::string bytes) {
        box.noise_ = std::move(bytes);
    }
    // The byte at `index` of the next record (noise included) is lost.
    static void DropByteOfNext(SerialBoxSim& box, size_t index) { box.drop_ = index; }
    // The next record goes out in two rounds, split before byte `at`.
    static void SplitNext(SerialBoxSim& box, size_t at) { box.split_ = at; }
    // The next record twice, in one write.
    static void DoubleNext(SerialBoxSim& box) { box.double_ = true; }

    static const BoxSimOptions& Options(const SerialBoxSim& box) { return box.o_; }
    static const std::string& Received(const SerialBoxSim& box) { return box.received_; }

    // The motion box ("O"): the speed level of its moves and jogs (1..10),
    // and whether its last move has not yet arrived.
    static int SpeedLevel(const SerialBoxSim& box) { return box.speedLevel_; }
    static bool BoxMoving(const SerialBoxSim& box) { return box.boxMoving_; }
    // Its origin in scale counts.
    static const std::array<int64_t, 3>& Origin(const SerialBoxSim& box) { return box.origin_; }
};

} // namespace platform::simdevices
