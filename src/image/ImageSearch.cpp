// The element search of the image window: run on the window's gray values,
// edge finder and tools, with the settings the window loaded.
#include "image/frmIMAGE.h"

#include "imagetools/ElementSearch.h"

#include "platform/basic/Basic.h"

#include <cmath>
#include <memory>

namespace image {

namespace {

// Why an element search round a click found nothing.
constexpr int16_t kMsgSearchNearBorder = 1588;
constexpr int16_t kMsgSearchNoEdge = 1589;
constexpr int16_t kMsgSearchNotFollowed = 1590;

} // namespace

int16_t frmIMAGE::SearchTypeOf(int32_t kind) {
    switch (kind) {
    case 16:
        return 0;
    case 17:
    case 18:
        return 1;
    case 19:
        return 2;
    case 20:
    case 21:
        return 3;
    default:
        return -1;
    }
}

void frmIMAGE::Search(float Shx, float Shy, int16_t Search_Type) {
    imagetools::ElementSearchHost* reach = host_ ? host_->SearchHost() : nullptr;
    if (!reach) {
        // No measuring commands to hand a found element to: nothing found.
        SearchResult = 0;
        return;
    }
    // The reads follow the window's present capture source and offsets.
    grayState_.GrabCard = GrabCard;
    grayState_.ImageXOffset = ImageXOffset;
    grayState_.ImageYOffset = ImageYOffset;
    grayState_.ImagePixWidth = ImagePixWidth;
    grayState_.ImagePixHeight = ImagePixHeight;
    imagetools::SearchSettings set;
    const ImageSettings& s = Settings;
    set.Text_minDis_max = s.Text_minDis_max, set.Text_strength_rel = s.Text_strength_rel;
    set.Text_scan_rel = s.Text_scan_rel, set.Text_test_length = s.Text_test_length;
    set.Text_angle_denom = s.Text_angle_denom, set.Text_line_lenMin = s.Text_line_lenMin;
    set.RT_Gray = s.RT_Gray, set.CI_Gray = s.CI_Gray, set.AR_Gray = s.AR_Gray;
    imagetools::EdgeFinder& f = Edge();
    // The lens the window converts with (the type-15 point takes its offsets).
    f.ScaleNo = ScaleNo;
    f.ScaleLengthX = ScaleLengthX, f.ScaleLengthY = ScaleLengthY, f.ScaleAngle = ScaleAngle;
    f.CurMeasuCode = reach->CurMeasuCode();
    auto search = std::make_unique<imagetools::ElementSearch>(f, Gray(), Tools, surface_, *reach);
    search->W = 640, search->H = 480;
    search->Hover = ToolSearchType == 1;
    search->MeasyType = MeasyType;
    search->SearchCalType = SearchCalType;
    search->Search(Shx, Shy, Search_Type, set);
    MeasyType = search->MeasyType;
    SearchCalType = search->SearchCalType;
    SearchResult = search->SearchState;
    if (SearchResult == 15) SearchFoundX = search->PerpFootX, SearchFoundY = search->PerpFootY;
    update();
    // A point search that finds no edge takes the press itself; the element
    // searches tell a click that found nothing why.
    if (Search_Type == 15) return;
    SearchMiss = static_cast<uint8_t>(search->Why);
    if (ToolSearchType != 1) ShowSearchMiss();
}

void frmIMAGE::ShowSearchMiss() {
    if (!host_) return;
    const std::string radius = std::to_string(std::lround(2 * Settings.Text_minDis_max));
    int16_t message = 0;
    switch (static_cast<imagetools::SearchWhy>(SearchMiss)) {
    case imagetools::SearchWhy::None:
        return;
    case imagetools::SearchWhy::NearBorder:
        message = kMsgSearchNearBorder;
        break;
    case imagetools::SearchWhy::NoEdge:
        message = kMsgSearchNoEdge;
        break;
    case imagetools::SearchWhy::NotFollowed:
        message = kMsgSearchNotFollowed;
        break;
    }
    host_->ShowMessage(platform::basic::Replace(host_->GetMsgText(message), "%1", radius));
}

} // namespace image
