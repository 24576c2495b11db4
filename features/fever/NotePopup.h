#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupBag.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/ScreenScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

// What the diary's note popups (symptoms, daily note, hospital visit) share: the bag ("DataItem",
// "Callback"), the note time, the read and input modes with the memo kept while changing, the pickers with
// the future-time rule, and the awaited save and delete. A write that fails shows "COMMON_ERROR_ALERT_ERROR"
// and keeps the popup open without an answer, so a note the parent believes saved is never gone unseen.
// Self provides InitView(), UpdateView() and InputEnable(bool).
template <class Self>
class NotePopup : public PublishedScript<Self, ScreenScript<HPopup>> {
public:
    using Callback = HRunnable::FuncT<HParams>;
    using Base = PublishedScript<Self, ScreenScript<HPopup>>;

    // The back key closes the popup without an answer, as its close button does.
    bool OnBtnEscape() override {
        OnBtnClose();
        return false;
    }
    // The size of "Layout" is kept as the template gives it, before any fitter changes it.
    void Awake() override {
        Base::Awake();
        if (engine::Object* layout = this->object().Find("Canvas/Body/Layout"))
            if (auto* rt = layout->template GetComponent<engine::RectTransform>()) {
                m_vtLayoutOriginSize = rt->sizeDelta();
                m_bLayoutKept = true;
            }
    }

    void OnBtnClose() { ClosePopup(this->ViewComponent.Get()); }
    void OnBtnModify() {
        m_strMemoOrigin = Memo();
        self().InputEnable(true);
    }
    void OnBtnCancel() {
        if (!m_dataCur) {
            OnBtnClose();
            return;
        }
        SetMemo(m_strMemoOrigin);
        self().InputEnable(false);
    }
    void OnBtnTrash() {
        Navigation* nav = Navigation::current();
        if (!nav || !m_dataCur) return;
        const engine::Ref<Self> ref(&self());
        nav->PushPopupAlert(
            Text("really_delete"),
            [ref](typename PopupAlert::ResultCode a_code, const HParams&) {
                Self* s = ref.Get();
                if (s && a_code == PopupAlert::ResultCode::OK) engine::Spawn(s->DeleteAsync());
            },
            Text("warning"), Text("BTN_YES"), Text("BTN_NO"));
    }

    HKeyValueDataNode::Ptr m_dataCur;
    DateTime m_dateInputDateTime;
    bool m_bInputEnable = true;
    std::string m_strMemoOrigin;

protected:
    NotePopup() = default;
    NotePopup(const NotePopup& a_other) : Base(a_other) {}

    Self& self() { return static_cast<Self&>(*this); }
    static std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

    // Bag, index and the common buttons; the note time is now.
    void SetUp(const char* a_szWho) {
        this->TakeBag();
        this->InitDicObject();
        if (const Callback* cb = popup_bag::Read<Callback>(this->Params, "Callback", a_szWho)) m_cb = *cb;
        if (const HKeyValueDataNode::Ptr* item =
                popup_bag::Read<HKeyValueDataNode::Ptr>(this->Params, "DataItem", a_szWho))
            m_dataCur = *item;
        m_dateInputDateTime = HTime::Now();
        Bind("BtnClose", &Self::OnBtnClose);
        Bind("BtnOK", &Self::OnBtnClose);
        Bind("BtnModify", &Self::OnBtnModify);
        Bind("BtnCancel", &Self::OnBtnCancel);
        Bind("BtnSave", &Self::OnBtnSave);
        Bind("BtnTrash", &Self::OnBtnTrash);
    }

    // The named button calls the member while this popup exists.
    template <class Fn>
    void Bind(const char* a_szButton, Fn a_fn) {
        engine::Button* button = this->Buttons[a_szButton];
        if (!button) return;
        const engine::Ref<Self> ref(&self());
        button->onClick().AddListener([ref, a_fn] {
            if (Self* s = ref.Get()) (s->*a_fn)();
        });
    }

    // The buttons of a new note, or those of an existing one in a mode.
    void ShowModeButtons(bool a_bEnabled) {
        if (!m_dataCur) {
            for (const char* name : {"BtnTrash", "BtnModify", "BtnOK", "BtnCancel"}) SetActive(name, false);
            SetActive("BtnSave", true);
            return;
        }
        SetActive("BtnTrash", true);
        SetActive("BtnModify", !a_bEnabled);
        SetActive("BtnOK", !a_bEnabled);
        SetActive("BtnCancel", a_bEnabled);
        SetActive("BtnSave", a_bEnabled);
    }

