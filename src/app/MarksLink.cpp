/*
 * Puts annotation marks on an image window and draws them into the bitmaps saved from it. Attach
 * builds a chain of database, editor and view for one window, and until then the public calls do
 * nothing or, for a save, go straight to the card. Menu commands set the mark kind on the window
 * and the editor alike and then sync the view. A save lets the card write a temporary frame,
 * paints the stored marks and overlay on it, replaces the chosen file, and only then clears the
 * marks.
 */
#include "app/MarksLink.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "app/PictureFile.h"
#include "image/frmIMAGE.h"
#include "marks/frmIViewP.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace app {
namespace {

constexpr int16_t kMsgMarkedPictureFailed = 1944;
constexpr int16_t kMsgMarkFont = 800;

} // namespace

MarksLink::MarksLink(AppParts& parts) : p_(parts) {}

// The window holds a plain pointer to the view, so it has to be taken back before the view is
// destroyed with this object.
MarksLink::~MarksLink() {
    Detach();
}

void MarksLink::Detach() {
    // The frame may have taken the window down already.
    if (window_) window_->SetMarkMouse(nullptr);
    // Torn down in the reverse of Attach's order: the view was built on the editor and the editor
    // on the database, so each goes before what it refers to.
    view_.reset();
    editor_.reset();
    db_.reset();
    w_ = nullptr;
}

void MarksLink::Attach(image::frmIMAGE& window) {
    // Without this, assigning the new database below would destroy the old one while the old
    // editor still refers to it, and the previous window would keep its mouse handler.
    Detach();
    w_ = &window;
    window_ = &window;
    db_ = std::make_unique<marks::MarkDatabase>(platform::files::ProgramFolder() / "marker.db");
    editor_ = std::make_unique<marks::MarkEditor>(window.DrawSurface(), *db_);
    view_ = std::make_unique<marks::MarksOnImage>(window, *editor_);
    db_->Report = [this](int16_t message, const std::string& details) { Tell(message, details); };
    editor_->Tell = [this](int16_t message) { Tell(message); };
    editor_->Settings.MarkTextFont = p_.msg ? p_.msg(kMsgMarkFont) : std::string();
    w_->SetMarkMouse(view_.get());
    view_->LensScale = [this] {
        const double s = p_.optics.Lens.ScaleLength;
        // The lens scale loses its sign, so -0.005 gives 0.005. A scale of 0 counts as not set,
        // and the window's own scale is returned unchanged.
        return s != 0 ? std::abs(s) : w_->ScaleLength;
    };
    AskMarkText = [this] {
        // Modal; whichever button closes it, the stored looks are in use.
        marks::frmIViewP1 d(editor_->Settings, p_.state.IniFileName, p_.msg, p_.w.main);
        d.Tell = [this](int16_t message) { Tell(message); };
        d.exec();
    };
    AskMarkLine = [this] {
        marks::frmIViewP2 d(editor_->Settings, p_.state.IniFileName, p_.msg, p_.w.main);
        d.exec();
    };
}

// Details go on a second line below the message. Without a message table the first line is empty
// and only the details are readable.
void MarksLink::Tell(int16_t message, const std::string& details) {
    std::string text = p_.msg ? p_.msg(message) : std::string();
    if (!details.empty()) text += "\n" + details;
    p_.ui.MsgBox(text, platform::vbExclamation, p_.state.AppTitle);
}

// Attach has to come first, since without a window no item is wired. The handlers read the members
// when clicked, so they act on the window attached at that moment.
void MarksLink::WireMenus(shell::MDIFormType& main) {
    if (!w_) return;
    main.WireItem("mnuLabelChar", [this] {
        if (AskMarkText) AskMarkText();
        StartMarkKind(marks::kTextMarks, 3);
    });
    main.WireItem("mnuLabelLine", [this] {
        if (AskMarkLine) AskMarkLine();
        StartMarkKind(marks::kLineMarks, 10);
    });
    main.WireItem("mnuSelect", [this] { StartMarkKind(marks::kRectMarks, 2); });
    main.WireItem("mnuMarkDistance", [this] { StartMarkKind(marks::kDistMarks, 10); });
    main.WireItem("mnuDelAno", [this] { StartMarkKind(marks::kDeleteMarks, 0); });
    main.WireItem("mnuClearAll", [this] { ClearAllCommand(); });
}

// The window and the editor each keep a MarkType, and both must be set to the same kind. A pointer
// of 0 means the editor's pointer stays as it is, as with the delete item.
void MarksLink::StartMarkKind(int16_t kind, int16_t pointer) {
    // The cross-axis lines go back to the window's corner, unturned.
    p_.state.CrossAxisAngle = 0;
    w_->HideSearchMarker();
    w_->DelToolElem2(0);
    w_->MarkType = kind;
    editor_->MarkType = kind;
    if (pointer != 0) editor_->WindowPointer = pointer;
    w_->ApplyPointer();
    view_->Sync();
}

