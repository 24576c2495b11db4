// The navigation's stock list-picker calls.

#include <algorithm>
#include <string>
#include <utility>

#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/HNavigation.h"
#include "framework/ui/navigation/StockCall.h"
#include "framework/ui/pickers/PopupPicker.h"

namespace vesko {

namespace {

// The reason a call is refused, or none.
const char* Refusal(const PopupPicker::CallbackResult& a_cb, const PopupPicker::ItemList& a_itemList,
                    int a_nSelectCount) {
    // The checks run in this order and the first that fails gives the reason: a call with no
    // callback and a count of 0 is reported as "no callback".
    if (!a_cb) return "no callback";
    // Only the lower bound is checked. A count of 5 with a list of 3 items passes and reaches the
    // popup as it is.
    if (a_nSelectCount < 1) return "a select count below 1";
    if (a_itemList.empty()) return "an empty item list";
    // One null entry refuses the whole call; the list is not trimmed to its good items. With items
    // A, null, B nothing is shown.
    if (std::any_of(a_itemList.begin(), a_itemList.end(), [](const auto& a_item) { return !a_item; }))
        return "a missing item in the list";
    // Null means the call may go on. The reasons are string literals, so the pointer stays valid
    // after this function returns.
    return nullptr;
}

// The three calls' road: the refusals, else the template pushed with the bag.
bool PushPicker(HNavigation& a_nav, const engine::TemplateRef& a_template, const char* a_szCall,
                PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList, int a_nSelectCount,
                const std::string& a_strTitle, bool a_bUseSearch, int a_nColumnCount, float a_fCellHeight) {
    // Has to run before the moves below, since a moved-from list or callback could no longer be
    // judged.
    if (const char* why = Refusal(a_cb, a_itemList, a_nSelectCount))
        return stock_call::Refused(a_szCall, why);
    HParams bag;
    // Column count and cell height are passed on unchecked; the refusals cover only the callback,
    // the select count and the items.
    bag.SetInt("SelectCount", a_nSelectCount)
        .SetInt("ColumnCount", a_nColumnCount)
        .SetFloat("CellHeight", a_fCellHeight)
        .SetString("Title", a_strTitle)
        .SetBool("UseSearch", a_bUseSearch)
        .Set("ListItems", std::move(a_itemList))
        .Set("Callback", std::move(a_cb));
    return stock_call::Push(a_nav, a_template, std::move(bag));
}

}  // namespace

// The three public calls take identical arguments and share the same refusals and bag, so a new
// key or check in PushPicker reaches all three templates at once.
bool HNavigation::PushPopupPicker(PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList,
                                  int a_nSelectCount, const std::string& a_strTitle, bool a_bUseSearch,
                                  int a_nColumnCount, float a_fCellHeight) {
    return PushPicker(*this, _PopupPicker, "PushPopupPicker", std::move(a_cb), std::move(a_itemList),
                      a_nSelectCount, a_strTitle, a_bUseSearch, a_nColumnCount, a_fCellHeight);
}

bool HNavigation::PushPopupPickerFull(PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList,
                                      int a_nSelectCount, const std::string& a_strTitle, bool a_bUseSearch,
                                      int a_nColumnCount, float a_fCellHeight) {
    return PushPicker(*this, _PopupPickerFull, "PushPopupPickerFull", std::move(a_cb), std::move(a_itemList),
                      a_nSelectCount, a_strTitle, a_bUseSearch, a_nColumnCount, a_fCellHeight);
}

bool HNavigation::PushPopupPicker2(PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList,
                                   int a_nSelectCount, const std::string& a_strTitle, bool a_bUseSearch,
                                   int a_nColumnCount, float a_fCellHeight) {
    return PushPicker(*this, _PopupPicker2, "PushPopupPicker2", std::move(a_cb), std::move(a_itemList),
                      a_nSelectCount, a_strTitle, a_bUseSearch, a_nColumnCount, a_fCellHeight);
}

}  // namespace vesko
