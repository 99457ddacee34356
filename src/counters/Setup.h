#pragma once
// Opening the counter interface named by LinearCard, and the thin wrapper of
// the CA220 card library.
#include <array>
#include <cstdint>
#include <string>

namespace counters {

struct CounterContext;

// Sets up the interface `letter` names: serial port settings and requests,
// card libraries, the polling interval and the interface's settings mirrors.
// Each failed step is reported and the set-up goes on with the next; a
// device that fails leaves the interface offline (CounterState::
// InterfaceOffline) rather than switching to another card. A serial line
// held by another opener is said once, with its port and device, and nothing
// is sent on it; a port the set-up has open already is left as it is. The
// caller passes a copy of LinearCard and stores it back (G and I write their
// own letter).
void SetLinearCard(CounterContext& ctx, std::string& letter);

// CA220 card (capciisa): true when a card was found, else message 1554.
bool OpenCA220(CounterContext& ctx);
// Closes every CA220 card the library opened (at the program's end); a
// library that cannot be loaded has opened none.
void CloseCA220(CounterContext& ctx);
int16_t ReadCA220(CounterContext& ctx, std::array<int32_t, 2>& counts);
int16_t ClearCA220(CounterContext& ctx, int16_t axis);

} // namespace counters
