#pragma once

#include <type_traits>

#include "framework/core/data/HParams.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace screen_script {

// Finds the script's container, whichever kind its ViewComponent names, and makes the script's back-key
// handler the container's.
template <class Script>
inline void InstallBackKey(Script& a_script) {
    using Container = std::remove_pointer_t<decltype(a_script.ViewComponent.Get())>;
    if (!a_script.ViewComponent)
        a_script.ViewComponent.Reset(a_script.object().template GetComponent<Container>());
    if (Container* view = a_script.ViewComponent.Get()) {
        engine::Ref<Script> self(&a_script);
        view->OnBtnBackCallback = [self] {
            Script* s = self.Get();
            return s ? s->OnBtnEscape() : true;
        };
    }
}

}  // namespace screen_script

// What every script beside a screen's or popup's container (Container: HView or HPopup) does the same way: at
// creation it makes OnBtnEscape the container's back-key handler (and publishes itself, PublishedScript); its
// first frame runs OnInit.
template <class Container>
class ScreenScript : public HDicObject {
public:
    // Set in the template, or found on the same object.
    engine::Ref<Container> ViewComponent;
    // The container's bag, taken by OnInit.
    HParams Params;

    virtual void OnInit() = 0;
    // True lets the navigation pop the container; false: the script has dealt with the key itself.
    virtual bool OnBtnEscape() = 0;

    void Awake() override {
        HDicObject::Awake();
        SetCurrent(true);
        screen_script::InstallBackKey(*this);
    }
    void Start() override { OnInit(); }
    void OnDestroy() override {
        SetCurrent(false);
        HDicObject::OnDestroy();
    }

protected:
    ScreenScript() = default;
    // A copy keeps the container reference; the bag comes with the push.
    ScreenScript(const ScreenScript& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void TakeBag() {
        if (Container* container = ViewComponent.Get()) Params = container->Params;
    }
    // Publishes this instance as its kind's current one, or withdraws it; nothing for a kind without one.
    virtual void SetCurrent(bool /*a_bSet*/) {}
};

// A script kind (Self, built on Base) with a static current of its own: its instance from its creation until
// it is destroyed. A kind derived from one with a current gets a separate one.
template <class Self, class Base>
class PublishedScript : public Base {
public:
    static Self* current() { return s_current.Get(); }

protected:
    PublishedScript() = default;
    PublishedScript(const PublishedScript& a_other) = default;

    void SetCurrent(bool a_bSet) override {
        if (a_bSet)
            s_current.Reset(static_cast<Self*>(this));
        else if (s_current.Get() == this)
            s_current.Reset();
    }

private:
    static inline engine::Ref<Self> s_current;
};

}  // namespace vesko
