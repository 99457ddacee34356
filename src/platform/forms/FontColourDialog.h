#pragma once
// The font dialog with the text colour among its effects: face, style, size,
// strike-out and underline as in the toolkit's font dialog, and a colour key
// beside them that opens the colour dialog at the current colour. OK takes
// font and colour together; Cancel keeps both.
#include <QColor>
#include <QDialog>
#include <QFont>

#include "platform/forms/FontStyle.h"

class QFontDialog;
class QPushButton;

namespace platform::forms {

class FontColourDialog : public QDialog {
    Q_OBJECT
public:
    FontColourDialog(const QFont& font, const QColor& colour, const QString& colourCaption,
                     QWidget* parent = nullptr);

    QFont SelectedFont() const;
    QColor SelectedColour() const { return colour_; }

    QFontDialog* FontChoice = nullptr;
    QPushButton* cmdColour = nullptr;

private:
    void ShowColour();
    QColor colour_;
};

} // namespace platform::forms
