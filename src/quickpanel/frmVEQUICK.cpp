/*
 * Builds a tabbed button panel and turns what the operator does on it into signals for its owner
 * to act on. The constructor lays out and connects the pages; Form_Load then fills them from an
 * ini file, and until it has run Form_Activate and the title hints do nothing. The buttons of the
 * program and tool pages share one set of numbers, held in both directions by buttons_ and index_,
 * so code can find a button by number and eventFilter can find the number of a watched button. One
 * table ties the tool buttons to their commands and captions, and clicks, highlighting and lookups
 * all read it.
 */
#include "quickpanel/frmVEQUICK.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"
#include "quickpanel/logic/ButtonKeys.h"

namespace quickpanel {

namespace {
// One row of the tool table. The index is the button's number on the panel, while the command is
// what its click emits; the two are unrelated, as with button 20 and command 1.
struct ToolButton {
    int index;
    int16_t command;
    const char* caption;
};
// The tool buttons and the tool command each sends; 31 to 35 and 39 are the
// edge searches, whose tool comes from a click near an edge.
constexpr ToolButton kToolButtons[] = {
    {30, 0, "Pt"},         {20, 1, "Box"},           {21, 2, "Box+"},         {22, 3, "Circle"},
    {23, 4, "Arc"},        {24, 5, "Arc+"},          {27, 10, "ArcC"},        {26, 23, "Arc3"},
    {41, 9, "Para"},       {43, 11, "Field"},        {42, 14, "DRect"},       {39, 16, "Find"},
    {31, 17, "Find Box"},  {32, 18, "Find Box+"},    {33, 19, "Find Circle"}, {34, 20, "Find Arc"},
    {35, 21, "Find Arc+"}, {40, 1021, "Find Arc C"}, {25, 421, "Count"},
};

// What a tool key does to the first page's run and calculate keys (28, 29)
// and the second page's run key (36): +1 enables, -1 disables, 0 leaves.
struct RunSwitch {
    int run1, cal1, run2;
};
// Button 21 gives {1, 1, 0}: keys 28 and 29 are enabled and 36 stays as it is. Button 25 gives
// {-1, 1, -1}: 28 and 36 are disabled and 29 is enabled. Button 30 has no case of its own and
// takes the default.
RunSwitch RunSwitchOf(int tool) {
    switch (tool) {
    case 20:
    case 22:
    case 23:
        return {-1, 1, 0};
    case 21:
    case 24:
        return {1, 1, 0};
    case 25:
        return {-1, 1, -1};
    case 26:
        return {0, 0, 0};
    case 32:
    case 35:
    case 40:
        return {0, 0, 1};
    default: // 27, and the other tools of the second page
        return {0, 0, -1};
    }
}

// The values are tab positions and also index the pages and captions, so the order must match
// kCaptions; kTabs is their count. The program pages must stay at 0 and 1, because the button
// numbers are worked out from them.
enum Tab { kP1, kP2, kTool1, kTool2, kMove, kJY, kZoom, kTabs };
constexpr const char* kCaptions[kTabs] = {"P1", "P2", "Tool1", "Tool2", "Move", "JY", "Zoom"};
// The buttons below 30 are on the first tool page, the rest on the second.
constexpr Tab PageOf(const ToolButton& t) {
    return t.index < 30 ? kTool1 : kTool2;
}

// Captions for zoom buttons 0 to 6; buttons 7 to 9 have none and are hidden.
constexpr const char* kZoomCaptions[] = {"20 X", "30 X", "40 X", "60 X", "80 X", "120 X", "160 X"};

int16_t Whole(const std::string& section, const std::string& key, const char* def,
              const std::string& ini) {
    const double v = platform::basic::ValOr(
        platform::profile::GetPrivateProfileString(section, key, def, 256, ini), 0);
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. A value of 40000 therefore gives 0, and 2.7 is cut to 2.
    return v >= -32768 && v <= 32767 ? static_cast<int16_t>(v) : int16_t{0};
}
} // namespace

frmVEQUICK::frmVEQUICK(QWidget* parent) : QWidget(parent) {
    setObjectName("frmVEQUICK");
    setWindowTitle(tr("Quick Panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(4, 4, 4, 4);
    // The starting font is kept apart because FitCaptions changes the panel's own font and needs
    // the full size to grow back to.
    baseFont_ = font();
    SSTab1 = platform::forms::Named<QTabWidget>("SSTab1", this);
    // The filter on the tab bar is what catches right clicks on the tabs.
    SSTab1->tabBar()->installEventFilter(this);
    outer->addWidget(SSTab1);
    std::array<QWidget*, kTabs> pages{};
    for (int t = 0; t < kTabs; ++t) {
        pages[t] = new QWidget;
        pages[t]->setObjectName(QStringLiteral("SSPanel1_%1").arg(t));
        SSTab1->addTab(pages[t], kCaptions[t]);
    }
    // Every numbered button must be made through this helper: it enters the button in both maps
    // and installs the event filter, without which the click gate, the hints and the right-click
    // signals would pass it by.
    auto add = [this](int index, const QString& caption, QWidget* page) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QStringLiteral("cmdRepeat_%1").arg(index));
        buttons_[index] = b;
        index_[b] = index;
        b->installEventFilter(this);
        return b;
    };
    // The program buttons, ten a tab.
    for (int t : {kP1, kP2}) {
        auto* grid = new QGridLayout(pages[t]);
        grid->setSpacing(2);
        for (int i = 0; i < 10; ++i) {
            // The tab gives the tens: the fourth button (i = 3) of the second tab is number 13.
            // Each tab shows two rows of five.
            const int index = t * 10 + i;
            QPushButton* b = add(index, QString(), pages[t]);
            b->setIconSize(QSize(24, 24));
            grid->addWidget(b, i / 5, i % 5);
            connect(b, &QPushButton::clicked, this,
                    [this, index] { emit ProgramButtonClicked(index); });
        }
    }
    // The tool pages: 28 and 36 run the armed tool, 29 and 37 calculate it,
    // 38 puts up the focus window.
    auto* tool1 = new QGridLayout(pages[kTool1]);
    auto* tool2 = new QGridLayout(pages[kTool2]);
    for (auto* g : {tool1, tool2})
        g->setSpacing(2);
    int column = 0;
    for (const auto& [index, caption] : {std::pair{36, "Run"}, {37, "Calculate"}, {38, "Focus"}})
        tool2->addWidget(add(index, tr(caption), pages[kTool2]), 0, column++);
    // Both tool pages are four columns wide and count their cells from 0. The second page starts
    // at 4, the first cell of row 1, because Run, Calculate and Focus hold the first three cells
    // of row 0.
    int n1 = 0, n2 = 4;
    for (const ToolButton& t : kToolButtons) {
        const bool first = PageOf(t) == kTool1;
        QPushButton* b = add(t.index, tr(t.caption), pages[PageOf(t)]);
        // A reference, so the increment below advances the counter of the page the button went to.
        int& n = first ? n1 : n2;
        (first ? tool1 : tool2)->addWidget(b, n / 4, n % 4);
        ++n;
        const int16_t command = t.command;
        const int index = t.index;
        connect(b, &QPushButton::clicked, this, [this, command, index] {
            // The tools of several passes offer their page's run key, the
            // others take it away; every tool key offers the second page's
            // calculate key.
            const RunSwitch sw = RunSwitchOf(index);
            for (const auto& [key, on] : {std::pair{28, sw.run1}, {29, sw.cal1}, {36, sw.run2}})
                if (QPushButton* k = cmdRepeat(key); k && on != 0) k->setEnabled(on > 0);
            if (QPushButton* cal = cmdRepeat(37)) cal->setEnabled(true);
            // The keys and the highlight are set before the command goes out, so a directly
            // connected slot that changes them has the last word.
            ShowToolActive(index);
            emit ToolCommand(command);
        });
    }
    // The spare buttons of the second tool page carry no tool: a click on
    // one does only what every click of the panel does first.
    // They share the two free cells of the page, side by side and narrow
    // (they carry no caption), so the page keeps its size.
    std::array<QHBoxLayout*, 2> spareCells{new QHBoxLayout, new QHBoxLayout};
    tool2->addLayout(spareCells[0], 0, 3);
    // The table puts eleven tools on this page, so n2 is 15 here and the second free cell is row
    // 3, column 3; the first is the one left beside Focus.
    tool2->addLayout(spareCells[1], n2 / 4, n2 % 4);
    for (int index = kFirstSpareButton; index <= kLastSpareButton; ++index) {
        QPushButton* b = add(index, QString(), pages[kTool2]);
        b->setFixedWidth(14);
        spareCells[index < kFirstSpareButton + 3 ? 0 : 1]->addWidget(b);
    }
    for (QHBoxLayout* cell : spareCells)
        cell->setSpacing(2);
    // Eight tools stand on the first page, so n1 is 8 and these two keys open row 2. The comma
    // keeps the increment inside the loop's single statement.
    for (const auto& [index, caption] : {std::pair{28, "PTs"}, {29, "Cal"}})
        tool1->addWidget(add(index, tr(caption), pages[kTool1]), n1 / 4, n1 % 4), ++n1;
    // The test loop's buttons in the free cells of the first tool page.
    cmdStartTest =
        platform::forms::Named<QPushButton>("cmdStartTest", tr("Start Test"), pages[kTool1]);
    cmdEndTest = platform::forms::Named<QPushButton>("cmdEndTest", tr("End Test"), pages[kTool1]);
    // These take cells 10 and 11 and so fill up row 2.
    for (QPushButton* b : {cmdStartTest, cmdEndTest})
        tool1->addWidget(b, n1 / 4, n1 % 4), ++n1;
    Timer1 = new QTimer(this);
    // Nothing here starts the timer; once started it gives a TestTick about every 100 ms until it
    // is stopped.
    Timer1->setInterval(100);
    connect(cmdStartTest, &QPushButton::clicked, this, [this] { emit StartTestClicked(); });
    connect(cmdEndTest, &QPushButton::clicked, this, [this] { emit EndTestClicked(); });
    connect(Timer1, &QTimer::timeout, this, [this] { emit TestTick(); });
    // No tool is marked at first, but the call is still needed to give button 39 its blue text.
    ShowToolActive(-1);
    BuildMovePage(pages[kMove]);
    BuildJoystickPage(pages[kJY]);
    BuildZoomPage(pages[kZoom]);

    // The mouse boxes stand below the tabs, at hand whichever tab is open.
    auto* checks = new QHBoxLayout;
    outer->addLayout(checks);
    auto check = [&](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(name);
        checks->addWidget(c);
        return c;
    };
    MouseMoveCheck = check("MouseMoveCheck", tr("Jog"));
    XCheck = check("XCheck", "X");
    YCheck = check("YCheck", "Y");
    ZCheck = check("ZCheck", "Z");
    ImageClickMoveCheck = check("ImageClickMoveCheck", tr("Move"));
    checks->addStretch();
    // The mouse jog and click-to-move exclude each other; the jog's axes
    // are offered only while the jog is ticked. A box greyed for want of a
    // controller stays greyed.
    connect(MouseMoveCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking the other box calls its handler with false, which returns at once, so the two
        // handlers cannot call each other in a circle.
        if (on) ImageClickMoveCheck->setChecked(false);
        // Turning the jog off greys the axis boxes but keeps their ticks; ticking click-to-move
        // clears the ticks as well.
        for (QCheckBox* c : {XCheck, YCheck, ZCheck})
            c->setEnabled(on && MouseMoveCheck->isEnabled());
    });
    connect(ImageClickMoveCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        MouseMoveCheck->setChecked(false);
        // The jog's handler does not run if the jog was already off, and it never clears ticks, so
        // the axis boxes are greyed and cleared here in any case.
        for (QCheckBox* c : {XCheck, YCheck, ZCheck}) {
            c->setEnabled(false);
            c->setChecked(false);
        }
    });
    // The pages no tab shows take no room of the panel.
    for (int t : {kMove, kJY, kZoom}) {
        SSTab1->setTabVisible(t, false);
        pages[t]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    SSTab1->setCurrentIndex(kTool2);
}

