#include "app/HoleListLink.h"

#include <QApplication>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/AppParts.h"
#include "app/ProgramFileDialog.h"
#include "image/frmIMAGE.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "programlines/HoleList.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

namespace app {

namespace b = platform::basic;
namespace pp = partprogram;

namespace {

constexpr int16_t kMsgConverted = 1448;
constexpr int16_t kMsgNoToolTableEnd = 1644, kMsgNoEndLine = 1645, kMsgBadHole = 1646,
                  kMsgBadToolNumber = 1647, kMsgTooManyGroups = 1648, kMsgCannotRead = 1649,
                  kMsgCannotWrite = 1650, kMsgLine = 1651, kMsgNothingWritten = 1652,
                  kMsgBeyondReach = 1613;

// The wait cursor while the conversion works, the normal one after it.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The message that names each fault of a hole list.
constexpr std::pair<pp::HoleListFault, int16_t> kFaultMessages[] = {
    {pp::HoleListFault::NoToolTableEnd, kMsgNoToolTableEnd},
    {pp::HoleListFault::NoEndLine, kMsgNoEndLine},
    {pp::HoleListFault::BadHole, kMsgBadHole},
    {pp::HoleListFault::BadToolNumber, kMsgBadToolNumber},
    {pp::HoleListFault::TooManyGroups, kMsgTooManyGroups},
    {pp::HoleListFault::BeyondReach, kMsgBeyondReach},
};

std::string ProblemText(const pp::HoleListProblem& p, const shell::MessageText& msg) {
    int16_t n = kMsgBadHole;
    for (const auto& [fault, message] : kFaultMessages)
        if (fault == p.fault) n = message;
    std::string text = b::Replace(msg(n), "%1", b::CStr(b::kMaxCoordinate));
    if (p.lineNo > 0) text += "\n" + msg(kMsgLine) + " " + std::to_string(p.lineNo) + ": " + p.line;
    return text;
}

// The settings and the current lens and reticle the program is written for.
pp::HoleProgramSettings ConversionSettings(AppParts& p) {
    pp::HoleProgramSettings s;
    const std::string& ini = p.state.IniFileName;
    std::string ring =
        platform::profile::GetPrivateProfileString("SYSTEM", "CircleR", "20", 256, ini);
    for (char& ch : ring)
        if (ch == p.state.DecimalMark) ch = '.';
    s.ringWidth = b::ValOr(ring, 0, b::kCoordinateRange);
    const double unit =
        platform::profile::GetProfileNumber("SYSTEM", "TransferUnit", "0", 256, ini);
    s.unitFactor = unit == 0 ? 1 : 25.4;
    s.scaleLength = p.optics.Lens.ScaleLength;
    if (image::frmIMAGE* w = p.w.image) {
        const QPointF cross = w->CrossPoint();
        s.crossX = static_cast<float>(cross.x());
        s.crossY = static_cast<float>(cross.y());
    }
    s.valueFormat = b::Trim(p.counters.State().DecimalFmt);
    return s;
}

} // namespace

void ConvertResultToRepeat(AppParts& p) {
    const std::filesystem::path in =
        ChooseProgramFile(p.w.main, FileChoice::Open, "CDg1", "Open Result file(*.txt)",
                          "Text Files (*.txt *.TXT);;All Files (*)", "TXT");
    if (in.empty()) return;
    QApplication::processEvents();
    ConvertHoleListFile(p, in);
}

bool ConvertHoleListFile(AppParts& p, const std::filesystem::path& in) {
    auto refuse = [&p](const std::string& why) {
        p.ui.MsgBox(why + "\n" + p.msg(kMsgNothingWritten), platform::vbInformation,
                    p.state.AppTitle);
    };
    std::optional<pp::HoleProgram> program;
    {
        WaitCursor wait;
        std::string why;
        const std::optional<std::string> text = platform::files::ReadWholeFile(in, &why);
        if (!text) {
            refuse(p.msg(kMsgCannotRead) + " " + in.string() + "\n" + why);
            return false;
        }
        // The unit is known before the list is read: its holes are checked
        // against the stage's reach in millimetres.
        const pp::HoleProgramSettings settings = ConversionSettings(p);
        pp::HoleListProblem problem{};
        const std::optional<pp::HoleList> list =
            pp::ReadHoleList(*text, &problem, settings.unitFactor);
        if (!list) {
            refuse(ProblemText(problem, p.msg) + "\n" + in.string());
            return false;
        }
        program = pp::ConvertHoleList(*list, settings);
    }
    // Groups whose circle tool would not fit the image are left out; the
    // rest of the list is converted.
    for (const pp::SkippedHoleGroup& g : program->skipped)
        p.ui.MsgBox(p.msg(g.message) + g.diameter, platform::vbCritical, p.state.AppTitle);
    const std::filesystem::path out = pp::HoleProgramPath(in);
    std::string why;
    bool written = false;
    {
        WaitCursor wait;
        // Written as any part program is, so a list of more holes than a
        // program has lines for is refused here, not at its run.
        written = pp::SaveProgram(out, program->lines, &why);
    }
    if (!written) {
        refuse(p.msg(kMsgCannotWrite) + " " + out.string() + "\n" + why);
        return false;
    }
    p.ui.MsgBox(p.msg(kMsgConverted), platform::vbOKOnly, p.state.AppTitle);
    return true;
}

void WireHoleListConversion(shell::MDIFormType& main, AppParts& parts) {
    main.WireItem("mnuTransferToRef", [&parts] { ConvertResultToRepeat(parts); });
}

} // namespace app
