// The navigation's stock alert calls.

#include <string>
#include <utility>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/StockCall.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"

namespace vesko {

namespace {

// Picks the caption for the positive button while the bag is being built, so the popup receives
// finished text and not a language key. The comparison is exact: "OK" and "" both become the text
// of "BTN_OK", while "Ok" or "Yes" comes back as it was given.
std::string PositiveText(const std::string& a_strPosBtnText) {
    return a_strPosBtnText == "OK" || a_strPosBtnText.empty() ? Language::GetString("BTN_OK")
                                                              : a_strPosBtnText;
}

// The keys every alert call fills.
HParams AlertBag(const std::string& a_strMessage, const std::string& a_strTitle, float a_fLineSpacingMessage,
                 bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment) {
    HParams bag;
    // The keys are plain strings, so a misspelt one still compiles; renaming a key here means
    // renaming it wherever the bag is read. The alignment travels as an int, and a reader has to
    // cast it back to engine::TextAnchor.
    bag.SetString("Title", a_strTitle)
        .SetString("Message", a_strMessage)
        .SetFloat("LineSpacingMessage", a_fLineSpacingMessage)
        .SetBool("IsScrollAlert", a_bIsScrollAlert)
        .SetInt("TextAlignment", static_cast<int>(a_textAlignment));
    return bag;
}

// Adds to the shared keys what only a button row needs. The vertical alert skips this step and
// builds on AlertBag directly, so its bag carries neither button texts nor icon keys.
HParams OneOrTwoButtons(const std::string& a_strMessage, const std::string& a_strTitle,
                        const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                        float a_fLineSpacingMessage, bool a_bIsScrollAlert,
                        engine::TextAnchor a_textAlignment, int a_nIconIndex, bool a_bIconSetNativeSize) {
    HParams bag =
        AlertBag(a_strMessage, a_strTitle, a_fLineSpacingMessage, a_bIsScrollAlert, a_textAlignment);
    // Only the positive text goes through PositiveText. The negative text must stay as given,
    // because its being empty is the signal that there is no Cancel button; a default caption
    // filled in here would make that button appear on every alert.
    bag.SetString("PosBtnText", PositiveText(a_strPosBtnText))
        .SetString("NegBtnText", a_strNegBtnText)
        .SetInt("IconIndex", a_nIconIndex)
        .SetBool("IconSetNativeSize", a_bIconSetNativeSize);
    return bag;
}

// The calls with a row of one or two buttons: the shared keys, the alert's callback and button type, and its
// own flag (a_szFlag).
template <class Alert>
bool PushOneOrTwoButtons(HNavigation& a_nav, const engine::TemplateRef& a_template, const char* a_szCall,
                         const char* a_szFlag, bool a_bFlag, const std::string& a_strMessage,
                         typename Alert::Callback a_cb, const std::string& a_strTitle,
                         const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                         float a_fLineSpacingMessage, bool a_bIsScrollAlert,
                         engine::TextAnchor a_textAlignment, int a_nIconIndex, bool a_bIconSetNativeSize) {
    // Tested before the bag is built, so a refused call leaves the navigation's stacks alone and
    // its callback is dropped without being run. Only a zero-length message counts as empty; a
    // single space passes.
    if (a_strMessage.empty()) return stock_call::Refused(a_szCall, "empty message");
    HParams bag =
        OneOrTwoButtons(a_strMessage, a_strTitle, a_strPosBtnText, a_strNegBtnText, a_fLineSpacingMessage,
                        a_bIsScrollAlert, a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
    // Callback and ButtonType come from the Alert parameter, so each popup class gets values of
    // its own types. Normal covers one button as well as two, since the negative text decides
    // that. A missing callback is accepted here and stored as it is.
    bag.Set("Callback", std::move(a_cb))
        .Set("ButtonType", Alert::ButtonType::Normal)
        .SetBool(a_szFlag, a_bFlag);
    return stock_call::Push(a_nav, a_template, std::move(bag));
}

}  // namespace

bool HNavigation::PushPopupAlert(const std::string& a_strMessage, PopupAlert::Callback a_cb,
                                 const std::string& a_strTitle, const std::string& a_strPosBtnText,
                                 const std::string& a_strNegBtnText, float a_fLineSpacingMessage,
                                 bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment, int a_nIconIndex,
                                 bool a_bIconSetNativeSize) {
    // PreventClose is written even when false, so the bag has the same set of keys for both calls
    // that use this template.
    return PushOneOrTwoButtons<PopupAlert>(*this, _PopupAlert, "PushPopupAlert", "PreventClose", false,
                                           a_strMessage, std::move(a_cb), a_strTitle, a_strPosBtnText,
                                           a_strNegBtnText, a_fLineSpacingMessage, a_bIsScrollAlert,
                                           a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
}

bool HNavigation::PushPopupAlertPreventClose(const std::string& a_strMessage, PopupAlert::Callback a_cb,
                                             const std::string& a_strTitle,
                                             const std::string& a_strPosBtnText,
                                             const std::string& a_strNegBtnText, float a_fLineSpacingMessage,
                                             bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment,
                                             int a_nIconIndex, bool a_bIconSetNativeSize) {
    // Differs from PushPopupAlert only in the flag's value and in the call name given with a
    // refusal; the template and all other keys are the same.
    return PushOneOrTwoButtons<PopupAlert>(*this, _PopupAlert, "PushPopupAlertPreventClose", "PreventClose",
                                           true, a_strMessage, std::move(a_cb), a_strTitle, a_strPosBtnText,
                                           a_strNegBtnText, a_fLineSpacingMessage, a_bIsScrollAlert,
                                           a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
}

bool HNavigation::PushPopupAlert2(const std::string& a_strMessage, PopupAlert2::Callback a_cb,
                                  const std::string& a_strTitle, const std::string& a_strPosBtnText,
                                  const std::string& a_strNegBtnText, float a_fLineSpacingMessage,
                                  bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment, int a_nIconIndex,
                                  bool a_bIconSetNativeSize, bool a_bUserClose) {
    // This alert's flag goes under "UseClose" and comes from the caller, where the PopupAlert
    // calls fix theirs under "PreventClose".
    return PushOneOrTwoButtons<PopupAlert2>(*this, _PopupAlert2, "PushPopupAlert2", "UseClose", a_bUserClose,
                                            a_strMessage, std::move(a_cb), a_strTitle, a_strPosBtnText,
                                            a_strNegBtnText, a_fLineSpacingMessage, a_bIsScrollAlert,
                                            a_textAlignment, a_nIconIndex, a_bIconSetNativeSize);
}

// Uses the same template as PushPopupAlert2 and is told apart by its ButtonType. The labels go in
// as one list and bypass PositiveText, so a button named "OK" keeps that literal caption.
bool HNavigation::PushPopupAlert2V(const std::string& a_strMessage, std::vector<std::string> a_buttonNames,
                                   PopupAlert2::Callback a_cb, const std::string& a_strTitle,
                                   std::vector<engine::Color> a_btnColors,
                                   std::vector<engine::Color> a_btnTextColors, float a_fLineSpacingMessage,
                                   bool a_bIsScrollAlert, engine::TextAnchor a_textAlignment,
                                   bool a_bUserClose) {
    // The message is tested first, so a call with neither message nor names is refused as "empty
    // message".
    if (a_strMessage.empty()) return stock_call::Refused("PushPopupAlert2V", "empty message");
    if (a_buttonNames.empty()) return stock_call::Refused("PushPopupAlert2V", "no button names");
    HParams bag =
        AlertBag(a_strMessage, a_strTitle, a_fLineSpacingMessage, a_bIsScrollAlert, a_textAlignment);
    // Lists and callback are moved into the bag, so the parameters must not be read after this.
    // The colour lists are passed on without comparing their lengths to the number of names; by
    // default both are empty.
    bag.Set("VButtons", std::move(a_buttonNames))
        .Set("Callback", std::move(a_cb))
        .Set("ButtonType", PopupAlert2::ButtonType::Vertical)
        .Set("VButtonColors", std::move(a_btnColors))
        .Set("VButtonTextColors", std::move(a_btnTextColors))
        .SetBool("UseClose", a_bUserClose);
    return stock_call::Push(*this, _PopupAlert2, std::move(bag));
}

}  // namespace vesko
