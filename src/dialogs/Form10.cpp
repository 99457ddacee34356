#include "dialogs/Form10.h"
#include "dialogs/ButtonRow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/prompt/UserPrompt.h"

namespace dialogs {

namespace b = platform::basic;

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

Form10::Form10(int16_t noInputMode, Form10Hooks hooks, QWidget* parent)
    : QDialog(parent), NoInputMode(noInputMode), hooks_(std::move(hooks)) {
    setObjectName("Form10");
    auto msg = [this](int16_t n) { return hooks_.msg ? Q(hooks_.msg(n)) : QString(); };
    auto* layout = new QVBoxLayout(this);
    Frame7 = new QGroupBox(this);
    Frame7->setObjectName("Frame7");
    auto* frame = new QVBoxLayout(Frame7);
    Label2 = new QLabel(Frame7);
    Label2->setObjectName("Label2");
    Text1 = new QLineEdit(Frame7);
    Text1->setObjectName("Text1");
    frame->addWidget(Label2);
    frame->addWidget(Text1);
    layout->addWidget(Frame7);
    auto* keys = new QGridLayout;
    static const char* const faces[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "C"};
    for (int i = 0; i < 12; ++i) {
        auto* k = new QPushButton(QString::fromLatin1(faces[i]), this);
        k->setObjectName(QStringLiteral("cm3DNum%1").arg(i));
        k->setAutoDefault(false);
        cm3DNum[static_cast<size_t>(i)] = k;
        // 7 8 9 / 4 5 6 / 1 2 3 / 0 . C, as on a keypad
        const int row = i >= 1 && i <= 9 ? 2 - (i - 1) / 3 : 3;
        const int col = i >= 1 && i <= 9 ? (i - 1) % 3 : (i == 0 ? 0 : i - 9);
        keys->addWidget(k, row, col);
        connect(k, &QPushButton::clicked, this, [this, i] { cm3DNum_Click(i); });
    }
    layout->addLayout(keys);
    const OkCancel row = AddOkCancelRow(this, layout, msg(10), msg(11));
    Command1 = row.ok;
    Command2 = row.cancel;
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });

    // Captions by what the number is for; other modes keep the design texts.
    if (NoInputMode == 1) {
        setWindowTitle(msg(124));
        Frame7->setTitle(msg(276));
        Label2->setText(msg(277));
    } else if (NoInputMode == 4) {
        setWindowTitle(msg(29));
        Frame7->setTitle(msg(29));
        Label2->setText(msg(66));
    } else {
        setWindowTitle(tr("Number"));
    }
}

void Form10::Text1_Change() {
    if (NoInputMode == 4 && hooks_.SetMNoText) hooks_.SetMNoText(Text1->text().toStdString());
}

void Form10::cm3DNum_Click(int index) {
    if (index == 11) {
        Text1->clear();
    } else if (index == 10) {
        Text1->setText(Text1->text() + ".");
    } else if (index >= 0 && index <= 9) {
        Text1->setText(Text1->text() + QString::number(index));
    }
}

void Form10::Command1_Click() {
    const std::string text = Text1->text().toStdString();
    const double v = b::Val(text);
    if (NoInputMode == 1) {
        // Above 2000 is refused; so is a number no measurement number can hold.
        if (v > 2000 || v < -32768) {
            if (hooks_.prompt && hooks_.msg)
                hooks_.prompt->MsgBox(hooks_.msg(936), platform::vbExclamation, hooks_.msg(362));
            Text1->clear();
            return;
        }
        if (hooks_.SetMeasuNo) hooks_.SetMeasuNo(b::CInt(v));
        accept();
        return;
    }
    if (NoInputMode == 4) {
        // The store reads the element number from the measuring window and
        // warns itself about a number it cannot take.
        if (hooks_.SaveElemToMemo) hooks_.SaveElemToMemo();
        if (!b::IsNumeric(b::Trim(text)) || v >= 2000 || v < -32768) {
            Text1->clear();
            return;
        }
        if (hooks_.SetPrevSelGraphIdx) hooks_.SetPrevSelGraphIdx(b::CInt(v));
        accept();
        return;
    }
    accept();
}

} // namespace dialogs
