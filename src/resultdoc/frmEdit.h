#pragma once
// The result window "Result and Edit": a toolbar with the document commands
// and the view-type list, the outline of the measurement blocks (one node per
// measurement with its element icon and its result lines as children) and
// the result text, laid out in one of three view types on an off-screen
// image that the text panel shows.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

#include "platform/prompt/UserPrompt.h"
#include "resultdoc/EditDialogs.h"
#include "resultdoc/NodeUndo.h"
#include "resultdoc/ResultDocument.h"
#include "resultdoc/ResultLayout.h"
#include "resultdoc/ResultPrint.h"

class QComboBox;
class QLineEdit;
class QTextEdit;
class QPixmap;
class QScrollBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

struct ResultDocReach;
namespace resultdoc {

class frmFormat;
class frmPrint;

class frmEdit : public QWidget, public ResultWindowLink {
    Q_OBJECT
    // The tests look inside through tests/support/ResultDocReach.h.
    friend struct ::ResultDocReach;

public:
    // A window with a document of its own.
    explicit frmEdit(QWidget* parent = nullptr);
    // A window on the program's document.
    explicit frmEdit(ResultDocState& doc, QWidget* parent = nullptr);
    ~frmEdit() override;

    ResultDocState& Document() { return doc_; }
    // The document's view type: 1 "Tolerance OFF", 2 "Simple Type", 3 "Tolerance ON".
    int16_t& ResultViewType;

    // Told by the writers of the document: record `no` created (pos 0) or
    // its line `pos` appended. Keeps the line counts, adds the outline node
    // or the detail nodes, marks the document modified and lays the text out
    // again from the scroll position.
    void AddMeasuDataN(int16_t no, int16_t pos) override;

    // The three layouts from (top record, top line); 1 is the title line.
    void ChangeINTolOFF(int16_t topRecord, int32_t topLine);
    void ChangeInTolON(int16_t topRecord, int32_t topLine);
    // The same from the current scroll position.
    void ChangeINTolOFF();
    void ChangeInTolON();

    // Document commands.
    void cmdNew_Click();
    // Removes the oldest measurement when the ring wraps: node `NodeIndex`
    // (1-based among the top-level nodes; below 1 the selected node), its
    // block emptied and its number freed for the new measurement. The index
    // of the node removed is written back.
    void RmvNodeFirst(int32_t& NodeIndex);
    // The ring wraps onto the slot of block `no`: that block leaves the
    // document with its node, its number freed for the new measurement.
    void RmvRingBlock(int16_t no);

    // Removal of the selected block, its undo and redo.
    void cmdRmvNode_Click();
    void RmvNode(int32_t& nodeIndex);
    void cmdUndoNode_Click();
    void cmdRedoNode_Click();
    // Puts block `no`'s node before the node of block `beforeRecord` (at
    // the end for 0 or a block without a node); its 1-based index.
    int32_t InsertNodeOfRecord(int16_t no, int16_t beforeRecord);

    // Result files: Save and Save As write a result file, or the plain text
    // of the document for a name ending in "txt"; true when written. Open
    // offers to save a changed document first.
    bool cmdSave_Click();
    bool SaveResultAs();
    void cmdOpen_Click();
    // A changed document is offered for saving (message 1496): false when
    // the operator cancels or the save did not happen, the document kept.
    bool OfferSave();
    // Writes `file` as Save does (the plain text for a name ending in "txt"
    // unless `plainTextByName` is false); false (reported) when it failed.
    bool WriteResultFile(const std::filesystem::path& file, bool plainTextByName = true);
    // Reads `file` into the window; false (reported) when it was refused.
    bool OpenResultFile(const std::filesystem::path& file);

    // The whole document as text on the clipboard (and in DocText); the
    // selected lines on the clipboard.
    void mnucpnd_Click();
    void cmdcopy_Click();
    std::string DocText;

    // Colour 1..6 or font 1..3 through the standard dialogs; the choice is
    // kept in the settings file.
    void cmdcolor_Click(int16_t n);
    void cmdFtSize_Click(int16_t n);

    // The print setup dialog; its OK prints through cmdPrn.
    void cmdPrint_Click();
    bool cmdPrn(const PrintRequest& request);
    // The name a copy takes when the system has no printer; a file of that
    // name already there is kept and the copy takes the next free name.
    static std::filesystem::path PrintFile(int copy);
    // The files the last print without a printer wrote, one per copy.
    std::vector<std::filesystem::path> LastPrintFiles;

    // Controls' handlers.
    void cmbViewType_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void tvOutLine_NodeClick(QTreeWidgetItem* node);
    void tvOutLine_DblClick();

    // The 3-D view's delete of measurement `owner`: the first block node
    // whose block that measurement owns leaves the outline with its lines,
    // and the block is marked removed (it takes no lines in any view).
    // False when no node holds such a block.
    bool RemoveResultNodeOfOwner(int16_t owner);

    // 1-based index of the top-level node of record `no`, 0 when none.
    int32_t FindNodeOfRecord(int32_t no) const;

    // What the window needs of its neighbours (wired by the application):
    // whether the armed command takes an arc as a circle (an arc block added
    // meanwhile takes the circle icons); the element recall that
    // hands an element to the current measuring command (by its ring slot);
    // the main window's node menu at a screen position.
    std::function<bool()> ArcAsCircle;
    std::function<void(int16_t ownerSlot)> RecallElement;
    std::function<void(const QPoint& globalPos)> PopupNodeMenu;
    // The current measure number (the newest element is one below it).
    // Opens the print preview over the print dialog with the dialog's values.
    std::function<void(frmPrint&, const frmPrint::Values&)> OpenPrintPreview;
    std::function<int32_t()> MeasuNo;
    // Writes the picture of the 3-D view that printing puts under the header.
    // Returns false with the reason in `error` when the picture could not be
    // written; the print then stops.
    std::function<bool(const std::filesystem::path&, std::string& error)> SaveGraphPicture;
    // Removing a block also deletes its element from the 3-D view (SynchroDel 1).
    std::function<void(int16_t ownerSlot)> DelGraphOfSlot;
    // The lines that head what a key-in typed: a result file's block that
    // opens with one of them is a key-in's (its text lines need no mark).
    std::vector<std::string> KeyinHeads;
    platform::UserPrompt* Prompt = nullptr;

