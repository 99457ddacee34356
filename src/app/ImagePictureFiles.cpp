// The image menu's picture files on the IV4 card: open, save, and the grid
// picture.
#include <QAction>
#include <QImage>

#include "app/ImageLink.h"
#include "app/PictureFile.h"
#include "app/ProgramFileDialog.h"
#include "image/frmIMAGE.h"
#include "optics/ImageFiles.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"

namespace app {
namespace {

// Told when the chosen name is of a kind that the open or save switch has no case for.
constexpr int16_t kMsgUnsupported = 1420;
constexpr int16_t kMsgOpenFailed = 1724;
constexpr int16_t kMsgSaveFailed = 1725;
constexpr int16_t kMsgGridFailed = 1726;
constexpr int16_t kMsgNoScanner = 1450;

} // namespace

void ImageLink::WirePictureFiles(shell::MDIFormType& main) {
    // The capture source decides, each time the items' enabling is brought
    // up to date: only the IV4 card opens and saves pictures here; the still
    // picture has no freeze, save or grid picture.
    auto source = [this] { return p_.w.image ? p_.w.image->CaptureSource() : int16_t{0}; };
    // Each condition holds its own copy of the source lambda, because the local one is gone when
    // the menu asks later. The window is looked up at every call, so the wiring may run before
    // there is one: the source then reads 0, which fails this test but passes the one for freeze
    // and grid picture.
    for (const char* m : {"mnuImageOpen", "mnuImageSave"})
        main.SetItemCondition(m, [source] { return source() == 1; });
    for (const char* m : {"mnuFREEZE", "mnuLoadGridPicture"})
        main.SetItemCondition(m, [source] { return source() != -1; });
    main.WireItem("mnuImageOpen", [this] { mnuImageOpen_Click(); });
    main.WireItem("mnuImageSave", [this] { mnuImageSave_Click(); });
    main.WireItem("mnuLoadGridPicture", [this] { mnuLoadGridPicture_Click(); });
    main.WireItem("ClearGridPicture", [this] { ClearGridPicture_Click(); });
    main.WireItem("mnuTwainSelect", [this] { mnuTwainSelect_Click(); });
    main.WireItem("mnuCapture", [this] { mnuCapture_Click(); });
}

std::string ImageLink::ChooseFile(bool save, const char* filter, const char* title) {
    return ChooseProgramFile(p_.w.main, save ? FileChoice::Save : FileChoice::Open, "CMDialog1",
                             title, filter);
}

// Expects the code of the last card call, 0 meaning success. Codes from -37 to -31 end here
// silently; another failure, such as the -1 that the save sets for an unwritten JPEG, gets the
// given message.
void ImageLink::TellPictureFailure(int32_t code, int16_t message) {
    // The card's known codes have told the operator already.
    if (code == 0 || (code >= -37 && code <= -31)) return;
    p_.ui.MsgBox(GetMsgText(message), platform::vbExclamation, p_.state.AppTitle);
}

// Stops the grab and freezes the picture before the card loads the file into its frame, so that
// live video does not overwrite it. The source test repeats the menu condition because the method
// is public and can be called without the menu.
void ImageLink::mnuImageOpen_Click() {
    image::frmIMAGE* w = p_.w.image;
    if (!w || w->CaptureSource() != 1) return;
    autoTools_->ClearAutoTools();
    const std::string name = ChooseFile(false, optics::kIv4OpenFilter, "Open");
    if (name.empty()) return;
    platform::devices::Iv4Lib* iv4 = w->Iv4();
    if (!iv4) return;
    try {
        w->CheckIV4Result(iv4->IV4StopGrab());
        freeze_.Set(true);
        int32_t code = 0;
        switch (optics::OpenKindOf(name)) {
        case optics::PictureFile::Bmp:
            // A bitmap is loaded at the still picture's present size; the file is not asked for
            // its own, as it is for the two kinds below.
            code = iv4->IV4BMPLoad(name, 0, 0, 0, 0, w->StillPictureSize().width(),
                                   w->StillPictureSize().height(), 1);
            break;
        case optics::PictureFile::Tga:
        case optics::PictureFile::Tif: {
            const bool tga = optics::OpenKindOf(name) == optics::PictureFile::Tga;
            int32_t width = 0, height = 0, depth = 0;
            const int32_t asked = tga ? iv4->IV4InquireTGAVals(name, width, height, depth)
                                      : iv4->IV4InquireTIFFVals(name, width, height, depth);
            w->CheckIV4Result(asked);
            if (asked != 0) {
                // Returns before the still picture's size is set, since the width and height of a
                // refused file cannot be relied on.
                TellPictureFailure(asked, kMsgOpenFailed);
                return;
            }
            // The window's size and the card's frame must both follow the file's dimensions before
            // the load, which uses the same width and height.
            w->SetStillPictureSize(QSize(width, height));
            w->CheckIV4Result(iv4->IV4SetVideoFrame(1, 0, 0, 0));
            w->CheckIV4Result(iv4->IV4SetImageFrameOnVideoFrame(0, 0, width, height));
            w->CheckIV4Result(iv4->IV4SetImageWndOnScreen(w->x(), w->y() + 40));
            code = tga ? iv4->IV4TGALoad(name, 0, 0, 0, 0, width, height, 1)
                       : iv4->IV4TIFFLoad(name, 0, 0, 0, 0, width, height, 1);
            break;
        }
        default:
            p_.ui.MsgBox(GetMsgText(kMsgUnsupported), platform::vbExclamation, "Open file");
            // Must return here: code is still 0 and would pass for a successful load below.
            return;
        }
        w->CheckIV4Result(code);
        TellPictureFailure(code, kMsgOpenFailed);
    } catch (const std::exception&) {
        // No card library: nothing was loaded.
    }
    // Reached after a refused load and after an exception too, so the window is repainted in those
    // cases as well.
    w->update();
}

void ImageLink::mnuImageSave_Click() {
    image::frmIMAGE* w = p_.w.image;
    if (!w || w->CaptureSource() != 1) return;
    const std::string name = ChooseFile(true, optics::kIv4SaveFilter, "Save");
    if (name.empty()) return;
    platform::devices::Iv4Lib* iv4 = w->Iv4();
    if (!iv4) return;
    // The window's picture as the card shows it.
    const imagetools::CaptureState frame = w->CardFrame();
    const int width = frame.ImagePixWidth, height = frame.ImagePixHeight;
    try {
        int32_t code = 0;
        switch (optics::SaveKindOf(name)) {
        case optics::PictureFile::Bmp:
            // A bitmap takes the stored marks.
            code = marks_.SaveMarkedBitmap(name, [&](const std::string& frame) {
                // Here frame is the file name that SaveMarkedBitmap passes in, hiding the outer
                // capture state of the same name. The card has to write to that name, not to the
                // chosen one.
                return iv4->IV4BMPSave(frame, 0, 0, width, height, 4);
            });
            break;
        case optics::PictureFile::Tga:
            code = iv4->IV4TGASave(name, 0, 0, width, height, 4);
            break;
        case optics::PictureFile::Tif:
            code = iv4->IV4TIFFSave(name, 0, 0, width, height, 4);
            break;
        case optics::PictureFile::Jpg: {
            // Written straight from the frame's pixels, through a temporary
            // file beside the chosen one.
            std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
            // Fills one 32-bit value per pixel, row after row: at width 640, pixel (3, 2) is
            // element 2 * 640 + 3 = 1283. Only its low byte is kept as the grey level.
            code = iv4->IV4RdPixelRect(0, 0, width, height, pixels.data(), 0);
            // Leaves the switch only, so the card's code is still reported below and no file is
            // written.
            if (code != 0) break;
            QImage picture(width, height, QImage::Format_Grayscale8);
            for (int y = 0; y < height; ++y) {
                // Rows are fetched one by one because QImage pads each to a multiple of four
                // bytes: a width of 641 takes 644 bytes.
                uchar* row = picture.scanLine(y);
                for (int x = 0; x < width; ++x)
                    row[x] = static_cast<uchar>(pixels[static_cast<size_t>(y) * width + x] & 0xFF);
            }
            // The card has no part in this write, so a failure is given a code outside -37 to -31
            // to make TellPictureFailure speak.
            if (!WritePicture(picture, name, "JPG", nullptr, 90)) code = -1;
            break;
        }
        default:
            p_.ui.MsgBox(GetMsgText(kMsgUnsupported), platform::vbExclamation, "Save file");
            return;
        }
        w->CheckIV4Result(code);
        TellPictureFailure(code, kMsgSaveFailed);
    } catch (const std::exception&) {
        // An exception skips the code check above, so the operator is told here that the picture
        // was not saved.
        p_.ui.MsgBox(GetMsgText(kMsgSaveFailed), platform::vbExclamation, p_.state.AppTitle);
    }
}

void ImageLink::mnuLoadGridPicture_Click() {
    image::frmIMAGE* w = p_.w.image;
    if (!w) return;
    const std::string name = ChooseFile(false, optics::kGridPictureFilter, "Open");
    if (name.empty()) return;
    QImage grid;
    // A file that cannot be read returns before SetGridPicture, so the present grid picture stays.
    if (!grid.load(QString::fromStdString(name))) {
        p_.ui.MsgBox(GetMsgText(kMsgGridFailed), platform::vbExclamation, p_.state.AppTitle);
        return;
    }
    w->SetGridPicture(grid.convertToFormat(QImage::Format_RGB32));
}

void ImageLink::ClearGridPicture_Click() {
    // An empty image stands for no grid picture.
    if (p_.w.image) p_.w.image->SetGridPicture({});
}

void ImageLink::mnuTwainSelect_Click() {
    if (!p_.w.image || p_.w.image->CaptureSource() != -1) return;
    // The source choice, with the one source the machine has; none is told
    // as the capture tells it.
    if (!scanner_->Available()) {
        p_.ui.MsgBox(GetMsgText(kMsgNoScanner), platform::vbOKOnly, p_.state.AppTitle);
        return;
    }
    const std::string offer = "Sources:\n    " + scanner_->SourceName() + "\n\nSelect this source?";
    if (p_.ui.MsgBox(offer, platform::vbOKCancel + platform::vbQuestion, "Select Source") ==
        platform::vbOK)
        scanner_->SelectSource();
}

void ImageLink::mnuCapture_Click() {
    image::frmIMAGE* w = p_.w.image;
    if (!w || w->CaptureSource() != -1) return;
    platform::devices::GrayPicture page;
    // Scan runs only when a scanner is available; a missing scanner and a failed scan give the
    // same message.
    if (!scanner_->Available() || !scanner_->Scan(page)) {
        p_.ui.MsgBox(GetMsgText(kMsgNoScanner), platform::vbOKOnly, p_.state.AppTitle);
        return;
    }
    // The page from its pixel (1, 1), as much as the 640 x 480 picture holds.
    QImage picture(640, 480, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the part that a smaller page does not cover must be
    // filled first.
    picture.fill(Qt::white);
    // The page's first row and column are skipped, hence the + 1 in the bounds. A page 300 rows
    // high fills picture rows 0 to 298 from its rows 1 to 299, and the rest stays white.
    for (int y = 0; y < 480 && y + 1 < page.height; ++y)
        for (int x = 0; x < 640 && x + 1 < page.width; ++x) {
            const int g = page.gray[static_cast<size_t>(y + 1) * page.width + x + 1];
            picture.setPixel(x, y, qRgb(g, g, g));
        }
    const std::filesystem::path temp = platform::files::ProgramFolder() / "temp101.bmp";
    const bool saved = WritePicture(picture, temp, "BMP");
    QImage still;
    // The window is given the picture as read back from the file; if writing or reading fails, it
    // keeps what it shows.
    if (!saved || !still.load(QString::fromStdString(temp.string()), "BMP")) return;
    w->ShowPicture(still);
}

} // namespace app
