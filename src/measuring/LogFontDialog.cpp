/*
 * Shows Qt's font dialog as a page inside a larger dialog and adds a colour key and one pair of OK
 * and Cancel buttons for both choices. The font lives in the page until Chosen() reads it; the
 * colour lives in color_, which a click on the key changes and ShowColor() paints back onto the
 * key.
 */
#include "measuring/LogFontDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/forms/FontStyle.h"

namespace measuring {

LogFontDialog::LogFontDialog(const LogLook& start, const QString& colorCaption, QWidget* parent)
    : QDialog(parent), color_(start.color) {
    setObjectName("LogFontDialog");
    // Started on the log's own style, not on the first of its family's list.
    QFont font = start.font;
    const QString style = platform::forms::PlainStyleOf(font);
    if (!style.isEmpty()) font.setStyleName(style);
    FontPage = new QFontDialog(font, this);
    FontPage->setObjectName("FontPage");
    FontPage->setOptions(QFontDialog::NoButtons);
    // QFontDialog is a window of its own even with a parent; as a plain widget it can sit in the
    // layout below.
    FontPage->setWindowFlags(Qt::Widget);
    // Enter and Escape on the page end the whole dialog, not the page alone.
    connect(FontPage, &QDialog::accepted, this, &QDialog::accept);
    connect(FontPage, &QDialog::rejected, this, &QDialog::reject);
    // The embedded page has no title bar, so the outer dialog carries its title.
    setWindowTitle(FontPage->windowTitle());

    cmdTextColor = new QPushButton(colorCaption, this);
    cmdTextColor->setObjectName("cmdTextColor");
    connect(cmdTextColor, &QPushButton::clicked, this, [this] {
        std::optional<QColor> c;
        // Looked up at each click, so a replacement set after construction still takes effect.
        if (ChooseColor) {
            c = ChooseColor(color_);
        } else {
            QColorDialog dialog(color_, this);
            dialog.setObjectName("TextColorDialog");
            if (dialog.exec() == QDialog::Accepted) c = dialog.selectedColor();
        }
        // A cancelled choice leaves `c` empty, and then color_ stays as it was.
        if (c && c->isValid()) color_ = *c;
        ShowColor();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(cmdTextColor);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontPage);
    layout->addLayout(row);
    ShowColor();
}

// Reads the page and color_ as they stand, whether OK or Cancel closed the dialog; the caller has
// to check the dialog's result first.
LogLook LogFontDialog::Chosen() const {
    return {FontPage->currentFont(), color_};
}

// The key shows the chosen colour as its own text colour.
void LogFontDialog::ShowColor() {
    QPalette pal = cmdTextColor->palette();
    pal.setColor(QPalette::ButtonText, color_);
    cmdTextColor->setPalette(pal);
}

} // namespace measuring
