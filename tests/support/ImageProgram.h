#pragma once
// The program on the simulated machine started on image-window settings of
// the test's own, with no outside edge-sensor program in reach.
#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"

// The program on the simulated machine with the image window's settings of
// the test; `beforeLoad` runs between the application's making and its load.
struct ImageProgramFixture : ProgramFixture {
    bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray oldTmp = qgetenv("TMPDIR");
    void SetUp() override {}
    void TearDown() override {
        application.reset();
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    void Start(const std::string& ini,
               const std::function<void(app::Application&)>& beforeLoad = {}) {
        // No outside edge-sensor program answers in this test's folder.
        qputenv("TMPDIR", QByteArray::fromStdString(home.path().string()));
        std::ofstream(home.file("Tav25D.INI")) << ini;
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        application = std::make_unique<app::Application>(ui);
        if (beforeLoad) beforeLoad(*application);
        application->CreateMainWindow(1, 0);
        application->MeasuringWindow()->Timer1->stop();
    }
    image::frmIMAGE& Window() { return *application->ImageWindow(); }
    platform::sim::SimCamera& Camera() { return application->Image().Camera(); }
};
