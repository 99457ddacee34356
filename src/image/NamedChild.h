#pragma once
// The image window's controls are found by their object names (the window
// tests and the links look them up): each is made with its name at once.
#include <QWidget>
#include <utility>

namespace image {

// A new W under `parent` named `name`; `args` go to W's constructor ahead of
// the parent (a caption, for instance).
template <class W, class... Args> W* NamedChild(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

} // namespace image
