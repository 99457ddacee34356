#pragma once
// The measuring window and its command cycle in the program: what the cycle
// asks of the later subsystems (the curve commands answered by their own
// links), and everything the measuring window's buttons start elsewhere. The
// window calls back into the program only through this object.
#include <memory>

#include <QPointer>
#include <string>
#include <vector>

#include "commands/CircleGroup.h"
#include "commands/SurfaceGroup.h"
#include "kernel/ElementMemory.h"
#include "measuring/MeasuringHost.h"
#include "measuring/Periphery.h"
#include "measuring/UnitSwitch.h"

#include "app/LateSeam.h"
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/CurveCaptureSeam.h"
#include "app/seams/CurvePointSeam.h"
#include "app/seams/KeyinSeam.h"
#include "app/seams/MeasuringSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/ReportSeam.h"
#include "app/seams/View3DSeam.h"
#include <Qt>

namespace shell {
class StatusPanelServices;
}
namespace counters {
class CounterWindowHooks;
}
namespace measuring {
class frmVEMM;
}

namespace dialogs {
class Form15;
}

class QTimer;

namespace app {

struct AppParts;

class MeasuringLink : public measuring::MeasuringHost, public MeasuringSeam {
public:
    MeasuringLink(AppParts& parts, shell::StatusPanelServices& panels,
                  counters::CounterWindowHooks& unitHooks, kernel::ElemMemoHost& memoHost,
                  ProgramSeam& program, View3DSeam& view3d, AutoToolsSeam& autoTools,
                  CoordSeam& coord, KeyinSeam& keyin, ReportSeam& report,
                  commands::StepValueTexts& stepValues);
    ~MeasuringLink() override;
    // The curve links, made after this one (they call it too).
    void Bind(CurveCaptureSeam& curveCapture, CurvePointSeam& curvePoint) {
        curveCapture_.Bind(curveCapture);
        curvePoint_.Bind(curvePoint);
    }

    // Connects a newly created measuring window and runs its load.
    void Attach(measuring::frmVEMM& vemm) override;
    // The measuring window's quit: the command, the point counts and the
    // image-tool state back to idle.
    void EndMeasuringMode();
    // The number keypad in its mode (1 measure number, 4 element memory).
    void ShowNumberKeypad(int16_t noInputMode) override;
    // The output-item panel, modeless from the starts, modal from the log.
    void ShowMeasuPanelAs(Qt::WindowModality modality) override;

    // --- measuring::MeasuringHost
    void ZoomAll() override;
    void ReDrawDx7() override;
    void DrawCrossLine(float x, float y, float z) override;
    void WaitApproachPoint(kernel::ElemRecord& slot) override;
    bool WaitApproachPointAway(kernel::ElemRecord& slot,
                               const kernel::ElemRecord& refused) override;
    void ReportMeasuResult(int16_t mode) override;
    void OpenResultBlock(int16_t ringNo, int32_t measureNo, const std::string& code) override;
    void MarkProbedResult(float x, float y) override;
    void EnableToolCalculate() override;
    void ClearAutoTools() override;
    void ShowMeasuPanel() override;
    void AutoRecognize() override;
    void SaveCoordToMemo(int16_t flag) override;
    void ShowWorkCoordinates() override;
    void RecordLearnStep() override;
    void RecordLearnStepAs(const std::string& code) override;
    void AutoStoreElem() override;
    void UnloadRecallWindow() override;
    void ShowRecallDialog() override;
    bool DrawingOpen() override;
    bool KeyinStoring() override;
    bool CalCurveMeasu(const std::string& what) override;
    void TakeBackCurvePoint() override;
    void ShowCurvePointDialog() override;

    // Element memory, opened on first use; nullptr (reported) when it cannot be.
    kernel::ElementMemory* Memory() override;
    // Stores the newest element under the number in txtMNo; `noTeach` 1
    // writes no taught line.
    bool StoreElemToMemo(int16_t noTeach) override;
    commands::StepValueTexts& StepLineValues() override { return StepValues; }
    // The step dialogs' values, kept by the surface commands' link; the
    // part-program link reads and writes them here.
    commands::StepValueTexts& StepValues;

private:
    bool SaveElemToMemo();
    // The element-memory keypad, modeless, kept between uses.
    void ShowElementKeypad();
    QPointer<dialogs::Form15> elementKeypad_;
    bool OpenElementMemory();
    void ShowFunctionPlot(double startSeconds);
    void WireButtons();

    AppParts& p_;
    shell::StatusPanelServices& panels_;
    counters::CounterWindowHooks& unitHooks_;
    ProgramSeam& program_;
    View3DSeam& view3d_;
    AutoToolsSeam& autoTools_;
    CoordSeam& coord_;
    KeyinSeam& keyin_;
    ReportSeam& report_;
    LateSeam<CurveCaptureSeam> curveCapture_;
    LateSeam<CurvePointSeam> curvePoint_;
    commands::AutoRecogState autoRecog_;
    std::unique_ptr<measuring::RepeatLineRunner> lineRunner_;
    std::unique_ptr<measuring::UnitSwitchHost> unitHost_;
    // Element memory, opened on the first store.
    std::unique_ptr<kernel::ElementMemory> memo_;
    // Writes the rows the element memory queued once the event loop is free
    // again: the operator's action is done by then.
    std::unique_ptr<QTimer> memoFlush_;
    kernel::ElemMemoHost& memoHost_;
};

} // namespace app
