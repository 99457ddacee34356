/*
 * Runs the configuration dialog: it builds the controls, keeps the settings hidden until an access
 * code is entered, and carries the entries to the settings file, the counter state in memory and
 * the host. Each showing passes through Form_Activate, which refills the boxes and leaves just the
 * code entry in view; EnterAccessCode then opens the settings. The main OK converts all boxes
 * before it writes or changes anything. The record layout and the compensation tables are edited
 * in panels laid over the settings, whose own OK buttons save independently of the main one. The
 * member compType_ links the visible buttons, the table editor and both saves.
 */
#include "config/frmVECONFIG.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

#include "config/ConfigHost.h"
#include "counters/Compensation.h"
#include "counters/CounterContext.h"
#include "counters/RecordWatch.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/AccessCode.h"

namespace config {
namespace b = platform::basic;
namespace {

// Texts pass between the program's strings and Qt as UTF-8, here and in S.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}

// Places are given in twips, 12 to a pixel: a fifth larger than at 96
// dots per inch, so that the captions have room for the catalogue's texts.
constexpr int kTwips = 12;
// The divisions are whole-number ones, so a height of 375 twips becomes 31 pixels and the fraction
// is dropped.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

// A caption too long for its panel wraps, and its font shrinks until the
// whole text shows; the full text is its tool tip as well.
void FitCaption(QLabel* l) {
    l->setWordWrap(true);
    l->setToolTip(l->text());
    QFont f = l->font();
    if (f.pointSize() <= 0) return; // a font sized in pixels stays as it is
    const QRect room = l->contentsRect().adjusted(2, 0, -2, 0);
    // Tries the present size first and goes down one point at a time to 7. If the text does not
    // fit even then, 7 stays in use and the tool tip is the place to read the whole of it.
    for (int size = f.pointSize(); size > 6; --size) {
        f.setPointSize(size);
        const QRect need =
            QFontMetrics(f).boundingRect(room, Qt::TextWordWrap | Qt::AlignCenter, l->text());
        if (need.width() <= room.width() && need.height() <= room.height()) break;
    }
    l->setFont(f);
}

QLabel* Caption(QWidget* parent, const char* name, const std::string& text, int left, int top,
                int width = 1212) {
    auto* l = new QLabel(Q(text), parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    Place(l, left, top, width, 375);
    // The fit has to come last: it measures the room inside the frame, which depends on the frame
    // and the size set above.
    FitCaption(l);
    return l;
}

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items, int left,
                 int top, int width = 1335) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    // Editable, so an entry outside the list can be typed. NoInsert keeps Enter from adding such
    // an entry to the list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& i : items)
        c->addItem(Q(i));
    Place(c, left, top, width, 375);
    return c;
}

QLineEdit* Box(QWidget* parent, const char* name, int left, int top, int width = 1332) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    Place(e, left, top, width, 375);
    return e;
}

QPushButton* Button(QWidget* parent, const char* name, const std::string& text, int left, int top,
                    int width, int height) {
    auto* p = new QPushButton(Q(text), parent);
    p->setObjectName(name);
    // Enter in a box confirms that box only, never OK or Cancel.
    p->setAutoDefault(false);
    Place(p, left, top, width, height);
    return p;
}

// A panel that opens over the settings, hidden at first.
QFrame* Overlay(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Box);
    // Without a filled background the settings underneath would show through the panel, since a
    // child widget paints none of its own by default.
    f->setAutoFillBackground(true);
    f->setObjectName(name);
    Place(f, left, top, width, height);
    f->hide();
    return f;
}

void SetText(QComboBox* c, const std::string& text) {
    // The order matters: choosing an index overwrites the edit line, and an index of -1 for a text
    // outside the list clears it. Setting the edit text afterwards puts the wanted text there in
    // both cases.
    c->setCurrentIndex(c->findText(Q(text)));
    c->setEditText(Q(text));
}

} // namespace

frmVECONFIG::frmVECONFIG(ConfigHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("frmVECONFIG");
    setWindowTitle(QString());
    setFixedSize(7230 / kTwips, 7935 / kTwips);
    // The catalogue's font family for every control of the dialog.
    QFont catalogueFont = font();
    // The font is set before any control is built, because FitCaption measures each caption with
    // the font it has at that moment.
    platform::forms::SetCatalogueFamily(catalogueFont, Q(host_.Msg(2)));
    setFont(catalogueFont);
    BuildAccessPanel();
    BuildSettingsPanel();
    BuildRecordLayoutPanel();
    BuildCompEditor();
    // The stored compensation type's view, as loaded.
    const std::string& ini = host_.Counters().iniFile;
    // The fourth entry is decided once, when the dialog is built. It has to come fourth because
    // cboComp_Click and Form_Activate derive the type from the index, so index 3 means '4'.
    if (OffersGridEntry(ini)) cboComp->addItem(Q(host_.Msg(1157)));
    compType_ = StoredCompType(ini);
    ShowCompView(compType_);
}

// Builds the part that is in view while the dialog is locked. It sits directly on the dialog
// rather than on pnlConfig, so it can be shown while the settings are hidden.
void frmVECONFIG::BuildAccessPanel() {
    pnlPassword = Caption(this, "pnlPassword", host_.Msg(12), 840, 1800, 1932);
    txtPassword = platform::forms::Named<QLineEdit>("txtPassword", this);
    txtPassword->setEchoMode(QLineEdit::Password);
    Place(txtPassword, 3000, 1800, 2655, 375);
    // Enter in this box reaches EnterAccessCode through eventFilter; no button is tied to it.
    txtPassword->installEventFilter(this);
    // Without it a window manager's close box is the only visible way out,
    // and the dialog stands over the measuring window and the quick panel.
    cmdPasswordCancel = Button(this, "cmdPasswordCancel", "Cancel", 5760, 1800, 1200, 375);
    cmdPasswordCancel->setAutoDefault(false);
    // Leaving this way drops a half-typed code and hides the dialog without touching a setting.
    connect(cmdPasswordCancel, &QPushButton::clicked, this, [this] {
        txtPassword->clear();
        hide();
    });
}