// Lays out the pitch and speed fields, the five move keys and ten preset buttons. The two mode
// buttons are only created here; Option1_Click and Option2_Click set the fields for a mode and
// must be called for it.
void frmVEQUICK::BuildMovePage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    fradistance = platform::forms::Named<QGroupBox>("fradistance", page);
    auto* g = new QGridLayout(fradistance);
    Option1 = platform::forms::Named<QRadioButton>("Option1", tr("Step"), fradistance);
    Option1->setChecked(true);
    Option2 = platform::forms::Named<QRadioButton>("Option2", tr("Continuous"), fradistance);
    lblPitch = new QLabel("Pitch", fradistance);
    auto* lblSpeed = new QLabel("Speed", fradistance);
    txtPitch = platform::forms::Named<QLineEdit>("txtPitch", "0.005", fradistance);
    txtSpeed = platform::forms::Named<QLineEdit>("txtSpeed", "0", fradistance);
    // SclPitch1 belongs to the speed field and SclPitch2 to the pitch field, as the handlers at
    // the end of this method show.
    SclPitch1 = platform::forms::Named<QSlider>("SclPitch1", Qt::Horizontal, fradistance);
    SclPitch1->setRange(0, 100);
    SclPitch1->setSingleStep(1);
    SclPitch1->setPageStep(10);
    SclPitch2 = platform::forms::Named<QSlider>("SclPitch2", Qt::Horizontal, fradistance);
    SclPitch2->setRange(5, 1000);
    SclPitch2->setSingleStep(5);
    SclPitch2->setPageStep(50);
    g->addWidget(Option1, 0, 0);
    g->addWidget(Option2, 0, 1);
    g->addWidget(lblPitch, 1, 0);
    g->addWidget(txtPitch, 1, 1);
    g->addWidget(SclPitch2, 1, 2);
    g->addWidget(lblSpeed, 2, 0);
    g->addWidget(txtSpeed, 2, 1);
    g->addWidget(SclPitch1, 2, 2);
    grid->addWidget(fradistance, 0, 0, 1, 5);
    const char* kMoves[] = {"+X", "-X", "+Y", "-Y", "Stop"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(kMoves[i], page);
        b->setObjectName(QStringLiteral("cmdMove_%1").arg(i));
        // A click is reported only after the key comes up. The filter adds the moment of pressing
        // and of releasing, which a movement that lasts as long as the key is held needs.
        b->installEventFilter(this);
        cmdMove[static_cast<size_t>(i)] = b;
        grid->addWidget(b, 1, i);
        // The number is the position in kMoves, so 4 is Stop.
        connect(b, &QPushButton::clicked, this, [this, i] { emit MoveClicked(i); });
    }
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(i == 3 ? QStringLiteral("PH-10") : QString(), page);
        b->setObjectName(QStringLiteral("MouseMove_%1").arg(i));
        MouseMove[static_cast<size_t>(i)] = b;
        // Rows 2 and 3, five to a row, below the frame and the move keys.
        grid->addWidget(b, 2 + i / 5, i % 5);
    }
    const char* kPresetTips[] = {"X Y", "Z", "Click"};
    for (int i = 0; i < 3; ++i)
        MouseMove[static_cast<size_t>(i)]->setText(kPresetTips[i]);
    // The presets of the mouse boxes: jog in X and Y, jog in Z, click to move.
    auto preset = [this](int i) {
        auto set = [](QCheckBox* c, bool on) { c->setChecked(on); };
        if (i == 0) {
            set(MouseMoveCheck, true), set(ImageClickMoveCheck, false), set(XCheck, true),
                set(YCheck, true), set(ZCheck, false);
        } else if (i == 1) {
            set(MouseMoveCheck, true), set(ImageClickMoveCheck, false), set(XCheck, false),
                set(YCheck, false), set(ZCheck, true);
        } else if (i == 2) {
            set(ImageClickMoveCheck, true), set(MouseMoveCheck, false), set(XCheck, false),
                set(YCheck, false), set(ZCheck, false);
        }
    };
    for (int i = 0; i < 3; ++i)
        connect(MouseMove[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [preset, i] { preset(i); });
    // The probe-head preset is enabled where a head is fitted.
    for (size_t i = 3; i < MouseMove.size(); ++i)
        MouseMove[i]->setEnabled(false);
    connect(MouseMove[3], &QPushButton::clicked, this, [this] {
        // The button greys itself before the signal goes out, so a second click cannot send
        // another request until something enables it again.
        MouseMove[3]->setEnabled(false);
        emit ProbeHeadClicked();
    });
    connect(SclPitch1, &QSlider::valueChanged, this, [this](int v) {
        // The field shows a thousand times the slider's value, 25 giving "25000", while the signal
        // carries the plain 25. Setting the slider from code comes through here too whenever its
        // value changes.
        txtSpeed->setText(QString::number(v * 1000));
        emit SpeedSliderChanged(v);
    });
    connect(SclPitch2, &QSlider::valueChanged, this, [this](int v) {
        // The slider counts thousandths: 125 writes "0.125". Outside step mode the pitch text is
        // left alone.
        if (Option1->isChecked()) txtPitch->setText(QString::number(v / 1000.0, 'f', 3));
    });
}

