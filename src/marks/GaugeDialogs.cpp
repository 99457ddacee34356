/*
 * Takes the operator through a concentric-gauge calibration in two dialogs that share one
 * GaugeCalibration by reference. The ring table collects typed numbers through a separate entry
 * box, and its OK starts the run and calls the hook for the scale dialog. The scale dialog writes
 * the chosen numbers and the armed flag into the shared state, then reads the matching profile
 * values and passes them to a callback. The calibration must outlive both dialogs.
 */
#include "marks/GaugeDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "marks/MarkButtons.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"

namespace marks {

namespace pb = platform::basic;

namespace {
// At 96 pixels to the inch, 1440 twips / 96 = 15. The casts below drop the fraction: 550 twips
// become 36 pixels and 1000 become 66.
constexpr double kTwipsPerPixel = 15;
} // namespace

frmGaugeConcentric::frmGaugeConcentric(int16_t rings, int16_t magnifications,
                                       autotools::GaugeCalibration& gauge,
                                       std::function<void()> showScaleDialog, QWidget* parent)
    : QDialog(parent), magnifications_(magnifications), gauge_(gauge),
      showScaleDialog_(std::move(showScaleDialog)) {
    setObjectName("frmGaugeConcentric");
    setWindowTitle("Gauge Concentric");
    // Closing deletes the dialog, so it must be created with new, and pointers to it or its
    // controls must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The fixed row is the header; the fixed column holds the ring numbers,
    // and one more row stays without a number.
    MSFlexGrid1 =
        platform::forms::Named<QTableWidget>("MSFlexGrid1", std::max<int>(rings, 0) + 1, 3, this);
    MSFlexGrid1->setHorizontalHeaderLabels({"Xc", "Yc", "Radius"});
    QStringList numbers;
    // For rings = 3 the grid has four rows, labelled 1, 2, 3 and blank; zero or fewer rings leave
    // just the blank one.
    for (int i = 1; i <= rings; ++i)
        numbers << QString::number(i);
    numbers << QString();
    MSFlexGrid1->setVerticalHeaderLabels(numbers);
    MSFlexGrid1->verticalHeader()->setFixedWidth(static_cast<int>(550 / kTwipsPerPixel));
    for (int c = 0; c < 3; ++c)
        MSFlexGrid1->setColumnWidth(c, static_cast<int>(1000 / kTwipsPerPixel));
    // The grid's own cell editor is off; typing reaches a cell through eventFilter and Text1
    // instead.
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setCurrentCell(0, 0);
    MSFlexGrid1->installEventFilter(this);
    Text1 = platform::forms::Named<QLineEdit>("Text1", this);
    Text1->hide();
    Text1->installEventFilter(this);
    const OkCancelRow buttons = AddOkCancel(this, "OK", "Cancle", "cmdCancle");
    cmdOK = buttons.ok;
    // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them
    // while numbers are being typed.
    cmdOK->setAutoDefault(false);
    cmdCancle = buttons.cancel;
    cmdCancle->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MSFlexGrid1);
    layout->addWidget(Text1);
    layout->addLayout(buttons.row);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancle, &QPushButton::clicked, this, [this] { close(); });
    resize(380, 120 + 24 * MSFlexGrid1->rowCount());
}

