#include "features/account/SupportList.h"

#include "framework/core/data/HString.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko::support_list {

namespace {

constexpr engine::Color kTabOffColor{0.7058824f, 0.8392157f, 0.9411765f, 1};

}  // namespace

void SelectTabButton(const std::vector<engine::Ref<engine::Button>>& a_tabs, int a_nSelected) {
    for (size_t i = 0; i < a_tabs.size(); ++i) {
        engine::Button* button = a_tabs[i].Get();
        if (!button) continue;
        const bool selected = static_cast<int>(i) == a_nSelected;
        for (engine::Image* image : button->object().GetComponentsInChildren<engine::Image>(true))
            image->SetColor(selected ? engine::Color::White() : kTabOffColor);
        for (engine::Text* text : button->object().GetComponentsInChildren<engine::Text>(true))
            text->SetColor(selected ? engine::Color::Black() : engine::Color::White());
        button->SetInteractable(!selected);
    }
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
    if (!HString::TryParseDateTime(a_strDate)) return a_strDate;
    return a_strDate.substr(0, a_strDate.find(' '));
}

}  // namespace vesko::support_list
