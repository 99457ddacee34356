/*
 * Dialog that turns a probe head to an A/B orientation and keeps the table of probe positions. A
 * choice in the lists, the number box or the grid is matched to a table row and sent through
 * PH10U, which locks the window until PollHead, run by a timer, gets the answer and passes on the
 * row's offsets. ComboSyncMode and GridRowChosen tell the handlers where a change came from, and
 * filling_ mutes the grid's signals during a rebuild. Form_Load has to run first, since it reads
 * the settings and opens the table.
 */
#include "lights/frmPHD10.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <ctime>

namespace lights {

namespace b = platform::basic;
namespace ph = lights::probehead;

namespace {
// Messages of the head window.
constexpr int kMsgProbe = 117;
constexpr int kMsgFailed = 1388;
constexpr int kMsgNoRow = 1560;
constexpr int kMsgDelete = 937;
constexpr int kMsgHeadSilent = 1755;
constexpr int kMsgHeadRefused = 1756;
constexpr int kMsgHeadNoPort = 1757;
constexpr int kMsgTableRefused = 1758;
constexpr int kMsgNotCalibrated = 1759;
constexpr int kMsgProbeNoNumber = 1760;
constexpr int kMsgProbeNoTaken = 1761;
constexpr int kMsgNotNumber = 1763;
constexpr int kMsgSettingsRefused = 1764;
// Any angle a list text may be read as; the grid itself takes 7.5-degree steps.
constexpr b::NumberRange kAnyAngle{-1e6, 1e6};

enum Column { colNo, colA, colB, colD, colDate, colTime, colRemark, kColumns };

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// Only builds the controls and connects them; settings, table and port are left to Form_Load. The
// hooks are moved into hooks_ before head_ is built from them, so the clock has to be read from
// the member and not from the parameter.
frmPHD10::frmPHD10(HeadHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)),
      head_(hooks_.clock ? hooks_.clock : [] { return 0.0; }) {
    setObjectName("frmPHD10");
    setWindowTitle("PH-10");
    head_.service = hooks_.service;
    if (!hooks_.device.empty()) head_.comPC.SetDeviceOverride(hooks_.device);
    head_.comPC.SetIniFile(hooks_.iniFile);

    auto* outer = new QVBoxLayout(this);
    mainFrame = platform::forms::Named<QFrame>("mainFrame", this);
    outer->addWidget(mainFrame);
    auto* top = new QVBoxLayout(mainFrame);

    auto* deliver = new QGroupBox("Deliver Angle", mainFrame);
    auto* grid = new QGridLayout(deliver);
    const char* names[2] = {"comboSetting5", "comboSetting6"};
    const char* captions[2] = {"A", "B"};
    for (int i = 0; i < 2; ++i) {
        auto* c = platform::forms::Named<QComboBox>(names[i], deliver);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(90);
        comboSetting[static_cast<size_t>(i)] = c;
        grid->addWidget(new QLabel(captions[i], deliver), 0, i * 2);
        grid->addWidget(c, 0, i * 2 + 1);
        // activated and textEdited come only from the operator's own choice or typing, not from
        // text set by code, so SetListText cannot send the head anywhere through these
        // connections.
        connect(c, &QComboBox::activated, this, [this, i](int) { comboSetting_Click(i); });
        connect(c->lineEdit(), &QLineEdit::textEdited, this,
                [this, i](const QString&) { comboSetting_Change(i); });
    }
    grid->addWidget(new QLabel("NO", deliver), 0, 4);
    txtNo = platform::forms::Named<QLineEdit>("txtNo", deliver);
    txtNo->setMaximumWidth(70);
    txtNo->installEventFilter(this);
    grid->addWidget(txtNo, 0, 5);
    connect(txtNo, &QLineEdit::returnPressed, this, [this] { txtNo_Enter(); });
    // The orientation the measuring window shows: probe number, A and B.
    const char* shown[3] = {"1", "0.0", "-180.0"};
    const char* shownCaption[3] = {"No.", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        lblPHD10[static_cast<size_t>(i)] =
            platform::forms::Named<QLabel>(QString("lblPHD10_%1").arg(i), shown[i], deliver);
        grid->addWidget(new QLabel(shownCaption[i], deliver), 1, i * 2);
        grid->addWidget(lblPHD10[static_cast<size_t>(i)], 1, i * 2 + 1);
    }
    top->addWidget(deliver);

    auto* list = new QGroupBox("Probe  List ", mainFrame);
    auto* listLayout = new QVBoxLayout(list);
    TDBGrid3 = platform::forms::Named<QTableWidget>("TDBGrid3", 0, kColumns, list);
    TDBGrid3->setHorizontalHeaderLabels(
        {"No.", "Angle A", "Angle B", "D", "Date", "Time", "Remark"});
    TDBGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    TDBGrid3->verticalHeader()->hide();
    TDBGrid3->setMinimumSize(560, 240);
    // An item view receives its mouse presses on the viewport, so a filter on the grid itself
    // would miss them.
    TDBGrid3->viewport()->installEventFilter(this);
    listLayout->addWidget(TDBGrid3);
    top->addWidget(list);
    connect(TDBGrid3, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // The signal also comes when only the column changes; comparing the rows keeps a
                // sideways move within one row from turning the head.
                if (row != previous && !filling_) GridRowChange();
            });
    connect(TDBGrid3, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!filling_) GridEdited(row, column);
    });
    connect(TDBGrid3->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { HeaderClick(column); });

    auto* buttons = new QHBoxLayout;
    // A button of the row that runs `click`; Enter presses none of them.
    auto button = [this](const char* name, const char* caption, void (frmPHD10::*click)()) {
        auto* b = platform::forms::PlainButton(name, caption, mainFrame);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    cmdOK = button("cmdOK", "&OK", &frmPHD10::cmdOK_Click);
    cmdClear = button("cmdClear", "&Clear", &frmPHD10::cmdClear_Click);
    cmdClrAll = button("cmdClrAll", "Clear &All", &frmPHD10::cmdClrAll_Click);
    cmdProbe = button("cmdProbe", "Probe", &frmPHD10::cmdProbe_Click);
    for (QPushButton* p : {cmdProbe, cmdClear, cmdClrAll, cmdOK})
        buttons->addWidget(p);
    top->addLayout(buttons);
    statusLine = platform::forms::Named<QLabel>("statusLine", this);
    statusLine->setWordWrap(true);
    outer->addWidget(statusLine);

    // The head's replies arrive while the window is shown or hidden.
    poll_ = new QTimer(this);
    // Twenty polls a second once it runs; it is started in Form_Load, and only with ProbeType 1.
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] { PollHead(); });
}

