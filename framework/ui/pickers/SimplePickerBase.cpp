/*
 * Carries a picker from creation to its single answer. Awake installs the back key, Start hands
 * over to the picker's own OnInit, and InitCommon reads the bag, fills the texts and stores the
 * choices for which AddRow makes rows. The results go out through Answer, which calls the callback
 * that ReadBag took from the bag; m_bInit tells it whether that reading has been done.
 */
#include "framework/ui/pickers/SimplePickerBase.h"

#include <string>

#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// Empty text deactivates the whole object, not just its words, so it has to be activated again
// before a later text can show.
void ShowText(engine::Text* a_text, const std::string& a_str) {
    if (!a_text) return;
    a_text->SetText(a_str);
    a_text->object().SetActive(!a_str.empty());
}

}  // namespace

template <class Self>
void SimplePickerBase<Self>::Awake() {
    HDicObject::Awake();
    popup_script::InstallBackKey(*this);
}

template <class Self>
void SimplePickerBase<Self>::Start() {
    static_cast<Self*>(this)->OnInit();
}

template <class Self>
void SimplePickerBase<Self>::ReadBag() {
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    const Callback* cb = popup_bag::Read<Callback>(Params, "Callback", Self::kWho);
    // A callback that is missing or of another type leaves m_cb empty, and Answer then has nothing
    // to call.
    m_cb = cb ? *cb : Callback();
}

template <class Self>
void SimplePickerBase<Self>::InitCommon() {
    m_bInit = true;
    ReadBag();
    InitDicObject();
    auto marked = [this](const char* a_szName) -> HDicMark* {
        HDicMark* mark = DicMarks[a_szName];
        if (!mark)
            engine::Log::Warning(std::string(Self::kWho) + ": the template has no \"" + a_szName +
                                 "\" marker");
        return mark;
    };
    HDicMark* title = marked("TextTitle");
    HDicMark* contents = marked("TextContents");
    HDicMark* list = marked("LayoutList");
    // A missing marker leaves a null reference, which ShowText and AddRow each check for.
    m_textTitle.Reset(title ? title->text() : nullptr);
    m_textContents.Reset(contents ? contents->text() : nullptr);
    m_transLayoutList.Reset(list ? list->rectTransform() : nullptr);
    ShowText(m_textTitle.Get(), Params.GetString("Title").value_or(""));
    ShowText(m_textContents.Get(), Params.GetString("Contents").value_or(""));
    popup_script::Wire(*this, "BtnClose", &SimplePickerBase::OnBtnClose);

    const Items* items = popup_bag::Read<Items>(Params, "ListItems", Self::kWho);
    m_listItems = items ? *items : Items();
}

template <class Self>
engine::Object* SimplePickerBase<Self>::AddRow() {
    engine::RectTransform* list = m_transLayoutList.Get();
    if (!_PickerObj || !list) return nullptr;
    engine::Object* row = engine::Object::Instantiate(*_PickerObj, &list->object());
    row->SetLocalScale({1, 1, 1});
    // Activated explicitly, so that the row shows even when the template itself is kept inactive.
    row->SetActive(true);
    return row;
}

template <class Self>
void SimplePickerBase<Self>::Answer(ResultCode a_code, std::optional<PopupPickerItem> a_item) {
    // a_item is captured by reference, so AnswerOnce has to run the lambda before Answer returns.
    popup_script::AnswerOnce(*this, m_bAnswered, [this, a_code, &a_item] {
        // The back key may come before the first frame has read the bag.
        if (!m_bInit) ReadBag();
        if (Callback cb = m_cb) cb(a_code, std::move(a_item), Params);
    });
}

// The member bodies live in this source file, so a further picker type needs its own instantiation
// here to link.
template class SimplePickerBase<PopupSimplePicker>;
template class SimplePickerBase<PopupSimplePicker2>;

}  // namespace vesko