// Several controls share one place on purpose, such as the X address and the port at the top left,
// or the X factor and the table buttons at 2640. ShowLetterRows and ShowCompView decide which of
// them is visible, so a new control in such a place needs an entry there as well.
void frmVECONFIG::BuildSettingsPanel() {
    auto* p = pnlConfig = new QWidget(this);
    p->setObjectName("pnlConfig");
    Place(p, 0, 0, 7215, 7935);
    auto m = [this](int16_t n) { return host_.Msg(n); };
    // The four left edges: captions and inputs of the left column, then captions and inputs of the
    // right one.
    const int L = 240, LI = 1560, R = 3600, RI = 5160;
    Panel3D1 = Caption(p, "Panel3D1", m(266), L, 240);
    cboXADDRESS = Combo(p, "cboXADDRESS", AxisAddressItems(), LI, 240);
    pnl3dComPortNo = Caption(p, "pnl3dComPortNo", m(262), L, 240);
    cboComPortNo = Combo(p, "cboComPortNo", ComPortItems(), LI, 240);
    Panel3D10 = Caption(p, "Panel3D10", m(267), L, 720);
    cboYADDRESS = Combo(p, "cboYADDRESS", AxisAddressItems(), LI, 720);
    pnlBaudRate = Caption(p, "pnlBaudRate", m(13), L, 720);
    cboBaudRate = Combo(p, "cboBaudRate", BaudRateItems(), LI, 720);
    Panel3D11 = Caption(p, "Panel3D11", m(268), L, 1200);
    cboZADDRESS = Combo(p, "cboZADDRESS", AxisAddressItems(), LI, 1200);
    cmd3dStriSet = Button(p, "cmd3dStriSet", m(660), L, 1200, 2652, 492);
    auto* p5 = Caption(p, "Panel3D5", m(272), R, 240, 1335);
    txtORGProbeDimeter = Box(p, "txtORGProbeDimeter", RI, 240);
    auto* p6 = Caption(p, "Panel3D6", m(17), R, 720, 1335);
    cboAutoDummy = Combo(p, "cboAutoDummy", {"True", "False"}, RI, 720, 1575);
    // These four stay hidden but still take part: Form_Activate fills them, and OK converts and
    // writes their texts. Removing them would take away the source of the probe diameter and the
    // dummy switch.
    for (QWidget* w : {static_cast<QWidget*>(p5), static_cast<QWidget*>(txtORGProbeDimeter),
                       static_cast<QWidget*>(p6), static_cast<QWidget*>(cboAutoDummy)})
        w->hide();
    Panel3D7 = Caption(p, "Panel3D7", m(16), R, 1200, 1335);
    cboLinearCard = Combo(p, "cboLinearCard", LinearCardLetters(), RI, 1200, 1575);
    Panel3D8 = Caption(p, "Panel3D8", m(265), R, 1920, 1335);
    cboB_Type_ADDRESS = Combo(p, "cboB_Type_ADDRESS", CardAddressItems(), RI, 1920, 1575);
    Caption(p, "Panel3DComp", m(901), L, 2040);
    // The position is the compensation type less one, so the entries must stay in this order.
    cboComp = Combo(p, "cboComp", {m(902), m(903), m(904)}, LI, 2040, 1845);
    cboComp->setEditable(false);
    Panel3D9 = Caption(p, "Panel3D9", m(15), R, 2400, 1335);
    cboDispErr = Combo(p, "cboDispErr", {"True", "False"}, RI, 2400, 1575);
    Panel3D2 = Caption(p, "Panel3D2", m(269), L, 2640);
    txtXOffset = Box(p, "txtXOffset", LI, 2640);
    cmd3dCompSet = Button(p, "cmd3dCompSet", m(824), L, 2640, 2655, 615);
    cmd3DCoordComp = Button(p, "cmd3DCoordComp", m(905), L, 2640, 2655, 615);
    cmd3DCoordCompXY = Button(p, "cmd3DCoordCompXY", m(1157), L, 2640, 2655, 615);
    Panel3D3 = Caption(p, "Panel3D3", m(270), L, 3240);
    txtYOffset = Box(p, "txtYOffset", LI, 3240);
    cmd3DCoordCompY = Button(p, "cmd3DCoordCompY", m(906), L, 3360, 2655, 615);
    Caption(p, "Panel3D15", m(655), R, 3480, 1335);
    cboCoordType = Combo(p, "cboCoordType", {m(657), m(658), m(659)}, RI, 3480, 1575);
    Panel3D4 = Caption(p, "Panel3D4", m(271), L, 3840);
    txtZOffset = Box(p, "txtZOffset", LI, 3840);
    Caption(p, "pnl3dMemoAD", "MEMO-A", R, 4080, 1335);
    cboMemoAD = Combo(p, "cboMemoAD", {"ON", "OFF"}, RI, 4080, 1575);
    Caption(p, "Panel3D13", m(264), L, 4440);
    txtCroseLineXPosi = Box(p, "txtCroseLineXPosi", LI, 4440);
    Caption(p, "pnl3dABS", m(656), R, 4680, 1335);
    cboSetABS = Combo(p, "cboSetABS", {"True", "False"}, RI, 4680, 1575);
    Caption(p, "Panel3D14", m(263), L, 5040);
    txtCroseLineYPosi = Box(p, "txtCroseLineYPosi", LI, 5040);
    Caption(p, "Panel3D19", "Line Type", R, 5160, 1335);
    cboLineType = Combo(p, "cboLineType", LineTypeItems(), RI, 5160, 1575);
    // Not editable, so the choice is known by its index alone, and that index is what gets stored.
    cboLineType->setEditable(false);
    Caption(p, "Panel3D16", "Img Height", L, 5640);
    txtImgHeight = Box(p, "txtImgHeight", LI, 5640);
    auto* p18 = Caption(p, "Panel3D18", "Img Position", R, 5640, 1335);
    txtImgTop = Box(p, "txtImgTop", RI, 5640);
    Caption(p, "Panel3D17", "Img Width", L, 6240);
    txtImgWidth = Box(p, "txtImgWidth", LI, 6240);
    txtImgLeft = Box(p, "txtImgLeft", RI, 6240);
    // Hidden as well, yet OK still writes both texts and hands the image position on to the host.
    p18->hide(), txtImgTop->hide(), txtImgLeft->hide();
    Caption(p, "Panel3D20", "Curve Type", L, 6840);
    cboCurveType = Combo(p, "cboCurveType", CurveTypeItems(), LI, 6840, 2292);
    Command3D1 = Button(p, "Command3D1", "OK", 240, 7320, 3375, 495);
    Command3D2 = Button(p, "Command3D2", "CANCEL", 3840, 7320, 3135, 495);
    // Start values for two lists that ReadConfig's texts do not fill. Form_Activate sets the memo
    // list afterwards; the counter error list keeps "False" until SetCounterErrorChoice or the
    // operator changes it.
    cboMemoAD->setEditText("ON");
    cboDispErr->setEditText("False");
    p->hide();

    connect(Command3D1, &QPushButton::clicked, this, &frmVECONFIG::Command3D1_Click);
    connect(Command3D2, &QPushButton::clicked, this, &frmVECONFIG::Command3D2_Click);
    // The activated signal comes from a choice by the operator and not from code that sets the
    // index. Filling the dialog therefore keeps the rows of the stored letter instead of switching
    // to the table for picked ones.
    connect(cboLinearCard, qOverload<int>(&QComboBox::activated), this,
            [this] { cboLinearCard_Click(); });
    connect(cboComp, qOverload<int>(&QComboBox::activated), this, [this] { cboComp_Click(); });
    connect(cmd3dCompSet, &QPushButton::clicked, this, &frmVECONFIG::cmd3dCompSet_Click);
    // One handler serves both coordinate tables; the axis letter passed here later decides which
    // file is saved.
    connect(cmd3DCoordComp, &QPushButton::clicked, this, [this] { cmd3DCoordComp_Click('X'); });
    connect(cmd3DCoordCompY, &QPushButton::clicked, this, [this] { cmd3DCoordComp_Click('Y'); });
    connect(cmd3DCoordCompXY, &QPushButton::clicked, this, &frmVECONFIG::cmd3DCoordCompXY_Click);
    connect(cmd3dStriSet, &QPushButton::clicked, this, [this] {
        pnl3dStriSet->move(240 / kTwips, 240 / kTwips);
        pnl3dStriSet->show();
        // Raising is needed because the panel shares its parent with the settings controls and
        // could otherwise lie beneath them.
        pnl3dStriSet->raise();
    });
    // Unlike a choice in a list, textChanged also fires when code sets the text, which is why
    // OffsetChanged needs a guard against calling itself.
    for (QLineEdit* box : {txtXOffset, txtYOffset, txtZOffset})
        connect(box, &QLineEdit::textChanged, this, [this, box] { OffsetChanged(box); });
}

