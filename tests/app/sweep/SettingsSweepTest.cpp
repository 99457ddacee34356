// The program starts on the shipped settings with one key damaged, for every
// key of the shipped settings file, the light controller's keys, the first
// value line of each shipped compensation table, a number field of the
// per-axis table and of the correction grid in force, a factor of the lens
// rescaling table and the diameter of tip 1 in the tip table, each set to a
// value no setting can be: empty, beyond a double either way, not a number,
// beyond a float, negative, 5000 characters and bytes that are no UTF-8; the
// fields of the tables in force also to corrections a field holds but no
// scale's error can be, each refused in the one box of message 1879 naming
// its line and value. Each start ends its load without an exception or an abort, shows at most
// one box, and no position, scale, placement, setting, table value, tip
// diameter or light level the program holds is infinite or beyond its range.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "AppReach.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "app/Application.h"
#include "coordsys/TipTable.h"
#include "counters/Compensation.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "lights/control/LightLevels.h"
#include "measuring/MeasuringSettings.h"
#include "measuring/frmVEMM.h"
#include "optics/RescaleTable.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/db/Database.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"
#include "view3d/Dx7Canvas.h"

namespace {

namespace fs = std::filesystem;
namespace b = platform::basic;

// One place a damaged value goes: a key of the settings file, or a line of
// a table file of the program folder.
struct Place {
    std::string file;
    std::string section, key; // for the settings file
    int line = 0;             // for a table file, from 1
    std::string name;         // the test's name
    // How the value goes in: as the whole line, as the first number field of
    // the line (the rest of the line kept as a good one), or as the last
    // factor of a rescaling table the program folder does not ship, or as
    // tip 1's diameter.
    enum class Into { Line, Field, RescaleFactor, TipDiameter } into = Into::Line;
    // Settings put in first, so that the start reads the damaged place.
    std::vector<std::pair<std::string, std::string>> settings = {};
    // Values tried here beyond those every place takes.
    std::vector<std::string> extra = {};
};

// How a failure names its place.
[[maybe_unused]] void PrintTo(const Place& p, std::ostream* os) {
    *os << p.name;
}

const std::vector<std::string>& Values() {
    static const std::vector<std::string> values{"",
                                                 "1E999",
                                                 "-1E999",
                                                 "nan",
                                                 "1E300",
                                                 "-5",
                                                 std::string(5000, '7'),
                                                 "\xff\xfe\x80\xc3 \xe9\x01"};
    return values;
}

// The lines of a text without their CR LF or LF ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = nl + 1;
    }
    return lines;
}

