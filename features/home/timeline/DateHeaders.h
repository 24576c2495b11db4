#pragma once

#include <string>

#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"

namespace vesko {

// The date headers of a list of diary rows (bound by DiaryEntryDisplay::BindListItem): a row shows its
// header only where its date differs from the row shown before it. Feed the shown rows in list order.
class DateHeaders {
public:
    explicit DateHeaders(HScrollRect& a_list) : m_list(&a_list) {}

    void Next(HScrollItem& a_row);

    // Every row of the list is shown.
    static void Apply(HScrollRect& a_list);

private:
    HScrollRect* m_list;
    bool m_bFirst = true;
    std::string m_strPrevious;
};

}  // namespace vesko
