#pragma once

#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HView;

// The common part of the screens the navigation's stock calls push (web, message, image, crop): beside the
// screen's container, on its first frame it takes the bag, indexes every named child and hands the bag to
// ReadBag; the back key lets the navigation pop the screen, and a back button wired to OnBtnBack pops it
// too.
class StockScreen : public HDicObject {
public:
    engine::Ref<HView> ViewComponent;
    HParams Params;

    StockScreen() = default;
    StockScreen(const StockScreen& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void OnBtnBack();
    bool OnBtnEscape() { return true; }
    // Whether the first frame has read the bag.
    bool IsInit() const { return m_bInit; }

    void Awake() override;
    void Start() override;

protected:
    // Each screen's own keys; nothing here.
    virtual void ReadBag(const HParams& /*a_params*/) {}
    // The safe-area margins the container wrote into the marker of its first canvas's root view; each is
    // left as it is when there is none.
    void ReadMargins(float& a_fTop, float& a_fBottom) const;

private:
    bool m_bInit = false;
};

}  // namespace vesko