void frmVECONFIG::BuildRecordLayoutPanel() {
    // The panel is a child of pnlConfig, so it disappears with the settings when the dialog is
    // locked.
    auto* p = pnl3dStriSet = Overlay(pnlConfig, "pnl3dStriSet", 240, 240, 5175, 4335);
    auto label = [&](const char* name, int16_t msg, int left, int top) {
        auto* l = new QLabel(Q(host_.Msg(msg)), p);
        l->setObjectName(name);
        Place(l, left, top, 1335, 375);
    };
    label("Label1", 661, 240, 240);
    txtComInStriLeng = Box(p, "txtComInStriLeng", 1680, 120, 852);
    label("Label8", 665, 1560, 840);
    label("Label3", 666, 3120, 840);
    label("Label2", 662, 240, 1400);
    txtXStPosi = Box(p, "txtXStPosi", 1680, 1400, 852);
    txtXLeng = Box(p, "txtXLeng", 3240, 1440, 852);
    label("Label5", 663, 240, 2200);
    txtYStPosi = Box(p, "txtYStPosi", 1680, 2200, 852);
    txtYLeng = Box(p, "txtYLeng", 3240, 2200, 852);
    label("Label4", 664, 240, 2900);
    txtZStPosi = Box(p, "txtZStPosi", 1680, 2900, 852);
    txtZLeng = Box(p, "txtZLeng", 3240, 2900, 852);
    cmd3dStriSetOK = Button(p, "cmd3dStriSetOK", "OK", 240, 3720, 1935, 420);
    cmd3dStriSetQuit = Button(p, "cmd3dStriSetQuit", "Quit", 2520, 3720, 2055, 420);
    connect(cmd3dStriSetOK, &QPushButton::clicked, this, &frmVECONFIG::cmd3dStriSetOK_Click);
    // Quit only hides the panel. What was typed stays in the boxes and is neither checked nor
    // stored.
    connect(cmd3dStriSetQuit, &QPushButton::clicked, p, &QWidget::hide);
    p->hide();
}

