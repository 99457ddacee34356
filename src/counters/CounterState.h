#pragma once
// The counter interface's program-wide state: the interface letter and its
// mirrors of the settings, the serial ports as the set-up leaves them, the
// position reader's held counts, the polling tick's position and trigger
// state, and the software zero. One instance is owned by the application and
// passed by reference; tests build their own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::serial {
class SerialPort;
}

namespace counters {

// One serial-port component of the measuring window as the interface set-up
// configures it (Comm1 the counter box, Comm2 a second input, Comm3 the CA220
// card's trigger input). Open() opens the line through the serial layer
// (port number -> [SERIAL] COMn); the operations below are the control's
// InBufferCount, Input, Output and PortOpen. A component marked open without
// a line (nothing to open it on) keeps its bytes in Received and Sent only.
struct CommPort {
    int16_t PortNumber = 1;
    std::string Settings = "9600,n,8,1"; // baud, parity, data bits, stop bits
    bool Binary = false;                 // input mode 1
    bool HandshakeNone = false;
    int32_t InBufferSize = 0;                 // 0: the component's default
    bool KeepNulls = false;                   // nulls not discarded
    int16_t PollingMs = 0;                    // 0: the component's default
    int16_t RThreshold = -1, SThreshold = -1; // -1: not set
    bool RtsOff = false;
    bool PortOpen = false;
    std::vector<std::string> Sent; // the latest Outputs, in order (kSentKept at most)
    std::string Received;          // received and not yet taken by Input
    std::string IniFile = "Tav25D.INI";
    std::string Device; // when set: opened whatever the port number (a simulated box)
    std::shared_ptr<platform::serial::SerialPort> Line; // the open device, if any

    static constexpr size_t kSentKept = 64;

    // PortOpen := True (error 8005 when open, 8002 when the device cannot
    // be opened, 380 for settings the line cannot take).
    void Open();
    // PortOpen := False.
    void Close();
    int32_t InBufferCount();
    std::string Input();
    void Discard(); // InBufferCount := 0
    void Output(const std::string& bytes);
    // Waits, on the monotonic clock, at most timeoutMs for `count` bytes.
    bool WaitForInput(int32_t count, int timeoutMs);
};

struct CounterState {
    // --- interface choice and its settings mirrors ---------------------------
    std::string LinearCard = "B"; // [SYSTEM] LinearCard
    int16_t BCardType = 0;        // B: 0 word card, 1 lsi3113, 2 CA220, 3 8133
    int16_t UCardType = 0;        // U: 1 USB encoder box, other a serial box
    int16_t WordCardVariant = 3;  // command numbering of the word card (2: the other set)
    int16_t GalilDMC = 0;         // O: 1 with the motion controller
    int16_t NumAxis = 3;          // 3 three axes, other two
    int16_t XAxisAddress = 0x287, YAxisAddress = 0x297, ZAxisAddress = 0x2A7;
    int16_t B_Type_ADDRESS = 0x287;
    int16_t N_Type_ADDRESS = 0x300;
    bool DispLinearErr = false; // show the word card's status errors
    // Axis factors: length per 1000 counts; a negative factor reverses the axis.
    float Xoffset = 1, Yoffset = 1, Zoffset = 1;
    char CompType = '1';     // '2' per-axis, '3' coordinate, '4' grid, else none
    float LatchWaitTime = 1; // s: latch input 2 ignored this long after a point

    // --- set by the interface set-up -------------------------------------------
    int16_t TimeInterval = 100;   // ms, the polling interval
    int16_t Timer1Interval = 100; // what the set-up gave the polling timer
    bool Timer2Enabled = true;
    float TIMER_LIMIT = 5; // s of silence before a box is asked again
    int16_t UseZMuxIn = 0; // 1, 2: Z from a separate serial scale on Comm2
    int16_t ComInStriLeng = 0, XStPosi = 0, YStPosi = 0, ZStPosi = 0;
    int16_t XLeng = 0, YLeng = 0, ZLeng = 0, WaitTime = 0;
    int16_t CounterType = 0, TestReadTimes = 0, TCard = 0;
    std::string CardCtype;
    int16_t CBoxAxis = 0, FBoxMode = 0;
    double DelayTime = 0.01; // s, the pause after each command of box F
    std::vector<uint8_t> CounterRequest;
    float CounterRequestTime = 0;
    std::vector<uint8_t> MRequest{0x4F};
    std::vector<uint8_t> HRequest{0x41, 0x0D, 0x0A};
    std::vector<uint8_t> SRequest;
    int16_t SRecvIndex = -1;
    std::string SerialInBuf;
    int32_t LsiCardStatus = 0;
    int16_t LsiHandle = 0;
    std::array<int16_t, 3> ZPolarity{};
    std::array<int32_t, 2> CA220Counts{};
    CommPort Comm1, Comm2, Comm3;
    // The configuration dialog's record boxes as the set-up of D and V fills them.
    std::array<std::string, 7> ConfigRecordTexts;

