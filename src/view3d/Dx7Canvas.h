#pragma once
// The window of the three-dimensional element view: the canvas with its
// toolbar, the view commands, the mouse modes, the cursor cross and the
// delayed naming of the element under the pointer. The scene itself (store,
// meshes, view, render lists) is a GraphScene the program owns.
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "view3d/GraphScene.h"

class QAction;
class QMenu;
class QToolBar;
class QRadioButton;
class QPushButton;

struct CanvasReach;
namespace view3d {

class CanvasSurface;

// What the view needs of the program around it.
class Dx7Host {
public:
    virtual ~Dx7Host() = default;
    virtual std::string Msg(int number) = 0;
    // Message box with Yes and No, No preselected; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
    // The measuring window shows machine coordinates.
    virtual bool McsDisplay() = 0;
    // An element was picked: hand it to the armed command.
    virtual void ElementPicked(int elemNo) = 0;
    // Owning measurement number of an element's result block (0 for none).
    virtual int OwnerOfElem(int elemNo) = 0;
    // The output-item flags of the dimension drawing are cleared.
    virtual void ClearOutFlags() = 0;
    // After a delete: the element's block leaves the result document when
    // the settings ask for it.
    virtual void AfterDelete(int elemNo) = 0;
    // Name of an element's result block (the hover names it).
    virtual std::string ElemName(int elemNo) = 0;
    // The main window's drawing menu, shown on a right click (null: none).
    virtual QMenu* PlotMenu() = 0;
    // Toolbar buttons run by the main window: "Print", "Open", "Save", "New".
    virtual bool CanRun(const std::string& key) = 0;
    virtual void Run(const std::string& key) = 0;
    // Settings file reads and writes ([COLOR], [SYSTEM] placement), and the
    // file's name as a replaced key names it.
    virtual std::string SettingsFile() const = 0;
    virtual std::string Profile(const std::string& section, const std::string& key,
                                const std::string& def) = 0;
    virtual void WriteProfile(const std::string& section, const std::string& key,
                              const std::string& value) = 0;
    // The window was closed: the main window's drawing items follow.
    virtual void Unloaded() {}
    // Runs the figures over a finished picture (dimension drawing).
    virtual void AddOverlay(RenderList& list) {}
    // A double click on the canvas with an element chosen for editing.
    virtual void OpenElementEditor() {}
};

class Dx7Canvas : public QWidget {
    Q_OBJECT
    // The tests look inside through tests/support/CanvasReach.h.
    friend struct ::CanvasReach;

public:
    Dx7Canvas(GraphScene& scene, Dx7Host& host, QWidget* parent = nullptr);
    ~Dx7Canvas() override;

    GraphScene& Scene() { return scene_; }
    QWidget* Canvas() const { return canvas_; }
    QAction* Button(const std::string& key) const;
    QTimer Timer1;

    // The window caption without the position text.
    std::string Dx7CaptionSave;
    void SetCaption(const std::string& caption);

    // --- view commands ---
    void ReDrawDx7();
    void ChangeViewport();
    void mnuZoomAll_Click();
    void mnuDelElem_Click();
    void mnuMousePick_Click();
    void mnuMouseZoom_Click();
    void mnuMouseRotate_Click();
    void mnuMouseMove_Click();
    void mnuMouseSelect_Click();
    void mnuFullShape_Click();
    void mnuOutLine_Click();
    void mnuElemColor_Click();
    void ChangeToPick();
    // Drawing plane: 1 X-Y, 2 Y-Z, 3 Z-X, 4 3-D.
    void SetDrawingPlane(int plane);
    // The 3-D cursor cross at a stage position (machine coordinates); only
    // the overlay is repainted.
    void DrawCrossLine(float x, float y, float z);
    // Re-applies camera and projection for the canvas size (also at load).
    void InitD3D();

    // Mouse modes.
    int16_t MousePickMode = -1, MouseZoomMode = 0, MouseRotateMode = 0, MouseMoveMode = 0,
            MouseSelectMode = 0;
    bool CrossEnabled = true;

    // The last picture's lists (what the canvas paints).
    const RenderList& Picture() const { return picture_; }
    const std::vector<CanvasLine>& CrossOverlay() const { return cross_; }
    // The rubber band of a select drag (four dashed lines) while it is shown.
    const CanvasLine* Band() const { return band_; }
    bool BandShown() const { return bandShown_; }
    // The drawing surface (OpenGL or raster) with its paint counts.
    bool RedrawBusy() const { return busy_; }
    uint32_t ClearColor = 0xFFFFFF;

    // Canvas mouse handlers (pixels of the canvas; button 1 left, 2 right).
    void CanvasMouseDown(int button, float x, float y);
    void CanvasMouseMove(int buttons, float x, float y);
    void CanvasMouseUp(int button, float x, float y);
    // The canvas's double click: the element editor for the element last
    // picked (EditElemIdx 1 or more); nothing without one.
    void CanvasDblClick();
    // Colours and light from [COLOR], written back at close.
    void LoadColours();
    void SaveColours();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetMode(int16_t& flag);
    void ReleaseZoomS();
    void LayoutCanvas();

    GraphScene& scene_;
    Dx7Host& host_;
    QToolBar* toolbar_ = nullptr;
    QWidget* canvas_ = nullptr;
    CanvasSurface* surface_ = nullptr;
    RenderList picture_, spare_;
    std::vector<CanvasLine> cross_;
    CanvasLine band_[4]{};
    bool bandShown_ = false;
    bool busy_ = false;
    bool resizing_ = false;
    bool mouseIsDown_ = false;
    int mouseButton_ = 0;
    int lastX_ = 0, lastY_ = 0;
};

// The colour dialog of the view: 25 colour boxes and the light level.
class Dx7ElemColor : public QWidget {
    Q_OBJECT
public:
    Dx7ElemColor(Dx7Canvas& canvas, Dx7Host& host, QWidget* parent = nullptr);
    // Chooses a colour; the test replaces the system's colour dialog.
    std::function<bool(uint32_t& rgb)> ChooseColour;
    void ClickBox(int index);
    void SetLight(int value);
    void Ok();
    void Cancel();

private:
    Dx7Canvas& canvas_;
    Dx7Host& host_;
    std::vector<QWidget*> boxes_;
    uint32_t lastColour_ = 0;
};

} // namespace view3d

namespace view3d {

// The open dialog of a drawing file: replace (" Cover") or add (" Add").
class Dx7GraphType : public QDialog {
    Q_OBJECT
public:
    explicit Dx7GraphType(QWidget* parent = nullptr);
    QRadioButton *Option1 = nullptr, *Option2 = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    bool Add() const;
};

} // namespace view3d

namespace view3d {

// The drawing-plane dialog: the view onto X-Y, Y-Z, Z-X or the 3-D view.
class frmDrawPlantSet : public QDialog {
    Q_OBJECT
public:
    frmDrawPlantSet(Dx7Canvas& canvas, const std::string& caption, QWidget* parent = nullptr);
    QRadioButton *optXY = nullptr, *optYZ = nullptr, *optZX = nullptr, *opt3D = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
};

} // namespace view3d
