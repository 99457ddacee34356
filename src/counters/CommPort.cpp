/*
 * Runs a serial line behind a plain PortOpen flag that can be written from outside, so the methods
 * that count, read or send first bring the line into step with it and raise a run-time error while
 * it is false. Incoming bytes gather in Received until Input hands them over or Discard drops
 * them.
 */
#include "counters/CounterState.h"
#include "platform/basic/Basic.h"
#include "platform/serial/SerialPort.h"

#include <chrono>

namespace counters {
namespace b = platform::basic;

namespace {
// A component closed by writing PortOpen = false drops its line at the next use.
void Sync(CommPort& p) {
    if (!p.PortOpen && p.Line && p.Line->PortOpen()) p.Line->SetPortOpen(false);
}
void NeedOpen(const CommPort& p) {
    if (!p.PortOpen)
        throw b::RuntimeError(platform::serial::errPortNotOpen,
                              "Operation valid only when the port is open");
}
} // namespace

void CommPort::Open() {
    Sync(*this);
    if (PortOpen) throw b::RuntimeError(platform::serial::errPortOpen, "Port already open");
    if (!Line) Line = std::make_shared<platform::serial::SerialPort>();
    Line->SetIniFile(IniFile);
    Line->SetDeviceOverride(Device);
    Line->SetCommPort(PortNumber);
    Line->SetSettings(b::Trim(Settings));
    Line->binaryInput = Binary;
    Line->hardwareHandshake = false;
    Line->rtsEnable = !RtsOff;
    Line->rThreshold = RThreshold < 0 ? 0 : RThreshold;
    Line->sThreshold = SThreshold < 0 ? 0 : SThreshold;
    // Opened only once configured; PortOpen is set last, so it stays false if opening throws.
    Line->SetPortOpen(true);
    // Bytes left from an earlier session must not pass for new replies.
    Received.clear();
    PortOpen = true;
}

void CommPort::Close() {
    if (Line && Line->PortOpen()) Line->SetPortOpen(false);
    PortOpen = false;
}

int32_t CommPort::InBufferCount() {
    Sync(*this);
    NeedOpen(*this);
    if (Line && Line->PortOpen()) Received += Line->Input();
    return static_cast<int32_t>(Received.size());
}

std::string CommPort::Input() {
    // Called for its effect: it checks the port and moves waiting bytes into Received.
    InBufferCount();
    std::string out;
    out.swap(Received);
    return out;
}

void CommPort::Discard() {
    InBufferCount();
    Received.clear();
}

void CommPort::Output(const std::string& bytes) {
    Sync(*this);
    NeedOpen(*this);
    if (Line && Line->PortOpen()) Line->Output(bytes);
    // Drops the oldest entry first, which keeps Sent from growing past kSentKept.
    if (Sent.size() >= kSentKept) Sent.erase(Sent.begin());
    Sent.push_back(bytes);
}

bool CommPort::WaitForInput(int32_t count, int timeoutMs) {
    if (InBufferCount() >= count) return true;
    if (!(Line && Line->PortOpen())) return false; // nothing can arrive
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A timeout of 0 skips the loop, leaving only the check above. Each pass counts again, since
    // the bytes may arrive in pieces.
    while (std::chrono::steady_clock::now() < end) {
        Line->WaitForInput(1, 5);
        if (InBufferCount() >= count) return true;
    }
    return false;
}

} // namespace counters
