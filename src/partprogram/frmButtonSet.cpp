/*
 * Runs a modal dialog that edits the four texts of a button: its repeat file, icon file, tip and
 * caption. The text boxes and state_.fields mirror each other: a change in a box is written to its
 * field at once, and ShowFields copies the fields back after Fill, a clear or a cancel. OK
 * therefore has nothing to collect, while a rejected dialog passes through state_.Cancel() first.
 * The icon preview stands apart from this and changes only where LoadPreview or ClearPreview is
 * called.
 */
#include "partprogram/frmButtonSet.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <filesystem>

#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"

namespace partprogram {

namespace {

// These numbers go to msg_; kMsgFont fetches a font family name, not a text to show.
constexpr int16_t kMsgFont = 2, kMsgOK = 10, kMsgCancel = 11, kMsgOpen = 732;
constexpr int16_t kMsgTitle = 1653, kMsgFile = 1654, kMsgIcon = 1655, kMsgTip = 1656,
                  kMsgCaption = 1657, kMsgClear = 1658;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

frmButtonSet::frmButtonSet(const std::string& iniFile, std::function<std::string(int16_t)> msg,
                           QWidget* parent)
    : QDialog(parent), msg_(std::move(msg)) {
    setObjectName("frmButtonSet");
    // The parameter msg has been moved from, so each lookup here must use msg_.
    setWindowTitle(Q(msg_(kMsgTitle)));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // Sets the member behind box, so a row must be built before that member is used. A null browse
    // leaves column 2 empty, as for the tip and caption; the returned label lets the caption row
    // be hidden later.
    auto row = [&](int r, int16_t caption, QLineEdit*& box, const char* name, QPushButton** browse,
                   const char* browseName) {
        auto* label = new QLabel(Q(msg_(caption)), this);
        box = new QLineEdit(this);
        box->setObjectName(name);
        label->setBuddy(box);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1);
        if (browse) {
            *browse = new QPushButton("...", this);
            (*browse)->setObjectName(browseName);
            grid->addWidget(*browse, r, 2);
        }
        return label;
    };
    row(0, kMsgFile, txtFileName, "txtFileName", &cmd3dFile, "cmd3dFile");
    row(1, kMsgIcon, txtIconFileName, "txtIconFileName", &cmd3dIconName, "cmd3dIconName");
    row(2, kMsgTip, txtItemName, "txtItemName", nullptr, nullptr);
    Label4 = row(3, kMsgCaption, txtIconTEXT, "txtIconTEXT", nullptr, nullptr);
    Label4->setObjectName("Label4");
    QFont tipFont = txtItemName->font();
    tipFont.setFamily(Q(msg_(kMsgFont)));
    txtItemName->setFont(tipFont);

    cmd3dIcon = platform::forms::Named<QPushButton>("cmd3dIcon", this);
    cmd3dIcon->setFixedSize(48, 48);
    cmd3dIcon->setIconSize(QSize(40, 40));
    grid->addWidget(cmd3dIcon, 0, 3, 3, 1);

    auto* buttons = new QHBoxLayout;
    SSCommand1 = platform::forms::Named<QPushButton>("SSCommand1", Q(msg_(kMsgClear)), this);
    cmd3dOK = platform::forms::Named<QPushButton>("cmd3dOK", Q(msg_(kMsgOK)), this);
    // Enter pressed in a text box triggers OK.
    cmd3dOK->setDefault(true);
    Command3D2 = platform::forms::Named<QPushButton>("Command3D2", Q(msg_(kMsgCancel)), this);
    buttons->addWidget(SSCommand1);
    buttons->addStretch();
    buttons->addWidget(cmd3dOK);
    buttons->addWidget(Command3D2);
    grid->addLayout(buttons, 4, 0, 1, 4);

