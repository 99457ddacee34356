#pragma once
// A hand on the simulator window, as a person uses it: a position typed into
// its X, Y, Z boxes and "Set" pressed (the stage moves there at once, a touch
// on the way stops it), and the probe driven against the part with the
// window's touch buttons. Every action is a key or mouse event on the
// window's own controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>

#include "AppReach.h"
#include "app/Application.h"
#include "counters/frmSimulator.h"
#include "platform/sim/SimMachine.h"
#include "shell/MDIFormType.h"

class SimulatorHand {
public:
    using Vec3 = platform::sim::Vec3;
    static constexpr double kSafeZ = 30; // above every feature of the part

    // The simulator window the program opened (free-standing or docked).
    static counters::frmSimulator* Find() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* s = qobject_cast<counters::frmSimulator*>(w)) return s;
        return nullptr;
    }

    SimulatorHand(counters::frmSimulator& window, platform::sim::SimMachine& machine)
        : w_(window), m_(machine) {}

    // Types the position and presses "Set".
    void SetPosition(Vec3 p) {
        TypePosition(p);
        Click("SetPosition");
    }
    // Types the position and presses "Move": the stage travels there at its
    // speed (a touch on the way stops it); returns once it stands.
    void MoveTo(Vec3 p) {
        TypePosition(p);
        Click("MoveTo");
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_.Moving(); }, 60000));
    }
    // Types the position into the X, Y, Z boxes.
    void TypePosition(Vec3 p) {
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            auto* box = w_.findChild<QDoubleSpinBox*>(QString("Target") + "XYZ"[a]);
            ASSERT_NE(box, nullptr);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QLocale typed = box->locale();
            typed.setNumberOptions(QLocale::OmitGroupSeparator);
            QTest::keyClicks(box, typed.toString(v[a], 'f', 3));
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_NEAR(box->value(), v[a], 1e-6) << "typed into Target"
                                                  << "XYZ"[a];
        }
    }
    // Up to the safe height, across, down to `p`: free of the part.
    void MoveOver(Vec3 p) {
        const Vec3 now = m_.Position();
        SetPosition({now.x, now.y, kSafeZ});
        SetPosition({p.x, p.y, kSafeZ});
        SetPosition(p);
    }
    // Presses the touch button of one axis direction ("+X", "-Z", ...); true
    // when the probe met the part.
    bool Touch(const std::string& direction) {
        const uint32_t before = m_.TouchCount();
        Click("Touch" + direction);
        return m_.TouchCount() != before;
    }
    // Moves over to `from` and touches toward `direction`: the tip's centre
    // where it met the part, in the machine's true coordinates.
    Vec3 TouchFrom(Vec3 from, const std::string& direction) {
        MoveOver(from);
        EXPECT_TRUE(Touch(direction)) << "no contact from " << from.x << ", " << from.y << ", "
                                      << from.z << " toward " << direction;
        return m_.LatchedPosition();
    }

private:
    void Click(const std::string& name) {
        auto* b = w_.findChild<QPushButton*>(QString::fromStdString(name));
        ASSERT_NE(b, nullptr) << name;
        // Through the window system, as a hand clicks: a window blocked by a
        // modal one takes no click.
        QWidget* top = b->window();
        if (QWindow* handle = top->windowHandle(); handle && b->isVisible())
            QTest::mouseClick(handle, Qt::LeftButton, {}, b->mapTo(top, b->rect().center()));
        else
            QTest::mouseClick(b, Qt::LeftButton);
    }
    counters::frmSimulator& w_;
    platform::sim::SimMachine& m_;
};

// The main window shown and on the screen, the simulator window opened from
// it, and a hand on the latter; null when the simulator window did not open.
inline std::unique_ptr<SimulatorHand> ShowWithSimulatorHand(app::Application& a) {
    a.MainWindow()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(a.MainWindow()));
    a.ShowSimulatorWindow();
    counters::frmSimulator* window = SimulatorHand::Find();
    if (!window) return nullptr;
    return std::make_unique<SimulatorHand>(*window, AppReach::Counters(a).Machine());
}
