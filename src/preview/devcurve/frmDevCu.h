#pragma once
// The deviation-curve window: the newest measured element drawn with its
// points' deviations magnified, its toolbar (preview, print, title block,
// magnification steps and dialog), the display mode of the pointer
// read-out, the scroll bars that turn the spatial drawings and the element
// values in two status bars; the preview window of its printout page.
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "preview/devcurve/DevCurve.h"
#include "preview/devcurve/DevDialogs.h"
#include "preview/devcurve/DevPage.h"
#include "preview/devcurve/PainterSurface.h"

class QAction;
class QComboBox;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolBar;

namespace preview {

struct DevCurveHooks {
    DevMessages msg;
    platform::UserPrompt* prompt = nullptr;
    std::string appTitle;
    std::filesystem::path programFolder;
    // The number format of result values and the decimal mark in force.
    std::function<std::string()> decimalFmt;
    char decimalMark = '.';
};

// The picture box the curve is drawn in: an image the read-out reads back.
class DevPictureBox : public QWidget {
    Q_OBJECT
public:
    DevPictureBox(int width, int height, QWidget* parent);
    QImage Image;
    PainterSurface Surface;
    // The right button's menu (the picture commands).
    std::function<void(const QPoint& global)> ContextMenu;

protected:
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

// "Print Preview": the page drawn once when it opens; Print asks for the
// printer and the copies.
class frmPreview : public QWidget {
    Q_OBJECT
public:
    explicit frmPreview(QWidget* parent = nullptr);
    QLabel* PicPreview;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;
    QImage Page;
    PainterSurface Surface;
    std::function<void()> Print;
    // Shows the composed page.
    void ShowPage();
};

class frmDevCu : public QWidget {
    Q_OBJECT
public:
    frmDevCu(DevCurve& dc, DevTitleBlock& title, DevCurveSource& source, DevCurveHooks hooks,
             QWidget* parent = nullptr);
    ~frmDevCu() override;

    // The load step: false when the window closed with message 1179.
    bool Form_Load();

    DevPictureBox* DevPicture;
    QComboBox* DevCombo;
    QToolBar* DevToolbar;
    QScrollBar* DevHScroll;
    QScrollBar* DevVScroll;
    QLabel* Panel[13]; // D1status .. D12status
    QTimer* DevTimer;
    QLabel* frmTltp; // the read-out's tooltip window
    QPointer<frmPreview> Preview;
    QPointer<frmMag> Mag;
    QPointer<frmTitleSetting> TitleSetting;

    void DevToolbar_ButtonClick(const std::string& key);
    void Preview_Click();
    void PrintTools();
    void DevTimer_Timer();
    void DevCombo_Click();
    void SaveTools();
    void OpenTools();
    void NewTools();
    void CopyTools();
    void CutTools();
    void PasteTools();

    // Where the pointer is (the screen position); tests may set another.
    std::function<QPoint()> CursorPos;

private:
    void Zoom(const std::function<void()>& step);
    void Failure(int16_t message, const std::string& reason);
    DevPageTexts PageTexts() const;
    void ComposeOn(DevSurface& surface);
    void ShowPanels();
    std::string ChooseFile(bool save);
    DevCurve& dc_;
    DevTitleBlock& title_;
    DevCurveSource& source_;
    DevCurveHooks hooks_;
    QPoint lastCursor_{-1, -1};
    bool settingScroll_ = false;
};

} // namespace preview
