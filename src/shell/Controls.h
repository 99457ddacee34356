#pragma once
// A control made under its control name: the name the windows' code, their
// tests and the stored layouts find it by.
#include <QString>
#include <utility>

namespace shell {

template <typename Control, typename... Args> Control* Named(const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(name);
    return control;
}

} // namespace shell
