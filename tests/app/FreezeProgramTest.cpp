// The freeze item of the Image menu in the running program: the IV4 card's
// picture stops and goes live again, the item's caption and the main
// window's title show the state, and with the mark functions on the marks
// menu appears while the picture is frozen.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "AppReach.h"
#include "EdgeSensorServer.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "config/frmVECONFIG.h"
#include "image/frmIMAGE.h"

namespace {

struct FreezeProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    void Choose(const char* item) { ChooseMenuItem(Main(), Main().MenuItem(item)); }
    std::string Caption() { return Main().MenuItem("mnuFREEZE")->text().toStdString(); }
    std::string Title() { return Main().windowTitle().toStdString(); }
    bool MarksShown() { return Main().MenuItem("mnuMark")->isVisible(); }
};

} // namespace

TEST_F(FreezeProgram, FreezeHoldsThePictureShowsTheMarksMenuAndLiveLetsItGo) {
    Start("[SYSTEM]\nMarkFuncControl=1.0\n");
    Main().show();
    platform::sim::SimCamera& camera = AppReach::Image(*application).Camera();
    const std::string live = shell::GetMsgText(731), frozen = shell::GetMsgText(730);
    // The caption as the menu shows it, set off from the version.
    const std::string suffix = "   " + QString::fromStdString(live).remove('&').toStdString();
    ASSERT_EQ(Caption(), live);
    const std::string title = Title();
    EXPECT_FALSE(MarksShown());

    Choose("mnuFREEZE");
    EXPECT_EQ(Caption(), frozen);
    EXPECT_EQ(Title(), title + suffix);
    EXPECT_TRUE(MarksShown());
    EXPECT_EQ(ImageWindowOf(*application)->MarkMode, -1);
    EXPECT_EQ(AppReach::Image(*application).Iv4().calls.back(), "IV4StopGrab()");
    // The picture stays as it was while the stage moves.
    const std::vector<uint8_t> held = camera.Frame();
    const auto at = Machine().Position();
    Machine().SetPosition({at.x + 3, at.y, at.z});
    for (int i = 0; i < 3; ++i) {
        ImageWindowOf(*application)->repaint();
        AppReach::PollOnce(*application);
    }
    EXPECT_EQ(camera.Frame(), held);

    Choose("mnuFREEZE");
    EXPECT_EQ(Caption(), live);
    EXPECT_EQ(Title(), title);
    EXPECT_FALSE(MarksShown());
    EXPECT_EQ(ImageWindowOf(*application)->MarkMode, 0);
    EXPECT_NE(camera.Frame(), held);

    // Frozen again: the title carries the caption once more, and only once
    // while the polling goes on.
    Choose("mnuFREEZE");
    for (int i = 0; i < 3; ++i)
        AppReach::PollOnce(*application);
    EXPECT_EQ(Title(), title + suffix);
    Choose("mnuFREEZE");
    EXPECT_EQ(Title(), title);
}

TEST_F(FreezeProgram, WithoutMarkFunctionsTheMarksMenuStaysHiddenAndAFailedStopIsTold) {
    Start("[SYSTEM]\nMarkFuncControl=2\n");
    Main().show();
    AppReach::Image(*application).Iv4().codes["IV4StopGrab"] = -34;
    Choose("mnuFREEZE");
    // The card's message, and the state changes all the same.
    const std::string told = shell::GetMsgText(1416);
    EXPECT_TRUE(std::any_of(ui.shown.begin(), ui.shown.end(),
                            [&](const auto& box) { return box.text == told; }));
    EXPECT_EQ(Caption(), shell::GetMsgText(730));
    EXPECT_FALSE(MarksShown());
    EXPECT_EQ(ImageWindowOf(*application)->MarkMode, 0);
}

// With no capture card the freeze item brings the linked edge-sensor
// program's window up; the configuration's OK hands it the new cross point.
// Once the program is gone, the item says so instead of doing nothing.
TEST_F(FreezeProgram, WithTheEdgeSensorLinkedFreezeRaisesItAndTheCrossPointReachesIt) {
    auto server =
        std::make_unique<EdgeSensorServer>((home.path() / "IMGLINE|frmMain").string(), "lblYedge");
    Start("[SYSTEM]\nGrabCard=0\nLinearCard=B\n");
    Main().show();
    ASSERT_EQ(ImageWindowOf(*application)->EdgeSensorLinked, -1);
    const std::string caption = Caption();
    Choose("mnuFREEZE");
    EXPECT_EQ(Caption(), caption);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->Received() == "SHOW\n"; }, 60000))
        << server->Received();

    Choose("mnuSYS_SETUP");
    auto* d = Main().findChild<config::frmVECONFIG*>();
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->txtPassword, "ZEBO");
    QTest::keyClick(d->txtPassword, Qt::Key_Return);
    ASSERT_TRUE(d->pnlConfig->isVisible());
    for (auto [box, text] :
         {std::pair{d->txtCroseLineXPosi, "300"}, {d->txtCroseLineYPosi, "250"}}) {
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QTest::mouseClick(d->Command3D1, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server->Received() == "SHOW\nPOKE lblXposi\t300\nPOKE lblYposi\t250\n"; },
        60000))
        << server->Received();
    EXPECT_EQ(ImageWindowOf(*application)->lblXposi->Caption(), "300");

    server.reset();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            ui.shown.clear();
            Choose("mnuFREEZE");
            return !ui.shown.empty();
        },
        60000));
    EXPECT_EQ(ui.shown.back().text, shell::GetMsgText(1669));
}
