/*
 * Shows the traffic with the motion box as hex text and builds the six test frames. A send button
 * leads to DataCommunion, which takes typed values through Txtinput where the frame needs them,
 * wraps the bytes between a 17 and a 19, shows the frame and hands it to the host's port. Received
 * bytes come in by CommOnComm. Both directions meet in Append, which extends sendText_ or
 * receiveText_ and redraws the matching box from that string. Form_Load and Form_Unload set and
 * clear the host's open flag.
 */
#include "motion/serialbox/frmRs232Test.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <cstdio>

#include "platform/basic/Basic.h"
#include "platform/forms/NamedControls.h"

namespace motion {
namespace b = platform::basic;
using platform::forms::PlainButton;

std::string EchoText(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        // Where char is signed, byte 200 is negative; without this cast it would print as FFFFFFC8
        // instead of C8.
        const uint8_t by = static_cast<uint8_t>(c);
        char buf[8];
        std::snprintf(buf, sizeof buf, " %X", by);
        out += buf;
        if (by == 19) out += "\r\n";
    }
    return out;
}

namespace {

// A sign, digits and at most one decimal point, with at least one digit.
bool Numeric(const std::string& t) {
    size_t i = 0, digits = 0, points = 0;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) i = 1;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++digits;
        else if (t[i] == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    // "5." and ".5" pass. "." fails here for want of a digit, and "1.2.3" has already failed at
    // its second point.
    return digits > 0;
}

} // namespace

// The field is a sign and six characters, with zeros filled in behind the sign: "12.5" gives
// "+0012.5" and "-1.5" gives "-0001.5". On false, field keeps its old content.
bool TestValueField(const std::string& text, std::string& field) {
    const std::string t = b::Trim(text);
    const size_t n = t.size();
    if (n < 1 || n > 7 || !Numeric(t)) return false;
    if (t[0] == '-' || t[0] == '+') {
        field = t.substr(0, 1) + std::string(7 - n, '0') + t.substr(1);
        return true;
    }
    // Seven characters without a sign leave no room for the "+", and 6 - n would wrap around as a
    // size_t.
    if (n > 6) return false;
    field = "+" + std::string(6 - n, '0') + t;
    return true;
}

frmRs232Test::frmRs232Test(Rs232TestHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("frmRs232Test");
    setWindowTitle(QString::fromUtf8("電腦端"));
    setModal(false);
    auto* g = new QGridLayout(this);
    Label3[0] = new QLabel(QString::fromUtf8("**傳送區**"), this);
    Label3[1] = new QLabel(QString::fromUtf8("**接收區**"), this);
    txtSend = platform::forms::Named<QPlainTextEdit>("txtSend", this);
    txtReceive = platform::forms::Named<QPlainTextEdit>("txtReceive", this);
    for (QPlainTextEdit* t : {txtSend, txtReceive})
        t->setReadOnly(true);
    Text1 = platform::forms::Named<QLineEdit>("Text1", this);
    Text2 = platform::forms::Named<QLineEdit>("Text2", this);
    Check1 = platform::forms::Named<QCheckBox>("Check1",
                                               QString::fromUtf8("** 乎略讀取光學尺座標 **"), this);
    g->addWidget(Label3[0], 0, 0), g->addWidget(txtSend, 1, 0, 1, 3);
    g->addWidget(Label3[1], 2, 0), g->addWidget(txtReceive, 3, 0, 1, 3);
    g->addWidget(new QLabel("X", this), 4, 0), g->addWidget(Text1, 4, 1);
    g->addWidget(new QLabel("Y", this), 5, 0), g->addWidget(Text2, 5, 1);
    const char* captions[6] = {"&send2", "&send4", "&send18", "&send20", "&send23", "&send19"};
    // The loop index becomes the argument of send_Click, so the captions must stay in the order of
    // kCode in DataCommunion.
    for (int i = 0; i < 6; ++i) {
        send[static_cast<size_t>(i)] = PlainButton(QString("send%1").arg(i), captions[i], this);
        g->addWidget(send[static_cast<size_t>(i)], 6 + i / 3, i % 3);
        connect(send[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { send_Click(static_cast<int16_t>(i)); });
    }
    g->addWidget(Check1, 8, 0, 1, 3);
}

void frmRs232Test::Form_Load() {
    host_.SetTestOpen(-1);
}

void frmRs232Test::Form_Unload() {
    host_.SetTestOpen(0);
}

void frmRs232Test::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QDialog::closeEvent(event);
}

bool frmRs232Test::IgnoreRequests() const {
    return Check1->isChecked();
}

void frmRs232Test::Append(std::string& text, QPlainTextEdit* box, const std::string& bytes,
                          bool trim) {
    for (char c : bytes) {
        const std::string one = EchoText(std::string(1, c));
        text += one;
        // Trimming waits for the 19 that ends a frame. Txtright cuts receiveText_ whatever text
        // refers to, so trim may be true only when text is receiveText_.
        if (static_cast<uint8_t>(c) == 19 && trim && text.size() > 5000) Txtright();
    }
    QString shown = QString::fromStdString(text);
    shown.remove('\r');
    box->setPlainText(shown);
    // The whole text selected brings its end into view.
    box->selectAll();
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

void frmRs232Test::CommOutData(const std::string& frame) {
    Append(sendText_, txtSend, frame, false);
}

void frmRs232Test::CommOnComm(const std::string& bytes) {
    Append(receiveText_, txtReceive, bytes, true);
}

void frmRs232Test::Txtright() {
    if (receiveText_.size() > 1000) receiveText_ = receiveText_.substr(receiveText_.size() - 1000);
}

bool frmRs232Test::Txtinput(std::string& data) {
    inputError_ = false;
    std::string x, y;
    // An error in Text1 skips the test of Text2, yet both boxes are blanked below and must be
    // typed again.
    const bool ok = TestValueField(Text1->text().toStdString(), x) &&
                    TestValueField(Text2->text().toStdString(), y);
    if (!ok) {
        host_.Message(1405);
        Text1->setText(" ");
        Text2->setText(" ");
        inputError_ = true;
        return false;
    }
    data = x + y;
    return true;
}

void frmRs232Test::DataCommunion(int16_t index) {
    if (index < 0 || index > 5) return;
    static constexpr uint8_t kCode[6] = {208, 239, 0, 201, 204, 197};
    std::string data;
    // Indexes 1, 2 and 4 carry 14 data bytes. Index 2 goes without a code byte, so its 0 in kCode
    // is not used. Index 1 is thus 1 + 1 + 14 + 1 = 17 bytes long, index 2 is 16 and index 0 is 3.
    const bool values = index == 1 || index == 2 || index == 4;
    if (values && !Txtinput(data)) return;
    std::string frame(1, static_cast<char>(17));
    if (index != 2) frame.push_back(static_cast<char>(kCode[index]));
    frame += data;
    frame.push_back(static_cast<char>(19));
    CommOutData(frame);
    if (index == 2 && Check1->isChecked()) return;
    // A port that is closed or failing shows nothing here: the frame is in
    // the sent box, and the box's silence tells the rest.
    host_.WriteBoxPort(frame);
}

} // namespace motion
