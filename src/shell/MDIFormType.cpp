/*
 * Builds the main window and routes its menu items, toolbar keys and status panels to the host,
 * the command starts and the teaching object. The constructor makes the bars with empty menus;
 * LoadFrame, LoadMenus and LoadChildWindows then run in that order, because each uses the settings
 * or items of the step before. Actions are found by name in items_ and buttons_, and
 * UpdateEnabling decides which can be clicked. Status texts flow from the model through its change
 * handler into the labels. The close box and the exit command meet in RunExit.
 */
#include "shell/MDIFormType.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "shell/StartTrace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/files/Files.h"
#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/AccessCode.h"
#include "shell/CommandMenus.h"
#include "shell/ErrorReports.h"
#include "shell/LoadTables.h"
#include "shell/MainCommands.h"
#include "shell/MainWindowHost.h"
#include "shell/NumberText.h"
#include "shell/ShellSettings.h"
#include "shell/ShellState.h"
#include "shell/StatusPanelClick.h"
#include "shell/StatusStore.h"
#include "shell/frmAbout.h"
#include "shell/messages/Messages.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace codes = partprogram::codes;

namespace shell {

namespace {
// fromStdString reads the bytes as UTF-8, so texts passed here must be in that encoding.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Toolbar1's buttons: key and designed tip, in order.
constexpr const char* kToolbarButtons[][2] = {
    {"Point", "Point"},
    {"Line", "Line"},
    {"Circle", "Circle"},
    {"Arc", "Arc"},
    {"Curve", "Curve"},
    {"XYZ", "Output items"},
    {"AB", "Combination"},
    {"Dist", "Distance"},
    {"Angle", "Angle"},
    {"IR", "Relation"},
    {"RA", "Recall"},
    {"org", "Origin"},
    {"Axis", "Axis"},
    {"PlanALN", "Plane alignment"},
    {"Probe", "Probe calibration"},
    {"auto", "Automatic"},
    {"FREEZ", "Scanner"},
    {"Light", "Light"},
    {"Excel", "Spreadsheet"},
    {"Repeat", "Replay"},
    {"Exit", "Exit"},
};

// A menu of the menu bar none of whose items shows stays out of the bar
// rather than open empty; it comes back once one of them shows. Menus hidden
// on purpose are left as they are.
constexpr const char* kHiddenEmpty = "hiddenEmpty";

// The property marks a menu as hidden for being empty. HideEmptyMenus brings back only marked
// menus, which keeps one hidden by a plain setVisible(false) out of the bar.
void HideWhileEmpty(QAction* top) {
    top->setProperty(kHiddenEmpty, true);
    top->setVisible(false);
}

// Runs again whenever an item made by AddItem changes. It only touches the bar's own actions,
// which AddMenu leaves unconnected, so changing their visibility here does not call it back.
void HideEmptyMenus(QMenuBar* bar) {
    for (QAction* top : bar->actions()) {
        if (!top->menu()) continue;
        bool shown = false;
        // A submenu counts through its own action, whatever its items show; separators do not
        // count, so a menu left with only separators is treated as empty.
        for (QAction* a : top->menu()->actions())
            shown = shown || (a->isVisible() && !a->isSeparator());
        if (!shown && top->isVisible()) {
            HideWhileEmpty(top);
        } else if (shown && top->property(kHiddenEmpty).toBool()) {
            top->setProperty(kHiddenEmpty, false);
            top->setVisible(true);
        }
    }
}

// Leading number of a message text as a float (font size).
double LeadingNumber(const std::string& text) {
    // stod stops at the first character that does not belong to the number, so "9 pt" gives 9. A
    // text without a number, or with one out of range, throws and gives 0, which LoadFrame takes
    // as "keep the present size".
    try {
        size_t used = 0;
        return std::stod(text, &used);
    } catch (...) {
        return 0.0;
    }
}
} // namespace

// The state, status model, host and prompt are held by reference and must outlive the window. The
// menus stay empty here; LoadMenus fills them once the settings are read.
MDIFormType::MDIFormType(ShellState& state, StatusBarModel& statusBar, MainWindowHost& host,
                         platform::UserPrompt& ui, MessageText msg, QWidget* parent)
    : QMainWindow(parent), state_(state), bar_(statusBar), host_(host), ui_(ui),
      msg_(std::move(msg)) {
    setObjectName("MDIFormType");
    mdi_ = platform::forms::Named<QMdiArea>("MDIArea", this);
    mdi_->setBackground(QColor(128, 128, 128));
    // Child windows beyond a small screen's frame stay in reach.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    BuildMenuBar();
    BuildToolbar();
    BuildStatusBar();
    // Set only after BuildStatusBar, which fills the labels itself. From here on a change in the
    // model reaches its label through ShowPanel.
    bar_.SetChangeHandler([this](int index) { ShowPanel(index); });
}

MDIFormType::~MDIFormType() {
    // The handler captures this window, and the model is not owned by it. Without the reset a
    // later status change would call into a destroyed object.
    bar_.SetChangeHandler({});
}

// With a null parent the menu goes into the menu bar, otherwise it becomes a submenu. The menu and
// its action get the same object name, and the action is what items_ keeps, so SetItemVisible
// works on whole menus as well as on items.
QMenu* MDIFormType::AddMenu(QMenu* parent, const std::string& name, const QString& caption) {
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(Q(name));
    m->menuAction()->setObjectName(Q(name));
    items_[name] = m->menuAction();
    return m;
}

// Adds an item without any command. Until Wire is called for its name, UpdateEnabling keeps it
// disabled.
QAction* MDIFormType::AddItem(QMenu* menu, const std::string& name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(Q(name));
    // All menus share this one map, the node menu included. A name used twice would leave only the
    // later action reachable by name.
    items_[name] = a;
    // An item shown or hidden later may empty or fill its menu.
    connect(a, &QAction::changed, this, [this] { HideEmptyMenus(menuBar()); });
    return a;
}

// Connects a command to an item that must already exist; an unknown name is ignored. Calling it
// twice for one name adds a second connection, and both actions then run on a click.
void MDIFormType::Wire(const std::string& name, std::function<void()> action) {
    QAction* a = MenuItem(name);
    if (!a) return;
    connect(a, &QAction::triggered, this, [action = std::move(action)] { action(); });
    // UpdateEnabling takes this entry as proof that the item has a command, and Wire adds it only
    // for an item it found.
    wired_.insert(name);
}

// The bar menus are registered empty, so LoadFrame can already hide one by name before FillMenus
// has added any items.
void MDIFormType::BuildMenuBar() {
    // The bar's menus in their order, with designed captions; their items
    // come with FillMenus.
    const std::pair<const char*, QString> bar[] = {
        {"mnuFile", tr("&File")},       {"mnuImage", tr("&Image")},
        {"mnuElement", tr("&Element")}, {"mnuConstruct", tr("&Construction")},
        {"PROBE", tr("&Probe")},        {"COORDINATE", tr("C&oordinate")},
        {"mnuMachine", tr("&Machine")}, {"mnuResult", tr("&Result")},
        {"mnuPLOT", tr("&Drawing")},    {"mnuWindowShow", tr("&Window")},
        {"mnuSystem", tr("&System")},   {"mnuCrossLine", tr("CrossLine")},
        {"mnuTest", tr("&Test")},       {"mnuHelp", tr("&Help")},
    };
    for (const auto& [name, caption] : bar)
        AddMenu(nullptr, name, caption);
    // The result commands come with the result document's own menu; until
    // one of its items shows, the menu stays out of the bar.
    HideWhileEmpty(items_["mnuResult"]);
    // Popped up by the camera image on a right press; never in the menu bar.
    items_["mnuCrossLine"]->setVisible(false);
}

// Gives the menu behind a registered action, or null when the name is unknown or belongs to a
// plain item.
QMenu* MDIFormType::BarMenu(const std::string& name) const {
    QAction* top = MenuItem(name);
    return top ? top->menu() : nullptr;
}

// Dereferences the BarMenu results unchecked, so BuildMenuBar must have made each of these menus
// under exactly these names.
void MDIFormType::FillMenus() {
    // LoadMenus tests this flag and returns early, so the items and their connections are made
    // once.
    menusFilled_ = true;
    // Designed captions; the items captioned from the catalogue get their
    // texts in the load step.
    FillFileMenu(*BarMenu("mnuFile"));
    FillImageMenu(*BarMenu("mnuImage"));
    FillCommandMenus();
    FillMachineMenu(*BarMenu("mnuMachine"));
    FillDrawingMenu(*BarMenu("mnuPLOT"));
    FillWindowMenu(*BarMenu("mnuWindowShow"));
    BuildNodeMenu();
    FillSystemMenu(*BarMenu("mnuSystem"));
    QMenu* cross = BarMenu("mnuCrossLine");
    AddItem(cross, "mnuCrossLineColor", tr("Color"));
    AddItem(cross, "mnuRotateAngel", tr("Rotating crossline"));
    FillTestAndHelpMenus();
}

void MDIFormType::FillFileMenu(QMenu& file) {
    AddItem(&file, "mnuStartDrawing", tr("&New Drawing"));
    // Unsaved results are offered for saving first; Cancel keeps them and the drawing.
    Wire("mnuStartDrawing", [this] {
        if (host_.OfferResultSave()) host_.StartNewDrawing();
    });
    AddItem(&file, "mnuGraphOpen", tr("&Open Drawing..."));
    AddItem(&file, "mnuGraphfile", tr("&Drawing File..."));
    // The exports are reached through the save command's file names
    // (".DXF", ".igs", ".gbr"); their own items stay hidden as designed.
    AddItem(&file, "mnuDXFfile", tr("D&XF File..."))->setVisible(false);
    AddItem(&file, "mnuSaveIGES", tr("Save as &IGES..."))->setVisible(false);
    AddItem(&file, "mnuSaveRs274", tr("Save &RS-274..."))->setVisible(false);
    file.addSeparator();
    AddItem(&file, "OVER", tr("E&xit"));
    Wire("OVER", [this] { OVER_Click(); });
}

void MDIFormType::FillImageMenu(QMenu& image) {
    AddItem(&image, "mnuImageSet", tr("Image &Settings"));
    AddItem(&image, "mnuFREEZE", tr("&Freeze Video"));
    AddItem(&image, "mnuImageOpen", tr("Open"));
    AddItem(&image, "mnuOpenDXFOn", tr("&O Open DXF File"));
    AddItem(&image, "mnuImageSave", tr("Save"));
    AddItem(&image, "mnuCapture", tr("&7 Twain Capture"));
    AddItem(&image, "mnuTwainSelect", tr("&8 Twain Select"));
    AddItem(&image, "mnuImageScreenCalibration", tr("Screen Calibration"));
    QMenu* lineCal = AddMenu(&image, "mnuImageLineCalibration", tr("Line Calibration"));
    AddItem(lineCal, "mnuImageLineCalibrationXDir", tr("X Direction"));
    AddItem(lineCal, "mnuImageLineCalibrationYDir", tr("Y Direction"));
    QMenu* roundCal = AddMenu(&image, "mnuImageRoundCalibration", tr("Round Calibration"));
    AddItem(roundCal, "mnuImageRoundCalibrationXDir", tr("X Direction"));
    AddItem(roundCal, "mnuImageRoundCalibrationYDir", tr("Y Direction"));
    AddItem(&image, "mnuGuageConcircle", tr("Concentric Gauge"));
    AddItem(&image, "mnuImageScale", tr("Image Scale"));
    Wire("mnuImageScale", [this] { mnuScale_Click(); });
    // Captioned by the load step; it has no command of its own and stays
    // hidden rather than greyed.
    AddItem(&image, "mnuImageScaleInit", tr("Image Scale Reset"))->setVisible(false);
    image.addSeparator();
    AddItem(&image, "mnuLoadGridPicture", tr("Load Grid Picture..."));
    AddItem(&image, "ClearGridPicture", tr("Clear Grid Picture"));
    image.addSeparator();
    // Hidden: the auto focus is run by the quick panel's focus key.
    AddItem(&image, "mnuAutoFocus", tr("Auto Focus"))->setVisible(false);
    // The focus indicator on the edge found in the whole picture, and the
    // focus between two Z limits; the image window runs them.
    AddItem(&image, "mnuEdgeFocus", tr("Edge Focus"));
    AddItem(&image, "mnuFocusLimits", tr("Focus Between Limits"));
    QMenu* mark = AddMenu(&image, "mnuMark", tr("Marks"));
    AddItem(mark, "mnuLabelChar", tr("Text Mark"));
    AddItem(mark, "mnuLabelLine", tr("Line Mark"));
    AddItem(mark, "mnuSelect", tr("Select"));
    AddItem(mark, "mnuDelAno", tr("Delete Mark"));
    AddItem(mark, "mnuMarkDistance", tr("Distance Mark"));
    AddItem(mark, "mnuClearAll", tr("Clear All"));
    // The mark menu appears while the video is frozen.
    mark->menuAction()->setVisible(false);
}

// The handlers test starts_ when the item is clicked, not when it is wired, so the command starts
// may be set after the menus are filled.
void MDIFormType::FillCommandMenus() {
    // Element and construction commands: the item name carries the code.
    QMenu* element = BarMenu("mnuElement");
    QMenu* construct = BarMenu("mnuConstruct");
    for (const MenuCommand& m : ElementMenuCommands()) {
        // The code alone decides the menu, so both menus keep the table's order among their own
        // items.
        QMenu* into = partprogram::InConstructionMenu(m.code) ? construct : element;
        // The handler keeps a pointer to the table entry, not a copy. The table must therefore
        // stay in place, unchanged, for as long as the window exists.
        const MenuCommand* cmd = &m;
        AddItem(into, m.item, Q(m.caption));
        Wire(m.item, [this, cmd] {
            if (starts_) RunMenuCommand(*cmd, state_, *starts_);
        });
    }
    // The deviation curve of the newest element; its window connects it.
    AddItem(element, "mnuDevCurve", tr("&Deviation Curve"));

    // Probe and coordinate-system commands; the program decides which it has.
    auto coordMenu = [this](QMenu* menu, const std::vector<CoordMenuItem>& items) {
        for (const CoordMenuItem& i : items) {
            // The handler captures this string by value and passes the item's name to RunCoordItem
            // when clicked.
            const std::string item = i.item;
            AddItem(menu, item, Q(i.caption));
            Wire(item, [this, item] {
                if (starts_) starts_->RunCoordItem(item);
            });
        }
    };
    coordMenu(BarMenu("PROBE"), ProbeMenuItems());
    QMenu* coordinate = BarMenu("COORDINATE");
    coordMenu(coordinate, CoordinateMenuItems());
    // Opening the menu drops a pending image tool's kind.
    connect(coordinate, &QMenu::aboutToShow, this, [this] { state_.AutoToolKind = 0; });
    // Relies on "mnuSTORG" being in the coordinate menu's table; for an unknown name the map
    // lookup would insert a null action.
    items_["mnuSTORG"]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
}

void MDIFormType::FillMachineMenu(QMenu& machine) {
    AddItem(&machine, "mnuMachineSetting", tr("Machine Settings"));
    // The motorised probe head's window; shown by the measuring window's
    // load when the settings fit a head.
    AddItem(&machine, "mnuProbeHead", tr("Probe Head..."))->setVisible(false);
    // The scales' reference-mark (home) search of the motorised stage.
    AddItem(&machine, "mnuFIX", tr("Reference Mark Search"));
    // The measuring window's velocity plot, which no key of its own opens.
    AddItem(&machine, "mnuVelocityPlot", tr("Velocity Plot"));
    QMenu* ocard = AddMenu(&machine, "mnuOcard2", tr("Motion Box"));
    AddItem(ocard, "mnuOcardHome2", tr("Home Return"));
    AddItem(ocard, "mnuOcardMove2", tr("Move X Y"));
    AddItem(ocard, "mnuOcardMoveZ", tr("Move Z"));
    AddItem(ocard, "mnuOcardSpeed2", tr("Speed"));
    AddItem(ocard, "mnuOcardStop2", tr("Stop"));
    AddItem(ocard, "mnuOcardOrgSet2", tr("Origin Set"));
    AddItem(ocard, "mnuOcardGotoOrg2", tr("Go To Origin"));
    AddItem(ocard, "mnuOcradZOrgSet", tr("Z Origin Set"));
    AddItem(ocard, "mnuOcardRs232Test", tr("Serial Test"));
    // Shown by the counter set-up of the serial motion box.
    ocard->menuAction()->setVisible(false);
    // The serial CNC box's console: shown with that box as the counter
    // interface, enabled once its driver has its port.
    QAction* console = AddItem(&machine, "mnuCNCConsole", tr("CNC Box Console"));
    console->setEnabled(false);
    console->setVisible(false);
}

void MDIFormType::FillDrawingMenu(QMenu& plot) {
    // The 3-D view's drawing commands (also its pop-up menu).
    AddItem(&plot, "mnuZoomAll", tr("Zoom &All"));
    AddItem(&plot, "mnuMousePick", tr("&Pick"));
    AddItem(&plot, "mnuMouseZoom", tr("&Zoom"));
    AddItem(&plot, "mnuMouseRotate", tr("&Rotate"));
    AddItem(&plot, "mnuMouseMove", tr("&Move"));
    AddItem(&plot, "mnuMouseSelect", tr("Zoom &Window"));
    plot.addSeparator();
    AddItem(&plot, "mnuFullShape", tr("&Full Shape"));
    AddItem(&plot, "mnuOutLine", tr("&Outline"));
    AddItem(&plot, "mnuElemColor", tr("&Colours..."));
    AddItem(&plot, "mnuDrawPlantSet", tr("Drawing &Plane..."));
    AddItem(&plot, "mnuInputDraw", tr("&Element Values..."));
    AddItem(&plot, "mnuLightSet", tr("&Light Direction..."));
    AddItem(&plot, "mnuProcesStep", tr("Drag &Steps..."));
    AddItem(&plot, "mnuDispNo", tr("&5 Disp No"));
    plot.addSeparator();
    AddItem(&plot, "mnuDelElem", tr("&Delete Element"));
    // The view's picture and print: the save command writes the picture by
    // its file name, "Print Graph" and the view's toolbar print it; the
    // direct items stay hidden as designed.
    AddItem(&plot, "mnuGraphEditPrint", tr("Print Graph"));
    AddItem(&plot, "mnuGraphEditSaveBmp", tr("Save Bmp File"))->setVisible(false);
    AddItem(&plot, "mnuSaveBmp", tr("Save Picture..."))->setVisible(false);
    AddItem(&plot, "mnuCanvasPrint", tr("Print Picture"))->setVisible(false);
}

void MDIFormType::FillWindowMenu(QMenu& window) {
    AddItem(&window, "mnuVEMOShow", tr("Measuring Window"));
    AddItem(&window, "mnuResultShow", tr("Result Window"));
    AddItem(&window, "mnuCounterShow", tr("Counter Window"));
    Wire("mnuResultShow", [this] { host_.ShowResultWindow(); });
    // The result document, opened again once closed.
    AddItem(&window, "mnuEditShow", tr("Result and Edit"));
    Wire("mnuEditShow", [this] { host_.ShowResultDocument(); });
    items_["mnuVEMOShow"]->setVisible(false);
    items_["mnuCounterShow"]->setVisible(false);
}

// The menu hangs on the window rather than on the bar, so HideEmptyMenus does not look at it. Its
// items are still registered in items_ and wired like the others.
void MDIFormType::BuildNodeMenu() {
    // The result outline's node menu, popped up by its right button; not
    // in the menu bar.
    nodeMenu_ = platform::forms::Named<QMenu>("mnuNode", tr("NodeMenu"), this);
    const std::pair<const char*, QString> nodeItems[] = {{"cmdNewNode", tr("&New")},
                                                         {"cmdOpenNode", tr("&Open")},
                                                         {"cmdSaveNode", tr("&Save")},
                                                         {"mnucpnd", tr("&Copy Node")},
                                                         {"cmdRmvNodeNode", tr("R&emove Node")},
                                                         {"cmdUndoNode", tr("&Undo")},
                                                         {"cmdRedoNode", tr("&Redo")},
                                                         {"cmdPrintText", tr("&Print")}};
    for (const auto& [name, caption] : nodeItems) {
        AddItem(nodeMenu_, name, caption);
        // One handler serves all node items: each carries its own copy of the item name, and the
        // host tells the commands apart by that name.
        Wire(name, [this, item = std::string(name)] { host_.ResultNodeCommand(item); });
    }
}

void MDIFormType::FillSystemMenu(QMenu& system) {
    AddItem(&system, "SYS_SET", tr("&1 SYSTEM"));
    Wire("SYS_SET", [this] { SYS_SET_Click(); });
    AddItem(&system, "mnuSYS_SETUP", tr("&2 CONFIG"));
    Wire("mnuSYS_SETUP", [this] { mnuSYS_SETUP_Click(); });
    AddItem(&system, "repeat", tr("&Re-run"));
    Wire("repeat", [this] { repeat_Click(); });
    // "End teaching" exactly while teaching is on.
    AddItem(&system, "learn", Q(msg_(IsTeaching(bar_) ? 421 : 420)));
    Wire("learn", [this] { mnuLearn_Click(); });
    // Shown by the settings (the conversion of a hole list into a program).
    AddItem(&system, "mnuTransferToRef", tr("Result To Part Program..."))->setVisible(false);
    // The counter cards' zero set, one item per axis; the load step shows
    // the submenu and its items per card.
    QMenu* zeroSet = AddMenu(&system, "mnu_ZeroSet", tr("Zero Set"));
    AddItem(zeroSet, "mnu_ZeroSetX", tr("Zero Set X"));
    AddItem(zeroSet, "mnu_ZeroSetY", tr("Zero Set Y"));
    AddItem(zeroSet, "mnu_ZeroSetZ", tr("Zero Set Z"));
    zeroSet->menuAction()->setVisible(false);
    Wire("mnu_ZeroSetX", [this] { host_.ZeroSetAxis(0); });
    Wire("mnu_ZeroSetY", [this] { host_.ZeroSetAxis(1); });
    Wire("mnu_ZeroSetZ", [this] { host_.ZeroSetAxis(2); });
    QMenu* language = AddMenu(&system, "mnuLanguage", tr("&Language"));
    AddItem(language, "mnuTriChinese", "&1 Traditional Chinese");
    Wire("mnuTriChinese", [this] { mnuTriChinese_Click(); });
    AddItem(language, "mnuLangEnglish", "&2 Endlish");
    Wire("mnuLangEnglish", [this] { mnuLangEnglish_Click(); });
    AddItem(language, "mnuLangOthers", "&3 Others");
    Wire("mnuLangOthers", [this] { mnuLangOthers_Click(); });
}

void MDIFormType::FillTestAndHelpMenus() {
    QMenu* test = BarMenu("mnuTest");
    AddItem(test, "mnuTestInputXYZ", tr("Input XYZ"));
    AddItem(test, "mnuTestTemp", tr("Temperature"));
    AddItem(test, "mnuTestCrossLine", tr("Cross Line"));
    AddItem(test, "mnuTestPixels", tr("&P Test_Pixels"));
    Wire("mnuTestPixels", [this] { host_.ShowPixelsWindow(); });

    // The help files of the design have no pages here and stay hidden.
    QMenu* help = BarMenu("mnuHelp");
    for (const char* name : {"HelpFileCon", "HelpFileSer", "HelpFileUse"})
        AddItem(help, name, Q(name))->setVisible(false);
    AddItem(help, "ABOUT_VEMO1", tr("&About TAV25D..."));
    Wire("ABOUT_VEMO1", [this] { ABOUT_VEMO1_Click(); });
}

void MDIFormType::ABOUT_VEMO1_Click() {
    // The box lives on the stack, which works because exec returns only after it is closed.
    frmAbout about(state_.VersionText, msg_, ui_, this);
    about.exec();
}

// Makes both toolbars, the AUTO button and the hidden leftovers of the design. The buttons show
// their key as text, and the same key drives the click, the tool tip lookup and the enabling.
void MDIFormType::BuildToolbar() {
    toolbar1_ = addToolBar(tr("Toolbar1"));
    toolbar1_->setObjectName("Toolbar1");
    toolbar1_->setMovable(false);
    toolbar1_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& b : kToolbarButtons) {
        const std::string key = b[0];
        QAction* a = toolbar1_->addAction(Q(key));
        a->setObjectName(Q(key));
        a->setToolTip(b[1]);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // Kept as a list in button order; ToolbarButton searches it by key.
        buttons_.emplace_back(key, a);
    }
    // The scanner key shows only for a still picture with its icon set
    // (the image window's load).
    ToolbarButton("FREEZ")->setVisible(false);
    // The button of counter box "F", shown by that box's set-up.
    QAction* fbox = toolbar1_->addAction("SC");
    fbox->setObjectName("cmd3dSC112");
    fbox->setVisible(false);
    connect(fbox, &QAction::triggered, this, [this] { host_.SendFBoxReset(); });
    buttons_.emplace_back("cmd3dSC112", fbox);
    toolbar1_->addSeparator();
    auto* autoButton = platform::forms::Named<QToolButton>("cmdAUTO", toolbar1_);
    autoButton->setText("AUTO");
    // The clicked signal comes only from the left button. The filter is what lets a right press
    // start cmdAUTO_RightButton.
    autoButton->installEventFilter(this);
    connect(autoButton, &QToolButton::clicked, this, [this] { cmdAUTO_Click(); });
    toolbar1_->addWidget(autoButton);
    cmdAUTO_ = autoButton;
    toolbar2_ = addToolBar(tr("Toolbar2"));
    toolbar2_->setObjectName("Toolbar2");
    ssPanel1_ = platform::forms::Named<QWidget>("SSPanel1", this);
    ssPanel1_->hide();
    // Four boxes of the design that only a test set-up used.
    for (const char* name : {"txtPicx", "txtPicy", "txtencx", "txtency"}) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
    }
}

