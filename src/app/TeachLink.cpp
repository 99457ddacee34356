/*
 * Joins the main window's teaching and command menus to the parts that do the work. TeachLink
 * reads positions and counts from the counters, kernel and cycle, and passes taught and held lines
 * to the program. CommandStartLink looks a code up in the command table and sends it to key-in,
 * constructions or measuring. Most methods only forward; the position conversion and the choice of
 * starter hold the logic.
 */
#include "app/TeachLink.h"
#include "programlines/ToolKinds.h"

#include "motion/controller/Coordinates.h"

#include <cmath>

#include "app/AppParts.h"
#include "commands/Arming.h"
#include "constructions/Constructions.h"
#include "counters/PositionReader.h"
#include "kernel/Transforms.h"
#include "keyin/KeyinTable.h"
#include "programlines/CommandTable.h"

namespace app {

// The position passes from scale reading through card-dependent steps to work coordinates. The
// order matters, because MachToWorkPoint takes machine coordinates.
void TeachLink::MotionPosition(float& x, float& y, float& z) {
    auto& ctx = p_.counters.Context();
    counters::GetScalePosi(ctx, x, y, z, 0, -1);
    if (ctx.cs.LinearCard == "O") {
        // The controller's raw counts: sign and length per count of each axis.
        const float f[3] = {ctx.cs.Xoffset, ctx.cs.Yoffset, ctx.cs.Zoffset};
        float* v[3] = {&x, &y, &z};
        for (int i = 0; i < 3; ++i) {
            // The sign turns the axis and the size divides the counts: with an offset of -200, a
            // count of 1000 becomes -1000 and then -5. An offset of 0 leaves the count as it is.
            if (f[i] < 0) *v[i] = -*v[i];
            if (f[i] != 0) *v[i] /= std::fabs(f[i]);
        }
    }
    // The CNC box's raw counts are stage values: to the machine's system
    // first, as its taught probing lines are, so that the replay moves there.
    if (ctx.cs.LinearCard == "W") motion::StageToMachPoint(ctx, x, y, z);
    kernel::MachToWorkPoint(p_.kernel, x, y, z);
}

std::string TeachLink::ArcPositionText(float x, float y, float z) {
    std::string text;
    counters::FormatPosText(text, "0000.000", x, y, z);
    return text;
}

int32_t TeachLink::RemainingPoints() {
    return p_.cycle->Model().pnlPointCount;
}

int16_t TeachLink::MeasuPtCount() {
    return p_.kernel.MeasuPtCount;
}

std::string TeachLink::CurMeasuCode() {
    return p_.cycle->State().CurMeasuCode;
}

void TeachLink::AppendTaught(const std::string& line) {
    program_.Program().Append(line);
}

std::vector<std::string> TeachLink::HeldLines() {
    return program_.Program().Pending();
}

void TeachLink::AppendHeld(const std::string& line) {
    program_.Program().AppendPending(line);
}

void TeachLink::RemoveLastHeld() {
    program_.Program().RemoveLastPending();
}

void TeachLink::ClearHeld() {
    // Discards the held lines with the flag off, whatever the card; AbandonHeld sets the flag for
    // card "O".
    program_.Program().ClearPending(false);
}

void TeachLink::AbandonHeld() {
    program_.Program().ClearPending(p_.counters.State().LinearCard == "O");
}

void TeachLink::OpenRepeat() {
    program_.OpenRepeat();
}

void TeachLink::SwitchTeaching() {
    program_.learn_Click();
}

int16_t TeachLink::ManualMoveState() {
    return program_.ManualMoveState();
}

// Key-in codes are accepted first; other codes need a start among the measuring commands or the
// constructions.
bool CommandStartLink::CanStart(const std::string& code) {
    if (keyin::IsKeyinCode(code)) return true;
    return commands::HasStart(code) || constructions::HasStart(code);
}

bool CommandStartLink::ShowOutputItems() {
    measuring_.ShowMeasuPanelAs(Qt::ApplicationModal);
    return true;
}

bool CommandStartLink::CanRunCoordItem(const std::string& name) {
    return coord_.CanRun(name);
}

void CommandStartLink::RunCoordItem(const std::string& name) {
    coord_.Run(name);
}

bool CommandStartLink::StartCommand(const std::string& code, int16_t hidePanel) {
    const partprogram::CommandEntry* e = partprogram::FindCommand(code);
    // A code missing from the table counts as Nothing and falls to the default branch, so the
    // measuring commands decide whether it starts.
    switch (e ? e->arms : partprogram::Arms::Nothing) {
    case partprogram::Arms::Keyin:
        return keyin_.Start(code);
    case partprogram::Arms::Construction:
        return constructions::StartByCode(*p_.cycle, code, hidePanel);
    default:
        return commands::StartByCode(*p_.cycle, code, hidePanel);
    }
}

int16_t TeachLink::CNCSource() {
    return cnc_.Driver().CNCSource;
}

void TeachLink::SetMemoMeasurePT(const std::string& text) {
    cnc_.Driver().MemoMeasurePT = text;
}

void TeachLink::SetWCNCG03(const std::string& text) {
    cnc_.WCNCG03() = text;
}

void TeachLink::ClearAutoTools() {
    autoTools_.ClearAutoTools();
}

void TeachLink::AutoFocusCal() {
    autoTools_.AutoFocus();
}

void TeachLink::SaveFocusArea() {
    autoTools_.SaveFocusArea();
}

void TeachLink::AutoToolsResult(int16_t calType) {
    // Only the focus window's result is recorded, and only when the engine exists; other
    // calculation types pass without effect.
    if (calType == partprogram::calc::kFocusWindow && autoTools_.Engine())
        autoTools_.Engine()->FocusRecord();
}

void CommandStartLink::ClearAutoTools() {
    autoTools_.ClearAutoTools();
}

void CommandStartLink::ClearfrmVELNTempList() {
    autoTools_.ClearfrmVELNTempList();
}

} // namespace app

namespace app {

void CommandStartLink::ChangeToPick() {
    view3d_.ChangeToPick();
}

} // namespace app
