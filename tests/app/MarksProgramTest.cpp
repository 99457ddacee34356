// Annotation marks on the frozen camera picture in the running program:
// placed from the Image > Marks items and the mouse on the image, selected,
// dragged and deleted, kept in "marker.db" step by step, and saved into a
// bitmap with the overlay; a save that cannot be written and a damaged
// marks database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "FileDialogHand.h"
#include "FileFaults.h"
#include "ImageProgram.h"
#include "ImageWindowReach.h"
#include "MarkRows.h"
#include "WindowHand.h"
#include "app/MarksLink.h"
#include "image/frmIMAGE.h"
#include "marks/MarkGeometry.h"
#include "marks/frmIViewP.h"

namespace {

struct MarksProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    void Choose(const char* item) { ChooseMenuItem(Main(), Main().MenuItem(item)); }
    // The line marks' item: its settings dialog closed by Cancel, so that
    // the stored looks are in use.
    void LineMarks() {
        WhenModal("frmIViewP2", [](QWidget& w) { Click(w.findChild<QPushButton*>("cmdCancel")); });
        Choose("mnuLabelLine");
    }
    app::MarksLink& Marks() { return AppReach::Marks(*application); }
    marks::MarkEditor& Editor() { return AppReach::Editor(Marks()); }
    size_t RowsOf(marks::MarkTable t) {
        std::vector<marks::ShapeRow> rows;
        EXPECT_TRUE(AppReach::Database(Marks()).Shapes(t, rows));
        return rows.size();
    }
    marks::MarkRecord RowOf(marks::MarkTable t) {
        std::vector<marks::ShapeRow> rows;
        EXPECT_TRUE(AppReach::Database(Marks()).Shapes(t, rows));
        return rows.empty() ? marks::MarkRecord{} : rows.front().mark;
    }
    void Hover(QPoint p) { QTest::mouseMove(&Window(), p); }
    void RightClick(QPoint p) {
        Hover(p);
        QTest::mouseClick(&Window(), Qt::RightButton, {}, p);
    }
    void LeftClick(QPoint p) {
        Hover(p);
        QTest::mouseClick(&Window(), Qt::LeftButton, {}, p);
    }
    // Started on the 6X lens' true calibration with the marks on, frozen.
    void StartFrozen() {
        StartCalibrated("[SYSTEM]\nMarkFuncControl=1\nShowFuncControl=2\n", 2);
        Choose("mnuFREEZE");
        ASSERT_EQ(Window().MarkMode, -1);
        ASSERT_TRUE(Main().MenuItem("mnuMark")->isVisible());
    }
    std::string LastBox() { return ui.shown.empty() ? "<none>" : ui.shown.back().text; }
};

// Nothing drawn on the layer: every pixel the back colour.
bool Blank(const QImage& layer) {
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (layer.pixel(x, y) != layer.pixel(0, 0)) return false;
    return true;
}

bool IsColour(const QImage& img, QPoint p, QRgb c) {
    return (img.pixel(p) & 0xFFFFFF) == (c & 0xFFFFFF);
}

// A pixel of that colour within `r` pixels of p.
bool ColourNear(const QImage& img, QPoint p, QRgb c, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (IsColour(img, p + QPoint(dx, dy), c)) return true;
    return false;
}

} // namespace

