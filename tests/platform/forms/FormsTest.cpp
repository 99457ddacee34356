/*
 * Exercises the label, timer, twips conversion and user prompt on real Qt objects. Labels and
 * timers are watched through their signals, with a log or counters filled by connected lambdas.
 * Prompts are tested in two ways: a box is built and inspected without being shown, or the
 * blocking call is made and answered from the event loop by a helper that must be armed
 * beforehand. The recording prompt's default answers are compared with the real boxes, so the two
 * stay in step.
 */
#include "RecordingPrompt.h"
#include "TimerReach.h"
#include "platform/forms/Label.h"
#include "platform/forms/QtUserPrompt.h"
#include "platform/forms/Timer.h"
#include "platform/forms/Twips.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::forms;

// The log proves the order: "change 2" between "write 2" and "after 2" means SetCaption emits
// before it returns, not later from the event loop. The first caption, 3, is set before the
// connection and so leaves no entry.
TEST(Forms, LabelChangeRunsInsideTheWriteAndOnlyOnChange) {
    Label lblPointCount;
    lblPointCount.SetCaption("3");
    std::vector<std::string> log;
    QObject::connect(&lblPointCount, &Label::Change,
                     [&] { log.push_back("change " + lblPointCount.Caption()); });

    log.push_back("write 2");
    lblPointCount.SetCaption("2");
    log.push_back("after 2");
    lblPointCount.SetCaption("2"); // the same caption raises nothing
    lblPointCount.SetCaption(QStringLiteral("0"));
    log.push_back("after 0");

    std::vector<std::string> expected{"write 2", "change 2", "after 2", "change 0", "after 0"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(lblPointCount.Caption(), "0");
}

TEST(Forms, TimerRunsOnlyWhenEnabledWithAnInterval) {
    Timer Timer1;
    int ticks = 0;
    QObject::connect(&Timer1, &Timer::Tick, [&] { ++ticks; });

    EXPECT_TRUE(Timer1.Enabled()); // a new control: enabled, interval 0
    EXPECT_FALSE(TimerReach::Running(Timer1));
    // Fire reports whether a tick ran: it returns false and raises nothing while the interval is 0
    // or the timer is disabled.
    EXPECT_FALSE(Timer1.Fire());

    Timer1.SetInterval(100);
    EXPECT_TRUE(TimerReach::Running(Timer1));
    EXPECT_TRUE(Timer1.Fire());
    Timer1.SetEnabled(false);
    EXPECT_FALSE(TimerReach::Running(Timer1));
    EXPECT_FALSE(Timer1.Fire());
    Timer1.SetEnabled(true);
    EXPECT_TRUE(TimerReach::Running(Timer1));
    Timer1.SetInterval(0); // interval 0 stops it, Enabled stays
    EXPECT_FALSE(TimerReach::Running(Timer1));
    EXPECT_TRUE(Timer1.Enabled());
    // Only the one accepted Fire counts. No event loop runs in this test, so the 100 ms interval
    // cannot add a tick of its own.
    EXPECT_EQ(ticks, 1);

    EXPECT_THROW(Timer1.SetInterval(-1), basic::RuntimeError);
    EXPECT_THROW(Timer1.SetInterval(65536), basic::RuntimeError);
    EXPECT_FALSE(TimerReach::Running(Timer1)); // the interval stayed 0
}

TEST(Forms, TimerTicksFromTheEventLoopAndNeverNested) {
    Timer Timer1;
    int ticks = 0, nestedRuns = 0;
    QObject::connect(&Timer1, &Timer::Tick, [&] {
        ++ticks;
        // A tick handler that stops itself on the third tick, and tries to
        // run a tick from inside one (a wait loop would hand over the loop).
        if (Timer1.Fire()) ++nestedRuns;
        if (ticks == 3) Timer1.SetEnabled(false);
    });
    // The spy is connected after the counting handler, and Qt calls direct slots in connection
    // order, so each wait returns with that tick already handled.
    QSignalSpy spy(&Timer1, &Timer::Tick);
    Timer1.SetInterval(1);
    // The loop also ends once the timer stops, because waiting on a stopped timer would run into
    // the 5 second timeout and fail.
    for (int i = 0; i < 3 && TimerReach::Running(Timer1); ++i)
        ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(nestedRuns, 0);
    EXPECT_FALSE(TimerReach::Running(Timer1));
}

TEST(Forms, TwipsAndPixels) {
    // 15 twips make one pixel, and a half rounds to the even neighbour: 7.5 / 15 = 0.5 gives 0,
    // while 22.5 / 15 = 1.5 gives 2.
    struct {
        double twips;
        int pixels;
    } cases[] = {{9600, 640}, {7200, 480}, {0, 0}, {7.5, 0}, {22.5, 2}, {-15, -1}, {6090, 406}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(TwipsToPixelsX(c.twips), c.pixels);
        EXPECT_EQ(TwipsToPixelsY(c.twips), c.pixels);
    }
    // A 12-point font: 12 x 20 twips high, 16 pixels.
    EXPECT_EQ(TwipsToPixelsY(12 * 20), 16);
}

namespace {

// Answers the next modal box from the event loop, as a user would.
void whenModal(std::function<void(QWidget*)> act) {
    // On the heap because it must outlive this function: the caller goes on to open the box, which
    // blocks until this timer has answered it.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before acting so that a box is answered once. Deletion is deferred because
            // this code runs inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            act(w);
        }
    });
    poll->start();
}

