// The program starts on the shipped settings with one key damaged, for every
// key of the shipped settings file and the first value line of each shipped
// compensation table, each set to a value no setting can be: empty, beyond a
// double either way, not a number, beyond a float, negative, 5000 characters
// and bytes that are no UTF-8. Each start ends its load without an exception
// or an abort, shows at most one box, and no position, scale, placement or
// setting the windows show is infinite or beyond its range.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TempHome.h"
#include "app/Application.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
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
        shipped = platform::files::ReadWholeFile(home.file(GetParam().file)).value_or("");
        ASSERT_FALSE(shipped.empty());
    }

    // The shipped file with the one value put in.
    void Damage(const std::string& value) {
        const Place& p = GetParam();
        ASSERT_TRUE(platform::files::ReplaceFile(home.file(p.file), shipped));
        if (p.line == 0) {
            ASSERT_TRUE(
                platform::profile::WritePrivateProfileString(p.section, p.key, value, p.file));
            return;
        }
        std::vector<std::string> lines = Lines(shipped);
        ASSERT_GE(lines.size(), static_cast<size_t>(p.line));
        lines[static_cast<size_t>(p.line - 1)] = value;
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
            a.CreateMainWindow(1, 0);
            ASSERT_NE(a.MainWindow(), nullptr);
            measuring::frmVEMM* vemm = a.MeasuringWindow();
            ASSERT_NE(vemm, nullptr);
            vemm->SetPolling(false);
            a.PollOnce();
            CheckWhatTheWindowsHold(a);
        }
        QCoreApplication::processEvents();
        std::string boxes;
        for (const auto& s : ui.shown)
            boxes += "[" + s.text.substr(0, 300) + "]\n";
        EXPECT_LE(ui.shown.size(), 1u) << boxes;
        // A key that the start reads and replaces is named in its one box. A
        // magnification step that reads as its default 0 (empty, or no
        // leading number) puts the system's scale in use, which the shipped
        // file does not hold: that lost scale is what the box names.
        if (!ui.shown.empty() && GetParam().line == 0 &&
            ui.shown[0].text.rfind(shell::GetMsgText(1956), 0) == 0) {
            const bool named =
                ui.shown[0].text.find("] " + GetParam().key + " = ") != std::string::npos ||
                (GetParam().key == "ScaleNo" &&
                 ui.shown[0].text.find("[SYSTEM] ScaleLength = \"(empty)\"") != std::string::npos);
            EXPECT_TRUE(named) << boxes;
        }
        (void)value;
    }

    void CheckWhatTheWindowsHold(app::Application& a) {
        const auto& cs = a.Counters().State();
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
        if (QWidget* view = a.View3D().Window().parentWidget()) {
            const QRect r = view->geometry();
            for (int v : {r.left(), r.top(), r.width(), r.height()})
                EXPECT_LT(std::abs(v), 100000);
        }
        const image::ImageSettings& s = a.ImageWindow()->Settings;
        EXPECT_TRUE(WithinReach(s.SaveROx) && WithinReach(s.SaveROy));
        const auto& lens = a.Optics().State().Lens;
        for (double scale : {s.ScaleLength, s.ScaleLengthX, s.ScaleLengthY, lens.ScaleLength,
                             lens.ScaleLengthX, lens.ScaleLengthY})
            EXPECT_TRUE(UsableScale(scale)) << scale;
        EXPECT_TRUE(std::isfinite(lens.ScaleAngle) && std::abs(lens.ScaleAngle) < 7);
        const measuring::MeasuringSettings& m = a.MeasuringWindow()->Settings();
        for (float v : {m.LatchWaitTime, m.ReceiveTime, m.Xoffset, m.Yoffset, m.Zoffset,
                        m.OrgProbeDimeter, m.ProbeDimeter, m.CroseLineXPosi, m.CroseLineYPosi,
                        m.Dev_dist, m.VEMOPosiTop, m.VEMOPosiLeft})
            EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_GE(m.ScaleTimes, 2);
        EXPECT_TRUE(m.NumAxis == 2 || m.NumAxis == 3);
        for (int16_t v : {m.AddCheckSum, m.WaitGoToOK, m.ReceiveOK, m.LC_ControlType})
            EXPECT_GE(v, 0);
    }
};

} // namespace

TEST_P(SettingsSweep, StartsOnEveryDamagedValue) {
    for (const std::string& value : Values()) {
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
