// The 3-D view in the running program with the shipped settings: a probed
// bore gets the dimension figures of its report at its true place, its
// delete takes its block out of the result document, the picture prints, and
// the view's three setting windows open from the Drawing menu and act.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cmath>
#include <fstream>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "app/ReportLink.h"
#include "app/View3DLink.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"
#include "view3d/DimFigures.h"
#include "view3d/ViewDialogs.h"

namespace {

struct ProgramFigures : ProgramFixture {
    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    view3d::Dx7Canvas& View() { return AppReach::View3D(*application).Window(); }
    // The bore (centre (100, 80), diameter 20) probed with the circle command.
    void ProbeBore() {
        AppReach::Cycle(*application).State().ProbeDia = 2;
        application->MainWindow()->MenuItem("mPRG141")->trigger();
        QCoreApplication::processEvents();
        const Vec3 bore{100, 80, -5};
        QTimer hand;
        hand.setInterval(1);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmVEDUMMY" && w->isVisible()) {
                    Machine().SetPosition(bore);
                    AppReach::PollOnce(*application);
                    w->findChild<QPushButton*>("Command3D2")->click();
                }
        });
        hand.start();
        for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{-1, 0, 0}, Vec3{0, -1, 0}})
            Touch(bore, dir);
    }
    // Canvas pixel of a display point in the X-Y plane.
    QPointF Pixel(double x, double y) {
        float px = static_cast<float>(x), py = static_cast<float>(-y), pz = 0;
        View().Scene().view.ProjectPtToCanvas(px, py, pz);
        return {px, py};
    }
    void Click(const char* key) {
        QWidget* button =
            View().findChild<QToolBar*>("Toolbar1")->widgetForAction(View().Button(key));
        ASSERT_TRUE(button && button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    template <class Dialog> Dialog* Open(const char* item) {
        application->MainWindow()->MenuItem(item)->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

} // namespace

TEST_F(ProgramFigures, ProbedBoreGetsItsFiguresAndLeavesTheDocumentWhenDeleted) {
    ProbeBore();
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    ASSERT_TRUE(AppReach::Counters(*application).State().Sts_MCS);
    // The true bore in the displayed machine coordinates.
    const double cx = 100 - zero.x, cy = 80 - zero.y, r = 10;

    // The shipped settings tick D1: its value is the bore's diameter, drawn
    // across the bore through its centre.
    const auto& rs = AppReach::Reports(*application).State();
    ASSERT_NE(rs.Flags.OutFlagD1, 0);
    EXPECT_NEAR(rs.Values.RptValD1, 20, 3e-3);
    const view3d::RenderList& pic = View().Picture();
    const std::string text = view3d::DimText(platform::basic::Str(rs.Values.RptValD1),
                                             AppReach::Reports(*application).Settings().DecimalFmt);
    const QPointF at = Pixel(cx - r / 2, cy);
    bool textFound = false;
    for (const auto& t : pic.texts)
        if (t.text == text && t.rgb == view3d::kDimRed)
            textFound = std::abs(t.x - at.x()) <= 1 && std::abs(t.y - at.y()) <= 1;
    EXPECT_TRUE(textFound) << text;
    const QPointF a = Pixel(cx - r, cy), b = Pixel(cx + r, cy);
    bool lineFound = false;
    for (const auto& l : pic.lines)
        lineFound |= l.rgb == view3d::kDimRed && std::abs(l.x1 - a.x()) <= 1 &&
                     std::abs(l.y1 - a.y()) <= 1 && std::abs(l.x2 - b.x()) <= 1 &&
                     std::abs(l.y2 - b.y()) <= 1;
    EXPECT_TRUE(lineFound);

    // Picked on its rim and deleted with Yes: the block leaves the document.
    resultdoc::frmEdit* doc = ResultDocumentOf(*application);
    ASSERT_NE(doc, nullptr);
    const int nodes = doc->tvOutLine->topLevelItemCount();
    const int no = AppReach::Reports(*application).Document().ResultTextNos[1];
    ASSERT_GT(no, 0);
    ASSERT_EQ(AppReach::Reports(*application).Document().ResultRecords[no].OwnerSlot, 1);
    const QPointF rim = Pixel(cx + r, cy);
    QTest::mouseClick(
        View().Canvas(), Qt::LeftButton, {},
        QPoint(static_cast<int>(std::lround(rim.x())), static_cast<int>(std::lround(rim.y()))));
    ASSERT_EQ(View().Scene().store.SelGraphIdx, 1);
    ui.answers.push_back(platform::vbYes);
    Click("Delete");
    EXPECT_FALSE(View().Scene().store.IsGraphed(1));
    EXPECT_EQ(doc->tvOutLine->topLevelItemCount(), nodes - 1);
    EXPECT_EQ(AppReach::Reports(*application).Document().ResultRecords[no].OwnerSlot, 0);

    // The picture prints; without a printer into a PDF in the program folder.
    const auto pdf = platform::files::ProgramFolder() / "Graph.pdf";
    std::filesystem::remove(pdf);
    Click("Print");
    std::ifstream f(pdf, std::ios::binary);
    std::string head(5, '\0');
    ASSERT_TRUE(f.read(head.data(), 5)) << "no printout";
    EXPECT_EQ(head, "%PDF-");
}

TEST_F(ProgramFigures, SettingWindowsOfTheViewFromTheDrawingMenu) {
    View().mnuZoomAll_Click();
    // Drag steps: the typed steps are the drags' steps.
    auto* steps = Open<view3d::Dx7ProcesStep>("mnuProcesStep");
    ASSERT_NE(steps, nullptr);
    steps->Text1[0]->setText("1234");
    steps->Text1[1]->setText("7x");
    QTest::mouseClick(steps->cmdOK, Qt::LeftButton);
    EXPECT_EQ(View().Scene().view.ZoomStep, 1234);
    EXPECT_EQ(View().Scene().view.RotateStepA, 7);

    // Light direction: normalised, and the solids are lit along it.
    auto* light = Open<view3d::Dx7LightSet>("mnuLightSet");
    ASSERT_NE(light, nullptr);
    light->Text1->setText("0");
    light->Text2->setText("0");
    light->Text3->setText("-2");
    QTest::mouseClick(light->cmdOK, Qt::LeftButton);
    EXPECT_EQ(View().Scene().view.LightDirZ, -1);
    EXPECT_EQ(View().Scene().view.LightDirX, 0);

    // Typed values: a curve is refused with message 1465.
    auto* typed = Open<view3d::Dx7InputDraw>("mnuInputDraw");
    ASSERT_NE(typed, nullptr);
    typed->Text1[12]->setText(" cu ");
    ui.shown.clear();
    QTest::mouseClick(typed->cmdOK, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Curves cannot be drawn in this view.");
    // A point in a shifted work system becomes machine coordinates.
    AppReach::Kernel(*application).WcsOrgX = 10;
    typed = Open<view3d::Dx7InputDraw>("mnuInputDraw");
    ASSERT_NE(typed, nullptr);
    typed->Text1[0]->setText("5");
    typed->Text1[12]->setText("pt");
    QTest::mouseClick(typed->cmdOK, Qt::LeftButton);
    EXPECT_EQ(View().Scene().store.DrawD[0], 15);
}

// The drawing-plane window turns the view onto each plane at the distance it
// had; the colour window changes a colour at once, keeps it when the colour
// choice is cancelled, sets the light from its scroll bar, and its OK makes
// the background colour the canvas's clear colour.
TEST_F(ProgramFigures, DrawingPlaneAndColourWindowsChangeTheView) {
    application->MainWindow()->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget())) sub->showNormal();
    QCoreApplication::processEvents();
    struct Plane {
        const char* option;
        float a, b;
    } planes[] = {{"optYZ", 180, 90}, {"optZX", 90, 90}, {"optXY", 90, 180}, {"opt3D", 225, 135}};
    for (const Plane& p : planes) {
        SCOPED_TRACE(p.option);
        auto* d = Open<view3d::frmDrawPlantSet>("mnuDrawPlantSet");
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->opt3D->isChecked()); // every opening starts at 3D
        const float distance = View().Scene().view.ViewDistance;
        d->findChild<QRadioButton*>(p.option)->click();
        QTest::mouseClick(d->Command1, Qt::LeftButton);
        EXPECT_EQ(View().Scene().view.ViewAngleA, p.a);
        EXPECT_EQ(View().Scene().view.ViewAngleB, p.b);
        EXPECT_EQ(View().Scene().view.ViewDistance, distance);
    }
    // Cancel leaves the view as it is.
    auto* d = Open<view3d::frmDrawPlantSet>("mnuDrawPlantSet");
    ASSERT_NE(d, nullptr);
    d->optYZ->click();
    QTest::mouseClick(d->Command2, Qt::LeftButton);
    EXPECT_EQ(View().Scene().view.ViewAngleA, 225);

    auto* colours = Open<view3d::Dx7ElemColor>("mnuElemColor");
    ASSERT_NE(colours, nullptr);
    auto& colour = View().Scene().view.GraphColor;
    const uint32_t pick = colour[22];
    colours->ChooseColour = [](uint32_t& rgb) {
        rgb = 255; // red, in the settings file's order
        return true;
    };
    QTest::mouseClick(colours->findChild<QPushButton*>("Text1_21"), Qt::LeftButton);
    EXPECT_EQ(colour[21], 255u);
    colours->ChooseColour = [](uint32_t& rgb) {
        rgb = 0;
        return false; // the operator cancelled the choice
    };
    QTest::mouseClick(colours->findChild<QPushButton*>("Text1_22"), Qt::LeftButton);
    EXPECT_EQ(colour[22], pick);
    colours->findChild<QScrollBar*>("HScrol_Light")->setValue(37);
    EXPECT_FLOAT_EQ(View().Scene().view.GraphLight, 0.37f);
    QTest::mouseClick(colours->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(View().ClearColor, 255u);
    EXPECT_FALSE(colours->isVisible());
    const QImage picture = View().Canvas()->grab().toImage();
    // The background, most of the picture, is drawn red.
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            red += picture.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GT(red, picture.width() * picture.height() / 2);
    // The chosen background stays when the view is made larger and smaller.
    auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget());
    ASSERT_NE(sub, nullptr);
    for (QSize size : {sub->size() + QSize(80, 60), sub->size() - QSize(40, 30)}) {
        sub->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(View().ClearColor, 255u);
        const QImage again = View().Canvas()->grab().toImage();
        EXPECT_EQ(again.pixelColor(2, again.height() - 3), QColor(Qt::red));
    }
}

