/*
 * Fills a form from the child's first dose and, when a row was passed in, from that review, then
 * writes or deletes the review on the server. OnInit settles the dose first, since the later steps
 * dereference it without a check. Saving runs in one order: check the input, upload the photos,
 * send the write, update the shared row, flag the view and close. The upload, write and delete are
 * coroutines during which the screen may vanish, so each resumption in WriteAsync and DeleteAsync
 * tests a Ref before using members.
 */
#include "features/vaccine/review/ViewVaccineInputReview.h"

#include <cmath>
#include <optional>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "features/vaccine/DiaryEditor.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Url.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr const char* kDoseView = "ViewVaccineInputVaccine";
// A server thumbnail this short is a placeholder, not a picture.
constexpr size_t kMinThumb = 5;

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

void AlertOK(const std::string& a_strKey) {
    if (Navigation* nav = Navigation::current()) nav->PushPopupAlert2(Text(a_strKey), {}, "", "OK");
}

}  // namespace

// The flag goes on the view's bag, which the opener can still read while the view is closing;
// without a view nothing is recorded.
void ViewVaccineInputReview::SetFlag(const char* a_szKey) {
    if (HView* view = ViewComponent.Get()) view->Params.SetBool(a_szKey, true);
}

void ViewVaccineInputReview::OnInit() {
    TakeBag();
    AppData& model = AppData::current();
    if (model.dbFever) {
        // Ascending date order puts the oldest dose at index 0, so m_latestVaccine holds the
        // child's first dose whatever its name suggests.
        HKeyValueData doses =
            model.dbFever->GetMDDataItems(kDoseType, model.DataCache.SelBabyID(), {}, "order by date asc;");
        m_latestVaccine = doses[0];
    }
    // A missing database and a missing dose end here alike. Returning before any button is bound
    // means the code below and every handler can rely on m_latestVaccine being set.
    if (!m_latestVaccine) {
        OfferDoseScreen();
        Close();
        return;
    }
    if (const review::RowPtr* row = Params.TryGet<review::RowPtr>("data")) m_dataCur = *row;
    InitDicObject();
    // Listeners capture this Ref rather than `this`, so a click or change that arrives after the
    // screen is destroyed finds null and does nothing.
    const engine::Ref<ViewVaccineInputReview> self(this);
    const auto bind = [&](const char* a_szName, void (ViewVaccineInputReview::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineInputReview* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccineInputReview::OnBtnBack);
    bind("BtnInfo", &ViewVaccineInputReview::OnBtnInfo);
    bind("BtnDone", &ViewVaccineInputReview::OnBtnDone);
    bind("BtnTrash", &ViewVaccineInputReview::OnBtnTrash);
    if (HDicMark* mark = DicMarks["ToggleButtonSelectorPain"]) m_tgroupPain = mark->toggleButtonSelector();
    if (m_tgroupPain)
        m_tgroupPain->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (ViewVaccineInputReview* v = self.Get()) v->OnPainChanged(a_nIndex);
        });
    m_photos.EnableThumbnails();
    HDicMark* scroll = DicMarks["ScrollRect"];
    m_photos.Bind(*this, DicMarks["FileList"], scroll ? scroll->hScrollRect() : nullptr);
    m_photos.OnChanged = [self] {
        if (ViewVaccineInputReview* v = self.Get()) v->UpdateView();
    };
    if (engine::Button* add = Buttons["FileAdd"])
        add->onClick().AddListener([self] {
            if (ViewVaccineInputReview* v = self.Get()) v->m_photos.OnBtnAddFile();
        });
    ShowDose();
    // Only an existing review can be deleted; for a new one m_dataCur is null and the trash button
    // stays hidden.
    if (engine::Button* trash = Buttons["BtnTrash"]) trash->object().SetActive(m_dataCur != nullptr);
    if (m_dataCur) TakeReview();
    // Runs after the stored pain and photos are in place, because it derives the add button and
    // the symptom label from them.
    UpdateView();
    ScrollAutoEnable();
}

