// The navigation's stock alert calls.

#include <string>
#include <utility>
#include <vector>

#include "framework/core/HParams.h"
#include "framework/core/Language.h"
#include "framework/ui/HNavigation.h"
#include "framework/ui/PopupAlert.h"
#include "framework/ui/PopupAlert2.h"
#include "framework/ui/StockCall.h"

namespace vesko {

namespace {

// The label of the positive button. Empty text and the exact text "OK" both stand for the string
// table's "BTN_OK", looked up at the time of the call; other text, even "Ok", is kept as given.
std::string PositiveText(const std::string& a_strPosBtnText) {
    return a_strPosBtnText == "OK" || a_strPosBtnText.empty() ? Language::GetString("BTN_OK")
                                                              : a_strPosBtnText;
}

// The keys every alert call fills.
HParams AlertBag(const std::string& a_strMessage, const std::string& a_strTitle, float a_fLineSpacingMessage,
                 bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment) {
    HParams bag;
    // The alignment goes in as an int, not as the enum, unlike the ButtonType the public calls
    // add, so the two are stored under different types.
    bag.SetString("Title", a_strTitle)
        .SetString("Message", a_strMessage)
        .SetFloat("LineSpacingMessage", a_fLineSpacingMessage)
        .SetBool("IsScrollAlert", a_bIsScrollAlert)
        .SetInt("TextAlignment", static_cast<int>(a_textAlignment));
    return bag;
}

// Extends the common bag for the three calls with a positive and a negative button. Only the
// positive text gets the "BTN_OK" substitution; an empty negative text stays empty. The callback,
// button type and close flag are left to the callers, because their types or keys differ between
// the two popup classes.
HParams OneOrTwoButtons(const std::string& a_strMessage, const std::string& a_strTitle,
                        const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                        float a_fLineSpacingMessage, bool a_bIsScrollAlert,
                        engine::TextAnchor a_textAlignment, int a_nIconIndex, bool a_bIconSetNativeSize) {
    HParams bag =
        AlertBag(a_strMessage, a_strTitle, a_fLineSpacingMessage, a_bIsScrollAlert, a_textAlignment);
    bag.SetString("PosBtnText", PositiveText(a_strPosBtnText))
        .SetString("NegBtnText", a_strNegBtnText)
        .SetInt("IconIndex", a_nIconIndex)
        .SetBool("IconSetNativeSize", a_bIconSetNativeSize);
    return bag;
}

}  // namespace

bool HNavigation::PushPopupAlert(const std::string& a_strMessage, PopupAlert::Callback a_cb,
                                 const std::string& a_strTitle, const std::string& a_strPosBtnText,
                                 const std::string& a_strNegBtnText, float a_fLineSpacingMessage,
                                 bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment, int a_nIconIndex,
                                 bool a_bIconSetNativeSize) {
    // Refused before a bag is built, so nothing is pushed and the callback is not stored. The
    // first argument names the call that was refused, so each method passes its own name.
    if (a_strMessage.empty()) return stock_call::Refused("PushPopupAlert", "empty message");
    HParams bag =
        OneOrTwoButtons(a_strMessage, a_strTitle, a_strPosBtnText, a_strNegBtnText, a_fLineSpacingMessage,
                        a_bIsScrollAlert, a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
    // The callback is moved into the bag and must not be used here afterwards. "PreventClose" is
    // written even when false, so the bag has the same keys as the one from
    // PushPopupAlertPreventClose.
    bag.Set("Callback", std::move(a_cb))
        .Set("ButtonType", PopupAlert::ButtonType::Normal)
        .SetBool("PreventClose", false);
    return stock_call::Push(*this, _PopupAlert, std::move(bag));
}

// Pushes the same _PopupAlert with the same keys as PushPopupAlert; only the "PreventClose" value
// and the name given on refusal differ. A key added to one of the two calls usually belongs in the
// other as well.
bool HNavigation::PushPopupAlertPreventClose(const std::string& a_strMessage, PopupAlert::Callback a_cb,
                                             const std::string& a_strTitle,
                                             const std::string& a_strPosBtnText,
                                             const std::string& a_strNegBtnText, float a_fLineSpacingMessage,
                                             bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment,
                                             int a_nIconIndex, bool a_bIconSetNativeSize) {
    if (a_strMessage.empty()) return stock_call::Refused("PushPopupAlertPreventClose", "empty message");
    HParams bag =
        OneOrTwoButtons(a_strMessage, a_strTitle, a_strPosBtnText, a_strNegBtnText, a_fLineSpacingMessage,
                        a_bIsScrollAlert, a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
    bag.Set("Callback", std::move(a_cb))
        .Set("ButtonType", PopupAlert::ButtonType::Normal)
        .SetBool("PreventClose", true);
    return stock_call::Push(*this, _PopupAlert, std::move(bag));
}

// The counterpart for _PopupAlert2. The bag starts with the same keys as for PushPopupAlert, but
// the callback and button type are those of PopupAlert2, and the caller's close choice goes in as
// "UseClose" in place of "PreventClose".
bool HNavigation::PushPopupAlert2(const std::string& a_strMessage, PopupAlert2::Callback a_cb,
                                  const std::string& a_strTitle, const std::string& a_strPosBtnText,
                                  const std::string& a_strNegBtnText, float a_fLineSpacingMessage,
                                  bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment, int a_nIconIndex,
                                  bool a_bIconSetNativeSize, bool a_bUserClose) {
    if (a_strMessage.empty()) return stock_call::Refused("PushPopupAlert2", "empty message");
    HParams bag =
        OneOrTwoButtons(a_strMessage, a_strTitle, a_strPosBtnText, a_strNegBtnText, a_fLineSpacingMessage,
                        a_bIsScrollAlert, a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
    bag.Set("Callback", std::move(a_cb))
        .Set("ButtonType", PopupAlert2::ButtonType::Normal)
        .SetBool("UseClose", a_bUserClose);
    return stock_call::Push(*this, _PopupAlert2, std::move(bag));
}

// Pushes _PopupAlert2 with a list of buttons instead of a positive and a negative one. It builds
// on the common bag alone, so "PosBtnText", "NegBtnText", "IconIndex" and "IconSetNativeSize" are
// not set.
bool HNavigation::PushPopupAlert2V(const std::string& a_strMessage, std::vector<std::string> a_buttonNames,
                                   PopupAlert2::Callback a_cb, const std::string& a_strTitle,
                                   std::vector<engine::Color> a_btnColors,
                                   std::vector<engine::Color> a_btnTextColors, float a_fLineSpacingMessage,
                                   bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment,
                                   bool a_bUserClose) {
    if (a_strMessage.empty()) return stock_call::Refused("PushPopupAlert2V", "empty message");
    // The vertical form takes its buttons from this list alone, so an empty list is refused just
    // like an empty message.
    if (a_buttonNames.empty()) return stock_call::Refused("PushPopupAlert2V", "no button names");
    HParams bag =
        AlertBag(a_strMessage, a_strTitle, a_fLineSpacingMessage, a_bIsScrollAlert, a_textAlignment);
    // The names go in as given: an "OK" in this list is not replaced by the "BTN_OK" text. Names,
    // button colours and text colours stay three separate lists, moved into the bag, so the
    // parameters are spent after this statement.
    bag.Set("VButtons", std::move(a_buttonNames))
        .Set("Callback", std::move(a_cb))
        .Set("ButtonType", PopupAlert2::ButtonType::Vertical)
        .Set("VButtonColors", std::move(a_btnColors))
        .Set("VButtonTextColors", std::move(a_btnTextColors))
        .SetBool("UseClose", a_bUserClose);
    // The same popup as in PushPopupAlert2; the Vertical button type set above is what marks this
    // bag as the list form.
    return stock_call::Push(*this, _PopupAlert2, std::move(bag));
}

}  // namespace vesko
