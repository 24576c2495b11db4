#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko {

// Extra objects of one variant of an HSelector: shown and hidden while that variant is the selected one. A
// deselected variant's item is not told, so its objects keep what the last selection set.
class HSelectorItem : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> ObjStatusOnExts;
    std::vector<engine::Ref<engine::Object>> ObjStatusOffExts;

    // With true: the on objects are activated and the off objects deactivated; false changes nothing.
    void UpdateItem(bool a_bOn);
};

// Keeps exactly one of several variants (scene objects) active, by index or by object name; -1 selects none.
class HSelector : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> SelectorObj;
    int SelectorIndex = 0;

    // The selected variant; none, with nothing changed, for an index outside the variants.
    engine::Object* Select(int a_nIndex);
    // The first variant of that object name; none when no name matches.
    engine::Object* Select(std::string_view a_strName);
    void UnselectAll();
    // Activates the variant at SelectorIndex (telling its item) and deactivates the others; the activated
    // one, or none when the index matches no variant.
    engine::Object* UpdateItem();
    engine::Object* SelectedObject() const;

    void Awake() override;

private:
    void GatherItems();

    std::vector<engine::Ref<HSelectorItem>> m_selectorItems;
    bool m_bItemsGathered = false;
};

}  // namespace vesko
