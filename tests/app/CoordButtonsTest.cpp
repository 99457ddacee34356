// The measuring window's store and recall buttons in the running program:
// the work system kept under an address number comes back after a reset;
// every caption of the window is whole at the size the program gives it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "measuring/StartupTexts.h"
#include "measuring/frmVEMM.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct CoordButtons : ProgramFixture {
    coordsys::CoordAddressDialog* Dialog(const char* button) {
        auto* b = MeasuringWindowOf(*application)->findChild<QPushButton*>(button);
        EXPECT_TRUE(b && b->isEnabled()) << button;
        if (!b) return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        for (auto* d : application->MainWindow()->findChildren<coordsys::CoordAddressDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    void Type(coordsys::CoordAddressDialog* d, const char* key) {
        QTest::mouseClick(d->findChild<QPushButton*>(key), Qt::LeftButton);
    }
};

TEST_F(CoordButtons, StoreResetRecallByTheButtons) {
    auto& ks = AppReach::Kernel(*application);
    const coordsys::Frame tilted{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
    coordsys::PutWorkFrame(ks, tilted);

    auto* store = Dialog("Command3D9");
    ASSERT_NE(store, nullptr);
    // The store shows the system it would store.
    auto shows = [](coordsys::CoordAddressDialog* d) {
        std::vector<double> v;
        for (QLineEdit* box : d->Values)
            v.push_back(box->text().toDouble());
        return v;
    };
    const std::vector<double> tiltedShown{10, 20, 30, 0, 0.6, 0.8, 1, 0, 0};
    EXPECT_EQ(shows(store), tiltedShown);
    Type(store, "Command3D9"); // the key "3"
    EXPECT_EQ(store->Text1->text(), "3");
    Type(store, "Command1");
    EXPECT_FALSE(store->isVisible());
    EXPECT_TRUE(ui.shown.empty());

    coordsys::PutWorkFrame(ks, coordsys::Frame{});
    auto* recall = Dialog("Command3D10");
    ASSERT_NE(recall, nullptr);
    EXPECT_TRUE(recall->Text1->text().isEmpty());
    Type(recall, "Command3D9");
    // The recall shows the row of the number as it is typed.
    EXPECT_EQ(shows(recall), tiltedShown);
    Type(recall, "Command1");
    EXPECT_EQ(coordsys::WorkFrame(ks), tilted);

    // 20 is refused by the recall with its box; the system stays.
    coordsys::PutWorkFrame(ks, coordsys::Frame{});
    recall = Dialog("Command3D33");
    ASSERT_NE(recall, nullptr);
    Type(recall, "Command3D8");
    Type(recall, "Command3D10");
    EXPECT_EQ(recall->Text1->text(), "20");
    Type(recall, "Command1");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(coordsys::WorkFrame(ks), coordsys::Frame{});
    // A number beyond 500 locks the keys until Clear.
    recall = Dialog("Command3D10");
    recall->Text1->setText("600");
    EXPECT_FALSE(recall->Command1->isEnabled());
    Type(recall, "Command3D12");
    EXPECT_TRUE(recall->Command1->isEnabled());
}

} // namespace

namespace {

TEST_F(CoordButtons, PlaneAlignmentButtonTakesTheNewestPlaneAndKeepsTheSystemInMemory) {
    auto& ks = AppReach::Kernel(*application);
    kernel::ElemRecord plane;
    plane.Type = "PL";
    plane.V1 = 5, plane.V2 = 6, plane.V3 = 7;
    plane.V4 = 0.6f, plane.V6 = 0.8f;  // normal
    plane.V7 = 0.8f, plane.V9 = -0.6f; // in-plane reference
    ks.ElemStack[1] = plane;
    auto* b = MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D2");
    ASSERT_TRUE(b && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    const coordsys::Frame f = coordsys::WorkFrame(ks);
    EXPECT_EQ(f, (coordsys::Frame{5, 6, 7, 0.6f, 0, 0.8f, 0.8f, 0, -0.6f}));
    kernel::ElementMemory memo;
    const auto row = memo.Read(990);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Symbol, "PL");
    EXPECT_FLOAT_EQ(row->D[0], 5);
    EXPECT_FLOAT_EQ(row->D[3], 0.6f);
    EXPECT_FLOAT_EQ(row->D[8], -0.6f);
    EXPECT_TRUE(ui.shown.empty());
}

} // namespace

// With the main window up as the program lays it out, no caption of the
// measuring window is cut: each button's text fits inside its frame and
// each catalogue-captioned panel shows its whole text. Store and recall of
// the coordinate system read as two different buttons.
TEST_F(CoordButtons, EveryCaptionOfTheMeasuringWindowIsWhole) {
    application->MainWindow()->show();
    measuring::frmVEMM* w = MeasuringWindowOf(*application);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The window as placed, not grown past its place to fit.
    EXPECT_LE(w->width(), sub->width());
    int buttons = 0;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        ++buttons;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), inside.width())
            << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\"";
        EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())))
            << b->objectName().toStdString();
    }
    EXPECT_GE(buttons, 20);
    for (const measuring::ControlCaption& c : measuring::WindowCaptions()) {
        auto* l = w->findChild<QLabel*>(c.control);
        if (!l || !l->isVisible() || c.message == 0) continue;
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
            << c.control << " \"" << l->text().toStdString() << "\"";
    }
    auto* store = w->findChild<QPushButton*>("Command3D9");
    auto* recall = w->findChild<QPushButton*>("Command3D10");
    ASSERT_TRUE(store && recall);
    EXPECT_EQ(store->text().toStdString(), shell::GetMsgText(19));
    EXPECT_EQ(recall->text().toStdString(), shell::GetMsgText(31));
}
