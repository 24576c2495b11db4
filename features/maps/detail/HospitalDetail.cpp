/*
 * Shows the page of one hospital or similar facility from a single data row. OnInit takes the row,
 * wires the buttons, sets up the parts that m_parts switches on and ends with OnInitView, which
 * fills the texts and flags and, for the fuller layout, starts LoadPhotos over the following
 * frames. The button handlers work from the same m_dataItem, and OnBtnTel dials the number
 * OnInitView left in m_strTelNumCur. Named widgets are looked up and tested before use, so a
 * template may lack some of them.
 */
#include "features/maps/detail/HospitalDetail.h"

#include <memory>
#include <utility>

#include "app/core/model/AppData.h"
#include "features/maps/finder/FacilityFinder.h"
#include "features/maps/hospital/HospitalContact.h"
#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HParams.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Ref;

namespace {

const char* const kShownFlags[] = {"Flag01", "Flag02", "Flag03", "Flag04", "Flag05"};

// A missing member and an empty one look the same to callers, which test only for an empty string.
std::string ValueOf(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* member = a_row.FindChild(a_szKey);
    return member ? member->Value() : "";
}

}  // namespace

// The setting's name is used only for the log; an empty address is reported there and opens
// nothing.
void HospitalDetail::OpenSetting(const char* a_szSetting, const std::string& a_strUrl) {
    if (a_strUrl.empty()) {
        engine::Log::Warning(std::string("HospitalDetail: ") + a_szSetting + " is not set; nothing opens");
        return;
    }
    engine::OpenURL(a_strUrl);
}

bool HospitalDetail::HasPosition() const { return m_dataItem && hospital::Position(*m_dataItem).has_value(); }

void HospitalDetail::OnInit() {
    TakeBag();
    // A bag entry that holds an empty pointer is treated like no entry at all.
    if (const RowPtr* row = Params.TryGet<RowPtr>("DataItem"); row && *row) m_dataItem = *row;
    if (!m_dataItem) {
        // A link may name the screen without a row: there is nothing to show.
        engine::Log::Warning("HospitalDetail " + object().name() + ": opened without DataItem; closing");
        OnBtnBack();
        return;
    }
    InitDicObject();
    InitToggleButtons();
    WireButtons();
    if (m_parts.directions)
        if (engine::Button* find = Buttons["BtnFindLoad"]) find->object().SetActive(HasPosition());
    // One of the two boxes is shown, chosen by flagReport; screens without this part leave both as
    // the template has them.
    if (m_parts.reportAndDirections) {
        const bool report = hospital::IsFlag(*m_dataItem, "flagReport");
        SetShown("BoxLowerBtn3", report);
        SetShown("BoxLowerBtn2", !report);
    }
    if (m_parts.favorites) SetUpFavorite();
    SetUpScrollToTop();
    OnInitView();
}

void HospitalDetail::WireButtons() {
    popup_script::Wire(*this, "BtnBack", &HospitalDetail::OnBtnBack);
    popup_script::Wire(*this, "BtnTel", &HospitalDetail::OnBtnTel);
    popup_script::Wire(*this, "BtnRequestModify", &HospitalDetail::OnBtnRequestModify);
    popup_script::Wire(*this, "BtnShowMap", &HospitalDetail::OnBtnShowMap);
    popup_script::Wire(*this, "BtnScrollToTop", &HospitalDetail::OnBtnScrollToTop);
    if (m_parts.directions) popup_script::Wire(*this, "BtnFindLoad", &HospitalDetail::OnBtnFindLoad);
    // The wiring below is only for screens with the report and directions part; a button common to
    // all screens has to be wired above this return.
    if (!m_parts.reportAndDirections) return;
    popup_script::Wire(*this, "BtnShowMap2", &HospitalDetail::OnBtnShowMap);
    popup_script::Wire(*this, "BtnShare", &HospitalDetail::OnBtnShare);
}

