// The program's counter runtime with a serial letter configured: the box's
// simulator starts in process on a pseudo-terminal and the position shown
// follows the simulated stage.
#include "CounterFixture.h"
#include "counters/CounterRuntime.h"
#include "platform/serial/SerialPort.h"

#include <chrono>
#include <thread>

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
        for (const auto& shown : prompt.shown)
            EXPECT_EQ(shown.text.rfind("ERROR CODE IS 53", 0), 0u) << shown.text;
        ASSERT_NE(rt.Box(), nullptr);
        ASSERT_TRUE(rt.State().Comm1.Line);
        EXPECT_EQ(rt.State().Comm1.Line->DeviceName(), rt.Box()->MainDevice());
        counters::NoCommandLink link;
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
    EXPECT_EQ(rt.Box(), nullptr);
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown[0].text, "Error 8002 : Invalid port number");
    // The program goes on: the tick fails quietly on the closed port.
    counters::NoCommandLink link;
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
    counters::NoCommandLink link;
    counters::RunPollingTick(rt.Context(), link, nullptr);
    EXPECT_FALSE(rt.State().Comm1.PortOpen);
}
