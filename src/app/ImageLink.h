#pragma once
// The image window's seam: the simulated camera and its capture libraries on
// the program's simulated machine, the main window's parts the image window
// sets (status panel, image menus, the image-probe button), and the image
// window's load and unload.
#include <QPointer>
#include <memory>

#include "app/AppParts.h"
#include "image/ImageHost.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <QPushButton>

namespace app {

class ImageLink : public image::ImageHost {
public:
    explicit ImageLink(AppParts& parts);
    ~ImageLink() override;

    void Create(); // the window, not loaded yet
    void Load();   // its load step, ending with the capture set-up
    void Unload(); // releases the capture source

    platform::sim::SimCamera& Camera() { return *camera_; }
    platform::devices::SimIv4& Iv4() { return *iv4_; }
    platform::devices::SimVcmd& Vcmd() { return *vcmd_; }
    QPushButton* ProbeButton() { return probe_; }

    // --- image::ImageHost
    void Set_StatusBar(const std::string& key, const std::string& value) override;
    std::string GetMsgText(int16_t number) override;
    void ShowMessage(const std::string& text) override;
    void SetMenuEnabled(const std::string& item, bool enabled) override;
    void SetMenuVisible(const std::string& item, bool visible) override;
    void SetToolbarButtonVisible(int index, bool visible) override;
    std::string ProbeButtonCaption() override;
    void DisableProbeButton() override;

private:
    AppParts& p_;
    std::unique_ptr<platform::sim::SimCamera> camera_;
    std::unique_ptr<platform::devices::SimIv4> iv4_;
    std::unique_ptr<platform::devices::SimFlashPoint> flashPoint_;
    std::unique_ptr<platform::devices::SimVcmd> vcmd_;
    QPointer<QPushButton> probe_;
};

} // namespace app
