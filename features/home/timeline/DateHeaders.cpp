/*
 * Walks diary rows in list order and switches their date headers, using the widgets that binding
 * stored in each row's Params. The date is read back from the row's text, so rows must be filled
 * first. The previous date lives in the object, so each pass over a list needs a fresh
 * DateHeaders, as Apply makes.
 */
#include "features/home/timeline/DateHeaders.h"

#include "platform/engine/Object.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

engine::Object* HeaderOf(const HScrollItem& a_row) {
    const auto* rect = a_row.Params.TryGet<engine::Ref<engine::RectTransform>>("tranDate");
    engine::RectTransform* r = rect ? rect->Get() : nullptr;
    return r ? &r->object() : nullptr;
}

std::string HeaderText(const HScrollItem& a_row) {
    const auto* text = a_row.Params.TryGet<engine::Ref<engine::Text>>("TextDate");
    const engine::Text* t = text ? text->Get() : nullptr;
    return t ? t->text() : std::string();
}

}  // namespace

void DateHeaders::Next(HScrollItem& a_row) {
    const std::string date = HeaderText(a_row);
    // The first row shows its header even when its date text is empty and so equals the initial
    // m_strPrevious.
    const bool show = m_bFirst || date != m_strPrevious;
    m_bFirst = false;
    m_strPrevious = date;
    engine::Object* header = HeaderOf(a_row);
    // A header already in the right state is left alone, which spares the row a layout update.
    if (!header || header->activeSelf() == show) return;
    // A row's layout is frozen: the header changes while it is unfrozen, then the list re-measures its rows.
    const engine::Ref<HScrollRect> listRef(m_list);
    const engine::Ref<engine::RectTransform> headerRef(header->GetComponent<engine::RectTransform>());
    a_row.UpdateLayout([headerRef, listRef, show] {
        if (engine::RectTransform* h = headerRef.Get()) h->object().SetActive(show);
        if (HScrollRect* l = listRef.Get()) l->UpdateScrollItemsVisible();
    });
}

void DateHeaders::Apply(HScrollRect& a_list) {
    DateHeaders headers(a_list);
    for (const engine::Ref<HScrollItem>& ref : a_list.ItemList())
        if (HScrollItem* row = ref.Get()) headers.Next(*row);
}

}  // namespace vesko