// The wait cursor belongs to the whole application, so a window destroyed in the middle of a turn
// must give it back. The frame SetBusy touches still exists here, because the base class deletes
// the child widgets after this body.
frmPHD10::~frmPHD10() {
    SetBusy(false);
    head_.Close();
}

std::string frmPHD10::Msg(int n) const {
    return hooks_.msg ? hooks_.msg(n) : std::string();
}

// An empty title is replaced by the application's title; without a prompt hook the message is
// dropped.
void frmPHD10::Box(const std::string& text, int style, const std::string& title) {
    if (hooks_.prompt) hooks_.prompt->MsgBox(text, style, title.empty() ? hooks_.appTitle : title);
}

void frmPHD10::Form_Load() {
    // Mode 3 lets a change in the lists search the table; with any other value comboSetting_Change
    // returns at once.
    ComboSyncMode = 3;
    settings_ = ph::ReadProbeSettings(hooks_.iniFile);
    if (!settings_.refused.empty()) {
        std::string all;
        for (const std::string& r : settings_.refused)
            all += (all.empty() ? "" : ", ") + r;
        Box(Msg(kMsgSettingsRefused) + all, platform::vbExclamation);
    }
    if (settings_.ProbeType == 1) {
        for (int i = 0; i < 2; ++i) {
            QComboBox* c = comboSetting[static_cast<size_t>(i)];
            c->clear();
            for (const std::string& t : i == 0 ? ph::AngleListA() : ph::AngleListB())
                c->addItem(Q(t));
            // Adding the first entry to an empty list makes it current, so the choice is taken
            // back: no angle is shown before the operator or the head gives one.
            c->setCurrentIndex(-1);
            c->setEditText("");
        }
        // The greeting needs an open port. A failure is told and the load goes on, so the table
        // can still be used without the head.
        if (head_.SetComPC(settings_.PH10PortNo, settings_.PH10Baud, "N", 8, 1))
            head_.Greet();
        else
            Box(Msg(kMsgFailed) + " " + head_.LastError(), platform::vbOKOnly);
        poll_->start();
    }
    cmdProbe->setText(Q(Msg(kMsgProbe)));
    try {
        // A missing table is made at once, silently: its message says no
        // more than "OK", and a box with nothing to tell would stop every
        // start on a new machine.
        table_ = std::make_unique<ph::PositionTable>(hooks_.tableFile);
    } catch (const std::exception& e) {
        // A null table_ is how the other methods know that there is no usable table; the grid and
        // both clear buttons are disabled by it below.
        table_.reset();
        Box(Msg(kMsgTableRefused) + e.what(), platform::vbExclamation);
    }
    for (QPushButton* p : {cmdClear, cmdClrAll})
        p->setEnabled(table_ != nullptr);
    TDBGrid3->setEnabled(table_ != nullptr);
    order_ = ph::RowOrder::CreateDate;
    FillGrid();
}

