/*
 * Switches a list of scene objects so that the one at SelectorIndex is active and the rest are
 * not. A valid index goes straight to UpdateItem, which walks the list; a name is first turned
 * into an index. The HSelectorItem of each object is looked up once into a second list that shares
 * the indexes of SelectorObj, and only the selected one is told.
 */
#include "framework/ui/widgets/HSelector.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

using engine::Object;

// The off list runs second, so an object in both lists ends up inactive.
void HSelectorItem::UpdateItem(bool a_bOn) {
    if (!a_bOn) return;
    for (const auto& ref : ObjStatusOnExts)
        if (Object* o = ref.Get()) o->SetActive(true);
    for (const auto& ref : ObjStatusOffExts)
        if (Object* o = ref.Get()) o->SetActive(false);
}

// UpdateItem shows whatever SelectorIndex holds by now, so a selection made before Awake is kept.
void HSelector::Awake() {
    GatherItems();
    UpdateItem();
}

// Code may select before the selector's object was ever active; the items are gathered then.
void HSelector::GatherItems() {
    // One pass only: entries added to SelectorObj afterwards are still switched, but their items
    // are not looked up.
    if (m_bItemsGathered) return;
    m_bItemsGathered = true;
    m_selectorItems.clear();
    for (const auto& ref : SelectorObj) {
        Object* o = ref.Get();
        // A missing object or item still adds an empty entry, which keeps both lists on the same
        // index.
        m_selectorItems.emplace_back(o ? o->GetComponent<HSelectorItem>() : nullptr);
    }
}

Object* HSelector::Select(int a_nIndex) {
    if (a_nIndex < 0 || a_nIndex >= static_cast<int>(SelectorObj.size())) return nullptr;
    SelectorIndex = a_nIndex;
    return UpdateItem();
}

Object* HSelector::Select(std::string_view a_strName) {
    for (size_t i = 0; i < SelectorObj.size(); ++i)
        if (Object* o = SelectorObj[i].Get(); o && o->name() == a_strName) return Select(static_cast<int>(i));
    return nullptr;
}

void HSelector::UnselectAll() {
    // -1 keeps a later UpdateItem from activating a variant again.
    SelectorIndex = -1;
    for (const auto& ref : SelectorObj)
        if (Object* o = ref.Get()) o->SetActive(false);
}

Object* HSelector::UpdateItem() {
    if (SelectorObj.empty()) return nullptr;
    GatherItems();
    Object* selected = nullptr;
    for (size_t i = 0; i < SelectorObj.size(); ++i) {
        Object* o = SelectorObj[i].Get();
        if (!o) continue;
        if (static_cast<int>(i) == SelectorIndex) {
            o->SetActive(true);
            selected = o;
            if (i < m_selectorItems.size())
                if (HSelectorItem* item = m_selectorItems[i].Get()) item->UpdateItem(true);
        } else {
            o->SetActive(false);
        }
    }
    return selected;
}

Object* HSelector::SelectedObject() const {
    if (SelectorIndex < 0 || SelectorIndex >= static_cast<int>(SelectorObj.size())) return nullptr;
    return SelectorObj[static_cast<size_t>(SelectorIndex)].Get();
}

VESKO_COMPONENT(HSelectorItem, .Field("ObjStatusOnExts", &HSelectorItem::ObjStatusOnExts)
                                   .Field("ObjStatusOffExts", &HSelectorItem::ObjStatusOffExts)
                                   .Method("UpdateItem", &HSelectorItem::UpdateItem));

// The casts pick one overload each; both are registered under the same name.
VESKO_COMPONENT(HSelector,
                .Field("SelectorObj", &HSelector::SelectorObj)
                    .Field("SelectorIndex", &HSelector::SelectorIndex)
                    .Method("Select", static_cast<Object* (HSelector::*)(int)>(&HSelector::Select))
                    .Method("Select",
                            static_cast<Object* (HSelector::*)(std::string_view)>(&HSelector::Select))
                    .Method("UnselectAll", &HSelector::UnselectAll)
                    .Method("UpdateItem", &HSelector::UpdateItem));

}  // namespace vesko
