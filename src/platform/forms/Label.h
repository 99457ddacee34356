#pragma once
// A label whose caption change runs its change event inside the write, as
// the old forms runtime's labels did: a writer such as the point taker sets
// the count caption and the connected handler (lblPointCount_Change) has run
// when SetCaption returns. Writing the same caption raises nothing. Captions
// are written through SetCaption; QLabel::setText bypasses the event.
#include <QLabel>
#include <string>
#include <string_view>

namespace platform::forms {

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& caption, QWidget* parent = nullptr);

    std::string Caption() const; // UTF-8
    void SetCaption(std::string_view caption);
    void SetCaption(const char* caption) { SetCaption(std::string_view(caption)); }
    void SetCaption(const QString& caption);

signals:
    // Emitted synchronously (direct connection) after each caption change.
    void Change();
};

} // namespace platform::forms
