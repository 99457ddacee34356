#pragma once
// Controls made as the windows make them: named (objectName), so that the
// window's handlers, its settings and its tests find them by that name.
#include <QPushButton>
#include <QString>
#include <utility>

namespace platform::forms {

// A new Control named `name`; `args` go to its constructor as they are (a
// caption, then the parent, for instance).
template <typename Control, typename... Args> Control* Named(const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(name);
    return control;
}

// A push button named `name` that Enter does not press: the dialogs take Enter in their
// fields, and only the button's own click runs its command.
inline QPushButton* PlainButton(const QString& name, const QString& caption,
                                QWidget* parent = nullptr) {
    auto* b = Named<QPushButton>(name, caption, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace platform::forms
