/*
 * Provides the windows for saving and opening program files, built on a shared base with drive,
 * folder and file lists. A choice of drive or folder goes through ChangeFolder, which reads the
 * folder and, if that works, lets ShowFolder refill the lists. The base creates Command1 but
 * neither places it nor gives it an action; each derived window does both. Saving is decided by
 * state_, while opening only works out the chosen path.
 */
#include "partprogram/ProgramWindows.h"
#include "platform/forms/NamedControls.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace fs = std::filesystem;

namespace partprogram {

namespace {
const QString kFilter = QStringLiteral("*.REP");
constexpr int kPathRole = Qt::UserRole;

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// The wait cursor while a folder is read.
struct WaitCursor {
    // Override cursors stack, so each one set needs exactly one restore. The destructor gives it
    // on every way out, and copying is barred because a copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace

// The drives are read once here, so a medium mounted later is missing until a new window is made.
// If the start folder cannot be read, the window still opens, showing the path without contents,
// and the reason is reported.
ProgramFileWindow::ProgramFileWindow(fs::path folder, std::function<std::string(int16_t)> msg,
                                     std::function<void(const std::string&)> report,
                                     QWidget* parent)
    : QDialog(parent), folder_(WholeFolder(folder)), msg_(std::move(msg)),
      report_(std::move(report)), drives_(Drives()) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](int16_t n) { return new QLabel(Text(n), this); };
    Drive1 = platform::forms::Named<QComboBox>("Drive1", this);
    for (const fs::path& d : drives_)
        Drive1->addItem(Q(d));
    Dir1 = platform::forms::Named<QListWidget>("Dir1", this);
    DirPath = platform::forms::Named<QLabel>("DirPath", this);
    File1 = platform::forms::Named<QListWidget>("File1", this);
    Text1 = platform::forms::Named<QLineEdit>("Text1", kFilter, this);
    grid->addWidget(label(304), 0, 0);
    grid->addWidget(Drive1, 0, 1);
    grid->addWidget(label(305), 1, 0);
    grid->addWidget(DirPath, 1, 1);
    grid->addWidget(Dir1, 2, 0);
    grid->addWidget(File1, 2, 1);
    grid->addWidget(label(357), 3, 0);
    grid->addWidget(Text1, 3, 1);
    layout->addLayout(grid);
    Command1 = platform::forms::Named<QPushButton>("Command1", this);
    Command1->setAutoDefault(false);
    // The start text is the list's filter, not a name: typed keys replace it,
    // wherever the cursor stood in it ("*.REP" + "B" gives "B").
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& t) {
        // For "*.REPB" with the cursor at 6, the filter is found at 0, "B" remains and the cursor
        // goes to 1. A text without the whole filter, or equal to it, is left as typed. setText
        // does not emit textEdited, so this handler does not call itself.
        const int at = t.indexOf(kFilter, 0, Qt::CaseInsensitive);
        if (at < 0 || t.size() == kFilter.size()) return;
        const int cursor = Text1->cursorPosition();
        QString name = t;
        name.remove(at, kFilter.size());
        Text1->setText(name);
        Text1->setCursorPosition(cursor > at ? std::max(at, cursor - int(kFilter.size())) : cursor);
    });
    // A text with a wildcard is a pattern, never a file's name.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        Command1->setEnabled(frmVEREPSV::NameCanBeSaved(t.toStdString()));
    });
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Text1->setText(item->text()); });
    // EntryPath makes a path of its own before ChangeFolder starts, which matters because
    // ShowFolder clears Dir1 and deletes the clicked item.
    connect(Dir1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ChangeFolder(EntryPath(item)); });
    // The activated signal comes only from the operator, so setCurrentIndex in ShowFolder does not
    // lead back here. The index fits drives_ because the box was filled in that order.
    connect(Drive1, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(drives_.size())) ChangeFolder(drives_[size_t(index)]);
    });
    std::string why;
    if (auto listing = ListFolder(folder_, &why)) {
        ShowFolder(*listing);
    } else {
        ShowFolder({});
        if (report_) report_(why);
    }
}

// Without a message source the number itself is shown, for example "304".
QString ProgramFileWindow::Text(int16_t n) const {
    return QString::fromStdString(msg_ ? msg_(n) : std::to_string(n));
}

// The full path is stored with the item, since its visible text is indented and holds just one
// folder name.
fs::path ProgramFileWindow::EntryPath(const QListWidgetItem* item) {
    return item ? fs::path(item->data(kPathRole).toString().toStdString()) : fs::path();
}

// Reads the new folder before touching any state, so a failure leaves folder_ and the lists as
// they were and returns false.
bool ProgramFileWindow::ChangeFolder(const fs::path& folder) {
    std::optional<FolderListing> listing;
    std::string why;
    {
        // The inner block ends the wait cursor before report_ is called, so a message shown there
        // has the normal cursor.
        WaitCursor wait;
        listing = ListFolder(folder, &why);
    }
    if (!listing) {
        // The lists stay on the folder they showed, the drive list with them.
        Drive1->setCurrentIndex(Drive1->findText(Q(DriveOf(folder_, drives_))));
        if (report_) report_(why);
        return false;
    }
    folder_ = WholeFolder(folder);
    ShowFolder(*listing);
    return true;
}