void frmVECONFIG::BuildCompEditor() {
    auto* p = pnl3dComp = Overlay(pnlConfig, "pnl3dComp", 0, 0, 7095, 5175);
    grdComp = platform::forms::Named<QTableWidget>("grdComp", p);
    // Cells cannot be edited in place. Typing goes through eventFilter into mskComp instead, so
    // that CellEntered can check a value before it reaches the grid.
    grdComp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdComp->horizontalHeader()->hide();
    // Row 0 is the table's own heading row; the table rows count from 1.
    grdComp->verticalHeader()->hide();
    grdComp->installEventFilter(this);
    Place(grdComp, 120, 120, 6855, 4215);
    mskComp = Box(p, "mskComp", 4680, 4560, 1935);
    // With the filter, Enter and Escape in the entry box end the entry instead of reaching the
    // dialog.
    mskComp->installEventFilter(this);
    mskComp->hide();
    cmd3dCompOK = Button(p, "cmd3dCompOK", "OK", 240, 4560, 1935, 375);
    cmd3dCompQuit = Button(p, "cmd3dCompQuit", "Quit", 2400, 4560, 2055, 375);
    connect(cmd3dCompOK, &QPushButton::clicked, this, &frmVECONFIG::cmd3dCompOK_Click);
    connect(cmd3dCompQuit, &QPushButton::clicked, this, &frmVECONFIG::cmd3dCompQuit_Click);
    p->hide();
}

// Opening the dialog does not read this choice from the file, so whoever holds the present state
// sets it here.
void frmVECONFIG::SetCounterErrorChoice(bool on) {
    cboDispErr->setEditText(on ? "True" : "False");
}

void frmVECONFIG::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every showing fills the dialog again and locks it; a box or window of
    // the dialog's own that takes the focus for a moment does not.
    Form_Activate();
}

// Pairs each box with the text it stands for. Texts and ShowTexts both walk this table, so one new
// row is enough to have a box read and filled.
std::vector<frmVECONFIG::TextField<QLineEdit>> frmVECONFIG::TextBoxes() const {
    return {{txtXOffset, &ConfigTexts::xOffset},
            {txtYOffset, &ConfigTexts::yOffset},
            {txtZOffset, &ConfigTexts::zOffset},
            {txtCroseLineXPosi, &ConfigTexts::crossX},
            {txtCroseLineYPosi, &ConfigTexts::crossY},
            {txtORGProbeDimeter, &ConfigTexts::probeDiameter},
            {txtImgTop, &ConfigTexts::imgTop},
            {txtImgLeft, &ConfigTexts::imgLeft},
            {txtImgHeight, &ConfigTexts::imgHeight},
            {txtImgWidth, &ConfigTexts::imgWidth}};
}

// The same pairing for the editable lists. Port, counter error, memo and line type are missing
// here because they need handling of their own in Texts and ShowTexts.
std::vector<frmVECONFIG::TextField<QComboBox>> frmVECONFIG::TextLists() const {
    return {{cboXADDRESS, &ConfigTexts::xAddress},   {cboYADDRESS, &ConfigTexts::yAddress},
            {cboZADDRESS, &ConfigTexts::zAddress},   {cboLinearCard, &ConfigTexts::linearCard},
            {cboAutoDummy, &ConfigTexts::autoDummy}, {cboB_Type_ADDRESS, &ConfigTexts::cardAddress},
            {cboBaudRate, &ConfigTexts::baudRate},   {cboCoordType, &ConfigTexts::coordType},
            {cboSetABS, &ConfigTexts::setAbs},       {cboCurveType, &ConfigTexts::curveType}};
}

// Collects what the boxes show, hidden ones included, without any check; ConvertConfig judges the
// result.
ConfigTexts frmVECONFIG::Texts() const {
    ConfigTexts t;
    for (const auto& [box, text] : TextBoxes())
        t.*text = S(box->text());
    for (const auto& [list, text] : TextLists())
        t.*text = S(list->currentText());
    t.dispErr = S(cboDispErr->currentText());
    t.port = S(cboComPortNo->currentText());
    t.memoAD = S(cboMemoAD->currentText());
    t.lineTypeIndex = cboLineType->currentIndex();
    return t;
}

void frmVECONFIG::ShowTexts(const ConfigTexts& t) {
    for (const auto& [box, text] : TextBoxes())
        box->setText(Q(t.*text));
    for (const auto& [list, text] : TextLists())
        SetText(list, t.*text);
    // The counter error and memo lists are set apart; the port list keeps its
    // choice when the file names no port of it.
    if (!t.port.empty()) SetText(cboComPortNo, t.port);
    cboLineType->setCurrentIndex(t.lineTypeIndex);
}

