/*
 * Drives a list popup in a fixed order: Awake publishes the instance and hooks the back key, then
 * OnInit copies the bag, indexes the buttons, listens to the list and starts filling it. A row
 * update travels from the list's OnItemUpdate to OnUpdateItem, which looks the entry up by index
 * in ServerCacheList and hands it to the virtual FillItem.
 */
#include "framework/ui/PopupDefaultWithScrollList.h"

#include "framework/ui/ClosePopup.h"
#include "framework/ui/HPopup.h"
#include "framework/ui/HScrollRect.h"
#include "framework/ui/ScreenScript.h"
#include "framework/ui/ServerCacheList.h"
#include "platform/engine/Registry.h"

namespace vesko {

void PopupDefaultWithScrollList::Awake() {
    HDicObject::Awake();
    s_current.Reset(this);
    screen_script::InstallBackKey(*this);
}

void PopupDefaultWithScrollList::Start() { OnInit(); }

void PopupDefaultWithScrollList::OnDestroy() {
    // A second instance may have replaced this one, and its entry must survive.
    if (s_current.Get() == this) s_current.Reset();
    HDicObject::OnDestroy();
}

void PopupDefaultWithScrollList::OnInit() {
    if (HPopup* popup = ViewComponent.Get()) Params = popup->Params;
    InitButtons();
    if (HScrollRect* list = Scroll.Get()) {
        engine::Ref<PopupDefaultWithScrollList> self(this);
        // Added before OnInitScrollList, so a row update raised during the filling is already
        // heard. The handler holds a Ref and does nothing once the script is gone.
        list->OnItemUpdate.AddListener(
            [self](int a_nIndex, HScrollItem* a_item, engine::RectTransform* a_content) {
                if (PopupDefaultWithScrollList* s = self.Get()) s->OnUpdateItem(a_nIndex, a_item, a_content);
            });
    }
    OnInitScrollList();
}

void PopupDefaultWithScrollList::OnInitScrollList() { ServerCacheList::Init(*this, Scroll.Get()); }

void PopupDefaultWithScrollList::OnUpdateItem(int a_nIndex, HScrollItem* a_item, engine::RectTransform*) {
    FillItem(a_nIndex, a_item, ServerCacheList::EntryAt(a_nIndex));
}

void PopupDefaultWithScrollList::OnBtnClose() { ClosePopup(ViewComponent.Get()); }

bool PopupDefaultWithScrollList::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupDefaultWithScrollList,
                .Base<HDicObject>()
                    .Field("ViewComponent", &PopupDefaultWithScrollList::ViewComponent)
                    .Field("Scroll", &PopupDefaultWithScrollList::Scroll)
                    .Method("OnInit", &PopupDefaultWithScrollList::OnInit)
                    .Method("UpdateView", &PopupDefaultWithScrollList::UpdateView)
                    .Method("OnBtnClose", &PopupDefaultWithScrollList::OnBtnClose)
                    .Method("OnBtnEscape", &PopupDefaultWithScrollList::OnBtnEscape));

}  // namespace vesko
