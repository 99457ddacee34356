#include "app/AppParts.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ReportLink.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"

namespace app {

AppParts::AppParts(platform::UserPrompt& prompt)
    : ui(prompt), msg(shell::CatalogueTexts(&prompt)),
      counters(kernel, prompt, shell::kIniFileName, shell::MakeAppTitle()) {
    state.AppTitle = shell::MakeAppTitle();
    kernel.Prompt = &prompt;
    counters.Context().msgText = msg;
}

AppParts::~AppParts() = default;

void AppWindows::ShowChild(QWidget* w, const QRect& geometry) {
    QMdiSubWindow* sub = main->MdiArea()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setGeometry(geometry);
    sub->show();
}

void AppWindows::UnloadChild(QWidget* w) {
    if (!w) return;
    // Unloading is immediate: the window is gone when the next step runs.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        sub->close();
        delete sub;
    } else {
        w->close();
        delete w;
    }
}

} // namespace app