void frmVECONFIG::Form_Activate() {
    counters::CounterContext& ctx = host_.Counters();
    // Starting from the present texts keeps those ReadConfig does not fill, such as the counter
    // error choice.
    ConfigTexts t = Texts();
    t.port.clear(); // kept when the file names no port of the list
    const ReadState s = ReadConfig(t, ctx.iniFile, host_.DecimalMark());
    ShowTexts(t);
    // The memo switch shows the value in force, so that OK keeps it.
    SetText(cboMemoAD, s.adMemo ? "ON" : "OFF");
    const auto& rec = ctx.cs.ConfigRecordTexts;
    QLineEdit* recBoxes[7] = {txtComInStriLeng, txtXStPosi, txtYStPosi, txtZStPosi,
                              txtXLeng,         txtYLeng,   txtZLeng};
    for (int i = 0; i < 7; ++i)
        if (!rec[i].empty()) recBoxes[i]->setText(Q(rec[i]));
    // The table for the stored letter is used here, while a pick in the list goes by the other
    // one.
    ShowLetterRows(RowsForStoredLetter(t.linearCard));
    // From here on the dialog is locked: the settings and both panels are hidden, and the code
    // entry is emptied and given the focus. This happens at each showing, even after the right
    // code was entered before.
    pnlConfig->hide();
    pnl3dComp->hide();
    pnl3dStriSet->hide();
    pnlPassword->show();
    txtPassword->show();
    cmdPasswordCancel->show();
    txtPassword->clear();
    txtPassword->setFocus();
    adMemo_ = s.adMemo;
    compType_ = s.compType;
    // The count is tested because type '4' has an entry only when it was offered at construction.
    // For a type outside the list, the choice and the buttons stay as they were.
    if (compType_ >= '1' && compType_ <= '4' && compType_ - '1' < cboComp->count()) {
        cboComp->setCurrentIndex(compType_ - '1');
        // Setting the index by code does not send the activated signal, so the view has to be
        // switched explicitly.
        ShowCompView(compType_);
    }
}

void frmVECONFIG::EnterAccessCode() {
    const std::string entry = S(txtPassword->text());
    const std::string& ini = host_.Counters().iniFile;
    const bool full = shell::AccessCodeMatches(entry, shell::AccessKey::Low, ini);
    // The second code is tried only when the first does not match, so an entry fitting both counts
    // as full access.
    const bool reduced = !full && shell::AccessCodeMatches(entry, shell::AccessKey::Code, ini);
    // The box is emptied before the outcome is looked at, so the entry does not stay behind the
    // message or in the hidden dialog.
    txtPassword->clear();
    if (!full && !reduced) {
        host_.Prompt().MsgBox(host_.Msg(361), platform::vbInformation, host_.Counters().appTitle);
        // A wrong code closes the dialog; another attempt starts with a new showing.
        hide();
        return;
    }
    // The second code opens the settings without the letter list. The hidden list keeps its text,
    // so OK still writes the stored letter back.
    Panel3D7->setVisible(full);
    cboLinearCard->setVisible(full);
    pnlConfig->show();
    txtPassword->hide();
    pnlPassword->hide();
    cmdPasswordCancel->hide();
}

// Switches the rows in groups. The casts give the list elements one common type, which the loop
// over a braced list requires.
void frmVECONFIG::ShowLetterRows(const LetterRows& r) {
    for (QWidget* w : {static_cast<QWidget*>(Panel3D1), static_cast<QWidget*>(cboXADDRESS),
                       static_cast<QWidget*>(Panel3D10), static_cast<QWidget*>(cboYADDRESS),
                       static_cast<QWidget*>(Panel3D11), static_cast<QWidget*>(cboZADDRESS)})
        w->setVisible(r.addresses);
    Panel3D8->setVisible(r.cardAddress);
    cboB_Type_ADDRESS->setVisible(r.cardAddress);
    Panel3D9->setVisible(r.cardAddress);
    cboDispErr->setVisible(r.cardAddress);
    for (QWidget* w : {static_cast<QWidget*>(pnl3dComPortNo), static_cast<QWidget*>(cboComPortNo),
                       static_cast<QWidget*>(pnlBaudRate), static_cast<QWidget*>(cboBaudRate)})
        w->setVisible(r.serial);
    cmd3dStriSet->setVisible(r.recordLayout);
}

// A pick changes the visible rows only; the letter in use stays the same until the main OK.
void frmVECONFIG::cboLinearCard_Click() {
    ShowLetterRows(RowsForPickedLetter(S(cboLinearCard->currentText())));
}

void frmVECONFIG::ShowCompView(char type) {
    // Any other character, such as the blank for an empty entry, leaves both the view and
    // compType_ alone.
    if (type < '1' || type > '4') return;
    // This is more than a display matter: the main OK stores compType_, and the table editor saves
    // by it.
    compType_ = type;
    const bool factors = type == '1';
    for (QWidget* w : {static_cast<QWidget*>(Panel3D2), static_cast<QWidget*>(Panel3D3),
                       static_cast<QWidget*>(Panel3D4), static_cast<QWidget*>(txtXOffset),
                       static_cast<QWidget*>(txtYOffset), static_cast<QWidget*>(txtZOffset)})
        w->setVisible(factors);
    cmd3dCompSet->setVisible(type == '2');
    cmd3DCoordComp->setVisible(type == '3');
    cmd3DCoordCompY->setVisible(type == '3');
    cmd3DCoordCompXY->setVisible(type == '4');
}

void frmVECONFIG::cboComp_Click() {
    const int i = cboComp->currentIndex();
    // Index 0 stands for '1' and index 3 for '4'; -1, no choice, is passed over.
    if (i >= 0 && i <= 3) ShowCompView(static_cast<char>('1' + i));
}

void frmVECONFIG::OffsetChanged(QLineEdit* box) {
    // On the motorised stage a factor must not reverse its axis.
    if (checkingOffset_ || host_.Counters().cs.LinearCard != "O") return;
    const std::string text = DecimalMarkText(S(box->text()), '.');
    // A factor beyond a float is left for the OK's check to refuse.
    const auto checked = b::ValChecked(text, b::kFloatRange);
    if (!checked) return;
    const double v = *checked;
    if (!(v < 0)) return;
    host_.Prompt().MsgBox(host_.Msg(1409),
                          platform::vbOKCancel | platform::vbExclamation |
                              platform::vbDefaultButton2,
                          "Operate Error");
    // The setText below fires textChanged and would enter this method again, so the flag makes
    // that inner call return at once. The factor goes back without its sign: -1.5 becomes 1.5,
    // written with the host's decimal mark.
    checkingOffset_ = true;
    box->setText(Q(b::CStr(static_cast<float>(std::fabs(v)), host_.DecimalMark())));
    checkingOffset_ = false;
}