// Sorted so that the comparison does not depend on the order of the buttons in the box. A button
// without the property would show up as 0.
std::vector<int> answersOf(const QMessageBox& box) {
    std::vector<int> out;
    for (QAbstractButton* b : box.buttons())
        out.push_back(b->property("vbAnswer").toInt());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(Forms, MessageBoxButtonsIconTitleAndPreselection) {
    QtUserPrompt prompt("Tav25D    ");
    // A style is the sum of a button set, a preselected button and an icon. A preselection beyond
    // the buttons present falls back: vbOKOnly + vbDefaultButton3 still preselects OK.
    struct {
        int style;
        std::vector<int> answers;
        int preselected;
        QMessageBox::Icon icon;
    } cases[] = {
        {vbOKOnly, {vbOK}, vbOK, QMessageBox::NoIcon},
        {vbOKCancel + vbCritical, {vbOK, vbCancel}, vbOK, QMessageBox::Critical},
        {vbYesNo + vbDefaultButton2, {vbYes, vbNo}, vbNo, QMessageBox::NoIcon},
        {vbYesNo + vbQuestion, {vbYes, vbNo}, vbYes, QMessageBox::Question},
        {vbYesNoCancel + vbDefaultButton3 + vbExclamation,
         {vbCancel, vbYes, vbNo},
         vbCancel,
         QMessageBox::Warning},
        {vbAbortRetryIgnore + vbDefaultButton2,
         {vbAbort, vbRetry, vbIgnore},
         vbRetry,
         QMessageBox::NoIcon},
        {vbRetryCancel + vbInformation, {vbRetry, vbCancel}, vbRetry, QMessageBox::Information},
        {vbOKOnly + vbDefaultButton3, {vbOK}, vbOK, QMessageBox::NoIcon},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.style);
        // An empty title falls back to the one given to the prompt, whose trailing blanks must
        // survive.
        auto box = prompt.BuildMessageBox("text", c.style, {});
        std::sort(c.answers.begin(), c.answers.end());
        EXPECT_EQ(answersOf(*box), c.answers);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->property("vbAnswer").toInt(), c.preselected);
        EXPECT_EQ(box->defaultButton()->property("vbAnswer").toInt(),
                  RecordingPrompt::DefaultAnswer(c.style));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Tav25D    "));
    }
    auto titled = prompt.BuildMessageBox("a\r\nb <b>x</b>", vbOKOnly, "Operate Error");
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Operate Error"));
    EXPECT_EQ(titled->text(), QStringLiteral("a\nb <b>x</b>"));
    EXPECT_EQ(titled->textFormat(), Qt::PlainText);
}

TEST(Forms, MessageBoxAnswersWithThePressedButton) {
    QtUserPrompt prompt;
    // Enter takes the preselected button: No for message 1380's box.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(prompt.MsgBox("Exit?", vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    // Escape answers Cancel where there is one.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(prompt.MsgBox("Go on?", vbOKCancel), vbCancel);
    // A click on Yes.
    whenModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(prompt.MsgBox("Save?", vbYesNoCancel), vbYes);
}

TEST(Forms, InputBoxReturnsTheEntryOrEmptyOnCancel) {
    QtUserPrompt prompt("Tav25D");
    auto dlg = prompt.BuildInputBox("Please input the number of the concircles ", {}, "2");
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Tav25D"));
    EXPECT_EQ(dlg->textValue(), QStringLiteral("2"));
    EXPECT_EQ(dlg->labelText(), QStringLiteral("Please input the number of the concircles "));

    whenModal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->setTextValue("plux");
        d->accept();
    });
    EXPECT_EQ(prompt.InputBox("Password"), "plux");
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->setTextValue("typed");
        d->reject();
    });
    // Cancelling drops both the text typed into the box and the default x.
    EXPECT_EQ(prompt.InputBox("Password", {}, "x"), "");
}
