#pragma once

#include <algorithm>
#include <functional>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"

namespace vesko {

// Adds the next rows of a_records that a_list does not hold yet, at most a_nPerFrame of them, each built by
// a_build; true when rows remain for a later frame. A long page is made a slice a frame, so that no single
// frame carries all of it.
inline bool AddRowSlice(HScrollRect& a_list, HKeyValueData& a_records, int a_nPerFrame,
                        const std::function<void(HScrollItem&, const HKeyValueDataNode::Ptr&)>& a_build) {
    const int from = static_cast<int>(a_list.ItemList().size());
    const int to = std::min(a_records.Count(), from + a_nPerFrame);
    for (int i = from; i < to; ++i) {
        const HKeyValueDataNode::Ptr record = a_records[i];
        a_list.AddListItemToTail(
            [&a_build, &record](int, HScrollItem* a_row) {
                if (a_row) a_build(*a_row, record);
            },
            true);
    }
    const int made = static_cast<int>(a_list.ItemList().size()) - from;
    return made > 0 && from + made < a_records.Count();
}

}  // namespace vesko