void MDIFormType::BuildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setObjectName("StatusBar1");
    sb->setSizeGripEnabled(false);
    // One label is made per model panel and in the model's order, so a position in panels_ is also
    // the panel index. ShowPanel and eventFilter both depend on that.
    for (int i = 0; i < StatusBarModel::kPanelCount; ++i) {
        auto* label = new QLabel(sb);
        label->setObjectName(Q(bar_.Panel(i).key));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMargin(2);
        label->setMinimumWidth(40);
        // A plain label has no clicked signal; eventFilter turns a mouse release on it into a
        // panel click.
        label->installEventFilter(this);
        // Labels take the width of their text; the value panels share the rest.
        const bool value =
            bar_.Panel(i).key.find("_V") != std::string::npos || bar_.Panel(i).key == "Cross_L";
        // A stretch of 1 lets the value panels share the free width, while 0 keeps the others at
        // their own size. "RUN_V" stretches, for example, and "RUN" does not.
        sb->addWidget(label, value ? 1 : 0);
        // The label must be in the list before ShowPanel runs, because ShowPanel ignores an index
        // beyond the list's end.
        panels_.push_back(label);
        ShowPanel(i);
    }
}

// Copies one panel's text and tool tip from the model to its label. A change of "RUN_V" also
// renames the teach item; before the menus are filled that item does not exist, and FillSystemMenu
// picks the fitting caption itself.
void MDIFormType::ShowPanel(int index) {
    // Guards against calls for panels whose label has not been made.
    if (index < 0 || index >= static_cast<int>(panels_.size())) return;
    const StatusPanel& p = bar_.Panel(index);
    // The teach item reads "end teaching" exactly while teaching is on.
    if (p.key == "RUN_V")
        if (QAction* learn = MenuItem("learn"))
            learn->setText(Q(msg_(IsTeaching(bar_) ? 421 : 420)));
    panels_[static_cast<size_t>(index)]->setText(Q(p.text));
    panels_[static_cast<size_t>(index)]->setToolTip(Q(p.toolTip));
}