void frmVECONFIG::Command3D1_Click() {
    counters::CounterContext& ctx = host_.Counters();
    counters::CounterState& cs = ctx.cs;
    const char mark = host_.DecimalMark();
    ConfigTexts t = Texts();
    // These four texts are written to the file as they stand, so they take the decimal mark first;
    // the boxes receive the same texts once everything has converted.
    for (std::string* f : {&t.xOffset, &t.yOffset, &t.zOffset, &t.probeDiameter})
        *f = DecimalMarkText(*f, mark);
    std::vector<int16_t> failed;
    const std::optional<ConfigValues> v = ConvertConfig(t, mark, failed);
    if (!v) {
        // Nothing is stored until every box converts.
        std::string names;
        for (int16_t caption : failed)
            names += "\r\n" + host_.Msg(caption);
        host_.Prompt().MsgBox(host_.Msg(1664) + names, platform::vbExclamation, ctx.appTitle);
        return;
    }
    txtXOffset->setText(Q(t.xOffset));
    txtYOffset->setText(Q(t.yOffset));
    txtZOffset->setText(Q(t.zOffset));
    txtORGProbeDimeter->setText(Q(t.probeDiameter));
    // Polling rests while the file, the counter state and the interface change. The state found
    // here is restored at the end, so polling that was off stays off. The return for failed boxes
    // lies before this point and needs no restoring.
    const bool polling = host_.PollingOn();
    host_.SetPolling(false);
    // Both stored values must be read before WriteConfig replaces them. Read later, they would
    // equal the new ones and a changed port or baud rate would go unnoticed.
    const std::string storedBaud =
        platform::profile::GetPrivateProfileString("SYSTEM", "BaudRate", "9600", 10, ctx.iniFile);
    const std::string storedPort =
        platform::profile::GetPrivateProfileString("SYSTEM", "PortNo", "2", 3, ctx.iniFile);
    // A curve text outside the list gives no value; the type the dialog holds is then used for the
    // file as well.
    int16_t curveType = v->curveType ? *v->curveType : curveType_;
    WriteConfig(t, *v, compType_, curveType, ctx.iniFile);
    if (curveType > 2) curveType %= 2;
    curveType_ = curveType;

    host_.PlaceImageWindow(v->imgTop, v->imgLeft, v->imgHeight, v->imgWidth);
    cs.XAxisAddress = v->xAddress, cs.YAxisAddress = v->yAddress, cs.ZAxisAddress = v->zAddress;
    // Factors are typed and stored in millimetres; in memory they follow the
    // display unit (not on the motorised stage).
    const bool inch = host_.InchShown() && v->linearCard != "O";
    // An entry of 25.4 becomes 1 in memory while inches are shown; the file keeps 25.4. With
    // millimetres or the letter "O" the factor is taken over unchanged.
    const float k = inch ? static_cast<float>(1 / 25.4) : 1.0f;
    cs.Xoffset = v->xOffset * k, cs.Yoffset = v->yOffset * k, cs.Zoffset = v->zOffset * k;
    host_.MoveCrossPoint(v->crossX, v->crossY);
    // This has to run before the next statement, because it compares the chosen letter with the
    // one still in use.
    const bool reSetup =
        NeedsReSetup(cs.LinearCard, v->linearCard, storedBaud, storedPort, t.baudRate, v->port);
    // Memory holds the first character only, while the file and the comparison above take the
    // whole text of the box.
    cs.LinearCard = v->linearCard.substr(0, 1);
    ctx.ks.LinearCard = cs.LinearCard;
    // There is a value only for "B" and "N", and only that letter's address is replaced; the other
    // keeps what it had.
    if (v->cardAddress)
        (v->linearCard == "N" ? cs.N_Type_ADDRESS : cs.B_Type_ADDRESS) = *v->cardAddress;
    cs.DispLinearErr = v->dispErr;
    // The interface is set up after the addresses and the letter have been updated, so it finds
    // the new values. Without a change of letter, port or baud rate the open connection is left
    // alone.
    if (reSetup) {
        counters::RestartRecordWatch(cs);
        host_.ReSetupInterface();
    }
    cs.CompType = compType_;
    DisplaySwitches sw;
    sw.autoDummy = v->autoDummy;
    sw.probeDiameter = v->probeDiameter;
    // A memo text other than "ON" or "OFF" leaves the earlier switch in force.
    if (v->adMemo) adMemo_ = *v->adMemo;
    sw.adMemo = adMemo_;
    sw.setAbs = v->setAbs;
    sw.curveType = curveType_;
    host_.ApplySwitches(sw);
    host_.AfterConfig();
    host_.SetPolling(polling);
    hide();
}

// Nothing is written, and the next showing reads the file again. A record layout or a table
// already saved with its own OK stays saved.
void frmVECONFIG::Command3D2_Click() {
    hide();
}

// --- serial record layout ----------------------------------------------------

