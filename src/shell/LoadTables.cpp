/*
 * Holds the tables that pair a control name with a message number, and turns them into texts on
 * request. The main window walks the three spans and looks each text up itself, while tool tips
 * are searched by key here.
 */
#include "shell/LoadTables.h"

#include <iterator>

namespace shell {

namespace {
constexpr KeyedMessage kStatus[] = {
    {"MeasuNo", 276}, {"RefPL", 552}, {"Angle", 286}, {"Angle_V", 283},
    {"TOL", 287},     {"RUN", 348},   {"RUN_V", 279}, {"Mag", 1133},
};

// The X and Y direction items of both calibration submenus share messages 1366 and 1367.
constexpr KeyedMessage kImageMenus[] = {
    {"mnuImageSet", 1361},
    {"mnuImageScreenCalibration", 1362},
    {"mnuImageLineCalibration", 1363},
    {"mnuImageLineCalibrationXDir", 1366},
    {"mnuImageLineCalibrationYDir", 1367},
    {"mnuImageRoundCalibrationXDir", 1366},
    {"mnuImageRoundCalibrationYDir", 1367},
    {"mnuImageRoundCalibration", 1364},
    {"mnuGuageConcircle", 1365},
    {"mnuResultShow", 780},
    {"mnuWindowShow", 775},
    {"mnuDXFfile", 715},
    {"mnuSaveRs274", 967},
    {"mnuSaveBmp", 831},
    {"mnuCanvasPrint", 832},
    {"mnuImageScale", 833},
    {"mnuImageScaleInit", 834},
    {"mnuLoadGridPicture", 923},
    {"ClearGridPicture", 924},
    {"mnuOcard2", 968},
    {"mnuOcardHome2", 969},
    {"mnuOcardMove2", 970},
    {"mnuOcardMoveZ", 971},
    {"mnuOcardSpeed2", 972},
    {"mnuOcardStop2", 973},
    {"mnuOcardOrgSet2", 974},
    {"mnuOcardGotoOrg2", 975},
    {"mnuOcradZOrgSet", 976},
    {"mnuOcardRs232Test", 977},
    {"mnuCNCConsole", 1831},
};

// The zero-set entries sit in the system menu, not among the marks.
constexpr KeyedMessage kMarkMenus[] = {
    {"mnuLabelChar", 1356}, {"mnuLabelLine", 1357}, {"mnuSelect", 1358},
    {"mnuDelAno", 1359},    {"mnuMark", 1360},      {"mnuMarkDistance", 1340},
    {"mnu_ZeroSet", 1371},  {"mnu_ZeroSetX", 1372}, {"mnu_ZeroSetY", 1373},
    {"mnu_ZeroSetZ", 1374},
};

constexpr KeyedMessage kToolbarTips[] = {
    {"Point", 461}, {"Line", 557},    {"Circle", 561}, {"Arc", 621},   {"Curve", 810},
    {"XYZ", 28},    {"AB", 720},      {"Dist", 275},   {"Angle", 286}, {"IR", 487},
    {"RA", 57},     {"org", 468},     {"Axis", 280},   {"Excel", 754}, {"Exit", 753},
    {"Probe", 117}, {"PlanALN", 478}, {"Repeat", 32},
};
} // namespace

// The spans point at constant arrays, so a caller may keep them.
std::span<const KeyedMessage> StatusLoadMessages() {
    return kStatus;
}
std::span<const KeyedMessage> ImageMenuCaptions() {
    return kImageMenus;
}
std::span<const KeyedMessage> MarkMenuCaptions() {
    return kMarkMenus;
}

// "auto" is answered before the table, without the catalogue; a key such as "Light" is in neither
// and gives nullopt.
std::optional<std::string> ToolbarTip(std::string_view key, const MessageText& msg) {
    if (key == "auto") return std::string("AUTO");
    for (const KeyedMessage& t : kToolbarTips) {
        if (key == t.name) return msg(t.message);
    }
    return std::nullopt;
}

// The ampersand makes E the menu's access key, so a message 64 of "Clear" would give "&E Clear".
std::string ClearAllCaption(const MessageText& msg) {
    return "&E " + msg(64);
}

} // namespace shell
