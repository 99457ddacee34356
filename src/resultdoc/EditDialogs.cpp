#include "resultdoc/EditDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "resultdoc/PrintSetup.h"

namespace resultdoc {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A typed margin (field 1..3) in centimetres: above the field's largest (a
// number beyond every number included) it is that largest, below 0 it is 0.
double MarginValue(const std::string& text, int i) {
    const double max = kMarginMax[static_cast<size_t>(i)];
    return std::clamp(platform::basic::ValChecked(text).value_or(max), 0.0, max);
}
constexpr std::array<const char*, 4> kMarginKeys{"", "TopMarginOFPaper", "LeftMarginOFPaper",
                                                 "ButtomMarginOFPaper"};
constexpr char kPageSetup[] = "VEMOEditor/Print/PageSetup";

} // namespace

// ---------------------------------------------------------------- frmFormat

frmFormat::frmFormat(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFormat");
    setWindowTitle("Font And color");
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    FrameFont = new QGroupBox("Font", this);
    FrameFont->setObjectName("FrameFont");
    auto* fontBox = new QVBoxLayout(FrameFont);
    const char* fonts[] = {"", "HeadLIne", "String", "FrameContent"};
    for (int i = 1; i <= 3; ++i) {
        optFont[static_cast<size_t>(i)] = new QRadioButton(fonts[i], FrameFont);
        optFont[static_cast<size_t>(i)]->setObjectName(QString("optFont%1").arg(i));
        fontBox->addWidget(optFont[static_cast<size_t>(i)]);
        connect(optFont[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { Chosen = static_cast<int16_t>(i); });
    }
    FrameColor = new QGroupBox("Color", this);
    FrameColor->setObjectName("FrameColor");
    auto* colourBox = new QVBoxLayout(FrameColor);
    const char* colours[] = {"", "Backcolor", "Frame", "HeadLIne", "String", "Framecontent", "NG"};
    for (int i = 1; i <= 6; ++i) {
        OptColour[static_cast<size_t>(i)] = new QRadioButton(colours[i], FrameColor);
        OptColour[static_cast<size_t>(i)]->setObjectName(QString("OptColour%1").arg(i));
        colourBox->addWidget(OptColour[static_cast<size_t>(i)]);
        connect(OptColour[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { Chosen = static_cast<int16_t>(i); });
    }
    row->addWidget(FrameFont);
    row->addWidget(FrameColor);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton("&OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        const QString tag = Tag;
        const int16_t chosen = Chosen;
        hide();
        Tag.clear();
        if (tag == "Font" && FontChosen) FontChosen(chosen);
        if (tag == "Color" && ColorChosen) ColorChosen(chosen);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        hide();
        Tag.clear();
    });
}

void frmFormat::ShowPage(const QString& tag) {
    Tag = tag;
    Chosen = 1; // a fresh showing starts from the first entry
    const bool font = tag == "Font";
    FrameFont->setEnabled(font);
    FrameColor->setEnabled(!font);
    for (int i = 1; i <= 3; ++i)
        optFont[static_cast<size_t>(i)]->setEnabled(font);
    for (int i = 1; i <= 6; ++i)
        OptColour[static_cast<size_t>(i)]->setEnabled(!font);
    show();
    raise();
}

// ---------------------------------------------------------------- frmPrint

frmPrint::frmPrint(std::function<std::string(int16_t)> msg, std::string ini, QWidget* parent)
    : QDialog(parent), msg_(std::move(msg)), ini_(std::move(ini)) {
    setObjectName("frmPrint");
    setWindowTitle("Page and Print Steup");
    const QString face = Q(msg_(2));
    auto caption = [this, &face](QWidget* w, int16_t number) {
        const std::string text = msg_(number);
        if (!text.empty()) w->setProperty("title", Q(text));
        if (!face.trimmed().isEmpty()) {
            QFont f = w->font();
            f.setFamily(face);
            w->setFont(f);
        }
        return Q(text);
    };
    auto* outer = new QVBoxLayout(this);

    auto* frame1 = new QGroupBox(this);
    frame1->setObjectName("Frame1");
    frame1->setTitle(caption(frame1, 1289));
    auto* pageGrid = new QGridLayout(frame1);
    const int16_t marginCaptions[] = {0, 1290, 1291, 1292};
    for (int i = 1; i <= 3; ++i) {
        auto* label = new QLabel(frame1);
        label->setText(caption(label, marginCaptions[i]));
        auto*& box = txtPage[static_cast<size_t>(i)];
        box = new QLineEdit(frame1);
        box->setObjectName(QString("txtPage%1").arg(i));
        // Kept in the settings; an empty or missing one shows 0.
        box->setText(Q(platform::basic::Trim(platform::profile::GetPrivateProfileString(
            kPageSetup, kMarginKeys[static_cast<size_t>(i)], "", 60, ini_))));
        MarginFinished(i);
        lastMargin_[static_cast<size_t>(i)] = box->text();
        pageGrid->addWidget(label, i, 0);
        pageGrid->addWidget(box, i, 1);
        pageGrid->addLayout(
            Arrows(frame1, QString("UpDw%1").arg(i), [this, i](bool up) { UpDw_Click(i, up); }), i,
            2);
        pageGrid->addWidget(new QLabel("cm", frame1), i, 3);
        connect(box, &QLineEdit::textEdited, this, [this, i] { MarginEdited(i); });
        connect(box, &QLineEdit::editingFinished, this, [this, i] { MarginFinished(i); });
    }
    outer->addWidget(frame1);

    auto* frame2 = new QGroupBox(this);
    frame2->setObjectName("Frame2");
    frame2->setTitle(caption(frame2, 1293));
    auto* infoGrid = new QGridLayout(frame2);
    auto* label1 = new QLabel(frame2);
    label1->setText(caption(label1, 1294));
    NameText = new QLineEdit("UserName", frame2);
    NameText->setObjectName("NameText");
    auto* label3 = new QLabel(frame2);
    label3->setText(caption(label3, 1295));
    NotesText = new QPlainTextEdit(frame2);
    NotesText->setObjectName("NotesText");
    NotesText->setMaximumHeight(80);
    infoGrid->addWidget(label1, 0, 0);
    infoGrid->addWidget(NameText, 0, 1);
    infoGrid->addWidget(label3, 1, 0);
    infoGrid->addWidget(NotesText, 1, 1);
    outer->addWidget(frame2);

    auto* frame3 = new QGroupBox(this);
    frame3->setObjectName("Frame3");
    frame3->setTitle(caption(frame3, 1296));
    auto* scopeGrid = new QGridLayout(frame3);
    auto* label2 = new QLabel(frame3);
    label2->setText(caption(label2, 1297));
    label2->setWordWrap(true);
    scopeGrid->addWidget(label2, 0, 0, 1, 2);
    const int16_t scopeCaptions[] = {0, 1298, 1299, 1300};
    const char* scopeTexts[] = {"", "1", "999", "1"};
    for (int i = 1; i <= 3; ++i) {
        auto* label = new QLabel(frame3);
        label->setText(caption(label, scopeCaptions[i]));
        auto*& box = txtPrint[static_cast<size_t>(i)];
        box = new QLineEdit(scopeTexts[i], frame3);
        box->setObjectName(QString("txtPrint%1").arg(i));
        scopeGrid->addWidget(label, i, 0);
        scopeGrid->addWidget(box, i, 1);
        scopeGrid->addLayout(Arrows(frame3, QString("UpDwPrn%1").arg(i),
                                    [this, i](bool up) { UpDwPrn_Click(i, up); }),
                             i, 2);
    }
    outer->addWidget(frame3);

    auto* frame4 = new QGroupBox(this);
    frame4->setObjectName("Frame4");
    frame4->setTitle(caption(frame4, 1301));
    auto* modeBox = new QVBoxLayout(frame4);
    const int16_t modeCaptions[] = {1302, 1303, 1304};
    for (int i = 0; i < 3; ++i) {
        Option1[static_cast<size_t>(i)] = new QRadioButton(frame4);
        Option1[static_cast<size_t>(i)]->setObjectName(QString("Option1_%1").arg(i));
        Option1[static_cast<size_t>(i)]->setText(
            caption(Option1[static_cast<size_t>(i)], modeCaptions[i]));
        modeBox->addWidget(Option1[static_cast<size_t>(i)]);
    }
    Option1[0]->setChecked(true);
    ColorMode = new QCheckBox(frame4);
    ColorMode->setObjectName("ColorMode");
    ColorMode->setText(caption(ColorMode, 1305));
    ColorMode->setChecked(true);
    modeBox->addWidget(ColorMode);
    outer->addWidget(frame4);

    auto* buttons = new QHBoxLayout;
    cmd_Logo = new QPushButton(this);
    cmd_Logo->setObjectName("cmd_Logo");
    cmd_Logo->setText(caption(cmd_Logo, 1306));
    cmdPreview = new QPushButton(this);
    cmdPreview->setObjectName("cmdPreview");
    cmdPreview->setText(caption(cmdPreview, 1307));
    cmdPreview->setEnabled(false); // until a print preview is given
    cmdOk = new QPushButton(this);
    cmdOk->setObjectName("cmdOk");
    cmdOk->setText(caption(cmdOk, 1280));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setText(caption(cmdCancel, 1281));
    for (QPushButton* b : {cmd_Logo, cmdPreview, cmdOk, cmdCancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(cmd_Logo, &QPushButton::clicked, this, [this] { cmd_Logo_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
}

QLayout* frmPrint::Arrows(QWidget* parent, const QString& name,
                          const std::function<void(bool)>& step) {
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    for (bool up : {true, false}) {
        auto* arrow = new QToolButton(parent);
        arrow->setObjectName(name + (up ? "Up" : "Down"));
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(18, 11);
        arrow->setFocusPolicy(Qt::NoFocus);
        connect(arrow, &QToolButton::clicked, this, [step, up] { step(up); });
        pair->addWidget(arrow);
    }
    return pair;
}

void frmPrint::UpDw_Click(int i, bool up) {
    QLineEdit* box = txtPage[static_cast<size_t>(i)];
    box->setText(Q(StepMargin(box->text().toStdString(), i, up)));
    lastMargin_[static_cast<size_t>(i)] = box->text();
}

void frmPrint::UpDwPrn_Click(int i, bool up) {
    QLineEdit* box = txtPrint[static_cast<size_t>(i)];
    box->setText(Q(StepCount(box->text().toStdString(), up)));
}

void frmPrint::MarginEdited(int i) {
    QLineEdit* box = txtPage[static_cast<size_t>(i)];
    const std::string text = platform::basic::Trim(box->text().toStdString());
    // A keystroke that makes the text no number is taken back.
    if (!text.empty() && !platform::basic::IsNumeric(text))
        box->setText(lastMargin_[static_cast<size_t>(i)]);
    else
        lastMargin_[static_cast<size_t>(i)] = box->text();
}

void frmPrint::MarginFinished(int i) {
    QLineEdit* box = txtPage[static_cast<size_t>(i)];
    const std::string text = platform::basic::Trim(box->text().toStdString());
    if (text.empty()) {
        box->setText("0");
        return;
    }
    const double value = MarginValue(text, i);
    if (value != platform::basic::ValChecked(text).value_or(-1))
        box->setText(QString::number(value));
}

PrintSetupFields frmPrint::Fields() const {
    PrintSetupFields fields;
    fields.userName = NameText->text().toStdString();
    for (int i = 1; i <= 3; ++i) {
        fields.margins[static_cast<size_t>(i - 1)] =
            txtPage[static_cast<size_t>(i)]->text().toStdString();
        fields.scope[static_cast<size_t>(i - 1)] =
            txtPrint[static_cast<size_t>(i)]->text().toStdString();
    }
    return fields;
}

void frmPrint::ShowCheck(const PrintSetupCheck& check) {
    if (Show) Show(check.message ? msg_(check.message) : check.text);
    if (check.field >= 1 && check.field <= 3) txtPage[static_cast<size_t>(check.field)]->setFocus();
    if (check.field >= 4) txtPrint[static_cast<size_t>(check.field - 3)]->setFocus();
}

void frmPrint::cmdok_Click() {
    const PrintSetupFields fields = Fields();
    const PrintSetupCheck check = CheckPrintSetup(fields, true);
    auto show = [this, &check] { ShowCheck(check); };
    if (check.message == kMsgNoUserName || check.message == kMsgMarginChars) return show();
    for (int i = 1; i <= 3; ++i)
        platform::profile::WritePrivateProfileString(
            kPageSetup, kMarginKeys[static_cast<size_t>(i)],
            platform::basic::Trim(fields.margins[static_cast<size_t>(i - 1)]), ini_);
    if (!check.ok()) return show();
    const Values v = DialogValues();
    if (Print && Print(v)) close();
}

frmPrint::Values frmPrint::DialogValues() const {
    using platform::basic::Trim;
    // The scope and copies were checked to be digits within 16 bits.
    auto count = [](const QLineEdit* box) {
        return platform::basic::ValOrInt32(Trim(box->text().toStdString()), 0, {0, 32767});
    };
    auto margin = [this](int i) {
        return MarginValue(Trim(txtPage[static_cast<size_t>(i)]->text().toStdString()), i);
    };
    Values v;
    v.top = margin(1);
    v.left = margin(2);
    v.bottom = margin(3);
    v.from = count(txtPrint[1]);
    v.to = count(txtPrint[2]);
    v.copies = static_cast<int16_t>(count(txtPrint[3]));
    v.mode = Option1[1]->isChecked() ? 1 : Option1[2]->isChecked() ? 2 : 0;
    v.colour = ColorMode->isChecked() ? 1 : 0;
    v.userName = NameText->text().toStdString();
    v.notes = NotesText->toPlainText().replace(QChar('\n'), QString("\r\n")).toStdString();
    return v;
}

void frmPrint::cmdPreview_Click() {
    const PrintSetupFields fields = Fields();
    PrintSetupCheck check = CheckPrintSetup(fields, false);
    // The range's order is the preview's to judge; a number beyond the
    // 16-bit fields is refused as OK refuses it.
    for (int i = 1; check.ok() && i <= 2; ++i) {
        const std::string t = platform::basic::Trim(fields.scope[static_cast<size_t>(i - 1)]);
        const std::string digits = t.substr(std::min(t.find_first_not_of('0'), t.size()));
        if (digits.size() > 5 || platform::basic::ValChecked(digits).value_or(1e300) > 32767) {
            check.message = kMsgScopeTooLarge;
            check.field = i + 3;
        }
    }
    if (!check.ok()) return ShowCheck(check);
    if (Preview) Preview(DialogValues());
}

void frmPrint::cmd_Logo_Click() {
    const std::filesystem::path folder = platform::files::ProgramFolder();
    QFileDialog dialog(this, QString(), Q(folder.string()), "BMP Files(*.bmp)");
    dialog.setObjectName("dlg1");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The print preview's logo, kept in the program folder.
    const QImage chosen(dialog.selectedFiles().front());
    std::string error = msg_(1629);
    QByteArray bytes;
    if (!chosen.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (chosen.scaled(240, 120).save(&buffer, "BMP") &&
            platform::files::ReplaceFile(
                folder / "tempLogo.bmp",
                std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error))
            return;
    }
    if (Show) Show(msg_(1629) + "\n" + dialog.selectedFiles().front().toStdString());
}

} // namespace resultdoc
