#pragma once
// What the other links ask of the part programs: the program list, the run
// state, teaching and the replay's starts and stops.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/RunState.h"
#include "partprogram/ProgramList.h"

namespace app {

class ProgramSeam {
public:
    virtual ~ProgramSeam() = default;
    // The taught or loaded program.
    virtual partprogram::ProgramList& Program() = 0;
    // The run state the tick, the dispatcher and the report share.
    virtual RunState& Run() = 0;
    // The motion controller's manual-move state; 0 without a controller.
    virtual int16_t ManualMoveState() const = 0;
    // The line number of the run.
    virtual int16_t& RepeatLineNo() = 0;
    // True while teaching.
    virtual bool Teaching() const = 0;
    // The teach switch of the main window.
    virtual void learn_Click() = 0;
    // The measuring window's teach panel.
    virtual void TeachPanel_Click() = 0;
    // Every finish: the step's lines while teaching.
    virtual void RecordLearnStep() = 0;
    // The same under `code` rather than the current command's.
    virtual void RecordLearnStepAs(const std::string& code) = 0;
    // The store (561) or recall (562) of the work system under `address`
    // recorded as a step while teaching.
    virtual void RecordAddressStep(const std::string& code, const std::string& address) = 0;
    // After every finish: the newest element into element memory.
    virtual void AutoStoreElem() = 0;
    // The program list window.
    virtual void ShowTaughtSteps() = 0;
    // The list window's stop: ends a run or teaching.
    virtual void Command3D5_Click() = 0;
    // The element recall dialog, with or without its buttons.
    virtual void ShowRecallDialog(bool withButtons) = 0;
    // The armed command's remaining points from the newest elements.
    virtual void RecallElement(int16_t mode) = 0;
    // Closes the recall dialog.
    virtual void UnloadRecallDialog() = 0;
    // The repeat command: a program chosen in the file dialog.
    virtual void OpenRepeat() = 0;
    // The measuring window's run button.
    virtual void ShowRepeatWindow() = 0;
    // A quick-panel program button's file, loaded whole and run.
    virtual bool RunButtonRepeat(const std::filesystem::path& path) = 0;
    // One program line run at once.
    virtual void RunRepeatLine(const std::string& line) = 0;
    // Ends the run.
    virtual void EndRepeatRun() = 0;
    // The operator ended the mode of the step the run waits on: the run
    // ends there and says at which step.
    virtual void EndAtOperatorsStop() = 0;
};

} // namespace app
