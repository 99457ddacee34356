// Annotation marks on the frozen camera picture in the running program:
// placed from the Image > Marks items and the mouse on the image, selected,
// dragged and deleted, kept in "marker.db" step by step, and saved into a
// bitmap with the overlay; a save that cannot be written and a damaged
// marks database.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileDialogHand.h"
#include "FileFaults.h"
#include "ImageProgram.h"
#include "app/MarksLink.h"
#include "image/frmIMAGE.h"
#include "marks/MarkGeometry.h"

namespace {

struct MarksProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    void Choose(const char* item) { ChooseMenuItem(Main(), Main().MenuItem(item)); }
    app::MarksLink& Marks() { return *application->Image().Marks(); }
    marks::MarkEditor& Editor() { return Marks().Editor(); }
    size_t RowsOf(marks::MarkTable t) {
        std::vector<marks::ShapeRow> rows;
        EXPECT_TRUE(Marks().Database().Shapes(t, rows));
        return rows.size();
    }
    marks::MarkRecord RowOf(marks::MarkTable t) {
        std::vector<marks::ShapeRow> rows;
        EXPECT_TRUE(Marks().Database().Shapes(t, rows));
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
    EXPECT_EQ(Marks().Database().RowCount(), 0);
    ASSERT_TRUE(Blank(Window().Overlay()));
    const QRgb back = Window().Overlay().pixel(0, 0);

    // A text mark: its caption asked, placed by a click.
    ui.inputs.push_back("Burr");
    Choose("mnuLabelChar");
    EXPECT_EQ(Window().MarkType, 301);
    LeftClick({60, 60});
    auto* text = Window().findChild<QLabel*>("MarkLabel_1");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), " Burr ");
    EXPECT_EQ(text->pos(), QPoint(60, 60));
    EXPECT_EQ(Marks().Database().RowCount(), 1);

    // A line, a rectangle and a distance mark, each dragged out.
    Choose("mnuLabelLine");
    DragAlong({{100, 100}, {150, 100}, {200, 100}});
    EXPECT_NE(Window().Overlay().pixel(150, 100), back);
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
    Camera().MachineOf({100, 400}, at, x1, y1);
    Camera().MachineOf({200, 400}, at, x2, y2);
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
    EXPECT_EQ(Marks().Database().RowCount(), 2); // the text and the rectangle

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
    EXPECT_EQ(Marks().Database().RowCount(), 0);
    EXPECT_TRUE(Window().EditEleArray.empty());
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(Blank(Window().Overlay()));

    // A second save in a row holds the plain frozen picture.
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "again.bmp", true);
    QImage again(QString::fromStdString((platform::files::ProgramFolder() / "again.bmp").string()));
    ASSERT_FALSE(again.isNull());
    EXPECT_FALSE(IsColour(again, {365, 300}, red));
    EXPECT_EQ(qRed(again.pixel(150, 450)), qBlue(again.pixel(150, 450))); // gray

    // Clear All empties the picture and the database.
    Choose("mnuLabelLine");
    DragAlong({{20, 20}, {60, 40}, {100, 60}});
    ASSERT_EQ(Marks().Database().RowCount(), 1);
    ASSERT_FALSE(Blank(Window().Overlay()));
    Choose("mnuClearAll");
    EXPECT_EQ(Marks().Database().RowCount(), 0);
    EXPECT_TRUE(Blank(Window().Overlay()));
    EXPECT_EQ(Editor().SelMarkId, 0);
}

TEST_F(MarksProgram, SaveThatCannotBeWrittenIsToldAndKeepsTheMarks) {
    StartFrozen();
    const std::filesystem::path folder = platform::files::ProgramFolder();
    Choose("mnuSelect");
    DragAlong({{300, 300}, {350, 340}, {400, 380}});
    ASSERT_EQ(Marks().Database().RowCount(), 1);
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
    EXPECT_EQ(Marks().Database().RowCount(), 1);
    EXPECT_FALSE(Blank(Window().Overlay())); // still on the picture
    // The marks stay usable: the next save writes them.
    ChooseFileFromMenu(Main(), Main().MenuItem("mnuImageSave"), "fine.bmp", true);
    QImage picture(QString::fromStdString((folder / "fine.bmp").string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(IsColour(picture, {350, 300}, qRgb(255, 0, 0)));
    EXPECT_EQ(Marks().Database().RowCount(), 0);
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
    Choose("mnuLabelLine");
    DragAlong({{100, 100}, {150, 100}, {200, 100}});
    EXPECT_EQ(RowsOf(marks::MarkTable::Line), 1u);
    EXPECT_EQ(count(), 1);
}
