#pragma once
// Element recall: copies an earlier element into the next free point-buffer
// position of the armed command and counts the command's remaining points
// down as a taken point does.
#include <array>
#include <cstdint>
#include <string>

namespace kernel {

struct KernelState;

// What the recall needs of the windows around it (measuring window, recall
// dialog, 3-D view); the application implements it, tests fake it.
class RecallHost {
public:
    virtual ~RecallHost() = default;

    // Caption of the measuring window's remaining-points panel, as a number.
    virtual int16_t RemainingCount() = 0;
    // Writes the count to the remaining-points panel and the point-count
    // label; the label's change handler may run the command's finish before
    // this returns.
    virtual void SetRemainingCount(int16_t count) = 0;
    // Clears the flag that the last point came from the touch probe.
    virtual void ClearProbeTouched() = 0;

    // The recall dialog: element memory chosen (its option button set).
    virtual bool DialogFromMemory() = 0;
    // Its texts: typed stack number, found element number, type code and
    // the twelve values D1..D12 as shown.
    virtual std::string DialogStackNoText() = 0;
    virtual std::string DialogElemNoText() = 0;
    virtual std::string DialogTypeText() = 0;
    virtual std::array<std::string, 12> DialogValueTexts() = 0;
    // Unloads the recall dialog (after a failed recall).
    virtual void UnloadRecallDialog() = 0;

    // The element selected in the 3-D view (1..2000), and the kind number and
    // D1..D12 (millimetres) of its graph record; false when the lookup in the
    // view's element index fails (a run-time error of the recall).
    virtual int16_t SelectedGraphElem() = 0;
    virtual bool GraphElem(int16_t elemNo, int16_t& kind, std::array<float, 12>& values) = 0;
    // Redraws the whole 3-D view.
    virtual void ReDrawDx7() = 0;
};

// How a recall ended: done; stopped at an empty stack record (modes 2 and 3:
// it and the records after it are not copied; the caller tells the
// operator); or ended by a run-time error (the dialog is then unloaded;
// what was copied stays).
enum class RecallEnd { Done, StackEmpty, Failed };

// The elements held on the stack: the records from the newest on up to the
// first empty one (the stack recall takes none past it).
int StackHeld(const KernelState& ks);

// Mode 1 dialog (memory or stack record n), 2 newest stack record, 3 all
// remaining positions from the newest stack records, 4 3-D view selection;
// any other mode only counts down.
RecallEnd RecallElement(KernelState& ks, RecallHost& host, int16_t& mode);

} // namespace kernel