// Rebuilds the whole grid from the table in the order of order_. The current cell is lost on the
// way, so callers that need a selection set it again afterwards.
void frmPHD10::FillGrid() {
    // Each setItem sends cellChanged; without this flag that would reach GridEdited, which writes
    // to the table and calls FillGrid again.
    filling_ = true;
    TDBGrid3->clearContents();
    TDBGrid3->setRowCount(0);
    if (table_) {
        std::vector<ph::HeadRow> rows;
        try {
            rows = table_->Rows(order_);
        } catch (const std::exception& e) {
            // A failed read leaves rows empty: the grid stays blank and the status line gives the
            // reason.
            statusLine->setText(Q(e.what()));
        }
        TDBGrid3->setRowCount(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const ph::HeadRow& r = rows[i];
            auto opt = [](const std::optional<double>& v, const char* pattern) {
                return v ? Q(b::Format(*v, pattern)) : QString();
            };
            const QString cells[kColumns] = {r.ProbeNo ? QString::number(*r.ProbeNo) : QString(),
                                             opt(r.Anglea, "##0.0"),
                                             opt(r.Angleb, "##0.0"),
                                             opt(r.d, "0.000"),
                                             Q(r.CreateDate),
                                             Q(r.CreateTime),
                                             Q(r.Remark)};
            for (int c = 0; c < kColumns; ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // Each cell carries its row's id, so a row is found again whatever the sort order,
                // and an edited cell alone is enough to name its record.
                item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(r.rowid));
                TDBGrid3->setItem(static_cast<int>(i), c, item);
            }
        }
    }
    filling_ = false;
}

// Reads the record afresh from the table through the stored id instead of trusting the rounded
// cell texts. A value returned also proves that table_ is set.
std::optional<ph::HeadRow> frmPHD10::CurrentRow() {
    const int row = TDBGrid3->currentRow();
    if (!table_ || row < 0 || !TDBGrid3->item(row, 0)) return std::nullopt;
    return table_->Row(TDBGrid3->item(row, 0)->data(Qt::UserRole).toLongLong());
}

