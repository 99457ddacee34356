// The program's counter runtime with a serial letter configured: the box's
// simulator starts in process on a pseudo-terminal and the position shown
// follows the simulated stage.
#include "CounterCardsReach.h"
#include "CounterFixture.h"
#include "NoCommandLink.h"
#include "RecordingPrompt.h"
#include "counters/Compensation.h"
#include "counters/CounterRuntime.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/serial/SerialPort.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

TEST(CounterRuntimeBox, SerialLetterRunsOnItsSimulatorAndFollowsTheStage) {
    for (const char* letter : {"H", "M", "O"}) {
        SCOPED_TRACE(letter);
        TempHome home;
        platform::profile::WritePrivateProfileString("SYSTEM", "LinearCard", letter, "Tav25D.INI");
        kernel::KernelState ks;
        platform::RecordingPrompt prompt;
        counters::CounterRuntime rt(ks, prompt, "Tav25D.INI", "Tav25D    ");
        rt.Load();
        // Only the four missing compensation tables are reported.
        const std::string missing = rt.Context().Msg(counters::kMsgTableNotUsed) + " " +
                                    rt.Context().Msg(counters::kMsgTableMissing) + "\r\n";
        EXPECT_EQ(prompt.shown.size(), 4u);
        for (const auto& shown : prompt.shown)
            EXPECT_EQ(shown.text.rfind(missing, 0), 0u) << shown.text;
        ASSERT_NE(counters::CounterRuntimeReach::Box(rt), nullptr);
        ASSERT_TRUE(rt.State().Comm1.Line);
        EXPECT_EQ(rt.State().Comm1.Line->DeviceName(),
                  counters::CounterRuntimeReach::Box(rt)->MainDevice());
        NoCommandLink link;
        countertest::StandInDisplay display;
        for (const platform::sim::Vec3 p :
             {platform::sim::Vec3{140.25, 95.5, 12.75}, platform::sim::Vec3{60.125, 30.5, 40.25}}) {
            rt.Machine().SetPosition(p);
            for (int i = 0; i < 15; ++i) {
                counters::RunPollingTick(rt.Context(), link, &display);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            // The zeroing at load made the start position the origin.
            const auto& cs = rt.State();
            EXPECT_NEAR(cs.CurPosiX - cs.PosiOffsetX, std::stod(display.x), 1e-4);
            EXPECT_NEAR(cs.CurPosiX, p.x, 1.5e-3);
            EXPECT_NEAR(cs.CurPosiY, p.y, 1.5e-3);
            EXPECT_NEAR(cs.CurPosiZ, p.z, 1.5e-3);
        }
    }
}

TEST(CounterRuntimeBox, SimulatedBoxCanBeSwitchedOff) {
    TempHome home;
    platform::profile::WritePrivateProfileString("SYSTEM", "LinearCard", "H", "Tav25D.INI");
    platform::profile::WritePrivateProfileString("SERIAL", "SimulatedBox", "0", "Tav25D.INI");
    platform::profile::WritePrivateProfileString("SERIAL", "COM2", "/nonexistent/tty",
                                                 "Tav25D.INI");
    kernel::KernelState ks;
    platform::RecordingPrompt prompt;
    counters::CounterRuntime rt(ks, prompt, "Tav25D.INI", "Tav25D    ");
    rt.Load();
    EXPECT_EQ(counters::CounterRuntimeReach::Box(rt), nullptr);
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown[0].text, "Error 8002 : Invalid port number");
    // The program goes on: the tick fails quietly on the closed port.
    NoCommandLink link;
    counters::RunPollingTick(rt.Context(), link, nullptr);
    EXPECT_FALSE(rt.State().Comm1.PortOpen);
}

// Values from the settings file are checked where they enter: an axis
// count beyond its range keeps its default, line settings beyond theirs are
// refused (reported) when the line opens, and the program runs on.
TEST(CounterRuntimeBox, OutOfRangeSettingsAreRefusedWhereTheyEnter) {
    TempHome home;
    auto set = [](const char* key, const char* value) {
        platform::profile::WritePrivateProfileString("SYSTEM", key, value, "Tav25D.INI");
    };
    set("LinearCard", "M");
    set("NumAxis", "99999");
    set("CommSet", "1,N,99999,1");
    kernel::KernelState ks;
    platform::RecordingPrompt prompt;
    counters::CounterRuntime rt(ks, prompt, "Tav25D.INI", "Tav25D    ");
    rt.Load();
    EXPECT_EQ(rt.State().NumAxis, 3);
    bool refused = false;
    for (const auto& shown : prompt.shown)
        refused = refused || shown.text == "Error 380 : Invalid property value";
    EXPECT_TRUE(refused);
    EXPECT_FALSE(rt.State().Comm1.PortOpen);
    NoCommandLink link;
    counters::RunPollingTick(rt.Context(), link, nullptr);
    EXPECT_FALSE(rt.State().Comm1.PortOpen);
}

// [SYSTEM] UCardType picks the USB box (1) or a serial box (any other count):
// the runtime's choice of the simulated box and the set-up read it the same
// checked way, and a damaged value is the default, a serial box, noted once.
// A damaged column count of the coordinate tables is noted as well.
TEST(CounterRuntimeBox, BoxTypeAndTableColumnsAreReadThroughTheCheckedReader) {
    const struct {
        const char* value;
        int16_t type;
        bool noted;
    } cases[] = {
        // "nan" reads as its leading number, 0, as every number setting does.
        {"0", 0, false}, {"1", 1, false},    {"1.4", 1, false},  {"nan", 0, false},
        {"-5", 0, true}, {"99999", 0, true}, {"1E999", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TempHome home;
        auto set = [](const char* key, const char* value) {
            platform::profile::WritePrivateProfileString("SYSTEM", key, value, "Tav25D.INI");
        };
        set("LinearCard", "U");
        set("UCardType", c.value);
        set("CompSetCols", "1E999");
        platform::profile::ResetReplacedSettings();
        kernel::KernelState ks;
        platform::RecordingPrompt prompt;
        counters::CounterRuntime rt(ks, prompt, "Tav25D.INI", "Tav25D    ");
        rt.Load();
        EXPECT_EQ(rt.State().UCardType, c.type);
        EXPECT_EQ(counters::CounterRuntimeReach::Box(rt) != nullptr, c.type != 1);
        std::vector<std::string> keys;
        for (const auto& r : platform::profile::TakeReplacedSettings())
            keys.push_back(r.key + " = " + r.found);
        std::vector<std::string> expected{"CompSetCols = 1E999"};
        if (c.noted) expected.insert(expected.begin(), std::string("UCardType = ") + c.value);
        EXPECT_EQ(keys, expected);
    }
}
