/*
 * Indexes the widgets on and below an object by name, hands out the object's own components
 * through cache slots, and switches parts of its subtree. An index is built by its Init call,
 * which does nothing the second time unless forced. Locking stores each control's state in
 * parallel lists that the matching unlock uses up. The scroll passes run later on the main thread
 * and share two lists of scroll views, collected by whichever pass runs first.
 */
#include "framework/ui/widgets/HDicObject.h"

#include <string>

#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HInputFieldExt.h"
#include "framework/ui/widgets/HSelector.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/InlineMessage.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// Gives the key to the widget if it is still free. Losing it is no error: the widget is left out
// under that key, and a line is logged in debug mode alone.
template <class T>
bool Claim(HDicMap<T>& a_map, const std::string& a_strKey, T* a_widget, std::string_view a_strDuplicateLine) {
    if (a_map.TryAdd(a_strKey, a_widget)) return true;
    if (HDicObject::DEBUG_MODE) engine::Log::Info(std::string(a_strDuplicateLine) + a_strKey);
    return false;
}

// Files every component of the kind on and below the root under its key and under its parent's name + "."
// + its key, the first in tree order keeping each key; a_onClaim hears every key a widget took.
template <class T, class KeyOf, class OnClaim>
void Index(const engine::Object& a_root, HDicMap<T>& a_map, std::string_view a_strDuplicateLine,
           KeyOf a_keyOf, OnClaim a_onClaim) {
    // A button "BtnOk" under "Popup" is filed as "BtnOk" and "Popup.BtnOk". A second "BtnOk" under
    // "Footer" loses the short key to the first but still gets "Footer.BtnOk". The two keys are
    // claimed separately, so a widget may hold both, one or neither.
    for (T* widget : a_root.GetComponentsInChildren<T>(true)) {
        const std::string key = a_keyOf(*widget);
        if (Claim(a_map, key, widget, a_strDuplicateLine)) a_onClaim(key, *widget);
        // For a widget on the root itself the parent lies outside the indexed subtree, and its
        // name is used all the same.
        if (const engine::Object* parent = widget->object().parent()) {
            const std::string qualified = parent->name() + "." + key;
            if (Claim(a_map, qualified, widget, a_strDuplicateLine)) a_onClaim(qualified, *widget);
        }
    }
}

// For kinds that keep no second map beside their index: the claims are not listened to.
template <class T, class KeyOf>
void Index(const engine::Object& a_root, HDicMap<T>& a_map, std::string_view a_strDuplicateLine,
           KeyOf a_keyOf) {
    Index(a_root, a_map, a_strDuplicateLine, a_keyOf, [](const std::string&, T&) {});
}

std::string NameOf(const engine::Component& a_c) { return a_c.object().name(); }

// A build of one index: false when it is built already and no rebuild is asked for.
bool Begin(bool& a_bInit, bool a_bInitForce) {
    if (a_bInit && !a_bInitForce) return false;
    a_bInit = true;
    return true;
}

// Disables the controls of the kind in the subtree and remembers what each was before. Entry i of
// the status list belongs to entry i of the lock list, so the two must be filled together, and the
// state must be read before it is overwritten.
template <class T>
void Lock(const engine::Object& a_root, std::optional<std::vector<engine::Ref<T>>>& a_lock,
          std::vector<bool>& a_status) {
    a_lock.emplace();
    a_status.clear();
    for (T* c : a_root.GetComponentsInChildren<T>(true)) {
        a_lock->emplace_back(c);
        a_status.push_back(c->interactable());
        c->SetInteractable(false);
    }
}

// Puts each control that still exists back to its remembered state, so one that was disabled
// before the lock stays disabled. A change made to a control during the lock is overwritten here.
// Without a lock in place nothing is restored, and resetting both lists makes a second unlock do
// nothing.
template <class T>
void Unlock(std::optional<std::vector<engine::Ref<T>>>& a_lock, std::vector<bool>& a_status) {
    if (a_lock)
        for (size_t i = 0; i < a_lock->size() && i < a_status.size(); ++i)
            if (T* c = (*a_lock)[i].Get()) c->SetInteractable(a_status[i]);
    a_lock.reset();
    a_status.clear();
}

}  // namespace

