#pragma once
// Controls made as the windows make them: named (objectName), so that the
// window's handlers, its settings and its tests find them by that name.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace platform::forms {

// A push button that Enter does not press: the dialogs take Enter in their
// fields, and only the button's own click runs its command.
inline QPushButton* PlainButton(const QString& caption, const QString& name,
                                QWidget* parent = nullptr) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit* NamedEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

inline QLabel* NamedLabel(const QString& name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

} // namespace platform::forms