// Puts the fields into step mode. With a controller the speed and pitch also go back to their
// starting values; without one the fields are only enabled and keep what they show.
void frmVEQUICK::Option1_Click(bool controller, char decimalMark) {
    if (controller) {
        SclPitch1->setRange(0, 100);
        // The range must be widened first, since continuous mode leaves a minimum of 1 that would
        // turn this 0 into 1. If the value changes, the speed text and SpeedSliderChanged follow.
        SclPitch1->setValue(0);
        SclPitch2->setRange(5, 500);
        SclPitch2->setPageStep(100);
        SclPitch2->setEnabled(true);
        SclPitch2->setValue(5);
        // Written after the slider is set, because the slider's handler writes the pitch with a
        // point. With a decimal mark of ',' the field ends as "0,005".
        QString pitch = "0.005";
        pitch.replace('.', QChar(decimalMark));
        txtPitch->setText(pitch);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(SclPitch1), static_cast<QWidget*>(SclPitch2),
                           static_cast<QWidget*>(txtPitch)})
            w->setEnabled(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(SclPitch2), static_cast<QWidget*>(lblPitch),
                       static_cast<QWidget*>(txtPitch), static_cast<QWidget*>(txtSpeed)})
        w->setEnabled(true);
}

// Puts the fields into continuous mode, where the pitch cannot be set. The speed text stays open
// in both cases, while the speed slider is greyed when there is no controller.
void frmVEQUICK::Option2_Click(bool controller) {
    if (controller) {
        // From a slider at 0 the new range already lifts the value to 1, which writes "1000" to
        // the speed field and emits SpeedSliderChanged(1).
        SclPitch1->setRange(1, 100);
        SclPitch1->setValue(1);
        SclPitch2->setEnabled(false);
        txtPitch->setText("500");
    } else {
        for (QWidget* w : {static_cast<QWidget*>(SclPitch1), static_cast<QWidget*>(SclPitch2),
                           static_cast<QWidget*>(txtPitch)})
            w->setEnabled(false);
    }
    for (QWidget* w : {static_cast<QWidget*>(SclPitch2), static_cast<QWidget*>(lblPitch),
                       static_cast<QWidget*>(txtPitch)})
        w->setEnabled(false);
    txtSpeed->setEnabled(true);
}

