#pragma once

#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

// The explanation shown at the first launch before the runtime permissions are asked for: its OK button and
// the back key close it and then call the bag's "cb", which goes on with the requests.
class PopupPermission : public HDicObject {
public:
    engine::Ref<HPopup> ViewComponent;
    HParams Params;

    PopupPermission() = default;
    PopupPermission(const PopupPermission& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    static PopupPermission* current() { return s_current.Get(); }

    void OnInit();
    void InitView() {}
    void UpdateView() {}
    // First the popup leaves the popup stack, then "cb" runs (once).
    void OnBtnClose();
    bool OnBtnEscape();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<PopupPermission> s_current;
    bool m_bClosed = false;
};

}  // namespace vesko