    // The interface failed (library missing, device unavailable, trigger
    // input failing): it takes no points until the set-up runs anew. The
    // failure is reported once, when this turns true.
    bool InterfaceOffline = false;

    // --- position reader -----------------------------------------------------------
    int32_t ScaleCountX = 0, ScaleCountY = 0, ScaleCountZ = 0; // the counts the interface gave last
    std::array<int32_t, 3> Card8133Counts{};
    std::array<int16_t, 3> Card8133Raw{};
    float RecvPosiX = 0, RecvPosiY = 0, RecvPosiZ = 0;
    int32_t MotionBoxPosX = 0, MotionBoxPosY = 0, MotionBoxPosZ = 0;
    // Position frames read from the serial motion box so far: a wait can
    // tell a reading made after the stage stopped from one in flight.
    uint32_t MotionBoxPosFrames = 0;
    int32_t MotionBoxCountX = 0, MotionBoxCountY = 0, MotionBoxCountZ = 0;
    // Ring of the last controller positions (counts), entries 1..100.
    std::array<std::array<int32_t, 3>, 101> PosiHistory{};
    int16_t PosiHistoryNo = 0;
    bool ReaderErrorShown = false; // the reader failed and has not read since (reported once)
    bool WordCardErrorAsking = false;

    // --- serial counter boxes (records, last values, touch marks) -------------
    float LastScaleX = 0, LastScaleY = 0, LastScaleZ = 0; // C, L: counts
    std::string ScaleRecordText;
    uint32_t BoxRecordCount = 0;    // records decoded since the program started
    uint32_t BoxRecordsDropped = 0; // damaged records and noise dropped, never decoded
    std::string RecordInBuf;        // the touch records of the record branches, not yet whole
    int16_t BoxTouchFlag = 0;       // a reading saw the touch mark; the tick's trigger takes it
    std::array<uint8_t, 20> SReplyBuf{};
    int16_t AddCheckSum = 0; // 1: motion-box frames carry an XOR byte
    std::string BoxFrameText;
    int16_t BoxCmdPending = 0, BoxCmdByte = -1; // -1: outside a frame
    bool BoxXorPending = false;                 // a frame ended: its XOR byte comes next
    int16_t MotionBoxTouched = 0, MotionBoxGoToOK = 0, MotionBoxReplyOK = 0;
    // The system settings' positive X and Y directions of boxes C and L.
    bool PositiveX = false, PositiveY = false;
    // Motion controller branch: stop codes of X, Y, Z and the limit flag.
    double StopCodeX = 0, StopCodeY = 0;
    int16_t StopCodeZ = 0, AxisLimitHit = 0;
    // Longest wait for the rest of a record or a box's answer, in ms on the
    // monotonic clock: a silent box never holds the program.
    int32_t RecordWaitMs = 500;

    // --- software zero (every user of a reading subtracts it) ------------------
    float PosiOffsetX = 0, PosiOffsetY = 0, PosiOffsetZ = 0;

    // --- separate serial Z scale ---------------------------------------------------
    std::string SerialZBuf;
    float LastSerialZ = 0;
    int16_t ZMuxLen = 13; // record length of mode 2

    // --- polling tick ----------------------------------------------------------------
    int16_t WordCardStatus = 0;
    int16_t ProbeInByte = 0;
    float CurPosiX = 0, CurPosiY = 0,
          CurPosiZ = 0; // the tick's last reading, machine (TickPosition)
    int16_t LsiLatchFlag1 = 0, LsiLatchFlag2 = 0, LsiLatched = 0;
    int16_t LsiLatchSeen1 = 0, LsiLatchSeen2 = 0;
    int16_t CA220ZeroPendingX = 0, CA220ZeroPendingY = 0;
    bool PortProbeDown = false; // N, Z: the probe input was active at the last tick
    float LastTouchTime = 0;    // s since midnight of the last card point
    double PlotStartTime = 0;
    bool ProbeTouched = false;
    int16_t DummyActive = 0; // -1: the point-wait window polls the trigger
    // PointBuf(MeasuPtCount + 1) holds an approach point taken after the
    // last touch; false after a cancelled, timed-out or skipped wait.
    bool ApproachPointTaken = false;
    char CoordType = '1'; // '1' X/Y/Z, '2' R/A/Z, '3' R and two angles
    std::string DecimalFmt = "   0.0000   ";
    bool Sts_MCS = false; // true: displays in machine coordinates
    bool OptDMS = true;   // polar angle as degrees, minutes, seconds
    int TickDepth = 0;    // nesting of the running ticks
    // The tick's texts, kept so that a running tick allocates nothing.
    std::string DispTextX, DispTextY, DispTextZ, Text3;
};

} // namespace counters
