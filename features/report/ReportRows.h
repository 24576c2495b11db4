#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

// What the report list and the report sharing do alike with their rows of reports.
class ReportRows {
public:
    static constexpr const char* kRecordKey = "DataItem";

    // Binds the row to the report at the index and gives it; none for no row, an index outside the reports
    // or an empty place.
    static HKeyValueDataNode::Ptr Bind(HScrollItem* a_row, int a_nIndex, HKeyValueData& a_reports);
    // The report a row is bound to; none for no row or a row not bound yet.
    static HKeyValueDataNode::Ptr RecordOf(const HScrollItem* a_row);
    // The row's button of that name, active or not.
    static engine::Button* Button(HScrollItem& a_row, const char* a_szName);
    // Writes the row's "Text1".
    static void SetText(HScrollItem& a_row, const std::string& a_strText);

    // Wires the row's buttons of those names to the view's handlers, once a row (a reused row keeps its
    // listeners); a handler runs only while the view lives.
    template <class TView>
    static void Wire(TView& a_view, HScrollItem& a_row,
                     std::initializer_list<std::pair<const char*, void (TView::*)(HScrollItem*)>> a_buttons) {
        if (a_row.Params.ContainKey(kWiredKey)) return;
        a_row.Params.SetBool(kWiredKey, true);
        const engine::Ref<TView> self(&a_view);
        const engine::Ref<HScrollItem> row(&a_row);
        for (const auto& [name, fn] : a_buttons)
            if (engine::Button* b = Button(a_row, name))
                b->onClick().AddListener([self, row, fn] {
                    if (TView* v = self.Get()) (v->*fn)(row.Get());
                });
    }

    // Opens the report editor on the report, or on a new one for none; a_onUpdated runs when it answers
    // {"UPDATED": true}.
    static void OpenEditor(const HKeyValueDataNode::Ptr& a_report, std::function<void()> a_onUpdated);
    // The view's reload as a callback that does nothing once the view is gone.
    template <class TView>
    static std::function<void()> WhileAlive(TView& a_view, void (TView::*a_fn)()) {
        const engine::Ref<TView> self(&a_view);
        return [self, a_fn] {
            if (TView* v = self.Get()) (v->*a_fn)();
        };
    }

private:
    static constexpr const char* kWiredKey = "Wired";
};

}  // namespace vesko
