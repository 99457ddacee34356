#include "partprogram/frmVEREPSV.h"

#include <algorithm>
#include <system_error>

#include "partprogram/lines/ProgramFile.h"

namespace partprogram {

namespace {
// The runtime's number for a file that could not be written.
constexpr int kErrPathFileAccess = 75;
} // namespace

std::vector<std::string> frmVEREPSV::File1() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(DirPath, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && HasProgramExtension(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
