// A block removed from the result document takes its element out of the
// 3-D drawing when [SYSTEM] SynchroDel is 1, and leaves the drawing alone
// when it is 0.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>

#include "AppReach.h"
#include "NodeMenuHand.h"
#include "ProgramFixture.h"
#include "platform/profile/Profile.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {

struct ResultBlockRemoval : ProgramFixture, ::testing::WithParamInterface<const char*> {
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "SynchroDel", GetParam(),
                                                     "Tav25D.INI");
    }
    view3d::GraphStore& Store() { return AppReach::View3D(*application).Window().Scene().store; }
};

} // namespace

TEST_P(ResultBlockRemoval, RemovedBlockFollowsTheSetting) {
    const bool synchro = std::string(GetParam()) == "1";
    ShowFrame();
    shell::MDIFormType* main = application->MainWindow();
    main->MenuItem("mPRG111")->trigger();
    Touch({120, 100, 10}, {0, 0, -1});
    // The probe backs off towards where it came from when the line asks.
    main->MenuItem("mPRG121")->trigger();
    const auto hand = AnswerWaitWindowAtBackOff();
    Touch({80, 35, -10}, {0, 1, 0});
    Touch({200, 35, -10}, {0, 1, 0});
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "LI");
    ASSERT_TRUE(Store().IsGraphed(1));
    ASSERT_TRUE(Store().IsGraphed(2));
    resultdoc::frmEdit* edit = ResultDocumentOf(*application);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->tvOutLine->topLevelItemCount(), 2);

    // The first block (the point) clicked on its caption, then the node
    // menu on it, the question answered OK.
    QTreeWidgetItem* point = edit->tvOutLine->topLevelItem(0);
    QTest::mouseClick(edit->tvOutLine->viewport(), Qt::LeftButton, {},
                      edit->tvOutLine->visualItemRect(point).center());
    ASSERT_EQ(edit->tvOutLine->currentItem(), point);
    ui.answers.push_back(platform::vbOK);
    ChooseNodeItem(*application, "cmdRmvNodeNode");
    ASSERT_TRUE(
        QTest::qWaitFor([edit] { return edit->tvOutLine->topLevelItemCount() == 1; }, 60000));
    EXPECT_EQ(Store().IsGraphed(1), !synchro);
    EXPECT_TRUE(Store().IsGraphed(2));
}

INSTANTIATE_TEST_SUITE_P(SynchroDel, ResultBlockRemoval, ::testing::Values("1", "0"));
