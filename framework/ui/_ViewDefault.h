#pragma once

#include <cstdint>

#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HView;

// The ready-made script of a plain screen with a back button ("BtnBack") and a page index: on its first
// frame it takes the bag, indexes its markers and buttons and reads "PageIndex" when the bag holds it. The
// back key and the back button both pop the screen itself, so the navigation never pops a second one.
class _ViewDefault : public HDicObject {
public:
    engine::Ref<HView> ViewComponent;
    HParams Params;
    int32_t m_nPageIndex = 0;

    _ViewDefault() = default;
    _ViewDefault(const _ViewDefault& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    static _ViewDefault* current() { return s_current.Get(); }

    void OnInit();
    void UpdateView() {}
    void OnBtnBack();
    bool OnBtnEscape();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<_ViewDefault> s_current;
};

}  // namespace vesko
