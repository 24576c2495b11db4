/*
 * Runs a paged guide for reading an NFC thermometer, or just its read prompt when "POPUP_MODE" is
 * true. OnInit chooses between the two and, for the paged form, connects the page callbacks and
 * loads pictures chosen by phone model. Page changes then drive the button label and the delayed
 * prompt, while page item updates place the phone picture. An NFC read and the prompt's close
 * button end in the same method, which hides the prompt or closes the whole guide depending on the
 * mode. Callbacks hold refs to the view and do nothing once it is gone.
 */
#include "features/fever/ViewGuideNFC.h"

#include <string>

#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "features/fever/NFCGuidePictures.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"
#include "platform/phone/DeviceInfo.h"

namespace vesko {

namespace {

engine::SpriteHandle LoadGuidePicture(const std::string& a_strName) {
    engine::UiSystem* ui = engine::UiSystem::Current();
    if (!ui || a_strName.empty()) return nullptr;
    // Pictures are kept per language, so the language code is a folder in the path.
    return ui->LoadSprite("Images/" + Language::GetString("LANGUAGE_CODE") + "/NFC_Guide/" + a_strName);
}

std::string ReplaceAll(std::string a_strText, const std::string& a_strFrom, const std::string& a_strTo) {
    // The search resumes behind the inserted text, so a replacement that contains the marker is
    // not replaced again. a_strFrom must not be empty, or the loop would not end.
    for (size_t at = a_strText.find(a_strFrom); at != std::string::npos;
         at = a_strText.find(a_strFrom, at + a_strTo.size()))
        a_strText.replace(at, a_strFrom.size(), a_strTo);
    return a_strText;
}

}  // namespace

void ViewGuideNFC::Awake() {
    PublishedScript::Awake();
    const engine::Ref<ViewGuideNFC> self(this);
    // An NFC read acts like the prompt's close button. The handler captures a ref, not this,
    // because it can be called after the view is gone.
    m_registration = NFCReceivers::RegisterGuideNFC([self] {
        if (ViewGuideNFC* v = self.Get()) v->OnBtnPopupClose();
    });
}

void ViewGuideNFC::OnInit() {
    TakeBag();
    InitDicObject();
    popup_script::Wire(*this, "BtnNext", &ViewGuideNFC::OnBtnNext);
    popup_script::Wire(*this, "BtnBack", &ViewGuideNFC::OnBtnBack);
    popup_script::Wire(*this, "BtnPopupClose", &ViewGuideNFC::OnBtnPopupClose);
    m_textNext.Reset(Texts["TextNext"]);
    if (engine::Object* popup = object().Find("Canvas/LayoutPopup")) m_objLayoutPopup.Reset(popup);
    const bool* popupMode = Params.TryGet<bool>("POPUP_MODE");
    m_bPopupMode = popupMode && *popupMode;
    if (m_bPopupMode) {
        SetActive("View", false);
        if (engine::Object* popup = m_objLayoutPopup.Get()) popup->SetActive(true);
        // Leaves m_pageView unset, so in prompt mode IsLastPage is false and OnBtnNext has nothing
        // to turn.
        return;
    }
    SetActive("View", true);
    if (engine::Object* popup = m_objLayoutPopup.Get()) popup->SetActive(false);

    if (engine::Object* pages = object().Find("Canvas/View/PageView"))
        m_pageView.Reset(pages->GetComponent<HPageView>());
    const engine::Ref<ViewGuideNFC> self(this);
    if (HPageView* pageView = m_pageView.Get()) {
        // Set before any later page turn, since m_nPageIndexCur changes only through this callback
        // and IsLastPage depends on it.
        pageView->cbPageChanged = [self](int a_nIndex) {
            if (ViewGuideNFC* v = self.Get()) v->OnPageChanged(a_nIndex);
        };
        pageView->OnItemUpdate.AddListener([self](int a_nIndex, HGameObject* a_page, HPageView*) {
            if (ViewGuideNFC* v = self.Get()) v->OnPageItem(a_nIndex, a_page);
        });
    }
    const int unit = AppData::current().option.UnitTemp();
    // The page templates are cloned later, so the text set here is the one every clone shows.
    if (engine::Text* step5 = Texts["TextPage5"])
        step5->SetText(ReplaceAll(Language::GetString("msg_nfc_guide_step_5"), "[fever_nfc]",
                                  AppDataFunc::TempConvertor::Create().SetC(35.0f).GetTempStr(unit, true)));

    const std::string model = phone::DeviceInfo::DeviceModel();
    // May be null, in which case OnPageItem leaves the page's own picture in place.
    m_sprPhoneImg = LoadGuidePicture(NFCGuidePictures::PagePicture(model));
    const std::string prompt = NFCGuidePictures::PromptPicture(model);
    if (!prompt.empty()) {
        engine::Object* bg = m_objLayoutPopup ? m_objLayoutPopup->Find("BG") : nullptr;
        engine::Image* image = bg ? bg->GetComponent<engine::Image>() : nullptr;
        // A missing picture leaves the template's.
        if (engine::SpriteHandle sprite = LoadGuidePicture(prompt); sprite && image) image->SetSprite(sprite);
        // Depends on the model having a prompt picture name, not on the picture loading. Without a
        // name the prompt does not open by itself on the sensor page.
        m_bInitGuidePopup = true;
    }
}

void ViewGuideNFC::SetActive(const char* a_szName, bool a_bActive) {
    if (engine::Object* o = object().Find(std::string("Canvas/") + a_szName)) o->SetActive(a_bActive);
}

bool ViewGuideNFC::IsLastPage() const {
    const HPageView* pageView = m_pageView.Get();
    // Indices start at 0, so with five pages index 4 is the last. Without a page view no page
    // counts as last.
    return pageView && m_nPageIndexCur >= pageView->nPageCount() - 1;
}

void ViewGuideNFC::OnPageChanged(int a_nIndex) {
    m_nPageIndexCur = a_nIndex;
    engine::Text* next = m_textNext.Get();
    // Tested before the sensor page: were page 3 the last one, it would get the closing label and
    // no prompt.
    if (IsLastPage()) {
        if (next) next->SetText(Language::GetString("msg_nfc_guide_success"));
    } else if (a_nIndex == kSensorPage && m_bInitGuidePopup) {
        // The wait runs as a frame task, so the page change itself returns at once.
        StartFrameTask(ShowPromptLater());
    } else if (next) {
        next->SetText(Language::GetString("next"));
    }
}

engine::FrameTask ViewGuideNFC::ShowPromptLater() {
    co_await engine::Seconds{kPromptDelay};
    // The popup is fetched after the wait because it may have gone in the meantime.
    if (engine::Object* popup = m_objLayoutPopup.Get()) popup->SetActive(true);
}

void ViewGuideNFC::OnPageItem(int a_nIndex, HGameObject* a_page) {
    // Items are updated for every page, but only index 3, the fourth page, holds the phone
    // picture.
    if (a_nIndex != kSensorPage || !m_sprPhoneImg || !a_page) return;
    engine::Object* sensor = a_page->object().Find("Layout/ImageSensorPos");
    if (engine::Image* image = sensor ? sensor->GetComponent<engine::Image>() : nullptr)
        image->SetSprite(m_sprPhoneImg);
}

void ViewGuideNFC::OnBtnNext() {
    // On the last page the button shows the success label and closes the guide as the back button
    // does.
    if (IsLastPage()) {
        OnBtnBack();
        return;
    }
    if (HPageView* pageView = m_pageView.Get()) pageView->NextPage(true);
}

void ViewGuideNFC::OnBtnBack() { CloseView(ViewComponent.Get()); }

void ViewGuideNFC::OnBtnPopupClose() {
    // In prompt mode there are no pages behind the prompt, so closing it closes the view;
    // otherwise the prompt is hidden and the reader stays on the current page.
    if (m_bPopupMode) {
        OnBtnBack();
        return;
    }
    if (engine::Object* popup = m_objLayoutPopup.Get()) popup->SetActive(false);
}

VESKO_COMPONENT(ViewGuideNFC, .Base<HDicObject>()
                                  .Field("ViewComponent", &ViewGuideNFC::ViewComponent)
                                  .Method("OnInit", &ViewGuideNFC::OnInit)
                                  .Method("OnBtnEscape", &ViewGuideNFC::OnBtnEscape)
                                  .Method("OnBtnNext", &ViewGuideNFC::OnBtnNext)
                                  .Method("OnBtnBack", &ViewGuideNFC::OnBtnBack)
                                  .Method("OnBtnPopupClose", &ViewGuideNFC::OnBtnPopupClose));

}  // namespace vesko