void HDicObject::InitDicMarks(bool a_bInitForce) {
    if (!Begin(m_bInitDicMarks, a_bInitForce)) return;
    DicMarks.Clear();
    // Markers are the one kind here filed by Key() and not by object name. The longer form still
    // starts with the parent's object name, so a marker "AdBannerArea" under "Bottom" is also
    // "Bottom.AdBannerArea".
    Index(object(), DicMarks, "InitDicMarks: HDicMark Name Exist => ",
          [](const HDicMark& m) { return m.Key(); });
}

void HDicObject::InitTexts(bool a_bInitForce) {
    if (!Begin(m_bInitTexts, a_bInitForce)) return;
    Texts.Clear();
    Index(object(), Texts, "InitTexts: Text Name Exist => ", NameOf);
}

void HDicObject::InitButtons(bool a_bInitForce) {
    if (!Begin(m_bInitButtons, a_bInitForce)) return;
    Buttons.Clear();
    Index(object(), Buttons, "InitButtons: Button Name Exist => ", NameOf);
}

void HDicObject::InitInputFields(bool a_bInitForce) {
    if (!Begin(m_bInitInputFields, a_bInitForce)) return;
    InputFields.Clear();
    InputFieldsExt.Clear();
    // The extension is filed under just the keys its field has won, so a key found in both maps
    // leads to the same object. A field without the extension leaves its key out of the second
    // map.
    Index(object(), InputFields, "InitInputFields: InputField Name Exist => ", NameOf,
          [this](const std::string& a_strKey, engine::InputField& a_field) {
              if (HInputFieldExt* ext = a_field.object().GetComponent<HInputFieldExt>())
                  InputFieldsExt.TryAdd(a_strKey, ext);
          });
}

void HDicObject::InitImages(bool a_bInitForce) {
    if (!Begin(m_bInitImages, a_bInitForce)) return;
    Images.Clear();
    Index(object(), Images, "InitImages: Image Name Exist => ", NameOf);
}

void HDicObject::InitToggleButtons(bool a_bInitForce) {
    if (!Begin(m_bInitToggleButtons, a_bInitForce)) return;
    ToggleButtons.Clear();
    Index(object(), ToggleButtons, "InitToggleButtons: ToggleButton Name Exist => ", NameOf);
}

void HDicObject::InitScrollRects(bool a_bInitForce) {
    if (!Begin(m_bInitScrollRects, a_bInitForce)) return;
    ScrollRects.Clear();
    ScrollRectFasters.Clear();
    Index(object(), ScrollRects, "InitScrollRects: ScrollRect Name Exist => ", NameOf);
    // The two kinds have separate maps, so the same key can exist in both; one flag covers them,
    // and they are rebuilt together.
    Index(object(), ScrollRectFasters, "InitScrollRects: ScrollRect Name Exist => ", NameOf);
}

// Builds the five common indexes. Toggle buttons and scroll views are not included and need their
// own Init calls.
void HDicObject::InitDicObject(bool a_bInitForce) {
    InitDicMarks(a_bInitForce);
    InitTexts(a_bInitForce);
    InitButtons(a_bInitForce);
    InitInputFields(a_bInitForce);
    InitImages(a_bInitForce);
}

