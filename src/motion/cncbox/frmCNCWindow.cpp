/*
 * Lays out the console in code and ties its buttons to driver calls. Apart from Exit, a click goes
 * through Run, which empties the receive box, performs the action and turns an exception into a
 * message box. Frames and lines come back the other way, through the driver's onSent and onLine
 * callbacks, which write into the send and receive boxes. Those callbacks capture the window, so
 * the driver must outlive it and the destructor has to take them out again.
 */
#include "motion/cncbox/frmCNCWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace motion::cncbox {
namespace b = platform::basic;

namespace {
// The parent owns the button through Qt's object tree, so the window keeps plain pointers and
// never deletes them.
QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
    auto* p = new QPushButton(QString::fromUtf8(caption), parent);
    p->setObjectName(name);
    return p;
}
QLineEdit* Box(const QString& name, const char* text, QWidget* parent) {
    auto* e = new QLineEdit(QString::fromUtf8(text), parent);
    e->setObjectName(name);
    return e;
}
// A typed position or speed; one beyond the stage's reach (or beyond a
// number) goes out as nothing and is reported as an overflow.
float Number(const QLineEdit* e) {
    // The throw comes while the arguments of a driver call or frame text are still being worked
    // out. One bad field out of three therefore means that nothing at all is sent.
    const auto v = b::ValCheckedFloat(e->text().toStdString(), b::kCoordinateRange);
    if (!v) throw b::OverflowError();
    return *v;
}
} // namespace

