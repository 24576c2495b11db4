#pragma once

#include "framework/ui/lists/ScrollRectFaster.h"

namespace vesko {

// A scroll view inside another one: a drag that starts across the axis this one does not scroll belongs to
// the enclosing scroll views, so that a vertical list inside a horizontal page view still turns the pages.
class ScrollRectEx : public ScrollRectFaster {
public:
    ScrollRectEx() = default;
    // A copy takes the settings, never a drag in progress.
    ScrollRectEx(const ScrollRectEx& a_other) : ScrollRectFaster(a_other) {}

    void OnInitializePotentialDrag(engine::PointerEventData& a_data) override;
    void OnBeginDrag(engine::PointerEventData& a_data) override;
    void OnDrag(engine::PointerEventData& a_data) override;
    void OnEndDrag(engine::PointerEventData& a_data) override;

private:
    bool routeToParent = false;
};

}  // namespace vesko