void frmVEQUICK::BuildJoystickPage(QWidget* page) {
    // Shown on no machine yet: its fields are read by nothing.
    auto* grid = new QGridLayout(page);
    const char* kLabels[] = {"X LOCK",         "Y LOCK",       "X Static Value",
                             "Y Static Value", "X  Max Speed", "Y  Max Speed"};
    const char* kFields[] = {"Check1",          "Check2",        "XNoMoveAreaText",
                             "YNoMoveAreaText", "XMaxSpeedText", "YMaxSpeedText"};
    for (int i = 0; i < 6; ++i) {
        // Two label and field pairs stand in each row: i = 3 goes to row 1, with its label in
        // column 2 and its field in column 3.
        grid->addWidget(new QLabel(kLabels[i], page), i / 2, (i % 2) * 2);
        // The first two entries are check boxes, the other four text fields.
        QWidget* field = i < 2 ? static_cast<QWidget*>(new QCheckBox(page))
                               : static_cast<QWidget*>(new QLineEdit(page));
        field->setObjectName(kFields[i]);
        grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
    }
    auto* ok = platform::forms::Named<QPushButton>("Command1", "OK", page);
    grid->addWidget(ok, 3, 3);
    // Disabling the page disables all its fields and the OK button with it.
    page->setEnabled(false);
}