// Returns a copy in the window's order, so clearing EditEleArray later does not affect it. It
// needs an attached window.
std::vector<marks::OverlayEntry> MarksLink::Overlay() const {
    std::vector<marks::OverlayEntry> out;
    for (const image::frmIMAGE::EditElement& e : w_->EditEleArray)
        out.push_back({e.kind, e.v});
    return out;
}

void MarksLink::ClearAllCommand() {
    // The overlay has to be read before EditEleArray is cleared below, or the editor would get an
    // empty list.
    editor_->ShowEditEleArray(Overlay());
    w_->DrawSurface().Cls();
    DelMarkSave();
    w_->EditEleArray.clear();
    view_->Sync();
}

// Tests the editor because this is public and may be called before Attach.
void MarksLink::DelMarkSave() {
    if (!editor_) return;
    editor_->DelMarkSave();
}

// Unlike ClearAllCommand, this does not clear EditEleArray itself, so a later save can still draw
// the overlay.
void MarksLink::Frozen(bool redrawOverlay) {
    if (!w_) return;
    if (redrawOverlay) editor_->ShowEditEleArray(Overlay());
    DelMarkSave();
    view_->Sync();
}

void MarksLink::WentLive() {
    if (!w_) return;
    editor_->ClearAll();
    w_->DrawSurface().Cls();
    w_->MarkType = 0;
    editor_->MarkType = 0;
    // Set directly, because StartMarkKind takes 0 as "leave the pointer alone" and could not reset
    // it.
    editor_->WindowPointer = 0;
    editor_->ScreenPointer = 0;
    view_->Sync();
}

// A result of 0 does not prove that the file was written, since failures after the card's part
// also return 0.
int32_t MarksLink::SaveMarkedBitmap(const std::string& name,
                                    const std::function<int32_t(const std::string&)>& cardSave) {
    if (!w_) return cardSave(name); // no marks without their window
    // The card writes the frame beside the program, never over the chosen
    // file: that is replaced only by the finished marked picture.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Tell(kMsgMarkedPictureFailed, name + ": " + dir.errorString().toStdString());
        return 0;
    }
    const std::string frame = QDir(dir.path()).filePath("frame.bmp").toStdString();
    const int32_t code = cardSave(frame);
    // The chosen file and the marks are still untouched here, and the temporary folder goes when
    // `dir` leaves scope.
    if (code != 0) return code;
    std::string why;
    const std::optional<std::string> bytes = platform::files::ReadWholeFile(frame, &why);
    QImage picture;
    // The bytes stay in memory for two uses: decoding here, and writing out unchanged when there
    // is nothing to draw. If reading worked but decoding failed, `why` is empty and the message
    // says "no bitmap".
    if (!bytes || !picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                        static_cast<int>(bytes->size()), "BMP")) {
        Tell(kMsgMarkedPictureFailed, name + ": " + (why.empty() ? "no bitmap" : why));
        return 0;
    }
    std::vector<marks::WordRow> words;
    std::vector<marks::ShapeRow> lines, rects, dists;
    if (!db_->Words(words) || !db_->Shapes(marks::MarkTable::Line, lines) ||
        !db_->Shapes(marks::MarkTable::Rect, rects) || !db_->Shapes(marks::MarkTable::Dist, dists))
        return 0; // told by the database; the frame is not saved without its marks
    // A flag: any 16-bit number but 0 shows the overlay.
    const double show = platform::profile::GetCheckedNumber("SYSTEM", "ShowFuncControl", "0", 10,
                                                            p_.state.IniFileName, {-32768, 32767});
    const std::vector<marks::OverlayEntry> overlay = Overlay();
    const bool drawOverlay = show != 0 && !overlay.empty();
    const bool anything =
        drawOverlay || !words.empty() || !lines.empty() || !rects.empty() || !dists.empty();
    bool saved = false;
    if (!anything) {
        // Nothing to draw: the card's bitmap as it is.
        saved = platform::files::ReplaceFile(name, *bytes, &why);
    } else {
        // A bitmap may load as an indexed image, which QPainter cannot paint on.
        QImage marked = picture.convertToFormat(QImage::Format_RGB32);
        // Fetched at each save, so the marks are painted with the scale in force now.
        editor_->ScaleLength = view_->LensScale();
        editor_->PaintStoredMarks(marked, words, lines, rects, dists,
                                  drawOverlay ? &overlay : nullptr);
        saved = WritePicture(marked, name, "BMP", &why);
    }
    if (!saved) {
        // The old file and the stored marks stay as they were.
        Tell(kMsgMarkedPictureFailed, name + ": " + why);
        view_->Sync();
        return 0;
    }
    // Reached only after a successful save; the earlier returns leave the overlay list and the
    // stored rows for another try.
    w_->EditEleArray.clear();
    DelMarkSave();
    editor_->ForgetExported();
    w_->DrawSurface().Cls();
    view_->Sync();
    return 0;
}

} // namespace app
