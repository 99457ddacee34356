// The drawing files of the 3-D view: opening and saving the drawing, the
// exports, printing, and what reading a drawing file writes into the
// program's tables.
#include "app/View3DLink.h"

#include <QAction>
#include <QBuffer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>

#include "app/AppParts.h"
#include "app/PictureFile.h"
#include "constructions/CurveCapture.h"
#include "drawfiles/DxfWriter.h"
#include "drawfiles/GerberWriter.h"
#include "drawfiles/IgesWriter.h"
#include "kernel/ElementMemory.h"
#include "kernel/Recall.h"
#include "kernel/Transforms.h"
#include "measuring/LogPrintout.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "view3d/DimFigures.h"
#include "view3d/ViewDialogs.h"

namespace app {

// --- drawing files -----------------------------------------------------------------

void View3DLink::OpenDrawingCommand() {
    const std::string path = ChooseFile(false);
    p_.graph.store.GraphFileName = path;
    if (path.empty()) return;
    view3d::Dx7GraphType dialog(p_.w.main);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error;
    // The file is read whole before the view or the builder is touched, so an unreadable drawing
    // leaves the present one as it was.
    const auto drawing = view3d::ReadDrawingFile(path, error);
    if (!drawing) {
        Report("The drawing " + path + " cannot be opened: " + error);
        return;
    }
    // From here on the view must exist and the builder must hold the current settings and work
    // system, since OpenDrawing builds the elements with them.
    view3d::Dx7Canvas& w = Window();
    PrepareBuilder();
    const bool binary = view3d::IsBinaryDrawingName(path);
    // This object goes along as the host: the methods under GraphOpenHost below are what the
    // reading calls to set the work frame, the counters and the element rows.
    const bool opened =
        view3d::OpenDrawing(p_.graph, *this, *drawing, dialog.Add(), binary, path, error);
    // The drawing's element rows were queued: they reach the file together.
    if (kernel::ElementMemory* m = memory_ ? memory_() : nullptr) {
        try {
            // The flush comes before the result is tested, so rows queued by an opening that then
            // failed are written too. A failed write is reported, and the drawing is still shown.
            m->Flush();
        } catch (const std::exception& e) {
            Report(std::string("The element memory cannot be written: ") + e.what());
        }
    }
    if (!opened) {
        Report("The drawing " + path + " cannot be opened: " + error);
        return;
    }
    w.SetCaption("Graph : " + path);
    if (p_.w.edit) p_.w.edit->cmdNew_Click();
    // ZoomAll converts the points to the work system the file may just have set, so it has to
    // follow OpenDrawing.
    ZoomAll();
}

// Looks the kind up in a table of member functions and calls the one found. False means an unknown
// kind and nothing else: a writer that fails tells the operator itself, and the result here is
// still true.
bool View3DLink::SaveInFormat(const std::string& kind, const std::string& path) {
    using Writer = bool (View3DLink::*)(const std::string&);
    // The keys are compared exactly, so a caller must pass capitals; SaveDrawingCommand converts
    // the typed ending first.
    static const std::map<std::string, Writer> kWriters = {{"VGR", &View3DLink::SaveGraphFile},
                                                           {"DXF", &View3DLink::SaveDxfFile},
                                                           {"IGS", &View3DLink::SaveIgesFile},
                                                           {"BMP", &View3DLink::SaveBmpFile},
                                                           {"GBR", &View3DLink::SaveGerberFile}};
    const auto writer = kWriters.find(kind);
    if (writer == kWriters.end()) return false;
    (this->*writer->second)(path);
    return true;
}

void View3DLink::SaveDrawingCommand() {
    const std::string path = ChooseFile(true);
    // Cancel: nothing written.
    if (path.empty()) return;
    // The last three characters choose the format: "part.dxf" gives "dxf", then "DXF". A path
    // shorter than three characters is taken whole and matches no writer.
    std::string key = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    // The cast to unsigned char is needed because toupper is undefined for the negative values a
    // plain char can hold in a non-ASCII path.
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The Gerber test stands before the writer is called, so a "gbr" ending typed by hand writes
    // nothing where the settings do not allow it.
    const bool written = (key != "GBR" || GerberAllowed()) && SaveInFormat(key, path);
    if (!written) Report(Msg(GerberAllowed() ? 1705 : 1704) + " " + path);
}

// Here the menu item decides the format and the ending of the path is not looked at, unlike in
// SaveDrawingCommand.
void View3DLink::ExportFrom(const char* kind) {
    const std::string path = ChooseFile(true);
    if (path.empty()) return;
    SaveInFormat(kind, path);
}

// Without the measuring window there are no settings to ask, and the answer is no.
bool View3DLink::GerberAllowed() {
    return p_.w.vemm && p_.w.vemm->Settings().SaveGerberFile == 1;
}

void View3DLink::EnableExports(bool on) {
    // The state is kept even when no menu is wired yet, because the item conditions set in
    // WireMenus read it later.
    drawingOpen_ = on;
    if (!main_) return;
    for (const char* item : {"mnuDXFfile", "mnuSaveIGES", "mnuSaveBmp", "mnuGraphEditSaveBmp"})
        main_->SetItemEnabled(item, on);
    main_->SetItemEnabled("mnuSaveRs274", on && GerberAllowed());
}

// Copies the store into the plain form the DXF, Gerber and IGES writers take, so they need no
// access to the view's own records.
drawfiles::Drawing View3DLink::CurrentDrawing() {
    const view3d::GraphStore& s = p_.graph.store;
    drawfiles::Drawing d;
    const view3d::DrawingFrame f = CurrentFrame();
    // The nine numbers are the origin, then the Z axis, then the X axis, the same order
    // PrepareBuilder uses for the store.
    d.Wcs = {f.Org[0], f.Org[1], f.Org[2], f.Z[0], f.Z[1], f.Z[2], f.X[0], f.X[1], f.X[2]};
    if (p_.w.vemm) d.CurveType = p_.w.vemm->Settings().CurveType;
    // Element numbers may have gaps. Numbers without a record are skipped, and the others keep
    // their number in the export.
    for (int n = 1; n <= view3d::kGraphElemLast; ++n) {
        const view3d::GraphElemRecord* r = s.Rec(n);
        if (!r) continue;
        drawfiles::DrawElem e;
        e.No = n;
        e.Kind = r->Kind;
        e.D = r->D;
        e.Face = r->Face;
        // Slot 0 of a curve's points is a placeholder, so the copy starts at 1: with a count of 3
        // the slots 1 to 3 are taken from a vector of 4. The second limit stops the loop when the
        // vector is shorter than the count.
        if (r->Kind == view3d::kCU)
            for (int32_t i = 1;
                 i <= r->CurvePtCount && i < static_cast<int32_t>(r->CurvePts.size()); ++i)
                e.CurvePts.push_back({r->CurvePts[i].X, r->CurvePts[i].Y, r->CurvePts[i].Z});
        d.Elems.push_back(std::move(e));
    }
    return d;
}

// Shared course of the exports that build their bytes in memory. The content comes as a function,
// so that building it happens under the wait cursor and inside the try. The number done picks the
// success message, and note may add a line to it.
bool View3DLink::Export(const std::string& path, const std::function<std::string()>& bytes,
                        int done, const std::function<std::string()>& note) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    bool ok = false;
    try {
        ok = platform::files::ReplaceFile(path, bytes(), &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Restored on both paths and before any message box, otherwise the box would wait for an
    // answer under the wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        // The old file, if any, is left as it was.
        p_.ui.MsgBox(Msg(942) + error, platform::vbOKOnly | platform::vbExclamation,
                     p_.state.AppTitle);
        return false;
    }
    // Asked after the bytes were built, so it can tell what the building found.
    const std::string more = note ? note() : std::string();
    p_.ui.MsgBox(Msg(done) + (more.empty() ? "" : "\n" + more), platform::vbInformation,
                 p_.state.AppTitle);
    return true;
}

// A DXF or Gerber-style file written puts the element recall window away.
// Elements that the DXF reader would refuse are left out, and named.
bool View3DLink::SaveDxfFile(const std::string& path) {
    // Filled by the first function and read by the second. Both capture it by reference, which
    // holds because Export calls them before it returns.
    std::vector<int> leftOut;
    const auto bytes = [this, &leftOut] {
        leftOut.clear();
        return drawfiles::WriteDxf(CurrentDrawing(), &leftOut);
    };
    const auto note = [this, &leftOut] {
        if (leftOut.empty()) return std::string();
        // With elements 3 and 8 left out the text ends in "2 (3, 8)".
        std::string numbers;
        for (const int n : leftOut)
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
        return Msg(1877) + " " + std::to_string(leftOut.size()) + " (" + numbers + ")";
    };
    const bool ok = Export(path, bytes, 1460, note);
    if (ok) program_.UnloadRecallDialog();
    return ok;
}

bool View3DLink::SaveGerberFile(const std::string& path) {
    const bool ok = Export(
        path, [this] { return drawfiles::WriteGerber(CurrentDrawing()); }, 1462);
    if (ok) program_.UnloadRecallDialog();
    return ok;
}

bool View3DLink::SaveIgesFile(const std::string& path) {
    return Export(
        path,
        [this, &path] {
            // The title is the file name with its ending but without the folders.
            const std::string title = std::filesystem::path(path).filename().string();
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
            const std::string stamp = platform::basic::FormatDate(
                platform::basic::LocalDateTime(seconds), "yymmdd.hhmmss");
            return drawfiles::WriteIges(CurrentDrawing(), title, stamp);
        },
        1444);
}

bool View3DLink::SaveBmpFile(const std::string& path) {
    // This text stands for the case without a view; otherwise WritePicture is given the same
    // string for its own error.
    std::string error = "the 3-D view is not open";
    bool ok = false;
    if (p_.w.canvas) {
        // The picture as the operator sees it, dimension figures included.
        QWidget* canvas = p_.w.canvas->Canvas();
        const QImage shot = canvas->grab().toImage();
        // The view's picture at (1, 1) on a cleared picture 4 pixels larger.
        QImage picture(shot.width() + 4, shot.height() + 4, QImage::Format_RGB32);
        // A view of 800 by 600 gives a picture of 804 by 604: one pixel of background at the left
        // and top, three at the right and bottom.
        picture.fill(canvas->palette().color(QPalette::Window));
        {
            // The painter lives in its own block so that it has finished with the picture before
            // the file is written.
            QPainter painter(&picture);
            painter.drawImage(QPoint(1, 1), shot);
        }
        ok = WritePicture(picture, path, "BMP", &error);
    }
    if (!ok) {
        p_.ui.MsgBox(Msg(1436) + " " + error, platform::vbOKOnly | platform::vbExclamation,
                     p_.state.AppTitle);
        return false;
    }
    p_.ui.MsgBox(Msg(1008), platform::vbInformation, p_.state.AppTitle);
    return true;
}

// Success is silent here, and a failure goes to Report instead of a message box.
bool View3DLink::SaveGraphFile(const std::string& path) {
    const std::string bytes = view3d::WriteVgr(p_.graph.store, CurrentFrame());
    if (!platform::files::ReplaceFile(path, bytes)) {
        Report("The drawing cannot be written to " + path);
        return false;
    }
    return true;
}

bool View3DLink::PrintCanvas() {
    if (!p_.w.canvas) return false;
    const QImage picture = p_.w.canvas->Canvas()->grab().toImage();
    // The picture fills the printable width, its height in proportion.
    auto draw = [&](QPaintDevice& device, QPainter& painter) {
        // A picture of 800 by 600 on a page 4000 units wide is drawn 3000 high. The lower limit of
        // 1 avoids a division by zero for an empty picture.
        const QRect area(0, 0, device.width(),
                         device.width() * picture.height() / std::max(1, picture.width()));
        painter.drawImage(area, picture);
    };
    if (measuring::HasSystemPrinter()) {
        QPrinter printer(QPrinter::HighResolution);
        QPainter painter;
        if (!painter.begin(&printer)) {
            Report("The printer could not start the document.");
            return false;
        }
        draw(printer, painter);
        return painter.end();
    }
    QByteArray bytes;
    {
        // The block's end destroys painter, PDF writer and buffer in that order. The PDF is
        // complete in bytes after that, so the file is written outside the block.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        draw(pdf, painter);
    }
    // Without a printer the page becomes a PDF beside the earlier ones, and the
    // operator is told where it went.
    const std::string file =
        platform::files::FreeFileName(platform::files::ProgramFolder() / "Graph.pdf").string();
    // Stays in place when the bytes are empty, since ReplaceFile is then not called.
    std::string error = "the picture could not be drawn";
    if (bytes.isEmpty() ||
        !platform::files::ReplaceFile(
            file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error)) {
        Report("The picture could not be printed to \"" + file + "\": " + error);
        return false;
    }
    p_.ui.MsgBox("There is no printer: the drawing was printed to \"" + file + "\".",
                 platform::vbInformation, p_.state.AppTitle);
    return true;
}

// --- GraphOpenHost ------------------------------------------------------------------------

int View3DLink::MeasuNo() {
    return p_.cycle->Get_MeasuNo();
}
void View3DLink::SetMeasuNo(int no) {
    p_.cycle->Set_MeasuNo(no);
}
void View3DLink::SetMeasuRingNo(int no) {
    p_.cycle->State().MeasuRingNo = static_cast<int16_t>(no);
}

void View3DLink::ResetResultRing() {
    report_.Document().ResultRingFirst = 0;
    report_.Document().ResultRingLast = 0;
}

// The reverse of CurrentFrame: the frame comes in millimetres and the kernel holds the origin in
// its work unit, so 50.8 becomes 2 when that is inches. The axes are directions and are not
// scaled.
void View3DLink::SetWorkFrame(const view3d::DrawingFrame& f) {
    kernel::KernelState& k = p_.kernel;
    const float scale = k.WorkUnitIsInch() ? 1 / 25.4f : 1.0f;
    k.WcsOrgX = f.Org[0] * scale;
    k.WcsOrgY = f.Org[1] * scale;
    k.WcsOrgZ = f.Org[2] * scale;
    k.WcsZL = f.Z[0], k.WcsZM = f.Z[1], k.WcsZN = f.Z[2];
    k.WcsXL = f.X[0], k.WcsXM = f.X[1], k.WcsXN = f.X[2];
}

// Without element memory the row is dropped and the drawing goes on. OpenDrawingCommand flushes
// the queue once the reading is over.
void View3DLink::WriteElemRow(int no, const view3d::DrawingElem& e) {
    kernel::ElementMemory* m = memory_ ? memory_() : nullptr;
    if (!m) return;
    kernel::ElemMemoRecord rec;
    rec.ADDRESSNO = static_cast<int16_t>(no);
    rec.Symbol = e.Symbol;
    rec.D = e.D;
    // Queued: a drawing's rows reach the file in one transaction.
    m->QueueWrite(rec);
}

void View3DLink::WriteCurvePoints(int key, const std::vector<view3d::GraphCurvePt>& pts) {
    kernel::ElementMemory* m = memory_ ? memory_() : nullptr;
    if (!m) return;
    // The old points are deleted and the new ones inserted in one transaction. An empty list
    // therefore leaves the key without points.
    platform::db::Transaction tx(m->db());
    m->db().Prepare("DELETE FROM SPLINE WHERE SegmentNo = ?1").Bind(1, key).Run();
    auto insert = m->db().Prepare("INSERT INTO SPLINE (SegmentNo, PointNo, PointX, PointY, PointZ) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)");
    // Point numbers in the table begin at 1, so pts[0] is stored as PointNo 1.
    for (size_t j = 0; j < pts.size(); ++j) {
        insert.Reset();
        insert.Bind(1, key)
            .Bind(2, static_cast<int>(j + 1))
            .Bind(3, pts[j].X)
            .Bind(4, pts[j].Y)
            .Bind(5, pts[j].Z)
            .Run();
    }
    tx.Commit();
}

void View3DLink::BumpElementCounter() {
    if (!p_.w.vemm) return;
    p_.w.vemm->CountDrawnElement();
}

} // namespace app
