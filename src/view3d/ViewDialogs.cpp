/*
 * Builds three small Qt windows in code and carries the numbers typed into them to the store or
 * the view state. A constructor lays out named boxes above a row with OK and Cancel; the light and
 * step windows also fill theirs from the canvas's view state. OK first reads its number boxes into
 * a local array, and one refused box leaves the state as it was and the window open. Otherwise it
 * stores the values and closes. The light and step windows then have the canvas redraw, while the
 * element window only leaves its values in the store.
 */
#include "view3d/ViewDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "view3d/Dx7Canvas.h"
#include "view3d/Meshes.h"

namespace view3d {

namespace b = platform::basic;

namespace {

// The box has no parent yet. It gets one when Buttons installs the layout on the dialog, which
// then deletes it along with its other children.
QLineEdit* Box(const QString& name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    return e;
}

// The set-up the three dialogs share: their control name, closed is gone,
// their title; the grid their boxes go in.
QGridLayout* StartDialog(QDialog& d, const char* name, const char* title) {
    d.setObjectName(name);
    // Closing deletes the window, so it has to be created with new. Qt puts the delete off until
    // the event loop runs, which is why an Ok may still use its members after close().
    d.setAttribute(Qt::WA_DeleteOnClose);
    d.setWindowTitle(title);
    return new QGridLayout;
}

// OK and Cancel in a row under `grid`.
void Buttons(QDialog& d, QGridLayout* grid, QPushButton*& ok, QPushButton*& cancel,
             const std::string& okText, const std::string& cancelText) {
    ok = new QPushButton(QString::fromStdString(okText));
    ok->setObjectName("cmdOK");
    cancel = new QPushButton(QString::fromStdString(cancelText));
    cancel->setObjectName("cmdCancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    auto* v = new QVBoxLayout(&d);
    v->addLayout(grid);
    v->addLayout(row);
}

// The numbers the boxes hold (each its leading number, 0 for none), within
// the stage's reach. The first box beyond it is selected, `refused` told and
// false returned.
bool ReadBoxes(const std::vector<QLineEdit*>& boxes, float* out,
               const std::function<void()>& refused) {
    // Values go to out as they pass, so a refusal at the third box leaves the first two already
    // written. Callers therefore hand in a local array, with room for one float per box.
    for (QLineEdit* e : boxes) {
        const auto v = b::ValCheckedFloat(e->text().toStdString(), b::kCoordinateRange);
        if (!v) {
            e->setFocus();
            e->selectAll();
            if (refused) refused();
            return false;
        }
        *out++ = *v;
    }
    return true;
}

} // namespace

Dx7InputDraw::Dx7InputDraw(GraphStore& store, Hooks hooks, QWidget* parent)
    : QDialog(parent), store_(store), hooks_(std::move(hooks)) {
    QGridLayout* grid = StartDialog(*this, "Dx7InputDraw", "Element Values");
    Label1 = new QLabel("Kind");
    Label1->setObjectName("Label1");
    // Two columns of six: i = 7 puts the label D8 in row 1, column 2, and its box in column 3.
    for (int i = 0; i < 12; ++i) {
        Text1[i] = Box(QString("Text1_%1").arg(i));
        grid->addWidget(new QLabel(QString("D%1").arg(i + 1)), i % 6, (i / 6) * 2);
        grid->addWidget(Text1[i], i % 6, (i / 6) * 2 + 1);
    }
    Text1[12] = Box("Text1_12");
    grid->addWidget(Label1, 6, 0);
    grid->addWidget(Text1[12], 6, 1);
    Buttons(*this, grid, cmdOK, cmdCancel, hooks_.OkText, hooks_.CancelText);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void Dx7InputDraw::Ok() {
    std::array<float, 12> typed{};
    if (!ReadBoxes({Text1.begin(), Text1.begin() + 12}, typed.data(), hooks_.ValueRefused)) return;
    // Replaced only once all twelve boxes have passed. Indices start at 0 here, so D1 is d[0], and
    // dir(3) turns D4 to D6.
    std::array<float, 12>& d = store_.DrawD;
    d = typed;
    const std::string kind = b::UCase(b::Trim(Text1[12]->text().toStdString()));
    auto point = [&] { hooks_.WorkToMachPoint(d[0], d[1], d[2]); };
    auto dir = [&](int first) { hooks_.WorkToMachDir(d[first], d[first + 1], d[first + 2]); };
    // A kind with no branch here keeps its numbers as typed. The two conversion hooks are called
    // without a test and must be set; the two refusal hooks may be left empty.
    if (kind == "PT" || kind == "SP") {
        point();
    } else if (kind == "LI" || kind == "CY" || kind == "CO") {
        dir(3);
        point();
    } else if (kind == "CI") {
        point();
        dir(3);
    } else if (kind == "PL" || kind == "EL") {
        dir(3);
        dir(6);
        point();
    } else if (kind == "CU") {
        if (hooks_.CurveRefused) hooks_.CurveRefused();
    }
    close();
}

Dx7LightSet::Dx7LightSet(Dx7Canvas& canvas, const std::string& okText,
                         const std::string& cancelText, QWidget* parent)
    : QDialog(parent), canvas_(canvas) {
    QGridLayout* grid = StartDialog(*this, "Dx7LightSet", "Light Direction");
    Text1 = Box("Text1");
    Text2 = Box("Text2");
    Text3 = Box("Text3");
    const ViewState& v = canvas_.Scene().view;
    int row = 0;
    for (auto [label, box, value] :
         {std::tuple{"X", Text1, v.LightDirX}, std::tuple{"Y", Text2, v.LightDirY},
          std::tuple{"Z", Text3, v.LightDirZ}}) {
        box->setText(QString::fromStdString(b::Trim(b::Str(value))));
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(box, row++, 1);
    }
    Buttons(*this, grid, cmdOK, cmdCancel, okText, cancelText);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void Dx7LightSet::Ok() {
    float xyz[3];
    if (!ReadBoxes({Text1, Text2, Text3}, xyz, Refused)) return;
    float x = xyz[0], y = xyz[1], z = xyz[2];
    // The typed length is not kept: 3, 0, 4 is stored as 0.6, 0, 0.8, and the window shows those
    // numbers when it is opened again.
    NormalizeXYZ(x, y, z);
    ViewState& v = canvas_.Scene().view;
    v.LightDirX = x;
    v.LightDirY = y;
    v.LightDirZ = z;
    close();
    canvas_.ReDrawDx7();
}

Dx7ProcesStep::Dx7ProcesStep(Dx7Canvas& canvas, const std::string& okText,
                             const std::string& cancelText, QWidget* parent)
    : QDialog(parent), canvas_(canvas) {
    QGridLayout* grid = StartDialog(*this, "Dx7ProcesStep", "Drag Steps");
    const ViewState& v = canvas_.Scene().view;
    const char* const labels[3] = {"Zoom step", "Rotation step A", "Rotation step B"};
    const float values[3] = {v.ZoomStep, v.RotateStepA, v.RotateStepB};
    for (int i = 0; i < 3; ++i) {
        Text1[i] = Box(QString("Text1_%1").arg(i));
        Text1[i]->setText(QString::fromStdString(b::Trim(b::Str(values[i]))));
        grid->addWidget(new QLabel(labels[i]), i, 0);
        grid->addWidget(Text1[i], i, 1);
    }
    Buttons(*this, grid, cmdOK, cmdCancel, okText, cancelText);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

void Dx7ProcesStep::Ok() {
    float steps[3];
    if (!ReadBoxes({Text1.begin(), Text1.end()}, steps, Refused)) return;
    ViewState& v = canvas_.Scene().view;
    // ApplyViewport sets ZoomStep to a twentieth of the distance, so a zoom step typed here lasts
    // until that next runs. The rotation steps are not touched there.
    v.ZoomStep = steps[0];
    v.RotateStepA = steps[1];
    v.RotateStepB = steps[2];
    close();
    canvas_.ReDrawDx7();
}

// Stores nothing but still redraws, unlike Cancel in the other two windows, which only closes.
void Dx7ProcesStep::Cancel() {
    close();
    canvas_.ReDrawDx7();
}

} // namespace view3d
