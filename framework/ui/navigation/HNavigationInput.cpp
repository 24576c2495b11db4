// The navigation's stock text input, simple picker and select calls.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/StockCall.h"

namespace vesko {

namespace {

// The text input calls' road: a missing callback is refused, else the template is pushed with the bag; a
// check box's label and start state come only from the call that offers one.
bool PushInput(HNavigation& a_nav, const engine::TemplateRef& a_template, const char* a_szCall,
               PopupInputText::Callback a_cb, const std::string& a_strTitle, const std::string& a_strMessage,
               int a_nInputCount, std::vector<std::string> a_strPlaceHolder,
               PopupInputText::InitialTexts a_strTexts, const std::string& a_strPosBtnText,
               const std::string& a_strNegBtnText, PopupInputText::KeyboardTypes a_keyboardTypes,
               bool a_bActiveInputFieldOnStart, const std::optional<std::string>& a_strCheckMessage = {},
               bool a_bCheckDefault = false) {
    // The public call's name is passed down so that the refusal names the method the caller used
    // rather than this helper. The test has to come before the callback is moved into the bag.
    if (!a_cb) return stock_call::Refused(a_szCall, "no callback");
    HParams bag;
    // The literal texts "OK" and "Cancel" stand for the localized buttons: "OK" becomes the
    // BTN_DONE string and "Cancel" the BTN_CANCEL string. The comparison is exact, so "Ok" or
    // "Save" is shown as given, and a caller cannot get an untranslated "OK" through here. The
    // field count goes in unchecked, and it is not compared with the number of placeholders or
    // texts.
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
    // What counts is whether a label was passed, not whether it has any text: an empty label still
    // adds both keys. Without a label neither key is in the bag, and a_bCheckDefault has no
    // effect.
    if (a_strCheckMessage)
        bag.SetString("CheckMessage", *a_strCheckMessage).SetBool("Check", a_bCheckDefault);
    // The bag is moved, so nothing may be added to it after this point. The result of the push is
    // what the public call returns.
    return stock_call::Push(a_nav, a_template, std::move(bag));
}

// The simple pickers' road: a missing callback or an empty list is refused, else the template is pushed.
template <class Callback, class Items>
bool PushPicker(HNavigation& a_nav, const engine::TemplateRef& a_template, const char* a_szCall,
                Callback a_cb, Items a_itemList, const std::string& a_strTitle,
                const std::string& a_strContents) {
    // The callback type differs between the pickers; all this template asks of it is that it can
    // be tested like a bool and stored in the bag.
    if (!a_cb) return stock_call::Refused(a_szCall, "no callback");
    // The list type must offer empty(). Single items are not looked at, so a list with one blank
    // entry passes.
    if (a_itemList.empty()) return stock_call::Refused(a_szCall, "an empty list");
    HParams bag;
    // The list and the callback are moved last, after both have been tested above; neither
    // parameter may be read after this chain.
    bag.SetString("Title", a_strTitle)
        .SetString("Contents", a_strContents)
        .Set("ListItems", std::move(a_itemList))
        .Set("Callback", std::move(a_cb));
    return stock_call::Push(a_nav, a_template, std::move(bag));
}

}  // namespace

// The plain text input. Lists and callback are taken by value and moved on, so a caller that
// passes temporaries pays for no extra copy.
bool HNavigation::PushPopupInputText(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                                     const std::string& a_strMessage, int a_nInputCount,
                                     std::vector<std::string> a_strPlaceHolder,
                                     PopupInputText::InitialTexts a_strTexts,
                                     const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                                     PopupInputText::KeyboardTypes a_keyboardTypes,
                                     bool a_bActiveInputFieldOnStart) {
    // The two check box arguments are left at their defaults, so the label stays unset and the bag
    // carries no check box keys.
    return PushInput(*this, _PopupInputText, "PushPopupInputText", std::move(a_cb), a_strTitle, a_strMessage,
                     a_nInputCount, std::move(a_strPlaceHolder), std::move(a_strTexts), a_strPosBtnText,
                     a_strNegBtnText, std::move(a_keyboardTypes), a_bActiveInputFieldOnStart);
}

// Uses the same template as PushPopupInputText; the difference is only in the bag, which here also
// carries the check box label and its start state.
bool HNavigation::PushPopupInputTextNCheck(
    PopupInputText::Callback a_cb, const std::string& a_strTitle, const std::string& a_strMessage,
    const std::string& a_strCheckMessage, bool a_bCheckDefault, int a_nInputCount,
    std::vector<std::string> a_strPlaceHolder, PopupInputText::InitialTexts a_strTexts,
    const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
    PopupInputText::KeyboardTypes a_keyboardTypes, bool a_bActiveInputFieldOnStart) {
    // Passing the label turns it into a filled optional even when the string is empty. The check
    // box keys are therefore in the bag for each accepted call of this method.
    return PushInput(*this, _PopupInputText, "PushPopupInputTextNCheck", std::move(a_cb), a_strTitle,
                     a_strMessage, a_nInputCount, std::move(a_strPlaceHolder), std::move(a_strTexts),
                     a_strPosBtnText, a_strNegBtnText, std::move(a_keyboardTypes), a_bActiveInputFieldOnStart,
                     a_strCheckMessage, a_bCheckDefault);
}

// Takes the same arguments and fills the same bag as PushPopupInputText, but pushes the
// _PopupInputText2 template. A change to the bag keys in PushInput therefore has to suit both
// templates.
bool HNavigation::PushPopupInputText2(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                                      const std::string& a_strMessage, int a_nInputCount,
                                      std::vector<std::string> a_strPlaceHolder,
                                      PopupInputText::InitialTexts a_strTexts,
                                      const std::string& a_strPosBtnText, const std::string& a_strNegBtnText,
                                      PopupInputText::KeyboardTypes a_keyboardTypes,
                                      bool a_bActiveInputFieldOnStart) {
    return PushInput(*this, _PopupInputText2, "PushPopupInputText2", std::move(a_cb), a_strTitle,
                     a_strMessage, a_nInputCount, std::move(a_strPlaceHolder), std::move(a_strTexts),
                     a_strPosBtnText, a_strNegBtnText, std::move(a_keyboardTypes),
                     a_bActiveInputFieldOnStart);
}

// The result is false when the callback is missing or the list is empty; otherwise it is whatever
// the push answers.
bool HNavigation::PushPopupSimplePicker(PopupSimplePicker::Callback a_cb, PopupSimplePicker::Items a_itemList,
                                        const std::string& a_strTitle, const std::string& a_strContents) {
    return PushPicker(*this, _PopupSimplePicker, "PushPopupSimplePicker", std::move(a_cb),
                      std::move(a_itemList), a_strTitle, a_strContents);
}

// This picker has its own callback and item types, which is why the shared road is a template
// rather than a plain function.
bool HNavigation::PushPopupSimplePicker2(PopupSimplePicker2::Callback a_cb,
                                         PopupSimplePicker2::Items a_itemList, const std::string& a_strTitle,
                                         const std::string& a_strContents) {
    return PushPicker(*this, _PopupSimplePicker2, "PushPopupSimplePicker2", std::move(a_cb),
                      std::move(a_itemList), a_strTitle, a_strContents);
}

// Shares the callback and item types of PushPopupSimplePicker, so a caller can switch between the
// two without changing its list; only the template pushed differs.
bool HNavigation::PushPopupSimplePickerH(PopupSimplePicker::Callback a_cb,
                                         PopupSimplePicker::Items a_itemList, const std::string& a_strTitle,
                                         const std::string& a_strContents) {
    return PushPicker(*this, _PopupSimplePickerH, "PushPopupSimplePickerH", std::move(a_cb),
                      std::move(a_itemList), a_strTitle, a_strContents);
}

// Goes straight to the push without the refusals of the calls above: the group number and the
// callback are put into the bag as they come.
bool HNavigation::PushPopupSelect(int a_nGroupNo, PopupSelect::CallbackResult a_cb) {
    HParams bag;
    bag.SetInt("SelectedGroup", a_nGroupNo).Set("Callback", std::move(a_cb));
    return stock_call::Push(*this, _PopupSelect, std::move(bag));
}

}  // namespace vesko
