#pragma once
// The part program being taught: its lines in order and the motion and device
// lines that wait while a command is part-way through its points.
#include <string>
#include <string_view>
#include <vector>

namespace partprogram {

class TaughtProgram {
public:
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<std::string>& Pending() const { return pending_; }

    // Teaching starts on an empty program (a loaded one is discarded).
    void Clear();
    // A line straight into the program.
    void Append(std::string line);
    // A line that waits for the next recorded step.
    void AppendPending(std::string line);
    // The lines still waiting go to the end of the program (teaching ends).
    void FlushPending();
    // A command abandoned while teaching: on a motorised stage its waiting
    // "G01" and "G10" lines go to the program; every other waiting line is
    // dropped.
    void ClearPending(bool motorised);
    // The last waiting line removed (none: nothing happens).
    void RemoveLastPending();

    // Line edits by index (0-based); an index out of range changes nothing.
    void SetLine(size_t index, std::string line);
    void RemoveLine(size_t index);
    // The whole program replaced (a loaded file); the waiting lines stay.
    void Replace(std::vector<std::string> lines);

    // Records one finished command: its header, its parameter lines, then the
    // waiting lines. Plane alignments 521 to 523 put their waiting "G01" and
    // "G10" lines before the header and drop the others; the probe-tip step
    // 512 puts its waiting "G01" and "G10" lines before its header and the
    // others after it.
    void RecordStep(std::string_view header, const std::vector<std::string>& parameterLines);

private:
    std::vector<std::string> lines_;
    std::vector<std::string> pending_;
};

} // namespace partprogram
