/*
 * Turns an alert's loosely typed bag into a filled template with working buttons. Bag::Read
 * converts the keys to plain values, LayOut shows, hides and fills the widgets from those values,
 * and Connect gives the buttons one shared answer function with a code each. LayOut builds the
 * name index that Connect's lookups also use, so it has to run first. A named widget that the
 * template lacks is logged and skipped, and the rest of the layout goes on.
 */
#include "framework/ui/popups/AlertLayout.h"

#include <string>

#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HDicObject.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko::alert {

namespace {

// Goes with the template names BtnV01 to BtnV05 and with as many ResultCode values. The names are
// built as "BtnV0" plus one digit, so the scheme holds up to nine buttons.
constexpr int kStackedButtons = 5;

std::string Text(const HParams& a_params, std::string_view a_strKey) {
    return a_params.GetString(a_strKey).value_or("");
}

// A value stored as another type counts as missing and gives the default, which is why Integer and
// Float below try a second type first.
template <class T>
T Value(const HParams& a_params, std::string_view a_strKey, T a_default = T{}) {
    if (const T* v = a_params.TryGet<T>(a_strKey)) return *v;
    return a_default;
}

// Takes a key given as the engine's enum or as a plain int; a lookup as int alone would miss the
// enum.
int Integer(const HParams& a_params, std::string_view a_strKey) {
    if (const auto* anchor = a_params.TryGet<engine::TextAnchor>(a_strKey)) return static_cast<int>(*anchor);
    return Value<int>(a_params, a_strKey);
}

// A literal such as 1.5 is a double in C++, so that type is tried before float.
float Float(const HParams& a_params, std::string_view a_strKey) {
    if (const double* d = a_params.TryGet<double>(a_strKey)) return static_cast<float>(*d);
    return Value<float>(a_params, a_strKey);
}

// Accepts null, so the result of a lookup can be passed straight in.
void SetActive(engine::Component* a_c, bool a_bActive) {
    if (a_c) a_c->object().SetActive(a_bActive);
}

// Named children the template must carry; a missing one is logged (a fault of the template) and skipped.
struct Children {
    HDicObject& script;
    HDicMark* Mark(const char* a_szName) const { return Found(script.DicMarks[a_szName], a_szName); }
    engine::Text* Text(const char* a_szName) const { return Found(script.Texts[a_szName], a_szName); }
    engine::Button* Button(const std::string& a_strName) const {
        return Found(script.Buttons[a_strName], a_strName.c_str());
    }
    // Only logs: null is passed on, so callers must test the result or hand it to SetActive.
    template <class T>
    T* Found(T* a_found, const char* a_szName) const {
        if (!a_found)
            engine::Log::Warning("alert template \"" + script.object().name() + "\" has no \"" + a_szName +
                                 "\"");
        return a_found;
    }
};

}  // namespace

// The two ButtonType enums are distinct types, because each alert instantiates AlertScript
// separately, so each needs its own typed lookup. A plain number comes last: an int 1 fails both
// enum lookups and then equals Vertical, while a missing key reads 0 and gives the row.
bool IsVertical(const HParams& a_params) {
    if (const auto* t = a_params.TryGet<PopupAlert::ButtonType>("ButtonType"))
        return *t == PopupAlert::ButtonType::Vertical;
    if (const auto* t = a_params.TryGet<PopupAlert2::ButtonType>("ButtonType"))
        return *t == PopupAlert2::ButtonType::Vertical;
    return Value<int>(a_params, "ButtonType") == static_cast<int>(PopupAlert::ButtonType::Vertical);
}

Bag Bag::Read(const HParams& a_params) {
    Bag b;
    b.title = Text(a_params, "Title");
    b.message = Text(a_params, "Message");
    b.posBtnText = Text(a_params, "PosBtnText");
    b.negBtnText = Text(a_params, "NegBtnText");
    b.useClose = Value<bool>(a_params, "UseClose");
    b.textAlignment = Integer(a_params, "TextAlignment");
    b.isScrollAlert = Value<bool>(a_params, "IsScrollAlert");
    b.vertical = IsVertical(a_params);
    b.vButtons = Value<std::vector<std::string>>(a_params, "VButtons");
    b.vButtonColors = Value<std::vector<engine::Color>>(a_params, "VButtonColors");
    b.vButtonTextColors = Value<std::vector<engine::Color>>(a_params, "VButtonTextColors");
    b.lineSpacingMessage = Float(a_params, "LineSpacingMessage");
    b.iconIndex = Integer(a_params, "IconIndex");
    b.iconSetNativeSize = Value<bool>(a_params, "IconSetNativeSize");
    return b;
}

