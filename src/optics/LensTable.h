#pragma once
// The lens table: up to five magnifications with their names and pixel
// scales in [SCALE] of the settings file, the copy of it in memory, and the
// lens dialog's behaviour on it (free of widgets; frmConfigScale shows it).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "optics/ImageToStage.h"
#include "optics/LensQuery.h"

namespace platform {
class UserPrompt;
}

namespace optics {

struct ScaleTableRecord {
    std::string ScaleName;
    float ScaleLength = 0, ScaleLengthX = 0, ScaleLengthY = 0;
};

// The table in memory: records 1..5 mirror the file's entries, 0 is unused.
// Each length is also kept as the text it was stored with, so that writing
// the table back never cuts a stored value to 32 bits.
struct ScaleTable {
    std::array<ScaleTableRecord, 6> Records{};
    std::array<std::array<std::string, 3>, 6> LengthTexts{};
    // Reads records 1..5 ("1x" where a name is missing; a length that is
    // missing or not a length reads 0, not calibrated, its text kept).
    void Read(const std::string& iniFile, char decimalMark);
};

// Makes magnification n's pixel scales from the settings those of `lens`
// (0 stays 0 unless `zeroIsOne`); a scale that cannot be used leaves all
// three 0 and names its setting in lens.Unusable (image::ReadLensScale).
void TakeLensScale(LensCalibration& lens, const std::string& iniFile, int n, char decimalMark,
                   bool zeroIsOne = false);

// What the dialog reaches outside itself.
struct LensDialogHost {
    std::function<std::string(int16_t)> GetMsgText;
    std::function<void(const std::string& key, const std::string& text)> Set_StatusBar;
    std::function<std::string(const std::string& key)> Get_StatusBar;
    std::function<void(int16_t n)> LoadRescaleTable;
    // A lens changer is fitted ([SYSTEM] useNCNT); its port, when one is
    // open (null: none, and the lens in place is not asked).
    std::function<bool()> LensChangerFitted;
    std::function<const LensChangerPort*()> LensPort;
};

// The number of entries "ScaleNum" names: 0..5; above 5, or a text that is
// no number, counts as 5.
int16_t ReadScaleNum(const std::string& iniFile);

class LensDialogModel {
public:
    LensDialogModel(LensCalibration& lens, ScaleTable& table, LensDialogHost host,
                    platform::UserPrompt& ui, std::string appTitle, std::string iniFile,
                    char decimalMark, bool selectLayout);

    // The load step: table and count from the file, the list filled and the
    // current entry picked (edit layout) or its name shown (select layout).
    void Load();

    const bool SelectLayout;
    std::vector<std::string> List; // cboMag or lstMag
    int Selected = -1;             // list position, -1 none
    std::string txtMag;            // name of a new entry (edit layout)
    std::string txtSelectMag;      // select layout
    bool AddEnabled = true, ChangeEnabled = true, DeleteEnabled = true;
    // The lens changer's part of the load: shown with a changer fitted; the
    // number it reported (empty when it did not answer or has no port).
    bool LensChangerShown = false, LensPortOpen = false;
    std::string LensShown;
    bool Closed = false;

    void Add();
    void Change();
    void Delete();
    void Exit();
    void OK();
    void Cancel() { Closed = true; }
    void ListClick(int position);

private:
    void Message(int16_t number, int style);
    // A write that fails marks the action unstored.
    void Write(const std::string& key, const std::string& value);
    // True when every write of the action was stored; otherwise the table and
    // list are read again from the settings.
    bool Stored();
    void WriteRecord(int key, int record);
    void MakeCurrent(int16_t n, bool withLengths);
    // The selected entry's number (1 on); 0, with message `noneMessage`,
    // when none is selected.
    int16_t SelectedEntry(int16_t noneMessage);

    LensCalibration& lens_;
    ScaleTable& table_;
    LensDialogHost host_;
    platform::UserPrompt& ui_;
    std::string title_, ini_;
    char mark_;
    bool unstored_ = false;
};

} // namespace optics
