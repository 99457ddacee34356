// The result display window's right click under the offscreen platform: the
// measuring log's background first, then the text's font and colour in one
// dialog; Cancel in either dialog keeps what it would have changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <vector>

#include "../support/TempHome.h"
#include "resultdoc/frmEdit.h"
#include "shell/messages/Messages.h"

namespace {

QDialog* ShownDialog(const QString& name, bool colour) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d && d->isVisible() && d->objectName() == name &&
            (qobject_cast<QColorDialog*>(d) != nullptr) == colour)
            return d;
    }
    return nullptr;
}

// Answers the dialogs of one right click in order: each step waits for its
// dialog, acts on it and hands over to the next.
class DialogHand {
public:
    using Step = std::function<void(QDialog&)>;
    struct Wait {
        QString name;
        bool colour;
        Step act;
    };
    explicit DialogHand(std::vector<Wait> steps) : steps_(std::move(steps)) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (next_ >= steps_.size()) return;
            const Wait& w = steps_[next_];
            if (QDialog* d = ShownDialog(w.name, w.colour)) {
                ++next_;
                // Acted on outside the timer's call: the act may open a dialog.
                QTimer::singleShot(0, d, [d, act = w.act] { act(*d); });
            }
        });
        timer_.start();
    }
    size_t Done() const { return next_; }

private:
    std::vector<Wait> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

class ResultDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        win.Message = [](int16_t n) { return shell::GetMsgText(n); };
        win.SetLogBackColor = [this](const QColor& c) { logColours.push_back(c); };
        win.resize(300, 200);
        win.show();
        QFont f = win.Text1->font();
        f.setPointSize(9);
        win.Text1->setFont(f);
    }
    // The platform's right click on the text.
    void RightClick() {
        const QPoint at(10, 10);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, win.Text1->viewport()->mapToGlobal(at));
        QApplication::sendEvent(win.Text1->viewport(), &e);
    }
    QColor TextColour() const { return win.Text1->palette().color(QPalette::Text); }

    TempHome home;
    resultdoc::frmRESULT win;
    std::vector<QColor> logColours;
};

void ChooseColour(QDialog& d, const QColor& c) {
    auto& dialog = static_cast<QColorDialog&>(d);
    dialog.setCurrentColor(c);
    dialog.accept();
}

QFontDialog* FontPart(QDialog& d) {
    if (auto* f = qobject_cast<QFontDialog*>(&d)) return f;
    return d.findChild<QFontDialog*>();
}

TEST_F(ResultDisplay, RightClickChoosesTheLogBackgroundThenFontAndTextColour) {
    // The colour dialog cancelled: no font dialog, nothing changes.
    const QColor textBefore = TextColour();
    const QString styleBefore = QFontInfo(win.Text1->font()).styleName();
    {
        DialogHand hand({{"CMDialog1", true, [](QDialog& d) { d.reject(); }}});
        RightClick();
        EXPECT_EQ(hand.Done(), 1u);
    }
    EXPECT_TRUE(logColours.empty());
    EXPECT_EQ(win.Text1->font().pointSize(), 9);

    // Background, then a font of 21 points in red: the colour is one of the
    // font dialog's own choices, captioned from the catalogue.
    bool colourKey = false;
    {
        DialogHand hand({
            {"CMDialog1", true, [](QDialog& d) { ChooseColour(d, QColor(10, 20, 30)); }},
            {"CMDialog1", false,
             [&colourKey](QDialog& d) {
                 QFontDialog* font = FontPart(d);
                 ASSERT_NE(font, nullptr);
                 QFont f = font->currentFont();
                 f.setPointSize(21);
                 font->setCurrentFont(f);
                 auto* key = d.findChild<QPushButton*>("cmdColour");
                 if (!key) {
                     d.reject();
                     return;
                 }
                 colourKey = true;
                 bool captioned = false;
                 for (QLabel* l : d.findChildren<QLabel*>())
                     captioned = captioned || (l->buddy() == key &&
                                               l->text().toStdString() == shell::GetMsgText(1659));
                 EXPECT_TRUE(captioned);
                 key->click();
             }},
            {"ColourChoice", true, [](QDialog& d) { ChooseColour(d, QColor(200, 0, 0)); }},
            {"CMDialog1", false,
             [](QDialog& d) {
                 d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
             }},
        });
        RightClick();
        EXPECT_TRUE(colourKey) << "the font dialog offers no text colour";
        EXPECT_EQ(hand.Done(), colourKey ? 4u : 2u);
    }
    EXPECT_EQ(logColours, std::vector<QColor>{QColor(10, 20, 30)});
    EXPECT_EQ(win.Text1->font().pointSize(), 21);
    // The style the dialog opened on is the font's own: upright, as before.
    EXPECT_FALSE(win.Text1->font().italic());
    EXPECT_EQ(QFontInfo(win.Text1->font()).styleName(), styleBefore);
    EXPECT_EQ(TextColour(), QColor(200, 0, 0));
    EXPECT_NE(textBefore, QColor(200, 0, 0));

    // Cancel in the font dialog keeps font and colour; the log's new
    // background stays.
    {
        DialogHand hand({
            {"CMDialog1", true, [](QDialog& d) { ChooseColour(d, QColor(1, 2, 3)); }},
            {"CMDialog1", false, [](QDialog& d) { d.reject(); }},
        });
        RightClick();
        EXPECT_EQ(hand.Done(), 2u);
    }
    EXPECT_EQ(logColours.back(), QColor(1, 2, 3));
    EXPECT_EQ(win.Text1->font().pointSize(), 21);
    EXPECT_EQ(TextColour(), QColor(200, 0, 0));
}

} // namespace
