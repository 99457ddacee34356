#pragma once
// A page scanner (a TWAIN source): whether one is there, its source choice,
// and one page scanned as a gray picture. The simulated scanner holds one
// page, or none.
#include <optional>
#include <string>

#include "platform/devices/PictureFiles.h"

namespace platform::devices {

class Scanner {
public:
    virtual ~Scanner() = default;
    virtual bool Available() = 0;
    // The source the selection offers, as the operator reads it.
    virtual std::string SourceName() = 0;
    // The operator's choice of that source; false when it fails.
    virtual bool SelectSource() = 0;
    // One page; false when the scan fails.
    virtual bool Scan(GrayPicture& page) = 0;
};

class SimScanner final : public Scanner {
public:
    // A page of 700 x 520 pixels: white, with one dark disc (area-weighted
    // edge) whose centre and radius are the truth the tests measure against.
    static constexpr double kDiscX = 321.0, kDiscY = 241.0, kDiscRadius = 100.0;
    static GrayPicture DiscPage();

    std::optional<GrayPicture> page = DiscPage(); // none: no scanner
    bool failScan = false;
    int selections = 0, scans = 0;

    bool Available() override { return page.has_value(); }
    std::string SourceName() override { return "Simulated scanner (printed disc page)"; }
    bool SelectSource() override {
        ++selections;
        return page.has_value();
    }
    bool Scan(GrayPicture& out) override {
        ++scans;
        if (!page || failScan) return false;
        out = *page;
        return true;
    }
};

} // namespace platform::devices