void HospitalDetail::SetUpFavorite() {
    m_dataFavorites = AppData::current().DataCache.GetHospitalFavorites(false);
    ToggleButton* toggle = ToggleButtons["ToggleFavorite"];
    if (!toggle) return;
    const std::string hpid = ValueOf(*m_dataItem, "hpid");
    // An empty hpid is never looked up, so a row without an identifier starts switched off.
    toggle->SetOn(!hpid.empty() && m_dataFavorites.ContainsKey(hpid));
    // Hooked after the initial state, which must not count as a change.
    Ref<HospitalDetail> self(this);
    toggle->OnToggleChanged.AddListener([self](bool a_bOn, ToggleButton*) {
        if (HospitalDetail* s = self.Get()) s->OnToggleFavorite(a_bOn);
    });
}

void HospitalDetail::SetUpScrollToTop() {
    m_btnScrollToTop.Reset(Buttons["BtnScrollToTop"]);
    // Hidden until the scroll listener below decides otherwise; on a screen without the scroll
    // area it stays hidden.
    if (engine::Button* top = m_btnScrollToTop.Get()) top->object().SetActive(false);
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<ScrollRectFaster>());
    ScrollRectFaster* page = m_scrollRect.Get();
    if (!page) return;
    Ref<HospitalDetail> self(this);
    page->onValueChanged().AddListener([self](engine::Vec2 a_pos) {
        if (HospitalDetail* s = self.Get())
            FacilityFinder::FollowScrollToTop(s->m_scrollRect.Get(), s->m_btnScrollToTop.Get(), a_pos.y);
    });
}

void HospitalDetail::SetShown(const char* a_szMark, bool a_bShown) {
    if (HDicMark* mark = DicMarks[a_szMark]) mark->object().SetActive(a_bShown);
}

// A mark the screen does not have counts as not shown.
bool HospitalDetail::Shown(const char* a_szMark) {
    HDicMark* mark = DicMarks[a_szMark];
    return mark && mark->object().activeSelf();
}

void HospitalDetail::SetText(const char* a_szText, const std::string& a_strValue) {
    if (engine::Text* text = Texts[a_szText]) text->SetText(a_strValue);
}

void HospitalDetail::SetPlainText(const char* a_szText, const std::string& a_strValue) {
    if (engine::Text* text = Texts[a_szText]) text->SetPlainText(a_strValue);
}

void HospitalDetail::OnInitView() {
    if (!m_dataItem) return;
    const HKeyValueDataNode& row = *m_dataItem;
    // The row's own texts are the server's: shown as typed. The hours and the dash are packaged markup.
    SetPlainText("TextHospitalName", ValueOf(row, "dutyName"));
    // The short layout ends here, without flags, remark, departments or photos. TextNum shows the
    // whole phone text, while only its first number is kept for dialling.
    if (!m_parts.facilityFields) {
        SetText("TextHours", hospital::HoursText(row, m_parts.hours));
        SetPlainText("TextNum", ValueOf(row, "dutyTel1"));
        SetPlainText("TextAddress", ValueOf(row, "dutyAddr"));
        m_strTelNumCur = hospital::FirstNumber(ValueOf(row, "dutyTel1"));
        return;
    }

    const int tel = hospital::FlagTel(row);
    SetShown("Flag00", hospital::IsFlag(row, "flagCheck"));
    // A value of 3 shows the flag with the limited text and 4 shows it with the ordinary one; at 2
    // the flag is hidden, although its text is still set.
    SetShown("Flag01", tel > 2);
    SetText("Flag01Text", Language::GetString(tel == 3 ? kLimitedTelKey : kTelKey));
    SetShown("Flag02", hospital::IsFlag(row, "flagTelNew"));
    // Flag03 to Flag05 are still as the template left them here: they are set from the row just below.
    bool anyShown = false;
    for (const char* flag : kShownFlags) anyShown = anyShown || Shown(flag);
    if (!anyShown) {
        SetShown("TextTelNone", true);
        SetShown("TelSL01", false);
    }
    SetShown("Flag03", hospital::IsFlag(row, "flagCol"));
    SetShown("Flag04", hospital::IsFlag(row, "flagResv"));
    SetShown("Flag05", hospital::IsFlag(row, "flagDrive"));

    const hospital::Contact contact = hospital::ReadContact(row);
    const bool dep = hospital::IsFlag(row, "flagDep");
    // The dash is markup and needs SetText, so a remark taking the same path is escaped first;
    // otherwise its own characters could be read as tags.
    SetText("TextExtra",
            contact.remark.empty() ? hospital::kGreyDash : engine::EscapeRichText(contact.remark));
    // An empty remark hides the line only when flagDep or flagCol is set; with neither, the line
    // stays and shows the dash.
    if (engine::Text* extra = Texts["TextExtra"])
        extra->object().SetActive(!(contact.remark.empty() && (dep || hospital::IsFlag(row, "flagCol"))));
    SetShown("TextToolTipAgent", dep);

    const std::string departments = hospital::DepartmentNames(row);
    SetText("TextDept", departments.empty() ? hospital::kGreyDash : departments);
    SetText("TextHours", hospital::HoursText(row, m_parts.hours));
    SetPlainText("TextNum", contact.phoneText);
    SetPlainText("TextAddress", ValueOf(row, "dutyAddr"));
    m_strTelNumCur = contact.dialNumber;

    // Started last, so the texts are in place while the pictures are still loading.
    StartFrameTask(LoadPhotos());
}

