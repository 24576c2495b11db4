// The navigation's stock text input, simple picker and select calls.

#include <string>
#include <utility>
#include <vector>

#include "framework/core/HParams.h"
#include "framework/core/Language.h"
#include "framework/ui/HNavigation.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Gives the checks below a one-line exit: it logs the reason and returns the false that the caller
// hands on. Refused("PushPopupSimplePicker", "an empty list") logs
// "HNavigation.PushPopupSimplePicker: an empty list; nothing is shown".
bool Refused(const char* a_szCall, const char* a_szWhy) {
    engine::Log::Warning(std::string("HNavigation.") + a_szCall + ": " + a_szWhy + "; nothing is shown");
    return false;
}

// The keys every text input call fills.
HParams InputBag(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                 const std::string& a_strMessage, int a_nInputCount,
                 std::vector<std::string> a_strPlaceHolder, PopupInputText::InitialTexts a_strTexts,
                 const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                 PopupInputText::KeyboardTypes a_keyboardTypes, bool a_bActiveInputFieldOnStart) {
    HParams bag;
    // Button texts are compared exactly: "OK" becomes the BTN_DONE text of Language and "Cancel"
    // the BTN_CANCEL text, while "Ok", "Yes" or an empty text goes into the bag as given. The
    // lookup happens here, at the call, so the popup gets finished strings.
    bag.SetString("Title", a_strTitle)
        .SetString("Message", a_strMessage)
        .SetInt("InputFieldCount", a_nInputCount)
        .SetString("PosBtnText", a_strPosBtnText == "OK" ? Language::GetString("BTN_DONE") : a_strPosBtnText)
        .SetString("NegBtnText",
                   a_strNegBtnText == "Cancel" ? Language::GetString("BTN_CANCEL") : a_strNegBtnText)
        .Set("Callback", std::move(a_cb))
        .Set("PlaceHolders", std::move(a_strPlaceHolder))
        .Set("Texts", std::move(a_strTexts))
        .Set("KeyboardTypes", std::move(a_keyboardTypes))
        .SetBool("ActiveOnStart", a_bActiveInputFieldOnStart);
    return bag;
}

// A template because PopupSimplePicker and PopupSimplePicker2 each name their own Items and
// Callback types. The values are stored as the types passed in, without conversion, so a reader of
// "ListItems" or "Callback" has to ask for the type of the matching picker.
template <class Items, class Callback>
HParams PickerBag(Callback a_cb, Items a_itemList, const std::string& a_strTitle,
                  const std::string& a_strContents) {
    HParams bag;
    bag.SetString("Title", a_strTitle)
        .SetString("Contents", a_strContents)
        .Set("ListItems", std::move(a_itemList))
        .Set("Callback", std::move(a_cb));
    return bag;
}

}  // namespace

// Runs in a fixed order: check the callback, fill the bag, make the popup, push it. The result is
// true only if the popup could be made and PushPopup accepted it; on false the callback went down
// with the bag and is not called from here.
bool HNavigation::PushPopupInputText(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                                     const std::string& a_strMessage, int a_nInputCount,
                                     std::vector<std::string> a_strPlaceHolder,
                                     PopupInputText::InitialTexts a_strTexts,
                                     const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                                     PopupInputText::KeyboardTypes a_keyboardTypes,
                                     bool a_bActiveInputFieldOnStart) {
    // Has to come before the bag is built, since a_cb is moved from there and can't be tested
    // afterwards.
    if (!a_cb) return Refused("PushPopupInputText", "no callback");
    HParams bag = InputBag(std::move(a_cb), a_strTitle, a_strMessage, a_nInputCount,
                           std::move(a_strPlaceHolder), std::move(a_strTexts), a_strPosBtnText,
                           a_strNegBtnText, std::move(a_keyboardTypes), a_bActiveInputFieldOnStart);
    HPopup* popup = InstantiatePopup(_PopupInputText, "");
    // A null popup ends the expression before PushPopup, so PushPopup can rely on getting a real
    // one; the unused bag is then simply dropped.
    return popup && PushPopup(popup, std::move(bag), true);
}

// Uses the same popup, _PopupInputText, as PushPopupInputText; the check box is asked for purely
// through two more keys in the bag.
bool HNavigation::PushPopupInputTextNCheck(
    PopupInputText::Callback a_cb, const std::string& a_strTitle, const std::string& a_strMessage,
    const std::string& a_strCheckMessage, bool a_bCheckDefault, int a_nInputCount,
    std::vector<std::string> a_strPlaceHolder, PopupInputText::InitialTexts a_strTexts,
    const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
    PopupInputText::KeyboardTypes a_keyboardTypes, bool a_bActiveInputFieldOnStart) {
    if (!a_cb) return Refused("PushPopupInputTextNCheck", "no callback");
    HParams bag = InputBag(std::move(a_cb), a_strTitle, a_strMessage, a_nInputCount,
                           std::move(a_strPlaceHolder), std::move(a_strTexts), a_strPosBtnText,
                           a_strNegBtnText, std::move(a_keyboardTypes), a_bActiveInputFieldOnStart);
    // Added after InputBag, which knows nothing of these keys. PushPopupInputText leaves them out,
    // so whatever reads the bag must cope with both being absent.
    bag.SetString("CheckMessage", a_strCheckMessage).SetBool("Check", a_bCheckDefault);
    HPopup* popup = InstantiatePopup(_PopupInputText, "");
    return popup && PushPopup(popup, std::move(bag), true);
}

