#pragma once
// The [SYSTEM] keys the shell reads, each with the default and the buffer
// length its reader passes (a length of 2 returns at most one character).
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// One value of section "SYSTEM" of `iniFile`, cut to bufferLength - 1 characters.
std::string ReadSystemText(std::string_view key, std::string_view defaultText, int bufferLength,
                           std::string_view iniFile);
// The same value as a 16-bit integer: leading number of the text (0 when it
// has none), to the nearest integer with halves to even; a value no 16-bit
// integer can hold reads as the default.
int16_t ReadSystemInt(std::string_view key, std::string_view defaultText, int bufferLength,
                      std::string_view iniFile);

// The values the main window's load step takes from the settings file.
struct LoadTimeSettings {
    char DecimalMark = '.';
    int16_t MachineSetting = 0;
    int16_t Edgeoffset = 0;
    int16_t TransferToRef = 0;
    bool FixedPointCount = true;
    int16_t ExcelMode = 1;
    int16_t SynchroDel = 1;
};

LoadTimeSettings ReadLoadTimeSettings(std::string_view iniFile);

// FixedPointCount from [SYSTEM] LimitPoint (default "0", length 2): true when it reads 0.
bool ReadFixedPointCount(std::string_view iniFile);

// The reticle panel's keys and the run panel's stop method.
struct ReticleSettings {
    int16_t CircleSize = 20;
    int16_t XPosi = 320;
    int16_t YPosi = 240;
};
ReticleSettings ReadReticleSettings(std::string_view iniFile);
int16_t ReadRepeatStopMethod(std::string_view iniFile);

// Writes a pending output-item setting (command code + setting) under
// [SETMEASU]; an empty text writes nothing. False when the file could not be written.
bool WritePendingMeasuSet(const std::string& pending, std::string_view iniFile);

} // namespace shell