// Lays out fifteen zoom buttons with one run of numbers over two frames: 0 to 9 in the first, 10
// to 14 in the second. Form_Load later decides which frame is shown.
void frmVEQUICK::BuildZoomPage(QWidget* page) {
    auto* box = new QVBoxLayout(page);
    for (size_t f = 0; f < 2; ++f) {
        Frame1[f] = new QGroupBox(page);
        Frame1[f]->setObjectName(QStringLiteral("Frame1_%1").arg(f));
        box->addWidget(Frame1[f]);
    }
    auto* g0 = new QGridLayout(Frame1[0]);
    auto* g1 = new QGridLayout(Frame1[1]);
    for (int i = 0; i < 15; ++i) {
        QGroupBox* frame = i < 10 ? Frame1[0] : Frame1[1];
        auto* b = new QPushButton(frame);
        b->setObjectName(QStringLiteral("cmdZoom_%1").arg(i));
        cmdZoom[static_cast<size_t>(i)] = b;
        if (i < 7)
            b->setText(kZoomCaptions[i]);
        else if (i >= 10)
            b->setText(QString::number(i - 9));
        if (i >= 7 && i <= 9) b->setVisible(false);
        if (i < 10)
            g0->addWidget(b, i / 5, i % 5);
        else
            g1->addWidget(b, 0, i - 9);
        // Both frames share one signal, so the receiver tells them apart by the number: below 10
        // is the first frame.
        connect(b, &QPushButton::clicked, this, [this, i] { emit ZoomClicked(i); });
    }
    Command2 = platform::forms::Named<QPushButton>("Command2", "HOME", Frame1[1]);
    // HOME takes column 0, which is why the buttons beside it start at column 1.
    g1->addWidget(Command2, 0, 0);
    connect(Command2, &QPushButton::clicked, this, [this] { emit ZoomHome(); });
    ZoomMagnificationSlider =
        platform::forms::Named<QSlider>("ZoomMagnificationSlider", Qt::Horizontal, Frame1[1]);
    ZoomMagnificationSlider->setRange(0, 100);
    g1->addWidget(ZoomMagnificationSlider, 1, 0, 1, 6);
    // Sent on release, so a drag gives one signal with its final value, and setting the slider
    // from code gives none.
    connect(ZoomMagnificationSlider, &QSlider::sliderReleased, this,
            [this] { emit ZoomSlider(ZoomMagnificationSlider->value()); });
}

