#pragma once
// The main window: a multiple-document frame that holds every other window
// as a child, with its menus, toolbar and the status bar whose panels are the
// program-wide mode store.
#include <QMainWindow>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPoint;
class QRect;
class QToolBar;

namespace platform {
class UserPrompt;
}

namespace shell {

class CommandStarts;
class TeachCommandHost;
class MainWindowHost;
class SpreadsheetAutomation;
class StatusBarModel;
struct ShellState;

class MDIFormType : public QMainWindow {
    Q_OBJECT
public:
    MDIFormType(ShellState& state, StatusBarModel& statusBar, MainWindowHost& host,
                platform::UserPrompt& ui, MessageText msg, QWidget* parent = nullptr);
    ~MDIFormType() override;

    // The set-up sequence, run once before the window is shown, in three
    // steps, so that the frame can be on the screen while the rest is made:
    // first the frame's caption, settings,
    // texts and bars (the menu bar with its menus' titles), then the menus'
    // items with their captions from the settings, then the child windows
    // and what depends on them.
    void LoadFrame(int versionMajor, int versionMinor);
    void LoadMenus();
    bool MenusLoaded() const { return menusFilled_; }
    void LoadChildWindows();

    // Mode store (the status bar's panels).
    void Set_StatusBar(const std::string& key, const std::string& value);

    // The close box and the exit command; see ExitSequence.h.
    void MDIForm_QueryUnload(bool& cancel, int unloadMode);
    void OVER_Click();

    void Toolbar1_ButtonClick(const std::string& key);
    // The AUTO button: a click as the toolbar key "auto"; the right button
    // arms the recognition and shows the output-item panel.
    void cmdAUTO_Click();
    void cmdAUTO_RightButton();
    void StatusBar1_PanelClick(const std::string& key);

    // Language menu: rebuild the catalogue and confirm with message 917.
    void mnuTriChinese_Click() { RunLanguageCommand(1); }
    void mnuLangEnglish_Click() { RunLanguageCommand(2); }
    void mnuLangOthers_Click() { RunLanguageCommand(3); }

    // The scale calibration behind its access code.
    void mnuScale_Click();
    void mnuSYS_SETUP_Click();
    void SYS_SET_Click();
    // Help > About: the about box, modal.
    void ABOUT_VEMO1_Click();

    // A menu item (or submenu) by its name; null for an unknown name (and
    // for every item before LoadMenus).
    QAction* MenuItem(const std::string& name) const;
    // A toolbar button by its key; null for an unknown key.
    QAction* ToolbarButton(const std::string& key) const;
    QLabel* StatusPanelLabel(int index) const;
    QMdiArea* MdiArea() const { return mdi_; }

    // What the other parts change of the menus, the toolbar and the status
    // bar, by name; an unknown name changes nothing.
    void SetItemCaption(const std::string& name, const std::string& caption);
    void SetItemVisible(const std::string& name, bool visible);
    void SetItemEnabled(const std::string& name, bool enabled);
    void SetKeyVisible(const std::string& key, bool visible);
    // Status panel `index` (counted from 0) off the bar.
    void HideStatusPanel(int index);
    // A control of another part at the end of the shown toolbar.
    void AddToolbarControl(QWidget* control);
    // The result outline's node menu (mnuNode), popped up at a screen point.
    void PopupNodeMenu(const QPoint& at);
    // The child window holding `child`, in its normal size and active.
    void BringChildForward(QWidget* child);
    // The frame that holds the child windows, in screen coordinates.
    QRect ChildAreaOnScreen() const;
    // `activated` runs with the window inside each child frame that becomes
    // the active one, for as long as `context` lives.
    void WhenChildActivated(QObject* context, std::function<void(QWidget* child)> activated);

    // A menu item of a subsystem that connects itself; enabled from then on.
    void WireItem(const std::string& name, std::function<void()> action) {
        Wire(name, std::move(action));
        UpdateEnabling();
    }

    // A wired item usable only while `usable` answers true; asked whenever
    // the items' enabling is brought up to date.
    void SetItemCondition(const std::string& name, std::function<bool()> usable) {
        conditions_[name] = std::move(usable);
    }
    // The deviation-curve item, enabled or disabled by the report of each
    // measurement (enabled until the first one).
    void EnableDevCurveMenu(bool enabled) {
        devCurveEnabled_ = enabled;
        UpdateEnabling();
    }
    // A toolbar key of a subsystem that connects itself; enabled from then on.
    void WireKey(const std::string& key, std::function<void()> action) {
        keys_[key] = std::move(action);
        UpdateEnabling();
    }

    // The start procedures behind the element menus and toolbar keys.
    void SetCommandStarts(CommandStarts* starts) { starts_ = starts; }
    void SetTeachCommands(TeachCommandHost* host) { teach_ = host; }

    // Teaching and replay commands reached from other windows.
    void repeat_Click();
    // The teach switch; the drawing view calls it while it teaches.
    void mnuLearn_Click();
    // A taught straight move (G01) to where the stage stands, an arc's
    // point (G23) there, and the auto-focus run with its held lines taught.
    void TeachStraightMove();
    void TeachArcPoint();
    void RunAutoFocus();

    // The spreadsheet application used by the "Excel" button; none by default.
    void SetSpreadsheet(SpreadsheetAutomation* automation) { spreadsheet_ = automation; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu bar's menus, empty; FillMenus adds their items (once).
    void BuildMenuBar();
    void FillMenus();
    QMenu* BarMenu(const std::string& name) const;
    void FillFileMenu(QMenu& file);
    void FillImageMenu(QMenu& image);
    void FillCommandMenus();
    void FillMachineMenu(QMenu& machine);
    void FillDrawingMenu(QMenu& plot);
    void FillWindowMenu(QMenu& window);
    void BuildNodeMenu();
    void FillSystemMenu(QMenu& system);
    void FillTestAndHelpMenus();
    void BuildToolbar();
    void BuildStatusBar();
    QMenu* AddMenu(QMenu* parent, const std::string& name, const QString& caption);
    QAction* AddItem(QMenu* menu, const std::string& name, const QString& caption);
    // Connects a menu item to its action; items never connected stay disabled.
    void Wire(const std::string& name, std::function<void()> action);
    // Menu items and toolbar keys enabled exactly when the program has what
    // they start.
    void UpdateEnabling();
    void ShowPanel(int index);
    void RunLanguageCommand(int16_t language);
    bool RunExit(int path);

    ShellState& state_;
    StatusBarModel& bar_;
    MainWindowHost& host_;
    platform::UserPrompt& ui_;
    MessageText msg_;
    SpreadsheetAutomation* spreadsheet_ = nullptr;
    bool devCurveEnabled_ = true;
    CommandStarts* starts_ = nullptr;
    TeachCommandHost* teach_ = nullptr;

    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QWidget* ssPanel1_ = nullptr;
    std::map<std::string, QAction*> items_;
    std::map<std::string, std::function<void()>> keys_;
    QMenu* nodeMenu_ = nullptr;
    std::vector<std::pair<std::string, QAction*>> buttons_;
    std::vector<QLabel*> panels_;
    std::set<std::string> wired_;
    std::map<std::string, std::function<bool()>> conditions_;
    QWidget* cmdAUTO_ = nullptr;
    bool ended_ = false;
    bool menusFilled_ = false;
    // The settings the frame's half of the load read for the child windows' half.
    LoadTimeSettings loaded_;
};

} // namespace shell