// Static, and its answer handler captures nothing, because OnInit closes this screen right after
// the popup is pushed. The handler looks Navigation up again when the user answers.
void ViewVaccineInputReview::OfferDoseScreen() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    nav->PushPopupAlert2(
        Text("POPUP_VACCINE_INPUT_REVIEW_TEXT25_CODE"),
        [](PopupAlert2::ResultCode a_code, const HParams&) {
            if (a_code != PopupAlert2::ResultCode::OK) return;
            HParams params;
            params.SetInt("ViewType", 0);
            if (Navigation* n = Navigation::current()) n->PushView(kDoseView, std::move(params));
        },
        "", Text("POPUP_VACCINE_INPUT_REVIEW_TEXT27_CODE"), Text("POPUP_VACCINE_INPUT_REVIEW_TEXT26_CODE"));
}

void ViewVaccineInputReview::ShowDose() {
    // In the dose row `data_1` is the date, `data_2` the vaccine id, `data_3` the round and
    // `data_4` the place id.
    const HKeyValueDataNode& dose = *m_latestVaccine;
    const auto set = [&](const char* a_szName, std::string a_strText) {
        if (engine::Text* t = Texts[a_szName]) t->SetText(std::move(a_strText));
    };
    std::string rounds = Text("VIEW_INPUT_VACCINE_TEXT06");
    // The label is a template: with `data_3` at "2", each "[n]" in it becomes "2".
    HString::ReplaceAll(rounds, "[n]", review::Text(dose, "data_3"));
    set("TextRounds", rounds);
    // A date that parses is formatted and cut to its first ten characters; one that doesn't is
    // shown exactly as stored.
    const std::optional<DateTime> day = HString::TryParseDateTime(review::Text(dose, "data_1"));
    set("TextDate", day ? HString::ToDateTimeToA(*day).substr(0, 10) : review::Text(dose, "data_1"));
    set("TextVaccine", review::VaccineName(review::VaccinesByID(), review::Text(dose, "data_2")));
    set("TextPlace",
        review::VaccineName(review::VaccineListByID("VACCINE_PLACE"), review::Text(dose, "data_4")));
}

void ViewVaccineInputReview::TakeReview() {
    // Int gives 0 for a missing or unreadable `pain`, so such a row selects index 0 instead of
    // leaving the choice open.
    if (m_tgroupPain) m_tgroupPain->Select(review::Int(*m_dataCur, "pain"), true);
    if (engine::InputField* memo = InputFields["InputFieldMemo"])
        memo->SetText(review::Text(*m_dataCur, "memo"));
    TakePhotos();
}

void ViewVaccineInputReview::TakePhotos() {
    for (const review::Photo& photo : review::PhotosOf(*m_dataCur)) {
        // Five characters or fewer are skipped and six pass. A write sends only what m_photos
        // yields, so entries skipped in this loop are not part of the next save.
        if (photo.thumb.size() <= kMinThumb) continue;
        // Server data never becomes a local file that would be read and uploaded.
        if (!engine::IsWebAddress(photo.url) || !engine::IsWebAddress(photo.thumb)) {
            engine::Log::Warning("ViewVaccineInputReview: a photo entry that is not on the web, left out");
            continue;
        }
        m_photos.OnAddFileItem(nullptr, photo.url, false, photo.thumb);
    }
}

// Without a selector the answer is -1, the same as no choice, and OnBtnDone then refuses to write.
int ViewVaccineInputReview::SelectedPain() const { return m_tgroupPain ? m_tgroupPain->SelectedIndex() : -1; }

