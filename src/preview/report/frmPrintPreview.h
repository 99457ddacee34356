#pragma once
// The print preview window of the result document: the pages composed once
// when it opens, one page at a time in a scrolling view with a centimetre
// ruler above and at the left, five zoom steps, page buttons and a page box,
// and Print, which closes the preview and prints through the print dialog.
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "preview/report/PreviewPages.h"
#include "preview/report/PreviewView.h"
#include "resultdoc/EditDialogs.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QStatusBar;

namespace platform {
class UserPrompt;
}

struct PreviewReach;
namespace preview::report {

// A centimetre ruler strip.
class RulerStrip : public QWidget {
    Q_OBJECT
public:
    RulerStrip(bool horizontal, QWidget* parent);
    void Draw(double scale); // the marks at this zoom factor
    void Clear();
    double Scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool horizontal_;
    double scale_ = 0; // 0: cleared
};

// The page shown, stretched to the view's size, with its page label.
class PageView : public QWidget {
    Q_OBJECT
    // The tests look inside through tests/support/PreviewReach.h.
    friend struct ::PreviewReach;

public:
    explicit PageView(QWidget* parent);
    void Show(const QImage& page, const std::string& label, int zoomIndex);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage page_;
    std::string label_;
    int zoom_ = -1;
};

class frmPrintPreview : public QDialog {
    // The tests look inside through tests/support/PreviewReach.h.
    friend struct ::PreviewReach;

    Q_OBJECT
public:
    // Loads the window: colours, fonts, margins and range in `setup`; an
    // invalid range shows message 1509 and composes nothing, else every
    // page is composed and page 1 shown.
    frmPrintPreview(const resultdoc::ResultDocState& doc, PreviewSetup setup,
                    platform::UserPrompt& prompt, QWidget* parent = nullptr);
    ~frmPrintPreview() override;

    // The print dialog's OK, run after the preview has closed.
    std::function<void()> PrintCommand;

    void cmdNpg_Click();
    void cmdPpg_Click();
    void cmdGo_Click();
    void Combo1_Click(int index);
    void cmdPrint_Click();
    void cmd_RemoveLogo_Click();

    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPpg = nullptr;
    QPushButton* cmdNpg = nullptr;
    QPushButton* cmdGo = nullptr;
    QLineEdit* txtPage = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmd_RemoveLogo = nullptr;
    QWidget* Picture1 = nullptr; // the viewport
    QFrame* SSPanel1 = nullptr;
    QFrame* SSPanel2 = nullptr;
    QFrame* Frame1 = nullptr;
    RulerStrip* Picture3 = nullptr; // horizontal ruler
    RulerStrip* Picture5 = nullptr; // vertical ruler
    PageView* Picture4 = nullptr;   // the page shown
    QLabel* pic_Logo = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Load();
    void LoadLogo();
    void ShowCurrentPage();
    void PageChanged();
    void PageResized();
    void HScroll1_Change(int value);
    void VScroll1_Change(int value);
    void Place();
    double Zoom() const; // the factor of the zoom list's text, 0 for none
    double ContentLeftPx() const;

    const resultdoc::ResultDocState& doc_;
    PreviewSetup setup_;
    platform::UserPrompt& prompt_;
    std::unique_ptr<PreviewComposer> composer_;
    PageNav nav_;
    std::string savedPageText_;
    bool loaded_ = false;
    bool editing_ = false;
    double pageLeft_ = 1800; // twips
    double pageX_ = 1800, pageY_ = kPageTop;
    double pageW_ = kCanvasTwipsW, pageH_ = kCanvasTwipsH;
    double rulerHLeft_ = 2160, rulerVTop_ = 960;
    double rulerHWidth_ = 1455, rulerVHeight_ = 1935;
};

// The preview of the print dialog's values, opened modal over the program
// (not waiting); `measuNo` is the next measure number, `canvasFace` the
// result window's font. The window deletes itself when closed.
frmPrintPreview* OpenPrintPreview(const resultdoc::ResultDocState& doc,
                                  const resultdoc::frmPrint::Values& values, const std::string& ini,
                                  int32_t measuNo, const QString& canvasFace,
                                  platform::UserPrompt& prompt, QWidget* parent);

} // namespace preview::report