Layout LayOut(HDicObject& a_script, const Bag& a_bag, bool a_bSecondAlert) {
    // Must come before the lookups below, which search the index it builds.
    a_script.InitDicObject();
    const Children c{a_script};
    Layout out;
    HDicMark* scrollMark = c.Mark("ScrollRect");
    out.scrollRect = scrollMark ? scrollMark->scrollRectFaster() : nullptr;
    HDicMark* layoutMark = c.Mark("Layout");
    out.layout = layoutMark ? layoutMark->rectTransform() : nullptr;

    SetActive(c.Mark("TitleArea"), !a_bag.title.empty());
    // Cancel is only ever hidden here; with a text it keeps the state the template gave it.
    if (a_bag.negBtnText.empty()) SetActive(c.Button("BtnCancel"), false);

    // Titles and messages may be the server's own words: shown as typed.
    if (engine::Text* t = c.Text("TextTitle")) t->SetPlainText(a_bag.title);
    if (engine::Text* t = c.Text("TextOK")) t->SetText(a_bag.posBtnText);
    if (engine::Text* t = c.Text("TextCancel")) t->SetText(a_bag.negBtnText);
    engine::Text* message = c.Text("TextMessage");
    // A number outside the enum keeps the template's alignment. A missing key reads 0, which is in
    // range, so the alignment numbered 0 is then applied.
    if (message && a_bag.textAlignment >= 0 &&
        a_bag.textAlignment <= static_cast<int>(engine::TextAnchor::LowerRight))
        message->SetAlignment(static_cast<engine::TextAnchor>(a_bag.textAlignment));

    // The fitter sizes the box to its content. A scrolling alert turns it off, so that a long
    // message scrolls inside the box instead of stretching it.
    engine::ContentSizeFitter* fitter =
        out.layout ? out.layout->object().GetComponent<engine::ContentSizeFitter>() : nullptr;
    // The scroll view and the plain message replace each other: one is shown, the other hidden,
    // and only the shown one receives the text.
    SetActive(out.scrollRect, a_bag.isScrollAlert);
    if (fitter) fitter->SetEnabled(!a_bag.isScrollAlert);
    SetActive(message, !a_bag.isScrollAlert);
    if (a_bag.isScrollAlert) {
        if (engine::Text* t = c.Text("TextScrollMessage")) t->SetPlainText(a_bag.message);
    } else if (message) {
        message->SetPlainText(a_bag.message);
    }

    if (a_bSecondAlert) {
        if (message) message->SetLineSpacing(a_bag.lineSpacingMessage);
        HDicMark* icon = c.Mark("ImgIcon");
        HSpriteSelector* selector = icon ? icon->hSpriteSelector() : nullptr;
        // An index without a picture (a missing key reads 0, and the selector may hold none) would leave an
        // empty slot above the title: no picture, no slot.
        if (icon && a_bag.iconIndex >= 0 && (!selector || selector->SpriteAt(a_bag.iconIndex))) {
            if (selector) selector->Select(a_bag.iconIndex);
            // Follows Select, because the native size is that of the picture shown at that moment.
            if (engine::Image* image = icon->image(); image && a_bag.iconSetNativeSize)
                image->SetNativeSize();
            icon->object().SetActive(true);
        } else {
            SetActive(icon, false);
        }
    }

    if (a_bag.vertical) {
        // Without labels the stacked buttons keep the template's own texts and states, and only
        // the group is shown.
        if (!a_bag.vButtons.empty()) {
            for (int i = 0; i < kStackedButtons; ++i) {
                engine::Button* button = c.Button("BtnV0" + std::to_string(i + 1));
                if (!button) continue;
                const size_t at = static_cast<size_t>(i);
                // With three labels, BtnV01 to BtnV03 are filled and BtnV04 and BtnV05 are hidden;
                // a sixth label would have no button and be ignored.
                if (at >= a_bag.vButtons.size()) {
                    button->object().SetActive(false);
                    continue;
                }
                // The search includes inactive children, since the button may still be hidden and
                // is activated only afterwards.
                engine::Text* label = button->object().GetComponentInChildren<engine::Text>(true);
                if (label) label->SetText(a_bag.vButtons[at]);
                button->object().SetActive(true);
                // The colour lists may be shorter than the labels: with three labels and one
                // colour, the second and third buttons keep the template's colour.
                if (engine::Image* image = button->object().GetComponent<engine::Image>();
                    image && at < a_bag.vButtonColors.size())
                    image->SetColor(a_bag.vButtonColors[at]);
                if (a_bSecondAlert && label && at < a_bag.vButtonTextColors.size())
                    label->SetColor(a_bag.vButtonTextColors[at]);
            }
        }
        // Both branches set both groups, so the result does not depend on which one the template
        // was saved with.
        SetActive(c.Mark("ButtonsH"), false);
        SetActive(c.Mark("ButtonsV"), true);
        if (a_bSecondAlert) SetActive(c.Mark("Line"), false);
    } else {
        SetActive(c.Mark("ButtonsH"), true);
        SetActive(c.Mark("ButtonsV"), false);
        if (a_bSecondAlert) SetActive(c.Mark("Line"), true);
    }
    SetActive(c.Button("BtnClose"), a_bag.useClose);
    return out;
}

// Listeners are added, not replaced, so a second call on the same script would run the answer
// twice for one click.
void Connect(HDicObject& a_script, std::function<void(int a_nCode)> a_answer) {
    const Children c{a_script};
    // The helper's own reference captures end with Connect, but the listeners run later, so each
    // holds its own copy of the answer function and code.
    auto wire = [&](const std::string& a_strName, int a_nCode) {
        if (engine::Button* b = c.Button(a_strName))
            b->onClick().AddListener([a_answer, a_nCode] { a_answer(a_nCode); });
    };
    // PopupAlert's codes serve both alerts, because AlertScript gives each the same numbers; they
    // travel as int and the receiver casts them to its own enum.
    wire("BtnCancel", static_cast<int>(PopupAlert::ResultCode::Cancel));
    wire("BtnOK", static_cast<int>(PopupAlert::ResultCode::OK));
    wire("BtnClose", static_cast<int>(PopupAlert::ResultCode::Close));
    // Relies on the BtnV codes being consecutive: i = 2 wires "BtnV03" with 3 + 2 = 5.
    for (int i = 0; i < kStackedButtons; ++i)
        wire("BtnV0" + std::to_string(i + 1), static_cast<int>(PopupAlert::ResultCode::BtnV01) + i);
}

}  // namespace vesko::alert