void ViewVaccineInputReview::OnPainChanged(int a_nIndex) {
    if (a_nIndex < 0) return;
    if (engine::Text* t = Texts["TextSymptomLevel"]) {
        // Label keys start at 12: index 0 reads ..._TEXT12 and index 3 reads ..._TEXT15. A new
        // level needs the next key in the language data.
        t->SetText(Text("POPUP_VACCINE_INPUT_REVIEW_TEXT" + std::to_string(a_nIndex + 12)));
        t->object().SetActive(true);
    }
}

void ViewVaccineInputReview::UpdateView() {
    if (engine::Button* add = Buttons["FileAdd"]) {
        // The button shows at 0 or 1 photos and hides from 2 on. This governs only the button;
        // photos loaded from a review are not cut to that number.
        add->object().SetActive(static_cast<size_t>(m_photos.Count()) < kAddShownBelow);
        // Photos added since the last update would otherwise stand after the add button, so it is
        // moved to the end each time.
        add->object().SetAsLastSibling();
    }
    if (engine::Text* t = Texts["TextSymptomLevel"]) t->object().SetActive(SelectedPain() >= 0);
}

void ViewVaccineInputReview::OnBtnInfo() {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert2(Text("POPUP_VACCINE_INPUT_REVIEW_TEXT29_CODE"), {},
                             Text("POPUP_VACCINE_INPUT_REVIEW_TEXT28_CODE"),
                             Text("POPUP_VACCINE_INPUT_REVIEW_TEXT30_CODE"));
}

void ViewVaccineInputReview::OnBtnDone() {
    // Pain is checked before the memo, so a form lacking both shows only the pain alert.
    if (SelectedPain() < 0) {
        AlertOK("POPUP_VACCINE_INPUT_REVIEW_TEXT11");
        return;
    }
    const engine::InputField* memo = InputFields["InputFieldMemo"];
    // Only a truly empty memo is refused; one made of spaces passes.
    if (!memo || memo->text().empty()) {
        AlertOK("POPUP_VACCINE_INPUT_REVIEW_TEXT19");
        return;
    }
    engine::Spawn(WriteAsync());
}

engine::Task<bool> ViewVaccineInputReview::UploadPhotosAsync(std::vector<review::Photo>& a_photos) {
    std::optional<std::vector<PhotoAttachmentList::PhotoPair>> pairs =
        co_await m_photos.UploadWithThumbsAsync();
    // No result at all leaves a_photos empty and returns false. WriteAsync doesn't stop on false:
    // it sends the review with whatever photos were collected.
    if (!pairs) co_return false;
    bool whole = true;
    for (PhotoAttachmentList::PhotoPair& pair : *pairs) {
        // An entry missing either address would show no picture on any card.
        if (pair.url.empty() || pair.thumb.empty()) {
            whole = false;
            continue;
        }
        a_photos.push_back({std::move(pair.url), std::move(pair.thumb)});
    }
    co_return whole;
}

