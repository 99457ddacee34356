#pragma once
// The program-wide values the start-up sequence and the main window's
// commands set and read. One instance is owned by the application and handed
// by reference to whoever needs it; tests build their own.
#include <array>
#include <cstdint>
#include <string>

namespace shell {

// The message-box title: "Tav25D" in a field of ten characters.
inline constexpr char kProgramName[] = "Tav25D";
inline constexpr int kAppTitleWidth = 10;
// The settings file, a bare name resolved in the system folder.
inline constexpr char kIniFileName[] = "Tav25D.INI";

struct ShellState {
    bool ProgramStarted = false; // the welcome window has been shown
    std::string VersionText;     // "01.05": major and minor, each two digits
    std::string IniFileName = kIniFileName;
    std::string AppTitle;       // "Tav25D" padded with blanks to ten characters
    std::string StartDir;       // current folder when the measuring window loaded
    std::string StartDrive;     // its drive ("C:"), empty for a folder without one
    std::string AppPath;        // program folder
    std::string AppPathNoDrive; // program folder without its drive

    // Mirrors of [SYSTEM] keys read by the main window's load step.
    char DecimalMark = '.';
    int16_t MachineSetting = 0;
    int16_t Edgeoffset = 0;
    bool FixedPointCount = true; // LimitPoint is 0: commands take their fixed count
    int16_t ExcelMode = 1;       // 2, else 1
    int16_t SynchroDel = 1;

    // Spreadsheet output runs along a row; no sheet is linked at start.
    int16_t ExcelByRow = -1;
    int16_t ExcelByColumn = 0;
    bool ExcelLinkOn = false;

    // 3-D view settings the load step initialises.
    int16_t AppVariant = 0;
    std::array<int32_t, 31> GraphColor{};
    float GraphMarkSize = 0.0f;

    int16_t MarkMode = 0;
    float CrossAxisAngle = 0.0f;

    // A command code (three characters) followed by the output-item setting
    // the dialog has not saved yet; written at the next toolbar button.
    std::string PendingMeasuSet;
    // Kind of pending image tool: 0 none, 15 element search around the circle reticle.
    int16_t AutoToolKind = 0;
    // The "Mag" panel has asked for the lens list.
    bool SelectMag = false;
};

// "Tav25D" padded with blanks to the title field's width.
std::string MakeAppTitle();

// "MM.mm": each part formatted with two digits and cut to two characters.
std::string MakeVersionText(int major, int minor);

// Folders with a drive ("C:\\TAV") give the drive and the rest; folders
// without one (all of them on this system) have an empty drive.
std::string DriveOf(const std::string& folder);
std::string PathWithoutDrive(const std::string& folder);

// The main window's caption for a version text.
std::string MakeMainCaption(const std::string& versionText);

} // namespace shell
