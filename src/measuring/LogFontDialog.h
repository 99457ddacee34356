// The result log's font step: the font with its effects (bold, italic,
// underline, strikeout) and the colour of its text, chosen in one dialog.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QFontDialog;
class QPushButton;

namespace measuring {

struct LogLook {
    QFont font;
    QColor color;
};

// Qt's font page with a text-colour key below it. OK takes both, Cancel
// neither; a cancelled colour choice keeps the colour shown before.
class LogFontDialog : public QDialog {
public:
    LogFontDialog(const LogLook& start, const QString& colorCaption, QWidget* parent);
    LogLook Chosen() const;

    QFontDialog* FontPage = nullptr;
    QPushButton* cmdTextColor = nullptr;
    // The colour dialog behind the key; replaceable (nullopt = cancelled).
    std::function<std::optional<QColor>(const QColor&)> ChooseColor;

private:
    void ShowColor();
    QColor color_;
};

} // namespace measuring