// Uses find rather than operator[], so asking for an unknown name does not leave a null entry for
// UpdateEnabling to trip over.
QAction* MDIFormType::MenuItem(const std::string& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

// Keys are compared exactly: "Repeat" is the toolbar key, while "repeat" is a menu item and is not
// found here.
QAction* MDIFormType::ToolbarButton(const std::string& key) const {
    for (const auto& [k, a] : buttons_) {
        if (k == key) return a;
    }
    return nullptr;
}

QLabel* MDIFormType::StatusPanelLabel(int index) const {
    return index >= 0 && index < static_cast<int>(panels_.size())
               ? panels_[static_cast<size_t>(index)]
               : nullptr;
}

// This setter and the next ones ignore unknown names, so callers may address items that have not
// been made yet. Such a call is not remembered for later.
void MDIFormType::SetItemCaption(const std::string& name, const std::string& caption) {
    if (QAction* a = MenuItem(name)) a->setText(Q(caption));
}

void MDIFormType::SetItemVisible(const std::string& name, bool visible) {
    if (QAction* a = MenuItem(name)) a->setVisible(visible);
}

void MDIFormType::SetItemEnabled(const std::string& name, bool enabled) {
    if (QAction* a = MenuItem(name)) a->setEnabled(enabled);
}

void MDIFormType::SetKeyVisible(const std::string& key, bool visible) {
    if (QAction* a = ToolbarButton(key)) a->setVisible(visible);
}

void MDIFormType::HideStatusPanel(int index) {
    if (QLabel* l = StatusPanelLabel(index)) l->hide();
}

// QToolBar takes ownership of the widget it is given, so the caller must not delete it separately.
void MDIFormType::AddToolbarControl(QWidget* control) {
    if (toolbar1_) toolbar1_->addWidget(control);
}

void MDIFormType::PopupNodeMenu(const QPoint& at) {
    if (nodeMenu_) nodeMenu_->popup(at);
}

// The origin is mapped to global coordinates while the size stays in widget units, which gives the
// rectangle that child windows can occupy on the screen.
QRect MDIFormType::ChildAreaOnScreen() const {
    return {mdi_->mapToGlobal(QPoint(0, 0)), mdi_->size()};
}

// The connection belongs to `context` and ends when that object is destroyed, so the callback may
// capture it.
void MDIFormType::WhenChildActivated(QObject* context,
                                     std::function<void(QWidget* child)> activated) {
    connect(mdi_, &QMdiArea::subWindowActivated, context,
            [activated = std::move(activated)](QMdiSubWindow* sub) {
                // Qt reports a null subwindow when none is active any more; the callback is not
                // called then.
                if (sub) activated(sub->widget());
            });
}

// Works for a widget whose direct parent is its MDI subwindow. A null child, or one placed
// anywhere else, is left alone.
void MDIFormType::BringChildForward(QWidget* child) {
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    if (!sub) return;
    // Restoring comes first, so a minimised child is readable when it becomes active; a maximised
    // one goes back to its normal size too.
    sub->showNormal();
    mdi_->setActiveSubWindow(sub);
}

// Writes only to the model. The label follows through the change handler set in the constructor.
void MDIFormType::Set_StatusBar(const std::string& key, const std::string& value) {
    bar_.Set_StatusBar(key, value);
}

// First load step: fills the application state, reads the settings and labels the bars. LoadMenus
// and LoadChildWindows work from the settings kept in loaded_, so this must run before them.
void MDIFormType::LoadFrame(int versionMajor, int versionMinor) {
    // This is a reference to the state's field, not a copy, so the settings are read under the
    // name assigned to that field further down.
    const std::string& ini = state_.IniFileName;
    state_.VersionText = MakeVersionText(versionMajor, versionMinor);
    toolbar1_->show();
    toolbar2_->hide();
    ssPanel1_->hide();
    setWindowTitle(Q(MakeMainCaption(state_.VersionText)));
    for (const char* name : {"txtPicx", "txtPicy", "txtencx", "txtency"}) {
        if (auto* w = findChild<QWidget*>(name)) w->hide();
    }
    // With all of its items hidden (LoadMenus) the test menu would show empty.
    SetItemVisible("mnuTest", false);

    state_.AppVariant = 2;
    // Clears entries 1 to 30 and leaves entry 0 alone, so the array needs at least 31 elements.
    for (int i = 1; i <= 30; ++i)
        state_.GraphColor[static_cast<size_t>(i)] = 0;
    state_.GraphMarkSize = 0.1f;

    state_.IniFileName = kIniFileName;
    state_.AppTitle = MakeAppTitle();
    state_.AppPath = platform::files::ProgramFolder().string();
    // Derived from AppPath, so it has to follow the line that sets it.
    state_.AppPathNoDrive = PathWithoutDrive(state_.AppPath);

    // Kept in the window because later load steps need values that are not copied to the state
    // here, such as TransferToRef and ExcelMode.
    loaded_ = ReadLoadTimeSettings(ini);
    const LoadTimeSettings& s = loaded_;
    state_.DecimalMark = s.DecimalMark;
    state_.MachineSetting = s.MachineSetting;
    state_.Edgeoffset = s.Edgeoffset;
    host_.ShowEdgeOffsetFrame(s.Edgeoffset != 0);

    for (const KeyedMessage& p : StatusLoadMessages())
        Set_StatusBar(p.name, msg_(p.message));
    // A key without a catalogue tip keeps the one BuildToolbar gave it; "Light" stays "Light".
    for (const auto& [key, action] : buttons_) {
        if (std::optional<std::string> tip = ToolbarTip(key, msg_)) action->setToolTip(Q(*tip));
    }
    QFont font = statusBar()->font();
    const std::string family = msg_(2);
    platform::forms::SetCatalogueFamily(font, Q(family));
    const double size = LeadingNumber(msg_(986));
    // Message 986 holds the size. With "9" the bar gets 9 points; an empty or unreadable text
    // gives 0, and the font keeps its size.
    if (size > 0) font.setPointSizeF(size);
    statusBar()->setFont(font);

    StartTrace::Mark("load: settings read");
}

// Second load step. It makes the items and then applies captions and visibility from the settings,
// which only works in this order because the setters skip names that do not exist yet.
void MDIFormType::LoadMenus() {
    if (menusFilled_) return;
    FillMenus();
    const LoadTimeSettings& s = loaded_;
    for (const char* name : {"mnuTestInputXYZ", "mnuTestTemp", "mnuTestCrossLine", "mnuTestPixels"})
        SetItemVisible(name, false);
    // Only 0 and 1 are handled; with another value the item stays visible, as it was made.
    if (s.MachineSetting == 1) SetItemVisible("mnuMachineSetting", true);
    if (s.MachineSetting == 0) SetItemVisible("mnuMachineSetting", false);
    SetItemCaption("mnuAutoFocus", msg_(1255));
    SetItemCaption("mnuFIX", msg_(1256));
    SetItemCaption("mnuMachineSetting", msg_(1257));
    const bool offsets = s.Edgeoffset != 0;
    // Both calibration submenus show only when an edge offset is configured. Hiding the submenu's
    // action hides its X and Y items with it.
    SetItemVisible("mnuImageLineCalibration", offsets);
    SetItemVisible("mnuImageRoundCalibration", offsets);
    for (const KeyedMessage& m : ImageMenuCaptions())
        SetItemCaption(m.name, msg_(m.message));
    StartTrace::Mark("load: menus filled");
}

// Last load step: creates and shows the child windows, sets the remaining start values and ends
// with the enabling of all commands. The marks it leaves in the start trace show how long each
// window took.
void MDIFormType::LoadChildWindows() {
    const LoadTimeSettings& s = loaded_;
    host_.CreateImageWindow();
    StartTrace::Mark("load: image window made");
    state_.MarkMode = 0;
    // These captions are set once the image window exists; those from ImageMenuCaptions were
    // already set by LoadMenus.
    for (const KeyedMessage& m : MarkMenuCaptions())
        SetItemCaption(m.name, msg_(m.message));
    SetItemCaption("mnuClearAll", ClearAllCaption(msg_));
    state_.CrossAxisAngle = 0;

    // The item was made hidden and appears only for a setting above zero, together with its
    // catalogue caption.
    if (s.TransferToRef > 0) {
        SetItemVisible("mnuTransferToRef", true);
        SetItemCaption("mnuTransferToRef", msg_(1096));
    }
    host_.ShowImageWindow();
    StartTrace::Mark("load: image window shown");
    state_.FixedPointCount = s.FixedPointCount;

    host_.ShowQuickPanel();
    StartTrace::Mark("load: quick panel shown");
    host_.ShowMeasuringWindow();
    StartTrace::Mark("load: measuring window shown");
    host_.ShowCounterWindow();
    StartTrace::Mark("load: counter window shown");
    host_.HideResultWindow();
    host_.ShowResultDocument();
    StartTrace::Mark("load: result windows shown");

    state_.StartDir = host_.StartDir();
    // Taken from StartDir, so the folder must be fetched first.
    state_.StartDrive = DriveOf(state_.StartDir);
    host_.SetFolderPanels(state_.AppPath, state_.AppPathNoDrive);
    state_.ExcelMode = s.ExcelMode;
    // MenuItem is dereferenced unchecked here, so LoadMenus must have run. UpdateEnabling at the
    // end of this step decides the state of both items again.
    MenuItem("mnuGraphfile")->setEnabled(false);
    MenuItem("mnuDXFfile")->setEnabled(false);
    state_.ExcelByRow = -1;
    state_.ExcelLinkOn = false;
    state_.ExcelByColumn = 0;

    host_.StartNewDrawing();
    StartTrace::Mark("load: 3-D view shown");
    host_.GreetProbeHead();

    const std::string card = host_.LinearCard();
    const int16_t bCard = host_.BCardType();
    // First of three rules for the zero-set submenu, where later ones override earlier ones.
    // Interface "B" with card type 1 shows it with its X, Y and Z items.
    SetItemVisible("mnu_ZeroSet", card == "B" && bCard == 1);
    state_.SynchroDel = s.SynchroDel;
    // Type 2 offers X and Y only. The interface letter is not tested here, unlike in the rule
    // above.
    if (bCard == 2) {
        SetItemVisible("mnu_ZeroSet", true);
        SetItemVisible("mnu_ZeroSetX", true);
        SetItemVisible("mnu_ZeroSetY", true);
        SetItemVisible("mnu_ZeroSetZ", false);
        host_.SwitchOffPassedZeroClear();
    }
    // Checked last, so for this card the submenu is hidden whatever the rules above decided.
    if (card == "U" && host_.UCardType() == 1) {
        SetItemVisible("mnu_ZeroSet", false);
        SetItemVisible("mnu_ZeroSetX", true);
        SetItemVisible("mnu_ZeroSetY", true);
        SetItemVisible("mnu_ZeroSetZ", true);
    }
    // Showing or hiding a submenu does not start this check by itself, as only plain items are
    // connected to it, so it is run once the submenus are settled.
    HideEmptyMenus(menuBar());
    UpdateEnabling();
}

namespace {

// The keys that start a measuring command, by the command each starts.
struct CommandKey {
    std::string_view key, code;
};
// UpdateEnabling looks a key up here to ask whether its command can start. The table plays no part
// in what a click does; Toolbar1_ButtonClick decides that.
constexpr CommandKey kCommandKeys[] = {
    {"Point", codes::kPoint},          {"Line", codes::kLine},
    {"Circle", codes::kCircle},        {"Arc", codes::kArc},
    {"Curve", codes::kCurveCapture},   {"Dist", codes::kElemDistance},
    {"AB", codes::kTwoElemComb},       {"Angle", codes::kElemAngle},
    {"IR", codes::kSimpleCombination}, {"auto", codes::kAutoRecognition},
};

} // namespace

// Works out the enabled state of all menu items, toolbar keys and the AUTO button from scratch.
// The result is a snapshot, so it must be called again after a change in the wiring, the
// conditions, the command starts or the teaching object.
void MDIFormType::UpdateEnabling() {
    auto canStart = [this](std::string_view code) {
        return starts_ && starts_->CanStart(std::string(code));
    };
    for (const auto& [name, action] : items_) {
        // Menus and submenus stay enabled, so they can be opened even when all their items are
        // greyed.
        if (action->menu()) continue;
        // Wiring is the first requirement and each later test can only take the permission away.
        // An element item, for example, needs its handler, a true condition if it has one, and a
        // start for its code.
        bool enabled = wired_.count(name) > 0;
        if (auto c = conditions_.find(name); c != conditions_.end() && c->second)
            enabled = enabled && c->second();
        if (name == "mnuDevCurve") enabled = enabled && devCurveEnabled_;
        for (const MenuCommand& m : ElementMenuCommands())
            if (name == m.item) enabled = enabled && canStart(m.code);
        // An item found in either table also needs the program to have that command; names in
        // neither table pass unchanged.
        for (const auto* list : {&ProbeMenuItems(), &CoordinateMenuItems()})
            for (const CoordMenuItem& i : *list)
                if (name == i.item) enabled = enabled && starts_ && starts_->CanRunCoordItem(name);
        action->setEnabled(enabled);
    }
    // What each key needs; keys of commands the program does not have yet
    // stay disabled.
    for (const auto& [key, action] : buttons_) {
        bool enabled = false;
        // The init-capture gives the structured binding a name of its own, since a lambda could
        // not capture such a binding directly before C++20.
        const auto command =
            std::find_if(std::begin(kCommandKeys), std::end(kCommandKeys),
                         [&key = key](const CommandKey& k) { return key == k.key; });
        if (command != std::end(kCommandKeys))
            enabled = canStart(command->code);
        else if (key == "XYZ")
            enabled = starts_ != nullptr;
        else if (IsCoordKey(key))
            enabled = starts_ && starts_->CanRunCoordItem(key);
        else if (key == "Repeat")
            enabled = teach_ != nullptr;
        else if (key == "Excel" || key == "Exit" || key == "cmd3dSC112")
            enabled = true;
        else if (key == "FREEZ")
            enabled = wired_.count("mnuCapture") > 0 && MenuItem("mnuCapture")->isVisible();
        // A key with its own handler is enabled whatever the rules above say, matching
        // Toolbar1_ButtonClick, where that handler comes first.
        if (keys_.count(key)) enabled = true;
        action->setEnabled(enabled);
    }
    // The AUTO button is a widget, not an entry of buttons_, so it is set apart, by the same rule
    // as the "auto" key.
    if (cmdAUTO_) cmdAUTO_->setEnabled(canStart(codes::kAutoRecognition));
}

// Runs the exit sequence for a path given as the number of an ExitPath value. True means the
// program has ended; false means the user said No or a part program is being taught.
bool MDIFormType::RunExit(int path) {
    // Once the end has been reached, a further request is answered without asking the question or
    // unloading the windows a second time.
    if (ended_) return true;
    const bool ended = RunExitPath(static_cast<ExitPath>(path), host_, ui_, msg_, state_.AppTitle);
    if (ended) ended_ = true;
    return ended;
}

// The cancel flag is the reverse of RunExit's answer: it is set when the program stays.
void MDIFormType::MDIForm_QueryUnload(bool& cancel, int /*unloadMode*/) {
    cancel = !RunExit(static_cast<int>(ExitPath::QueryUnload));
}

void MDIFormType::OVER_Click() {
    RunExit(static_cast<int>(ExitPath::Over));
}

void MDIFormType::closeEvent(QCloseEvent* event) {
    // After the exit command has ended the program, closing the window must go through without the
    // question.
    if (ended_) {
        event->accept();
        return;
    }
    bool cancel = false;
    MDIForm_QueryUnload(cancel, 0);
    // Ignoring the event keeps the window open, which is how No and teaching in progress stop the
    // close.
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void MDIFormType::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The main window never stays restored: back to maximised.
    if (event->type() == QEvent::WindowStateChange && isVisible() &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // Deferred until the present state change has been handled. The state is tested again
        // then, because the window may have been minimised or maximised in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (!(windowState() &
                  (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                showMaximized();
        });
    }
}