// Fills the panel from the ini file and the message texts. It may be called again, so whatever an
// earlier load hid or renamed is put back before the new settings are applied.
void frmVEQUICK::Form_Load(const std::string& iniFile,
                           const std::function<std::string(int16_t)>& msg) {
    // Must be set before Form_Activate is called below, which returns at once on an empty path.
    iniFile_ = iniFile;
    caption_ = msg(774);
    for (int t : {kMove, kJY, kZoom})
        SSTab1->setTabVisible(t, false);
    AutoZoom = Whole("SYSTEM", "AutoZoom", "0", iniFile);
    // A load after another starts from the design: both frames, HOME and
    // the lens buttons' own captions.
    for (QGroupBox* f : Frame1)
        f->setVisible(true);
    Command2->setVisible(true);
    for (int n = 1; n <= 5; ++n)
        cmdZoom[static_cast<size_t>(n + 9)]->setText(QString::number(n));
    // AutoZoom 1 leaves only the first frame, 2 and 10 only the second with its buttons named from
    // the ini file, and 10 hides HOME too. With another value both frames stay.
    if (AutoZoom == 1) {
        Frame1[1]->setVisible(false);
    } else if (AutoZoom == 2 || AutoZoom == 10) {
        for (int n = 1; n <= 5; ++n)
            cmdZoom[static_cast<size_t>(n + 9)]->setText(
                QString::fromStdString(platform::profile::GetPrivateProfileString(
                    "SCALE", "ScaleName" + std::to_string(n), "1x", 256, iniFile)));
        Frame1[0]->setVisible(false);
        if (AutoZoom == 10) Command2->setVisible(false);
    }
    Form_Activate();
    setWindowTitle(QString::fromStdString(caption_));
    GalilDMC = Whole("SYSTEM", "GalilDMC", "0", iniFile);
    // Under other settings these keys are not read, and the zoom members keep what they held.
    if (GalilDMC == 1 && AutoZoom != 0) {
        PreZoomNo = Whole("ZOOM", "PreZoomNo", "100", iniFile);
        // A last zoom position that is no count of the axis reads 0.
        PreZoomStep = platform::basic::Trim(platform::basic::Str(platform::basic::ValOr(
            platform::profile::GetPrivateProfileString("ZOOM", "PreZoomStep", "0", 256, iniFile), 0,
            {-2147483648.0, 2147483647.0})));
        // The keys count from 1 and the array from 0: "Zoom1" goes to ZoomPos[0].
        for (int n = 1; n <= 5; ++n)
            ZoomPos[static_cast<size_t>(n - 1)] =
                platform::basic::Trim(platform::profile::GetPrivateProfileString(
                    "ZOOM", "Zoom" + std::to_string(n), "0", 256, iniFile));
    }
    // The program tabs take their stored names; the others, renamed or
    // not, show their own captions again.
    for (int t = 0; t < kTabs; ++t)
        SSTab1->setTabText(t, t <= kP2
                                  ? QString::fromStdString(TabCaption(t, ReadTabName(t, iniFile)))
                                  : QString(kCaptions[t]));
    SSTab1->setCurrentIndex(kTool2);
    Option2->setText(QString::fromStdString(msg(933)));
    // The tool buttons' tips.
    constexpr std::pair<int, int16_t> kTips[] = {{20, 1077}, {21, 1078}, {22, 1079}, {23, 1080},
                                                 {24, 1081}, {27, 1082}, {30, 1076}, {31, 1077},
                                                 {32, 1078}, {33, 1079}, {34, 1080}, {35, 1081},
                                                 {40, 1079}, {41, 1083}, {42, 1084}, {43, 1085}};
    // An edge search shares its text with the tool it looks for: buttons 20 and 31 both show
    // message 1077.
    for (const auto& [index, tip] : kTips)
        if (QPushButton* b = cmdRepeat(index)) b->setToolTip(QString::fromStdString(msg(tip)));
    JoyStickType = Whole("SYSTEM", "JoyStickType", "0", iniFile);
}

