#pragma once
// What the image window needs of the main window and the program around it.
#include <cstdint>
#include <string>

namespace image {

class ImageHost {
public:
    virtual ~ImageHost() = default;
    virtual void Set_StatusBar(const std::string& key, const std::string& value) = 0;
    virtual std::string GetMsgText(int16_t number) = 0;
    // A message box with an OK button and the program title.
    virtual void ShowMessage(const std::string& text) = 0;
    // Main-window image commands by item name; unknown names are left alone.
    virtual void SetMenuEnabled(const std::string& item, bool enabled) = 0;
    virtual void SetMenuVisible(const std::string& item, bool visible) = 0;
    // Button `index` (from 1) of the main toolbar.
    virtual void SetToolbarButtonVisible(int index, bool visible) = 0;
    // The image-probe button: its caption ("Ima" while the probe is off).
    virtual std::string ProbeButtonCaption() = 0;
    virtual void DisableProbeButton() = 0;
};

} // namespace image
