#pragma once
// The quick panel: jog, speed, zoom and program buttons at hand.
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <map>

class QCheckBox;
class QPushButton;

namespace quickpanel {

class frmVEQUICK : public QWidget {
    Q_OBJECT
public:
    explicit frmVEQUICK(QWidget* parent = nullptr);
    // A button of the program-button array by index; null when it has none.
    QPushButton* cmdRepeat(int index) const;
    // The image tool command a tool button sends; -1 for other buttons.
    static int16_t ToolCommandOf(int index);

    // The mouse on the image: jog the stage by dragging (its axes), or move
    // the clicked point to the image centre.
    QCheckBox* MouseMoveCheck = nullptr;
    QCheckBox* XCheck = nullptr;
    QCheckBox* YCheck = nullptr;
    QCheckBox* ZCheck = nullptr;
    QCheckBox* ImageClickMoveCheck = nullptr;

signals:
    // A tool button was clicked: its tool command.
    void ToolCommand(int16_t command);
    // The right mouse button was released over a tool button: its index
    // (the tool-button editor).
    void ToolButtonRightReleased(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitCaptions();
    std::map<int, QPushButton*> buttons_;
    QFont baseFont_;
    std::map<QObject*, int> toolIndex_;
};

} // namespace quickpanel