// Watches the AUTO button for right presses and the status labels for clicks. Handled events
// return true and go no further; the rest passes to the base class.
bool MDIFormType::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmdAUTO_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        cmdAUTO_RightButton();
        return true;
    }
    // The button is not checked, so releasing any mouse button on a panel counts as a click on it.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (size_t i = 0; i < panels_.size(); ++i) {
            if (panels_[i] == watched) {
                StatusBar1_PanelClick(bar_.Panel(static_cast<int>(i)).key);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The qualified name is needed because this method hides the free function of the same name, which
// does the work.
void MDIFormType::StatusBar1_PanelClick(const std::string& key) {
    shell::StatusBar1_PanelClick(key, bar_, state_, host_, ui_);
}

// Dispatches a toolbar key to the first handler that takes it: one registered in keys_, then the
// element and distance commands, then the coordinate items, then the fixed branches below. A key
// that none of them knows does nothing.
void MDIFormType::Toolbar1_ButtonClick(const std::string& key) {
    if (!state_.PendingMeasuSet.empty())
        WritePendingMeasuSet(state_.PendingMeasuSet, state_.IniFileName);
    // A registered handler replaces the built-in behaviour completely. A key such as "Light",
    // which has no branch below, acts only through this path.
    if (const auto wired = keys_.find(key); wired != keys_.end()) {
        wired->second();
        return;
    }
    // Returns false for a key it does not know, and only then does the search go on.
    if (starts_ && RunToolbarCommand(key, state_, bar_, *starts_)) return;
    if (IsCoordKey(key)) {
        if (starts_) starts_->RunCoordItem(key);
        return;
    }
    if (key == "auto") {
        cmdAUTO_Click();
    } else if (key == "XYZ") {
        if (starts_) starts_->ShowOutputItems();
    } else if (key == "Repeat") {
        repeat_Click();
    } else if (key == "Exit") {
        OVER_Click();
    } else if (key == "FREEZ") {
        // The scanner's capture, offered while the still picture is the source.
        if (QAction* capture = MenuItem("mnuCapture"); capture && capture->isVisible())
            capture->trigger();
    } else if (key == "Excel") {
        // OpenExcelBook sets the link flag itself only when it attaches to a running application,
        // so the flag is set here for a newly started one too. Without a spreadsheet object it
        // returns false and message 1378 is shown.
        if (OpenExcelBook(state_, spreadsheet_)) {
            state_.ExcelLinkOn = true;
            host_.ShowExcelOrientation();
        } else {
            state_.ExcelLinkOn = false;
            ui_.MsgBox(msg_(1378), platform::vbInformation, state_.AppTitle);
        }
    }
    // The measuring, coordinate-system and device keys arrive with the
    // commands they start.
}

void MDIFormType::cmdAUTO_Click() {
    if (starts_) RunAutoCommand(state_, *starts_);
}

// Unlike the left click, this passes 0 as the HidePanel argument, so the output-item panel is
// shown, and it leaves the point count as it is.
void MDIFormType::cmdAUTO_RightButton() {
    if (starts_) starts_->StartCommand(std::string(codes::kAutoRecognition), 0);
}

// Does nothing without a teaching object, which is also when UpdateEnabling greys the "Repeat"
// key. A false answer from the replay is reported with message 373.
void MDIFormType::repeat_Click() {
    if (!teach_) return;
    if (!shell::repeat_Click(bar_, *teach_))
        ui_.MsgBox(msg_(373), platform::vbExclamation, state_.AppTitle);
}

// The item's caption is not changed here; it follows when the status panel "RUN_V" changes and
// ShowPanel runs.
void MDIFormType::mnuLearn_Click() {
    if (teach_) teach_->SwitchTeaching();
}

// This method and the next two pass on whether teaching is on, read from the status model at the
// moment of the call, so the shared procedure can tell the two cases apart.
void MDIFormType::TeachStraightMove() {
    if (teach_) shell::mnuWCNCG01_Click(IsTeaching(bar_), *teach_);
}

void MDIFormType::TeachArcPoint() {
    if (teach_) shell::mnuWCNCG03_Click(IsTeaching(bar_), *teach_);
}

void MDIFormType::RunAutoFocus() {
    if (teach_) shell::mnuAutoFocus_Click(IsTeaching(bar_), *teach_);
}

// Builds the message catalogue for the given language. Success is confirmed with message 917,
// while a failure shows the error text that the build handed back.
void MDIFormType::RunLanguageCommand(int16_t language) {
    std::string error;
    if (BuildMessageCatalogue(language, &error)) {
        ui_.MsgBox(msg_(917), platform::vbInformation, state_.AppTitle);
    } else {
        ui_.MsgBox(error, platform::vbExclamation, state_.AppTitle);
    }
}

// The access code decides between two outcomes: a match starts the scale calibration, and a wrong
// entry opens the lens list for reading only. An empty entry that does not match, as after a
// cancelled prompt, does nothing.
void MDIFormType::mnuScale_Click() {
    const std::string entry = AskAccessCode(ui_, "Modify Password", " ");
    if (AccessCodeMatches(entry, AccessKey::Code, state_.IniFileName))
        host_.StartScaleCalibration();
    else if (!entry.empty())
        host_.ShowLensListReadOnly();
}

void MDIFormType::mnuSYS_SETUP_Click() {
    host_.ShowConfig();
}

void MDIFormType::SYS_SET_Click() {
    host_.ShowSystemSettings();
}

} // namespace shell
