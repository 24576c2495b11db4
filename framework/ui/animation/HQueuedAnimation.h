#pragma once

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace detail {
// The change per second that covers the distance in the duration; none when that is no finite number (a zero
// duration): such an item ends at its first step instead, so that no infinity reaches a transform or colour.
inline std::optional<float> PerSecond(float a_fDistance, float a_fDuration) {
    const float f = a_fDistance / a_fDuration;
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}
}  // namespace detail

// The shared frame of the single-property animations: a first-in first-out queue of items played one at a
// time by the per-frame update, stepped by the frame time, so a frame without an update (component disabled,
// object inactive) does not advance them. An add starts nothing by itself; the next update takes the item.
// With AutoStart the component starts itself from its editor values when it is created.
//
// Item needs a member `HRunnable::Func& Callback()`: the end callback, taken out of the item when it ends.
template <class Item>
class HQueuedAnimation : public engine::Component {
public:
    // Editor values of the animation a component with AutoStart starts itself with, in seconds.
    float Duration = 1;
    float Offset = 0;
    bool AutoStart = false;

    void Awake() override {
        if (AutoStart) StartFromEditor();
    }

    bool IsAnimating() const { return m_bAnimating; }
    // Back to idle at once: values stay where they are and no callback runs.
    void ClearAnimation() {
        m_curAnimationItem.reset();
        m_ltAnimationItems.clear();
        m_bAnimating = false;
    }
    size_t QueuedCount() const { return m_ltAnimationItems.size(); }

    void Update() final {
        if (!m_curAnimationItem) {
            if (m_ltAnimationItems.empty()) {
                m_bAnimating = false;
                return;
            }
            m_curAnimationItem.emplace(std::move(m_ltAnimationItems.front()));
            m_ltAnimationItems.pop_front();
            m_bAnimating = true;
            TakeItem(*m_curAnimationItem);
        }
        const engine::Engine* e = engine::Engine::current();
        const float fFrameTime = e ? static_cast<float>(e->deltaTime()) : 0.f;
        const Step step = StepItem(*m_curAnimationItem, fFrameTime);
        if (step == Step::Running) return;
        HRunnable::Func cb = std::move(m_curAnimationItem->Callback());
        // The state is settled before the callback, so that a callback may start the next animation.
        m_curAnimationItem.reset();
        if (step == Step::Complete) m_bAnimating = false;
        if (cb) DeliverCallback(std::move(cb));
    }

protected:
    enum class Step {
        Running,
        Complete,
        // Done, but the component reads as animating until the next update finds the queue empty.
        CompleteStillAnimating,
    };

    HQueuedAnimation() = default;
    // A copy takes the editor values; queue and current item belong to the instance.
    HQueuedAnimation(const HQueuedAnimation& a_other)
        : engine::Component(a_other),
          Duration(a_other.Duration),
          Offset(a_other.Offset),
          AutoStart(a_other.AutoStart) {}

    // The editor fields and the method every queued animation registers.
    template <class T>
    static void DescribeQueued(engine::KindBuilder<T>& a_b) {
        a_b.Field("Duration", &HQueuedAnimation::Duration)
            .Field("Offset", &HQueuedAnimation::Offset)
            .Field("AutoStart", &HQueuedAnimation::AutoStart)
            .Method("ClearAnimation", &HQueuedAnimation::ClearAnimation);
    }

    // The AutoStart animation, from the editor values and without a callback.
    virtual void StartFromEditor() = 0;
    // False, with a warning naming the kind of animation, for a negative duration: no item is queued then.
    bool AcceptsDuration(float a_fDuration, const char* a_szWhat) {
        if (!(a_fDuration < 0)) return true;
        engine::Log::Warning(std::string(a_szWhat) + " animation refused on " + object().name() +
                             ": duration " + std::to_string(a_fDuration));
        return false;
    }

    // The item has just become current; it steps in the same update.
    virtual void TakeItem(Item& a_item) = 0;
    virtual Step StepItem(Item& a_item, float a_fFrameTime) = 0;
    virtual void DeliverCallback(HRunnable::Func a_cb) {
        detail::CallGuarded("animation end callback", a_cb);
    }

    void QueueItem(Item a_item) { m_ltAnimationItems.push_back(std::move(a_item)); }

    bool m_bAnimating = false;
    std::optional<Item> m_curAnimationItem;
    std::deque<Item> m_ltAnimationItems;
};

}  // namespace vesko
