#pragma once
// What each simulated serial counter box sends, as plain functions: the
// records are built from the simulated machine's position exactly as the
// program's readers decode them.
#include <array>
#include <cstdint>
#include <string>

namespace platform::simdevices {

// The record layout settings a box shares with the program.
struct BoxLayout {
    int numAxis = 3;
    int comInStriLeng = 41; // fixed-length records (D, G, K, L, V, H)
    int xSt = 2, xLen = 10, ySt = 14, yLen = 10, zSt = 26, zLen = 10; // D, V, Z scale mode 2
    int counterType = 2;                                              // F
    int tCard = 0;                                                    // T
};

// A signed number in `width` characters: sign, leading zeros, `decimals`.
std::string Num(double v, int width, int decimals);

// Position in mm (the value boxes) and counts / 1000 (C and L, which hand
// counts to the program), X, Y, Z.
using Vec = std::array<double, 3>;

std::string RecordC1(int axis, double value, bool touchMark);  // one axis per reply
std::string RecordC2(const Vec& v);                            // 27 bytes, a touch
std::string RecordL(const Vec& v, bool touchMark, int length); // L, both sub-types
std::string RecordFixed(const Vec& v, const BoxLayout& l);     // D and V
std::string RecordG(const Vec& v, int length);                 // G and K
std::string RecordJ(const Vec& v);
std::string RecordF(const Vec& v, int counterType);
std::string RecordFZ(double z);
std::string RecordH(const Vec& v);
std::string PacketI(const Vec& v, bool inch = false);
std::string RecordM(const Vec& v, int numAxis, bool touchMark);
std::string RecordQ(const Vec& v);
std::string RecordT(const Vec& v, int tCard);
std::string RecordU(const Vec& v, int numAxis);
std::string FrameS(const Vec& v);
std::string ZScaleRecord1(double z);
// Motion box: position frame (fields of counts, 2 or 3) and touch frame.
std::string MotionPositionFrame(const std::array<int64_t, 3>& counts, int fields);
std::string MotionTouchFrame(const std::array<int64_t, 3>& counts, int fields = 3);
std::string MotionFrameWithXor(std::string frame, bool addChecksum);

} // namespace platform::simdevices
