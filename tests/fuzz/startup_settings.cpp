// The settings the windows read at start: any values for the keys of
// Tav25D.INI that the start reads, over the shipped settings. The whole
// program starts on the simulated machine (main window loaded, one polling
// tick) with no exception leaving it, and no stage position, offset, shown
// count or window placement is infinite or beyond the stage's reach.
//
// The input is lines. A line "Key=value" whose key is one the start reads
// sets that key (in every section that has it); any other line sets the key
// its first byte picks among them to the rest of the line, so that mutated
// names still reach real keys.
#include "AppReach.h"
#include "FuzzCheck.h"
#include "RecordingPrompt.h"
#include "ShippedProgram.h"
#include "app/Application.h"
#include "counters/frmCounter.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ReadWatch.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"
#include "view3d/Dx7Canvas.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace b = platform::basic;

constexpr const char* kIni = "Tav25D.INI";

bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= 999999;
}

struct Key {
    std::string section, name;
};

struct Setup {
    std::string shipped;   // the shipped settings file
    std::vector<Key> keys; // every key of the settings file the start reads
};

// Starts the program once, checks what it holds, and ends it.
void StartAndCheck() {
    platform::RecordingPrompt ui;
    {
        app::Application a(ui);
        StartMainWindow(a);
        if (measuring::frmVEMM* m = MeasuringWindowOf(a)) m->SetPolling(false);
        AppReach::PollOnce(a);
        const auto& cs = AppReach::Counters(a).State();
        for (double v : {cs.CurPosiX, cs.CurPosiY, cs.CurPosiZ, cs.PosiOffsetX, cs.PosiOffsetY,
                         cs.PosiOffsetZ})
            FUZZ_CHECK(WithinReach(v));
        if (counters::frmCounter* counter = a.CounterWindow())
            for (QLabel* axis : {counter->DispX_Axis, counter->DispY_Axis, counter->DispZ_Axis}) {
                bool ok = false;
                const double v = axis->text().trimmed().toDouble(&ok);
                FUZZ_CHECK(!ok || WithinReach(v));
            }
        if (QWidget* view = AppReach::View3D(a).Window().parentWidget()) {
            const QRect r = view->geometry();
            for (int v : {r.left(), r.top(), r.width(), r.height()})
                FUZZ_CHECK(std::abs(v) <= 999999);
        }
        if (image::frmIMAGE* image = ImageWindowOf(a))
            FUZZ_CHECK(WithinReach(image->Settings.SaveROx) &&
                       WithinReach(image->Settings.SaveROy));
    }
    QCoreApplication::processEvents();
}

const Setup& TheSetup() {
    static const Setup setup = [] {
        Setup s;
        static QApplication* qt = fuzz::StartShippedProgram("fuzz_startup_settings");
        const auto shipped = platform::files::ReadWholeFile(platform::files::SystemFolder() / kIni);
        if (!shipped) std::abort();
        s.shipped = *shipped;
        // The keys the start reads, learnt from one start on the shipped
        // settings, in a fixed order.
        std::set<std::pair<std::string, std::string>> seen;
        platform::profile::SettingsReadWatch() =
            [&seen](std::string_view section, std::string_view key, std::string_view file) {
                if (b::UCase(fs::path(std::string(file)).filename().string()) == "TAV25D.INI")
                    seen.insert({b::UCase(std::string(section)), std::string(key)});
            };
        StartAndCheck();
        platform::profile::SettingsReadWatch() = {};
        for (const auto& [section, key] : seen)
            s.keys.push_back({section, key});
        if (s.keys.size() < 20) std::abort(); // the watch saw the start's reads
        // The application goes at exit before the statics that Qt made
        // during the first start, which its own ending still uses.
        std::atexit([] { delete qt; });
        return s;
    }();
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Setup& s = TheSetup();
    if (!platform::files::ReplaceFile(platform::files::SystemFolder() / kIni, s.shipped))
        std::abort();
    std::map<std::string, std::vector<const Key*>> byName;
    for (const Key& k : s.keys)
        byName[b::UCase(k.name)].push_back(&k);
    for (std::string_view line : fuzz::Split(fuzz::Bytes(data, size), '\n', 64)) {
        if (line.empty()) continue;
        std::vector<const Key*> targets;
        std::string_view value;
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            const auto named = byName.find(b::UCase(b::Trim(std::string(line.substr(0, eq)))));
            if (named != byName.end()) targets = named->second, value = line.substr(eq + 1);
        }
        if (targets.empty()) {
            targets.push_back(&s.keys[static_cast<unsigned char>(line[0]) % s.keys.size()]);
            value = line.substr(eq != std::string_view::npos ? eq + 1 : 1);
        }
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        // A value the settings file cannot hold (a line break) is left out.
        for (const Key* k : targets)
            platform::profile::WritePrivateProfileString(k->section, k->name, value, kIni);
    }
    StartAndCheck();
    return 0;
}
