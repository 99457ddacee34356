#include <algorithm>

#include "commands/Arming.h"
#include "constructions/Constructions.h"
#include "coordsys/CoordCommands.h"
#include "coordsys/CoordSystem.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Recall.h"
#include "measuring/CommandCycle.h"
#include "partprogram/Replay.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/DeviceLines.h"
#include "programlines/LineReading.h"
#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"
#include "programlines/StepChecks.h"
#include "programlines/StepParameters.h"
#include "shell/ShellState.h"

// The step headers of a run and the parameter lines after them.
namespace partprogram {
namespace b = platform::basic;

namespace {
constexpr int16_t kMsgRunAgain = 941;
constexpr int16_t kMsgSelectLens = 1470;

// What a step of the code does on replay, from its command table entry. A
// code no command has passes over (the check before a run refuses it in a
// file; a line typed or run from the list goes past).
StepRun RunOf(const std::string& code) {
    const CommandEntry* e = FindCommand(code);
    return e ? e->run : StepRun::PassesOver;
}
} // namespace

void Replay::RunHeader(std::string line) {
    auto& c = host_.Cycle();
    auto& st = c.State();
    const bool running = st.RepeatActive;
    run_.RepeatAutoStep = 0;
    c.Shell().FixedPointCount = commands::FixedCountFromLimitPoint(c.Counters().iniFile);
    // Tolerance on exactly when the step has tolerance lines.
    if (running) SwitchTolerance(program_.Line(no_ + 1).starts_with("*"));
    run_.StepDone = 0;
    const partprogram::StepHeader h = partprogram::ParseStepHeader(line);
    const std::string& code = h.code;
    // A count no number holds refuses the line before anything is armed.
    if (h.count && !b::ValChecked(*h.count)) {
        RefuseUnread(line, "the point count is too large");
        return;
    }
    // A step its kind cannot run here (no coordinate system, no key-in)
    // goes on to be armed, which refuses it.
    switch (RunOf(code)) {
    case StepRun::Flow:
        if (RunFlowStep(line, code)) return;
        break;
    case StepRun::AtOnce:
        if (RunImmediateStep(line, code)) return;
        break;
    case StepRun::Typed:
        if (RunTypedStep(code)) return;
        break;
    case StepRun::PassesOver:
        // Nothing armed: the step passes over, leaving the command that is
        // armed as it is.
        PassStep(code, running);
        return;
    case StepRun::Arms:
        break;
    }
    if (!StartQuietly(line, code)) return;
    // The origin and axis choices are set before the references complete
    // the command, whose finish reads them; the step's lines are then done.
    int afterChoice = -1;
    const StepParameters* params = ParametersOf(code);
    if (running && params && params->beforeReferences) {
        const int16_t header = no_;
        ++no_;
        ReplayStepParams(code);
        afterChoice = no_;
        no_ = header;
    }
    if (!ArmCountAndItems(h)) return;
    if (!RecallReferences(line, h.references, running)) return;
    if (running) {
        if (afterChoice >= 0) {
            no_ = static_cast<int16_t>(afterChoice);
        } else {
            ++no_;
            ReplayStepParams(code);
        }
    }
}

// Program flow, a new drawing and the probe tip: the run's own lines.
bool Replay::RunFlowStep(const std::string& line, const std::string& code) {
    auto& st = host_.Cycle().State();
    const bool running = st.RepeatActive;
    int16_t& no = no_;
    if (code == codes::kRestart) {
        no = 0;
        st.StepReady = -1;
        return true;
    }
    if (code == codes::kAskRunAgain) {
        if (Tell(host_.Msg(kMsgRunAgain), platform::vbYesNo) == platform::vbYes) {
            no = 0;
            st.StepReady = -1;
        } else {
            ++no;
            EndRepeatRun();
        }
        return true;
    }
    if (code == codes::kIdle) {
        EndRepeatRun();
        return true;
    }
    if (code == codes::kTipSelect) {
        // A probe-tip change: the tip named after ".", then on at once.
        const auto tip = partprogram::ReadTipNumber(line);
        if (!tip) {
            RefuseUnread(line, "the probe tip is no whole number");
            return true;
        }
        if (!host_.LoadTip(*tip)) {
            // The tip table has said why; the run cannot go on with another tip.
            host_.Beep();
            if (running) EndRepeatRun();
            return true;
        }
        ++no;
        st.StepReady = -1;
        return true;
    }
    if (code == codes::kNewDrawing) {
        host_.StartNewDrawing();
        // The run's numbers start again with the drawing.
        if (running) runElements_ = {host_.Cycle().Get_MeasuNo(), {}};
        ++no;
        st.StepReady = -1;
        return true;
    }
    return false;
}

// Steps that finish at once: the run goes past their lines.
bool Replay::RunImmediateStep(const std::string& line, const std::string& code) {
    auto& c = host_.Cycle();
    auto& st = c.State();
    const bool running = st.RepeatActive;
    int16_t& no = no_;
    if ((code == codes::kWorkPlane || code == codes::kRotate || code == codes::kRotateAbout) &&
        host_.HasCoordSystem()) {
        // The working plane and the rotation take their choices from the
        // parameter lines and finish at once.
        if (code == codes::kWorkPlane)
            host_.SelectWorkPlane(1);
        else
            coordsys::StartCoordRotate(c);
        if (running) {
            ++no;
            ReplayStepParams(code);
        }
        if (!st.RepeatActive && running) return true;
        st.StepReady = -1;
        return true;
    }
    if (code == codes::kEdgeOffsetCal) {
        // A lens check taught on the drawing: the operator selects the lens
        // it names in the lens list (which edits nothing here). It arms
        // nothing.
        if (line.size() > 5 && line[5] == 'S') {
            Tell(host_.Msg(kMsgSelectLens) + line.substr(6), platform::vbOKOnly);
            host_.ShowLensList();
        }
        return PassStep(code, running);
    }
    if ((code == codes::kMachineCoordSys || code == codes::kDisplaySwitch) &&
        host_.HasCoordSystem()) {
        // The reset and the display switch finish at once; the switch keeps
        // the display as the operator has it.
        if (code == codes::kMachineCoordSys)
            host_.ResetCoordSys();
        else
            host_.SwitchMcsWcs();
        return PassStep(code, running);
    }
    if ((code == codes::kCoordSysSave || code == codes::kCoordSysRecall) &&
        host_.HasCoordSystem()) {
        RunAddressStep(line, code);
        return true;
    }
    return false;
}

bool Replay::PassStep(const std::string& code, bool running) {
    if (running) {
        ++no_;
        ReplayStepParams(code);
    }
    host_.Cycle().State().StepReady = -1;
    return true;
}

// A re-edited or typed element: its values are on the line after the header.
bool Replay::RunTypedStep(const std::string& code) {
    auto& st = host_.Cycle().State();
    const bool running = st.RepeatActive;
    int16_t& no = no_;
    if (code == codes::kReEdit && host_.CanReEdit()) {
        // An element re-edit: its values are on the line after the header.
        const std::string params = program_.Line(no + 1);
        std::string why;
        const TypedStep r = host_.ReEdit(params, why);
        if (r == TypedStep::BadLine) {
            RefuseUnread(params,
                         "a re-edit line holds twelve values and an element number "
                         "1 to 1000, thirteen numbers in all",
                         no + 1);
            return true;
        }
        if (r == TypedStep::Failed) {
            RefuseLine(params, why, no + 1);
            return true;
        }
        // An element number without a stored element wrote nothing; the run goes on.
        if (running) {
            no = static_cast<int16_t>(std::min<int>(no + 2, 32767));
            ReplayStepParams(code);
        }
        st.StepReady = -1;
        return true;
    }
    if (host_.IsTypedElement(code)) {
        // A typed element: its values are on the parameter line, read as
        // the check before a run reads it.
        const std::string params = program_.Line(no + 1);
        const StepParameters* taken = ParametersOf(code);
        if (const auto kind = taken ? taken->LineAt(1) : std::nullopt)
            if (const auto why = ParameterLineUnread(code, *kind, b::LTrim(params), Rules())) {
                RefuseUnread(params, *why, no + 1);
                return true;
            }
        const TypedStep r = host_.TypeElement(code, params);
        if (r != TypedStep::Done) {
            Refuse(params,
                   r == TypedStep::BadLine ? "more than twelve values, or a value out of range"
                                           : "the work axes cannot be inverted",
                   no + 1, r == TypedStep::BadLine);
            return true;
        }
        if (running) {
            // Past the value line the key-in took.
            no = static_cast<int16_t>(std::min<int>(no + 2, 32767));
            ReplayStepParams(code);
        }
        return true;
    }
    return false;
}

// The measuring command started quietly; false when the step stops here.
bool Replay::StartQuietly(const std::string& line, const std::string& code) {
    auto& c = host_.Cycle();
    const CommandEntry* e = FindCommand(code);
    int16_t flag = e ? e->replayFlag : int16_t{1};
    bool started = false;
    switch (e ? e->arms : Arms::Nothing) {
    case Arms::Construction:
        started = constructions::StartByCode(c, code, flag);
        break;
    case Arms::PointOrLine:
    case Arms::CircleGroup:
    case Arms::SurfaceGroup:
        started = commands::StartByCode(c, code, flag);
        break;
    case Arms::CoordSystem:
        started = coordsys::StartCoordCommand(c, code, flag);
        break;
    case Arms::Probe:
        started = host_.HasCoordSystem() && host_.StartProbeStep(code);
        break;
    case Arms::ImageElement:
        // The image elements of the double rectangle and the field tool.
        host_.StartImageElement(code, flag);
        started = true;
        break;
    default:
        break;
    }
    if (!started) {
        RefuseUnread(line, "the command " + code + " is not part of this program yet");
        return false;
    }
    // A finish was still running: refused with a beep. A variant stands
    // under the code of the command it is one of.
    return c.State().CurMeasuCode == e->ArmedCode();
}

// The step's point count (its reader has held it to the most the command
// takes) and output items.
bool Replay::ArmCountAndItems(const partprogram::StepHeader& h) {
    auto& c = host_.Cycle();
    auto& st = c.State();
    auto& ks = c.Kernel();
    const std::string& code = h.code;
    const int n = partprogram::PointCountFromHeader(
        h.count, ks.MinPointCount, std::max<int>(commands::MostPointCount(code), ks.MinPointCount));
    ks.MeasuPtCount = static_cast<int16_t>(n);
    st.Panel.Panel3D1 = b::CStr(n);
    c.Model().pnlPointCount = n;
    c.Changed();
    c.SetPointCountLabel(n);
    // The output items.
    if (h.items)
        kernel::ParseMeasuSetting(ks, st.Panel, *h.items, &c);
    else
        kernel::ClearMeasuChecks(ks, st.Panel);
    // A step that gives its value only through its items is never left
    // without them.
    constructions::TickValueItems(c);
    c.Changed();
    return true;
}

// The elements the step refers to, recalled; false when the run stops here.
bool Replay::RecallReferences(const std::string& line, const partprogram::References& r,
                              bool running) {
    if (r.message != 0) {
        // The run cannot go on past a step it cannot arm.
        if (running) {
            StopAt(no_, r.Why, true);
            return false;
        }
        host_.Beep();
        Tell(host_.Msg(static_cast<int16_t>(r.message)) + "\r\n\"" + line + "\"",
             platform::vbInformation);
        return false;
    }
    if (r.present) {
        if (r.numbers.empty()) {
            if (!RecallNewest(line, running)) return false;
        } else {
            const int steps = running ? ElementStepsBefore(no_) : 0;
            for (int e : r.numbers)
                if (!RecallNumbered(line, e, steps, running)) return false;
        }
        host_.HideRecall();
    }
    return true;
}

std::optional<std::string> Replay::StackCannotServe() {
    auto& c = host_.Cycle();
    const auto& ks = c.Kernel();
    const int waits = c.Model().pnlPointCount;
    if (waits <= 0) return std::nullopt;
    // Elements measured before the run serve as well as the run's own.
    if (kernel::StackHeld(ks) < waits) return coordsys::StackShortWords(c);
    // The two newest, the older recalled first, as the stack recall takes them.
    const std::string& code = c.State().CurMeasuCode;
    if (waits == 2 && ElementsTaken(code) == 2) {
        const ElementKind first = KindOfType(ks.ElemStack[2].Type);
        const ElementKind second = KindOfType(ks.ElemStack[1].Type);
        if (!TakesKinds(code, first, second))
            return host_.Msg(static_cast<int16_t>(kMsgKindsNotTaken)) + " " +
                   std::string(KindType(first)) + ", " + std::string(KindType(second));
    }
    // An axis alignment the newest element gives no direction: the run
    // would go on with the axes unturned.
    if (waits == 1) return coordsys::NoDirectionToAlign(c, ks.ElemStack[1]);
    return std::nullopt;
}

bool Replay::RecallNewest(const std::string& line, bool running) {
    // A run stops at a step the stack cannot complete, naming its file and
    // line, rather than go on without its value.
    if (running)
        if (const auto why = StackCannotServe()) {
            host_.HideRecall();
            RefuseLine(line, *why);
            return false;
        }
    host_.RecallNewest();
    return true;
}

bool Replay::RecallNumbered(const std::string& line, int e, int steps, bool running) {
    if (running && host_.AutoStoring() && e >= 1 && e <= steps) {
        // The element of the program's e-th element step: the row this run
        // stored it in, or none when this run has not measured it (never the
        // row's earlier element).
        const auto row = runElements_.byStep.find(e);
        if (row == runElements_.byStep.end()) {
            host_.HideRecall();
            RefuseLine(line, "element " + std::to_string(e) + " (the program's element step " +
                                 std::to_string(e) + ") was not measured in this run");
            return false;
        }
        if (!host_.RecallNumber(row->second)) {
            host_.HideRecall();
            RefuseUnread(line, "element " + std::to_string(e) + " is not stored");
            return false;
        }
        return true;
    }
    if (running && !MeasuredInRun(e)) {
        host_.HideRecall();
        RefuseLine(line, "element " + std::to_string(e) + " was not measured in this run");
        return false;
    }
    if (!host_.RecallNumber(e)) {
        host_.HideRecall();
        RefuseUnread(line, "element " + std::to_string(e) + " is not stored");
        return false;
    }
    return true;
}

void Replay::RunAddressStep(const std::string& line, const std::string& code) {
    auto& st = host_.Cycle().State();
    const bool running = st.RepeatActive;
    // The address is the parameter line after the header.
    const std::string next = program_.Line(no_ + 1);
    const bool hasAddress =
        running && !next.empty() && !RunsOnItsOwn(next) && !b::LTrim(next).empty();
    if (!hasAddress) {
        if (running) {
            RefuseUnread(line, "no address number follows the step");
        } else {
            st.StepReady = -1;
        }
        return;
    }
    const std::string address = b::Trim(next);
    std::string refused;
    const StepParameters* params = ParametersOf(code);
    const bool store = params && params->Holds(ParamLine::StoreAddress);
    if (!host_.AddressStep(store, address, refused)) {
        // The steps after it would be read in another system: the run ends
        // at the address line.
        RefuseLine(next, refused, no_ + 1);
        return;
    }
    ++no_;
    ReplayStepParams(code);
    st.StepReady = -1;
}

void Replay::ReplayStepParams(const std::string& code) {
    int16_t& no = no_;
    const StepParameters* params = ParametersOf(code);
    int n = 0;
    // A point key-in types one further point here; its later lines are passed.
    bool pointTyped = false;
    std::vector<std::string> stepHeights;
    auto done = [&] {
        if (!stepHeights.empty()) host_.SetStepLineHeights(stepHeights);
    };
    const ReadingRules rules = Rules();
    while (no <= program_.Count()) {
        const std::string stored = program_.Line(no);
        if (partprogram::EndsParameters(stored)) {
            done();
            return;
        }
        const std::string text = b::LTrim(stored);
        // Blank lines, tool records and recalls take no place among the
        // step's lines, as the check before a run counts them.
        const bool counted = TakesParameterPlace(stored);
        if (counted) ++n;
        const std::optional<ParamLine> kind = params && counted ? params->LineAt(n) : std::nullopt;
        if (kind) {
            if (const auto why = ParameterLineUnread(params->code, *kind, text, rules)) {
                RefuseUnread(stored, *why);
                return;
            }
            if (!ReplayParamLine(*params, *kind, stored, text, pointTyped, stepHeights)) return;
        }
        if (text.starts_with("RECALL")) {
            const std::string number = text.size() > 7 ? text.substr(7) : std::string();
            const auto value = partprogram::ReadMemoLine("MEMO " + number);
            if (!number.empty() && !value) {
                RefuseUnread(stored, "no element number");
                return;
            }
            if (!value || *value == 0) {
                if (!RecallNewest(stored, true)) return;
            } else {
                // Named as the step's references name elements.
                const int header = host_.Cycle().State().LastStepLineNo;
                const bool running = host_.Cycle().State().RepeatActive;
                if (!RecallNumbered(stored, *value, running ? ElementStepsBefore(header) : 0,
                                    running))
                    return;
            }
            host_.HideRecall();
            run_.StepDone = -1;
        }
        ++no;
    }
    done();
}

// One parameter line of a step, read by the kind its step's description
// gives it; false when the line is refused or the run ended on it.
bool Replay::ReplayParamLine(const StepParameters& params, ParamLine kind,
                             const std::string& stored, const std::string& text, bool& pointTyped,
                             std::vector<std::string>& stepHeights) {
    auto& c = host_.Cycle();
    auto& st = c.State();
    auto& coord = host_.Coord();
    switch (kind) {
    case ParamLine::PlaneChoice:
        if (!host_.HasCoordSystem()) break;
        if (const auto plane = partprogram::ReadWorkPlane(text)) {
            coord.PlaneOption = static_cast<int16_t>(*plane);
            host_.SetWorkPlane();
        } else {
            // Another text: the operator chooses in the plane dialog.
            host_.SelectWorkPlane(0);
        }
        run_.StepDone = -1;
        st.StepReady = -1;
        break;
    case ParamLine::Diameter:
        if (!coordsys::ReplayProbeDia(c, text)) {
            RefuseUnread(stored, "no probe diameter");
            return false;
        }
        host_.ShowProbeDiameter(b::Trim(text));
        st.StepReady = -1;
        break;
    case ParamLine::TipNumber: {
        const auto tip =
            partprogram::ReadTipNumber("#" + std::string(codes::kTipSelect) + "." + text);
        if (!tip) {
            RefuseUnread(stored, "the probe tip is no whole number");
            return false;
        }
        if (!host_.LoadTip(*tip)) {
            host_.Beep();
            if (st.RepeatActive) EndRepeatRun();
            return false;
        }
        st.StepReady = -1;
        break;
    }
    case ParamLine::OriginChoice: {
        static const char* const options[] = {"1", "2", "3", "4", "5"};
        for (int16_t i = 0; i < 5; ++i)
            if (text == options[i]) coord.OriginOption = static_cast<int16_t>(i + 1);
        break;
    }
    case ParamLine::AxisLetter: {
        const std::string axis = b::UCase(text);
        if (axis == "X") coord.AxisOption = coordsys::AxisChoice::X;
        if (axis == "Y") coord.AxisOption = coordsys::AxisChoice::Y;
        if (axis == "Z") coord.AxisOption = coordsys::AxisChoice::Z;
        break;
    }
    case ParamLine::Angle: {
        if (!host_.HasCoordSystem()) break;
        // A rotation whose step names no axis turns about Z.
        if (!params.Holds(ParamLine::AxisNumber)) coord.RotateOption = coordsys::Axis::Z;
        const auto degrees = b::ValChecked(text, b::kCoordinateRange);
        if (!degrees) {
            RefuseUnread(stored, "the angle is no number a turn can be");
            return false;
        }
        coord.RotateAngle = partprogram::PlainText(*degrees);
        host_.ApplyRotation();
        st.StepReady = -1;
        run_.StepDone = -1;
        break;
    }
    case ParamLine::AxisNumber:
        if (text == "1") coord.RotateOption = coordsys::Axis::X;
        if (text == "2") coord.RotateOption = coordsys::Axis::Y;
        if (text == "3") coord.RotateOption = coordsys::Axis::Z;
        break;
    case ParamLine::Height:
        if (!b::ValChecked(text, b::kCoordinateRange)) {
            RefuseUnread(stored, "a height beyond the stage's reach");
            return false;
        }
        stepHeights.push_back(text);
        break;
    case ParamLine::Point: {
        if (pointTyped || !host_.IsTypedElement(std::string(params.code))) break;
        // A further typed point of the step.
        const auto v = partprogram::SplitPointKeyIn(text, keyinPoint_);
        if (!v) {
            RefuseUnread(stored, "more than three values, or one beyond reach");
            return false;
        }
        keyinPoint_ = *v;
        const std::string values = partprogram::PlainText((*v)[0]) + "," +
                                   partprogram::PlainText((*v)[1]) + "," +
                                   partprogram::PlainText((*v)[2]);
        if (host_.TypeElement(std::string(params.code), values) != TypedStep::Done) {
            RefuseUnread(stored, "a value out of range");
            return false;
        }
        pointTyped = true;
        st.StepReady = -1;
        break;
    }
    case ParamLine::ElementValues:
    case ParamLine::ReEditValues:
    case ParamLine::StoreAddress:
    case ParamLine::RecallAddress:
        // Taken with the header: the typed and re-edited values, the address.
        break;
    }
    return true;
}

} // namespace partprogram
