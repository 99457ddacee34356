/*
 * Asks for one of three focus types, starting from the one in the settings file and storing the
 * new one on OK. The file holds the choice as a digit, which the constructor turns into a checked
 * button and Chosen turns back into a number. OK and Cancel both hide the dialog and set its
 * result themselves.
 */
#include "marks/frmAFSelCalType.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "marks/MarkButtons.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"

namespace marks {

frmAFSelCalType::frmAFSelCalType(std::string iniFile, std::function<std::string(int16_t)> msg,
                                 QWidget* parent)
    : QDialog(parent), ini_(std::move(iniFile)) {
    setObjectName("frmAFSelCalType");
    setWindowTitle("AutoFocus");
    Frame1 = platform::forms::Named<QGroupBox>("Frame1", "Select Calculate Type", this);
    QFont arial("Arial");
    Frame1->setFont(arial);
    Option1 = platform::forms::Named<QRadioButton>("Option1", "Texture", Frame1);
    Option2 = platform::forms::Named<QRadioButton>("Option2", "Profile", Frame1);
    Option3 = platform::forms::Named<QRadioButton>("Option3", "Automatism", Frame1);
    auto* options = new QVBoxLayout(Frame1);
    // The three share Frame1 as parent, which makes them exclusive: checking one clears the
    // others.
    for (QRadioButton* o : {Option1, Option2, Option3}) {
        o->setFont(arial);
        options->addWidget(o);
    }
    // Without a catalogue the buttons get empty texts. `msg` is used only during construction and
    // is not kept.
    auto text = [&](int16_t n) { return QString::fromStdString(msg ? msg(n) : std::string()); };
    const OkCancelRow buttons = AddOkCancel(this, text(10), text(11));
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons.row);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The stored choice; anything but 2 or 3 is Texture.
    const std::string stored =
        platform::profile::GetPrivateProfileString("SYSTEM", "FocusType", "1", 10, ini_);
    // Only the first character counts, so "25" reads as Profile; an empty value reads as '1'.
    const char first = stored.empty() ? '1' : stored[0];
    (first == '2' ? Option2 : first == '3' ? Option3 : Option1)->setChecked(true);
}

int frmAFSelCalType::Chosen() const {
    // Texture is the answer when neither of the others is checked, matching the fallback used on
    // loading.
    return Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 1;
}

void frmAFSelCalType::cmdOK_Click() {
    // A choice that could not be stored was told; the dialog stays open.
    if (!platform::profile::WritePrivateProfileString("SYSTEM", "FocusType",
                                                      std::to_string(Chosen()), ini_))
        return;
    // hide() ends a running exec(), which reads the result only after this handler returns, so
    // setting it afterwards still counts. Qt emits finished() from done(), not from hide().
    hide();
    setResult(QDialog::Accepted);
}

void frmAFSelCalType::cmdCancel_Click() {
    ExitFlag = -1;
    hide();
    setResult(QDialog::Rejected);
}

} // namespace marks