// The background saved in the settings is the one the view starts with.
struct SavedBackground : ProgramFigures {
    void BeforeStart() override {
        ProgramFigures::BeforeStart();
        platform::profile::WritePrivateProfileString("COLOR", "BACKColor", "65280", "Tav25D.INI");
    }
};

TEST_F(SavedBackground, ViewStartsWithTheSavedBackground) {
    ShowFrame();
    EXPECT_EQ(View().ClearColor, 65280u);
    QCoreApplication::processEvents();
    EXPECT_EQ(View().ClearColor, 65280u);
    const QImage picture = View().Canvas()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), QColor(Qt::green));
}

// Typed values no length can be, in each typing window of the view: OK says
// " Value out of range.", the window stays with the box to mend, and the
// view keeps what it had.
TEST_F(ProgramFigures, TypedValuesBeyondReachAreRefused) {
    const std::string refusal = shell::GetMsgText(365);
    const view3d::ViewState before = View().Scene().view;
    const std::array<float, 12> drawn = View().Scene().store.DrawD;
    const std::string digits(400, '9');
    for (const std::string& bad : {std::string("1E999"), digits, std::string("-1E300")}) {
        SCOPED_TRACE(bad.substr(0, 12));
        auto* steps = Open<view3d::Dx7ProcesStep>("mnuProcesStep");
        auto* light = Open<view3d::Dx7LightSet>("mnuLightSet");
        auto* typed = Open<view3d::Dx7InputDraw>("mnuInputDraw");
        ASSERT_TRUE(steps && light && typed);
        const std::pair<QLineEdit*, QPushButton*> boxes[] = {
            {steps->Text1[1], steps->cmdOK},
            {light->Text2, light->cmdOK},
            {typed->Text1[4], typed->cmdOK},
        };
        typed->Text1[12]->setText("PT");
        for (const auto& [box, ok] : boxes) {
            box->setText(QString::fromStdString(bad));
            ui.shown.clear();
            QTest::mouseClick(ok, Qt::LeftButton);
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, refusal);
            EXPECT_TRUE(ok->window()->isVisible());
            EXPECT_EQ(box->text().toStdString(), bad);
        }
        EXPECT_EQ(View().Scene().view.RotateStepA, before.RotateStepA);
        EXPECT_EQ(View().Scene().view.LightDirY, before.LightDirY);
        EXPECT_EQ(View().Scene().store.DrawD, drawn);
        for (QDialog* d : std::initializer_list<QDialog*>{steps, light, typed})
            d->close();
    }
}
