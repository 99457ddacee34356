// The measuring window's store and recall buttons in the running program:
// the work system kept under an address number comes back after a reset.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ProgramFixture.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordAddressDialog.h"
#include "shell/MDIFormType.h"

namespace {

struct CoordButtons : ProgramFixture {
    coordsys::CoordAddressDialog* Dialog(const char* button) {
        auto* b = application->MeasuringWindow()->findChild<QPushButton*>(button);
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
    auto& ks = application->Kernel();
    const coordsys::Frame tilted{10, 20, 30, 0, 0.6f, 0.8f, 1, 0, 0};
    coordsys::PutWorkFrame(ks, tilted);

    auto* store = Dialog("Command3D9");
    ASSERT_NE(store, nullptr);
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
