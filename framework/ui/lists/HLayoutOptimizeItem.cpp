/*
 * Freezes a laid-out object by writing its current size into its layout element and switching off
 * the fitters and layout groups below it, and undoes this on request. Collecting fills one list
 * per component kind with a parallel list of flags, Backup reads the flags, Optimize freezes and
 * Restore writes the flags back. Two state flags keep these steps in order.
 */
#include "framework/ui/lists/HLayoutOptimizeItem.h"

#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

namespace {

// Refills both lists in step, so a_status[i] belongs to a_out[i]. The flags are only placeholders
// of true until Save reads the real ones.
template <class T>
void Collect(const engine::Object& a_object, std::vector<engine::Ref<T>>& a_out,
             std::vector<bool>& a_status) {
    a_out.clear();
    for (T* c : a_object.GetComponentsInChildren<T>(true)) a_out.emplace_back(c);
    a_status.assign(a_out.size(), true);
}

// An entry whose component is gone keeps its old flag, so the indices stay aligned.
template <class T>
void Save(const std::vector<engine::Ref<T>>& a_components, std::vector<bool>& a_status) {
    for (size_t i = 0; i < a_components.size(); ++i)
        if (T* c = a_components[i].Get()) a_status[i] = c->enabled();
}

template <class T>
void DisableAll(const std::vector<engine::Ref<T>>& a_components) {
    for (const auto& ref : a_components)
        if (T* c = ref.Get()) c->SetEnabled(false);
}

template <class T>
void Reenable(const std::vector<engine::Ref<T>>& a_components, const std::vector<bool>& a_status) {
    for (size_t i = 0; i < a_components.size(); ++i)
        if (T* c = a_components[i].Get()) c->SetEnabled(a_status[i]);
}

}  // namespace

void HLayoutOptimizeItem::OnInitOptimizeItem() {
    if (m_bInitOptimizeItem) return;
    engine::Object& o = object();
    m_rectTrans.Reset(engine::RectTransform::Of(o));
    engine::LayoutElement* element = o.GetComponent<engine::LayoutElement>();
    if (!element) element = o.AddComponent<engine::LayoutElement>();
    m_layoutElement.Reset(element);
    Collect(o, m_csfs, m_csfsOriginStatus);
    Collect(o, m_vls, m_vlsOriginStatus);
    Collect(o, m_hls, m_hlsOriginStatus);
    Collect(o, m_gls, m_glssOriginStatus);
    m_bInitOptimizeItem = true;
}

// Call this only while the layout is not frozen: after Optimize the components read as disabled,
// and Restore would then leave them off.
void HLayoutOptimizeItem::Backup() {
    if (!m_bInitOptimizeItem) return;
    Save(m_csfs, m_csfsOriginStatus);
    Save(m_vls, m_vlsOriginStatus);
    Save(m_hls, m_hlsOriginStatus);
    Save(m_gls, m_glssOriginStatus);
}

void HLayoutOptimizeItem::Optimize(bool a_bReloadComponets) {
    if (m_bOptimized) return;
    // Without a reload, a later freeze reuses the lists and the flags of the last Backup.
    if (!m_bInitOptimizeItem || a_bReloadComponets) {
        // OnInitOptimizeItem returns at once while this flag is set, so it has to be cleared for a
        // reload.
        m_bInitOptimizeItem = false;
        OnInitOptimizeItem();
        Backup();
    }
    if (engine::LayoutElement* element = m_layoutElement.Get()) {
        const engine::RectTransform* rect = m_rectTrans.Get();
        // Example: a 300x80 row gets 300 as minimum and preferred width and 80 as both heights.
        const float width = rect ? rect->rect().width : 0.f;
        const float height = rect ? rect->rect().height : 0.f;
        element->SetMinWidth(width);
        element->SetPreferredWidth(element->minWidth());
        element->SetMinHeight(height);
        element->SetPreferredHeight(element->minHeight());
    }
    DisableAll(m_csfs);
    DisableAll(m_vls);
    DisableAll(m_hls);
    DisableAll(m_gls);
    m_bOptimized = true;
}

void HLayoutOptimizeItem::Restore() {
    // Without a freeze the saved flags may be out of date and would overwrite the current ones.
    if (!m_bInitOptimizeItem || !m_bOptimized) return;
    Reenable(m_csfs, m_csfsOriginStatus);
    Reenable(m_vls, m_vlsOriginStatus);
    Reenable(m_hls, m_hlsOriginStatus);
    Reenable(m_gls, m_glssOriginStatus);
    if (engine::LayoutElement* element = m_layoutElement.Get()) {
        // -1 is the element's "not set"; sizes it had before the first freeze are not kept.
        element->SetMinWidth(-1);
        element->SetPreferredWidth(-1);
        element->SetMinHeight(-1);
        element->SetPreferredHeight(-1);
    }
    m_bOptimized = false;
}

VESKO_COMPONENT(HLayoutOptimizeItem,
                .Base<HGameObject>()
                    .Method("OnInitOptimizeItem", &HLayoutOptimizeItem::OnInitOptimizeItem)
                    .Method("Backup", &HLayoutOptimizeItem::Backup)
                    .Method("Optimize", &HLayoutOptimizeItem::Optimize)
                    .Method("Restore", &HLayoutOptimizeItem::Restore));

}  // namespace vesko