// Reads the program buttons' pictures, tips and texts anew, so calling it again shows changes made
// in the ini file since.
void frmVEQUICK::Form_Activate() {
    if (iniFile_.empty()) return;
    for (int i = 0; i < kProgramButtons; ++i) {
        // Each i must already have its button from the constructor, since operator[] would add an
        // empty entry for a missing number.
        QPushButton* b = buttons_[i];
        const ButtonKeys k = ReadButtonKeys(i, iniFile_);
        // A picture that cannot be loaded leaves the button as it was.
        if (!k.Icon.empty()) {
            QPixmap pixmap(QString::fromStdString(k.Icon));
            if (!pixmap.isNull()) b->setIcon(QIcon(pixmap));
        }
        b->setToolTip(QString::fromStdString(k.ItemName));
        b->setText(QString::fromStdString(k.Text));
    }
}

// Puts the button's stored name into the window title, built on the plain caption and not on the
// title shown, so hints do not pile up. The ini file is read on each call; other buttons leave the
// title alone.
void frmVEQUICK::ShowHint(int index) {
    if (!IsProgramButton(index) || iniFile_.empty()) return;
    setWindowTitle(
        QString::fromStdString(CaptionHint(caption_, ReadButtonKeys(index, iniFile_).ItemName)));
}

void frmVEQUICK::ShowToolActive(int index) {
    // A number without a tool command, such as 36 or -1, takes the mark off every tool.
    const int activeTool = ToolCommandOf(index) >= 0 ? index : -1;
    for (const ToolButton& t : kToolButtons) {
        QPushButton* b = cmdRepeat(t.index);
        const bool active = t.index == activeTool;
        // Button 39 is marked by its text colour, red when active and blue otherwise. The others
        // get a coloured background, and an empty style sheet returns them to their normal look.
        if (t.index == 39)
            b->setStyleSheet(active ? QStringLiteral("color: rgb(255, 0, 0)")
                                    : QStringLiteral("color: rgb(0, 0, 255)"));
        else
            b->setStyleSheet(active ? QStringLiteral("background-color: rgb(255, 214, 120)")
                                    : QString());
    }
}