// Driver and prompt are held by reference and must outlive the window. Qt::Window keeps it a
// top-level window even when a parent is given.
frmCNCWindow::frmCNCWindow(frmCNC& driver, platform::UserPrompt& ui, std::string appTitle,
                           std::function<void()> exitProgram, QWidget* parent)
    : QWidget(parent, Qt::Window), d_(driver), ui_(ui), appTitle_(std::move(appTitle)) {
    setObjectName("frmCNC");
    setWindowTitle("CNC");
    auto* top = new QVBoxLayout(this);

    auto* moves = new QGroupBox("Move", this);
    auto* mg = new QGridLayout(moves);
    const char* axes[] = {"X", "Y", "Z"};
    // i / 3 is the row (0 absolute, 1 relative) and i % 3 the axis, with two columns per axis.
    // Index 4 gives row 1, the label "Y" in column 2 and its box in column 3.
    for (int i = 0; i < 6; ++i) {
        txtABSMove[i] = Box(QString("txtABSMove%1").arg(i), "0", moves);
        mg->addWidget(new QLabel(axes[i % 3], moves), i / 3, 2 * (i % 3));
        mg->addWidget(txtABSMove[i], i / 3, 2 * (i % 3) + 1);
    }
    cmdABSMove = Button("cmdABSMove", "&Move", moves);
    cmdRELMove = Button("cmdRELMove", "&Move", moves);
    mg->addWidget(new QLabel("ABS", moves), 0, 6);
    mg->addWidget(cmdABSMove, 0, 7);
    mg->addWidget(new QLabel("REL", moves), 1, 6);
    mg->addWidget(cmdRELMove, 1, 7);
    top->addWidget(moves);

    auto* cmds = new QGridLayout;
    cmdZero = Button("cmdZero", "ZERO", this);
    cmdHome = Button("cmdHome", "HOME", this);
    cmdQAPStop = Button("cmdQAPStop", "STOP", this);
    cmdSTAT = Button("cmdSTAT", "STAT", this);
    cmdLATF = Button("cmdLATF", "LATF", this);
    cmdRDKB = Button("cmdRDKB", "RDKB", this);
    cmdREVD = Button("cmdREVD", "REVD", this);
    Command1 = Button("Command1", "SFLS", this);
    cmdHSpeed = Button("cmdHSpeed", "High_Speed", this);
    cmdLSpeed = Button("cmdLSpeed", "Low_Speed", this);
    cmdChangeH = Button("cmdChangeH", "Change_SPH", this);
    cmdChangeL = Button("cmdChangeL", "Change_SPL", this);
    cmdPCMD = Button("cmdPCMD", "P_Command", this);
    cmdVCMD = Button("cmdVCMD", "V_Command", this);
    // The order in this array fixes the place on screen, five to a row: index 7, Command1, lands
    // in row 1, column 2. The loop's bound of 14 has to follow the array's length.
    QPushButton* grid[] = {cmdZero,    cmdHome,    cmdQAPStop, cmdSTAT,   cmdLATF,
                           cmdRDKB,    cmdREVD,    Command1,   cmdHSpeed, cmdLSpeed,
                           cmdChangeH, cmdChangeL, cmdPCMD,    cmdVCMD};
    for (int i = 0; i < 14; ++i)
        cmds->addWidget(grid[i], i / 5, i % 5);
    top->addLayout(cmds);

    auto* speed = new QGroupBox("Speed", this);
    auto* sg = new QHBoxLayout(speed);
    cmbAxisSP = platform::forms::Named<QComboBox>("cmbAxisSP", speed);
    cmbAxisSP->addItems({"X", "Y", "Z"});
    sg->addWidget(cmbAxisSP);
    // Start speed, top speed and acceleration time, in the order in which the cmdSpeed action
    // reads the boxes.
    const char* speeds[] = {"10000", "300000", "500"};
    for (int i = 0; i < 3; ++i) {
        txtSpeed[i] = Box(QString("txtSpeed%1").arg(i), speeds[i], speed);
        sg->addWidget(txtSpeed[i]);
    }
    cmdSpeed = Button("cmdSpeed", "OK", speed);
    sg->addWidget(cmdSpeed);
    top->addWidget(speed);

    auto* latch = new QHBoxLayout;
    latch->addWidget(new QLabel("LATF", this));
    for (int i = 0; i < 3; ++i) {
        txtLatchPosi[i] = Box(QString("txtLatchPosi%1").arg(i), "", this);
        latch->addWidget(txtLatchPosi[i]);
        // textEdited fires for the operator's typing only, not for setText, so filling these boxes
        // from code does not set the flag.
        connect(txtLatchPosi[i], &QLineEdit::textEdited, this, [this] { d_.LATFEable = true; });
    }
    top->addLayout(latch);

    auto* send = new QHBoxLayout;
    txtSend = Box("txtSend", "", this);
    CmdSend = Button("CmdSend", "Send", this);
    send->addWidget(txtSend, 1);
    send->addWidget(CmdSend);
    top->addLayout(send);
    txtReceive = platform::forms::Named<QPlainTextEdit>("txtReceive", this);
    txtReceive->setReadOnly(true);
    top->addWidget(txtReceive, 1);
    CmdExit = Button("CmdExit", "&Exit", this);
    top->addWidget(CmdExit, 0, Qt::AlignRight);

    // Shows a frame composed before the console was opened. setText also leaves the box
    // unmodified, so the next frame sent may replace it.
    txtSend->setText(QString::fromStdString(d_.txtSend));
    // The status requests of the polling go out at every tick: the receive
    // box is emptied by the console's own sends, so that what the box said
    // stays readable.
    txtReceive->setMaximumBlockCount(200);
    // A command the operator is typing stays in the send box until it is
    // sent: the polling's status requests pass it by.
    d_.onSent = [this](const std::string& text) {
        // Typing sets the modified flag and setText clears it, which is how the operator's text is
        // told from the driver's.
        if (!txtSend->isModified()) txtSend->setText(QString::fromStdString(text));
    };
    d_.onLine = [this](const std::string& line) {
        // The operator may have clicked into the text, and insertPlainText writes at the cursor.
        // It also adds no line break of its own, unlike appendPlainText.
        txtReceive->moveCursor(QTextCursor::End);
        txtReceive->insertPlainText(
            QString::fromLatin1(line.data(), static_cast<int>(line.size())));
    };

    // The action is copied into the connection and so outlives this local helper; with the window
    // as context object, the connection ends when the window does.
    auto on = [this](QPushButton* button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, [this, action] { Run(action); });
    };
    on(cmdABSMove,
       [this] { d_.C_ABSS(Number(txtABSMove[0]), Number(txtABSMove[1]), Number(txtABSMove[2])); });
    on(cmdRELMove,
       [this] { d_.C_RELS(Number(txtABSMove[3]), Number(txtABSMove[4]), Number(txtABSMove[5])); });
    // An absolute move to the origin, not a reset of the counts. The text has to be in the
    // driver's txtSend before DataCommunion, which takes no argument.
    on(cmdZero, [this] {
        d_.txtSend = TextABSS(0, 0, 0);
        d_.DataCommunion();
    });
    on(cmdHome, [this] { d_.C_HOME(); });
    on(cmdQAPStop, [this] { d_.C_STOP(); });
    on(cmdSTAT, [this] { d_.C_STAT(); });
    on(cmdLATF, [this] { d_.C_LATF(); });
    on(cmdRDKB, [this] { d_.C_RDKB(); });
    on(cmdREVD, [this] { d_.C_REVD(2.5f, 2.5f, 2.5f); });
    on(Command1, [this] { d_.C_SFLS({400000, 0, 300000, 0, 200000, 0}); });
    on(cmdHSpeed, [this] {
        d_.C_Speed(1200, 12000, 1000, 2);
        // Set after C_Speed has returned, so an exception there leaves the recorded speed level as
        // it was.
        d_.QAP_Speed = 1;
    });
    on(cmdLSpeed, [this] {
        d_.C_Speed(400, 4000, 1000, 1);
        d_.QAP_Speed = 0;
    });
    on(cmdChangeH, [this] { d_.C_SPDH(); });
    on(cmdChangeL, [this] { d_.C_SPDL(); });
    // The speed command follows the mode command; an exception from the first skips the second.
    on(cmdPCMD, [this] {
        d_.C_PCMD();
        d_.C_SPDL();
    });
    on(cmdVCMD, [this] {
        d_.C_VCMD();
        d_.C_SPDH();
    });
    on(cmdSpeed, [this] {
        d_.txtSend =
            TextAxisSpeed(cmbAxisSP->currentText().toStdString(), b::CLng(Number(txtSpeed[0])),
                          b::CLng(Number(txtSpeed[1])), b::CLng(Number(txtSpeed[2])));
        d_.DataCommunion();
    });
    on(CmdSend, [this] {
        // Run has cleared only the box's modified flag by now, so the typed text is still there to
        // be read.
        d_.txtSend = txtSend->text().toStdString();
        d_.CmdSend_Click();
    });
    // Connected directly, not through Run, so the receive box keeps its text. With an empty
    // exitProgram the button does nothing.
    connect(CmdExit, &QPushButton::clicked, this, [exitProgram] {
        if (exitProgram) exitProgram();
    });
}

// Without this the driver would go on calling lambdas that write into destroyed widgets. The
// constructor replaces whatever callbacks were set, so a driver serves one console at a time.
frmCNCWindow::~frmCNCWindow() {
    d_.onSent = nullptr;
    d_.onLine = nullptr;
}

void frmCNCWindow::Run(const std::function<void()>& action) {
    // Emptied before the action, so lines that arrive while it runs are kept.
    txtReceive->clear();
    txtSend->setModified(false); // the button's command shows as it goes out
    try {
        action();
    } catch (const b::RuntimeError& e) {
        // This handler stands before the general one so that the error's own number is shown.
        ui_.MsgBox("Error " + std::to_string(e.Number()) + " = " + e.what(),
                   platform::vbInformation, appTitle_);
    } catch (const std::exception& e) {
        // An exception without a number is shown as error 5. It must not leave this function,
        // because Qt does not support exceptions passing through its signal delivery.
        ui_.MsgBox(std::string("Error 5 = ") + e.what(), platform::vbInformation, appTitle_);
    }
}

} // namespace motion::cncbox
