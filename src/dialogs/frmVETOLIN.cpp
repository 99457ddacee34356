/*
 * Takes the nominal and the two deviations for one measured item and turns them into a result text
 * and, while a part program is taught, a tolerance line. The free functions work on a
 * TolDialogState alone; the window copies texts between its boxes and that state. Activation comes
 * first, in the constructor, because the boxes are filled from the state it prepares. OK stores
 * the boxes, checks them, judges, then teaches; a refused text keeps the dialog open. Ignore,
 * Escape and the close box share one path, which leaves an unjudged result.
 */
#include "dialogs/frmVETOLIN.h"

#include "dialogs/ButtonRow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "kernel/NumberText.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "programlines/ProgramLines.h"

namespace dialogs {

namespace pb = platform::basic;

namespace {

// Turns the operator's decimal mark into the point before a text is read as a number: with ',' as
// the mark, "1,5" becomes "1.5".
std::string Dotted(const std::string& text, char mark) {
    return pb::Replace(text, std::string(1, mark), ".");
}

// Keypad faces by key number; 11 the decimal mark, 12 clear, 13 minus.
const char* const kKeyFaces[] = {"",  "7", "8", "9", "4", "5", "6",
                                 "1", "2", "3", "0", ".", "C", "-"};

} // namespace

// The letter test comes before the message test, so an "F" caption is recognised even without a
// message source; the other captions need one to compare with.
bool IsOneSidedItem(const std::string& caption, const MessageText& msg) {
    if (!caption.empty() && caption[0] == 'F') return true;
    if (!msg) return false;
    for (int16_t n : {585, 587, 589, 593, 1092, 1093})
        if (caption == msg(n)) return true;
    return false;
}

// The match is exact, blank included: "I " is a component tag, "I" alone is not.
bool IsComponentTag(const std::string& tag) {
    for (const char* t : {"I ", "J ", "K ", "ID", "JD", "KD"})
        if (tag == t) return true;
    return false;
}

// The first entry whose message equals the caption wins, so a caption equal to message 1092 gives
// "VT". Otherwise the first two characters are taken and padded with blanks, so a tag keeps its
// width of two: "H" gives "H ".
std::string TolItemTag(const std::string& caption, const MessageText& msg) {
    // The report names each item by a message of its own; the taught line
    // carries the item's tag, which those names need not begin with.
    static constexpr std::pair<int16_t, const char*> kNamed[] = {
        {489, "X "}, {490, "Y "}, {491, "Z "}, {454, "D "}, {456, "D2"},  {1163, "E "},
        {509, "R "}, {513, "T "}, {493, "A "}, {495, "B "}, {497, "C "},  {499, "W "},
        {501, "Q "}, {503, "L "}, {506, "S "}, {585, "P "}, {587, "V "},  {589, "N "},
        {517, "XD"}, {519, "YD"}, {521, "ZD"}, {523, "AD"}, {525, "BD"},  {529, "LD"},
        {531, "SC"}, {539, "SC"}, {533, "LC"}, {535, "LS"}, {537, "LL"},  {541, "SS"},
        {543, "SL"}, {545, "CA"}, {547, "WA"}, {593, "PA"}, {1092, "VT"}, {1093, "NN"}};
    if (msg && !caption.empty())
        for (const auto& [number, tag] : kNamed)
            if (caption == msg(number)) return tag;
    return pb::LSet(pb::Left(caption, 2), 2);
}

bool TolDialogActivate(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings,
                       const MessageText& msg) {
    st.txtNominal.clear();
    st.UpperTol.clear();
    st.LowerTol.clear();
    st.txtTolJudgeResult.clear();
    // The shown text itself is rewritten, so the judgement later works on the absolute value too.
    // With ',' as the mark, "-1,25" is read as -1.25, made 1.25 and written back with a comma. A
    // text that does not read counts as 0.
    if (settings.SetABS) {
        const float m = std::fabs(
            pb::ValCheckedFloat(Dotted(st.txtMeasuValue, settings.DecimalMark)).value_or(0));
        st.txtMeasuValue = pb::Replace(pb::Str(m), ".", std::string(1, settings.DecimalMark));
    }
    const bool oneSided = IsOneSidedItem(st.pnl3dMeasuName, msg);
    // Must follow the clearing above. The marker stands in for the two limits the operator cannot
    // type here, and ToleranceValueReads accepts it in place of a number.
    if (oneSided) {
        st.UpperTol = kernel::kOneSidedMarker;
        st.LowerTol = kernel::kOneSidedMarker;
    }
    return oneSided;
}

bool BreaksTolLine(const std::string& text) {
    return text.find_first_of(";*\r\n") != std::string::npos;
}

// The marker is compared as it stands, before the decimal mark is replaced and the text is read as
// a number.
bool ToleranceValueReads(const std::string& text, char decimalMark) {
    return text == kernel::kOneSidedMarker ||
           pb::ValChecked(Dotted(text, decimalMark), pb::kCoordinateRange).has_value();
}

TolOk TolDialogOk(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings,
                  const TolDialogHooks& hooks) {
    // Both checks run before the judgement, so a refusal leaves the state and the taught program
    // as they were.
    if (BreaksTolLine(st.txtNominal) || BreaksTolLine(st.UpperTol) || BreaksTolLine(st.LowerTol))
        return TolOk::Refused;
    for (const std::string* box : {&st.txtNominal, &st.UpperTol, &st.LowerTol})
        if (!ToleranceValueReads(*box, settings.DecimalMark)) return TolOk::Refused;
    const bool judged = kernel::JudgeTolerance(st, settings);
    // An unjudged item returns here, ahead of the teaching step, so no tolerance line is added for
    // it.
    if (!judged) return TolOk::Unjudged;
    // Both hooks may be unset; calling an empty std::function would throw.
    if (hooks.teaching && hooks.teaching() && hooks.appendTaught) {
        partprogram::ToleranceLine line;
        std::string* tag = hooks.tolCompTag;
        // A component tag is used once: it is copied into the line and then emptied, so the next
        // item taught gets its tag from its own caption again.
        if (tag && IsComponentTag(*tag)) {
            line.label = *tag;
            tag->clear();
        } else {
            line.label = TolItemTag(st.pnl3dMeasuName, hooks.msg);
        }
        line.nominal = st.txtNominal;
        line.upper = st.UpperTol;
        line.lower = st.LowerTol;
        hooks.appendTaught(partprogram::WriteToleranceLine(line));
    }
    return TolOk::Judged;
}

void TolDialogIgnore(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings) {
    st.txtNominal.clear();
    st.UpperTol.clear();
    st.LowerTol.clear();
    // Goes through a number and back, so the padding works on a uniform text; a value that does
    // not read becomes 0.
    const std::string m =
        pb::CStr(pb::ValChecked(Dotted(st.txtMeasuValue, settings.DecimalMark)).value_or(0));
    std::string line = kernel::PadNumText2(m, " 0.000  ", settings.Numbers.DecimalSeparator);
    for (int i = 0; i < 5; ++i)
        line += "\t ";
    st.txtTolJudgeResult = line + "\r\n";
}

frmVETOLIN::frmVETOLIN(kernel::TolDialogState& state, kernel::ToleranceSettings settings,
                       TolDialogHooks hooks, QWidget* parent)
    : QDialog(parent), state_(state), settings_(std::move(settings)), hooks_(std::move(hooks)) {
    setObjectName("frmVETOLIN");
    auto msg = [this](int16_t n) { return hooks_.Text(n); };
    setWindowTitle(msg(329));
    // Runs before any box is built, since the boxes below copy their texts from the state.
    const bool oneSided = TolDialogActivate(state_, settings_, hooks_.msg);
    KeypadTarget = 1;

    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](const char* name, const QString& text) {
        return SunkenPanel(this, name, text);
    };
    auto* panel9 = label("Panel3D9", msg(330));
    pnl3dMeasuName = label("pnl3dMeasuName", Q(state_.pnl3dMeasuName));
    auto* panel6 = label("Panel3D6", msg(336));
    txtMeasuValue = label("txtMeasuValue", Q(state_.txtMeasuValue));
    Panel3D3 = label("Panel3D3", msg(oneSided ? 1094 : 331));
    Panel3D5 = label("Panel3D5", msg(332));
    Panel3D7 = label("Panel3D7", msg(333));
    Panel3D4 = platform::forms::Named<QLabel>("Panel3D4", msg(oneSided ? 1095 : 334), this);
    // The property ties each box to its keypad number; eventFilter reads it when the box is
    // clicked.
    auto box = [&](const char* name, const std::string& text, int target) {
        auto* e = platform::forms::Named<QLineEdit>(name, Q(text), this);
        e->installEventFilter(this);
        e->setProperty("keypadTarget", target);
        return e;
    };
    txtNominal = box("txtNominal", state_.txtNominal, 1);
    UpperTol = box("UpperTol", state_.UpperTol, 2);
    LowerTol = box("LowerTol", state_.LowerTol, 3);
    grid->addWidget(panel9, 0, 0);
    grid->addWidget(pnl3dMeasuName, 0, 1);
    grid->addWidget(panel6, 1, 0);
    grid->addWidget(txtMeasuValue, 1, 1);
    grid->addWidget(Panel3D3, 2, 0);
    grid->addWidget(txtNominal, 2, 1);
    grid->addWidget(Panel3D5, 3, 0);
    grid->addWidget(UpperTol, 3, 1);
    grid->addWidget(Panel3D7, 4, 0);
    grid->addWidget(LowerTol, 4, 1);
    outer->addWidget(Panel3D4);
    outer->addLayout(grid);
    // A one-sided item hides its limit boxes but keeps them, because Store still reads the marker
    // from them on OK.
    for (QWidget* w : {static_cast<QWidget*>(Panel3D5), static_cast<QWidget*>(Panel3D7),
                       static_cast<QWidget*>(UpperTol), static_cast<QWidget*>(LowerTol)})
        w->setVisible(!oneSided);