// Each accessor from here to hPageView passes its own cache slot, and the type of the slot decides
// which component is looked for. A new accessor therefore needs a member of its own.
engine::RectTransform* HDicObject::rectTransform() { return CachedComponent(m_RectTransform); }
engine::Text* HDicObject::text() { return CachedComponent(m_Text); }
engine::Button* HDicObject::button() { return CachedComponent(m_Button); }
engine::InputField* HDicObject::inputField() { return CachedComponent(m_InputField); }
engine::Image* HDicObject::image() { return CachedComponent(m_Image); }
engine::ScrollRect* HDicObject::scrollRect() { return CachedComponent(m_ScrollRect); }
ScrollRectFaster* HDicObject::scrollRectFaster() { return CachedComponent(m_ScrollRectFaster); }
engine::LayoutElement* HDicObject::layoutElement() { return CachedComponent(m_LayoutElement); }
engine::ContentSizeFitter* HDicObject::contentSizeFitter() { return CachedComponent(m_ContentSizeFitter); }
engine::VerticalLayoutGroup* HDicObject::verticalLayoutGroup() {
    return CachedComponent(m_VerticalLayoutGroup);
}
engine::HorizontalLayoutGroup* HDicObject::horizontalLayoutGroup() {
    return CachedComponent(m_HorizontalLayoutGroup);
}
engine::GridLayoutGroup* HDicObject::gridLayoutGroup() { return CachedComponent(m_GridLayoutGroup); }
engine::Animator* HDicObject::animator() { return CachedComponent(m_Animator); }
engine::Slider* HDicObject::slider() { return CachedComponent(m_Slider); }
HAnimation* HDicObject::hAnimation() { return CachedComponent(m_HAnimation); }
engine::NativeKeyboardField* HDicObject::nativeKeyboardField() {
    return CachedComponent(m_nativeKeyboardField);
}
HInputFieldExt* HDicObject::hInputFieldExt() { return CachedComponent(m_HInputFieldExt); }
ToggleButton* HDicObject::toggleButton() { return CachedComponent(m_ToggleButton); }
Gauge* HDicObject::gauge() { return CachedComponent(m_Gauge); }
ToggleButtonSelector* HDicObject::toggleButtonSelector() { return CachedComponent(m_ToggleButtonSelector); }
HColorSelector* HDicObject::hColorSelector() { return CachedComponent(m_HColorSelector); }
HSpriteSelector* HDicObject::hSpriteSelector() { return CachedComponent(m_HSpriteSelector); }
HSelector* HDicObject::hSelector() { return CachedComponent(m_HSelector); }
InlineMessage* HDicObject::inlineMessage() { return CachedComponent(m_InlineMessage); }
HScrollRect* HDicObject::hScrollRect() { return CachedComponent(m_HScrollRect); }
HScrollItem* HDicObject::hScrollItem() { return CachedComponent(m_HScrollItem); }
HPageView* HDicObject::hPageView() { return CachedComponent(m_HPageView); }

void HDicObject::LockButtons() {
    // An earlier lock is undone first. Otherwise the second lock would find the buttons disabled
    // already, record false for them, and the final unlock would leave them disabled. Locking
    // again also takes in buttons added since.
    if (m_lockButtons) UnlockButtons();
    Lock(object(), m_lockButtons, m_lockButtonsOriginStatus);
}

void HDicObject::UnlockButtons() { Unlock(m_lockButtons, m_lockButtonsOriginStatus); }

void HDicObject::LockInputFields() {
    // Undone first for the same reason as with the buttons: the remembered states must be those
    // from before any lock.
    if (m_lockInputFields) UnlockInputFields();
    Lock(object(), m_lockInputFields, m_lockInputFieldsOriginStatus);
}

void HDicObject::UnlockInputFields() { Unlock(m_lockInputFields, m_lockInputFieldsOriginStatus); }

namespace {

// Searches the tree once. The optional tells "not collected yet" from "collected and found none",
// so an empty result is not searched for again. Views added after the collection are not in the
// list while it stands.
template <class S>
void Collect(const engine::Object& a_root, std::optional<std::vector<engine::Ref<S>>>& a_out) {
    if (a_out) return;
    a_out.emplace();
    for (S* s : a_root.GetComponentsInChildren<S>(true)) a_out->emplace_back(s);
}

// Each live scroll view of the list that is active in the hierarchy.
template <class S, class Fn>
void ForEachActive(const std::optional<std::vector<engine::Ref<S>>>& a_scrolls, Fn&& a_fn) {
    if (!a_scrolls) return;
    // Activity is tested at each pass and not at the collection, as a view may have been shown or
    // hidden in between.
    for (const auto& ref : *a_scrolls)
        if (S* scroll = ref.Get(); scroll && scroll->object().activeInHierarchy()) a_fn(*scroll);
}

// Lets a scroll view move just along the axes where its content is larger than itself. Content of
// 300 by 900 in a view of 300 by 600 turns horizontal scrolling off, since equal sizes count as
// fitting, and vertical scrolling on.
template <class S>
void EnableByContentSize(S& a_scroll) {
    // A page view's scroll view moves by pages, whatever its content.
    if (a_scroll.object().template GetComponentInParent<HPageView>()) return;
    engine::RectTransform* content = a_scroll.content();
    engine::RectTransform* own = engine::RectTransform::Of(a_scroll.object());
    // Without both rectangles there is nothing to compare, so the view keeps its settings.
    if (!content || !own) return;
    if (content->rect().width <= own->rect().width) {
        a_scroll.SetHorizontal(false);
        // The position is set as a pair, so the vertical part is read back and written unchanged
        // while the locked axis returns to 0.
        a_scroll.SetNormalizedPosition({0, a_scroll.verticalNormalizedPosition()});
    } else {
        a_scroll.SetHorizontal(true);
    }
    if (content->rect().height <= own->rect().height) {
        a_scroll.SetVertical(false);
        a_scroll.SetNormalizedPosition({a_scroll.horizontalNormalizedPosition(), 0});
    } else {
        // An axis that can scroll keeps its position; the flag alone is written.
        a_scroll.SetVertical(true);
    }
}

}  // namespace

