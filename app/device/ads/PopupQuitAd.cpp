/*
 * Runs the popup that shows a house ad when the user is about to quit. OnInit takes the
 * parameters, indexes marks and buttons, wires the handlers, picks the visible buttons and starts
 * the image load. Afterwards a tap on the image runs the caller's callback, while the buttons
 * close the popup or finish the application.
 */
#include "app/device/ads/PopupQuitAd.h"

#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/device/ads/AdPopupImage.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"

namespace vesko {

void PopupQuitAd::Awake() {
    PublishedScript::Awake();
    m_appData = &AppData::current();
}

void PopupQuitAd::OnInit() {
    // The parameters, marks and buttons read further down come from these three calls, so they
    // stay first.
    TakeBag();
    InitDicMarks();
    InitButtons();
    m_imgAd.Reset(ad_popup::FindAdImage(*this));
    popup_script::Wire(*this, "BtnCancel", &PopupQuitAd::OnBtnCancel);
    popup_script::Wire(*this, "BtnClose", &PopupQuitAd::OnBtnCancel);
    popup_script::Wire(*this, "BtnQuit", &PopupQuitAd::OnBtnQuit);
    if (engine::Button* link = ad_popup::ImageButton(m_imgAd.Get())) {
        engine::Ref<PopupQuitAd> self(this);
        link->onClick().AddListener([self] {
            if (PopupQuitAd* s = self.Get()) s->OnBtnLink();
        });
    }
    // Both sets of buttons are wired above and one is hidden here; a "Type" other than 1 leaves
    // cancel and quit.
    const bool closeOnly = Params.GetInt("Type") == 1;
    for (const char* name : {"BtnCancel", "BtnQuit"}) {
        if (engine::Button* button = Buttons[name]) button->object().SetActive(!closeOnly);
    }
    if (engine::Button* close = Buttons["BtnClose"]) close->object().SetActive(closeOnly);
    ad_popup::LoadAdImage(m_imgAd, Params.GetString("IMG_URL").value_or(""));
}

void PopupQuitAd::OnBtnCancel() { ClosePopup(ViewComponent.Get()); }

void PopupQuitAd::OnBtnLink() {
    if (HRunnable::Func cb = Params.GetCallback("cb")) cb();
}

void PopupQuitAd::OnBtnQuit() { DeviceHooks::Get()->FinishApp(); }

// Escape acts as cancel for either "Type", even when "BtnCancel" is hidden.
bool PopupQuitAd::OnBtnEscape() {
    OnBtnCancel();
    return false;
}

VESKO_COMPONENT(PopupQuitAd, .Base<HDicObject>()
                                 .Field("ViewComponent", &PopupQuitAd::ViewComponent)
                                 .Method("OnInit", &PopupQuitAd::OnInit)
                                 .Method("OnBtnCancel", &PopupQuitAd::OnBtnCancel)
                                 .Method("OnBtnLink", &PopupQuitAd::OnBtnLink)
                                 .Method("OnBtnQuit", &PopupQuitAd::OnBtnQuit));

}  // namespace vesko