    auto* pad = Keypad(this, 13, kKeyFaces, Command3D.data(), [this](int k) { Key(k); });
    // The face table holds a point for key 11; the button shows the mark from the settings
    // instead, the same one Key types.
    Command3D[11]->setText(QString(QChar(settings_.DecimalMark)));
    pad->addWidget(Command3D[13], 3, 3);
    outer->addLayout(pad);

    const OkCancel row = AddKeypadCommandRow(
        this, outer, msg(10), msg(70), [this] { Command1_Click(); }, [this] { Command2_Click(); });
    Command1 = row.ok;
    Command2 = row.cancel;
    txtNominal->setFocus();
}

QLineEdit* frmVETOLIN::Target() const {
    switch (KeypadTarget) {
    case 2:
        return UpperTol;
    case 3:
        return LowerTol;
    default:
        return txtNominal;
    }
}

// Text is added at the end of the target box, wherever its cursor stands. The focus then returns
// from the key to the box, so typing can go on there.
void frmVETOLIN::Key(int key) {
    QLineEdit* target = Target();
    if (key == 12)
        target->clear();
    else if (key == 11)
        target->setText(target->text() + QChar(settings_.DecimalMark));
    else
        target->setText(target->text() + kKeyFaces[key]);
    target->setFocus();
}

bool frmVETOLIN::eventFilter(QObject* watched, QEvent* event) {
    // A click into a box makes it the keypad's target.
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant t = watched->property("keypadTarget");
        if (t.isValid()) KeypadTarget = t.toInt();
    }
    // The event is passed on, so the click still places the cursor.
    return QDialog::eventFilter(watched, event);
}

void frmVETOLIN::Store() {
    state_.txtNominal = txtNominal->text().toStdString();
    state_.UpperTol = UpperTol->text().toStdString();
    state_.LowerTol = LowerTol->text().toStdString();
}

// Store must come first, because TolDialogOk reads the state and not the boxes. An unjudged result
// closes the dialog just as a judged one does.
void frmVETOLIN::Command1_Click() {
    Store();
    if (TolDialogOk(state_, settings_, hooks_) == TolOk::Refused) {
        // The text would rewrite the taught line: the operator types again.
        hooks_.Refuse(364);
        return;
    }
    accept();
}

void frmVETOLIN::Command2_Click() {
    TolDialogIgnore(state_, settings_);
    // Names the base class on purpose: a plain reject() would reach the override below, which
    // calls back here without end.
    QDialog::reject();
}

void frmVETOLIN::reject() {
    Command2_Click();
}

} // namespace dialogs
