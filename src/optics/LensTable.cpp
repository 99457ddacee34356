#include "optics/LensTable.h"

#include <cmath>

#include "image/ImageSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"

namespace optics {
namespace {

namespace basic = platform::basic;
namespace profile = platform::profile;

constexpr const char* kSection = "SCALE";
constexpr const char* kLengthKeys[3] = {"ScaleLength", "ScaleLengthX", "ScaleLengthY"};

std::string Read(const std::string& ini, const std::string& key, const char* def) {
    // A text is taken up to its first NUL.
    std::string t = profile::GetPrivateProfileString(kSection, key, def, 256, ini);
    const size_t nul = t.find('\0');
    return nul == std::string::npos ? t : t.substr(0, nul);
}

// A stored length (pixels per millimetre) in the decimal mark of the system;
// false when the text is no number or its size lies outside what a lens can
// have, so that dividing by it cannot overflow. 0 stays: it marks a lens
// that is not calibrated.
bool LengthOf(const std::string& text, char mark, double& out) {
    const auto v = basic::NumberChecked(basic::Replace(text, ".", std::string(1, mark)), mark);
    if (!v || !(*v == 0 ||
                (std::abs(*v) >= basic::kMinScaleLength && std::abs(*v) <= basic::kMaxScaleLength)))
        return false;
    out = *v;
    return true;
}

} // namespace

void ScaleTable::Read(const std::string& ini, char mark) {
    for (int n = 1; n <= 5; ++n) {
        const std::string num = std::to_string(n);
        ScaleTableRecord& r = Records[static_cast<size_t>(n)];
        r.ScaleName = optics::Read(ini, "ScaleName" + num, "1x");
        float* lengths[3] = {&r.ScaleLength, &r.ScaleLengthX, &r.ScaleLengthY};
        for (int a = 0; a < 3; ++a) {
            // A length the file has lost or holds damaged is no calibration:
            // 0 here, and its text kept as found so that writing the table
            // back leaves the magnification as uncalibrated as it was,
            // instead of making up a scale of one pixel per millimetre.
            const std::string text = optics::Read(ini, kLengthKeys[a] + num, "");
            double v = 0;
            if (!LengthOf(text, mark, v)) v = 0;
            *lengths[a] = static_cast<float>(v);
            LengthTexts[static_cast<size_t>(n)][static_cast<size_t>(a)] = text;
        }
    }
}

void TakeLensScale(LensCalibration& lens, const std::string& iniFile, int n, char decimalMark,
                   bool zeroIsOne) {
    const image::LensScale scale = image::ReadLensScale(iniFile, n, decimalMark, zeroIsOne);
    lens.ScaleLength = scale.length;
    lens.ScaleLengthX = scale.lengthX;
    lens.ScaleLengthY = scale.lengthY;
    lens.Unusable = scale.unusable;
}

int16_t ReadScaleNum(const std::string& ini) {
    const std::string t = Read(ini, "ScaleNum", "1");
    const std::string trimmed = basic::Trim(t);
    if (trimmed.empty() || !(std::isdigit(static_cast<unsigned char>(trimmed[0])) ||
                             trimmed[0] == '-' || trimmed[0] == '+'))
        return 5;
    const auto read = basic::ValChecked(t);
    if (!read) return 5;
    const double v = *read;
    if (v > 5) return 5;
    if (v < 0) return 0;
    return static_cast<int16_t>(std::floor(v));
}

LensDialogModel::LensDialogModel(LensCalibration& lens, ScaleTable& table, LensDialogHost host,
                                 platform::UserPrompt& ui, std::string appTitle,
                                 std::string iniFile, char decimalMark, bool selectLayout)
    : SelectLayout(selectLayout), lens_(lens), table_(table), host_(std::move(host)), ui_(ui),
      title_(std::move(appTitle)), ini_(std::move(iniFile)), mark_(decimalMark) {}

void LensDialogModel::Load() {
    lens_.ScaleChosen = 0;
    table_.Read(ini_, mark_);
    const int16_t count = ReadScaleNum(ini_);
    LensChangerShown = host_.LensChangerFitted && host_.LensChangerFitted();
    if (LensChangerShown) {
        const LensChangerPort* port = host_.LensPort ? host_.LensPort() : nullptr;
        LensPortOpen = port != nullptr;
        // A changer that does not answer leaves LensNo as it was.
        if (port) LensShown = QueryLensInPlace(*port, lens_.LensNo).shown;
    }
    const double scaleNo = basic::ValOr(Read(ini_, "ScaleNo", "1"), 0);
    List.clear();
    for (int n = 1; n <= count; ++n)
        List.push_back(table_.Records[static_cast<size_t>(n)].ScaleName);
    // An empty list offers one entry of its own; the table has no such record.
    if (List.empty()) List.push_back("10x");
    Selected = -1;
    if (SelectLayout) {
        txtSelectMag = host_.Get_StatusBar ? host_.Get_StatusBar("Mag_V") : std::string();
    } else if (scaleNo >= 1 && scaleNo <= static_cast<double>(List.size()) &&
               scaleNo == std::floor(scaleNo)) {
        Selected = static_cast<int>(scaleNo) - 1;
    }
}

void LensDialogModel::Message(int16_t number, int style) {
    ui_.MsgBox(host_.GetMsgText ? host_.GetMsgText(number) : std::string(), style, title_);
}

void LensDialogModel::Write(const std::string& key, const std::string& value) {
    if (!profile::WritePrivateProfileString(kSection, key, value, ini_)) unstored_ = true;
}

bool LensDialogModel::Stored() {
    if (!unstored_) return true;
    unstored_ = false;
    // The failure was told; the list shows what the settings hold and the
    // dialog stays open.
    table_.Read(ini_, mark_);
    List.clear();
    for (int n = 1; n <= ReadScaleNum(ini_); ++n)
        List.push_back(table_.Records[static_cast<size_t>(n)].ScaleName);
    if (List.empty()) List.push_back("10x");
    Selected = -1;
    return false;
}

void LensDialogModel::WriteRecord(int key, int record) {
    const std::string num = std::to_string(key);
    const size_t r = static_cast<size_t>(record);
    Write("ScaleName" + num, table_.Records[r].ScaleName);
    for (int a = 0; a < 3; ++a)
        Write(kLengthKeys[a] + num, table_.LengthTexts[r][static_cast<size_t>(a)]);
}

void LensDialogModel::MakeCurrent(int16_t n, bool withLengths) {
    lens_.ScaleNo = n;
    if (host_.Set_StatusBar)
        host_.Set_StatusBar("Mag_V", table_.Records[static_cast<size_t>(n)].ScaleName);
    if (withLengths) TakeLensScale(lens_, ini_, n, mark_);
    if (host_.LoadRescaleTable) host_.LoadRescaleTable(n);
    Closed = true;
}

int16_t LensDialogModel::SelectedEntry(int16_t noneMessage) {
    if (Selected >= 0) return static_cast<int16_t>(Selected + 1);
    Message(noneMessage, platform::vbInformation);
    return 0;
}

void LensDialogModel::Add() {
    if (!AddEnabled || Closed) return;
    if (List.size() >= 5) {
        Message(1486, platform::vbCritical);
        return;
    }
    const std::string t = basic::Trim(txtMag);
    // The name is kept as typed; its number only says whether it is negative.
    const double lead = basic::ValOr(t, 0);
    if (lead < 0) {
        Message(1489, platform::vbCritical);
        return;
    }
    for (size_t i = 0; i < List.size(); ++i) {
        if (List[i] == t) {
            Selected = static_cast<int>(i);
            txtMag.clear();
            Message(1487, platform::vbCritical);
            return;
        }
    }
    if (t.empty()) {
        Message(1488, platform::vbCritical);
        return;
    }
    List.push_back(txtMag);
    const int16_t c = static_cast<int16_t>(List.size());
    Write("ScaleNum", std::to_string(c));
    Write("ScaleNo", std::to_string(c));
    table_.Records[static_cast<size_t>(c)].ScaleName = txtMag;
    // Only the entries there are: a name nobody typed is not written.
    for (int n = 1; n <= c; ++n)
        Write("ScaleName" + std::to_string(n), table_.Records[static_cast<size_t>(n)].ScaleName);
    if (!Stored()) return;
    lens_.ScaleChosen = -1;
    // The lengths of the new entry come with its calibration.
    MakeCurrent(c, false);
}

void LensDialogModel::Change() {
    if (!ChangeEnabled || Closed) return;
    const int16_t n = SelectedEntry(1490);
    if (n == 0) return;
    Write("ScaleNo", std::to_string(n));
    if (!Stored()) return;
    lens_.ScaleChosen = -1;
    MakeCurrent(n, false);
}

void LensDialogModel::Delete() {
    if (!DeleteEnabled || Closed) return;
    if (SelectedEntry(1491) == 0) return;
    const int answer = ui_.MsgBox(
        host_.GetMsgText ? host_.GetMsgText(1492) : std::string(),
        platform::vbYesNo + platform::vbDefaultButton2 + platform::vbCritical, "Scale Set up");
    if (answer != platform::vbYes) return;
    const int k = Selected + 1;
    List.erase(List.begin() + Selected);
    Selected = -1;
    Write("ScaleNum", std::to_string(List.size()));
    // Later entries move down; entry 5 keeps its keys.
    for (int j = k; j <= 4; ++j)
        WriteRecord(j, j + 1);
    if (!Stored()) return;
    table_.Read(ini_, mark_);
}

void LensDialogModel::Exit() {
    if (Closed) return;
    const int16_t n = SelectedEntry(1490);
    if (n == 0) return;
    // A calibration stored since the table was read stands in the file:
    // take its lengths from there so that writing the table back keeps it.
    ScaleTable now;
    now.Read(ini_, mark_);
    table_.LengthTexts = now.LengthTexts;
    for (int r = 1; r <= 5; ++r) {
        auto& rec = table_.Records[static_cast<size_t>(r)];
        rec.ScaleLength = now.Records[static_cast<size_t>(r)].ScaleLength;
        rec.ScaleLengthX = now.Records[static_cast<size_t>(r)].ScaleLengthX;
        rec.ScaleLengthY = now.Records[static_cast<size_t>(r)].ScaleLengthY;
    }
    Write("ScaleNum", std::to_string(List.size()));
    Write("ScaleNo", std::to_string(n));
    // The entries of the list; records beyond them are no entries, and
    // their defaults are not written.
    for (int r = 1; r <= static_cast<int>(List.size()) && r <= 5; ++r)
        WriteRecord(r, r);
    if (!Stored()) return;
    MakeCurrent(n, true);
}

void LensDialogModel::OK() {
    if (Closed) return;
    const int16_t n = SelectedEntry(1490);
    if (n == 0) return;
    Write("ScaleNo", std::to_string(n));
    if (!Stored()) return;
    MakeCurrent(n, true);
}

void LensDialogModel::ListClick(int position) {
    if (position < 0 || position >= static_cast<int>(List.size())) return;
    Selected = position;
    if (SelectLayout) txtSelectMag = List[static_cast<size_t>(position)];
}

} // namespace optics
