/*
 * Declares two adapters through which the main window's menus reach the program without knowing
 * its parts. TeachLink serves teaching, where lines are either appended to the program or held as
 * pending until they are dropped. CommandStartLink serves the command menus: a code can be tested
 * with CanStart and then started with StartCommand. Both keep references only, so the parts and
 * seams must outlive them.
 */
#pragma once
// What the main window's teaching and command menus need: the stage position
// in work coordinates, the armed command's counts, the taught and held step
// lists; and the command starts by code.
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/CncSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/KeyinSeam.h"
#include "app/seams/MeasuringSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/View3DSeam.h"
#include "shell/CommandMenus.h"
#include "shell/MainCommands.h"

namespace app {

struct AppParts;

class TeachLink : public shell::TeachCommandHost {
public:
    TeachLink(AppParts& parts, ProgramSeam& program, AutoToolsSeam& autoTools, CncSeam& cnc,
              View3DSeam& view3d)
        : p_(parts), program_(program), autoTools_(autoTools), cnc_(cnc), view3d_(view3d) {}
    // Gives the stage position in work coordinates through the three references, whose incoming
    // values are not used as a result.
    void MotionPosition(float& x, float& y, float& z) override;
    std::string ArcPositionText(float x, float y, float z) override;
    int32_t RemainingPoints() override;
    int16_t MeasuPtCount() override;
    std::string CurMeasuCode() override;
    // Goes straight into the program, unlike AppendHeld, which adds to the pending lines.
    void AppendTaught(const std::string& line) override;
    std::vector<std::string> HeldLines() override;
    void AppendHeld(const std::string& line) override;
    // Takes back the newest pending line only; ClearHeld and AbandonHeld drop the whole list.
    void RemoveLastHeld() override;
    void ClearHeld() override;
    void AbandonHeld() override;
    int16_t ManualMoveState() override;
    void OpenRepeat() override;
    void SwitchTeaching() override;
    void ClearAutoTools() override;
    void AutoFocusCal() override;
    void SaveFocusArea() override;
    // Has an effect for the focus window's calculation type alone.
    void AutoToolsResult(int16_t calType) override;
    int16_t CNCSource() override;
    void SetMemoMeasurePT(const std::string& text) override;
    void SetWCNCG03(const std::string& text) override;

private:
    AppParts& p_;
    ProgramSeam& program_;
    AutoToolsSeam& autoTools_;
    CncSeam& cnc_;
    View3DSeam& view3d_;
};

// The menus' command starts go to the command library's dispatcher.
class CommandStartLink : public shell::CommandStarts {
public:
    CommandStartLink(AppParts& parts, MeasuringSeam& measuring, AutoToolsSeam& autoTools,
                     CoordSeam& coord, KeyinSeam& keyin, View3DSeam& view3d)
        : p_(parts), measuring_(measuring), autoTools_(autoTools), coord_(coord), keyin_(keyin),
          view3d_(view3d) {}
    // The command table picks the starter, and the starter's own result is returned; `hidePanel`
    // does not reach key-in commands.
    bool StartCommand(const std::string& code, int16_t hidePanel) override;
    bool CanStart(const std::string& code) override;
    // Opens the measuring panel as application-modal and reports true.
    bool ShowOutputItems() override;
    void ClearAutoTools() override;
    void ClearfrmVELNTempList() override;
    bool CanRunCoordItem(const std::string& name) override;
    void RunCoordItem(const std::string& name) override;
    void ChangeToPick() override;

private:
    AppParts& p_;
    MeasuringSeam& measuring_;
    AutoToolsSeam& autoTools_;
    CoordSeam& coord_;
    KeyinSeam& keyin_;
    View3DSeam& view3d_;
};

} // namespace app
