// The start-up yardstick: a bare Qt main window with a menu bar, a few child
// windows' worth of nothing, shown maximised on the screen's whole area as
// the program's frame is (without a window manager a maximise request alone
// leaves the window at its own size).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Minimal main window");
    w.menuBar()->addMenu("File")->addAction("Exit", &app, &QApplication::quit);
    w.setCentralWidget(new QLabel("ready"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    return app.exec();
}
