#pragma once

#include <cstdint>

#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The ready-made script of a plain screen with a back button ("BtnBack") and a page index: on its first
// frame it takes the bag, indexes its markers and buttons and reads "PageIndex" when the bag holds it. The
// back key and the back button both pop the screen itself, so the navigation never pops a second one.
class _ViewDefault : public PublishedScript<_ViewDefault, ScreenScript<HView>> {
public:
    int32_t m_nPageIndex = 0;

    _ViewDefault() = default;
    // A copy starts at page 0 again; its bag comes with the push.
    _ViewDefault(const _ViewDefault& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void UpdateView() {}
    void OnBtnBack();
    bool OnBtnEscape() override;
};

}  // namespace vesko