void frmVECONFIG::cmd3dStriSetOK_Click() {
    counters::CounterState& cs = host_.Counters().cs;
    // Boxes, keys and values run in the same order: three start columns, three lengths, then the
    // length of the whole record. The checks and assignments below rely on these positions.
    QLineEdit* boxes[7] = {txtXStPosi, txtYStPosi, txtZStPosi,      txtXLeng,
                           txtYLeng,   txtZLeng,   txtComInStriLeng};
    const char* keys[7] = {"XStPosi", "YStPosi", "ZStPosi",      "XLeng",
                           "YLeng",   "ZLeng",   "ComInStriLeng"};
    int16_t values[7] = {};
    for (int i = 0; i < 7; ++i) {
        // A column or length is a whole count 0..32767; anything else is -1,
        // which the checks below refuse.
        const auto v = b::ValChecked(S(boxes[i]->text()));
        values[i] = v ? b::CheckedInt16(*v, {0, 32767}).value_or(-1) : -1;
    }
    // Every field must lie inside the record: a start column from 1 and its
    // last column within the record's length.
    for (int a = 0; a < 3; ++a) {
        const int st = values[a], len = values[3 + a], rec = values[6];
        // A start of 5 with a length of 8 ends in column 12: a record of 12 characters takes it,
        // one of 11 does not. The -1 of an unreadable entry fails the tests for less than 1.
        if (st < 1 || len < 1 || rec < 1 || st + len - 1 > rec) {
            // Messages 662, 663 and 664 are the X, Y and Z captions of this panel, so the text
            // names the first axis that fails.
            host_.Prompt().MsgBox(host_.Msg(1665) + "\r\n" +
                                      host_.Msg(static_cast<int16_t>(662 + a)),
                                  platform::vbExclamation, host_.Counters().appTitle);
            return;
        }
    }
    bool stored = true;
    // The write stands before "&& stored", so all seven keys are tried even when one of them
    // fails.
    for (int i = 0; i < 7; ++i)
        stored = platform::profile::WritePrivateProfileString(
                     "SYSTEM", keys[i], S(boxes[i]->text()), host_.Counters().iniFile) &&
                 stored;
    // A layout that could not be stored was told; the box keeps reading with
    // the one in force and the panel stays open.
    if (!stored) return;
    // Memory follows only after the whole layout has been stored.
    cs.XStPosi = values[0], cs.YStPosi = values[1], cs.ZStPosi = values[2];
    cs.XLeng = values[3], cs.YLeng = values[4], cs.ZLeng = values[5];
    cs.ComInStriLeng = values[6];
    for (int i = 0; i < 7; ++i)
        cs.ConfigRecordTexts[i] = S(boxes[i]->text());
    counters::RestartRecordWatch(cs); // a new layout: the box's records are judged afresh
    host_.ReSetupInterface();
    pnl3dStriSet->hide();
}

// --- compensation tables ---------------------------------------------------

namespace {

// Lets the table loaders fill the grid without knowing Qt: they hand over sizes and cell texts
// through the CompGridSink interface.
class GridSink : public counters::CompGridSink {
public:
    // Holds a reference, so the sink must not outlive its grid; both users create it as a local
    // object for one load.
    explicit GridSink(QTableWidget& g) : g_(g) {}
    void SetRows(int rows) override { g_.setRowCount(rows); }
    void SetCols(int cols) override { g_.setColumnCount(cols); }
    void SetCell(int row, int col, const std::string& text) override {
        // A cell beyond the present size is dropped, so rows and columns have to be set before the
        // cells arrive. The grid takes ownership of the new item.
        if (row < g_.rowCount() && col < g_.columnCount())
            g_.setItem(row, col, new QTableWidgetItem(Q(text)));
    }

private:
    QTableWidget& g_;
};

} // namespace

// The row count comes from `g`, but the column count is the caller's to set first, and cells
// beyond it are left out. Empty texts get no item, which GridCells reads back as an empty text.
void frmVECONFIG::ShowGrid(const CompGrid& g) {
    grdComp->clearContents();
    grdComp->setRowCount(static_cast<int>(g.size()));
    for (int r = 0; r < static_cast<int>(g.size()); ++r)
        for (int c = 0; c < static_cast<int>(g[r].size()) && c < grdComp->columnCount(); ++c)
            if (!g[r][c].empty()) grdComp->setItem(r, c, new QTableWidgetItem(Q(g[r][c])));
}

// Gives a full rectangle of texts, heading row included, so the row numbers of the grid and of the
// copy agree. A cell without an item becomes an empty text.
CompGrid frmVECONFIG::GridCells() const {
    CompGrid g(grdComp->rowCount(), std::vector<std::string>(grdComp->columnCount()));
    for (int r = 0; r < grdComp->rowCount(); ++r)
        for (int c = 0; c < grdComp->columnCount(); ++c)
            if (const QTableWidgetItem* i = grdComp->item(r, c)) g[r][c] = S(i->text());
    return g;
}

void frmVECONFIG::cmd3dCompSet_Click() {
    compCols_ = 6;
    grdComp->clearContents();
    // One heading row and 99 table rows.
    grdComp->setRowCount(100);
    grdComp->setColumnCount(6);
    // Messages 818 to 823 are the six column headings.
    for (int k = 0; k < 6; ++k)
        grdComp->setItem(0, k, new QTableWidgetItem(Q(host_.Msg(static_cast<int16_t>(818 + k)))));
    GridSink sink(*grdComp);
    counters::LoadCompSet(host_.Counters(), &sink);
    mskComp->hide();
    pnl3dComp->show();
    pnl3dComp->raise();
    grdComp->setCurrentCell(1, 0);
    grdComp->setFocus();
}

