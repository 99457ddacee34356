/*
 * Lets the operator choose the look of new marks, one dialog for text and one for lines. On
 * opening, each reads its section of the settings file into the shared mark settings and fills its
 * controls from there. Picks from the font and colour dialogs wait in private members and reach
 * the mark settings only on OK, which then writes the section back. The base class supplies the
 * catalogue texts and the button row, and its OK button calls the derived dialog's handler.
 */
#include "marks/frmIViewP.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "marks/MarkButtons.h"
#include "platform/basic/Basic.h"
#include "platform/forms/FontStyle.h"
#include "platform/forms/NamedControls.h"

namespace marks {

namespace {

// Line-type names, one per pen style 0 .. 6.
constexpr int16_t kMsgFirstLineType = 1946;
constexpr int16_t kMsgOneLineText = 1953;

// A style sheet sets the background, so the same code serves a label and a push button. Colour 255
// has only its low byte, red, set and shows as #ff0000.
void Swatch(QWidget& w, int32_t color) {
    w.setAutoFillBackground(true);
    w.setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                        .arg(QColor(RgbOf(color)).name()));
}

QString SizeText(double points) {
    // This format drops trailing zeros: 9 shows as "9" and 10.5 as "10.5".
    return QString::number(points, 'g', 6);
}

} // namespace

// The settings are held by reference and must outlive the dialog. The title is read through msg_,
// since `msg` has been moved from by then.
MarkStyleDialog::MarkStyleDialog(MarkSettings& settings, std::string iniFile, MessageText msg,
                                 const char* name, int16_t title, QWidget* parent)
    : QDialog(parent), m_(settings), ini_(std::move(iniFile)), msg_(std::move(msg)) {
    setObjectName(name);
    setWindowTitle(Text(title));
}

QHBoxLayout* MarkStyleDialog::AddButtons() {
    const OkCancelRow buttons = AddOkCancel(this, Text(10), Text(11));
    cmdOK = buttons.ok;
    cmdOK->setDefault(true);
    cmdCancel = buttons.cancel;
    // The handler is virtual and looked up at the click, so connecting here in the base reaches
    // the derived dialog's own OK.
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Cancel only closes: picks not yet confirmed are dropped, while the values loaded at opening
    // stay in the settings.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    return buttons.row;
}

QString MarkStyleDialog::Text(int16_t n) const {
    return QString::fromStdString(msg_ ? msg_(n) : std::string());
}

