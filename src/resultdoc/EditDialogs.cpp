/*
 * Builds two dialogs: one picks a numbered font or colour entry, the other collects margins, page
 * range, copies and notes for a print. Neither carries out the choice itself; the results leave
 * through callbacks such as FontChosen, Print and Preview, which may be unset. In frmPrint the
 * typed texts go through Fields to CheckPrintSetup, and once accepted DialogValues turns them into
 * numbers. The margins come from the settings file when the dialog is built and are written back
 * on OK.
 */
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
#include <initializer_list>
#include <type_traits>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"
#include "resultdoc/PrintSetup.h"

namespace resultdoc {

using platform::forms::Named;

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
// Entry 0 is a filler so that the margin numbers 1 to 3 index directly. The spellings are the
// stored key names; changing one would make the saved margin unreadable and the box show 0.
constexpr std::array<const char*, 4> kMarginKeys{"", "TopMarginOFPaper", "LeftMarginOFPaper",
                                                 "ButtomMarginOFPaper"};
// Read in the constructor and written in cmdok_Click, so both have to use this one section.
constexpr char kPageSetup[] = "VEMOEditor/Print/PageSetup";

} // namespace

// ---------------------------------------------------------------- frmFormat

frmFormat::frmFormat(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFormat");
    setWindowTitle("Font And color");
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Options 1.. of a frame, named `name` and their number; a click makes
    // the option the chosen entry.
    auto choices = [this](QGroupBox* frame, const QString& name,
                          std::initializer_list<const char*> captions, auto& options) {
        auto* box = new QVBoxLayout(frame);
        // Raised before use, so the options count from 1 and slot 0 of the array is not filled.
        // The click handler copies the number, which gives each option its own.
        int16_t i = 0;
        for (const char* caption : captions) {
            ++i;
            auto* option = Named<QRadioButton>(name + QString::number(i), caption, frame);
            options[static_cast<size_t>(i)] = option;
            box->addWidget(option);
            connect(option, &QRadioButton::clicked, this, [this, i] { Chosen = i; });
        }
    };
    // The number of captions has to match the loops in ShowPage, 3 for the fonts and 6 for the
    // colours, and the arrays need one slot more.
    FrameFont = Named<QGroupBox>("FrameFont", "Font", this);
    choices(FrameFont, "optFont", {"HeadLIne", "String", "FrameContent"}, optFont);
    FrameColor = Named<QGroupBox>("FrameColor", "Color", this);
    choices(FrameColor, "OptColour",
            {"Backcolor", "Frame", "HeadLIne", "String", "Framecontent", "NG"}, OptColour);
    row->addWidget(FrameFont);
    row->addWidget(FrameColor);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout;
    cmdOK = Named<QPushButton>("cmdOK", "&OK", this);
    cmdCancel = Named<QPushButton>("cmdCancel", "&Cancel", this);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The tag and choice are copied and the tag cleared before a callback runs, so a callback
        // that calls ShowPage again keeps its new page.
        const QString tag = Tag;
        const int16_t chosen = Chosen;
        hide();
        Tag.clear();
        if (tag == "Font" && FontChosen) FontChosen(chosen);
        if (tag == "Color" && ColorChosen) ColorChosen(chosen);
    });
    // Cancel drops the tag and calls nothing, so the caller hears only of an OK.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        hide();
        Tag.clear();
    });
}

