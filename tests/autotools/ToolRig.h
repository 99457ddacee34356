/*
 * Drives the automatic tools from the tests and catches what they do. A test sets the settings,
 * calls MoveTo, writes a tool's coordinates and state into host.tools and runs it. AutoTools then
 * asks RigHost for the frame, calibration, position and mode, and RigHost starts and ends commands
 * on the same cycle that AutoTools holds. The cycle's finish leaves the element on the stack,
 * where Top() reads it, while messages, taught lines and button changes stay in RigHost for the
 * assertions.
 */
#pragma once
// The automatic tools on the command cycle over the simulated machine: its
// camera through the IV4 card, the true calibration of the zoom step as the
// stored one, a tool set with its layer, and the finish table, so a tool run
// ends in a measured element.
#include "CameraTruth.h"
#include "CycleParts.h"
#include "autotools/AutoTools.h"
#include "autotools/FrameSnapshot.h"
#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "kernel/Transforms.h"
#include "keyin/ImageElements.h"
#include "optics/RescaleTable.h"
#include "optics/ScaleCheck.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <QImage>

#include <map>
#include <optional>
#include <string>
#include <vector>

// The four pointers are not owned and stay null until ToolRig's constructor fills them. The
// recording lists grow from call to call, so a test that runs several cases on one rig clears them
// itself.
struct RigHost : autotools::AutoToolsHost {
    measuring::CommandCycle* cycle = nullptr;
    platform::sim::SimMachine* machine = nullptr;
    platform::devices::SimIv4* iv4 = nullptr;
    platform::sim::SimCamera* cam = nullptr;
    imagetools::CaptureState capture;
    imagetools::ToolSet tools;
    // Declared before surface, whose initialiser takes this image's address.
    QImage layer{640, 480, QImage::Format_RGB32};
    imagetools::DrawSurface surface{&layer};
    autotools::ToolSettings settings;
    std::vector<int16_t> messages;
    std::vector<std::string> taught;
    // Handed out by reference in RepeatStopFlag, so the tools and a test read and write the same
    // flag.
    int16_t stopFlag = 0;
    bool calibrated = true;
    std::string ini = "Tav25D.INI";

    void ShowMessage(int16_t number, bool) override { messages.push_back(number); }
    // Codes 126 and 127 go straight to the keyin image commands, the others through StartByCode.
    // Its result is dropped here, so a test that must know whether a command started calls
    // StartByCode itself.
    void StartCommand(const std::string& code) override {
        if (code == "126")
            keyin::StartImgLineMeasu(*cycle, 1);
        else if (code == "127")
            keyin::StartImgArcMeasu(*cycle, 1);
        else
            commands::StartByCode(*cycle, code, 1);
    }
    void EndMeasuCmd() override { commands::EndMeasuCmd(*cycle); }
    void SetFixedPointCount(bool fixed) override { cycle->Shell().FixedPointCount = fixed; }
    // Narrowed to float: near 100 mm the step between floats is about 0.000008 mm, far below the
    // 0.0125 mm position tolerance of the tests.
    void StagePosition(float& x, float& y, float& z) override {
        const auto p = machine->Position();
        x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
    }
    autotools::RunState RunMode() override {
        switch (cycle->StatusBar().GetRunMode()) {
        case shell::RunMode::Teaching:
            return autotools::RunState::Teaching;
        case shell::RunMode::Replaying:
            return autotools::RunState::Replaying;
        case shell::RunMode::SimLearn:
            return autotools::RunState::SimLearn;
        // Loaded and the other modes count as Normal, which is how a test leaves a replay.
        default:
            return autotools::RunState::Normal;
        }
    }
    void AppendTaught(const std::string& line) override { taught.push_back(line); }
    void ClearTaught() override { taught.clear(); }
    // The true calibration of the camera's zoom step.
    std::optional<autotools::ImageCalibration> fixedCalibration;
    // calibrated = false wins over fixedCalibration and yields a default-constructed calibration;
    // otherwise a fixed one wins over the camera's zoom step.
    autotools::ImageCalibration Calibration() override {
        autotools::ImageCalibration c;
        if (!calibrated) return c;
        if (fixedCalibration) return *fixedCalibration;
        const auto& z = truth::CurrentStep(*cam);
        // The signs stay in the X and Y scales only: scaleX 8 and scaleY -8 give lengths 8, 8 and
        // -8. The rotation changes sign, and the cross is the centre of the 640 by 480 image plus
        // the step's shift.
        c.ScaleLength = std::fabs(z.scaleX);
        c.ScaleLengthX = z.scaleX, c.ScaleLengthY = z.scaleY;
        c.ScaleAngle = -z.rotation;
        c.CrossX = 320 + z.shiftX, c.CrossY = 240 + z.shiftY;
        return c;
    }
    int16_t ScaleNo() override { return 1; }
    autotools::ToolSettings Settings() override { return settings; }
    std::unique_ptr<imagetools::GraySource> GrabFrame() override {
        return autotools::FrameSnapshot::FromIv4(*iv4, capture);
    }
    int16_t GrabCard() override { return 1; }
    imagetools::ToolSet& Tools() override { return tools; }
    imagetools::DrawSurface& Surface() override { return surface; }
    std::string IniFile() override { return ini; }
    int16_t& RepeatStopFlag() override { return stopFlag; }
    void MachToWork(float& x, float& y, float& z) override {
        kernel::MachToWorkPoint(cycle->Kernel(), x, y, z);
    }

