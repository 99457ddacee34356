// The serial layer against a pseudo-terminal: settings, the port-number map,
// bytes both ways unchanged, discarding input and the open state.
#include "platform/serial/SerialPort.h"
#include "PtyReads.h"
#include "TempHome.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "platform/serial/Pty.h"

#include <gtest/gtest.h>

using namespace platform::serial;

// Parity letters are taken in either case and come back as capitals, and blanks around a field are
// skipped. Numbers are read as decimals and then made whole: 8.0 gives 8 data bits, 1.5 gives 2
// stop bits, while 9600.5 is refused as a speed.
TEST(SerialSettings, ParsesTheControlsTextAndRefusesOthers) {
    struct Row {
        const char* text;
        bool ok;
        int32_t baud;
        char parity;
        int dataBits, stopBits;
    } rows[] = {{"9600,N,8,1", true, 9600, 'N', 8, 1},
                {"1200,e,7,1", true, 1200, 'E', 7, 1},
                {"19200,e,8,2", true, 19200, 'E', 8, 2},
                {" 4800, n, 8, 2", true, 4800, 'N', 8, 2},
                {"9600,O,8,1", true, 9600, 'O', 8, 1},
                {"12345,N,8,1", false, 0, 0, 0, 0},
                {"9600,X,8,1", false, 0, 0, 0, 0},
                {"9600,N,9,1", false, 0, 0, 0, 0},
                {"9600,N,8", false, 0, 0, 0, 0},
                {"", false, 0, 0, 0, 0},
                // numbers beyond their fields' range are refused before any cast
                {"1,N,99999,1", false, 0, 0, 0, 0},
                {"9600,N,8,99999", false, 0, 0, 0, 0},
                {"99999999999999999999,N,8,1", false, 0, 0, 0, 0},
                {"9600.5,N,8,1", false, 0, 0, 0, 0},
                {"9600,N,8.0,1", true, 9600, 'N', 8, 1},
                {"9600,N,8,1.5", true, 9600, 'N', 8, 2},
                // a field that is no number as a whole is refused, not read
                // as its leading number
                {"9600..,N,8,1", false, 0, 0, 0, 0},
                {"9600,N,8.0.0,1", false, 0, 0, 0, 0},
                {"9600,N,8,1.5.2", false, 0, 0, 0, 0},
                {"9600,N,.,1", false, 0, 0, 0, 0}};
    for (const Row& r : rows) {
        LineSettings s;
        // A wrong verdict ends the test here, before the fields of s are compared.
        ASSERT_EQ(ParseSettings(r.text, s), r.ok) << r.text;
        // The zeros in the refused rows are never compared, so nothing is claimed about s after a
        // refusal.
        if (!r.ok) continue;
        EXPECT_EQ(s.baud, r.baud) << r.text;
        EXPECT_EQ(s.parity, r.parity) << r.text;
        EXPECT_EQ(s.dataBits, r.dataBits) << r.text;
        EXPECT_EQ(s.stopBits, r.stopBits) << r.text;
    }
    SerialPort port;
    // A refused text leaves the earlier settings in force, here those a new port starts with.
    EXPECT_THROW(port.SetSettings("fast"), platform::basic::RuntimeError);
    EXPECT_EQ(port.Settings(), "9600,N,8,1");
}

// Without an entry, port n is /dev/ttyS(n-1), so 4 gives ttyS3. An entry "COMn" in section SERIAL
// replaces that path as it stands.
TEST(SerialPortNumber, MapsThroughTheSettingsFileWithTheTtySDefault) {
    TempHome home;
    EXPECT_EQ(DeviceForPort(1, "Tav25D.INI"), "/dev/ttyS0");
    EXPECT_EQ(DeviceForPort(4, "Tav25D.INI"), "/dev/ttyS3");
    platform::profile::WritePrivateProfileString("SERIAL", "COM2", "/dev/pts/77", "Tav25D.INI");
    EXPECT_EQ(DeviceForPort(2, "Tav25D.INI"), "/dev/pts/77");
}

