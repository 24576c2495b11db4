/*
 * Gives tabbed list screens one look and one pace through thin helpers over the shared tab
 * buttons, the current Navigation and the list; the popup, list and row helpers do nothing when
 * their target is missing.
 */
#include "features/account/SupportList.h"

#include "framework/core/data/HString.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/TabButtons.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko::support_list {

void SelectTabButton(const std::vector<engine::Ref<engine::Button>>& a_tabs, int a_nSelected) {
    tab_buttons::Select(a_tabs, a_nSelected);
}

void ShowLoading() {
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", kLoadingCloseSeconds);
}

void HideLoading() {
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

void RebuildRows(HScrollRect* a_list, int a_nCount) {
    if (a_list) a_list->UpdateList(a_nCount, true, {}, kRowsPerFrame, false);
}

void SetRowText(HScrollItem& a_row, const char* a_szName, const std::string& a_strText) {
    if (engine::Text* text = a_row.Texts[a_szName]) text->SetPlainText(a_strText);
}

void SetNewMark(HScrollItem& a_row, bool a_bShown) {
    if (HDicMark* mark = a_row.DicMarks["New"]) mark->object().SetActive(a_bShown);
}

std::string CalendarDate(const std::string& a_strDate) {
    // The parse only decides whether to cut, and the text is not reformatted: "2024-03-05
    // 09:30:00" gives "2024-03-05". Without a space, find gives npos and substr keeps the whole
    // text.
    if (!HString::TryParseDateTime(a_strDate)) return a_strDate;
    return a_strDate.substr(0, a_strDate.find(' '));
}

}  // namespace vesko::support_list
