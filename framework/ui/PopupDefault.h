#pragma once

#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

// The ready-made script of a popup that needs no logic of its own, beside the popup's container: on its
// first frame it takes the bag and indexes every named child; the back key and a close button wired to
// OnBtnClose in the template close it wherever it stands in the popup stack.
class PopupDefault : public HDicObject {
public:
    engine::Ref<HPopup> ViewComponent;
    HParams Params;

    PopupDefault() = default;
    PopupDefault(const PopupDefault& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    static PopupDefault* current() { return s_current.Get(); }

    void OnInit();
    void OnBtnClose();
    // False: the popup has closed itself, the navigation pops nothing more.
    bool OnBtnEscape();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<PopupDefault> s_current;
};

}  // namespace vesko