// Takes folder_ as already set and the listing as belonging to it. With drive "/" and folder
// "/home/work", Dir1 gets "/", "home" indented by 2, "work" by 4 and the sub-folders of "work" by
// 6.
void ProgramFileWindow::ShowFolder(const FolderListing& listing) {
    const fs::path drive = DriveOf(folder_, drives_);
    Drive1->setCurrentIndex(Drive1->findText(Q(drive)));
    // The path from the drive down, one step further in per folder, then
    // the folder's own sub-folders one step further still.
    Dir1->clear();
    auto add = [this](const QString& text, const fs::path& path, int depth) {
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + text, Dir1);
        item->setData(kPathRole, Q(path));
        return item;
    };
    fs::path at = drive;
    int depth = 0;
    QListWidgetItem* current = add(Q(drive), drive, depth);
    for (const fs::path& part : folder_.lexically_relative(drive)) {
        // When the folder is the drive itself, the relative path is ".", which must not become a
        // row.
        if (part.empty() || part == ".") continue;
        at /= part;
        current = add(Q(part), at, ++depth);
    }
    for (const std::string& name : listing.folders)
        add(QString::fromStdString(name), folder_ / name, depth + 1);
    // Marks the open folder, not the last sub-folder added.
    Dir1->setCurrentItem(current);
    File1->clear();
    for (const std::string& n : listing.programs)
        File1->addItem(QString::fromStdString(n));
    DirPath->setText(Q(folder_));
}

// The base is built first, so folder_ is already the whole path when state_ is made from it. The
// lines are fetched by calling lines at each click, so a save takes the program as it stands then.
RepeatSaveWindow::RepeatSaveWindow(fs::path folder, std::function<std::string(int16_t)> msg,
                                   std::function<std::vector<std::string>()> lines,
                                   std::function<void(const std::string&)> error,
                                   std::function<void(const std::string&)> report, QWidget* parent)
    : ProgramFileWindow(std::move(folder), std::move(msg), std::move(report), parent),
      state_(folder_) {
    setObjectName("frmVEREPSV");
    setWindowTitle(Text(90));
    Command1->setText(Text(92));
    Command2 = platform::forms::Named<QPushButton>("Command2", Text(91), this);
    Command3D1 = platform::forms::Named<QPushButton>("Command3D1", Text(18), this);
    auto* row = new QHBoxLayout;
    row->addWidget(Command1);
    row->addWidget(Command2);
    row->addWidget(Command3D1);
    // The cast relies on the base constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    // The filter text was set before the base connected textChanged, so no signal has set the
    // button's state yet. It starts disabled and follows the text from the first change on.
    Command1->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, [this, lines, error] {
        // state_ works from its own copies, so folder and name are handed over just before the
        // save. A refused save keeps the window open and passes on the error text.
        state_.DirPath = folder_;
        state_.Text1 = Text1->text().toStdString();
        if (state_.Command1_Click(lines()))
            accept();
        else if (error)
            error(state_.ErrorText());
    });
    // Closes with accept, as a successful save does, so the dialog result alone does not tell the
    // two apart.
    connect(Command2, &QPushButton::clicked, this, [this] {
        state_.Command2_Click();
        accept();
    });
    connect(Command3D1, &QPushButton::clicked, this, [this] {
        state_.Command3D1_Click();
        reject();
    });
}

// The result is chosen_, set when a file is opened and emptied by Command2.
RepeatOpenWindow::RepeatOpenWindow(fs::path folder, std::function<std::string(int16_t)> msg,
                                   std::function<void(const std::string&)> report, QWidget* parent)
    : ProgramFileWindow(std::move(folder), std::move(msg), std::move(report), parent) {
    setObjectName("frmVEREPEAT");
    setWindowTitle(Text(358));
    Command1->setText(Text(10));
    Command2 = platform::forms::Named<QPushButton>("Command2", Text(11), this);
    auto* row = new QHBoxLayout;
    row->addWidget(Command1);
    row->addWidget(Command2);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    Command1->setEnabled(false);
    auto open = [this] {
        // Typing "part.rep" gives "PART.REP" unless the list holds, say, "Part.rep", whose
        // spelling then replaces it. That matters where file names are case-sensitive. A name not
        // in the list is still accepted, in upper case.
        chosen_ = folder_ / Text1->text().toUpper().toStdString();
        // The name as listed, when the folder holds it in another case.
        for (int i = 0; i < File1->count(); ++i)
            if (File1->item(i)->text().toUpper() == Text1->text().toUpper())
                chosen_ = folder_ / File1->item(i)->text().toStdString();
        accept();
    };
    connect(Command1, &QPushButton::clicked, this, open);
    connect(File1, &QListWidget::itemDoubleClicked, this, [this, open](QListWidgetItem* item) {
        Text1->setText(item->text().toUpper());
        open();
    });
    // The base has its own handler for this signal, which sets the name as listed. Slots run in
    // the order they were connected, so this upper-case text is the one that stays.
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Text1->setText(item->text().toUpper()); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        chosen_.clear();
        reject();
    });
}

} // namespace partprogram