// Making a different row current runs GridRowChange before this returns, and that turns the head
// if GridRowChosen is still set; callers that only want to show a row clear the flag first.
bool frmPHD10::SelectRow(int64_t rowid) {
    for (int r = 0; r < TDBGrid3->rowCount(); ++r) {
        QTableWidgetItem* item = TDBGrid3->item(r, 0);
        if (item && item->data(Qt::UserRole).toLongLong() == rowid) {
            // After a rebuild no cell is current and the column is -1, which would select nothing,
            // so column 0 is used then.
            TDBGrid3->setCurrentCell(r, std::max(0, TDBGrid3->currentColumn()));
            TDBGrid3->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// False covers a missing table, a text that is no angle and a pair without a row alike; callers
// that want to tell the first case apart look at table_ themselves.
bool frmPHD10::Search(const std::string& a, const std::string& bText) {
    if (!table_) return false;
    const auto va = ph::AngleValue(a, true), vb = ph::AngleValue(bText, false);
    if (!va || !vb) return false;
    const auto row = table_->Find(*va, *vb);
    return row && SelectRow(row->rowid);
}

std::string frmPHD10::ListText(int axis) const {
    return comboSetting[static_cast<size_t>(axis)]->currentText().trimmed().toStdString();
}

void frmPHD10::SetListText(int axis, const std::string& text) {
    QComboBox* c = comboSetting[static_cast<size_t>(axis)];
    // An unchanged text ends here, without the change handling below.
    if (c->currentText().toStdString() == text) return;
    {
        // The list's own signals are held back and the change handling is called by hand, so it
        // runs exactly once whether the text is an entry of the list or not.
        const QSignalBlocker quiet(c);
        const int at = c->findText(Q(text));
        if (at >= 0)
            c->setCurrentIndex(at);
        else
            c->setEditText(Q(text));
    }
    comboSetting_Change(axis);
}

// Shows the current row's probe number, but takes the angles from the lists and not from the row.
// Without a current row everything stays as it was.
void frmPHD10::ShowRow() {
    const auto row = CurrentRow();
    if (!row) return;
    const std::string no = row->ProbeNo ? std::to_string(*row->ProbeNo) : "";
    txtNo->setEnabled(!no.empty());
    txtNo->setText(Q(no));
    lblPHD10[0]->setText(Q(no));
    for (int i = 0; i < 2; ++i) {
        // A text AngleValue does not take is read as a plain number in the wider kAnyAngle range,
        // with 0 as the fallback, so the label always gets a number.
        const auto v = ph::AngleValue(ListText(i), i == 0);
        lblPHD10[static_cast<size_t>(i + 1)]->setText(
            Q(b::Format(v ? *v : b::ValOr(ListText(i), 0, kAnyAngle), "##,##0.0")));
    }
}

void frmPHD10::ShowProbeRow() {
    // Only a header click (0) or a grid click (1) passes; afterwards mode 3 lets list changes
    // search again.
    if (ComboSyncMode != 0 && ComboSyncMode != 1) return;
    ShowRow();
    ComboSyncMode = 3;
}

// Starts a turn and returns true only if the head's answer is now awaited. The outcome arrives
// later through PollHead, so a caller must not take true as the position being reached.
bool frmPHD10::PH10U(const std::string& a, const std::string& bText) {
    if (settings_.ProbeType != 1) return false;
    // One command at a time: a turn still under way is answered first.
    if (head_.Waiting()) return false;
    const ph::ProbeHead::Turn t = head_.PH10U(a, bText);
    if (t == ph::ProbeHead::Turn::NoPort) {
        statusLine->setText(Q(Msg(kMsgHeadNoPort)));
        Box(Msg(kMsgHeadNoPort), platform::vbExclamation);
        return false;
    }
    if (t == ph::ProbeHead::Turn::Nothing) return false;
    // Locked only after the returns above: PollHead lifts the lock on an answer or a timeout, and
    // without a turn under way neither would come.
    SetBusy(true);
    if (hooks_.showDiameter && hooks_.probeDia)
        hooks_.showDiameter(b::Format(hooks_.probeDia(), "0.000"));
    statusLine->setText({});
    return true;
}

// Override cursors are stacked, so each one set needs exactly one restore. cursorSet_ makes
// repeated calls with the same value harmless to that pairing, while the frame's state is set on
// every call.
void frmPHD10::SetBusy(bool busy) {
    mainFrame->setEnabled(!busy);
    if (busy == cursorSet_) return;
    cursorSet_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool frmPHD10::PH10ParseStringManualInput(const std::string& text, std::string& a,
                                          std::string& bText) {
    return ph::PH10ParseStringManualInput(text, head_.HeadAngleA, head_.HeadAngleB, a, bText);
}

void frmPHD10::PollHead() {
    if (!head_.Waiting()) {
        head_.Poll(); // drops what the head says between commands
        return;
    }
    const ph::ProbeHead::Event e = head_.Poll();
    switch (e.kind) {
    case ph::ProbeHead::Event::None:
        return;
    case ph::ProbeHead::Event::Accepted:
        // The lists come first: when their text changes, the change handling selects the matching
        // row and fills the labels, which the offsets and the taught line then read.
        SetListText(0, e.a);
        SetListText(1, e.b);
        TakeRowOffsets(false);
        // With the labels at 30.0 and -90.0 the taught line is "G10 A30.0 B-90.0".
        if (hooks_.teaching && hooks_.teaching() && hooks_.appendTeachLine)
            hooks_.appendTeachLine("G10 A" + lblPHD10[1]->text().toStdString() + " B" +
                                   lblPHD10[2]->text().toStdString());
        // Unlocked before TurnEnded, so that a hook which starts the next turn keeps the lock of
        // that new turn.
        SetBusy(false);
        // Enabling the frame does not override a child's own disabled state, so the grid's state
        // is set from the table once more.
        TDBGrid3->setEnabled(table_ != nullptr);
        TurnEnded(true, {});
        return;
    case ph::ProbeHead::Event::Rejected:
        SetBusy(false);
        TurnEnded(false, Msg(kMsgHeadRefused) + b::Replace(e.received, "\r", ""));
        return;
    case ph::ProbeHead::Event::TimedOut:
        SetBusy(false);
        TurnEnded(false, Msg(kMsgHeadSilent));
        return;
    }
}

// The hook hears of success and failure alike. If it returns true for a failure it has dealt with
// it and the box is left out; the status line shows the reason in both cases.
void frmPHD10::TurnEnded(bool reached, const std::string& why) {
    if (!reached) statusLine->setText(Q(why));
    const bool taken = hooks_.turnEnded && hooks_.turnEnded(reached, why);
    if (!reached && !taken) Box(why, platform::vbExclamation);
}

// Hands the current row's offsets to the program. `tell` adds a message box to the status line
// when the row is not calibrated, as for the OK button, while an ended turn stays without one.
void frmPHD10::TakeRowOffsets(bool tell) {
    const auto row = CurrentRow();
    // X, Y, Z and d may be empty, so Calibrated() has to be asked before they are dereferenced.
    if (row && row->Calibrated()) {
        if (hooks_.takeOffsets) hooks_.takeOffsets(*row->X, *row->Y, *row->Z, *row->d);
        statusLine->setText({});
        return;
    }
    // Values never calibrated are no offsets: the current ones stay.
    statusLine->setText(Q(Msg(kMsgNotCalibrated)));
    if (tell) Box(Msg(kMsgNotCalibrated), platform::vbInformation);
}

void frmPHD10::comboSetting_Click(int axis) {
    // 1 - axis is the other list: 0 gives 1 and 1 gives 0. Search wants A first, so the two texts
    // are swapped back below when B was the one chosen.
    const std::string mine = ListText(axis), other = ListText(1 - axis);
    if (!mine.empty()) {
        // One angle alone is no orientation, so nothing is searched or sent until the other list
        // has a text too.
        if (other.empty()) return;
        const bool found = axis == 0 ? Search(mine, other) : Search(other, mine);
        // Without a usable table the operator was told at the load.
        if (!found && table_) Box(Msg(kMsgNoRow), platform::vbOKOnly);
    }
    // Both texts go to the head: an axis already there is not sent, and
    // one the head has not reported since its load turns as the list shows.
    PH10U(ListText(0), ListText(1));
    ShowRow();
}

void frmPHD10::comboSetting_Change(int) {
    if (ComboSyncMode != 3) return;
    const std::string a = ListText(0), bText = ListText(1);
    if (a.empty() || bText.empty()) return;
    if (!Search(a, bText) && table_) Box(Msg(kMsgNoRow), platform::vbOKOnly);
    ShowRow();
}

void frmPHD10::txtNo_Enter() {
    const std::string t = b::Trim(txtNo->text().toStdString());
    if (t.empty()) {
        // Enter on an emptied box brings back the number last shown instead of reporting an error.
        txtNo->setText(lblPHD10[0]->text());
        return;
    }
    // The range check lets 2.5 through, so the comparison with its floor, 2, is what refuses
    // fractions.
    const auto n = b::NumberChecked(t, '.', {1, 32767});
    if (!n || *n != std::floor(*n)) {
        Box(Msg(kMsgProbeNoNumber), platform::vbInformation, "Message");
        return;
    }
    const auto row = table_ ? table_->FindProbeNo(static_cast<int>(*n)) : std::nullopt;
    // Both angles are dereferenced for the turn below, so a numbered row without them counts as
    // not found.
    if (!row || !row->Anglea || !row->Angleb) {
        Box(Msg(kMsgNoRow), platform::vbInformation, "Message");
        return;
    }
    if (!SelectRow(row->rowid)) {
        Box(Msg(kMsgNoRow), platform::vbOKOnly);
        return;
    }
    PH10U(ph::AngleText(*row->Anglea), ph::AngleText(*row->Angleb));
    // Ends the effect of an earlier grid click, so rows selected by code from here on do not turn
    // the head.
    GridRowChosen = false;
}

// Turns the head to the row the operator took in the grid. Rows made current by code are ignored
// as long as GridRowChosen is clear.
void frmPHD10::GridRowChange() {
    if (!GridRowChosen) return;
    const auto row = CurrentRow();
    if (!row || !row->Anglea || !row->Angleb) return;
    const std::string a = ph::AngleText(*row->Anglea), bText = ph::AngleText(*row->Angleb);
    // A row with the same two angles as the last one taken from the grid is not sent again.
    if (a == lastGridA_ && bText == lastGridB_) return;
    lastGridA_ = a;
    lastGridB_ = bText;
    // After a click ComboSyncMode is 1, so setting A does not search for the new A with the old B.
    // ShowProbeRow updates the labels once both are in place and restores mode 3.
    SetListText(0, a);
    SetListText(1, bText);
    txtNo->setText(row->ProbeNo ? QString::number(*row->ProbeNo) : QString());
    ShowProbeRow();
    PH10U(a, bText);
}

// Writes one edited cell to the table and then refills the grid, so a refused text is replaced by
// the stored value without any undo of its own.
void frmPHD10::GridEdited(int row, int column) {
    QTableWidgetItem* item = TDBGrid3->item(row, column);
    if (!table_ || !item) return;
    const int64_t rowid = item->data(Qt::UserRole).toLongLong();
    // Has to keep the order of the Column enum, because the column number is the index: colD is 3
    // and gives Field::D.
    static const ph::Field fields[kColumns] = {
        ph::Field::ProbeNo,    ph::Field::Anglea,     ph::Field::Angleb, ph::Field::D,
        ph::Field::CreateDate, ph::Field::CreateTime, ph::Field::Remark};
    const std::string text = item->text().toStdString();
    // If Edit throws, the result stays Kept: the reason is in the status line and no box follows.
    ph::EditResult r = ph::EditResult::Kept;
    try {
        r = table_->Edit(rowid, fields[column], text);
    } catch (const std::exception& e) {
        statusLine->setText(Q(e.what()));
    }
    switch (r) {
    case ph::EditResult::Stored:
        if (column == colNo) {
            txtNo->setText(Q(b::Trim(text)));
            lblPHD10[0]->setText(Q(b::Trim(text)));
        }
        break;
    case ph::EditResult::Beep:
        if (hooks_.prompt) hooks_.prompt->Beep();
        break;
    case ph::EditResult::Taken:
        Box(Msg(kMsgProbeNoTaken), platform::vbInformation);
        break;
    case ph::EditResult::NotANumber:
        Box(Msg(column == colNo ? kMsgProbeNoNumber : kMsgNotNumber), platform::vbInformation);
        break;
    case ph::EditResult::Kept:
        break;
    }
    // The cell shows what the table holds.
    const int keepRow = TDBGrid3->currentRow(), keepColumn = TDBGrid3->currentColumn();
    FillGrid();
    // FillGrid has cleared the flag again. Going from no current row back to keepRow is a row
    // change, and without the flag it would count as a choice in the grid.
    filling_ = true;
    TDBGrid3->setCurrentCell(keepRow, keepColumn);
    filling_ = false;
}

void frmPHD10::HeaderClick(int column) {
    // One direction flag serves both sortable columns, so changing from one to the other also
    // reverses the direction.
    SortAscending = !SortAscending;
    ComboSyncMode = 0;
    // The search after the refill makes a row current; with the flag cleared this does not turn
    // the head.
    GridRowChosen = false;
    auto* noHeader = TDBGrid3->horizontalHeaderItem(colNo);
    auto* dateHeader = TDBGrid3->horizontalHeaderItem(colDate);
    if (column == colNo) {
        order_ = SortAscending ? ph::RowOrder::ProbeNoAsc : ph::RowOrder::ProbeNoDesc;
        noHeader->setText(SortAscending ? QString::fromUtf8("▲ No.") : QString::fromUtf8("▼ No."));
        dateHeader->setText("Date");
    } else if (column == colDate) {
        order_ = SortAscending ? ph::RowOrder::DateAsc : ph::RowOrder::DateDesc;
        dateHeader->setText(SortAscending ? QString::fromUtf8("▲Date")
                                          : QString::fromUtf8("▼Date"));
        noHeader->setText("No.");
    } else {
        return;
    }
    FillGrid();
    // The refill lost the selection, so it is found again through the angles in the lists and not
    // through the old row number, which the new order has made meaningless.
    const std::string a = ListText(0), bText = ListText(1);
    if (!a.empty() && !bText.empty() && !Search(a, bText)) Box(Msg(kMsgNoRow), platform::vbOKOnly);
}

// Takes over the offsets of the row the lists name. The window goes away even when there is no
// such row or it is not calibrated.
void frmPHD10::cmdOK_Click() {
    const std::string a = ListText(0), bText = ListText(1);
    if (!a.empty() && !bText.empty()) {
        if (Search(a, bText))
            TakeRowOffsets(true);
        else
            Box(Msg(kMsgNoRow), platform::vbOKOnly);
    }
    if (hooks_.setTipStatus) hooks_.setTipStatus();
    hide();
    // hide() leaves the window, its port and its table in place for the next showing; a modal call
    // also needs done() to get its Accepted result.
    if (isModal()) done(QDialog::Accepted);
}

// Without a prompt hook the answer counts as no, so nothing is deleted unasked.
bool frmPHD10::AskDelete() {
    return hooks_.prompt &&
           hooks_.prompt->MsgBox(Msg(kMsgDelete), platform::vbYesNo | platform::vbQuestion,
                                 "Message") == platform::vbYes;
}

void frmPHD10::cmdClear_Click() {
    const auto row = CurrentRow();
    if (!row) {
        if (hooks_.prompt) hooks_.prompt->Beep();
        return;
    }
    if (!AskDelete()) return;
    try {
        // table_ needs no check here, since CurrentRow gives a row only when there is a table.
        table_->ClearRow(row->rowid);
    } catch (const std::exception& e) {
        Box(Msg(kMsgFailed) + " " + e.what(), platform::vbOKOnly);
    }
    FillGrid();
    // `row` is a copy read before the clearing and still has the angles. If a row for them exists
    // afterwards, it is selected again in the refilled grid.
    if (row->Anglea && row->Angleb)
        if (const auto again = table_->Find(*row->Anglea, *row->Angleb)) SelectRow(again->rowid);
}

void frmPHD10::cmdClrAll_Click() {
    GridRowChosen = false;
    // Rows without a current one are enough to go on. Passing this test also means table_ is set,
    // which ClearAll below relies on.
    if (!CurrentRow() && !(table_ && TDBGrid3->rowCount() > 0)) {
        if (hooks_.prompt) hooks_.prompt->Beep();
        return;
    }
    if (!AskDelete()) return;
    // The controls are off while the table is emptied; the catch ends before the loop at the end,
    // so they come back after a failure too.
    const std::array<QWidget*, 7> busy = {txtNo,    comboSetting[0], comboSetting[1], cmdOK,
                                          cmdClear, cmdClrAll,       cmdProbe};
    for (QWidget* w : busy)
        w->setEnabled(false);
    try {
        table_->ClearAll();
    } catch (const std::exception& e) {
        Box(Msg(kMsgFailed) + " " + e.what(), platform::vbOKOnly);
    }
    FillGrid();
    for (QWidget* w : busy)
        w->setEnabled(true);
}

void frmPHD10::cmdProbe_Click() {
    if (hooks_.startProbeCal) hooks_.startProbeCal();
}

// The mode picks the action: 0 stores the calibration and shows its row, 1 shows the row of the
// angles, 2 the row of probe number `no`. Any other mode does nothing.
void frmPHD10::Ph10sr(double a, double bAngle, double x, double y, double z, double no, double d,
                      const std::string& remark, int16_t mode) {
    if (mode == 0) {
        // The new row is selected below, and that must not send the head to it.
        GridRowChosen = false;
        bool stored = false;
        try {
            const b::DateTime now = b::LocalDateTime(static_cast<long long>(std::time(nullptr)));
            stored = table_ &&
                     table_->Store(a, bAngle, x, y, z, d, remark, b::FormatDate(now, "yyyy-mm-dd"),
                                   b::FormatDate(now, "hh:nn:ss"));
        } catch (const std::exception& e) {
            statusLine->setText(Q(e.what()));
        }
        // A missing table, a refused store and an exception all leave `stored` false and end in
        // the same message; the grid is not touched then.
        if (!stored) {
            Box(Msg(kMsgFailed), platform::vbOKOnly);
            return;
        }
        FillGrid();
        if (const auto row = table_->Find(a, bAngle)) SelectRow(row->rowid);
    } else if (mode == 1) {
        if (const auto row = table_ ? table_->Find(a, bAngle) : std::nullopt) SelectRow(row->rowid);
    } else if (mode == 2) {
        const auto n = b::CheckedInt16(no);
        // A number that is no valid int16 is treated like one that no row has.
        const auto row = table_ && n ? table_->FindProbeNo(*n) : std::nullopt;
        if (!row || !SelectRow(row->rowid)) Box(Msg(kMsgFailed), platform::vbOKOnly);
    }
}

// Stores a calibration under the orientation the labels show. The result tells whether that
// orientation is A 0 and B 0, not whether the storing worked.
bool frmPHD10::StoreCalibration(double x, double y, double z, double d) {
    // The labels show the lists' texts, which the operator may have typed: a
    // text that is no angle finds no row, and the store is refused there.
    const double a = b::ValOr(lblPHD10[1]->text().toStdString(), 0, kAnyAngle);
    const double bAngle = b::ValOr(lblPHD10[2]->text().toStdString(), 0, kAnyAngle);
    const double no = b::ValOr(lblPHD10[0]->text().toStdString(), 0, {0, 32767});
    Ph10sr(a, bAngle, x, y, z, no, d, " ", 0);
    return a == 0 && bAngle == 0;
}

bool frmPHD10::eventFilter(QObject* watched, QEvent* event) {
    // Selecting at once would be undone by the mouse press that gave the focus, so it waits until
    // the pending event has been handled.
    if (watched == txtNo && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtNo, [this] { txtNo->selectAll(); });
    // The filter sees the press before the grid does, so both values are in place when the current
    // row changes.
    if (watched == TDBGrid3->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click in the grid: the row it takes turns the head.
        ComboSyncMode = 1;
        GridRowChosen = true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPHD10::closeEvent(QCloseEvent* e) {
    // The close box unloads the window: port and table go with it.
    poll_->stop();
    head_.Close();
    table_.reset();
    SetBusy(false);
    // Set only here, so hiding the window with OK keeps the object while the close box has it
    // deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    QDialog::closeEvent(e);
}

} // namespace lights
