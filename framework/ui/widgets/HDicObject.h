#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/lists/HLayoutOptimizeItem.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Animator;
class Button;
class ContentSizeFitter;
class GridLayoutGroup;
class HorizontalLayoutGroup;
class Image;
class InputField;
class LayoutElement;
class NativeKeyboardField;
class RectTransform;
class Slider;
class ScrollRect;
class Text;
class VerticalLayoutGroup;
}  // namespace engine

class Gauge;
class HAnimation;
class HColorSelector;
class HDicMark;
class HInputFieldExt;
class HPageView;
class HScrollItem;
class HScrollRect;
class HSelector;
class HSpriteSelector;
class InlineMessage;
class ScrollRectFaster;
class ToggleButton;
class ToggleButtonSelector;

// Widgets of one kind by key. A key that is missing, or whose widget has been destroyed since, answers none.
template <class T>
class HDicMap {
public:
    T* operator[](std::string_view a_strKey) const {
        auto it = m_map.find(a_strKey);
        return it == m_map.end() ? nullptr : it->second.Get();
    }
    bool ContainsKey(std::string_view a_strKey) const { return m_map.find(a_strKey) != m_map.end(); }
    // False, leaving the entry as it is, when the key is taken.
    bool TryAdd(const std::string& a_strKey, T* a_widget) {
        return m_map.try_emplace(a_strKey, engine::Ref<T>(a_widget)).second;
    }
    size_t Count() const { return m_map.size(); }
    void Clear() { m_map.clear(); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(m_map.size());
        for (const auto& [k, v] : m_map) keys.push_back(k);
        return keys;
    }

private:
    std::map<std::string, engine::Ref<T>, std::less<>> m_map;
};

// The base of every screen, popup and row script: it indexes the widgets below it by name once, so that a
// script reaches them as Texts["TextTitle"] or Buttons["BtnBack"] without searching the tree again. Each
// widget is entered under its object's name and under its parent's name + "." + that name; the first widget
// in tree order keeps a key. Markers use their MarkName when it is set. An index is built by its first call
// and stays as it is until a forced call; nothing is indexed by itself.
//
// It also caches single-component look-ups, locks every button or input field while a request runs,
// switches scrolling on or off by content size and freezes the layouts of scroll contents.
class HDicObject : public HLayoutOptimizeItem {
public:
    // Duplicate keys are logged while it is set.
    static inline std::atomic<bool> DEBUG_MODE{false};

    HDicMap<HDicMark> DicMarks;
    HDicMap<engine::Text> Texts;
    HDicMap<engine::Button> Buttons;
    HDicMap<engine::InputField> InputFields;
    // The HInputFieldExt on an indexed input field, under the field's keys.
    HDicMap<HInputFieldExt> InputFieldsExt;
    HDicMap<engine::Image> Images;
    HDicMap<ToggleButton> ToggleButtons;
    // Plain scroll views, apart from the faster ones.
    HDicMap<engine::ScrollRect> ScrollRects;
    HDicMap<ScrollRectFaster> ScrollRectFasters;

    HDicObject() = default;
    // A clone builds its own indexes and caches.
    HDicObject(const HDicObject& a_other) : HLayoutOptimizeItem(a_other) {}

    void InitDicMarks(bool a_bInitForce = false);
    void InitTexts(bool a_bInitForce = false);
    void InitButtons(bool a_bInitForce = false);
    void InitInputFields(bool a_bInitForce = false);
    void InitImages(bool a_bInitForce = false);
    void InitToggleButtons(bool a_bInitForce = false);
    void InitScrollRects(bool a_bInitForce = false);
    // Markers, texts, buttons, input fields and images, in this order.
    void InitDicObject(bool a_bInitForce = false);

    // The component of the kind on the object, else the first one below it (inactive ones included), else
    // none. A found component is kept until it is destroyed; none is not kept.
    engine::RectTransform* rectTransform();
    engine::Text* text();
    engine::Button* button();
    engine::InputField* inputField();
    engine::Image* image();
    engine::ScrollRect* scrollRect();
    ScrollRectFaster* scrollRectFaster();
    engine::LayoutElement* layoutElement();
    engine::ContentSizeFitter* contentSizeFitter();
    engine::VerticalLayoutGroup* verticalLayoutGroup();
    engine::HorizontalLayoutGroup* horizontalLayoutGroup();
    engine::GridLayoutGroup* gridLayoutGroup();
    engine::Animator* animator();
    engine::Slider* slider();
    HAnimation* hAnimation();
    engine::NativeKeyboardField* nativeKeyboardField();
    HInputFieldExt* hInputFieldExt();
    ToggleButton* toggleButton();
    Gauge* gauge();
    ToggleButtonSelector* toggleButtonSelector();
    HColorSelector* hColorSelector();
    HSpriteSelector* hSpriteSelector();
    HSelector* hSelector();
    InlineMessage* inlineMessage();
    HScrollRect* hScrollRect();
    HScrollItem* hScrollItem();
    HPageView* hPageView();