TEST_F(MarksProgram, OperatorMarksTheFrozenPictureAndSavesItMarked) {
    StartFrozen();
    const std::filesystem::path db = platform::files::ProgramFolder() / "marker.db";
    ASSERT_TRUE(std::filesystem::exists(db));
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 0);
    ASSERT_TRUE(Blank(ImageWindowReach::Overlay(Window())));
    const QRgb back = ImageWindowReach::Overlay(Window()).pixel(0, 0);

    // A text mark: its text typed in the text-mark dialog, placed by a click.
    WhenModal("frmIViewP1", [](QWidget& w) {
        auto& d = static_cast<marks::frmIViewP1&>(w);
        Type(d.Text1, "Burr");
        Click(d.cmdOK);
    });
    Choose("mnuLabelChar");
    EXPECT_EQ(Window().MarkType, 301);
    LeftClick({60, 60});
    auto* text = Window().findChild<QLabel*>("MarkLabel_1");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), " Burr ");
    EXPECT_EQ(text->pos(), QPoint(60, 60));
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 1);

    // A line, a rectangle and a distance mark, each dragged out.
    LineMarks();
    DragAlong({{100, 100}, {150, 100}, {200, 100}});
    EXPECT_NE(ImageWindowReach::Overlay(Window()).pixel(150, 100), back);
    EXPECT_EQ(RowsOf(marks::MarkTable::Line), 1u);
    Choose("mnuSelect");
    DragAlong({{300, 300}, {350, 340}, {400, 380}});
    EXPECT_EQ(RowsOf(marks::MarkTable::Rect), 1u);
    Choose("mnuMarkDistance");
    DragAlong({{100, 400}, {150, 400}, {200, 400}});
    EXPECT_EQ(RowsOf(marks::MarkTable::Dist), 1u);
    auto* value = Window().findChild<QLabel*>("labeldis_1");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isVisible());
    // 100 px across the picture: the value is the mark's length on the stage
    // as the simulated camera sees it.
    const auto at = Machine().Position();
    double x1, y1, x2, y2;
    truth::MachineOf(Camera(), {100, 400}, at, x1, y1);
    truth::MachineOf(Camera(), {200, 400}, at, x2, y2);
    const double truth = std::hypot(x2 - x1, y2 - y1);
    EXPECT_NEAR(value->text().toDouble(), truth, 0.005) << value->text().toStdString();
    EXPECT_EQ(value->text().toStdString(), marks::DistValueText(100, Editor().ScaleLength));

    // A right click selects the line; its body dragged down by 40 px.
    RightClick({150, 101});
    EXPECT_EQ(Editor().SelMarkId, 20001);
    DragAlong({{150, 100}, {150, 120}, {150, 140}});
    EXPECT_EQ(RowOf(marks::MarkTable::Line).pt1y, 140);
    EXPECT_EQ(RowOf(marks::MarkTable::Line).pt2y, 140);
    // Its second end stretched.
    DragAlong({{200, 140}, {230, 160}, {250, 170}});
    EXPECT_EQ(RowOf(marks::MarkTable::Line).pt2x, 250);
    EXPECT_EQ(RowOf(marks::MarkTable::Line).pt2y, 170);
    // The rectangle's right edge pulled 30 px out.
    RightClick({350, 340});
    EXPECT_EQ(Editor().SelMarkId, 30001);
    DragAlong({{400, 340}, {415, 350}, {430, 360}});
    EXPECT_EQ(RowOf(marks::MarkTable::Rect).pt2x, 430);
    EXPECT_EQ(RowOf(marks::MarkTable::Rect).pt2y, 380);

    // Delete mode: a band around the distance mark, a right click on the line.
    Choose("mnuDelAno");
    DragAlong({{90, 380}, {150, 400}, {210, 420}});
    EXPECT_EQ(RowsOf(marks::MarkTable::Dist), 0u);
    EXPECT_FALSE(value->isVisible());
    RightClick({175, 155});
    EXPECT_EQ(RowsOf(marks::MarkTable::Line), 0u);
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 2); // the text and the rectangle

    // The overlay a measurement left on the picture goes into the bitmap too.
    Window().EditEleArray.push_back({5, {50, 450, 250, 450, 4.0f}});
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "marked.bmp", true);
    EXPECT_TRUE(ui.shown.empty() || ui.shown.back().style < 0) << LastBox();
    const std::filesystem::path saved = platform::files::ProgramFolder() / "marked.bmp";
    QImage picture(QString::fromStdString(saved.string()));
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), QSize(640, 480));
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    EXPECT_TRUE(IsColour(picture, {365, 300}, red));  // the rectangle's top
    EXPECT_TRUE(IsColour(picture, {430, 340}, red));  // its moved right side
    EXPECT_TRUE(IsColour(picture, {150, 450}, blue)); // the overlay's distance
    int textPixels = 0;
    for (int y = 60; y < 60 + text->height(); ++y)
        for (int x = 60; x < 60 + text->width(); ++x)
            textPixels += IsColour(picture, {x, y}, red);
    EXPECT_GT(textPixels, 10);                          // "Burr"
    EXPECT_FALSE(ColourNear(picture, {175, 155}, red)); // the deleted line is not there
    EXPECT_FALSE(ColourNear(picture, {150, 400}, red)); // nor the distance mark
    // Consumed: no rows, no overlay, no labels, nothing drawn on the window.
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 0);
    EXPECT_TRUE(Window().EditEleArray.empty());
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(Blank(ImageWindowReach::Overlay(Window())));

    // A second save in a row holds the plain frozen picture.
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "again.bmp", true);
    QImage again(QString::fromStdString((platform::files::ProgramFolder() / "again.bmp").string()));
    ASSERT_FALSE(again.isNull());
    EXPECT_FALSE(IsColour(again, {365, 300}, red));
    EXPECT_EQ(qRed(again.pixel(150, 450)), qBlue(again.pixel(150, 450))); // gray

    // Clear All empties the picture and the database.
    LineMarks();
    DragAlong({{20, 20}, {60, 40}, {100, 60}});
    ASSERT_EQ(MarkRowCount(AppReach::Database(Marks())), 1);
    ASSERT_FALSE(Blank(ImageWindowReach::Overlay(Window())));
    Choose("mnuClearAll");
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 0);
    EXPECT_TRUE(Blank(ImageWindowReach::Overlay(Window())));
    EXPECT_EQ(Editor().SelMarkId, 0);
}

