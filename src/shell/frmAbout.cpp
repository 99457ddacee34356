/*
 * Builds the dialog's widgets in code, lays them out in a grid and fills them with fixed and
 * catalogue texts. The constructor creates and connects everything first and calls Form_Load last,
 * because Form_Load writes to the labels and the OK button without checking them. The system
 * information button ends in a message from the prompt, which is held by reference and has to
 * outlive the dialog.
 */
#include "shell/frmAbout.h"

#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace shell {

namespace {

// fromStdString decodes UTF-8, so the message texts and the version must arrive in that encoding.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

constexpr int16_t kSysInfoUnavailable = 1604;

} // namespace

bool GetKeyValue(int32_t, const std::string&, const std::string&, std::string& value) {
    // Emptying the value keeps text from an earlier call from passing as a result.
    value.clear();
    return false;
}

frmAbout::frmAbout(const std::string& versionText, MessageText msg, platform::UserPrompt& ui,
                   QWidget* parent)
    : QDialog(parent), version_(versionText), msg_(std::move(msg)), ui_(ui) {
    setObjectName("frmAbout");
    picIcon = platform::forms::Named<QLabel>("picIcon", this);
    // An application without a window icon gets the style's computer icon instead.
    const QIcon icon = QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_ComputerIcon)
                           : QApplication::windowIcon();
    picIcon->setPixmap(icon.pixmap(32, 32));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    lblTitle = label("lblTitle");
    lblVersion = label("lblVersion");
    lblDescription = label("lblDescription");
    lblDisclaimer = label("lblDisclaimer");
    Label1 = label("Label1");
    Label2 = label("Label2");
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", this);
    cmdOK->setDefault(true);
    cmdSysInfo = platform::forms::Named<QPushButton>("cmdSysInfo", tr("&System Info..."), this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 to 2, beside title, version and description.
    grid->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblDescription, 2, 1);
    grid->addWidget(Label1, 3, 1);
    grid->addWidget(Label2, 4, 1);
    grid->addWidget(lblDisclaimer, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    grid->addLayout(buttons, 6, 0, 1, 2);
    setMinimumWidth(420);
    Form_Load();
}

void frmAbout::Form_Load() {
    Label1->setText(Q(msg_(5)));
    lblDisclaimer->setText(Q(msg_(4)));
    setWindowTitle("About TAV25D");
    lblTitle->setText("TAV25D Vision Measuring Software");
    lblVersion->setText(Q("Ver " + version_));
    lblDescription->setText(Q("CNC " + msg_(702)));
    cmdOK->setText(Q(msg_(10)));
    Label2->setText(Q(msg_(1101)));
    // The catalogue's family; its character set (message 1104) has no
    // counterpart here: the family itself carries the script.
    const QString family = Q(msg_(2));
    // Each listed widget starts from its own current font. Label2 and cmdSysInfo are not listed;
    // they take their font from the dialog through Qt's inheritance.
    for (QWidget* w : std::initializer_list<QWidget*>{this, lblVersion, cmdOK, lblTitle, Label1,
                                                      lblDisclaimer, lblDescription}) {
        QFont f = w->font();
        platform::forms::SetCatalogueFamily(f, family);
        w->setFont(f);
    }
    // Read after the loop, so the title builds on the font set there; a size of 10 points becomes
    // 15.
    QFont title = lblTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    lblTitle->setFont(title);
}

void frmAbout::StartSysInfo() {
    std::string path;
    // 0x80000002 is above the largest int32_t, so it is written as unsigned and cast, which gives
    // -2147483646.
    constexpr int32_t kLocalMachine = static_cast<int32_t>(0x80000002u);
    if (!GetKeyValue(kLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path))
        GetKeyValue(kLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path);
    // Nothing names a program on this platform: no outside program is ever
    // started from here.
    ui_.MsgBox(msg_(kSysInfoUnavailable), platform::vbInformation | platform::vbOKOnly);
}

} // namespace shell
