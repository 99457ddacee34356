/*
 * Shows a LensDialogModel as a dialog and carries values between its controls and the model. The
 * constructor creates the controls for both layouts, loads the model, then places one set and
 * hides the other. After that a button click goes through Run, which copies the inputs into the
 * model, calls the action and either closes the dialog or lets Show copy the model back. The model
 * is held by reference and has to outlive the dialog.
 */
#include "optics/frmConfigScale.h"
#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace optics {
namespace {

// Designed geometry in twips, 15 to the pixel.
QRect Twips(int left, int top, int width, int height) {
    // Whole-number division drops the remainder: 2895 twips give 193 pixels, 1332 give 88.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

frmConfigScale::frmConfigScale(LensDialogModel& model,
                               const std::function<std::string(int16_t)>& msg, QWidget* parent)
    : QDialog(parent), m_(model) {
    setObjectName("frmConfigScale");
    // `msg` may be an empty function; the captions taken from it are then blank.
    auto text = [&msg](int16_t n) { return msg ? Q(msg(n)) : QString(); };
    QFont font = this->font();
    if (msg) platform::forms::SetCatalogueFamily(font, Q(msg(2)));
    setFont(font);

    lblMagCurrent = platform::forms::Named<QLabel>("lblMagCurrent", text(952), this);
    cboMag = platform::forms::Named<QComboBox>("cboMag", this);
    lblMag = platform::forms::Named<QLabel>("lblMag", text(953), this);
    txtMag = platform::forms::Named<QLineEdit>("txtMag", this);
    cmdAdd = platform::forms::Named<QPushButton>("cmdAdd", text(947), this);
    cmdChange = platform::forms::Named<QPushButton>("cmdChange", text(948), this);
    cmdExit = platform::forms::Named<QPushButton>("cmdExit", text(949), this);
    cmdDelete = platform::forms::Named<QPushButton>("cmdDelete", text(950), this);
    lstMag = platform::forms::Named<QListWidget>("lstMag", this);
    txtSelectMag = platform::forms::Named<QLineEdit>("txtSelectMag", this);
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", text(10), this);
    cmdCancel = platform::forms::Named<QPushButton>("cmdCancel", text(11), this);
    lblNCNT = platform::forms::Named<QLabel>("lblNCNT", "Lens No:", this);
    splNCNT = platform::forms::Named<QLabel>("splNCNT", this);
    splNCNT->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    splNCNT->setAlignment(Qt::AlignCenter);
    // The lens changer's number shows only with a changer fitted.
    lblNCNT->hide();
    splNCNT->hide();

    // Load has to come before the layout, since the lens number, SelectLayout and the list are
    // read from the model below.
    m_.Load();
    if (m_.LensChangerShown) {
        lblNCNT->show();
        splNCNT->show();
        splNCNT->setText(Q(m_.LensShown));
        // Without the changer's port the lens in place cannot be asked.
        splNCNT->setEnabled(m_.LensPortOpen);
        if (!m_.LensPortOpen) splNCNT->setToolTip(text(1583));
    }
    if (m_.SelectLayout) {
        setWindowTitle("Select Mag");
        setFixedSize(3450 / 15, 4350 / 15);
        txtSelectMag->setGeometry(Twips(240, 120, 2895, 495));
        lstMag->setGeometry(Twips(240, 840, 2895, 2160));
        cmdOK->setGeometry(Twips(300, 3240, 1332, 492));
        cmdCancel->setGeometry(Twips(1740, 3240, 1332, 492));
        // The element type is spelled out because the controls are of different classes and the
        // compiler could not deduce a common one.
        for (QWidget* w : std::initializer_list<QWidget*>{lblMagCurrent, cboMag, lblMag, txtMag,
                                                          cmdAdd, cmdChange, cmdExit, cmdDelete})
            w->hide();
        for (const std::string& name : m_.List)
            lstMag->addItem(Q(name));
        txtSelectMag->setText(Q(m_.txtSelectMag));
    } else {
        setWindowTitle(text(951));
        setFixedSize(6660 / 15, 2505 / 15);
        lblMagCurrent->setGeometry(Twips(240, 360, 2400, 300));
        cboMag->setGeometry(Twips(2760, 360, 1335, 330));
        lblMag->setGeometry(Twips(1170, 1080, 1500, 300));
        txtMag->setGeometry(Twips(2760, 1020, 1335, 330));
        cmdAdd->setGeometry(Twips(360, 1800, 1332, 492));
        cmdChange->setGeometry(Twips(1920, 1800, 1332, 492));
        cmdExit->setGeometry(Twips(3480, 1800, 1332, 492));
        cmdDelete->setGeometry(Twips(5040, 1800, 1332, 492));
        lblNCNT->setGeometry(Twips(4440, 360, 1000, 300));
        splNCNT->setGeometry(Twips(5520, 240, 495, 495));
        for (QWidget* w : std::initializer_list<QWidget*>{lstMag, txtSelectMag, cmdOK, cmdCancel})
            w->hide();
    }
    // Runs before the signals are connected, so setting the first selection does not reach the
    // model as a choice of the operator.
    Show();

    connect(cmdAdd, &QPushButton::clicked, this, [this] { Run(&LensDialogModel::Add); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { Run(&LensDialogModel::Change); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Run(&LensDialogModel::Delete); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { Run(&LensDialogModel::Exit); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Run(&LensDialogModel::OK); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Run(&LensDialogModel::Cancel); });
    // The select layout's choice goes to the model as soon as the row changes, so Run has no need
    // to read the list. The row is -1 when no row is current.
    connect(lstMag, &QListWidget::currentRowChanged, this, [this](int row) {
        m_.ListClick(row);
        txtSelectMag->setText(Q(m_.txtSelectMag));
    });
}

// The model's flags and the buttons are set together so that they agree; Exit is left as it is.
void frmConfigScale::SetEditing(bool enabled) {
    m_.AddEnabled = m_.ChangeEnabled = m_.DeleteEnabled = enabled;
    cmdAdd->setEnabled(enabled);
    cmdChange->setEnabled(enabled);
    cmdDelete->setEnabled(enabled);
}

// The inputs are copied first because the action takes no arguments and can see only what the
// model holds.
void frmConfigScale::Run(void (LensDialogModel::*action)()) {
    m_.txtMag = txtMag->text().toStdString();
    // In the select layout the drop-down list is never filled, and its index of -1 would overwrite
    // the model's selection.
    if (!m_.SelectLayout) m_.Selected = cboMag->currentIndex();
    (m_.*action)();
    // The dialog closes with accept for Cancel and Exit too, so its result code does not tell them
    // from OK; the caller has to look at the model.
    if (m_.Closed) {
        accept();
        return;
    }
    Show();
}

void frmConfigScale::Show() {
    if (m_.SelectLayout) {
        // Without the blocker, setting the row would come back through currentRowChanged as a
        // ListClick.
        const QSignalBlocker block(lstMag);
        lstMag->setCurrentRow(m_.Selected);
        return;
    }
    // The list is rebuilt after each action that leaves the dialog open, as the action may have
    // changed the names; the blocker keeps the passing index changes silent.
    const QSignalBlocker block(cboMag);
    cboMag->clear();
    for (const std::string& name : m_.List)
        cboMag->addItem(Q(name));
    // Set after filling, because adding the first item to an empty drop-down list selects it by
    // itself.
    cboMag->setCurrentIndex(m_.Selected);
    // What the operator typed is replaced by the model's text, so an action can keep, change or
    // empty the box.
    txtMag->setText(Q(m_.txtMag));
}

} // namespace optics
