#pragma once

#include <cstdint>

#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class Canvas;
}

// The dimmed background the view stack keeps directly below the top popup. Made once, on first use, and then
// only shown, hidden and re-ordered by the view stack; it reports each change of its visibility, with the
// sorting order of its canvas, to whatever the template wires to OnPopupVisible.
class PopupBG : public HPopup {
public:
    using PopupVisible = engine::UIEvent<bool, int32_t>;

    // The canvas whose order is reported; the first canvas below when the template leaves it unset.
    engine::Ref<engine::Canvas> canvas;
    PopupVisible OnPopupVisible;

    PopupBG() = default;
    PopupBG(const PopupBG& a_other)
        : HPopup(a_other), canvas(a_other.canvas), OnPopupVisible(a_other.OnPopupVisible) {}

    // The existing background, or none.
    static PopupBG* current() { return s_current.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int32_t ReportedOrder();

    static inline engine::Ref<PopupBG> s_current;
};

}  // namespace vesko
