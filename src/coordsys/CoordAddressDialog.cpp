#include "coordsys/CoordAddressDialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/basic/Basic.h"

namespace coordsys {

CoordAddressDialog::CoordAddressDialog(Mode mode, std::function<std::string(int16_t)> msg,
                                       std::function<bool(const std::string&)> ok, QWidget* parent)
    : QDialog(parent), mode_(mode), ok_(std::move(ok)) {
    const bool store = mode == Mode::Store;
    setWindowTitle(QString::fromStdString(msg(store ? 19 : 31)));
    auto* grid = new QGridLayout(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    grid->addWidget(Text1, 0, 0, 1, 3);
    static constexpr const char* kDigits = "7894561230";
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(QString(QChar(kDigits[i])), this);
        b->setObjectName(QString("Command3D%1").arg(i + 1));
        Digit[i] = b;
        grid->addWidget(b, 1 + i / 3, i % 3);
        connect(b, &QPushButton::clicked, this,
                [this, i] { Text1->insert(QString(QChar(kDigits[i]))); });
    }
    if (!store) {
        auto* dot = new QPushButton(".", this);
        dot->setObjectName("Command3D11");
        grid->addWidget(dot, 4, 1);
        connect(dot, &QPushButton::clicked, this, [this] { Text1->insert("."); });
    }
    Command3D12 = new QPushButton("C", this);
    Command3D12->setObjectName("Command3D12");
    grid->addWidget(Command3D12, 4, 2);
    Command1 = new QPushButton(QString::fromStdString(msg(10)), this);
    Command1->setObjectName("Command1");
    Command2 = new QPushButton(QString::fromStdString(msg(11)), this);
    Command2->setObjectName("Command2");
    grid->addWidget(Command1, 5, 0);
    grid->addWidget(Command2, 5, 2);
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Command3D12, &QPushButton::clicked, this, [this] { Form_Activate(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { hide(); });
}

void CoordAddressDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

void CoordAddressDialog::Form_Activate() {
    Text1->clear();
    EnableKeys(true);
}

void CoordAddressDialog::EnableKeys(bool on) {
    for (QPushButton* b : Digit)
        b->setEnabled(on);
    Command1->setEnabled(on);
}

void CoordAddressDialog::Text1_Change() {
    const double n = platform::basic::Val(Text1->text().toStdString());
    if (!(n > 0) || n > 500) EnableKeys(false);
}

void CoordAddressDialog::Command1_Click() {
    const std::string text = Text1->text().toStdString();
    // The recall dialog is gone before its result shows; the store dialog
    // stays open on a refused number.
    if (mode_ == Mode::Recall) hide();
    if (ok_(text)) hide();
}

} // namespace coordsys
