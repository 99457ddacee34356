#pragma once
// What the main window's teaching and command menus need: the stage position
// in work coordinates, the armed command's counts, the taught and held step
// lists, the new drawing; and the command starts by code.
#include "shell/CommandMenus.h"
#include "shell/MainCommands.h"

namespace shell {
class MainWindowHost;
}

namespace app {

struct AppParts;
class MeasuringLink;

class TeachLink : public shell::TeachCommandHost {
public:
    TeachLink(AppParts& parts, shell::MainWindowHost& windows) : p_(parts), windows_(windows) {}
    void MotionPosition(float& x, float& y, float& z) override;
    std::string ArcPositionText(float x, float y, float z) override;
    int32_t RemainingPoints() override;
    int16_t MeasuPtCount() override;
    std::string CurMeasuCode() override;
    void AppendTaught(const std::string& line) override;
    std::vector<std::string> HeldLines() override;
    void AppendHeld(const std::string& line) override;
    void RemoveLastHeld() override;
    void ClearHeld() override;
    void NewGraph() override;
    void ResetCrossAngle() override;
    int16_t ManualMoveState() override;
    void OpenRepeat() override;
    void SwitchTeaching() override;
    void ClearAutoTools() override;
    void AutoFocusCal() override;
    void SaveFocusArea() override;
    void AutoToolsResult(int16_t calType) override;
    int16_t CNCSource() override;
    void SetMemoMeasurePT(const std::string& text) override;
    void SetWCNCG03(const std::string& text) override;

private:
    AppParts& p_;
    shell::MainWindowHost& windows_;
};

// The menus' command starts go to the command library's dispatcher.
class CommandStartLink : public shell::CommandStarts {
public:
    CommandStartLink(AppParts& parts, MeasuringLink& measuring)
        : p_(parts), measuring_(measuring) {}
    bool StartCommand(const std::string& code, int16_t hidePanel) override;
    bool CanStart(const std::string& code) override;
    bool ShowOutputItems() override;
    void ClearAutoTools() override;
    void ClearfrmVELNTempList() override;
    bool CanRunCoordItem(const std::string& name) override;
    void RunCoordItem(const std::string& name) override;
    void ChangeToPick() override;

private:
    AppParts& p_;
    MeasuringLink& measuring_;
};

} // namespace app
