// The start-up yardstick: a bare Qt main window with a menu bar, a few child
// windows' worth of nothing, shown maximised as the program's frame is.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Minimal main window");
    w.menuBar()->addMenu("File")->addAction("Exit", &app, &QApplication::quit);
    w.setCentralWidget(new QLabel("ready"));
    w.showMaximized();
    return app.exec();
}