TEST(SerialPortPty, BytesBothWaysDiscardAndOpenState) {
    TempHome home;
    PtyPair pty;
    // The pseudo-terminal's path is known only at run time, so the entry has to be written before
    // the port opens.
    platform::profile::WritePrivateProfileString("SERIAL", "COM3", pty.SlaveName(), "Tav25D.INI");
    SerialPort port;
    port.SetCommPort(3);
    port.SetSettings("1200,E,7,1");
    EXPECT_FALSE(port.PortOpen());
    // On a closed port both calls raise an error; a count of 0 would look like an open line with
    // no input.
    EXPECT_THROW(port.Output("x"), platform::basic::RuntimeError);
    EXPECT_THROW(port.InBufferCount(), platform::basic::RuntimeError);
    port.SetPortOpen(true);
    ASSERT_TRUE(port.PortOpen());
    EXPECT_EQ(port.DeviceName(), pty.SlaveName());
    try {
        port.SetPortOpen(true);
        FAIL() << "a second open must fail";
    } catch (const platform::basic::RuntimeError& e) {
        // The number is checked as well as the throw, hence the try block. A port already open
        // itself gives the same number as a device held by another opener.
        EXPECT_EQ(e.Number(), errPortOpen);
    }

    // Every byte value survives both ways (binary packets, CR LF records).
    std::string all;
    // The string includes the zero byte and 128 to 255, which must arrive whole although the
    // settings ask for 7 data bits.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    port.Output(all);
    EXPECT_EQ(ReadAtLeast(pty, 256, 2000), all);
    pty.Write(all);
    // Bytes arrive in their own time, so Input() called without this wait could return only part
    // of the 256.
    ASSERT_TRUE(port.WaitForInput(256, 2000));
    EXPECT_EQ(port.InBufferCount(), 256);
    EXPECT_EQ(port.Input(), all);
    // Reading takes the bytes out of the buffer.
    EXPECT_EQ(port.InBufferCount(), 0);

    pty.Write("dropped");
    // All 7 bytes must be in before the clear; any that came later would survive it and be
    // counted.
    ASSERT_TRUE(port.WaitForInput(7, 2000));
    port.ClearInput();
    EXPECT_EQ(port.InBufferCount(), 0);
    // A wait that cannot be satisfied ends at its limit.
    EXPECT_FALSE(port.WaitForInput(1, 50));

    port.SetPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    port.SetPortOpen(true); // reopens
    EXPECT_TRUE(port.PortOpen());
}

TEST(SerialPortPty, MissingDeviceIsAnInvalidPort) {
    TempHome home;
    platform::profile::WritePrivateProfileString("SERIAL", "COM1", "/nonexistent/tty",
                                                 "Tav25D.INI");
    SerialPort port;
    try {
        // No port number was set, so the COM1 entry applies because a new port starts at 1.
        port.SetPortOpen(true);
        FAIL();
    } catch (const platform::basic::RuntimeError& e) {
        EXPECT_EQ(e.Number(), errInvalidPort);
    }
    EXPECT_FALSE(port.PortOpen());
}

TEST(SerialPortPty, ADeviceHeldByAnotherOpenerIsRefusedAndTheHolderKeepsItsLine) {
    TempHome home;
    PtyPair pty;
    platform::profile::WritePrivateProfileString("SERIAL", "COM2", pty.SlaveName(), "Tav25D.INI");
    SerialPort holder, second;
    holder.SetCommPort(2);
    second.SetCommPort(2);
    holder.SetSettings("19200,N,8,1");
    // These differ from the holder's settings, so applying them during the refused open would
    // change a line in use.
    second.SetSettings("9600,E,7,2");
    holder.SetPortOpen(true);
    try {
        second.SetPortOpen(true);
        FAIL() << "a device another opener holds must be refused";
    } catch (const platform::basic::RuntimeError& e) {
        EXPECT_EQ(e.Number(), errPortOpen);
    }
    EXPECT_FALSE(second.PortOpen());
    // The holder's line was not touched: its bytes go both ways as before.
    pty.Write("ok\r\n");
    ASSERT_TRUE(holder.WaitForInput(4, 2000));
    EXPECT_EQ(holder.Input(), "ok\r\n");
    holder.Output("back");
    EXPECT_EQ(ReadAtLeast(pty, 4, 2000), "back");

    // Once the holder lets go, the device opens.
    holder.SetPortOpen(false);
    // The same object opens now without being set up again, so the refusal left nothing behind
    // that blocks a retry.
    second.SetPortOpen(true);
    EXPECT_TRUE(second.PortOpen());
}
