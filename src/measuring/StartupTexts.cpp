/*
 * Supplies the tables that tie control and menu names to message numbers for the texts set at
 * load. Three functions hand out fixed lists by reference, built once on first use, so callers
 * share the same vectors and only read them. MenuCaptions instead resolves its numbers through the
 * caller's lookup and returns a fresh list with finished texts. Nothing here touches a widget: the
 * names are plain strings that the caller has to match to its controls, so a renamed control needs
 * its row renamed too.
 */
#include "measuring/StartupTexts.h"

#include "platform/basic/Basic.h"

namespace measuring {

// Returns numbers rather than texts, so looking up each message is left to the caller. Rows with 0
// have to be tested for before any lookup, since 0 marks a control that keeps its caption and is
// not a message number.
const std::vector<ControlCaption>& WindowCaptions() {
    // The names are string literals, so the pointers in the rows stay valid for the whole run.
    // Compare them by content, not by address.
    static const std::vector<ControlCaption> captions = {
        {"Panel3D2", 279},    {"Panel3D4", 278},       {"Panel3D5", 33},     {"Panel3D10", 273},
        {"Panel3D12", 0},     {"Panel3D16", 349},      {"Panel3D17", 0},     {"Panel3D18", 348},
        {"Panel3D21", 288},   {"Panel3D22", 276},      {"Panel3D23", 34},    {"Panel3D24", 287},
        {"Panel3D25", 286},   {"Panel3D26", 285},      {"Panel3D28", 552},   {"Panel3D29", 0},
        {"Panel3D34", 284},   {"Panel3D36", 283},      {"Panel3D30", 0},     {"Panel3D33", 0},
        {"Panel3D35", 0},     {"Panel3D37", 0},        {"Command3D11", 117}, {"Command3D10", 31},
        {"Command3D9", 19},   {"Command3D8", 32},      {"Command3D7", 280},  {"Command3D6", 125},
        {"Command3D5", 281},  {"Command3D2", 282},     {"Command3D12", 290}, {"Command3D17", 291},
        {"Command3D16", 292}, {"cmdPointInput", 1282}, {"cmdRecall", 1283},  {"cmdCancel", 1281},
        {"cmdMemo", 1284},    {"cmd3dCal", 1285},      {"cmdQuit", 1286},
    };
    return captions;
}

// These six names also stand in WindowCaptions with messages 1281 to 1286, which is where their
// texts come from. A button renamed in one list must be renamed in the other.
const std::vector<const char*>& CommandButtons() {
    static const std::vector<const char*> buttons = {"cmdPointInput", "cmdRecall", "cmdCancel",
                                                     "cmdMemo",       "cmd3dCal",  "cmdQuit"};
    return buttons;
}

// Hiding is separate from captioning: mPRG113 and mPRG115 still receive texts from MenuCaptions,
// while mnuOcard2 has no row there.
const std::vector<const char*>& HiddenMenuItems() {
    // The probe menu stays: the image origin set, the reference-sphere
    // calibration and diameter and the camera tip's reset have no other entry.
    static const std::vector<const char*> items = {"mPRG113", "mPRG115", "mnuOcard2"};
    return items;
}

// Calls msg anew for every row on each call, so the result follows whatever the lookup returns at
// that time. msg must hold a callable, as an empty std::function throws when called.
std::vector<MenuCaption> MenuCaptions(const std::function<std::string(int16_t)>& msg) {
    struct Item {
        const char* item;
        // 0 means something else here than in WindowCaptions: it selects the composed "&5" caption
        // in the loop below, not an unchanged one.
        int16_t message;
        const char* prefix; // access-key prefix, or null
    };
    // Row order matters for an item listed twice. mPRG113 first gets message 129 as it is and
    // later the "&5" form, which stands when the list is applied from front to back; sorting or
    // merging rows could change the caption shown.
    static const Item items[] = {
        {"mnuVEMOShow", 781, nullptr},
        {"mnuWindowShow", 775, nullptr},
        {"mnuResultShow", 780, nullptr},
        {"itemmeasu", 126, nullptr},
        {"Pt", 127, nullptr},
        {"mPRG112", 128, nullptr},
        {"mPRG113", 129, nullptr},
        {"mPRG114", 130, nullptr},
        {"mPRG115", 131, nullptr},
        {"mPRG116", 132, nullptr},
        {"mPRG117", 133, nullptr},
        {"mPRG118", 979, nullptr},
        {"mPRG119", 1100, "&2 "},
        {"mPRG111", 978, nullptr},
        {"mPRG113", 0, nullptr}, // "&5" + message 129 from its third character, below
        {"LI", 135, nullptr},
        {"mPRG121", 136, nullptr},
        {"mPRG122", 137, nullptr},
        {"mPRG123", 138, nullptr},
        {"mPRG124", 139, nullptr},
        {"mPRG129", 957, nullptr},
        {"PL", 141, nullptr},
        {"mPRG131", 142, nullptr},
        {"mPRG132", 143, nullptr},
        {"mPRG133", 144, nullptr},
        {"mPRG139", 958, nullptr},
        {"CI", 146, nullptr},
        {"mPRG141", 147, nullptr},
        {"mPRG142", 148, nullptr},
        {"mPRG143", 149, nullptr},
        {"mPRG149", 959, nullptr},
        {"EP", 954, nullptr},
        {"mPRG151", 964, nullptr},
        {"mPRG159", 960, nullptr},
        {"SP", 151, nullptr},
        {"mPRG161", 965, nullptr},
        {"mPRG169", 961, nullptr},
        {"CY", 152, nullptr},
        {"mPRG171", 153, nullptr},
        {"mPRG172", 154, nullptr},
        {"mPRG179", 962, nullptr},
        {"CY2", 155, nullptr},
        {"mPRG181", 966, nullptr},
        {"mPRG189", 963, nullptr},
        {"PtKeyIn", 156, nullptr},
        {"mnuDevCurve", 741, nullptr},
        {"COMPOSE", 157, nullptr},
        {"mPRG211", 158, nullptr},
        {"mPRG212", 162, nullptr},
        {"mPRG213", 166, nullptr},
        {"mPRG214", 167, nullptr},
        {"BISECTION", 168, nullptr},
        {"mPRG222", 169, nullptr},
        {"mPRG223", 170, nullptr},
        {"mPrg291", 174, nullptr},
        {"PROBE", 175, nullptr},
        {"PROBE_D", 176, nullptr},
        {"PBSET", 177, nullptr},
        {"OrgDimeter", 178, nullptr},
        {"mnuPrg415", 179, nullptr},
        {"mnuPrg421", 180, nullptr},
        {"COORDINATE", 181, nullptr},
        {"mnuSTRFPL", 182, nullptr},
        {"mnuPRG523", 183, nullptr},
        {"mnuSEOBRFPL", 184, nullptr},
        {"mnuPRG531", 185, nullptr},
        {"mnuSTORG", 186, nullptr},
        {"mnuSTAXIS", 187, nullptr},
        {"mnuPRG542", 188, nullptr},
        {"mnuPRG543", 189, nullptr},
        {"mnuPRG544", 190, nullptr},
        {"mnuROTATEAXIS", 191, nullptr},
        {"mnuCSSAVE", 192, nullptr},
        {"mnuCSRECALL", 193, nullptr},
        {"mnuPRG514", 194, nullptr},
        {"SYSTEM", 195, nullptr},
        {"SYS_SET", 196, nullptr},
        {"repeat", 359, nullptr},
        {"learn", 197, nullptr},
        {"mnuPRG811", 83, nullptr},
        {"mnuPRG812", 84, nullptr},
        {"mnuPRG813", 200, nullptr},
        {"mnuPRG814", 201, nullptr},
        {"mnuPROGRAMset", 202, nullptr},
        {"OVER", 203, nullptr},
        {"HelpFile", 215, nullptr},
        {"HelpFileCon", 216, nullptr},
        {"HelpFileSer", 217, nullptr},
        {"HelpFileUse", 218, nullptr},
        {"ABOUT_VEMO1", 921, nullptr},
        {"mnuFREEZE", 731, nullptr},
        {"mnuImageSave", 706, nullptr},
        {"mnuImageOpen", 707, nullptr},
        {"mnuImage", 705, nullptr},
        {"mnuPRG211_1", 159, nullptr},
        {"mnuPRG211_2", 160, nullptr},
        {"mnuPRG211_3", 161, nullptr},
        {"mnuPLOT", 710, nullptr},
        {"mnuStartDrawing", 711, nullptr},
        {"mnuGraphOpen", 713, nullptr},
        {"mnuGraphfile", 714, nullptr},
        {"mnuPrg145", 620, nullptr},
        {"mnuDrawPlantSet", 982, nullptr},
        {"mnuSaveIGES", 981, nullptr},
        {"mnuDispNo", 983, nullptr},
        {"cmdNewNode", 989, nullptr},
        {"cmdOpenNode", 990, nullptr},
        {"cmdSaveNode", 991, nullptr},
        {"mnucpnd", 992, nullptr},
        {"cmdRmvNodeNode", 993, nullptr},
        {"cmdUndoNode", 994, nullptr},
        {"cmdRedoNode", 995, nullptr},
        {"cmdPrintText", 996, nullptr},
        {"mnuGraphEditZoomALL", 997, "&1 "},
        {"mnuGraphEditPick", 998, "&2 "},
        {"mnuGraphEditZoom", 999, "&3 "},
        {"mnuGraphEditRotate", 1000, "&4 "},
        {"mnuGraphEditMove", 1001, "&5 "},
        {"mnuGraphEditSelect", 1002, "&6 "},
        {"mnuGraphEditFullShape", 1003, "&7 "},
        {"mnuGraphEditOutLine", 1004, "&8 "},
        {"mnuGraphEditColor", 1005, "&9 "},
        {"mnuGraphEditDelete", 1006, "&10 "},
        {"mnuGraphEditPrint", 1007, "&11 "},
        {"mnuGraphEditSaveBmp", 1008, nullptr},
        {"mnuScale", 1009, nullptr},
        {"mnuGraphEdit", 1010, nullptr},
    };
    std::vector<MenuCaption> out;
    // Every row yields exactly one entry, so this reserves the final size.
    out.reserve(std::size(items));
    for (const Item& i : items) {
        // Tested before the general case, because 0 must not reach msg as a message number.
        if (i.message == 0) {
            // Trim comes first so that leading blanks don't shift the count, and Mid counts
            // characters from 1. If message 129 read " 3 Edge", trimming would give "3 Edge", Mid
            // from 3 would give "Edge" and the caption would become "&5Edge", with no blank after
            // the digit.
            out.push_back(
                {i.item, "&5" + platform::basic::Mid(platform::basic::Trim(msg(129)), 3)});
            continue;
        }
        // A null prefix is replaced by an empty text, since a null pointer must not be joined to a
        // string. The prefixes carry their own trailing blank: a message "Zoom" with "&3 " becomes
        // "&3 Zoom".
        out.push_back({i.item, (i.prefix ? i.prefix : "") + msg(i.message)});
    }
    return out;
}

} // namespace measuring
