#include "app/ImageLink.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

#include "shell/MDIFormType.h"

namespace app {

ImageLink::ImageLink(AppParts& parts) : p_(parts) {
    camera_ = std::make_unique<platform::sim::SimCamera>(p_.counters.Machine());
    iv4_ = std::make_unique<platform::devices::SimIv4>(*camera_);
    flashPoint_ = std::make_unique<platform::devices::SimFlashPoint>(*camera_);
    vcmd_ = std::make_unique<platform::devices::SimVcmd>(*camera_);
}

ImageLink::~ImageLink() = default;

void ImageLink::Create() {
    auto* w = new image::frmIMAGE;
    p_.w.image = w;
    w->SetHost(this);
    w->SetCaptureLibs({iv4_.get(), flashPoint_.get(), vcmd_.get()});
    // The image-probe button of the main window, "Ima" while the probe is off.
    if (p_.w.main && !probe_) {
        if (auto* bar = p_.w.main->findChild<QToolBar*>("Toolbar2")) {
            probe_ = new QPushButton("Ima", bar);
            probe_->setObjectName("Command3D5");
            bar->addWidget(probe_);
            QObject::connect(probe_, &QPushButton::clicked, probe_, [this] {
                if (p_.w.image && probe_)
                    probe_->setText(QString::fromStdString(
                        p_.w.image->ImageProbeClick(probe_->text().toStdString())));
            });
        }
    }
}

void ImageLink::Load() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    w->IniFileName = p_.state.IniFileName;
    w->DecimalMark = p_.state.DecimalMark;
    w->Form_Load();
}

void ImageLink::Unload() {
    if (p_.w.image) p_.w.image->Form_Unload();
}

void ImageLink::Set_StatusBar(const std::string& key, const std::string& value) {
    if (p_.w.main) p_.w.main->Set_StatusBar(key, value);
}

std::string ImageLink::GetMsgText(int16_t number) {
    return p_.msg ? p_.msg(number) : std::string();
}

void ImageLink::ShowMessage(const std::string& text) {
    p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
}

void ImageLink::SetMenuEnabled(const std::string& item, bool enabled) {
    if (p_.w.main)
        if (QAction* a = p_.w.main->MenuItem(item)) a->setEnabled(enabled);
}

void ImageLink::SetMenuVisible(const std::string& item, bool visible) {
    if (p_.w.main)
        if (QAction* a = p_.w.main->MenuItem(item)) a->setVisible(visible);
}

void ImageLink::SetToolbarButtonVisible(int index, bool visible) {
    if (!p_.w.main) return;
    if (auto* bar = p_.w.main->findChild<QToolBar*>("Toolbar1")) {
        const QList<QAction*> actions = bar->actions();
        if (index >= 1 && index <= actions.size()) actions[index - 1]->setVisible(visible);
    }
}

std::string ImageLink::ProbeButtonCaption() {
    return probe_ ? probe_->text().toStdString() : std::string("Ima");
}

void ImageLink::DisableProbeButton() {
    if (probe_) probe_->setEnabled(false);
}

} // namespace app
