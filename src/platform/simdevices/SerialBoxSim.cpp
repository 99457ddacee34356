/*
 * Imitates a family of serial counter boxes, chosen by the option letter, on a main and a second
 * line. Service() first handles touches and foot presses, then the requests on the main line, then
 * the Z scale on the second. OnTouch() either sends a record at once or leaves the latched
 * position for AnswerRequests() to deliver with the next replies. Main line records pass through
 * Send(), which counts them and applies the injected faults; the count also times the switch
 * signal on the second line.
 */
#include "platform/simdevices/SerialBoxSim.h"

#include "platform/sim/SimMachine.h"

#include <cstdlib>

namespace platform::simdevices {

// Starting from the machine's present counts keeps touches and foot presses made before the box
// existed from being reported.
SerialBoxSim::SerialBoxSim(sim::SimMachine& machine, BoxSimOptions options)
    : m_(machine), o_(std::move(options)) {
    main_ = std::make_unique<serial::PtyPair>();
    second_ = std::make_unique<serial::PtyPair>();
    touches_ = m_.TouchCount();
    presses_ = m_.FootPressCount();
}

SerialBoxSim::~SerialBoxSim() = default;

// 12345 counts become 12.345 for C and L whatever the axis settings. For the other letters, a
// resolution of 0.001 and a countSign of -1 make them -12.345 mm.
Vec SerialBoxSim::Value(bool latched) const {
    const bool counts = o_.letter == "C" || o_.letter == "L";
    Vec v{};
    std::array<int64_t, 3> c{};
    if (latched) {
        c = m_.LatchedCounts();
    } else {
        for (int a = 0; a < 3; ++a)
            c[static_cast<size_t>(a)] = m_.Counts(a);
    }
    for (int a = 0; a < 3; ++a) {
        const auto& ax = m_.Axis(a);
        const double n = static_cast<double>(c[static_cast<size_t>(a)]);
        v[static_cast<size_t>(a)] = counts ? n / 1000.0 : n * ax.resolution * ax.countSign;
    }
    return v;
}

// Each fault is used up by one record. The order matters: drop_ and split_ are positions in the
// record after doubling and noise, and the split comes last so that it cuts the final bytes. A
// doubled record still counts once in answered_.
void SerialBoxSim::Send(std::string record) {
    ++answered_;
    if (double_) record += record, double_ = false;
    if (!noise_.empty()) record = noise_ + record, noise_.clear();
    if (drop_ < record.size()) record.erase(drop_, 1);
    drop_ = std::string::npos;
    // The rest waits in deferred_, which the next Service() writes before anything else.
    if (split_ < record.size()) {
        deferred_ += record.substr(split_);
        record.resize(split_);
    }
    split_ = std::string::npos;
    main_->Write(record);
}

// Counts the complete requests and erases everything up to the end of the last one. "P\r\nP\r\nP"
// gives 2 and leaves "P", which the next read may complete. Without a complete request the inbox
// stays as it is.
size_t SerialBoxSim::Take(const std::string& token) {
    size_t n = 0, at = 0, last = std::string::npos;
    while ((at = inbox_.find(token, at)) != std::string::npos) {
        ++n;
        at += token.size();
        last = at;
    }
    if (last != std::string::npos) inbox_.erase(0, last);
    return n;
}

void SerialBoxSim::OnTouch() {
    const std::string& L = o_.letter;
    latched_ = Value(true);
    // An X reply sent before this touch must not pair with a Y reply sent after it.
    xSinceTouch_ = false;
    // The switch signal waits for two more main line records, and a record sent below for this
    // touch is one of them. If answered_ is 10 here, "S" goes out once it has reached 12.
    if (o_.switchLine) switchAfter_ = answered_ + 2;
    if (L == "C" && !o_.touchSignalType)
        Send(RecordC2(latched_));
    else if (L == "L" && !o_.touchSignalType)
        Send(RecordL(latched_, false, o_.layout.comInStriLeng));
    else if (L == "D")
        Send(RecordFixed(latched_, o_.layout));
    else if (L == "G" || L == "K")
        Send(RecordG(latched_, o_.layout.comInStriLeng));
    else if (L == "J")
        Send(RecordJ(latched_));
    else if (L == "O") {
        // A two-axis box reports the touch in two fields, as its positions.
        Send(MotionFrameWithXor(
            MotionTouchFrame(m_.LatchedCounts(), o_.layout.numAxis == 2 ? 2 : 3), o_.addChecksum));
    } else if (L == "C" || L == "L" || L == "M") {
        // C and L come here when touchSignalType is set, M in either case. They send nothing now:
        // the next requests fetch latched_ and the mark.
        markPending_ = true;
    }
}

void SerialBoxSim::AnswerRequests() {
    const std::string& L = o_.letter;
    // Read once, so all requests answered from it in this round report the same position.
    const Vec now = Value(false);
    auto times = [&](size_t n, auto&& f) {
        for (size_t i = 0; i < n; ++i)
            f();
    };
    if (L == "C") {
        // One axis per request; after a touch the latched values, the mark
        // on the Y reply that completes the pair.
        for (;;) {
            size_t a = inbox_.find("1\r\n"), b = inbox_.find("2\r\n");
            if (a == std::string::npos && b == std::string::npos) break;
            // A request that was not found is npos, the largest size_t, so the comparison picks
            // the one present, or the earlier of two.
            const bool x = a < b;
            inbox_.erase(0, (x ? a : b) + 3);
            const Vec v = markPending_ ? latched_ : now;
            if (x) {
                Send(RecordC1(1, v[0], false));
                // If the touch falls between an X and a Y request, that Y gets the latched value
                // without the mark. The mark waits for the next X and Y, and the values stay
                // latched until then.
                xSinceTouch_ = markPending_;
            } else {
                // The mark goes on the Y reply that completes a pair of the touch.
                const bool mark = markPending_ && xSinceTouch_;
                Send(RecordC1(2, v[1], mark));
                if (mark) markPending_ = false;
            }
        }
    } else if (L == "L") {
        // When several requests are waiting after a touch, the first gets the latched values with
        // the mark and the rest the live position.
        times(Take("P\r\n"), [&] {
            Send(RecordL(markPending_ ? latched_ : now, markPending_, o_.layout.comInStriLeng));
            markPending_ = false;
        });
    } else if (L == "F") {
        times(Take(o_.layout.counterType == 3 ? "QXYZ\r\n" : "QXY\r\n"),
              [&] { Send(RecordF(now, o_.layout.counterType)); });
    } else if (L == "H") {
        times(Take("A\r\n"), [&] { Send(RecordH(now)); });
    } else if (L == "I") {
        times(Take("R"), [&] { Send(PacketI(now)); });
    } else if (L == "M") {
        times(Take("O"), [&] {
            Send(RecordM(markPending_ ? latched_ : now, o_.layout.numAxis, markPending_));
            markPending_ = false;
        });
    } else if (L == "Q") {
        times(Take("XY"), [&] { Send(RecordQ(now)); });
    } else if (L == "T") {
        times(Take("R\r\n"), [&] { Send(RecordT(now, o_.layout.tCard)); });
    } else if (L == "U") {
        times(Take(std::string(1, '\x02')), [&] { Send(RecordU(now, o_.layout.numAxis)); });
    } else if (L == "V") {
        if (!inbox_.empty()) { // the set-up text is the request, whatever it holds
            inbox_.clear();
            Send(RecordFixed(now, o_.layout));
        }
    } else if (L == "S") {
        times(Take(std::string(1, '\xC9')), [&] { Send(FrameS(now)); });
    } else if (L == "O") {
        std::array<int64_t, 3> c{m_.Counts(0), m_.Counts(1), m_.Counts(2)};
        for (;;) {
            // Frames run from byte 11h to byte 13h. Bytes before a start byte are discarded, and a
            // frame whose end has not arrived is kept from its start byte for a later round.
            size_t s = inbox_.find('\x11');
            if (s == std::string::npos) {
                inbox_.clear();
                break;
            }
            size_t e = inbox_.find('\x13', s);
            if (e == std::string::npos) {
                inbox_.erase(0, s);
                break;
            }
            const uint8_t cmd = e > s + 1 ? static_cast<uint8_t>(inbox_[s + 1]) : 0;
            // The position fields hold the end byte's value as a character
            // never: digits and signs only. A field byte 19 is the end.
            const std::string fields = e > s + 2 ? inbox_.substr(s + 2, e - s - 2) : std::string();
            // The XOR byte, when frames carry one, follows the end byte.
            inbox_.erase(0, e + 1 + (o_.addChecksum ? 1 : 0));
            for (size_t a = 0; a < 3; ++a)
                c[a] -= origin_[a];
            if (cmd == 186 || cmd == 196)
                Send(
                    MotionFrameWithXor(MotionPositionFrame(c, cmd == 186 ? 3 : 2), o_.addChecksum));
            else
                MotionCommand(cmd, fields);
        }
        // Reports the arrival once, with code 201, after a move that a command started. Stop and
        // jog clear boxMoving_, so they bring no such frame.
        if (boxMoving_ && !m_.Moving()) {
            boxMoving_ = false;
            Send(MotionFrameWithXor(std::string{'\x11', static_cast<char>(201), '\x13'},
                                    o_.addChecksum));
        }
    } else {
        inbox_.clear(); // D, G, J, K send on a touch only
    }
}

// Carries out one motion box command. Moves are acknowledged with code 197 before they start, so
// the 197 precedes the 201 of their arrival. A move with a missing or malformed field is dropped
// without acknowledgement or motion.
void SerialBoxSim::MotionCommand(uint8_t cmd, const std::string& fields) {
    auto ack = [&] {
        Send(MotionFrameWithXor(std::string{'\x11', static_cast<char>(197), '\x13'},
                                o_.addChecksum));
    };
    // A seven-character field of counts; false when it holds no number.
    auto field = [&](size_t at, int64_t& v) {
        if (fields.size() < at + 7) return false;
        const std::string t = fields.substr(at, 7);
        char* end = nullptr;
        const long long n = std::strtoll(t.c_str(), &end, 10);
        // The number must fill all seven characters: "-000250" gives -250, while "12x4567" stops
        // at the "x" and is refused.
        if (end != t.c_str() + 7) return false;
        v = n;
        return true;
    };
    // Move fields count along the axes (the program's stage units x 1000)
    // from the box's origin, whatever way the scales count.
    auto mm = [&](int axis, int64_t counts) {
        // The field already follows the stage's direction, but origin_ holds raw scale counts and
        // needs countSign. With origin 2000, countSign -1 and resolution 0.001, a field of 1500
        // gives (1500 - 2000) * 0.001 = -0.5.
        const auto& a = m_.Axis(axis);
        return (static_cast<double>(counts) + static_cast<double>(origin_[axis]) * a.countSign) *
               a.resolution;
    };
    // Level 3 gives 30 for moves, while the jog below uses 2 per level and gives 6.
    const double speed = 10.0 * speedLevel_;
    const sim::Vec3 now = m_.Position();
    switch (cmd) {
    case 200: { // X and Y to the counts of the two fields
        int64_t x = 0, y = 0;
        // X takes characters 0 to 6 and Y 7 to 13. Both must parse before anything moves.
        if (!field(0, x) || !field(7, y)) return;
        ack();
        m_.MoveToAt({mm(0, x), mm(1, y), now.z}, {speed, speed, speed});
        boxMoving_ = true;
        break;
    }
    case 184: { // Z to its field's counts, from the box's Z zero
        int64_t z = 0;
        if (!field(0, z)) return;
        ack();
        m_.MoveToAt({now.x, now.y, mm(2, z)}, {speed, speed, speed});
        boxMoving_ = true;
        break;
    }
    case 202: // speed level
        if (!fields.empty()) {
            // The level is the byte's value, not a digit: the character "5" is 53 and is limited
            // to 10.
            const int level = static_cast<uint8_t>(fields[0]);
            speedLevel_ = level < 1 ? 1 : level > 10 ? 10 : level;
        }
        ack();
        break;
    case 203: // stop
    case 205: // stop before the focus sweep's next Z move
        m_.Stop();
        boxMoving_ = false;
        ack();
        break;
    // Jogs and releases are not acknowledged. An unknown button code returns before boxMoving_ is
    // touched, so a move under way still reports its arrival.
    case 195: { // jog buttons 0..3: X+, X-, Y+, Y-; a release stops
        if (fields.empty()) return;
        const double v = 2.0 * speedLevel_;
        switch (static_cast<uint8_t>(fields[0])) {
        case 16:
            m_.Jog({v, 0, 0});
            break;
        case 32:
            m_.Jog({-v, 0, 0});
            break;
        case 64:
            m_.Jog({0, v, 0});
            break;
        case 128:
            m_.Jog({0, -v, 0});
            break;
        case 129:
        case 130:
        case 132:
        case 136:
            m_.Stop();
            break;
        default:
            return;
        }
        boxMoving_ = false;
        break;
    }
    // Z keeps its height, and origin_ is left alone, so positions are still counted from the old
    // origin.
    case 192: // home: the travel's lower ends
        ack();
        m_.MoveToAt({m_.Axis(0).travelMin, m_.Axis(1).travelMin, now.z}, {speed, speed, speed});
        boxMoving_ = true;
        break;
    // Kept as raw counts, the unit of the position reports, and not acknowledged. Nothing moves.
    case 193: // the position here is the box's origin
        for (int a = 0; a < 3; ++a)
            origin_[static_cast<size_t>(a)] = m_.Counts(a);
        break;
    case 194: // back to the origin
        ack();
        // A field of 0 leaves just the origin term in mm(), which is the origin's place on the
        // stage.
        m_.MoveToAt({mm(0, 0), mm(1, 0), now.z}, {speed, speed, speed});
        boxMoving_ = true;
        break;
    case 177: // the Z position here is the box's Z zero
        origin_[2] = m_.Counts(2);
        break;
    default:
        break;
    }
}

void SerialBoxSim::Service() {
    if (!deferred_.empty()) {
        main_->Write(deferred_);
        deferred_.clear();
    }
    std::string in = main_->Read();
    received_ += in;
    inbox_ += in;
    // Handled before the requests, so replies in this same round already carry the latched values.
    // Several touches between two rounds are reported as one.
    if (m_.TouchCount() != touches_) {
        touches_ = m_.TouchCount();
        OnTouch();
    }
    if (m_.FootPressCount() != presses_) {
        presses_ = m_.FootPressCount();
        if (o_.switchLine) switchAfter_ = answered_ + 2;
    }
    // Checked before this round's requests are answered, so when a reply completes the count, "S"
    // follows in the next round. The -1 means that no signal is waiting.
    if (switchAfter_ >= 0 && answered_ >= switchAfter_) {
        second_->Write("S");
        switchAfter_ = -1;
    }
    // Requests read during silence are dropped, so they are not answered late once it ends.
    if (silent)
        inbox_.clear();
    else
        AnswerRequests();
    inbox2_ += second_->Read();
    const double z = Value(false)[2];
    if (o_.letter == "F") {
        size_t at;
        while ((at = inbox2_.find("QZ\r\n")) != std::string::npos) {
            inbox2_.erase(0, at + 4);
            second_->Write(RecordFZ(z));
        }
    }
    if (o_.zMode == 1) {
        size_t at;
        while ((at = inbox2_.find("1\r\n")) != std::string::npos) {
            inbox2_.erase(0, at + 3);
            second_->Write(ZScaleRecord1(z));
        }
    } else if (o_.zMode == 2) {
        BoxLayout l = o_.layout;
        l.comInStriLeng = o_.zMuxLen;
        std::string rec(static_cast<size_t>(o_.zMuxLen), ' ');
        const std::string f = Num(z, l.zLen, 3);
        for (size_t i = 0; i < f.size(); ++i) {
            size_t p = static_cast<size_t>(l.zSt - 1) + i;
            if (p < rec.size()) rec[p] = f[i];
        }
        second_->Write(rec);
    }
    inbox2_.clear();
}

} // namespace platform::simdevices