    // The optics' side of the calibrations.
    int16_t circleRuns = 0;
    optics::RescaleState rescale;
    int saves = 0, beeps = 0, calibrationStarts = 0;
    bool timeTools = false;
    std::vector<std::pair<int, bool>> quickButtons;
    int16_t CalibrationCircleRuns() override { return circleRuns; }
    bool RescaleTableUsable() override { return rescale.RescaleTableLoaded == -1; }
    double RescaleFactorAt(double x, double y) override {
        // Stores the factor in the rescale state as well as returning it.
        return rescale.RescaleFactor = optics::GetRescaleFactor(rescale, x, y);
    }
    int32_t RescaleCount() override { return rescale.RescaleCount; }
    double AddRescaleCircle(double cx, double cy, double radius) override {
        return rescale.AddCalibrationCircle(cx, cy, radius);
    }
    void SaveRescaleTable() override {
        // Only marks the table as loaded, with the -1 that RescaleTableUsable tests for; nothing
        // is written to disk.
        rescale.RescaleTableLoaded = -1;
        ++saves;
    }
    void EnterCalibrationMode() override { ++calibrationStarts; }
    void EnterScaleCheckMode() override { optics::EnterScaleCheckMode(*cycle, rescale); }
    void Beep() override { ++beeps; }
    void EnableQuickButton(int index, bool enabled) override {
        // Keeps the order of the calls, which the tests compare too: 36, 37, 28, 29.
        quickButtons.emplace_back(index, enabled);
    }
    void SetTimeTools(bool enabled) override { timeTools = enabled; }
    int direction = 0, focusRuns = 0;
    std::map<std::string, std::string> status;
    float imageZ = 0;
    void ShowDirection(int index) override { direction = index; }
    void SetStatus(const std::string& key, const std::string& text) override { status[key] = text; }
    // Counts the call and moves nothing, so a focus run finds no height.
    void AutoFocusCal() override { ++focusRuns; }
    float ImageMeasureZ() override { return imageZ; }
    struct Stored {
        std::vector<autotools::ToolSegment> lines;
        std::vector<autotools::ToolArc> arcs;
        float x = 0, y = 0, z = 0;
    } stored;
    int variantStarts = 0, picks = 0, crossLines = 0, toolClears = 0;
    float focus[4] = {0, 0, 0, 0};
    void StartArcCircleVariant() override {
        ++variantStarts;
        commands::StartByCode(*cycle, "145", 10);
    }
    void ChangeToPick() override { ++picks; }
    void ShowCrossLines() override { ++crossLines; }
    void ClearTools() override {
        ++toolClears;
        // -1 means undrawn and 0 drawn. The coordinates survive, so setting a state back to 0
        // brings the same tool back.
        tools.BoxToolState = tools.CircleToolState = tools.ArcToolState = -1;
    }
    void SetFocusWindow(float x1, float y1, float x2, float y2) override {
        focus[0] = x1, focus[1] = y1, focus[2] = x2, focus[3] = y2;
    }
    void StoreImageElements(const std::vector<autotools::ToolSegment>& lines,
                            const std::vector<autotools::ToolArc>& arcs, float x, float y,
                            float z) override {
        // Replaces the former elements, so only the latest call can be checked.
        stored = {lines, arcs, x, y, z};
    }
};

// The member order matters: the camera needs the base's machine, the card needs the camera, and
// the tools need the host and the cycle.
struct ToolRig : CycleParts<> {
    commands::CommandFinishTable table;
    platform::sim::SimCamera cam{machine};
    platform::devices::SimIv4 iv4{cam};
    RigHost host;
    autotools::AutoTools tools{host, cycle};

    ToolRig() {
        cycle.SetFinishTable(&table);
        // The tools already hold the host by now, so these pointers must be set before a test runs
        // the first tool.
        host.cycle = &cycle, host.machine = &machine, host.iv4 = &iv4, host.cam = &cam;
        iv4.IV4StartGrab(1);
        cam.defocusPerMm = 0;
        // Follows the direct write to the camera's settings; tests that alter specks or Steps()
        // call it again.
        cam.Changed();
    }
    // The stage at (x, y) with the part's top in focus.
    void MoveTo(double x, double y) {
        machine.SetPosition({x, y, 30});
        // Lets one video period pass, so that the next grab can show the new position instead of a
        // frame from the old one.
        clock.Advance(cam.videoPeriod);
    }
    // Index 1 is the newest element and 2 the one before it. The reference names the slot, not the
    // element: after another finish it reads the new result.
    kernel::ElemRecord& Top() { return ks.ElemStack[1]; }
};
