/*
 * Asks for an actual length and the same length in the image, and hands both texts to a
 * ScaleCommand. SetScaleLoad supplies the two texts when the dialog is built; SetScaleOK judges
 * them on OK, and the dialog closes as accepted only if it returns true.
 */
#include "optics/frmSetScale.h"
#include "platform/forms/NamedControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace optics {

// The command is kept by reference, so it must outlive the dialog.
frmSetScale::frmSetScale(ScaleCommand& command, QWidget* parent) : QDialog(parent), c_(command) {
    setObjectName("frmSetScale");
    setWindowTitle("Set Scale");
    auto* form = new QFormLayout(this);
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    txtLength = box("txtLength");
    txtLength_pic = box("txtLength_pic");
    txtMag = box("txtMag");
    form->addRow(tr("Actual length"), txtLength);
    form->addRow(tr("Length in image"), txtLength_pic);
    form->addRow(tr("Magnification"), txtMag);
    auto* buttons = new QHBoxLayout;
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", "&Ok", this);
    // As the default button it is also pressed by Enter in a text box.
    cmdOK->setDefault(true);
    cmdCancel = platform::forms::Named<QPushButton>("cmdCancel", "&Cancel", this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    form->addRow(buttons);

    const ScaleCommand::SetScaleTexts texts = c_.SetScaleLoad();
    txtLength->setText(QString::fromStdString(texts.Length));
    txtLength_pic->setText(QString::fromStdString(texts.LengthPic));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The dialog stays open while the boxes give no scale.
        if (c_.SetScaleOK(txtLength->text().toStdString(), txtLength_pic->text().toStdString()))
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace optics
