// The serial boxes' records: the layout table's cutter and decoder, box I's
// packet cutter and the motion box's frame check, fed a byte stream in
// pieces. Input: letter, kind and settings bytes, then the stream.
#include "FuzzCheck.h"
#include "counters/BoxRecords.h"
#include "counters/RecordLayout.h"
#include "platform/simdevices/BoxEncoders.h"

#include <cmath>

namespace box = counters::box;
namespace sd = platform::simdevices;

namespace {

constexpr const char kLetters[] = "CDFGHJKLMQTUVIO";

// A decoded record written again by the box's own encoder gives the same
// bytes: the layout table and the boxes speak one format.
void SameAsTheBox(char letter, box::RecordKind kind, const box::LayoutKeys& k,
                  const std::string& rec, const box::Decoded& d) {
    const sd::Vec v{d.v[0], d.v[1], d.v[2]};
    std::string again;
    if (letter == 'M') again = sd::RecordM(v, k.numAxis == 2 ? 2 : 3, d.touch);
    if (letter == 'Q') again = sd::RecordQ(v);
    if (letter == 'T') again = sd::RecordT(v, k.tCard == 1 ? 1 : 0);
    if (letter == 'U') again = sd::RecordU(v, k.numAxis == 2 ? 2 : 3);
    if (letter == 'F' && kind == box::RecordKind::Reading)
        again = sd::RecordF(v, k.counterType == 3 ? 3 : 1);
    if (letter == 'H' && k.comInStriLeng == 37) again = sd::RecordH(v);
    if (letter == 'J' && k.comInStriLeng == 25) again = sd::RecordJ(v);
    if (letter == 'C' && kind == box::RecordKind::Trigger) again = sd::RecordC2(v);
    if (letter == 'C' && kind == box::RecordKind::Reading)
        again = k.axis == 1 ? (d.touch ? "" : sd::RecordC1(1, v[0], false))
                            : sd::RecordC1(2, v[0], d.touch);
    if ((letter == 'G' || letter == 'K') && k.comInStriLeng >= 27)
        again = sd::RecordG(v, k.comInStriLeng);
    if (letter == 'L' && k.comInStriLeng >= 37) again = sd::RecordL(v, d.touch, k.comInStriLeng);
    // M may end a record LF CR as well; the boxes write CR LF.
    if (!again.empty() && rec.size() >= 2 && rec.compare(rec.size() - 2, 2, "\n\r") == 0)
        again.replace(again.size() - 2, 2, "\n\r");
    if (!again.empty()) FUZZ_CHECK(again == rec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    const char letter = kLetters[data[0] % (sizeof kLetters - 1)];
    const box::RecordKind kind = static_cast<box::RecordKind>(data[1] % 3);
    box::LayoutKeys k;
    k.numAxis = (data[1] & 4) ? 2 : 3;
    k.tCard = (data[1] & 8) ? 1 : 0;
    k.counterType = 1 + (data[1] >> 4) % 3;
    k.axis = (data[1] & 64) ? 2 : 1;
    k.comInStriLeng = data[2] % 80;
    for (size_t a = 0; a < 3; ++a)
        k.configured[a] = {static_cast<long>(data[3 + 2 * a] % 50) - 2,
                           static_cast<long>(data[4 + 2 * a] % 20) - 2};
    const std::string_view stream = fuzz::Bytes(data + 10, size - 10);
    const std::string name(1, letter);

    std::string buf, rec;
    int dropped = 0;
    size_t at = 0;
    for (size_t piece = 0; at < stream.size(); ++piece) {
        const size_t n = 1 + (data[9] + piece * 7) % 16;
        buf.append(stream.substr(at, n));
        at += n;
        if (letter == 'I') {
            while (box::CutPacket(buf, rec, dropped)) {
                FUZZ_CHECK(rec.size() == box::kPacketSize);
                FUZZ_CHECK(static_cast<uint8_t>(rec[0]) == box::kPacketMark);
                double x, y, z;
                box::PacketValues(rec, x, y, z);
                FUZZ_CHECK(std::fabs(x) <= 99999999 && std::fabs(y) <= 99999999 &&
                           std::fabs(z) <= 99999999);
            }
            FUZZ_CHECK(buf.size() < box::kPacketSize || buf.find('\xFE', 1) == std::string::npos);
            continue;
        }
        if (letter == 'O') {
            // Frames cut at their start and end bytes, as the tick does.
            size_t s;
            while ((s = buf.find('\x11')) != std::string::npos) {
                const size_t e = buf.find('\x13', s);
                if (e == std::string::npos) break;
                const std::string_view f(buf.data() + s, e - s + 1);
                if (box::MotionFrameWellFormed(f, k.numAxis)) {
                    const auto cmd = static_cast<uint8_t>(f[1]);
                    const bool position = cmd == '+' || cmd == '-';
                    const bool touch = cmd == 204 || cmd == 187;
                    if (position) FUZZ_CHECK(f.size() == (k.numAxis == 2 ? 16u : 23u));
                    if (touch) FUZZ_CHECK(f.size() == (k.numAxis == 2 ? 17u : 24u));
                    // Each field the stage's tick takes from the frame is a
                    // whole count within the stage's reach.
                    if (position || touch)
                        for (long a = 0; a < (k.numAxis == 2 ? 2 : 3); ++a) {
                            const auto v = box::FieldNum(f, (position ? 2 : 3) + 7 * a, 7);
                            FUZZ_CHECK(v && std::isfinite(*v) && std::fabs(*v) <= 999999 &&
                                       *v == std::floor(*v));
                        }
                }
                buf.erase(0, e + 1);
            }
            if (buf.size() > 4096) buf.clear();
            continue;
        }
        const box::RecordLayout layout = box::LayoutFor(name, kind, k);
        while (box::CutRecord(buf, layout, rec, dropped)) {
            bool touch = false;
            FUZZ_CHECK(box::MatchRecord(layout, rec, &touch));
            box::Decoded d;
            if (!box::DecodeRecord(layout, rec, d)) continue;
            FUZZ_CHECK(d.touch == touch);
            for (double v : d.v)
                FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= box::kMaxBoxValue);
            SameAsTheBox(letter, kind, k, rec, d);
        }
        // Unended text never grows beyond a record and its line end.
        FUZZ_CHECK(buf.size() <= layout.LongestContent() + 2);
    }
    return 0;
}
