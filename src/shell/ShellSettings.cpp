/*
 * Reads the shell's [SYSTEM] keys and writes one pending entry back under [SETMEASU]. Numbers pass
 * through ReadSystemInt, so a value out of range falls back to the default given at the call. The
 * buffer length passed with each key decides how much of its text counts, so changing a length can
 * change the value read.
 */
#include "shell/ShellSettings.h"

#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/NumberText.h"

namespace shell {

namespace {
constexpr char kSystem[] = "SYSTEM";
}

std::string ReadSystemText(std::string_view key, std::string_view defaultText, int bufferLength,
                           std::string_view iniFile) {
    return platform::profile::GetPrivateProfileString(kSystem, key, defaultText, bufferLength,
                                                      iniFile);
}

int16_t ReadSystemInt(std::string_view key, std::string_view defaultText, int bufferLength,
                      std::string_view iniFile) {
    // A value no 16-bit integer holds reads as the default, the key told as
    // replaced.
    return platform::profile::GetCheckedInt16(kSystem, key, defaultText, bufferLength, iniFile);
}

bool ReadFixedPointCount(std::string_view iniFile) {
    // Length 2 leaves one character to judge: "10" reads as 1 and gives false, while "05" reads as
    // 0 and gives true.
    return ReadSystemInt("LimitPoint", "0", 2, iniFile) == 0;
}

LoadTimeSettings ReadLoadTimeSettings(std::string_view iniFile) {
    LoadTimeSettings s;
    const std::string mark = ReadSystemText("DecimalMark", ".", 2, iniFile);
    // An empty value leaves the buffer's first character, a blank.
    s.DecimalMark = mark.empty() ? ' ' : mark[0];
    s.MachineSetting = ReadSystemInt("MachineSetting", "0", 10, iniFile);
    s.Edgeoffset = ReadSystemInt("Edgeoffset", "0", 10, iniFile);
    s.TransferToRef = ReadSystemInt("TransferToRef", "0", 256, iniFile);
    s.FixedPointCount = ReadFixedPointCount(iniFile);
    // Every value other than 2 becomes 1. Only the first character is seen, so "25" also gives 2.
    s.ExcelMode = ReadSystemInt("ExcelMode", "1", 2, iniFile) == 2 ? 2 : 1;
    s.SynchroDel = ReadSystemInt("SynchroDel", "1", 2, iniFile);
    return s;
}

ReticleSettings ReadReticleSettings(std::string_view iniFile) {
    ReticleSettings r;
    r.CircleSize = ReadSystemInt("CroseLineCircleSize", "20", 256, iniFile);
    r.XPosi = ReadSystemInt("CroseLineXPosi", "320", 256, iniFile);
    r.YPosi = ReadSystemInt("CroseLineYPosi", "240", 256, iniFile);
    return r;
}

int16_t ReadRepeatStopMethod(std::string_view iniFile) {
    return ReadSystemInt("RepeatStopMethod", "0", 256, iniFile);
}

bool WritePendingMeasuSet(const std::string& pending, std::string_view iniFile) {
    if (pending.empty()) return true;
    const std::string key = pending.substr(0, 3);
    // "ABC12" is written as key ABC with value 12. A text of three characters or fewer gives an
    // empty value, and the size test keeps substr from throwing on a shorter one.
    const std::string value = pending.size() > 3 ? pending.substr(3) : std::string();
    return platform::profile::WritePrivateProfileString("SETMEASU", key, value, iniFile);
}

} // namespace shell