    // Controls.
    QToolBar* Toolbar1 = nullptr;
    QComboBox* cmbViewType = nullptr;
    QTreeWidget* tvOutLine = nullptr;
    QWidget* picText = nullptr;
    QScrollBar* vscEdit = nullptr;
    QScrollBar* hscEdit = nullptr;
    QTimer* TimerCopy = nullptr;
    frmFormat* Format = nullptr;
    frmPrint* PrintSetup = nullptr;

    // The text selection as line boundaries (-1 none): it covers the lines
    // min .. max - 1 of the current view.
    int32_t SelStartLine = -1;
    int32_t SelEndLine = -1;
    int16_t CopyScrollDir = -1;
    int16_t SelDragging = 0;
    void picText_MouseDown(int32_t y);
    void picText_MouseMove(int32_t y);
    void picText_MouseUp();
    void TimerCopy_Timer();

    // Colours (Windows RGB values, red in the low byte) and fonts 1..3.
    std::array<uint32_t, 7> hColor{};
    std::array<QString, 4> ftName;
    std::array<float, 4> ftSize{};
    std::array<int16_t, 4> ftBold{};
    std::array<int16_t, 4> ftItalic{};
    std::array<QFont, 4> hFont;

    int16_t OutlineSelNode = 0;
    int16_t OutlineSelRecord = 0;
    int16_t OutlineRecallBusy = 0;
    int16_t LastViewIndex = 0;

    // Icon pair of a block: (image, selected image) indexes of the image
    // list, (0, 0) for none.
    std::pair<int, int> IconsOf(const ResultRecord& record) const;

    static QColor ColorOf(uint32_t rgb);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    frmEdit(std::unique_ptr<ResultDocState> own, ResultDocState* external, QWidget* parent);
    void Form_Load();
    void ReadColorsAndFonts();
    void BuildControls();
    void BuildImageList();
    // The node of block `no` with its detail lines, not yet in the outline;
    // none for a block the outline does not show.
    std::unique_ptr<QTreeWidgetItem> OutlineNode(int16_t no, const ResultRecord& record) const;
    static void AddDetailLines(const ResultRecord& record, QTreeWidgetItem* node);
    // Opens `node` and makes it the current one, its last line in view.
    void OpenAndSelect(QTreeWidgetItem* node);
    void AddOutlineNode(int16_t no, int32_t& nodeIndex);
    void AddDetailNodes(int16_t no, QTreeWidgetItem* node);
    // The outline becomes `nodes`, each opened, the last one current.
    void ShowOutline(std::vector<std::unique_ptr<QTreeWidgetItem>> nodes);
    // Blocks made into outline nodes between two turns of the event loop.
    static constexpr size_t kOutlineStep = 256;
    void LayOut(int16_t view, int16_t topRecord, int32_t topLine);
    void LayOutCurrent();
    // Lines added to the document are laid out once the report that adds
    // them is done (one page for a block, not one per line): at the next
    // turn of the event loop, or earlier when the page is read.
    void LayOutSoon();
    void LayOutPending();
    void PaintPage();
    void UpdateScrollRange();
    void vscEdit_Change(int value);
    int32_t LastLine() const;
    QString ChooseFile(bool save, const QString& title, const QString& filter,
                       const QString& suffix, const QString& start = {});
    std::string Msg(int16_t no) const;
    void ShowErr(const std::exception& error);
    platform::UserPrompt& PromptOrOwn();

    std::unique_ptr<ResultDocState> ownDoc_;
    ResultDocState& doc_;
    std::unique_ptr<TextMetrics> metrics_;
    std::unique_ptr<ResultLayout> layout_;
    std::unique_ptr<platform::UserPrompt> ownPrompt_;
    LayoutPage page_;
    QImage surface_;
    std::map<int, QPixmap> imageList1_;
    bool scrolling_ = false;
    bool layoutPending_ = false;
    bool fileBusy_ = false; // a result file is being read or written
    NodeUndoRing undo_;
    int32_t firstLine_ = 1;
    int32_t pageWidth_ = 0;
};

// The result display window: one text box the operator types or pastes
// into; every change is mirrored into the measuring window's result log.
// Hidden at start.
class frmRESULT : public QWidget {
    Q_OBJECT
public:
    explicit frmRESULT(QWidget* parent = nullptr);
    // Caption from the catalogue (message 777); place and font of the text
    // from the settings file `ini`.
    void Form_Load(const std::string& caption, const std::string& ini = "Tav25D.INI");
    // The whole text after each change (the measuring window's log).
    std::function<void(const std::string&)> TextChanged;
    // A double click ends a running part program and opens the output-item
    // panel; a right click chooses the log's background and the text's font.
    void Text1_DblClick();
    void Text1_RightClick();
    std::function<void()> EndReplay;
    std::function<void()> ShowOutputItems;
    std::function<void(const QColor&)> SetLogBackColor;
    // The settings file gave the window's place.
    bool PlacedFromSettings = false;
    platform::UserPrompt* Prompt = nullptr;
    std::function<std::string(int16_t)> Message;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QTextEdit* Text1 = nullptr;
    QLineEdit* txtLinkToExcel = nullptr; // the spreadsheet link's source box
};

} // namespace resultdoc
