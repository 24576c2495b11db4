#pragma once

#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HView;

// The ready-made script of a screen that needs no logic of its own, beside the screen's container: on its
// first frame it takes the bag and indexes every named child; the back key lets the navigation pop the
// screen (or end the application on the last one), and a back button wired to OnBtnBack in the template
// pops it too.
class ViewDefault : public HDicObject {
public:
    // Set in the template, or found on the same object.
    engine::Ref<HView> ViewComponent;
    HParams Params;

    ViewDefault() = default;
    // A copy keeps the container reference; the bag comes with the push.
    ViewDefault(const ViewDefault& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    // The instance from its creation until it is destroyed.
    static ViewDefault* current() { return s_current.Get(); }

    void OnInit();
    void OnBtnBack();
    bool OnBtnEscape() { return true; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // Publishes this instance as its kind's current one, or withdraws it.
    virtual void SetCurrent(bool a_bSet);

private:
    static inline engine::Ref<ViewDefault> s_current;
};

// The same screen whose template carries a top bar.
class ViewDefaultTopbar : public ViewDefault {
public:
    ViewDefaultTopbar() = default;
    ViewDefaultTopbar(const ViewDefaultTopbar& a_other) = default;

    static ViewDefaultTopbar* current() { return s_current.Get(); }

protected:
    void SetCurrent(bool a_bSet) override;

private:
    static inline engine::Ref<ViewDefaultTopbar> s_current;
};

}  // namespace vesko
