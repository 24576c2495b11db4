/*
 * Runs the popup that shows a house ad at the start. OnInit takes the parameters, indexes marks
 * and buttons, wires the handlers and starts the image load; after that a tap on the image runs
 * the caller's callback and the other handlers close the popup.
 */
#include "app/device/ads/PopupStartAd.h"

#include "app/core/model/AppData.h"
#include "app/device/ads/AdPopupImage.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"

namespace vesko {

void PopupStartAd::Awake() {
    PublishedScript::Awake();
    m_appData = &AppData::current();
}

void PopupStartAd::OnInit() {
    // The marks and parameters used below depend on these three calls, so they stay first.
    TakeBag();
    InitDicMarks();
    InitButtons();
    m_imgAd.Reset(ad_popup::FindAdImage(*this));
    popup_script::Wire(*this, "Layout", &PopupStartAd::OnBtnCancel);
    popup_script::Wire(*this, "BtnCancel", &PopupStartAd::OnBtnCancel);
    if (engine::Button* link = ad_popup::ImageButton(m_imgAd.Get())) {
        engine::Ref<PopupStartAd> self(this);
        link->onClick().AddListener([self] {
            if (PopupStartAd* s = self.Get()) s->OnBtnLink();
        });
    }
    // A missing "IMG_URL" becomes "", for which LoadAdImage does nothing.
    ad_popup::LoadAdImage(m_imgAd, Params.GetString("IMG_URL").value_or(""));
}

void PopupStartAd::OnBtnCancel() { ClosePopup(ViewComponent.Get()); }

// Without a "cb" parameter the tap does nothing.
void PopupStartAd::OnBtnLink() {
    if (HRunnable::Func cb = Params.GetCallback("cb")) cb();
}

bool PopupStartAd::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

VESKO_COMPONENT(PopupStartAd, .Base<HDicObject>()
                                  .Field("ViewComponent", &PopupStartAd::ViewComponent)
                                  .Method("OnInit", &PopupStartAd::OnInit)
                                  .Method("OnBtnCancel", &PopupStartAd::OnBtnCancel)
                                  .Method("OnBtnLink", &PopupStartAd::OnBtnLink));

}  // namespace vesko