// Shows both frames but enables one: "Font" the fonts, any other tag the colours. The OK handler
// compares exactly, so a tag other than "Font" or "Color" would close without a callback.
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
    // Message 2 is used as the font family of the captions; a blank one leaves the widgets' own
    // font.
    const QString face = Q(msg_(2));
    auto caption = [this, &face](QWidget* w, int16_t number) {
        const std::string text = msg_(number);
        // On a group box this sets the real title. On other widgets it only adds a dynamic
        // property, and their visible text is set by `put`.
        if (!text.empty()) w->setProperty("title", Q(text));
        if (!face.trimmed().isEmpty()) {
            QFont f = w->font();
            f.setFamily(face);
            w->setFont(f);
        }
        return Q(text);
    };
    // `w` named `name` (none for a plain label) with the catalogue's text
    // `number`: a frame's title, another control's caption.
    auto put = [&caption](auto* w, const char* name, int16_t number) {
        if (name) w->setObjectName(name);
        const QString text = caption(w, number);
        // Has to be decided at compile time: a group box has no setText and a label or button no
        // setTitle, so an ordinary if would not compile.
        if constexpr (std::is_same_v<decltype(w), QGroupBox*>)
            w->setTitle(text);
        else
            w->setText(text);
        return w;
    };
    auto* outer = new QVBoxLayout(this);

    auto* frame1 = put(new QGroupBox(this), "Frame1", 1289);
    auto* pageGrid = new QGridLayout(frame1);
    const int16_t marginCaptions[] = {0, 1290, 1291, 1292};
    for (int i = 1; i <= 3; ++i) {
        auto* label = put(new QLabel(frame1), nullptr, marginCaptions[i]);
        // A reference to the array's pointer, so assigning the new box also fills txtPage.
        auto*& box = txtPage[static_cast<size_t>(i)];
        box = Named<QLineEdit>(QString("txtPage%1").arg(i), frame1);
        // Kept in the settings; an empty or missing one shows 0.
        box->setText(Q(platform::basic::Trim(platform::profile::GetPrivateProfileString(
            kPageSetup, kMarginKeys[static_cast<size_t>(i)], "", 60, ini_))));
        // Corrects the stored text before it is remembered: an empty one becomes 0 and one out of
        // range its limit. The first text MarginEdited can fall back to is therefore already a
        // usable margin.
        MarginFinished(i);
        lastMargin_[static_cast<size_t>(i)] = box->text();
        pageGrid->addWidget(label, i, 0);
        pageGrid->addWidget(box, i, 1);
        pageGrid->addLayout(
            Arrows(frame1, QString("UpDw%1").arg(i), [this, i](bool up) { UpDw_Click(i, up); }), i,
            2);
        pageGrid->addWidget(new QLabel("cm", frame1), i, 3);
        // textEdited fires for typing but not for setText, so MarginEdited can put the old text
        // back without calling itself again.
        connect(box, &QLineEdit::textEdited, this, [this, i] { MarginEdited(i); });
        connect(box, &QLineEdit::editingFinished, this, [this, i] { MarginFinished(i); });
    }
    outer->addWidget(frame1);

    auto* frame2 = put(new QGroupBox(this), "Frame2", 1293);
    auto* infoGrid = new QGridLayout(frame2);
    auto* label1 = put(new QLabel(frame2), nullptr, 1294);
    NameText = Named<QLineEdit>("NameText", "UserName", frame2);
    auto* label3 = put(new QLabel(frame2), nullptr, 1295);
    NotesText = Named<QPlainTextEdit>("NotesText", frame2);
    NotesText->setMaximumHeight(80);
    infoGrid->addWidget(label1, 0, 0);
    infoGrid->addWidget(NameText, 0, 1);
    infoGrid->addWidget(label3, 1, 0);
    infoGrid->addWidget(NotesText, 1, 1);
    outer->addWidget(frame2);

    auto* frame3 = put(new QGroupBox(this), "Frame3", 1296);
    auto* scopeGrid = new QGridLayout(frame3);
    auto* label2 = put(new QLabel(frame3), nullptr, 1297);
    label2->setWordWrap(true);
    scopeGrid->addWidget(label2, 0, 0, 1, 2);
    const int16_t scopeCaptions[] = {0, 1298, 1299, 1300};
    // The boxes are first page, last page and copies, in the order DialogValues reads them; 1 to
    // 999 stands for a range wide enough for ordinary documents.
    const char* scopeTexts[] = {"", "1", "999", "1"};
    for (int i = 1; i <= 3; ++i) {
        auto* label = put(new QLabel(frame3), nullptr, scopeCaptions[i]);
        auto*& box = txtPrint[static_cast<size_t>(i)];
        box = Named<QLineEdit>(QString("txtPrint%1").arg(i), scopeTexts[i], frame3);
        scopeGrid->addWidget(label, i, 0);
        scopeGrid->addWidget(box, i, 1);
        scopeGrid->addLayout(Arrows(frame3, QString("UpDwPrn%1").arg(i),
                                    [this, i](bool up) { UpDwPrn_Click(i, up); }),
                             i, 2);
    }
    outer->addWidget(frame3);

    auto* frame4 = put(new QGroupBox(this), "Frame4", 1301);
    auto* modeBox = new QVBoxLayout(frame4);
    const int16_t modeCaptions[] = {1302, 1303, 1304};
    for (int i = 0; i < 3; ++i) {
        // These options count from 0, unlike the text boxes, and the index is the mode that
        // DialogValues returns.
        auto*& option = Option1[static_cast<size_t>(i)];
        option = put(new QRadioButton(frame4), nullptr, modeCaptions[i]);
        option->setObjectName(QString("Option1_%1").arg(i));
        modeBox->addWidget(option);
    }
    Option1[0]->setChecked(true);
    ColorMode = put(new QCheckBox(frame4), "ColorMode", 1305);
    ColorMode->setChecked(true);
    modeBox->addWidget(ColorMode);
    outer->addWidget(frame4);

    auto* buttons = new QHBoxLayout;
    cmd_Logo = put(new QPushButton(this), "cmd_Logo", 1306);
    cmdPreview = put(new QPushButton(this), "cmdPreview", 1307);
    cmdPreview->setEnabled(false); // until a print preview is given
    cmdOk = put(new QPushButton(this), "cmdOk", 1280);
    // Enter in a single-line box therefore acts as OK.
    cmdOk->setDefault(true);
    cmdCancel = put(new QPushButton(this), "cmdCancel", 1281);
    for (QPushButton* b : {cmd_Logo, cmdPreview, cmdOk, cmdCancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(cmd_Logo, &QPushButton::clicked, this, [this] { cmd_Logo_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
}

// Builds an up and a down button beside a box, named for example "UpDw2Up" and "UpDw2Down". The
// buttons belong to `parent`, while the layout has no owner until the caller adds it to its grid.
QLayout* frmPrint::Arrows(QWidget* parent, const QString& name,
                          const std::function<void(bool)>& step) {
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    for (bool up : {true, false}) {
        auto* arrow = new QToolButton(parent);
        arrow->setObjectName(name + (up ? "Up" : "Down"));
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // Holding an arrow down repeats the click, so the value keeps stepping.
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(18, 11);
        // Without focus of its own the arrow leaves the cursor in the text box, and a click does
        // not set off that box's editingFinished.
        arrow->setFocusPolicy(Qt::NoFocus);
        // The handler keeps its own copy of `step`, because the reference passed in ends with the
        // constructor's call.
        connect(arrow, &QToolButton::clicked, this, [step, up] { step(up); });
        pair->addWidget(arrow);
    }
    return pair;
}

// Since setText does not reach MarginEdited, the stepped text is remembered here. Otherwise the
// next wrong keystroke would bring back the margin from before the step.
void frmPrint::UpDw_Click(int i, bool up) {
    QLineEdit* box = txtPage[static_cast<size_t>(i)];
    box->setText(Q(StepMargin(box->text().toStdString(), i, up)));
    lastMargin_[static_cast<size_t>(i)] = box->text();
}

// Page and copy texts are not corrected while typing, so no earlier text is kept; they are checked
// on OK or preview.
void frmPrint::UpDwPrn_Click(int i, bool up) {
    QLineEdit* box = txtPrint[static_cast<size_t>(i)];
    box->setText(Q(StepCount(box->text().toStdString(), up)));
}

// Runs on each keystroke. After "1.5" a typed "x" would make "1.5x", so the box returns to "1.5".
// An empty box is accepted here, because the user may be about to type a new number, and becomes 0
// in MarginFinished.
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
    // The box is rewritten only if the limits changed the number, so "2.50" stays as typed. A text
    // without a usable value compares as -1, which no limited margin equals, and is replaced by
    // the field's largest.
    if (value != platform::basic::ValChecked(text).value_or(-1))
        box->setText(QString::number(value));
}

// Copies the texts untrimmed and shifts the numbering: boxes count from 1, the arrays of
// PrintSetupFields from 0.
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

// A message number of 0 means that the check brings its own text. Fields 1 to 3 are the margins
// and those from 4 on the scope boxes, so field 5 puts the cursor in txtPrint[2].
void frmPrint::ShowCheck(const PrintSetupCheck& check) {
    if (Show) Show(check.message ? msg_(check.message) : check.text);
    if (check.field >= 1 && check.field <= 3) txtPage[static_cast<size_t>(check.field)]->setFocus();
    if (check.field >= 4) txtPrint[static_cast<size_t>(check.field - 3)]->setFocus();
}

// Checks, saves the margins, then prints. The dialog closes only if Print is set and returns true;
// otherwise the entries stay for another try.
void frmPrint::cmdok_Click() {
    const PrintSetupFields fields = Fields();
    const PrintSetupCheck check = CheckPrintSetup(fields, true);
    auto show = [this, &check] { ShowCheck(check); };
    // These two errors return before anything is stored. Any other error is shown only after the
    // margins are written, so a wrong page range does not lose them.
    if (check.message == kMsgNoUserName || check.message == kMsgMarginChars) return show();
    // Stored as typed apart from outer spaces; the limits are applied again when the next dialog
    // loads them.
    for (int i = 1; i <= 3; ++i)
        platform::profile::WritePrivateProfileString(
            kPageSetup, kMarginKeys[static_cast<size_t>(i)],
            platform::basic::Trim(fields.margins[static_cast<size_t>(i - 1)]), ini_);
    if (!check.ok()) return show();
    const Values v = DialogValues();
    if (Print && Print(v)) close();
}

// Converts the boxes for Print and Preview. The margins pass through their limits once more, so
// the result is in range whatever text the box holds.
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
    // With neither the second nor the third option chosen the mode is 0, the first option.
    v.mode = Option1[1]->isChecked() ? 1 : Option1[2]->isChecked() ? 2 : 0;
    v.colour = ColorMode->isChecked() ? 1 : 0;
    v.userName = NameText->text().toStdString();
    // Qt separates lines with a bare line feed; the notes are handed on with CR LF.
    v.notes = NotesText->toPlainText().replace(QChar('\n'), QString("\r\n")).toStdString();
    return v;
}

// Uses the same boxes as OK but stores no margins and leaves the dialog open.
void frmPrint::cmdPreview_Click() {
    const PrintSetupFields fields = Fields();
    PrintSetupCheck check = CheckPrintSetup(fields, false);
    // The range's order is the preview's to judge; a number beyond the
    // 16-bit fields is refused as OK refuses it.
    for (int i = 1; check.ok() && i <= 2; ++i) {
        const std::string t = platform::basic::Trim(fields.scope[static_cast<size_t>(i - 1)]);
        // Leading zeros do not count towards the length: "0000012" is tested as "12". With no
        // digit other than 0, find_first_not_of returns npos, and the min keeps the start within
        // the text, where substr would otherwise throw.
        const std::string digits = t.substr(std::min(t.find_first_not_of('0'), t.size()));
        // More than five digits cannot fit and are refused by length alone; five digits are
        // compared, so 32767 passes and 40000 does not.
        if (digits.size() > 5 || platform::basic::ValChecked(digits).value_or(1e300) > 32767) {
            check.message = kMsgScopeTooLarge;
            // Gives 4 or 5, which ShowCheck turns back into the first or last page box.
            check.field = i + 3;
        }
    }
    if (!check.ok()) return ShowCheck(check);
    if (Preview) Preview(DialogValues());
}

// Lets the user pick a picture and stores it as tempLogo.bmp in the program folder. Cancelling
// changes nothing.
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
    // A file that cannot be read as a picture gives a null image and goes straight to the message
    // below.
    if (!chosen.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is stretched to exactly 240 by 120 whatever its proportions, so a square one
        // comes out twice as wide as high. It is encoded in memory first, so a failed encoding
        // never reaches the existing logo file.
        if (chosen.scaled(240, 120).save(&buffer, "BMP") &&
            platform::files::ReplaceFile(
                folder / "tempLogo.bmp",
                std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error))
            return;
    }
    // Reached when reading, encoding or replacing failed; success has already returned.
    if (Show) Show(msg_(1629) + "\n" + dialog.selectedFiles().front().toStdString());
}

} // namespace resultdoc
