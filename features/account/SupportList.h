#pragma once

#include <string>
#include <vector>

#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HScrollItem;
class HScrollRect;
namespace engine {
class Button;
}  // namespace engine

// What the notices and the article screens share around their tabbed list: the tab look, the loading
// popup, the rebuild of the rows and the texts and "new" mark of a row. Main thread only.
namespace support_list {

constexpr int kRowsPerFrame = 10;
constexpr float kLoadingCloseSeconds = 10.0f;

// The selected tab button: its images white, its texts black, not interactable; every other one light blue
// with dark blue texts and interactable again (the shared tab look).
void SelectTabButton(const std::vector<engine::Ref<engine::Button>>& a_tabs, int a_nSelected);
void ShowLoading();
void HideLoading();
// A full rebuild of the list with that many rows, ten a frame, the list not locked.
void RebuildRows(HScrollRect* a_list, int a_nCount);
void SetRowText(HScrollItem& a_row, const char* a_szName, const std::string& a_strText);
// The row's "new" mark: the object "New" inside it.
void SetNewMark(HScrollItem& a_row, bool a_bShown);
// The part of a "yyyy-MM-dd HH:mm:ss" date before its first space; a date that does not read as one is
// shown whole.
std::string CalendarDate(const std::string& a_strDate);

// Wires a screen's list: a rebuild starts at the top, its end stores the screen's read marks and hides the
// loading popup, and each row is bound by the screen. The handlers hold the screen weakly.
template <class View>
void WireList(View& a_view, HScrollRect* a_list, void (View::*a_storeReadMarks)(),
              void (View::*a_bindRow)(int, HScrollItem*), const char* a_szViewName) {
    if (!a_list) {
        engine::Log::Error(std::string(a_szViewName) + " " + a_view.object().Path() +
                           ": no list \"ScrollRect\"");
        return;
    }
    engine::Ref<HScrollRect> list(a_list);
    engine::Ref<View> self(&a_view);
    a_list->OnItemUpdateBegin.AddListener([list](bool) {
        if (HScrollRect* l = list.Get()) l->ScrollToTop();
    });
    a_list->OnItemUpdateEnd.AddListener([self, a_storeReadMarks](bool) {
        if (View* s = self.Get()) (s->*a_storeReadMarks)();
        HideLoading();
    });
    a_list->OnItemUpdate.AddListener(
        [self, a_bindRow](int a_nIndex, HScrollItem* a_item, engine::RectTransform*) {
            if (View* s = self.Get()) (s->*a_bindRow)(a_nIndex, a_item);
        });
}

}  // namespace support_list

}  // namespace vesko
