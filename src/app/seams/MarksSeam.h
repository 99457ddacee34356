#pragma once
// What the other links ask of the annotation marks on the image window.
#include <cstdint>
#include <functional>
#include <string>

namespace image {
class frmIMAGE;
}
namespace shell {
class MDIFormType;
}

namespace app {

class MarksSeam {
public:
    virtual ~MarksSeam() = default;
    // The image window made: the marks go onto it (a window made again
    // takes fresh marks).
    virtual void Attach(image::frmIMAGE& window) = 0;
    // The Image > Marks items.
    virtual void WireMenus(shell::MDIFormType& main) = 0;
    // Drops the marks not yet saved.
    virtual void DelMarkSave() = 0;
    // The picture frozen (the tools' overlay drawn again when asked), or
    // live again.
    virtual void Frozen(bool redrawOverlay) = 0;
    virtual void WentLive() = 0;
    // The frame `cardSave` writes, saved under `name` with the stored marks
    // drawn on it; the card's code (0 when done or told).
    virtual int32_t
    SaveMarkedBitmap(const std::string& name,
                     const std::function<int32_t(const std::string&)>& cardSave) = 0;
};

} // namespace app
