/*
 * Serves the context's time, message text and neighbours, each from what the context was given if
 * set, otherwise from the system clocks, the message catalogue or a do-nothing neighbour.
 */
#include "counters/CounterContext.h"

#include "shell/messages/Messages.h"

#include <chrono>
#include <ctime>

namespace counters {

ReaderNeighbours& CounterContext::Neighbours() {
    // Static, so the returned reference outlives the call; contexts without neighbours share this
    // one object.
    static ReaderNeighbours none; // stateless defaults
    return neighbours ? *neighbours : none;
}

double CounterContext::Clock() const {
    if (timeOfDay) return timeOfDay();
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    double frac = duration<double>(now.time_since_epoch()).count();
    // Keeps only the part below one second, as tm_sec already counts the whole ones: 1000.25
    // leaves 0.25.
    frac -= static_cast<double>(static_cast<long long>(frac));
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

double CounterContext::Monotonic() const {
    if (monotonic) return monotonic();
    using namespace std::chrono;
    // The steady clock's starting point is arbitrary, so only the difference of two readings has a
    // meaning; unlike Clock it does not drop back at midnight.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string CounterContext::Msg(int16_t number) const {
    if (msgText) return msgText(number);
    return shell::GetMsgText(number);
}

} // namespace counters