engine::FrameTask HospitalDetail::LoadPhotos() {
    if (!m_dataItem || !hospital::HasPhotoText(*m_dataItem)) {
        SetShown("TextPhotoArea", false);
        SetShown("PhotoArea", false);
        co_return;
    }
    SetShown("TextPhotoArea", true);
    SetShown("PhotoArea", true);
    // The area has only just been switched on, and PlacePhoto reads its width; a frame passes in
    // between.
    co_await engine::NextFrame{};
    Ref<HospitalDetail> self(this);
    // Photos are loaded one after another, so they appear in the order of the addresses, and one
    // that fails does not stop the rest.
    for (const std::string& url : hospital::PhotoAddresses(*m_dataItem)) {
        engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(url, true);
        // The screen may have been closed during the load, so this check has to come before any
        // member is used.
        if (!self.Get()) co_return;
        if (!sprite) {
            engine::Log::Warning("HospitalDetail: photo " + url + " did not load; skipped");
            continue;
        }
        PlacePhoto(url, std::move(sprite));
    }
}

bool HospitalDetail::PlacePhoto(const std::string& a_strUrl, engine::SpriteHandle a_sprite) {
    // The height follows the picture's ratio, which a picture without width does not have.
    if (!a_sprite || a_sprite->width <= 0 || a_sprite->height <= 0) {
        engine::Log::Warning("HospitalDetail: photo " + a_strUrl + " has no size; skipped");
        return false;
    }
    HDicMark* area = DicMarks["PhotoArea"];
    // The area's first child is the pattern for each photo; without one there is nothing to copy.
    if (!area || area->object().childCount() == 0) return false;
    engine::Object* photo = engine::Object::Instantiate(*area->object().GetChild(0), &area->object());
    photo->SetLocalScale({1, 1, 1});
    photo->SetActive(true);
    if (engine::Image* image = photo->GetComponent<engine::Image>()) {
        image->SetSprite(a_sprite);
        image->SetColor(engine::Color::White());
    }
    engine::RectTransform* areaRect = engine::RectTransform::Of(area->object());
    if (engine::RectTransform* rect = engine::RectTransform::Of(*photo); rect && areaRect) {
        // In an area 300 wide, a picture of 600 by 400 gets a height of 300 * 400 / 600 = 200.
        const engine::Vec2 size = HUtil::GetResizedSizeApplyRatio(
            {static_cast<float>(a_sprite->width), static_cast<float>(a_sprite->height)},
            areaRect->rect().width);
        // Axis 1 is the vertical one: only the height is set here, and the width is left to the
        // anchors.
        rect->SetSizeWithCurrentAnchors(1, size.y);
    }
    if (engine::Button* button = photo->GetComponent<engine::Button>()) {
        // The copy may bring listeners from the pattern, which would otherwise run along with the
        // one added next.
        button->onClick().RemoveAllListeners();
        // The handle is moved into the listener, so a_sprite must not be read after this; the size
        // and the image were taken from it above. The full-size view then opens from the picture
        // already loaded, with no second download by this code.
        button->onClick().AddListener([url = a_strUrl, sprite = std::move(a_sprite)] {
            if (Navigation* nav = Navigation::current())
                nav->PushImageView(url, engine::TextureOf(*sprite), true);
        });
    }
    ++m_nPhotos;
    return true;
}

