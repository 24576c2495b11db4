/*
 * Runs the second alert along the same path as the first: take the bag, lay out, connect the
 * buttons, answer once. It passes true to alert::LayOut where PopupAlert passes false, and it
 * reads no "PreventClose".
 */
#include "framework/ui/PopupAlert2.h"

#include "framework/ui/AlertLayout.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/PopupScript.h"
#include "framework/ui/ScrollRectFaster.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void PopupAlert2::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

void PopupAlert2::Start() { OnInit(); }

void PopupAlert2::ReadBag() { popup_script::TakeBag(*this, m_cb, m_bBagRead); }

void PopupAlert2::OnInit() {
    m_bBagRead = false;
    ReadBag();
    const alert::Layout layout = alert::LayOut(*this, alert::Bag::Read(Params), true);
    m_scrollRect.Reset(layout.scrollRect);
    m_layout.Reset(layout.layout);
    engine::Ref<PopupAlert2> self(this);
    alert::Connect(*this, [self](int a_nCode) {
        // The code is cast straight to ResultCode, so the numbers alert::Connect sends must match
        // the enum: 3 arrives as BtnV01.
        if (PopupAlert2* alert = self.Get()) alert->Answer(static_cast<ResultCode>(a_nCode));
    });
}

bool PopupAlert2::OnBtnEscape() {
    // Needs no ReadBag first, as Answer reads the bag before it calls back.
    OnBtnClose();
    return false;
}

void PopupAlert2::Answer(ResultCode a_code) {
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_code] {
        ReadBag();
        // Calls through a local copy, which outlives a callback that closes this popup; an empty
        // callback is skipped.
        if (Callback cb = m_cb) cb(a_code, Params);
    });
}

VESKO_COMPONENT(PopupAlert2, .Base<HDicObject>()
                                 .Field("ViewComponent", &PopupAlert2::ViewComponent)
                                 .Method("OnInit", &PopupAlert2::OnInit)
                                 .Method("OnBtnOK", &PopupAlert2::OnBtnOK)
                                 .Method("OnBtnCancel", &PopupAlert2::OnBtnCancel)
                                 .Method("OnBtnClose", &PopupAlert2::OnBtnClose)
                                 .Method("OnBtnVertical", &PopupAlert2::OnBtnVertical)
                                 .Method("OnBtnEscape", &PopupAlert2::OnBtnEscape));

}  // namespace vesko
