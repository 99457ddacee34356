#pragma once
// A caption with the old forms runtime's change semantics, for state that
// windows share through label captions (counts, "INCH"/"mm", flags such as
// "1"/"0"): storing a different text runs the change handler at once, inside
// the write, before the writer goes on; storing the same text runs nothing.
// Free of widgets, so domain state can hold one and tests need no display.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/basic/Basic.h"

namespace platform::forms {

class Caption {
public:
    using Handler = std::function<void()>;

    Caption() = default;
    explicit Caption(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }

    // Stores the text; a change runs the handler synchronously (a handler
    // that writes the caption again runs nested, as the runtime did).
    void Set(std::string_view text) {
        if (text == text_) return;
        text_.assign(text);
        if (change_) {
            Handler h = change_; // the handler may replace itself while it runs
            h();
        }
    }
    void OnChange(Handler handler) { change_ = std::move(handler); }

    // The caption as a flag or a number.
    bool Is(std::string_view text) const { return text_ == text; }
    double Value() const { return basic::Val(text_); }

private:
    std::string text_;
    Handler change_;
};

} // namespace platform::forms