frmIViewP1::frmIViewP1(MarkSettings& settings, std::string iniFile, MessageText msg,
                       QWidget* parent)
    : MarkStyleDialog(settings, std::move(iniFile), std::move(msg), "frmIViewP1", 1341, parent) {
    // The parameter `msg` was moved into the base class, so texts must come through Text or msg_
    // from here on.
    auto text = [this](int16_t n) { return Text(n); };
    // Message 1342 is used as a font name: here for the dialog, further down as the default when
    // the settings file names no font.
    const QFont dialogFont(text(1342));
    setFont(dialogFont);
    Frame1 = platform::forms::Named<QGroupBox>("Frame1", text(1344), this);
    Label1 = platform::forms::Named<QLabel>("Label1", text(1352), Frame1);
    lblFontName = platform::forms::Named<QLabel>("lblFontName", Frame1);
    Label2 = platform::forms::Named<QLabel>("Label2", text(1353), Frame1);
    lblFontSize = platform::forms::Named<QLabel>("lblFontSize", Frame1);
    Label3 = platform::forms::Named<QLabel>("Label3", text(1354), Frame1);
    lblFontBold = platform::forms::Named<QLabel>("lblFontBold", Frame1);
    lblFontColor = platform::forms::Named<QLabel>("lblFontColor", text(1345), Frame1);
    Pic1 = platform::forms::Named<QLabel>("Pic1", Frame1);
    Pic1->setFixedSize(48, 18);
    cmdSize = platform::forms::Named<QPushButton>("cmdSize", text(1343), Frame1);
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblFontName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(lblFontSize, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(lblFontBold, 2, 1);
    grid->addWidget(lblFontColor, 3, 0);
    grid->addWidget(Pic1, 3, 1);
    grid->addWidget(cmdSize, 4, 0, 1, 2);
    Text1 = platform::forms::Named<QLineEdit>("Text1", this);
    Text1->setMinimumHeight(40);
    // Called after Text1 is made, because Qt's tab order follows creation: Tab goes from the text
    // to OK and then Cancel.
    QHBoxLayout* buttons = AddButtons();
    auto* all = new QVBoxLayout(this);
    all->addWidget(Frame1);
    all->addWidget(Text1);
    all->addLayout(buttons);

    // Every opening takes the stored values into the settings of new marks.
    const TextMarkStyle s = ReadTextMarkStyle(ini_, msg_ ? msg_(1342) : std::string());
    ApplyTextStyle(s, m_);
    QFont f(QString::fromStdString(s.font));
    f.setBold(s.bold);
    f.setItalic(s.italic);
    lblFontName->setFont(QFont("System", 8));
    // The caption is not part of the stored style, so it comes from the mark settings in memory
    // and not from the file.
    Text1->setText(QString::fromStdString(m_.MarkTextCaption));
    ShowChoice(f, s.size, s.color);
    // ShowChoice has filled the chosen values, but they count only after a visit to the font
    // button. Until then OK leaves the loaded font values as they were read.
    FontChosen = false;

    connect(cmdSize, &QPushButton::clicked, this, [this] { cmdSize_Click(); });
}

// Shows a choice and remembers it for OK. The preview needs a positive size, so 0 points are drawn
// at 9, while the size label and chosenPoints_ keep the 0.
void frmIViewP1::ShowChoice(const QFont& font, double points, int32_t color) {
    QFont shown = font;
    shown.setPointSizeF(points > 0 ? points : 9);
    lblFontName->setText(shown.family());
    lblFontSize->setText(SizeText(points));
    lblFontBold->setText(QString::fromStdString(msg_ ? msg_(shown.bold() ? 1346 : 1347) : ""));
    Swatch(*Pic1, color);
    Text1->setFont(shown);
    QPalette p = Text1->palette();
    p.setColor(QPalette::Text, QColor(RgbOf(color)));
    Text1->setPalette(p);
    chosenFont_ = shown;
    chosenPoints_ = points;
    chosenColor_ = color;
}

void frmIViewP1::cmdSize_Click() {
    // Preset with the values of the opening (or of the last OK); a cancel in
    // either dialog keeps them.
    QFont preset(QString::fromStdString(m_.MarkTextFont));
    preset.setPointSize(m_.MarkTextSize > 0 ? m_.MarkTextSize : 9);
    preset.setBold(m_.MarkTextBold);
    preset.setItalic(m_.MarkTextItalic);
    const QString style = platform::forms::PlainStyleOf(preset);
    if (!style.isEmpty()) preset.setStyleName(style);
    QFont font = preset;
    double points = m_.MarkTextSize;
    {
        // The block ends the font dialog's life before the colour dialog opens.
        QFontDialog d(preset, this);
        d.setObjectName("Dlg1");
        d.setOption(QFontDialog::DontUseNativeDialog);
        if (d.exec() == QDialog::Accepted) {
            font = d.selectedFont();
            // Qt reports -1 for a font sized in pixels; the earlier size is kept then.
            points = font.pointSizeF() > 0 ? font.pointSizeF() : points;
        }
    }
    int32_t color = m_.MarkTextColor;
    {
        QColorDialog d(QColor(RgbOf(color)), this);
        d.setObjectName("Dlg1Color");
        d.setOption(QColorDialog::DontUseNativeDialog);
        if (d.exec() == QDialog::Accepted) color = ColourOf(d.selectedColor().rgb());
    }
    // With both dialogs cancelled this shows the values of the mark settings again, also in place
    // of an earlier pick not yet confirmed by OK.
    ShowChoice(font, points, color);
    FontChosen = true;
}

void frmIViewP1::cmdOK_Click() {
    std::string caption;
    // Checked before anything is stored, so a refused text leaves the mark settings untouched and
    // the dialog open.
    if (!MarkCaptionOf(Text1->text().toStdString(), caption)) {
        // A label shows one line: the text goes back to the operator.
        if (Tell) Tell(kMsgOneLineText);
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    if (FontChosen) {
        m_.MarkTextFont = chosenFont_.family().toStdString();
        // The dialog can return fractions but the setting is whole: 10.5 points are shown as such
        // and stored as 10.
        m_.MarkTextSize = WholePoints(chosenPoints_);
        m_.MarkTextBold = chosenFont_.bold();
        m_.MarkTextItalic = chosenFont_.italic();
        m_.MarkTextColor = chosenColor_;
    }
    m_.MarkTextCaption = caption;
    // The mark settings are already updated here, so new marks take the values even if a key
    // cannot be written; the dialog closes in both cases.
    WriteTextMarkStyle(
        {m_.MarkTextFont, m_.MarkTextSize, m_.MarkTextBold, m_.MarkTextItalic, m_.MarkTextColor},
        ini_);
    accept();
}

frmIViewP2::frmIViewP2(MarkSettings& settings, std::string iniFile, MessageText msg,
                       QWidget* parent)
    : MarkStyleDialog(settings, std::move(iniFile), std::move(msg), "frmIViewP2", 1348, parent) {
    auto text = [this](int16_t n) { return Text(n); };
    Label1 = platform::forms::Named<QLabel>("Label1", text(1349), this);
    cboType = platform::forms::Named<QComboBox>("cboType", this);
    // Added in the order of the pen styles, messages 1946 to 1952, so the list index is the pen
    // style itself. Loading and OK both rely on that.
    for (int16_t i = 0; i <= kLastPenStyle; ++i)
        cboType->addItem(text(static_cast<int16_t>(kMsgFirstLineType + i)));
    Label2 = platform::forms::Named<QLabel>("Label2", text(1350), this);
    txtSize = platform::forms::Named<QLineEdit>("txtSize", this);
    txtSize->setFont(QFont(text(1342)));
    Label3 = platform::forms::Named<QLabel>("Label3", text(1351), this);
    picColor = platform::forms::Named<QPushButton>("picColor", this);
    picColor->setFlat(true);
    picColor->setFixedSize(48, 22);
    QHBoxLayout* buttons = AddButtons();
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cboType, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtSize, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(picColor, 2, 1);
    grid->addLayout(buttons, 3, 0, 1, 2);

    const LineMarkStyle s = ReadLineMarkStyle(ini_);
    ApplyLineStyle(s, m_);
    // A valid index in any case, as ReadLineMarkStyle turns a style outside 0 .. 6 into 0.
    cboType->setCurrentIndex(s.type);
    // This also sets swatch_, so OK without a visit to the colour dialog stores the loaded colour
    // again.
    ShowSwatch(s.color);
    txtSize->setText(QString::number(s.size));

    connect(picColor, &QPushButton::clicked, this, [this] { picColor_Click(); });
}

void frmIViewP2::ShowSwatch(int32_t color) {
    swatch_ = color;
    Swatch(*picColor, color);
}

void frmIViewP2::picColor_Click() {
    QColorDialog d(QColor(RgbOf(m_.MarkLineColor)), this);
    d.setObjectName("Dlg1");
    d.setOption(QColorDialog::DontUseNativeDialog);
    // A cancel goes back to the colour in the mark settings, not to an earlier pick that OK has
    // not confirmed.
    ShowSwatch(d.exec() == QDialog::Accepted ? ColourOf(d.selectedColor().rgb())
                                             : m_.MarkLineColor);
}

void frmIViewP2::cmdOK_Click() {
    m_.MarkLineColor = swatch_;
    const int type = cboType->currentIndex();
    // Qt gives -1 when no entry is selected; that becomes style 0.
    m_.MarkLineType = type < 0 || type > kLastPenStyle ? int16_t{0} : static_cast<int16_t>(type);
    // The width in use is passed as the fallback: with 3 in the settings, an empty field or "abc"
    // keeps 3, and "5" gives 5.
    m_.MarkLineSize = TypedLineSize(txtSize->text().toStdString(), m_.MarkLineSize);
    WriteLineMarkStyle({m_.MarkLineType, m_.MarkLineSize, m_.MarkLineColor}, ini_);
    accept();
}

} // namespace marks
