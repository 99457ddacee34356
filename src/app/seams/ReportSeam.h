#pragma once
// What the other links ask of the result report and its document.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/ReportTypes.h"
#include "resultdoc/ResultDocument.h"

namespace measuring {
class frmVEMM;
}
namespace resultdoc {
class frmEdit;
}

namespace app {

class ReportSeam {
public:
    virtual ~ReportSeam() = default;
    // The result document's state.
    virtual resultdoc::ResultDocState& Document() = 0;
    // The report's state.
    virtual report::ReportState& State() = 0;
    // The report's settings as they stand.
    virtual report::ReportSettings Settings() = 0;
    // The result document's and the measuring window's windows.
    virtual void SetWindow(resultdoc::frmEdit* edit, measuring::frmVEMM* vemm) = 0;
    // Reports the finished command.
    virtual void Report() = 0;
    // A line of text into the result document.
    virtual void AddResultText(const std::string& text) = 0;
    // A line of text printed and into the result document.
    virtual void PrintResultLine(const std::string& text) = 0;
    // A result block opened before its values.
    virtual void OpenResultBlock(int16_t ring, int32_t measureNo, const std::string& code) = 0;
    // Lines the next result block opens with (what a key-in typed), in its
    // own block rather than the block before it; an empty list drops any
    // held lines.
    virtual void HoldBlockLines(std::vector<std::string> lines) = 0;
    // Probed points marked in the result.
    virtual void MarkProbed(float x, float y) = 0;
    virtual void MarkProbedBlock() = 0;
    // Values reported beside the element's own.
    virtual void SetExtraValues(const std::vector<float>& values) = 0;
    // Enables or greys the deviation-curve menu as reports come.
    virtual void SetDevCurveMenu(std::function<void(bool)> enable) = 0;
    // A replayed tolerance line for the newest element.
    virtual void ReplayTolerance(const std::string& itemCode, const std::string& nominal,
                                 const std::string& upper, const std::string& lower,
                                 bool firstOfStep, bool lastOfStep) = 0;
};

} // namespace app