void HospitalDetail::OnBtnTel() {
    // Nothing happens on a tap when OnInitView found no number to dial.
    if (!m_strTelNumCur.empty()) engine::OpenURL("tel:" + m_strTelNumCur);
}

void HospitalDetail::OnToggleFavorite(bool a_bOn) {
    if (!m_parts.favorites || !m_dataItem) return;
    const std::string hpid = ValueOf(*m_dataItem, "hpid");
    // A row without an identifier cannot be kept.
    if (hpid.empty()) return;
    // Removed in both cases: switching off needs no more, and switching on writes the entry
    // afresh, so an identifier already kept takes the row's present name.
    m_dataFavorites.RemoveKey(hpid);
    if (a_bOn) m_dataFavorites.SetChild(hpid, ValueOf(*m_dataItem, "dutyName"));
    // The save is handed no data, so m_dataFavorites has to refer to the cache's own favourites; a
    // separate copy would lose the change.
    AppData::current().DataCache.SaveHospitalFavorites();
}

void HospitalDetail::OnBtnShowMap() {
    Navigation* nav = Navigation::current();
    if (!nav || !m_dataItem) return;
    // The map view is popped before it is pushed, so one already open gives way to a view that
    // starts with this row's coordinates in its params.
    nav->PopView(m_parts.mapView, true);
    HParams params;
    params.SetDouble("Lat", hospital::Latitude(*m_dataItem))
        .SetDouble("Lng", hospital::Longitude(*m_dataItem));
    nav->PushView(m_parts.mapView, std::move(params));
}

void HospitalDetail::OnBtnFindLoad() {
    if (!m_dataItem) return;
    const std::string base = Config::GetString(kDirectionsSetting);
    // Without a base address no link is built: the empty string makes OpenSetting log the missing
    // setting and open nothing.
    OpenSetting(kDirectionsSetting, base.empty() ? "" : hospital::DirectionsLink(base, *m_dataItem));
}

void HospitalDetail::OnBtnShare() {
    Navigation* nav = Navigation::current();
    if (!nav || !m_dataItem) return;
    HParams params;
    // The share screen gets the same row object, not a copy, under the key this screen reads its
    // own row from.
    params.SetObject("DataItem", m_dataItem);
    nav->PushView(kShareView, std::move(params));
}

void HospitalDetail::OnBtnRequestModify() {
    OpenSetting(kRequestModifySetting, Config::GetString(kRequestModifySetting));
}

void HospitalDetail::OnBtnScrollToTop() {
    // Vertical positions run from 0 at the bottom to 1 at the top.
    if (ScrollRectFaster* page = m_scrollRect.Get()) page->SetVerticalNormalizedPosition(1);
}

void HospitalDetail::OnBtnBack() {
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get(), true);
}

// Escape leaves the screen the same way as BtnBack, so a change to leaving belongs in OnBtnBack.
bool HospitalDetail::OnBtnEscape() {
    OnBtnBack();
    return false;
}

}  // namespace vesko
