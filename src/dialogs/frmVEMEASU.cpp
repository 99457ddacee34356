#include "dialogs/frmVEMEASU.h"

#include <QCheckBox>
#include <QGridLayout>

namespace dialogs {

namespace {
constexpr std::array<const char*, 50> kCaptions = {
    "",   "X",  "XD", "LC", "Y",   "Z",  "I",  "J",  "K",  "A",  "B",  "C",  "W",
    "L",  "S",  "D1", "R",  "T",   "F",  "P",  "YD", "ZD", "ID", "JD", "KD", "AD",
    "BD", "CD", "D2", "LD", "SD",  "LS", "LL", "SC", "SS", "SL", "CA2", "U", "Q",
    "V",  "N",  "UD", "CA", "WA",  "PA", "VT", "NN", "H",  "MMC", "E"};
} // namespace

const char* frmVEMEASU::Caption(int box) {
    return box >= 1 && box <= 49 ? kCaptions[static_cast<size_t>(box)] : "";
}

frmVEMEASU::frmVEMEASU(kernel::MeasuPanelState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName("frmVEMEASU");
    auto* grid = new QGridLayout(this);
    for (int i = 1; i <= 49; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(Caption(i)), this);
        box->setObjectName(QStringLiteral("Check3D%1").arg(i));
        grid->addWidget(box, (i - 1) / 7, (i - 1) % 7);
        boxes_[static_cast<size_t>(i)] = box;
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!loading_) state_.Check3D(i) = on;
        });
    }
    Load();
}

void frmVEMEASU::Load() {
    loading_ = true;
    for (int i = 1; i <= 49; ++i) boxes_[static_cast<size_t>(i)]->setChecked(state_.Check3D(i));
    loading_ = false;
}

} // namespace dialogs
