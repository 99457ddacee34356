#pragma once
// The annotation marks' seam: the marks database in the program folder, the
// mark editor on the image window's layer with its labels, the Image > Marks
// items, the freeze's and the clear command's share, and the marked picture
// that a saved bitmap becomes.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "app/AppParts.h"
#include "app/seams/MarksSeam.h"
#include "marks/MarkDatabase.h"
#include "marks/MarkEditor.h"
#include "marks/MarksOnImage.h"

namespace shell {
class MDIFormType;
}

struct AppReach;
namespace app {

class MarksLink : public MarksSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    explicit MarksLink(AppParts& parts);
    ~MarksLink() override;

    // Made again on each image window; until the first, the marks do nothing.
    void Attach(image::frmIMAGE& window) override;
    void WireMenus(shell::MDIFormType& main) override;
    // Empties the marks database (a failure is told by the database).
    void DelMarkSave() override;
    // The freeze into mark mode: the overlay first when asked, then an empty
    // database. Going live hides the marks and leaves the mark kinds.
    void Frozen(bool redrawOverlay) override;
    void WentLive() override;
    // Saves the frame as the bitmap `name` with the stored marks (and the
    // overlay when [SYSTEM] ShowFuncControl is not 0) drawn on it:
    // `cardSave` writes the frame to the file it is given and returns the
    // card's code, which is returned when it is not 0. The bitmap is written
    // through a temporary file; the rows go only once it is saved. A failure
    // after the card is told here and 0 is returned.
    int32_t SaveMarkedBitmap(const std::string& name,
                             const std::function<int32_t(const std::string&)>& cardSave) override;

    // The text-mark and line-mark settings dialogs, shown before the mark
    // mode starts: they set the caption and looks of new marks.
    std::function<void()> AskMarkText;
    std::function<void()> AskMarkLine;

private:
    void StartMarkKind(int16_t kind, int16_t pointer);
    void ClearAllCommand();
    std::vector<marks::OverlayEntry> Overlay() const;
    void Tell(int16_t message, const std::string& details = {});
    // Takes the marks off the window they are on, if it still stands.
    void Detach();
    AppParts& p_;
    image::frmIMAGE* w_ = nullptr;
    QPointer<image::frmIMAGE> window_;
    std::unique_ptr<marks::MarkDatabase> db_;
    std::unique_ptr<marks::MarkEditor> editor_;
    std::unique_ptr<marks::MarksOnImage> view_;
};

} // namespace app
