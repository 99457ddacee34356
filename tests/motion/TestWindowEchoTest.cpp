// The serial motion-box test window's echo of what the box sends: bytes in
// hexadecimal, a line per frame, and the received box cut to its last 1000
// characters once a frame end leaves it longer than 5000.
#include "motion/serialbox/frmRs232Test.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

namespace {

struct NoPort : motion::Rs232TestHost {
    bool WriteBoxPort(const std::string&) override { return true; }
    void Message(int16_t) override {}
    void SetTestOpen(int16_t) override {}
};

// What a box shows: the echo with its line ends as the box keeps them.
std::string Shown(const QPlainTextEdit* box) {
    return box->toPlainText().toStdString();
}

} // namespace

TEST(TestWindowEcho, ReceivedTextIsCutOnlyAtAFrameEndPast5000Characters) {
    EXPECT_EQ(motion::EchoText(std::string{17, static_cast<char>(200), 7, 19}), " 11 C8 7 13\r\n");
    NoPort port;
    motion::frmRs232Test w(port);
    // 1700 bytes without a frame end: 5100 characters, never cut.
    const std::string body(1700, static_cast<char>(0xAB));
    w.CommOnComm(body);
    EXPECT_EQ(Shown(w.txtReceive).size(), 5100u);
    // The frame end leaves 5105 characters: the box keeps its last 1000, of
    // which the line end CR LF shows as one.
    w.CommOnComm(std::string(1, 19));
    ASSERT_EQ(Shown(w.txtReceive).size(), 999u);
    EXPECT_EQ(Shown(w.txtReceive).substr(995), " 13\n");
    EXPECT_EQ(Shown(w.txtReceive).substr(0, 3), "AB "); // cut by characters, not by bytes
    // What is sent is never cut.
    for (int i = 0; i < 600; ++i)
        w.CommOutData(std::string{17, static_cast<char>(186), 19});
    EXPECT_EQ(Shown(w.txtSend).size(), 600u * 10);
}