std::string NameOf(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// Every key of the shipped settings file, in its order, and the first value
// line of each compensation table (the grid's first node follows six header
// lines).
std::vector<Place> Places() {
    std::vector<Place> places;
    const auto ini = platform::files::ReadWholeFile(fs::path(TAV_SETTINGS_DIR) / "Tav25D.INI");
    if (!ini) return places;
    std::string section;
    for (std::string line : Lines(*ini)) {
        line = b::Trim(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = b::Trim(line.substr(0, eq));
        places.push_back({"Tav25D.INI", section, key, 0, NameOf(section + "_" + key)});
    }
    for (const auto& [file, line] : std::vector<std::pair<std::string, int>>{
             {"COMP.SET", 1}, {"COMP2.SET", 1}, {"COMP3.SET", 1}, {"KORR.ERR", 7}})
        places.push_back({file, "", "", line, NameOf(file + "_line" + std::to_string(line))});
    // The light controller of two boxes, whose levels are 1..63.
    const std::vector<std::pair<std::string, std::string>> lights{{"UseLightControl", "1"},
                                                                  {"LC_ControlType", "2"}};
    for (const char* key : {"CH1", "CH2", "PortNo", "PortNo2"})
        places.push_back({"Tav25D.INI", "LIGHT", key, 0, std::string("LIGHT_") + key + "_type2",
                          Place::Into::Line, lights});
    // The fields in force also take corrections a field holds but no scale's
    // error can be (X read 0.001 as -900000, a grid node 5 mm off).
    places.push_back({"COMP.SET",
                      "",
                      "",
                      2,
                      "COMP_SET_field_in_force",
                      Place::Into::Field,
                      {{"CompType", "2"}},
                      {"-900000.0000", "900000", "1.5"}});
    places.push_back({"KORR.ERR",
                      "",
                      "",
                      7,
                      "KORR_ERR_field_in_force",
                      Place::Into::Field,
                      {{"CompType", "4"}},
                      {"900000", "5"}});
    places.push_back({"Comp41.set", "", "", 3, "Comp41_set_factor", Place::Into::RescaleFactor});
    places.push_back({"TIPDATA.db", "", "", 0, "TIPDATA_db_tip1_D", Place::Into::TipDiameter});
    return places;
}

bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= b::kMaxCoordinate;
}

bool UsableScale(double v) {
    return v == 0 || (std::isfinite(v) && std::abs(v) >= b::kMinScaleLength &&
                      std::abs(v) <= b::kMaxScaleLength);
}

struct SettingsSweep : ::testing::TestWithParam<Place> {
    TempHome home;
    std::string shipped; // the damaged file as shipped

    void SetUp() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        for (const auto& [key, value] : GetParam().settings)
            ASSERT_TRUE(
                platform::profile::WritePrivateProfileString("SYSTEM", key, value, "Tav25D.INI"));
        if (GetParam().into == Place::Into::RescaleFactor ||
            GetParam().into == Place::Into::TipDiameter)
            return;
        shipped = platform::files::ReadWholeFile(home.file(GetParam().file)).value_or("");
        ASSERT_FALSE(shipped.empty());
    }

    // The shipped file with the one value put in.
    void Damage(const std::string& value) {
        const Place& p = GetParam();
        if (p.into == Place::Into::RescaleFactor) {
            ASSERT_TRUE(platform::files::ReplaceFile(home.file(p.file),
                                                     "2\r\n320,240,1\r\n20,15," + value + "\r\n"));
            return;
        }
        if (p.into == Place::Into::TipDiameter) {
            std::filesystem::remove(home.file(p.file));
            coordsys::TipTable made(home.file(p.file), 2);
            auto db = platform::db::Database::Open(home.file(p.file));
            auto st = db.Prepare("UPDATE TipData SET D = ?1 WHERE TipNo = 1");
            st.Bind(1, value);
            st.Run();
            return;
        }
        ASSERT_TRUE(platform::files::ReplaceFile(home.file(p.file), shipped));
        if (p.line == 0) {
            ASSERT_TRUE(
                platform::profile::WritePrivateProfileString(p.section, p.key, value, p.file));
            return;
        }
        std::vector<std::string> lines = Lines(shipped);
        ASSERT_GE(lines.size(), static_cast<size_t>(p.line));
        std::string& line = lines[static_cast<size_t>(p.line - 1)];
        if (p.into == Place::Into::Field && p.file == "KORR.ERR")
            line = value + " 0";
        else if (p.into == Place::Into::Field) // a per-axis row: X read 0.001 at `value`
            line = std::string(value).append(value.size() < 12 ? 12 - value.size() : 0, ' ') +
                   ",000000.00100,-00000.00000,-00000.00000,-00000.00000,-00000.00000";
        else
            line = value;
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        ASSERT_TRUE(platform::files::ReplaceFile(home.file(p.file), text));
    }

    // One start: the load, one polling tick, and what the windows hold.
    void StartAndCheck(const std::string& value) {
        platform::RecordingPrompt ui;
        {
            app::Application a(ui);
            StartMainWindow(a);
            ASSERT_NE(a.MainWindow(), nullptr);
            measuring::frmVEMM* vemm = MeasuringWindowOf(a);
            ASSERT_NE(vemm, nullptr);
            vemm->SetPolling(false);
            AppReach::PollOnce(a);
            CheckWhatTheWindowsHold(a);
            CheckTheTablesInForce(a);
        }
        QCoreApplication::processEvents();
        std::string boxes;
        for (const auto& s : ui.shown)
            boxes += "[" + s.text.substr(0, 300) + "]\n";
        EXPECT_LE(ui.shown.size(), 1u) << boxes;
        const auto& extra = GetParam().extra;
        if (std::find(extra.begin(), extra.end(), value) != extra.end()) {
            // Not used as beyond a scale's error, naming the line and the field.
            const std::string where = ", line " + std::to_string(GetParam().line) +
                                      ", field 1: \"" + b::Trim(value) + "\"";
            const std::string why = shell::GetMsgText(1879) + " " + shell::GetMsgText(1880);
            EXPECT_TRUE(ui.shown.size() == 1 && ui.shown[0].text.rfind(why + "\r\n", 0) == 0 &&
                        ui.shown[0].text.find(GetParam().file + where) != std::string::npos)
                << boxes;
        }
        // A key that the start reads and replaces is named in its one box. A
        // magnification step that reads as its default 0 (empty, or no
        // leading number) puts the system's scale in use, which the shipped
        // file does not hold: that lost scale is what the box names.
        if (!ui.shown.empty() && GetParam().line == 0 && GetParam().into == Place::Into::Line &&
            ui.shown[0].text.rfind(shell::GetMsgText(1956), 0) == 0) {
            const bool named =
                ui.shown[0].text.find("] " + GetParam().key + " = ") != std::string::npos ||
                (GetParam().key == "ScaleNo" &&
                 ui.shown[0].text.find("[SYSTEM] ScaleLength = \"(empty)\"") != std::string::npos);
            EXPECT_TRUE(named) << boxes;
        }
    }

    // Every table value in force lies within its range, no table in force
    // corrects beyond a scale's error, a loaded rescaling
    // table holds only a lens's factors, tip 1 loads with a tip's diameter
    // or not at all, and the light levels are of the controller's steps.
    void CheckTheTablesInForce(app::Application& a) {
        const counters::CompTables& comp = AppReach::Counters(a).Context().comp;
        for (const auto& row : comp.CompTable)
            for (float v : row)
                EXPECT_TRUE(WithinReach(v)) << v;
        for (int k = 1; k <= 1225; ++k)
            EXPECT_TRUE(WithinReach(comp.KorrErrGrid[k].DX) && WithinReach(comp.KorrErrGrid[k].DY));
        EXPECT_FALSE(counters::AxisTableFault(comp.CompTable));
        EXPECT_FALSE(counters::CoordTableFault(comp.CompGridX, comp.CompSetCols));
        EXPECT_FALSE(counters::CoordTableFault(comp.CompGridY, comp.CompSetCols));
        EXPECT_FALSE(counters::GridFault(comp.KorrErrGrid));
        const optics::RescaleState& r = a.Parts().optics.Rescale;
        if (r.RescaleTableLoaded == -1)
            for (size_t i = 1; i < r.RescaleTable.size(); ++i)
                EXPECT_TRUE(r.RescaleTable[i].factor >= optics::kMinRescaleFactor &&
                            r.RescaleTable[i].factor <= optics::kMaxRescaleFactor)
                    << r.RescaleTable[i].factor;
        if (GetParam().into == Place::Into::TipDiameter) {
            AppReach::Cycle(a).State().ProbeDia = 0;
            AppReach::Coord(a).LoadTip("1");
            const float d = AppReach::Cycle(a).State().ProbeDia;
            EXPECT_TRUE(d >= 0 && d <= measuring::kMaxProbeDiameterMm) << d;
        }
        const measuring::MeasuringSettings& m = MeasuringWindowOf(a)->Settings();
        const b::NumberRange levels = lights::LightLevelRange(m.LC_ControlType);
        if (m.UseLightControl == 1)
            for (int ch = 1; ch <= lights::LightChannels(m.LC_ControlType); ++ch)
                EXPECT_TRUE(levels.Holds(m.LightCh[static_cast<size_t>(ch)]))
                    << ch << ": " << m.LightCh[static_cast<size_t>(ch)];
    }

    void CheckWhatTheWindowsHold(app::Application& a) {
        const auto& cs = AppReach::Counters(a).State();
        for (double v : {cs.CurPosiX, cs.CurPosiY, cs.CurPosiZ, cs.PosiOffsetX, cs.PosiOffsetY,
                         cs.PosiOffsetZ})
            EXPECT_TRUE(WithinReach(v)) << v;
        EXPECT_GT(cs.TimeInterval, 0);
        if (counters::frmCounter* counter = a.CounterWindow())
            for (QLabel* axis : {counter->DispX_Axis, counter->DispY_Axis, counter->DispZ_Axis}) {
                bool ok = false;
                const double v = axis->text().trimmed().toDouble(&ok);
                EXPECT_TRUE(ok && WithinReach(v)) << axis->text().toStdString();
            }
        if (QWidget* view = AppReach::View3D(a).Window().parentWidget()) {
            const QRect r = view->geometry();
            for (int v : {r.left(), r.top(), r.width(), r.height()})
                EXPECT_LT(std::abs(v), 100000);
        }
        const image::ImageSettings& s = ImageWindowOf(a)->Settings;
        EXPECT_TRUE(WithinReach(s.SaveROx) && WithinReach(s.SaveROy));
        const auto& lens = a.Parts().optics.Lens;
        for (double scale : {s.ScaleLength, s.ScaleLengthX, s.ScaleLengthY, lens.ScaleLength,
                             lens.ScaleLengthX, lens.ScaleLengthY})
            EXPECT_TRUE(UsableScale(scale)) << scale;
        EXPECT_TRUE(std::isfinite(lens.ScaleAngle) && std::abs(lens.ScaleAngle) < 7);
        const measuring::MeasuringSettings& m = MeasuringWindowOf(a)->Settings();
        for (float v : {m.LatchWaitTime, m.ReceiveTime, m.Xoffset, m.Yoffset, m.Zoffset,
                        m.OrgProbeDimeter, m.ProbeDimeter, m.CroseLineXPosi, m.CroseLineYPosi,
                        m.Dev_dist, m.VEMOPosiTop, m.VEMOPosiLeft})
            EXPECT_TRUE(std::isfinite(v)) << v;
        // A tip and the reference sphere always have a size.
        EXPECT_GT(m.ProbeDimeter, 0);
        EXPECT_GT(m.OrgProbeDimeter, 0);
        EXPECT_GE(m.ScaleTimes, 2);
        EXPECT_TRUE(m.NumAxis == 2 || m.NumAxis == 3);
        for (int16_t v : {m.AddCheckSum, m.WaitGoToOK, m.ReceiveOK, m.LC_ControlType})
            EXPECT_GE(v, 0);
    }
};

} // namespace

TEST_P(SettingsSweep, StartsOnEveryDamagedValue) {
    std::vector<std::string> values = Values();
    values.insert(values.end(), GetParam().extra.begin(), GetParam().extra.end());
    for (const std::string& value : values) {
        SCOPED_TRACE(GetParam().file + " " + GetParam().section + " " + GetParam().key + " line " +
                     std::to_string(GetParam().line) + " = \"" +
                     b::ToValidUtf8(value.substr(0, 20)) + "\"");
        Damage(value);
        if (HasFatalFailure()) return;
        StartAndCheck(value);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedSettings, SettingsSweep, ::testing::ValuesIn(Places()),
                         [](const auto& info) { return info.param.name; });