// Sees the key presses of both the grid and the entry box. Returning true swallows a key, so
// neither the control nor the dialog acts on it.
bool frmGaugeConcentric::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == MSFlexGrid1) {
        // A typed character starts the entry box with it; Enter does nothing.
        if (enter) return true;
        // Keys without printable text, such as the arrows, go on to the grid, which uses them to
        // move the current cell.
        if (key->text().isEmpty() || !key->text().at(0).isPrint()) return false;
        Text1->show();
        Text1->setFocus();
        Text1->setText(key->text());
        // With no selection and the cursor at the end, the next key appends: typing 1 and then 2
        // gives "12" instead of replacing the 1.
        Text1->deselect();
        Text1->setCursorPosition(static_cast<int>(Text1->text().size()));
        return true;
    }
    if (watched == Text1 && enter) {
        Text1_Enter();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmGaugeConcentric::Text1_Enter() {
    // Only a number reaches the cell; anything else is dropped.
    const std::string text = Text1->text().toStdString();
    if (pb::IsNumeric(text)) {
        // The target is the cell that is current when Enter is pressed; both indexes are -1 when
        // there is none. The grid takes ownership of the new item and deletes the one it replaces.
        const int r = MSFlexGrid1->currentRow(), c = MSFlexGrid1->currentColumn();
        if (r >= 0 && c >= 0)
            MSFlexGrid1->setItem(r, c, new QTableWidgetItem(Text1->text().trimmed()));
    }
    // The box is emptied and hidden whether or not the text was a number, and the focus returns to
    // the grid so that the next key can start another entry.
    Text1->clear();
    Text1->hide();
    MSFlexGrid1->setFocus();
}

void frmGaugeConcentric::cmdOK_Click() {
    // The run is started before the hook is called, so a scale dialog opened there finds the
    // calibration already started.
    gauge_.Start(magnifications_);
    if (showScaleDialog_) showScaleDialog_();
    close();
}

namespace {
constexpr int16_t kMsgNoMagnification = 1955;
} // namespace

ScaleValues ReadScaleValues(int n, const std::string& iniFile, char decimalMark) {
    // The number is appended to each key, so n = 3 reads "ScaleLength3", "ScaleLengthX3" and so
    // on.
    const std::string no = std::to_string(n);
    auto read = [&](const std::string& key, const char* def,
                    pb::NumberRange range = {-pb::kMaxScaleLength, pb::kMaxScaleLength}) {
        std::string text =
            platform::profile::GetPrivateProfileString("SCALE", key + no, def, 255, iniFile);
        // A point in the file is turned into the mark NumberChecked is told to expect: with a
        // comma as the mark, "0.5" is parsed as "0,5".
        for (char& ch : text)
            if (ch == '.') ch = decimalMark;
        // A value that is no number, or none a lens can have, counts as the
        // key's default.
        return pb::NumberChecked(text, decimalMark, range).value_or(pb::Val(def));
    };
    ScaleValues v;
    v.ScaleLength = read("ScaleLength", "1");
    v.ScaleLengthX = read("ScaleLengthX", "1");
    v.ScaleLengthY = read("ScaleLengthY", "1");
    v.ScaleAngle = read("ScaleAngle", "0");
    // Only the magnitude is tested, so a negative length of sufficient size keeps its sign. The
    // negated comparison would also catch a NaN, which fails every comparison.
    for (double* length : {&v.ScaleLength, &v.ScaleLengthX, &v.ScaleLengthY})
        if (!(std::abs(*length) >= pb::kMinScaleLength)) *length = 1;
    return v;
}

frmScaleConcentric::frmScaleConcentric(const std::vector<std::string>& names, int16_t rings,
                                       autotools::GaugeCalibration& gauge, std::string iniFile,
                                       char decimalMark,
                                       std::function<void(const ScaleValues&)> loadScale,
                                       QWidget* parent)
    : QDialog(parent), gauge_(gauge), iniFile_(std::move(iniFile)), mark_(decimalMark),
      loadScale_(std::move(loadScale)) {
    setObjectName("frmScaleConcentric");
    setWindowTitle("Scale Concentric");
    setAttribute(Qt::WA_DeleteOnClose);
    Combo1 = platform::forms::Named<QComboBox>("Combo1", this);
    // The items must keep the order of the lens table, because OK turns the position in the list
    // into the magnification number.
    for (const std::string& n : names)
        Combo1->addItem(QString::fromStdString(n));
    Combo2 = platform::forms::Named<QComboBox>("Combo2", this);
    for (int k = 1; k <= rings; ++k)
        Combo2->addItem(QString::number(k));
    // Nothing chosen at first.
    Combo1->setCurrentIndex(-1);
    // The reset has to follow the filling, since Qt makes the first item added to an empty combo
    // box the current one.
    Combo2->setCurrentIndex(-1);
    const OkCancelRow buttons = AddOkCancel(this, "OK", "Cancle", "cmdCancle");
    cmdOK = buttons.ok;
    cmdCancle = buttons.cancel;
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Please selcet the Scale and the serial number of the Circles"), 0,
                    0, 1, 2);
    grid->addWidget(new QLabel("Scale:"), 1, 0);
    grid->addWidget(Combo1, 1, 1);
    grid->addWidget(new QLabel("Serial:"), 2, 0);
    grid->addWidget(Combo2, 2, 1);
    grid->addLayout(buttons.row, 3, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancle, &QPushButton::clicked, this, [this] { cmdCancle_Click(); });
}

void frmScaleConcentric::cmdOK_Click() {
    // Without a magnification there are no scale values to measure with:
    // nothing is armed, and the dialog stays for Cancel.
    if (Combo1->count() == 0) {
        if (Tell) Tell(kMsgNoMagnification);
        return;
    }
    gauge_.index_status_gaugeConcircle = 1;
    // List positions start at 0 and the stored numbers at 1, so the third magnification, index 2,
    // is stored as 3. That number then picks the profile keys below.
    gauge_.scaleNo_gaugeConcircle = static_cast<int16_t>(Combo1->currentIndex() + 1);
    gauge_.circleNo_gaugeConcircle = static_cast<int16_t>(Combo2->currentIndex() + 1);
    const ScaleValues v = ReadScaleValues(gauge_.scaleNo_gaugeConcircle, iniFile_, mark_);
    if (loadScale_) loadScale_(v);
    close();
}

void frmScaleConcentric::cmdCancle_Click() {
    // Only the flag is reset; the scale and circle numbers keep their last values.
    gauge_.index_status_gaugeConcircle = 0;
    close();
}

} // namespace marks