// Differs from PushPopupInputText just in the template it instantiates, _PopupInputText2; the bag
// has the same keys, so a key changed in InputBag reaches both popups.
bool HNavigation::PushPopupInputText2(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                                      const std::string& a_strMessage, int a_nInputCount,
                                      std::vector<std::string> a_strPlaceHolder,
                                      PopupInputText::InitialTexts a_strTexts,
                                      const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                                      PopupInputText::KeyboardTypes a_keyboardTypes,
                                      bool a_bActiveInputFieldOnStart) {
    if (!a_cb) return Refused("PushPopupInputText2", "no callback");
    HParams bag = InputBag(std::move(a_cb), a_strTitle, a_strMessage, a_nInputCount,
                           std::move(a_strPlaceHolder), std::move(a_strTexts), a_strPosBtnText,
                           a_strNegBtnText, std::move(a_keyboardTypes), a_bActiveInputFieldOnStart);
    HPopup* popup = InstantiatePopup(_PopupInputText2, "");
    return popup && PushPopup(popup, std::move(bag), true);
}

// Refuses a missing callback or an empty list before anything is instantiated, then takes over the
// list and the callback by move. A caller that needs its list afterwards must pass a copy.
bool HNavigation::PushPopupSimplePicker(PopupSimplePicker::Callback a_cb, PopupSimplePicker::Items a_itemList,
                                        const std::string& a_strTitle, const std::string& a_strContents) {
    if (!a_cb) return Refused("PushPopupSimplePicker", "no callback");
    // Also has to precede PickerBag, which moves the items out of a_itemList.
    if (a_itemList.empty()) return Refused("PushPopupSimplePicker", "an empty list");
    HParams bag = PickerBag(std::move(a_cb), std::move(a_itemList), a_strTitle, a_strContents);
    HPopup* popup = InstantiatePopup(_PopupSimplePicker, "");
    return popup && PushPopup(popup, std::move(bag), true);
}

// Takes the Items and Callback of PopupSimplePicker2, so PickerBag is called here with that
// picker's types; the keys in the bag stay the same.
bool HNavigation::PushPopupSimplePicker2(PopupSimplePicker2::Callback a_cb,
                                         PopupSimplePicker2::Items a_itemList, const std::string& a_strTitle,
                                         const std::string& a_strContents) {
    if (!a_cb) return Refused("PushPopupSimplePicker2", "no callback");
    if (a_itemList.empty()) return Refused("PushPopupSimplePicker2", "an empty list");
    HParams bag = PickerBag(std::move(a_cb), std::move(a_itemList), a_strTitle, a_strContents);
    HPopup* popup = InstantiatePopup(_PopupSimplePicker2, "");
    return popup && PushPopup(popup, std::move(bag), true);
}

// Keeps the types of PopupSimplePicker and changes only the template, _PopupSimplePickerH, so a
// caller can switch between the two calls without touching its callback or list.
bool HNavigation::PushPopupSimplePickerH(PopupSimplePicker::Callback a_cb,
                                         PopupSimplePicker::Items a_itemList, const std::string& a_strTitle,
                                         const std::string& a_strContents) {
    if (!a_cb) return Refused("PushPopupSimplePickerH", "no callback");
    if (a_itemList.empty()) return Refused("PushPopupSimplePickerH", "an empty list");
    HParams bag = PickerBag(std::move(a_cb), std::move(a_itemList), a_strTitle, a_strContents);
    HPopup* popup = InstantiatePopup(_PopupSimplePickerH, "");
    return popup && PushPopup(popup, std::move(bag), true);
}

// Builds its own small bag, as it shares just "Callback" with the other popups. Neither argument
// is checked here: the group number and the callback go in as given, and false means that the
// popup wasn't made or PushPopup refused it.
bool HNavigation::PushPopupSelect(int a_nGroupNo, PopupSelect::CallbackResult a_cb) {
    HParams bag;
    bag.SetInt("SelectedGroup", a_nGroupNo).Set("Callback", std::move(a_cb));
    HPopup* popup = InstantiatePopup(_PopupSelect, "");
    return popup && PushPopup(popup, std::move(bag), true);
}

}  // namespace vesko