TEST_F(MarksProgram, SaveThatCannotBeWrittenIsToldAndKeepsTheMarks) {
    StartFrozen();
    const std::filesystem::path folder = platform::files::ProgramFolder();
    Choose("mnuSelect");
    DragAlong({{300, 300}, {350, 340}, {400, 380}});
    ASSERT_EQ(MarkRowCount(AppReach::Database(Marks())), 1);
    // The card's frame goes to a temporary folder elsewhere; the program
    // folder is read-only.
    char frames[] = "/tmp/marks-frame-XXXXXX";
    ASSERT_NE(mkdtemp(frames), nullptr);
    qputenv("TMPDIR", frames);
    const int entries = EntriesIn(folder);
    filefaults::FailWritesUnder(folder, 30);
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "new.bmp", true);
    filefaults::Clear();
    std::filesystem::remove_all(frames);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text.rfind(shell::GetMsgText(1944), 0), 0u) << LastBox();
    EXPECT_EQ(EntriesIn(folder), entries); // neither the picture nor a temporary file
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 1);
    EXPECT_FALSE(Blank(ImageWindowReach::Overlay(Window()))); // still on the picture
    // The marks stay usable: the next save writes them.
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "fine.bmp", true);
    QImage picture(QString::fromStdString((folder / "fine.bmp").string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(IsColour(picture, {350, 300}, qRgb(255, 0, 0)));
    EXPECT_EQ(MarkRowCount(AppReach::Database(Marks())), 0);
}

TEST_F(MarksProgram, DamagedMarksDatabaseIsToldOnceAndReplaced) {
    std::filesystem::create_directories(platform::files::ProgramFolder());
    std::ofstream(platform::files::ProgramFolder() / "marker.db")
        << "a text file, not a database\n";
    StartFrozen();
    const std::string told = shell::GetMsgText(1942);
    auto count = [&] {
        return std::count_if(ui.shown.begin(), ui.shown.end(),
                             [&](const auto& b) { return b.text.rfind(told, 0) == 0; });
    };
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(std::filesystem::exists(platform::files::ProgramFolder() / "marker (damaged).db"));
    LineMarks();
    DragAlong({{100, 100}, {150, 100}, {200, 100}});
    EXPECT_EQ(RowsOf(marks::MarkTable::Line), 1u);
    EXPECT_EQ(count(), 1);
}

namespace {

// The dialog's OK (or Cancel) button of a font or colour dialog.
void AnswerStandardDialog(QWidget& w, QDialogButtonBox::StandardButton which) {
    auto* box = w.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    Click(box->button(which));
}

// A family the font dialog offers other than the catalogue's mark font.
QString OtherFamily(const std::string& usual) {
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families)
        if (f.contains("Serif") && f.toStdString() != usual) return f;
    for (const QString& f : families)
        if (f.toStdString() != usual) return f;
    return families.value(0);
}

// Pixels of colour c in the rectangle r of the picture.
int CountColour(const QImage& img, const QRect& r, QRgb c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += r.contains(x, y) && img.rect().contains(x, y) && IsColour(img, {x, y}, c);
    return n;
}

} // namespace