void HDicObject::CollectAutoEnableScrollRects() {
    Collect(object(), m_autoEnableScrollRect);
    Collect(object(), m_autoEnableScrollRectFaster);
}

// The sizes are read when the queued block runs, not at the call, so content filled right after
// the call still counts. A later change of the content needs another call.
void HDicObject::ScrollAutoEnable() {
    RunNextFrameOnMainThread(
        [this] {
            CollectAutoEnableScrollRects();
            ForEachActive(m_autoEnableScrollRect, [](auto& s) { EnableByContentSize(s); });
            ForEachActive(m_autoEnableScrollRectFaster, [](auto& s) { EnableByContentSize(s); });
        },
        1, "none");
}

// Freezes the layout of each active scroll view's content, going through OptimizeLayout so that a
// content object without an optimize item gets one. The false passes on that its components need
// not be reloaded.
void HDicObject::ScrollLayoutOptimize() {
    RunNextFrameOnMainThread(
        [this] {
            CollectAutoEnableScrollRects();
            auto freeze = [](auto& s) {
                if (engine::RectTransform* content = s.content()) OptimizeLayout(&content->object(), false);
            };
            ForEachActive(m_autoEnableScrollRect, freeze);
            ForEachActive(m_autoEnableScrollRectFaster, freeze);
        },
        1, "none");
}

// The counterpart of ScrollLayoutOptimize over the same two lists. Activity is judged anew when it
// runs, so a view hidden by then is passed over and keeps its state.
void HDicObject::ScrollLayoutRestore() {
    RunNextFrameOnMainThread(
        [this] {
            CollectAutoEnableScrollRects();
            auto unfreeze = [](auto& s) {
                if (engine::RectTransform* content = s.content()) RestoreLayout(&content->object());
            };
            ForEachActive(m_autoEnableScrollRect, unfreeze);
            ForEachActive(m_autoEnableScrollRectFaster, unfreeze);
        },
        1, "none");
}

void HDicObject::OptimizeLayout(engine::Object* a_objLayout, bool a_bReloadComponets) {
    if (!a_objLayout) return;
    HLayoutOptimizeItem* item = a_objLayout->GetComponent<HLayoutOptimizeItem>();
    // The item is added on first use and found again by later calls, so it is there for
    // RestoreLayout.
    if (!item) item = a_objLayout->AddComponent<HLayoutOptimizeItem>();
    item->Optimize(a_bReloadComponets);
}

void HDicObject::RestoreLayout(engine::Object* a_objLayout) {
    if (!a_objLayout) return;
    // Adds no item, unlike OptimizeLayout: an object without one has no layout state to put back.
    if (HLayoutOptimizeItem* item = a_objLayout->GetComponent<HLayoutOptimizeItem>()) item->Restore();
}

VESKO_COMPONENT(HDicObject, .Base<HLayoutOptimizeItem>()
                                .Method("InitDicMarks", &HDicObject::InitDicMarks)
                                .Method("InitTexts", &HDicObject::InitTexts)
                                .Method("InitButtons", &HDicObject::InitButtons)
                                .Method("InitInputFields", &HDicObject::InitInputFields)
                                .Method("InitImages", &HDicObject::InitImages)
                                .Method("InitToggleButtons", &HDicObject::InitToggleButtons)
                                .Method("InitScrollRects", &HDicObject::InitScrollRects)
                                .Method("InitDicObject", &HDicObject::InitDicObject)
                                .Method("LockButtons", &HDicObject::LockButtons)
                                .Method("UnlockButtons", &HDicObject::UnlockButtons)
                                .Method("LockInputFields", &HDicObject::LockInputFields)
                                .Method("UnlockInputFields", &HDicObject::UnlockInputFields)
                                .Method("LockObjects", &HDicObject::LockObjects)
                                .Method("UnlockObjects", &HDicObject::UnlockObjects)
                                .Method("ScrollAutoEnable", &HDicObject::ScrollAutoEnable)
                                .Method("ScrollLayoutOptimize", &HDicObject::ScrollLayoutOptimize)
                                .Method("ScrollLayoutRestore", &HDicObject::ScrollLayoutRestore));

}  // namespace vesko
