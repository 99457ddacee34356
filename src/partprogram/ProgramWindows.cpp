#include "partprogram/ProgramWindows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "partprogram/lines/ProgramFile.h"

namespace partprogram {

namespace {
const QString kFilter = QStringLiteral("*.REP");
} // namespace

ProgramFileWindow::ProgramFileWindow(std::filesystem::path folder,
                                     std::function<std::string(int16_t)> msg, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), msg_(std::move(msg)) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](int16_t n) {
        return new QLabel(QString::fromStdString(msg_ ? msg_(n) : std::to_string(n)), this);
    };
    DirPath = new QLabel(QString::fromStdString(folder_.string()), this);
    DirPath->setObjectName("DirPath");
    File1 = new QListWidget(this);
    File1->setObjectName("File1");
    Text1 = new QLineEdit(kFilter, this);
    Text1->setObjectName("Text1");
    grid->addWidget(label(305), 0, 0);
    grid->addWidget(DirPath, 0, 1);
    grid->addWidget(File1, 1, 0, 1, 2);
    grid->addWidget(label(357), 2, 0);
    grid->addWidget(Text1, 2, 1);
    layout->addLayout(grid);
    Command1 = new QPushButton(this);
    Command1->setObjectName("Command1");
    Command1->setAutoDefault(false);
    // The start text is the list's filter, not a name: typed keys replace it,
    // wherever the cursor stood in it ("*.REP" + "B" gives "B").
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& t) {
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
}

void ProgramFileWindow::Fill(const std::vector<std::string>& names) {
    File1->clear();
    for (const std::string& n : names)
        File1->addItem(QString::fromStdString(n));
}

RepeatSaveWindow::RepeatSaveWindow(std::filesystem::path folder,
                                   std::function<std::string(int16_t)> msg,
                                   std::function<std::vector<std::string>()> lines,
                                   std::function<void(const std::string&)> error, QWidget* parent)
    : ProgramFileWindow(folder, std::move(msg), parent), state_(folder) {
    setObjectName("frmVEREPSV");
    auto text = [this](int16_t n) {
        return QString::fromStdString(msg_ ? msg_(n) : std::to_string(n));
    };
    setWindowTitle(text(90));
    Command1->setText(text(92));
    Command2 = new QPushButton(text(91), this);
    Command2->setObjectName("Command2");
    Command3D1 = new QPushButton(text(18), this);
    Command3D1->setObjectName("Command3D1");
    auto* row = new QHBoxLayout;
    row->addWidget(Command1);
    row->addWidget(Command2);
    row->addWidget(Command3D1);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    Fill(state_.File1());
    Command1->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, [this, lines, error] {
        state_.Text1 = Text1->text().toStdString();
        if (state_.Command1_Click(lines()))
            accept();
        else if (error)
            error(state_.ErrorText());
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        state_.Command2_Click();
        accept();
    });
    connect(Command3D1, &QPushButton::clicked, this, [this] {
        state_.Command3D1_Click();
        reject();
    });
}

RepeatOpenWindow::RepeatOpenWindow(std::filesystem::path folder,
                                   std::function<std::string(int16_t)> msg, QWidget* parent)
    : ProgramFileWindow(folder, std::move(msg), parent) {
    setObjectName("frmVEREPEAT");
    auto text = [this](int16_t n) {
        return QString::fromStdString(msg_ ? msg_(n) : std::to_string(n));
    };
    setWindowTitle(text(358));
    Command1->setText(text(10));
    Command2 = new QPushButton(text(11), this);
    Command2->setObjectName("Command2");
    auto* row = new QHBoxLayout;
    row->addWidget(Command1);
    row->addWidget(Command2);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    frmVEREPSV listing(folder_);
    Fill(listing.File1());
    Command1->setEnabled(false);
    auto open = [this] {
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
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Text1->setText(item->text().toUpper()); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        chosen_.clear();
        reject();
    });
}

} // namespace partprogram
