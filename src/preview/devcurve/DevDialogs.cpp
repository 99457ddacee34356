/*
 * Collects a magnification, a title block and a print target from the user and hands them to the
 * caller. Every constructor creates its named controls, lays them out and connects the buttons.
 * The results leave by three routes: the magnification through a callback, the title entries by
 * writing into the block the caller passed in, and the print target through a getter that reads
 * the controls when asked. Label texts come largely from numbered messages, so a control's place
 * in a list also selects its text.
 */
#include "preview/devcurve/DevDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPrinterInfo>
#include <QSpinBox>

#include "platform/basic/Basic.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

namespace preview {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

frmMag::frmMag(DevMessages msg, platform::UserPrompt& prompt, std::function<void(float)> apply,
               QWidget* parent)
    : QDialog(parent), msg_(std::move(msg)), prompt_(prompt), apply_(std::move(apply)) {
    setObjectName("frmMag");
    setWindowTitle("Mag");
    QFont f = font();
    f.setFamily("Arial");
    setFont(f);
    auto* grid = new QGridLayout(this);
    DevLabel = platform::forms::Named<QLabel>("DevLabel", "Input Magnify Multiple:", this);
    DevText = platform::forms::Named<QLineEdit>("DevText", this);
    CmOk = platform::forms::Named<QPushButton>("CmOk", "Ok", this);
    // As the default button it also answers the Enter key while the cursor is in DevText.
    CmOk->setDefault(true);
    CmCancel = platform::forms::Named<QPushButton>("CmCancel", "Cancel", this);
    grid->addWidget(DevLabel, 0, 0);
    grid->addWidget(DevText, 0, 1);
    grid->addWidget(CmOk, 1, 0);
    grid->addWidget(CmCancel, 1, 1);
    connect(CmOk, &QPushButton::clicked, this, [this] { CmOk_Click(); });
    connect(CmCancel, &QPushButton::clicked, this, &QDialog::close);
}

void frmMag::CmOk_Click() {
    const double m = MagnificationInput(DevText->text().toStdString());
    // The negated comparison refuses NaN as well as 0, negative values and text without a leading
    // number. Exactly 1e6 still passes; anything above it is refused.
    if (!(m > 0) || m > 1e6) {
        prompt_.MsgBox(msg_(1468), platform::vbOKOnly);
        return;
    }
    // The callback runs before the dialog closes, so its work is done while the window is still
    // open.
    apply_(static_cast<float>(m));
    close();
}

// Keeps a reference to the caller's title block, which must therefore outlive the dialog.
frmTitleSetting::frmTitleSetting(DevTitleBlock& title, DevMessages msg, QWidget* parent)
    : QDialog(parent), title_(title), msg_(std::move(msg)) {
    setObjectName("frmTitleSetting");
    setWindowTitle("Title Setting");
    auto* grid = new QGridLayout(this);
    // The position ties everything together: entry i takes label message 1308 + i and the box
    // Text[i], so i = 2 gives message 1310, the box named Text3 and TitleOperation. cmdOK_Click
    // repeats this order and must change with it. Index 0 has to stay the icon file, because
    // CmdPic_Click writes there.
    const std::string* entries[7] = {
        &title.TitleIconFile, &title.TitleName,      &title.TitleOperation, &title.TitleComment,
        &title.TitleCompany,  &title.TitleTelephone, &title.TitleOrderNo};
    for (int i = 0; i < 7; ++i) {
        Label1[i] = platform::forms::Named<QLabel>(QString("Label1_%1").arg(i),
                                                   Q(msg_(static_cast<int16_t>(1308 + i))), this);
        Text[i] =
            platform::forms::Named<QLineEdit>(QString("Text%1").arg(i + 1), Q(*entries[i]), this);
        Label1[i]->setBuddy(Text[i]);
        grid->addWidget(Label1[i], i, 0);
        grid->addWidget(Text[i], i, 1);
    }
    CmdPic = platform::forms::Named<QPushButton>("CmdPic", "...", this);
    grid->addWidget(CmdPic, 0, 2);
    PicCmd = platform::forms::Named<QLabel>("PicCmd", this);
    PicCmd->setFixedSize(89, 89);
    PicCmd->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The logo is stretched to the fixed 89 x 89 square, whatever its own proportions.
    PicCmd->setScaledContents(true);
    grid->addWidget(PicCmd, 0, 3, 3, 1);
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", Q(msg_(1280)), this);
    cmdCancel = platform::forms::Named<QPushButton>("cmdCancel", Q(msg_(1281)), this);
    grid->addWidget(cmdOK, 3, 3);
    grid->addWidget(cmdCancel, 5, 3);
    if (!title.TitleIconFile.empty()) ShowLogo(Q(title.TitleIconFile));
    connect(CmdPic, &QPushButton::clicked, this, [this] { CmdPic_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    Text[0]->setFocus();
}

// A file that cannot be loaded leaves the picture shown before in place.
bool frmTitleSetting::ShowLogo(const QString& file) {
    const QPixmap logo(file);
    if (logo.isNull()) return false;
    PicCmd->setPixmap(logo);
    return true;
}

void frmTitleSetting::CmdPic_Click() {
    QFileDialog dialog(this, Q(msg_(732)), QString(), QString::fromUtf8("點矩陣圖 (*.bmp)"));
    dialog.setObjectName("LogoFileDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling leaves both the entry and the picture as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().first();
    // The path is entered even when ShowLogo cannot read the file; the title block itself changes
    // only in cmdOK_Click.
    Text[0]->setText(file);
    ShowLogo(file);
}

void frmTitleSetting::cmdOK_Click() {
    std::string* entries[7] = {&title_.TitleIconFile, &title_.TitleName,    &title_.TitleOperation,
                               &title_.TitleComment,  &title_.TitleCompany, &title_.TitleTelephone,
                               &title_.TitleOrderNo};
    for (int i = 0; i < 7; ++i)
        *entries[i] = platform::basic::Trim(Text[i]->text().toStdString());
    close();
}

// Every list item carries its printer name as data, and the PDF entry carries an empty text. That
// empty data is the mark by which sync and Choice recognise the PDF target.
DevPrintDialog::DevPrintDialog(DevMessages msg, const std::string& defaultPdf, QWidget* parent)
    : QDialog(parent) {
    setObjectName("DevPrintDialog");
    setWindowTitle("Print");
    auto* form = new QFormLayout(this);
    cboPrinter = platform::forms::Named<QComboBox>("cboPrinter", this);
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        cboPrinter->addItem(p.printerName(), p.printerName());
    cboPrinter->addItem(Q(msg(1787)), QString());
    const QString def = QPrinterInfo::defaultPrinterName();
    const int at = def.isEmpty() ? -1 : cboPrinter->findData(def);
    // The PDF entry was added last, so count() - 1 selects it when there is no default printer or
    // it is not listed. With two printers that is index 2.
    cboPrinter->setCurrentIndex(at >= 0 ? at : cboPrinter->count() - 1);
    txtPdfFile = platform::forms::Named<QLineEdit>("txtPdfFile", Q(defaultPdf), this);
    spnCopies = platform::forms::Named<QSpinBox>("spnCopies", this);
    spnCopies->setRange(1, 99);
    form->addRow(Q(msg(1784)), cboPrinter);
    form->addRow(Q(msg(1785)), txtPdfFile);
    form->addRow(Q(msg(1786)), spnCopies);
    auto* buttons = new QHBoxLayout;
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", Q(msg(1280)), this);
    cmdOK->setDefault(true);
    cmdCancel = platform::forms::Named<QPushButton>("cmdCancel", Q(msg(1788)), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    form->addRow(buttons);
    auto sync = [this] { txtPdfFile->setEnabled(cboPrinter->currentData().toString().isEmpty()); };
    connect(cboPrinter, &QComboBox::currentIndexChanged, this, sync);
    // The index was set before the signal was connected, so the first state of the file box has to
    // be set by hand.
    sync();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The PDF path is filled in even when a printer is chosen, so the caller has to test `printer`
// first.
DevPrintChoice DevPrintDialog::Choice() const {
    DevPrintChoice c;
    c.printer = cboPrinter->currentData().toString().toStdString();
    c.pdfFile = platform::basic::Trim(txtPdfFile->text().toStdString());
    c.copies = spnCopies->value();
    return c;
}

} // namespace preview
