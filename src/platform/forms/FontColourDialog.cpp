/*
 * Joins the toolkit's font dialog and a colour button in one dialog with a single pair of OK and
 * Cancel buttons. The font stays in the embedded part and is read from there on request, while the
 * colour is kept in colour_, which the button's handler updates. Callers read both once the dialog
 * has been accepted.
 */
#include "platform/forms/FontColourDialog.h"
#include "platform/forms/NamedControls.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::forms {

FontColourDialog::FontColourDialog(const QFont& font, const QColor& colour,
                                   const QString& colourCaption, QWidget* parent)
    : QDialog(parent), colour_(colour) {
    auto* layout = new QVBoxLayout(this);
    // The toolkit's font dialog, shown inside this one without buttons.
    FontChoice = platform::forms::Named<QFontDialog>("FontChoice", FontDialogStart(font), this);
    // QDialog makes itself a separate window; the plain widget flag lets the layout place it as a
    // child.
    FontChoice->setWindowFlags(Qt::Widget);
    FontChoice->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    layout->addWidget(FontChoice);
    // Escape or Return inside the font part ends this dialog, not only the part.
    connect(FontChoice, &QDialog::rejected, this, &QDialog::reject);
    connect(FontChoice, &QDialog::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(colourCaption, this);
    cmdColour = platform::forms::Named<QPushButton>("cmdColour", this);
    // Otherwise Return could press this button and open the colour dialog instead of accepting.
    cmdColour->setAutoDefault(false);
    cmdColour->setMinimumWidth(60);
    label->setBuddy(cmdColour);
    row->addWidget(label);
    row->addWidget(cmdColour);
    row->addStretch();
    layout->addLayout(row);
    connect(cmdColour, &QPushButton::clicked, this, [this] {
        QColorDialog dialog(colour_, this);
        dialog.setObjectName("ColourChoice");
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        // Cancelling the colour dialog leaves colour_ and the button as they were.
        if (dialog.exec() != QDialog::Accepted) return;
        colour_ = dialog.selectedColor();
        ShowColour();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(FontChoice->windowTitle());
    ShowColour();
}

QFont FontColourDialog::SelectedFont() const {
    // currentFont follows the choice as it is made; selectedFont is filled only when the inner
    // dialog itself is accepted, which the outer OK does not do.
    return FontChoice->currentFont();
}

void FontColourDialog::ShowColour() {
    // The key shows the colour itself.
    cmdColour->setStyleSheet(QString("background-color: %1;").arg(colour_.name()));
    cmdColour->setToolTip(colour_.name());
}

} // namespace platform::forms