void frmVECONFIG::cmd3DCoordComp_Click(char axis) {
    counters::CounterContext& ctx = host_.Counters();
    // The width comes from the file at each opening. It is kept in compCols_ because the save
    // needs the same count.
    compCols_ = CompSetColsOf(
        platform::profile::GetPrivateProfileString("SYSTEM", "CompSetCols", "7", 256, ctx.iniFile));
    grdComp->clearContents();
    grdComp->setRowCount(100);
    grdComp->setColumnCount(compCols_);
    // Kept for the OK button, which has no other way to tell the X table from the Y table.
    coordAxis_ = axis;
    GridSink sink(*grdComp);
    // Number 2 is the X table and 3 the Y table. When the loader reports no success, the axis
    // letter is put at the start of the first table row.
    if (!counters::LoadCompTable(ctx, axis == 'X' ? 2 : 3, &sink))
        grdComp->setItem(1, 0, new QTableWidgetItem(QString(QChar(axis))));
    pnl3dComp->show();
    pnl3dComp->raise();
    mskComp->clear();
    mskComp->show();
    // Entry begins in column 1, beside the cell that takes the axis letter.
    grdComp->setCurrentCell(1, 1);
    grdComp->setFocus();
}

void frmVECONFIG::cmd3DCoordCompXY_Click() {
    grdComp->clearContents();
    // The columns must be set first, since ShowGrid cuts its rows to the present column count.
    grdComp->setColumnCount(7);
    ShowGrid(KorrGridView(host_.Counters().comp));
    // This table is for viewing: the entry box is hidden here, and eventFilter swallows typing
    // while the type is '4'.
    mskComp->hide();
    pnl3dComp->show();
    pnl3dComp->raise();
}

// Closes the editor without saving. Edits live only in the grid, which is filled anew when a table
// is opened again.
void frmVECONFIG::cmd3dCompQuit_Click() {
    mskComp->hide();
    pnl3dComp->hide();
}

void frmVECONFIG::cmd3dCompOK_Click() {
    counters::CounterContext& ctx = host_.Counters();
    std::string error;
    CompRefusal refused;
    // The whole grid goes over as text, and the save does its own checks. On failure a fault row
    // above 0 means the contents were refused, and the report names file, place and value;
    // otherwise `error` carries the system's reason for a failed write.
    if (!SaveCompTable(ctx.comp, compType_, coordAxis_, compCols_, GridCells(), error, &refused)) {
        // The file and the table in use stay as they were; the edits stay
        // in the editor.
        if (refused.fault.row > 0)
            counters::ReportTableFault(ctx, refused.file.c_str(), refused.fault, refused.value);
        else
            host_.Prompt().MsgBox("ERROR CODE IS 75\r\n\"" + error + "\"", platform::vbOKOnly,
                                  ctx.appTitle);
        return;
    }
    mskComp->hide();
    pnl3dComp->hide();
}

// Takes the text of the entry box into the current cell. A refusal for size or order keeps the box
// open for another try; the other ways out close it and give the focus back to the grid.
void frmVECONFIG::CellEntered() {
    const std::string text = b::Trim(S(mskComp->text()));
    const auto n = CellNumber(text);
    auto close = [this] {
        mskComp->clear();
        mskComp->hide();
        grdComp->setFocus();
    };
    // Text that is no number is dropped without a message, and the cell keeps its old content.
    if (!n) return close();
    const int row = grdComp->currentRow(), col = grdComp->currentColumn();
    // Row 0 holds the headings, and a grid without a current cell reports -1; neither may be
    // overwritten.
    if (row < 1 || col < 0) return close();
    std::string refusalText;
    // The column width is tested before the order, so one entry brings up at most one message.
    if (!FitsField(*n)) {
        refusalText = host_.Msg(1666);
    } else if (OrderRefused(compType_, GridCells(), row, col, CheckNumber(text))) {
        refusalText = "Please input in the increasing order.";
    }
    if (!refusalText.empty()) {
        host_.Prompt().MsgBox(refusalText, platform::vbOKOnly, "");
        mskComp->clear();
        mskComp->setFocus();
        return;
    }
    // The cell receives the trimmed text as typed; the fixed-width form belongs to the file and is
    // not shown here.
    grdComp->setItem(row, col, new QTableWidgetItem(Q(text)));
    close();
}

// Sees the key presses of the code box, the grid and the entry box before they do. Returning true
// ends the key there, while false lets the watched control handle it.
bool frmVECONFIG::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == txtPassword && enter) {
        // Enter is the code's end, never a button of the dialog.
        EnterAccessCode();
        return true;
    }
    if (watched == mskComp) {
        if (enter) {
            CellEntered();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // The entry is dropped; the dialog stays.
            mskComp->clear();
            mskComp->hide();
            grdComp->setFocus();
            return true;
        }
        // Other keys are ordinary typing and go on to the entry box itself.
        return false;
    }
    if (watched == grdComp) {
        if (compType_ == '4') {
            mskComp->hide();
            // Keys that yield a character are swallowed, as is Delete, so the view cannot be
            // changed. Arrow and paging keys yield none and still move through the grid.
            return key->key() == Qt::Key_Delete || !key->text().isEmpty();
        }
        if (key->key() == Qt::Key_Delete) {
            // Delete empties a table cell but spares the headings. No order check runs here, so a
            // gap is judged when the table is saved.
            if (grdComp->currentRow() >= 1)
                grdComp->setItem(grdComp->currentRow(), grdComp->currentColumn(),
                                 new QTableWidgetItem());
            return true;
        }
        // Enter does nothing in the grid and is stopped here, so it cannot travel on to the
        // dialog.
        if (enter) return true;
        const QString typed = key->text();
        // The first printable key opens the entry box and becomes its first character. Typing 12.5
        // on a cell opens the box with "1", and the rest follows there. Keys such as Tab carry an
        // unprintable character and pass through.
        if (!typed.isEmpty() && typed[0].isPrint()) {
            mskComp->show();
            mskComp->setFocus();
            mskComp->setText(typed);
            // The cursor is put behind the first character with nothing selected, so the next key
            // adds to it instead of replacing it.
            mskComp->deselect();
            mskComp->setCursorPosition(typed.size());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace config