// Image > Marks > Text Mark: a font and colour chosen in the text-mark
// dialog draw the next text mark on the frozen picture in them, and after a
// restart the dialog offers them again. Line Mark likewise for a distance
// mark's pen: colour and width on the saved picture.
TEST_F(MarksProgram, ChosenFontAndPenDrawTheNextMarksAndAreOfferedAfterARestart) {
    StartFrozen();
    const QString family = OtherFamily(shell::GetMsgText(1342));
    const QRgb green = qRgb(0, 160, 0), blue = qRgb(0, 0, 255);
    WhenModal("frmIViewP1", [&](QWidget& w) {
        auto& d = static_cast<marks::frmIViewP1&>(w);
        EXPECT_EQ(d.lblFontName->text().toStdString(), shell::GetMsgText(1342)); // the default
        EXPECT_EQ(d.lblFontSize->text(), "9");
        Type(d.Text1, "Chip");
        WhenModal("Dlg1", [&](QWidget& f) {
            QFont font(family);
            font.setPointSize(24);
            font.setBold(true);
            static_cast<QFontDialog&>(f).setCurrentFont(font);
            AnswerStandardDialog(f, QDialogButtonBox::Ok);
        });
        WhenModal("Dlg1Color", [&](QWidget& c) {
            static_cast<QColorDialog&>(c).setCurrentColor(QColor(green));
            AnswerStandardDialog(c, QDialogButtonBox::Ok);
        });
        Click(d.cmdSize);
        EXPECT_EQ(d.lblFontSize->text(), "24");
        EXPECT_EQ(d.lblFontBold->text().toStdString(), shell::GetMsgText(1346));
        Click(d.cmdOK);
    });
    Choose("mnuLabelChar");
    ASSERT_EQ(Window().MarkType, 301);
    EXPECT_EQ(Editor().Settings.MarkTextFont, family.toStdString());
    LeftClick({60, 60});
    auto* text = Window().findChild<QLabel*>("MarkLabel_1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), " Chip ");
    EXPECT_EQ(text->font().family(), family);
    EXPECT_EQ(text->font().pointSize(), 24);
    EXPECT_TRUE(text->font().bold());
    // On the picture: green glyphs, none in the default red.
    QApplication::processEvents();
    const QImage shown = Window().grab().toImage();
    const QRect where = text->geometry();
    EXPECT_GT(CountColour(shown, where, green), 40);
    EXPECT_EQ(CountColour(shown, where, qRgb(255, 0, 0)), 0);

    // The line-mark dialog: solid, 3 px, blue from the colour dialog.
    WhenModal("frmIViewP2", [&](QWidget& w) {
        auto& d = static_cast<marks::frmIViewP2&>(w);
        EXPECT_EQ(d.txtSize->text(), "1");
        d.cboType->setCurrentIndex(0);
        Type(d.txtSize, "3");
        WhenModal("Dlg1", [&](QWidget& c) {
            static_cast<QColorDialog&>(c).setCurrentColor(QColor(blue));
            AnswerStandardDialog(c, QDialogButtonBox::Ok);
        });
        Click(d.picColor);
        Click(d.cmdOK);
    });
    Choose("mnuLabelLine");
    Choose("mnuMarkDistance");
    DragAlong({{100, 300}, {150, 300}, {200, 300}});
    const marks::MarkRecord dist = RowOf(marks::MarkTable::Dist);
    EXPECT_EQ(dist.LineColor, 0xFF0000); // blue, red in the low byte
    EXPECT_EQ(dist.LineSize, 3);
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "pen.bmp", true);
    QImage picture(QString::fromStdString((platform::files::ProgramFolder() / "pen.bmp").string()));
    ASSERT_FALSE(picture.isNull());
    // Three pixels wide about the mark's row, nothing blue beyond.
    EXPECT_EQ(CountColour(picture, QRect(150, 296, 1, 9), blue), 3);
    EXPECT_TRUE(IsColour(picture, {150, 300}, blue));
    EXPECT_GT(CountColour(picture, where, green), 40); // the text mark, saved

    // After a restart both dialogs offer the chosen looks.
    application.reset();
    application = std::make_unique<app::Application>(ui);
    StartMainWindow(*application);
    MeasuringWindowOf(*application)->SetPolling(false);
    application->MainWindow()->show();
    Choose("mnuFREEZE");
    bool offered = false;
    WhenModal("frmIViewP1", [&](QWidget& w) {
        auto& d = static_cast<marks::frmIViewP1&>(w);
        EXPECT_EQ(d.lblFontName->text(), family);
        EXPECT_EQ(d.lblFontSize->text(), "24");
        EXPECT_EQ(d.lblFontBold->text().toStdString(), shell::GetMsgText(1346));
        EXPECT_EQ(d.Pic1->styleSheet().contains(QColor(green).name()), true);
        EXPECT_EQ(d.Text1->text(), ""); // the text lives in memory only
        offered = true;
        Click(d.cmdCancel);
    });
    Choose("mnuLabelChar");
    EXPECT_TRUE(offered);
    EXPECT_EQ(Editor().Settings.MarkTextSize, 24); // loaded, though cancelled
    WhenModal("frmIViewP2", [&](QWidget& w) {
        auto& d = static_cast<marks::frmIViewP2&>(w);
        EXPECT_EQ(d.txtSize->text(), "3");
        // 0xFF0000 in the settings' blue-green-red order: blue.
        EXPECT_TRUE(d.picColor->styleSheet().contains("background-color: #0000ff"))
            << d.picColor->styleSheet().toStdString();
        Click(d.cmdCancel);
    });
    Choose("mnuLabelLine");
    EXPECT_EQ(Editor().Settings.MarkLineColor, 0xFF0000);
}
