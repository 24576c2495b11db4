/*
 * Takes a message box from its bag to its one answer. OnInit reads the bag, has the template laid
 * out and connects the buttons, whose clicks return as numbers to Answer and go on to the
 * callback.
 */
#include "framework/ui/popups/AlertScript.h"

#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/popups/AlertLayout.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

template <class Self>
void AlertScript<Self>::ReadBag() {
    if (popup_script::TakeBag(*this, m_cb, m_bBagRead)) OnBagTaken();
}

template <class Self>
void AlertScript<Self>::OnInit() {
    m_bBagRead = false;
    ReadBag();
    const alert::Layout layout = alert::LayOut(*this, alert::Bag::Read(Params), Self::kSecondAlert);
    m_scrollRect.Reset(layout.scrollRect);
    m_layout.Reset(layout.layout);
    // The listeners hold a reference that can be checked, not a bare this, so a click after the
    // script is gone is dropped.
    engine::Ref<AlertScript> self(this);
    alert::Connect(*this, [self](int a_nCode) {
        if (AlertScript* alert = self.Get()) alert->Answer(static_cast<ResultCode>(a_nCode));
    });
}

template <class Self>
void AlertScript<Self>::Answer(ResultCode a_code) {
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_code] {
        // An answer may precede OnInit, and m_cb would still be empty without this.
        ReadBag();
        // A copy: the callback may close this popup (and so this script) itself.
        if (Callback cb = m_cb) cb(a_code, Params);
    });
}

template class AlertScript<PopupAlert>;
template class AlertScript<PopupAlert2>;

}  // namespace vesko