    connect(cmd3dFile, &QPushButton::clicked, this, [this] { cmd3dFile_Click(); });
    connect(cmd3dIconName, &QPushButton::clicked, this, [this] { cmd3dIconName_Click(); });
    connect(cmd3dOK, &QPushButton::clicked, this, [this] { cmd3dOK_Click(); });
    connect(Command3D2, &QPushButton::clicked, this, [this] { Command3D2_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    // The inner lambda captures field by value because it outlives this call. Connected before
    // Fill can run, it also sees text set by code.
    auto follow = [this](QLineEdit* box, std::string ButtonSetFields::*field) {
        connect(box, &QLineEdit::textChanged, this,
                [this, field](const QString& t) { state_.fields.*field = t.toStdString(); });
    };
    follow(txtFileName, &ButtonSetFields::RepFile);
    follow(txtIconFileName, &ButtonSetFields::Icon);
    follow(txtItemName, &ButtonSetFields::ItemName);
    follow(txtIconTEXT, &ButtonSetFields::Text);

    // Only the value 1 shows the caption row; a missing entry reads as 0. A hidden box is still
    // filled and followed, so an existing caption survives the edit.
    const bool caption =
        platform::profile::GetProfileNumber("SYSTEM", "quickbuttontext", "0", 256, iniFile) == 1;
    Label4->setVisible(caption);
    txtIconTEXT->setVisible(caption);
}

void frmButtonSet::Fill(const ButtonSetFields& fields) {
    state_.fields = fields;
    ShowFields();
    // Emptied first, so a bitmap that fails to load does not leave the previous button's icon
    // showing.
    ClearPreview();
    if (!fields.Icon.empty()) LoadPreview(fields.Icon);
}

void frmButtonSet::showEvent(QShowEvent* event) {
    state_.Activate();
    QDialog::showEvent(event);
}

// Returns an empty string when the choice is cancelled, which callers take as no change. It opens
// in the folder of now if that exists; a bare "a.rep" has no parent folder and starts in the
// program folder.
std::string frmButtonSet::ChooseFile(const QString& filter, const QString& suffix,
                                     const std::string& now) {
    std::filesystem::path folder = platform::files::ProgramFolder();
    if (!now.empty() && std::filesystem::is_directory(std::filesystem::path(now).parent_path()))
        folder = std::filesystem::path(now).parent_path();
    QFileDialog dialog(this, Q(msg_(kMsgOpen)), Q(folder.string()), filter);
    dialog.setObjectName("CMDialog1");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void frmButtonSet::cmd3dFile_Click() {
    const std::string path = ChooseFile("Repeat File (*.rep *.REP)", "rep", state_.fields.RepFile);
    if (path.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Setting the text fires textChanged, which stores the path in state_.fields.
    txtFileName->setText(Q(path));
    QApplication::restoreOverrideCursor();
}

void frmButtonSet::cmd3dIconName_Click() {
    const std::string path = ChooseFile("Bitmap File (*.bmp *.BMP)", "bmp", state_.fields.Icon);
    if (path.empty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    txtIconFileName->setText(Q(path));
    // A bitmap that cannot be loaded leaves the preview as it was.
    LoadPreview(path);
    QApplication::restoreOverrideCursor();
}

void frmButtonSet::cmd3dOK_Click() {
    accept();
}

void frmButtonSet::Command3D2_Click() {
    reject();
}

// Qt also comes here for Escape and the window's close button, so those cancel just as Command3D2
// does.
void frmButtonSet::reject() {
    state_.Cancel();
    ShowFields();
    ClearPreview();
    QDialog::reject();
}

// The dialog stays open, so the cleared fields can still be refilled, accepted or cancelled.
void frmButtonSet::SSCommand1_Click() {
    state_.Clear();
    ShowFields();
    ClearPreview();
}

bool frmButtonSet::LoadPreview(const std::string& path) {
    QPixmap bitmap;
    if (!bitmap.load(Q(path))) return false;
    cmd3dIcon->setIcon(QIcon(bitmap));
    return true;
}

void frmButtonSet::ClearPreview() {
    cmd3dIcon->setIcon(QIcon());
}

void frmButtonSet::ShowFields() {
    // A copy, because each setText can write into state_.fields while the boxes are being filled.
    const ButtonSetFields f = state_.fields;
    txtFileName->setText(Q(f.RepFile));
    txtIconFileName->setText(Q(f.Icon));
    txtItemName->setText(Q(f.ItemName));
    txtIconTEXT->setText(Q(f.Text));
}

} // namespace partprogram
