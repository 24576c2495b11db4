/*
 * Lets the user pick age groups and vaccines without touching the caller's filter until OK. OnInit
 * copies the caller's two shared arrays into working copies, and each press on an item changes one
 * flag there together with the item's colour. OK writes the copies back, while Close and Escape
 * drop them. Both ways end in CloseAndCall, so the caller is called back even when nothing
 * changed.
 */
#include "features/vaccine/review/PopupVaccineReviewFilter.h"

#include <string>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

// Item names count from 1 while the arrays count from 0: group 1, index 0 is "Item1-1".
std::string ItemName(int a_nGroup, int a_nIndex) {
    return "Item" + std::to_string(a_nGroup) + "-" + std::to_string(a_nIndex + 1);
}

}  // namespace

// Null when either the button or its colour selector is missing; callers skip such an item.
HColorSelector* PopupVaccineReviewFilter::Item(int a_nGroup, int a_nIndex) {
    engine::Button* button = Buttons[ItemName(a_nGroup, a_nIndex)];
    return button ? button->object().GetComponent<HColorSelector>() : nullptr;
}

void PopupVaccineReviewFilter::OnInit() {
    TakeBag();
    InitDicObject();
    // The shared pointer is kept as well as the values, because OnBtnOK must write into the
    // caller's own array.
    if (const auto* ages = Params.TryGet<std::shared_ptr<review::AgeFilter>>("filter1")) m_bFilter01 = *ages;
    if (const auto* vaccines = Params.TryGet<std::shared_ptr<review::VaccineFilter>>("filter2"))
        m_bFilter02 = *vaccines;
    if (!m_bFilter01 || !m_bFilter02)
        engine::Log::Warning("PopupVaccineReviewFilter: opened without the filters");
    // With a filter missing, its working copy keeps the all-false start, so the popup still opens
    // and shows nothing selected.
    if (m_bFilter01) m_bFilterTmp01 = *m_bFilter01;
    if (m_bFilter02) m_bFilterTmp02 = *m_bFilter02;

    const engine::Ref<PopupVaccineReviewFilter> self(this);
    if (engine::Button* ok = Buttons["BtnOK"])
        ok->onClick().AddListener([self] {
            if (PopupVaccineReviewFilter* p = self.Get()) p->OnBtnOK();
        });
    if (engine::Button* close = Buttons["BtnClose"])
        close->onClick().AddListener([self] {
            if (PopupVaccineReviewFilter* p = self.Get()) p->OnBtnClose();
        });
    // Group and index are captured by value, so each button keeps its own pair after the loop
    // ends. The counts also bound the indices that reach OnItem, which does not check them itself.
    const auto bindGroup = [&](int a_nGroup, int a_nCount) {
        for (int i = 0; i < a_nCount; ++i)
            if (engine::Button* item = Buttons[ItemName(a_nGroup, i)])
                item->onClick().AddListener([self, a_nGroup, i] {
                    if (PopupVaccineReviewFilter* p = self.Get()) p->OnItem(a_nGroup, i);
                });
    };
    bindGroup(1, review::kAgeGroupCount);
    bindGroup(2, review::kVaccineCount);
    ShowItems();
}

void PopupVaccineReviewFilter::ShowItems() {
    for (int i = 0; i < review::kAgeGroupCount; ++i)
        if (HColorSelector* item = Item(1, i))
            item->Select(m_bFilterTmp01[static_cast<size_t>(i)] ? kSelected : kUnselected);
    for (int i = 0; i < review::kVaccineCount; ++i)
        if (HColorSelector* item = Item(2, i))
            item->Select(m_bFilterTmp02[static_cast<size_t>(i)] ? kSelected : kUnselected);
}

void PopupVaccineReviewFilter::OnItem(int a_nGroup, int a_nIndex) {
    HColorSelector* item = Item(a_nGroup, a_nIndex);
    if (!item) return;
    // The item's own colour says whether it is on.
    const bool on = item->SelectedIndex() != kSelected;
    // Group 1 is the age groups and any other number the vaccines. The reference lets the single
    // assignment below serve both arrays.
    bool& flag = a_nGroup == 1 ? m_bFilterTmp01[static_cast<size_t>(a_nIndex)]
                               : m_bFilterTmp02[static_cast<size_t>(a_nIndex)];
    flag = on;
    item->Select(on ? kSelected : kUnselected);
}

// Each array is written only if the caller supplied it. This must happen before CloseAndCall,
// since the callback may read the filters at once.
void PopupVaccineReviewFilter::OnBtnOK() {
    if (m_bClosed) return;
    if (m_bFilter01) *m_bFilter01 = m_bFilterTmp01;
    if (m_bFilter02) *m_bFilter02 = m_bFilterTmp02;
    CloseAndCall();
}

void PopupVaccineReviewFilter::OnBtnClose() {
    if (m_bClosed) return;
    CloseAndCall();
}

// The flag is set first, so another press on OK or Close while the popup goes away neither writes
// nor calls back again.
void PopupVaccineReviewFilter::CloseAndCall() {
    m_bClosed = true;
    const HRunnable::Func* cb = Params.TryGet<HRunnable::Func>("cb");
    // The callback is copied before the pop because cb points into this popup's own parameters,
    // which may not outlive it. After the pop only local variables are used.
    HRunnable::Func call = cb ? *cb : HRunnable::Func();
    if (Navigation* nav = Navigation::current()) nav->PopPopup(ViewComponent.Get(), true);
    if (call) call();
}

VESKO_COMPONENT(PopupVaccineReviewFilter,
                .Base<HDicObject>()
                    .Field("ViewComponent", &PopupVaccineReviewFilter::ViewComponent)
                    .Method("OnInit", &PopupVaccineReviewFilter::OnInit)
                    .Method("OnBtnEscape", &PopupVaccineReviewFilter::OnBtnEscape)
                    .Method("OnBtnOK", &PopupVaccineReviewFilter::OnBtnOK)
                    .Method("OnBtnClose", &PopupVaccineReviewFilter::OnBtnClose));

}  // namespace vesko
