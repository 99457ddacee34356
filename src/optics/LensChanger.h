#pragma once
// The serial lens changer as the program drives it: the status query that
// every tick of the main loop makes, the change command, and the step that
// turns the lens in place into a magnification of the lens table.
//
// The status query never holds the tick: a request sent in one tick is
// answered in a later one, for up to five seconds; a changer that stays
// silent, refuses or sends what it should not is told once, and told again
// only after it has answered properly in between. The magnification step
// runs when the lens or its assignment ([NCNTlens] NCNT1..NCNT5) changes:
// the lengths then come from the settings file, so a calibration stored
// since the lens table was read is not undone, and the rescaling table is
// read only then.
#include <cstdint>
#include <functional>
#include <string>

#include "optics/ImageToStage.h"
#include "optics/LensQuery.h"
#include "optics/LensTable.h"

struct LensChangerReach;

namespace optics {

struct LensChangerHost {
    // Message `number` followed directly by `tail`, in a box.
    std::function<void(int16_t number, const std::string& tail)> ShowMessage;
    std::function<void(const std::string& key, const std::string& text)> Set_StatusBar;
    std::function<void(int16_t n)> LoadRescaleTable;
    // The magnification or its pixel scales changed.
    std::function<void()> LensChanged;
    // The quick panel's five lens buttons.
    std::function<void(bool enabled)> EnableLensButtons;
};

constexpr double kLensReplyWait = 5.0; // s

class LensChanger {
public:
    LensChanger(LensCalibration& lens, ScaleTable& table, LensChangerHost host, std::string iniFile,
                char decimalMark);

    // One tick's share of the status query: a request sent when none is
    // waiting, the reply taken once it has six characters.
    void Poll(const LensChangerPort& port);
    // The change to lens position `n` (1..5): the reply is waited for, up
    // to five seconds, with the lens buttons disabled.
    void Change(const LensChangerPort& port, int16_t n);

    // The magnification of lens position k, applied when it differs from
    // the current one; false (nothing changed; the caller tells message
    // 1453) for a position other than 1..5 or an assignment other than 1..5
    // and 9.
    bool ApplyLens(int k);

private:
    // The tests see whether a query waits through tests/support/LensChangerReach.h.
    friend struct ::LensChangerReach;

    enum class Fault { None, Silent, Refused, Unknown };
    // Tells a fault of the status query once per change of state.
    void Report(Fault fault, int16_t number, const std::string& tail);
    void Show(int16_t number, const std::string& tail);
    // Position and its assignment, or -1 when one is out of range.
    int AssignmentOf(int k) const;

    LensCalibration& lens_;
    ScaleTable& table_;
    LensChangerHost host_;
    std::string ini_;
    char mark_;
    bool pending_ = false;
    double sentAt_ = 0;
    bool busy_ = false; // a box shown by the query lets ticks in
    Fault reported_ = Fault::None;
};

// The reply as a message shows it: the line ends taken off.
std::string ReplyText(const std::string& reply);

} // namespace optics