    void SetActive(const char* a_szName, bool a_bActive) {
        if (engine::Object* o = Find(a_szName)) o->SetActive(a_bActive);
    }
    bool IsActive(const char* a_szName) {
        engine::Object* o = Find(a_szName);
        return o && o->activeSelf();
    }
    void SetText(const char* a_szName, const std::string& a_strText) {
        if (engine::Text* t = this->Texts[a_szName]) t->SetText(a_strText);
    }
    std::string TextOf(const char* a_szName) {
        engine::Text* t = this->Texts[a_szName];
        return t ? t->text() : "";
    }
    void SetInteractable(const char* a_szName, bool a_bOn) {
        if (engine::Button* b = this->Buttons[a_szName]) b->SetInteractable(a_bOn);
        if (engine::InputField* f = this->InputFields[a_szName]) f->SetInteractable(a_bOn);
    }
    // The colour of enabled texts, white when not.
    void Colour(const char* a_szName, bool a_bEnabled) {
        const engine::Color colour = a_bEnabled ? Colors::GetColor("darkTxtGray") : engine::Color::White();
        if (engine::Text* t = this->Texts[a_szName]) t->SetColor(colour);
        if (engine::InputField* f = this->InputFields[a_szName])
            if (engine::Text* t = f->textComponent()) t->SetColor(colour);
    }
    std::string Memo() {
        engine::InputField* f = this->InputFields["InputFieldMemo"];
        return f ? f->text() : "";
    }
    void SetMemo(const std::string& a_strMemo) {
        if (engine::InputField* f = this->InputFields["InputFieldMemo"]) f->SetText(a_strMemo);
    }
    // The height of "Layout": its initial one less the amount.
    void SetLayoutHeight(float a_fLess) {
        engine::Object* layout = Find("Layout");
        engine::RectTransform* rt = layout ? layout->template GetComponent<engine::RectTransform>() : nullptr;
        if (!rt) return;
        if (!m_bLayoutKept) {
            m_vtLayoutOriginSize = rt->sizeDelta();
            m_bLayoutKept = true;
        }
        rt->SetSizeDelta({m_vtLayoutOriginSize.x, m_vtLayoutOriginSize.y - a_fLess});
    }
    void KeepLayoutSize() { SetLayoutHeight(0); }

    static void Alert(const char* a_szKey) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Text(a_szKey), {}, "", Text("BTN_OK"));
    }

    // A date or time picker on the value; an OK answer later than now is refused with "over_time" when
    // a_bRefuseFuture, and otherwise handed to a_take.
    void Pick(bool a_bTime, DateTime a_dtValue, bool a_bRefuseFuture,
              std::function<void(Self&, DateTime)> a_take) {
        Navigation* nav = Navigation::current();
        if (!nav) return;
        const engine::Ref<Self> ref(&self());
        nav->PushPopupDatePicker(
            a_dtValue,
            [ref, a_bRefuseFuture, a_take](typename PopupDatePicker::ResultCode a_code, DateTime a_picked) {
                Self* s = ref.Get();
                if (!s || a_code != PopupDatePicker::ResultCode::OK) return;
                if (a_bRefuseFuture && a_picked > HTime::Now()) {
                    Alert("over_time");
                    return;
                }
                a_take(*s, a_picked);
                s->UpdateView();
            },
            a_bTime ? PopupDatePicker::PickerType::TIME : PopupDatePicker::PickerType::DATE, "OK", "Cancel",
            "", true);
    }

    // Stores the record; true once it is stored and this popup still exists, which then keeps it as its
    // note. A failed write is shown and the popup stays open, with no answer and a new record not taken as
    // the popup's note.
    engine::Task<bool> WriteAsync(HKeyValueDataNode::Ptr a_record) {
        const engine::Ref<Self> ref(&self());
        m_bBusy = true;
        const bool ok = co_await AppData::current().dbFever->UpdateMDDataItemAsync(a_record);
        Self* s = ref.Get();
        if (!s) co_return false;
        s->m_bBusy = false;
        if (!ok) {
            Alert("COMMON_ERROR_ALERT_ERROR");
            co_return false;
        }
        s->m_dataCur = a_record;
        co_return true;
    }
    // The answer of a save.
    void Saved() { Answer(HParams::Create().SetBool("UPDATED", true)); }
    engine::Task<void> DeleteAsync() {
        const engine::Ref<Self> ref(&self());
        if (m_bBusy || !m_dataCur) co_return;
        m_bBusy = true;
        const bool ok = co_await AppData::current().dbFever->DeleteMDDataItemAsync(m_dataCur);
        Self* s = ref.Get();
        if (!s) co_return;
        s->m_bBusy = false;
        if (!ok) {
            Alert("COMMON_ERROR_ALERT_ERROR");
            co_return;
        }
        s->Answer(HParams::Create().SetBool("UPDATED", true).SetBool("DELETED", true));
    }
    void Answer(HParams a_result) {
        popup_script::AnswerOnce(self(), m_bAnswered, [this, &a_result] {
            if (m_cb) m_cb(std::move(a_result));
        });
    }

    // Only one write at a time: a second press while one runs does nothing.
    bool m_bBusy = false;

private:
    engine::Object* Find(const char* a_szName) {
        if (engine::Text* t = this->Texts[a_szName]) return &t->object();
        if (engine::Button* b = this->Buttons[a_szName]) return &b->object();
        if (engine::InputField* f = this->InputFields[a_szName]) return &f->object();
        if (HDicMark* m = this->DicMarks[a_szName]) return &m->object();
        return nullptr;
    }

    Callback m_cb;
    bool m_bAnswered = false;
    bool m_bLayoutKept = false;
    engine::Vec2 m_vtLayoutOriginSize;
};

}  // namespace vesko
