/*
 * Drives the message box from push to answer. Start runs OnInit, which takes the container's bag,
 * lays the widgets out from it and connects the buttons. Button presses and the back key all end
 * in Answer, which lets one result through to the callback.
 */
#include "framework/ui/PopupAlert.h"

#include "framework/ui/AlertLayout.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/PopupScript.h"
#include "framework/ui/ScrollRectFaster.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void PopupAlert::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupAlert::Start() { OnInit(); }

void PopupAlert::ReadBag() {
    if (!popup_script::TakeBag(*this, m_cb, m_bBagRead)) return;
    // Without the key the flag keeps its present value.
    if (const bool* prevent = Params.TryGet<bool>("PreventClose")) m_bPreventClose = *prevent;
}

void PopupAlert::OnInit() {
    // Cleared so that OnInit takes the bag anew, even if an early back key has read it.
    m_bBagRead = false;
    ReadBag();
    const alert::Layout layout = alert::LayOut(*this, alert::Bag::Read(Params), false);
    m_scrollRect.Reset(layout.scrollRect);
    m_layout.Reset(layout.layout);
    // The handler holds a Ref, not this, and does nothing once the script is gone.
    engine::Ref<PopupAlert> self(this);
    alert::Connect(*this, [self](int a_nCode) {
        if (PopupAlert* alert = self.Get()) alert->Answer(static_cast<ResultCode>(a_nCode));
    });
}

bool PopupAlert::OnBtnEscape() {
    // The back key may come before Start, when "PreventClose" hasn't been read yet.
    ReadBag();
    if (!m_bPreventClose) OnBtnClose();
    return false;
}

void PopupAlert::Answer(ResultCode a_code) {
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_code] {
        ReadBag();
        // A copy: the callback may close this popup (and so this script) itself.
        if (Callback cb = m_cb) cb(a_code, Params);
    });
}

VESKO_COMPONENT(PopupAlert, .Base<HDicObject>()
                                .Field("ViewComponent", &PopupAlert::ViewComponent)
                                .Method("OnInit", &PopupAlert::OnInit)
                                .Method("OnBtnOK", &PopupAlert::OnBtnOK)
                                .Method("OnBtnCancel", &PopupAlert::OnBtnCancel)
                                .Method("OnBtnClose", &PopupAlert::OnBtnClose)
                                .Method("OnBtnVertical", &PopupAlert::OnBtnVertical)
                                .Method("OnBtnEscape", &PopupAlert::OnBtnEscape));

}  // namespace vesko