engine::Task<void> ViewVaccineInputReview::WriteAsync() {
    // Taken before the first co_await, as `this` may be gone at any resumption after it.
    const engine::Ref<ViewVaccineInputReview> self(this);
    Navigation* nav = Navigation::current();
    if (nav) nav->ShowPopupLoading("", 10.0f);
    std::vector<review::Photo> photos;
    const bool whole = co_await UploadPhotosAsync(photos);
    if (!self.Get()) {
        // The loading popup belongs to Navigation, not to this screen, so it has to be hidden even
        // when the screen no longer exists.
        if (Navigation* n = Navigation::current()) n->HidePopupLoading();
        co_return;
    }

    AppData& model = AppData::current();
    review::WriteData data;
    // An empty reviewId marks a new review; an id makes the write a change of that one.
    if (m_dataCur) data.reviewId = review::IdOf(*m_dataCur);
    data.userSn = model.user.UserNo;
    data.babyId = model.DataCache.SelBabyID();
    data.vaccineId = review::IntOf(review::Text(*m_latestVaccine, "data_2"));
    data.vaccineRound = review::IntOf(review::Text(*m_latestVaccine, "data_3"));
    // Age is sent in whole units, rounded down: 35.8 becomes 35.
    data.age = static_cast<int>(std::floor(model.DataCache.SelBabyAge()));
    data.pain = SelectedPain();
    if (const engine::InputField* memo = InputFields["InputFieldMemo"]) data.memo = memo->text();
    // Copied, not moved, because the row update after the reply needs the same list again.
    data.photos = photos;
    const std::string reply = co_await ApiManager::current().WriteVaccineReview(review::WriteDataText(data));
    const bool ok = review::SuccessReply(reply).has_value();
    if (Navigation* n = Navigation::current()) n->HidePopupLoading();
    if (!self.Get()) co_return;
    if (!ok) {
        AlertOK("POPUP_VACCINE_INPUT_REVIEW_TEXT31_CODE");
        co_return;
    }
    if (m_dataCur) {
        // PhotosOf reuses this parsed array when it is present, so leaving it would keep the old
        // photos on screen despite the new `photo_data`.
        m_dataCur->RemoveKey("photo_data_obj");
        m_dataCur->SetChild("photo_cnt", std::to_string(photos.size()));
        m_dataCur->SetChild("photo_data", photos.empty() ? "" : review::PhotoListText(photos));
        m_dataCur->SetChild("pain", std::to_string(data.pain));
        m_dataCur->SetChild("memo", data.memo);
    }
    if (Navigation* n = Navigation::current())
        n->ShowToast(Text("POPUP_VACCINE_INPUT_REVIEW_TEXT32_CODE"), 3.0f);
    // Set before Close, since the opener reads the flag from its OnViewClose listener. DeleteAsync
    // keeps the same order.
    SetFlag("Updated");
    Close();
    // Over the screen below: the review is written, only without the photos that did not go up.
    if (!whole) AlertOK("ATT_FILE_UPLOAD_FAILED");
}

void ViewVaccineInputReview::OnBtnTrash() {
    if (!m_dataCur) return;
    const engine::Ref<ViewVaccineInputReview> self(this);
    DiaryEditor::ConfirmDelete(engine::Ref<engine::Component>(this), [self] {
        if (ViewVaccineInputReview* v = self.Get()) engine::Spawn(v->DeleteAsync());
    });
}

engine::Task<void> ViewVaccineInputReview::DeleteAsync() {
    const engine::Ref<ViewVaccineInputReview> self(this);
    // OnBtnTrash has already ruled out a null m_dataCur. The request text is built before the
    // coroutine suspends, so nothing of the screen is needed while waiting.
    const std::string reply =
        co_await ApiManager::current().DeleteVaccineReview(review::DeleteDataText(review::IdOf(*m_dataCur)));
    if (!self.Get()) co_return;
    // A failed delete leaves the screen open and unflagged, so the user can try again.
    if (!review::SuccessReply(reply)) {
        AlertOK("COMMON_ERROR_ALERT_ERROR");
        co_return;
    }
    SetFlag("Deleted");
    Close();
}

void ViewVaccineInputReview::OnBtnBack() { Close(); }

void ViewVaccineInputReview::Close() {
    // The back button and a finishing write or delete can both arrive here; the guard makes sure
    // PopView is called once.
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

VESKO_COMPONENT(ViewVaccineInputReview, .Base<HDicObject>()
                                            .Field("ViewComponent", &ViewVaccineInputReview::ViewComponent)
                                            .Method("OnInit", &ViewVaccineInputReview::OnInit)
                                            .Method("OnBtnEscape", &ViewVaccineInputReview::OnBtnEscape)
                                            .Method("OnBtnBack", &ViewVaccineInputReview::OnBtnBack)
                                            .Method("OnBtnInfo", &ViewVaccineInputReview::OnBtnInfo)
                                            .Method("OnBtnDone", &ViewVaccineInputReview::OnBtnDone)
                                            .Method("OnBtnTrash", &ViewVaccineInputReview::OnBtnTrash));

}  // namespace vesko