    // Makes every button on and below the object non-interactable until UnlockButtons gives each its own
    // flag back; a second lock first undoes the first.
    void LockButtons();
    void UnlockButtons();
    bool IsButtonsLock() const { return m_lockButtons.has_value(); }
    void LockInputFields();
    void UnlockInputFields();
    bool IsInputfieldsLock() const { return m_lockInputFields.has_value(); }
    // Kept for the screens that call them around their requests; they lock nothing.
    void LockObjects() {}
    void UnlockObjects() {}

    // At the dispatcher's second pass, unless this object is destroyed by then: each scroll view below that
    // is active, and not a page view's, scrolls only along the axes its content overflows.
    void ScrollAutoEnable();
    // At the second pass: freezes, or unfreezes, the content layout of each active scroll view below.
    void ScrollLayoutOptimize();
    void ScrollLayoutRestore();

    // The object's layout freeze, through its HLayoutOptimizeItem (a script deriving from it counts), which
    // is added when it has none.
    static void OptimizeLayout(engine::Object* a_objLayout, bool a_bReloadComponets = false);
    static void RestoreLayout(engine::Object* a_objLayout);

protected:
    // The cached look-up behind the accessors, for scripts that cache other kinds.
    template <class T>
    T* CachedComponent(engine::Ref<T>& a_cache) {
        if (T* cached = a_cache.Get(); cached && !cached->IsDestroyed()) return cached;
        T* found = object().GetComponentInChildren<T>(true);
        a_cache.Reset(found);
        return found;
    }

private:
    // Collected once, at the first scroll operation.
    void CollectAutoEnableScrollRects();

    engine::Ref<engine::RectTransform> m_RectTransform;
    engine::Ref<engine::Text> m_Text;
    engine::Ref<engine::Button> m_Button;
    engine::Ref<engine::InputField> m_InputField;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    engine::Ref<ScrollRectFaster> m_ScrollRectFaster;
    engine::Ref<engine::LayoutElement> m_LayoutElement;
    engine::Ref<engine::ContentSizeFitter> m_ContentSizeFitter;
    engine::Ref<engine::VerticalLayoutGroup> m_VerticalLayoutGroup;
    engine::Ref<engine::HorizontalLayoutGroup> m_HorizontalLayoutGroup;
    engine::Ref<engine::GridLayoutGroup> m_GridLayoutGroup;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<HAnimation> m_HAnimation;
    engine::Ref<engine::NativeKeyboardField> m_nativeKeyboardField;
    engine::Ref<HInputFieldExt> m_HInputFieldExt;
    engine::Ref<ToggleButton> m_ToggleButton;
    engine::Ref<Gauge> m_Gauge;
    engine::Ref<ToggleButtonSelector> m_ToggleButtonSelector;
    engine::Ref<HColorSelector> m_HColorSelector;
    engine::Ref<HSpriteSelector> m_HSpriteSelector;
    engine::Ref<HSelector> m_HSelector;
    engine::Ref<InlineMessage> m_InlineMessage;
    engine::Ref<HScrollRect> m_HScrollRect;
    engine::Ref<HScrollItem> m_HScrollItem;
    engine::Ref<HPageView> m_HPageView;

    bool m_bInitDicMarks = false;
    bool m_bInitTexts = false;
    bool m_bInitButtons = false;
    std::optional<std::vector<engine::Ref<engine::Button>>> m_lockButtons;
    std::vector<bool> m_lockButtonsOriginStatus;
    bool m_bInitInputFields = false;
    std::optional<std::vector<engine::Ref<engine::InputField>>> m_lockInputFields;
    std::vector<bool> m_lockInputFieldsOriginStatus;
    bool m_bInitImages = false;
    bool m_bInitToggleButtons = false;
    bool m_bInitScrollRects = false;
    std::optional<std::vector<engine::Ref<engine::ScrollRect>>> m_autoEnableScrollRect;
    std::optional<std::vector<engine::Ref<ScrollRectFaster>>> m_autoEnableScrollRectFaster;
};

}  // namespace vesko
