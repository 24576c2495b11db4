#pragma once

#include <string>

#include "features/maps/hospital/HospitalHours.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

class ScrollRectFaster;
namespace engine {
class Button;
}  // namespace engine

// The detail screen of one hospital row (argument DataItem): name, service flags, remark, departments,
// opening hours, address, telephone numbers and photos, with the call, map, correction-request and back
// buttons. The hospital detail and the mask-tab detail are this one screen with different parts switched on:
// the favourite toggle, the report-share, second map and directions buttons with their boxes, and the writer
// of the opening hours.
class HospitalDetail : public ScreenScript<HView> {
public:
    using RowPtr = HKeyValueDataNode::Ptr;

    static constexpr const char* kMapView = "ViewHospitalMap";
    static constexpr const char* kShareView = "ViewReportShare";
    // The string-table keys of the phone-consultation flag's caption: limited (flag 3) or full.
    static constexpr const char* kLimitedTelKey = "facility_tel_limited";
    static constexpr const char* kTelKey = "facility_tel";
    // The settings holding the external map service's address and the correction-request form's.
    static constexpr const char* kDirectionsSetting = "URL_DIRECTIONS";
    static constexpr const char* kRequestModifySetting = "URL_REQUEST_MODIFY_FORM";

    struct Parts {
        // ToggleFavorite and the shared favourites map.
        bool favorites = false;
        // BtnShowMap2 and BtnShare, and the choice between BoxLowerBtn2 and BoxLowerBtn3.
        bool reportAndDirections = false;
        // BtnFindLoad, shown only for a row with a position.
        bool directions = false;
        hospital::HoursWriter hours = &hospital::ClockHours;
        // The service flags, remark, departments and photos; without them the numbers are dutyTel1 alone.
        bool facilityFields = true;
        // The map the map button replaces and opens.
        const char* mapView = kMapView;
    };

    RowPtr m_dataItem;
    // The shared favourites map hpid -> dutyName; only with the favourites part.
    HKeyValueData m_dataFavorites;
    std::string m_strTelNumCur;
    engine::Ref<ScrollRectFaster> m_scrollRect;
    engine::Ref<engine::Button> m_btnScrollToTop;

    void OnInit() override;
    bool OnBtnEscape() override;
    void OnBtnBack();
    // Fills the page from the row.
    virtual void OnInitView();
    void OnBtnTel();
    void OnToggleFavorite(bool a_bOn);
    virtual void OnBtnShowMap();
    virtual void OnBtnFindLoad();
    void OnBtnShare();
    void OnBtnRequestModify();
    void OnBtnScrollToTop();

    const Parts& parts() const { return m_parts; }
    // The photos placed so far.
    int PhotoCount() const { return m_nPhotos; }
    // Places a loaded picture in PhotoArea at the area's width with its own ratio, opening the image viewer
    // on a tap; false, placing nothing, for a picture without size.
    bool PlacePhoto(const std::string& a_strUrl, engine::SpriteHandle a_sprite);

    // Opens a configured address in the system browser; an empty setting opens nothing (logged).
    static void OpenSetting(const char* a_szSetting, const std::string& a_strUrl);

protected:
    HospitalDetail() = default;
    HospitalDetail(const HospitalDetail& a_other) : ScreenScript<HView>(a_other), m_parts(a_other.m_parts) {}

    // Whether the row has a position the directions link can name.
    virtual bool HasPosition() const;
    void SetShown(const char* a_szMark, bool a_bShown);
    bool Shown(const char* a_szMark);
    void SetText(const char* a_szText, const std::string& a_strValue);
    void SetPlainText(const char* a_szText, const std::string& a_strValue);

    // Set by each screen's constructor.
    Parts m_parts;

private:
    void WireButtons();
    void SetUpFavorite();
    void SetUpScrollToTop();
    engine::FrameTask LoadPhotos();

    int m_nPhotos = 0;
};

}  // namespace vesko