void frmVEQUICK::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitCaptions();
}

void frmVEQUICK::FitCaptions() {
    // The layout has placed the buttons for the new width: the text shrinks,
    // half a point at a time down to 7 points, until every caption fits its
    // button's face, and grows back when the panel is widened.
    QFont f = baseFont_;
    auto fits = [this](const QFont& font) {
        const QFontMetrics fm(font);
        for (const auto& [index, b] : buttons_) {
            // Buttons on a tab that is not open are passed over, so a long caption there does not
            // shrink the text of the page in view.
            if (!b->isVisibleTo(this)) continue;
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            if (fm.horizontalAdvance(b->text()) > face.width()) return false;
        }
        return true;
    };
    // Each round starts from the full base size, not from the last result. A font sized in pixels
    // reports a point size of -1 and is therefore not shrunk.
    while (!fits(f) && f.pointSizeF() > 7.0)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    // Skipped when nothing changed, as setting a font reaches the child widgets and can lay the
    // panel out again.
    if (f != font()) setFont(f);
}

// Serves three groups in turn: the tab bar, the move keys and the numbered buttons. Returning true
// keeps the event from the widget; the other paths hand it on, so the widget still reacts as
// usual.
bool frmVEQUICK::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SSTab1->tabBar()) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // Reports the open tab, whichever tab the mouse is over, since a right press does not
            // switch tabs.
            emit TabRightClicked(SSTab1->currentIndex());
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    const auto move = std::find(cmdMove.begin(), cmdMove.end(), watched);
    // Press and release are reported but not held back, so a full click on a move key gives
    // MovePressed with true, then with false, and then MoveClicked.
    if (move != cmdMove.end()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonRelease)
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                emit MovePressed(static_cast<int>(move - cmdMove.begin()),
                                 event->type() == QEvent::MouseButtonPress);
        return QWidget::eventFilter(watched, event);
    }
    auto it = index_.find(watched);
    if (it == index_.end()) return QWidget::eventFilter(watched, event);
    const int index = it->second;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Swallowing the press keeps the button from going down, so no click follows. The gate is
        // asked on the press and not again on the release; with no gate set, every click passes.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && clickGate &&
            !clickGate(index))
            return true;
        break;
    case QEvent::KeyPress: {
        // These keys can click a focused button without the mouse, so they ask the same gate. The
        // repeats of a held key do not ask it again.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat() && clickGate && !clickGate(index))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Counts only when the button comes up inside the widget, so dragging off it cancels the
        // right click.
        if (e->button() == Qt::RightButton &&
            static_cast<QWidget*>(watched)->rect().contains(e->position().toPoint())) {
            // Buttons that are neither program nor tool, such as Run or the spare ones, send
            // nothing, yet their release is swallowed too.
            if (IsProgramButton(index))
                emit ProgramButtonRightReleased(index);
            else if (ToolCommandOf(index) >= 0)
                emit ToolButtonRightReleased(index);
            return true;
        }
        break;
    }
    case QEvent::Enter:
    case QEvent::MouseMove:
        ShowHint(index);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Gives nullptr for a number without a button, and unlike operator[] adds no entry to the map.
QPushButton* frmVEQUICK::cmdRepeat(int index) const {
    auto it = buttons_.find(index);
    return it == buttons_.end() ? nullptr : it->second;
}

// The answer for no tool is -1 because 0 is a real command, that of button 30; callers must test
// for >= 0.
int16_t frmVEQUICK::ToolCommandOf(int index) {
    for (const ToolButton& t : kToolButtons)
        if (t.index == index) return t.command;
    return -1;
}

// The lookup the other way round: command 17 gives "Find Box" on "Tool2". The commands in the
// table are all different, so the first match is the only one; an unknown command gives an empty
// place.
frmVEQUICK::ToolButtonPlace frmVEQUICK::ToolButtonOf(int16_t command) {
    for (const ToolButton& t : kToolButtons)
        if (t.command == command) return {t.caption, kCaptions[PageOf(t)]};
    return {};
}

} // namespace quickpanel
