// The looks of new marks in the settings file and their dialogs: values
// read as their leading number and normalised, the dialogs loading their
// section at every opening (a Cancel included), the font and colour
// dialogs' choices, and what OK writes back.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "OperatorSteps.h"
#include "TempHome.h"
#include "marks/MarkStyle.h"
#include "marks/frmIViewP.h"
#include "platform/profile/Profile.h"

namespace {

std::string Key(const char* section, const char* key) {
    return platform::profile::GetPrivateProfileString(section, key, "<none>", 64, "Tav25D.INI");
}

// Three numbers give real words because the tests compare them with font names and styles. The
// others give "m" and the number, so an expectation such as "m1952" names the message itself.
std::string Msg(int16_t n) {
    switch (n) {
    case 1342:
        return "DejaVu Sans";
    case 1346:
        return "Bold";
    case 1347:
        return "Regular";
    default:
        return "m" + std::to_string(n);
    }
}

// A closed dialog may still exist as a hidden object, so visibility is tested as well as the name.
// The nullptr result lets the steps below poll for a dialog that has yet to appear.
QWidget* ShownNamed(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

// The real button is clicked, so the dialog goes through its own accepting path. ASSERT_NE leaves
// just this helper, which is why it returns void; the caller carries on after a failure.
void PressOk(QDialog* d) {
    auto* box = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void PressCancel(QDialog* d) {
    auto* box = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

} // namespace

// Each case writes one file and reads both sections from it, so a section that is absent or sets
// few keys also shows which defaults fill the gaps.
TEST(MarkStyle, StoredValuesReadAsTheirLeadingNumber) {
    struct Case {
        const char* what;
        const char* section; // the file's [MarkTextSetting] and [MarkLineSetting]
        marks::TextMarkStyle text;
        marks::LineMarkStyle line;
    };
    // An absent key gives its default, while a word counts as 0: TextColor=red gives 0, but no
    // TextColor gives 255, and TextBold=True is not bold although -1 and 1 are true. Halves go to
    // the even neighbour, so 10.5 gives 10 and 11.5 gives 12. Line types 9 and -1 fall back to 0
    // while 6 stays, and a line size of 0 is raised to 1. 1E999 overflows and gives the default,
    // as if the key were absent.
    const Case cases[] = {
        {"no sections: the defaults",
         "",
         {"Font From Catalogue", 9, false, false, 255},
         {0, 1, 255}},
        {"sizes with units and halves, words for bold",
         "[MarkTextSetting]\nTextType=  Serif  \nTextSize=12pt\nTextBold=True\nTextItalic=-1\n"
         "TextColor=red\n[MarkLineSetting]\nLineType=9\nLineSize=2.5\nLineColor=65280\n",
         {"Serif", 12, false, true, 0},
         {0, 2, 65280}},
        {"halves to the even neighbour, a type below 0",
         "[MarkTextSetting]\nTextSize=11.5\nTextBold=1\n[MarkLineSetting]\nLineType=-1\n"
         "LineSize=3.5\n",
         {"Font From Catalogue", 12, true, false, 255},
         {0, 4, 255}},
        {"every pen style kept up to 6, a size of 0 still a pen",
         "[MarkTextSetting]\nTextSize=10.5\n[MarkLineSetting]\nLineType=6\nLineSize=0\n",
         {"Font From Catalogue", 10, false, false, 255},
         {6, 1, 255}},
        {"a value beyond any number",
         "[MarkTextSetting]\nTextSize=1E999\nTextColor=1E999\n",
         {"Font From Catalogue", 9, false, false, 255},
         {0, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case keeps the keys of one case from reaching the next.
        TempHome home;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the reads below. For the first case this leaves an empty file, not a missing one.
        std::ofstream(home.file("Tav25D.INI")) << c.section;
        // The second argument is the font name that stands when the section has no TextType.
        const marks::TextMarkStyle t =
            marks::ReadTextMarkStyle("Tav25D.INI", "Font From Catalogue");
        EXPECT_EQ(t.font, c.text.font);
        EXPECT_EQ(t.size, c.text.size);
        EXPECT_EQ(t.bold, c.text.bold);
        EXPECT_EQ(t.italic, c.text.italic);
        EXPECT_EQ(t.color, c.text.color);
        const marks::LineMarkStyle l = marks::ReadLineMarkStyle("Tav25D.INI");
        EXPECT_EQ(l.type, c.line.type);
        EXPECT_EQ(l.size, c.line.size);
        EXPECT_EQ(l.color, c.line.color);
    }
}

TEST(MarkStyle, TypedSizesAndTexts) {
    struct Size {
        const char* typed;
        int32_t kept;
    };
    // The 7 is the size in use before typing. It stays for an empty text, for a word, for 0 and
    // for an overflowing number. Other numbers are rounded and then held within 1 .. 32767: 0.4
    // rounds to 0 and becomes 1, -3 becomes 1, and 99999 becomes 32767.
    for (const Size& c :
         {Size{"3", 3}, Size{"", 7}, Size{"0", 7}, Size{"abc", 7}, Size{"2.5", 2}, Size{"3.5", 4},
          Size{"4px", 4}, Size{"0.4", 1}, Size{"-3", 1}, Size{"99999", 32767}, Size{"1E999", 7}})
        EXPECT_EQ(marks::TypedLineSize(c.typed, 7), c.kept) << c.typed;
    // There is no earlier size to fall back on here, so 0 points becomes 1, unlike a typed 0
    // above. Halves go to the even neighbour again.
    for (auto [points, whole] : {std::pair{10.5, 10}, {11.5, 12}, {9.0, 9}, {0.0, 1}, {1e6, 32767}})
        EXPECT_EQ(marks::WholePoints(points), whole) << points;
    // The caption starts with a text of its own so that each call shows whether it wrote. Outer
    // blanks are cut, and an empty text is a valid caption that replaces the old one.
    std::string caption = "old";
    EXPECT_TRUE(marks::MarkCaptionOf("  Burr 2  ", caption));
    EXPECT_EQ(caption, "Burr 2");
    EXPECT_TRUE(marks::MarkCaptionOf("", caption));
    EXPECT_EQ(caption, "");
    // A line feed or a carriage return alone is enough for a refusal, and a refused text leaves
    // the caption as it was.
    caption = "kept";
    EXPECT_FALSE(marks::MarkCaptionOf("two\nlines", caption));
    EXPECT_FALSE(marks::MarkCaptionOf("two\rlines", caption));
    EXPECT_EQ(caption, "kept");
}

// Opening loads the section into the settings also when cancelled; OK
// without the font dialog writes the loaded values back normalised; the font
// dialog's size and style and the colour dialog's colour show at once and
// are taken by OK.
TEST(MarkDialogs, TextDialogLoadsAtEveryOpeningAndWritesOnOk) {
    TempHome home;
    std::ofstream(home.file("Tav25D.INI"))
        << "[MarkTextSetting]\nTextType= Serif \nTextSize=12pt\nTextBold=5\nTextItalic=x\n"
           "TextColor=16711680\n";
    // The same settings object serves all three dialogs below, so each opening starts from what
    // the one before left in it.
    marks::MarkSettings m;
    // The caption has no key in the file; the dialog takes it from the settings.
    m.MarkTextCaption = "earlier";
    {
        // The section is read during construction: the labels are checked without the dialog being
        // shown.
        marks::frmIViewP1 d(m, "Tav25D.INI", Msg);
        EXPECT_EQ(d.Text1->text(), "earlier");
        EXPECT_EQ(d.lblFontName->text(), "Serif");
        EXPECT_EQ(d.lblFontSize->text(), "12");
        EXPECT_EQ(d.lblFontBold->text(), "Bold");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(m.MarkTextFont, "Serif");
    EXPECT_EQ(m.MarkTextSize, 12);
    EXPECT_TRUE(m.MarkTextBold);
    EXPECT_FALSE(m.MarkTextItalic);
    // Red is the low byte and blue the high one: 16711680 is 255 * 65536, full blue. The colour
    // dialog below therefore opens with QColor(0, 0, 255).
    EXPECT_EQ(m.MarkTextColor, 16711680);
    EXPECT_EQ(m.MarkTextCaption, "earlier");
    EXPECT_EQ(Key("MarkTextSetting", "TextBold"), "5"); // Cancel writes nothing

    {
        marks::frmIViewP1 d(m, "Tav25D.INI", Msg);
        d.Text1->setText("  Burr  ");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    }
    EXPECT_EQ(m.MarkTextCaption, "Burr");
    EXPECT_EQ(Key("MarkTextSetting", "TextType"), "Serif");
    EXPECT_EQ(Key("MarkTextSetting", "TextSize"), "12");
    // Any number but 0 is read as bold, and true is written as -1, so the 5 of the file becomes
    // -1.
    EXPECT_EQ(Key("MarkTextSetting", "TextBold"), "-1");
    EXPECT_EQ(Key("MarkTextSetting", "TextItalic"), "0");
    EXPECT_EQ(Key("MarkTextSetting", "TextColor"), "16711680");

    // The font dialog: 10.5 points, italic; then the colour dialog: green.
    marks::frmIViewP1 d(m, "Tav25D.INI", Msg);
    // Shown this time, because the checks at the end tell by isVisible whether OK closed the
    // dialog.
    d.show();
    OperatorSteps steps;
    steps
        .Then(
            "the font button", [] { return true; }, [&] { d.cmdSize->click(); })
        .Then(
            "the font dialog", [] { return ShownNamed("Dlg1") != nullptr; },
            [] {
                auto* f = static_cast<QFontDialog*>(ShownNamed("Dlg1"));
                QFont font = f->currentFont();
                EXPECT_EQ(font.family(), "Serif");
                EXPECT_EQ(font.pointSize(), 12);
                // Both flags are turned against the loaded style, bold and upright, so a flag that
                // is not taken over shows up below.
                font.setItalic(true);
                font.setBold(false);
                f->setCurrentFont(font);
                // The size typed into the dialog's size box (whole points:
                // halves are rounded by the settings, see above).
                QLineEdit* size = nullptr;
                // The size box is recognised by its text, the 12 points of the font just set. The
                // search must therefore come after setCurrentFont and before typing.
                for (QLineEdit* e : f->findChildren<QLineEdit*>())
                    if (e->text() == "12") size = e;
                ASSERT_NE(size, nullptr);
                // With the old text selected, the typed 14 replaces the 12 instead of being added
                // to it.
                size->selectAll();
                QTest::keyClicks(size, "14");
                PressOk(f);
            })
        .Then(
            "the colour dialog", [] { return ShownNamed("Dlg1Color") != nullptr; },
            [] {
                auto* c = static_cast<QColorDialog*>(ShownNamed("Dlg1Color"));
                EXPECT_EQ(c->currentColor(), QColor(0, 0, 255));
                c->setCurrentColor(QColor(0, 160, 0));
                PressOk(c);
            });
    ASSERT_TRUE(steps.Run([&] { return d.FontChosen; })) << steps.Waiting();
    EXPECT_EQ(d.lblFontSize->text(), "14");
    EXPECT_EQ(d.lblFontBold->text(), "Regular");
    EXPECT_EQ(d.Text1->palette().color(QPalette::Text), QColor(0, 160, 0));
    EXPECT_TRUE(d.Text1->font().italic());
    // The settings keep the opening's values until OK.
    EXPECT_EQ(m.MarkTextSize, 12);
    // A text of two lines is refused and told; the dialog stays.
    std::vector<int16_t> told;
    // Collects the message numbers, so the check below proves that one refusal tells exactly one
    // message.
    d.Tell = [&](int16_t n) { told.push_back(n); };
    d.Text1->setText("two\nlines");
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    EXPECT_EQ(told, std::vector<int16_t>{1953});
    EXPECT_TRUE(d.isVisible());
    d.Text1->setText("Chip");
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(m.MarkTextSize, 14);
    EXPECT_TRUE(m.MarkTextItalic);
    EXPECT_FALSE(m.MarkTextBold);
    // Green is the middle byte: 160 * 256 = 40960, which is 0x00A000. The file holds it in
    // decimal.
    EXPECT_EQ(m.MarkTextColor, 0x00A000);
    EXPECT_EQ(m.MarkTextCaption, "Chip");
    EXPECT_EQ(Key("MarkTextSetting", "TextSize"), "14");
    EXPECT_EQ(Key("MarkTextSetting", "TextItalic"), "-1");
    EXPECT_EQ(Key("MarkTextSetting", "TextColor"), std::to_string(0x00A000));
}

// A stored type outside 0 .. 6 shows and stores 0; a cancelled colour
// dialog leaves the loaded colour; a typed 0 keeps the size; Cancel writes
// nothing but the loaded values are in use.
TEST(MarkDialogs, LineDialogNormalisesTypeKeepsSizeAndColour) {
    TempHome home;
    std::ofstream(home.file("Tav25D.INI"))
        << "[MarkLineSetting]\nLineType=9\nLineSize=4\nLineColor=65280\n";
    marks::MarkSettings m;
    {
        marks::frmIViewP2 d(m, "Tav25D.INI", Msg);
        // Seven entries match the line types 0 .. 6, so an entry's index is the type itself.
        ASSERT_EQ(d.cboType->count(), 7);
        EXPECT_EQ(d.cboType->itemText(6), "m1952");
        EXPECT_EQ(d.cboType->currentIndex(), 0);
        EXPECT_EQ(d.txtSize->text(), "4");
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    }
    // Opening has already normalised the 9 to 0 in the settings, while the file still holds 9
    // after the Cancel.
    EXPECT_EQ(m.MarkLineType, 0);
    EXPECT_EQ(m.MarkLineSize, 4);
    EXPECT_EQ(m.MarkLineColor, 65280);
    EXPECT_EQ(Key("MarkLineSetting", "LineType"), "9");

    marks::frmIViewP2 d(m, "Tav25D.INI", Msg);
    d.show();
    OperatorSteps steps;
    steps
        .Then(
            "the swatch", [] { return true; }, [&] { d.picColor->click(); })
        .Then(
            "the colour dialog", [] { return ShownNamed("Dlg1") != nullptr; },
            [] {
                auto* c = static_cast<QColorDialog*>(ShownNamed("Dlg1"));
                // A colour other than the loaded one is set before cancelling; otherwise a dialog
                // that wrongly took it over would go unnoticed.
                c->setCurrentColor(QColor(1, 2, 3));
                PressCancel(c);
            });
    ASSERT_TRUE(steps.Run([] { return ShownNamed("Dlg1") == nullptr; })) << steps.Waiting();
    // The swatch still shows the colour of before (65280, green).
    EXPECT_TRUE(d.picColor->styleSheet().contains("background-color: #00ff00"))
        << d.picColor->styleSheet().toStdString();
    d.txtSize->setText("0");
    // Index -1 means that no entry is selected; OK must store a valid type all the same, here 0.
    d.cboType->setCurrentIndex(-1);
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    EXPECT_EQ(Key("MarkLineSetting", "LineType"), "0");
    EXPECT_EQ(Key("MarkLineSetting", "LineSize"), "4");
    EXPECT_EQ(Key("MarkLineSetting", "LineColor"), "65280");

    // A third dialog on the same settings shows that ordinary choices are taken as they are: entry
    // 2 is stored as type 2.
    marks::frmIViewP2 again(m, "Tav25D.INI", Msg);
    again.cboType->setCurrentIndex(2);
    again.txtSize->setText("3");
    QTest::mouseClick(again.cmdOK, Qt::LeftButton);
    EXPECT_EQ(m.MarkLineType, 2);
    EXPECT_EQ(m.MarkLineSize, 3);
    EXPECT_EQ(Key("MarkLineSetting", "LineType"), "2");
    EXPECT_EQ(Key("MarkLineSetting", "LineSize"), "3");
}
