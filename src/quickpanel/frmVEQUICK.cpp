#include "quickpanel/frmVEQUICK.h"

#include <QGridLayout>
#include <QPushButton>

namespace quickpanel {

frmVEQUICK::frmVEQUICK(QWidget* parent) : QWidget(parent) {
    setObjectName("frmVEQUICK");
    setWindowTitle(tr("Quick Panel"));
    auto* grid = new QGridLayout(this);
    // 36 runs one pass of the armed image tool, 37 calculates.
    const std::pair<int, const char*> kButtons[] = {{36, "Run"}, {37, "Calculate"}};
    int column = 0;
    for (const auto& [index, caption] : kButtons) {
        auto* b = new QPushButton(tr(caption), this);
        b->setObjectName(QStringLiteral("cmdRepeat_%1").arg(index));
        grid->addWidget(b, 0, column++);
        buttons_[index] = b;
    }
}

QPushButton* frmVEQUICK::cmdRepeat(int index) const {
    auto it = buttons_.find(index);
    return it == buttons_.end() ? nullptr : it->second;
}

} // namespace quickpanel
