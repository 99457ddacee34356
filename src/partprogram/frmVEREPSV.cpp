#include "partprogram/frmVEREPSV.h"

#include "programlines/ProgramFile.h"

namespace partprogram {

namespace {
// The runtime's number for a file that could not be written.
constexpr int kErrPathFileAccess = 75;
} // namespace

bool frmVEREPSV::Command1_Click(const std::vector<std::string>& lines) {
    if (!Command1Enabled()) return false;
    std::string why;
    if (!SaveProgram(DirPath / Text1, lines, &why)) {
        error_ = "ERROR CODE IS " + std::to_string(kErrPathFileAccess) + "\r\n\"" + why + "\"";
        return false;
    }
    error_.clear();
    outcome_ = Outcome::Saved;
    return true;
}

} // namespace partprogram
