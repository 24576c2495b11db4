/*
 * Queues tween items per channel and plays each one through a coroutine. An add call builds an
 * item and hands it to Queue; Play moves the front item into the channel's playing slot, and
 * StartPlaying launches RunItem, at once or after a wait for activation. RunItem calls StartStep
 * once, Apply on each step and EndPass after each pass, then EndItem, which plays the next item.
 * The playing slot is the state they share: Stop clears it, and a task or wait that no longer
 * finds its own item there gives up.
 */
#include "framework/ui/animation/HAnimation.h"

#include <limits>
#include <utility>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko {

using engine::Color;
using engine::Vec3;

namespace {

// Reads 0 when there is no current engine.
double RealTimeNow() {
    const engine::Engine* e = engine::Engine::current();
    return e ? e->realtimeSinceStartup() : 0.0;
}

Vec3 Uniform(float a_f) { return {a_f, a_f, a_f}; }

// The factor is not clamped, so a curve may overshoot: from 0 to 10 with a factor of 1.2 gives 12.
Vec3 Lerp(Vec3 a_from, Vec3 a_to, float a_v) { return a_from + (a_to - a_from) * a_v; }

Color Lerp(Color a_from, Color a_to, float a_v) {
    return {a_from.r + (a_to.r - a_from.r) * a_v, a_from.g + (a_to.g - a_from.g) * a_v,
            a_from.b + (a_to.b - a_from.b) * a_v, a_from.a + (a_to.a - a_from.a) * a_v};
}

// A scale, translate or rotate item towards a_to: from a_from, or without one from where the target stands
// when the item starts.
template <class Item>
std::shared_ptr<Item> MoveItem(Vec3 a_to, const Vec3* a_from = nullptr) {
    auto item = std::make_shared<Item>();
    item->To = a_to;
    if (a_from) {
        item->From = *a_from;
        // Tells StartStep to keep this start instead of reading one from the target.
        item->_FromSet = true;
    }
    return item;
}

}  // namespace

void HAnimation::Awake() {
    HGameObject::Awake();
    if (!Target) Target.Reset(engine::RectTransform::Of(object()));
}

// Delay has no channel of its own and lands on colour here, so the const overload filters it out
// before calling this one.
HAnimation::Channel& HAnimation::ChannelOf(AnimationType a_type) {
    switch (a_type) {
        case AnimationType::Scale:
            return m_scale;
        case AnimationType::Translate:
            return m_translate;
        case AnimationType::Rotate:
            return m_rotate;
        case AnimationType::Color:
        case AnimationType::Delay:
            break;
    }
    return m_color;
}

// Shares the switch above through a const_cast; nothing is modified on the way.
const HAnimation::Channel* HAnimation::ChannelOf(AnimationType a_type) const {
    return a_type == AnimationType::Delay ? nullptr : &const_cast<HAnimation*>(this)->ChannelOf(a_type);
}

bool HAnimation::IsPlaying(AnimationType a_type) const {
    const Channel* c = ChannelOf(a_type);
    return c && c->playing != nullptr;
}

size_t HAnimation::QueuedCount(AnimationType a_type) const {
    const Channel* c = ChannelOf(a_type);
    return c ? c->queue.size() : 0;
}

void HAnimation::Queue(std::shared_ptr<AniItemBase> a_item, AnimationType a_channel, float a_fDuration,
                       int a_nLoopCount, const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    // StartStep, Apply and EndPass cast the item by this type, so the item passed in must be the
    // struct that belongs to the channel.
    a_item->Type = a_channel;
    // A negative duration counts as 0, which makes the first Apply of a pass its last.
    a_item->Duration = a_fDuration < 0 ? 0 : a_fDuration;
    // A count of 3 gives three passes; 1, 0 and the default -1 give one each, because the count is
    // lowered before it is tested.
    a_item->LoopCount = a_nLoopCount;
    // The item holds its own curve, so the caller's pointer is not needed after this call.
    a_item->Curve = a_curve ? *a_curve : engine::AnimationCurve::Linear(0, 0, 1, 1);
    a_item->cbEnd = std::move(a_cbEnd);
    ChannelOf(a_channel).queue.push_back(std::move(a_item));
}

void HAnimation::AddDelay(AnimationType a_channel, float a_fDelay) {
    // A delay is an ordinary entry in the queue, so it holds back the items behind it on this
    // channel and leaves the other channels running.
    auto item = std::make_shared<AniItemBase>();
    item->Type = AnimationType::Delay;
    item->Delay = a_fDelay;
    ChannelOf(a_channel).queue.push_back(std::move(item));
}

void HAnimation::AddScaleAnimation(float a_fToScale, float a_fDuration, int a_nLoopCount,
                                   const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    AddScaleAnimation(Uniform(a_fToScale), a_fDuration, a_nLoopCount, a_curve, std::move(a_cbEnd));
}

void HAnimation::AddScaleAnimation(Vec3 a_vtToScale, float a_fDuration, int a_nLoopCount,
                                   const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    Queue(MoveItem<ScaleAniItem>(a_vtToScale), AnimationType::Scale, a_fDuration, a_nLoopCount, a_curve,
          std::move(a_cbEnd));
}

void HAnimation::AddScaleAnimation(float a_fFromScale, float a_fToScale, float a_fDuration, int a_nLoopCount,
                                   const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    AddScaleAnimation(Uniform(a_fFromScale), Uniform(a_fToScale), a_fDuration, a_nLoopCount, a_curve,
                      std::move(a_cbEnd));
}

void HAnimation::AddScaleAnimation(Vec3 a_vtFromScale, Vec3 a_vtToScale, float a_fDuration, int a_nLoopCount,
                                   const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    Queue(MoveItem<ScaleAniItem>(a_vtToScale, &a_vtFromScale), AnimationType::Scale, a_fDuration,
          a_nLoopCount, a_curve, std::move(a_cbEnd));
}

void HAnimation::AddTranslateAnimation(Vec3 a_vtTo, float a_fDuration, bool a_bDeltaPos, int a_nLoopCount,
                                       const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    auto item = MoveItem<TranslateAniItem>(a_vtTo);
    item->DeltaPos = a_bDeltaPos;
    Queue(std::move(item), AnimationType::Translate, a_fDuration, a_nLoopCount, a_curve, std::move(a_cbEnd));
}

void HAnimation::AddTranslateAnimation(Vec3 a_vtFrom, Vec3 a_vtTo, float a_fDuration, bool a_bDeltaPos,
                                       int a_nLoopCount, const engine::AnimationCurve* a_curve,
                                       HRunnable::Func a_cbEnd) {
    auto item = MoveItem<TranslateAniItem>(a_vtTo, &a_vtFrom);
    item->DeltaPos = a_bDeltaPos;
    Queue(std::move(item), AnimationType::Translate, a_fDuration, a_nLoopCount, a_curve, std::move(a_cbEnd));
}

void HAnimation::AddRotateAnimation(Vec3 a_vtTo, float a_fDuration, int a_nLoopCount,
                                    const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    Queue(MoveItem<RotateAniItem>(a_vtTo), AnimationType::Rotate, a_fDuration, a_nLoopCount, a_curve,
          std::move(a_cbEnd));
}

void HAnimation::AddRotateAnimation(Vec3 a_vtFrom, Vec3 a_vtTo, float a_fDuration, int a_nLoopCount,
                                    const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    Queue(MoveItem<RotateAniItem>(a_vtTo, &a_vtFrom), AnimationType::Rotate, a_fDuration, a_nLoopCount,
          a_curve, std::move(a_cbEnd));
}

void HAnimation::AddColorAnimation(Color a_colorFrom, Color a_colorTo, float a_fDuration, int a_nLoopCount,
                                   bool a_bMultiply, bool a_bRestoreColor,
                                   const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd) {
    auto item = std::make_shared<ColorAniItem>();
    item->From = a_colorFrom;
    item->To = a_colorTo;
    item->Multiply = a_bMultiply;
    item->RestoreColor = a_bRestoreColor;
    Queue(std::move(item), AnimationType::Color, a_fDuration, a_nLoopCount, a_curve, std::move(a_cbEnd));
}

void HAnimation::AddAlphaAnimation(float a_fFromAlpha, float a_fToAlpha, float a_fDuration, int a_nLoopCount,
                                   bool a_bRestoreColor, const engine::AnimationCurve* a_curve,
                                   HRunnable::Func a_cbEnd) {
    // The alphas are factors, not final values: a graphic that starts at alpha 0.8 and fades to
    // 0.5 ends at 0.4.
    AddColorAnimation({1, 1, 1, a_fFromAlpha}, {1, 1, 1, a_fToAlpha}, a_fDuration, a_nLoopCount, true,
                      a_bRestoreColor, a_curve, std::move(a_cbEnd));
}

void HAnimation::Play(Channel& a_channel) {
    if (a_channel.playing || a_channel.queue.empty()) return;
    // From here on clearing the queue no longer reaches this item, and the channel counts as
    // playing even while the item waits for activation.
    a_channel.playing = std::move(a_channel.queue.front());
    a_channel.queue.pop_front();
    if (isActiveAndEnabled()) {
        StartPlaying(a_channel);
        return;
    }
    // The start step reads the target as it is when the object comes back, not as it is now.
    engine::Ref<HAnimation> self(this);
    // A weak link does not keep a stopped item alive, so the wait can notice that Stop dropped it.
    std::weak_ptr<AniItemBase> item = a_channel.playing;
    // Points into this component, so it may be followed only after self has been found alive.
    Channel* channel = &a_channel;
    a_channel.activationWait = WaitUntil(
        [self] {
            // A destroyed component ends the wait as well; the continuation below then returns
            // before it touches the channel.
            const HAnimation* a = self.Get();
            return !a || a->isActiveAndEnabled();
        },
        [self, item, channel] {
            HAnimation* a = self.Get();
            const auto waited = item.lock();
            // The channel may have been stopped meanwhile, and may even have been given another
            // item, which this wait must not start.
            if (!a || !waited || channel->playing != waited) return;
            // The wait is over, so Stop has no activation left to cancel.
            channel->activationWait = {};
            a->StartPlaying(*channel);
        });
}

void HAnimation::StartPlaying(Channel& a_channel) {
    // A copy of its own, because the item may end and the slot move on before StartFrameTask
    // returns. A colour item of zero duration, for one, reaches its end without waiting for a
    // frame.
    const std::shared_ptr<AniItemBase> item = a_channel.playing;
    const engine::FrameTaskHandle handle = StartFrameTask(RunItem(&a_channel, item));
    // An item that ended inside its start has already made way for the next one.
    if (a_channel.playing == item) a_channel.frameTask = handle;
}

void HAnimation::Stop(Channel& a_channel) {
    if (a_channel.frameTask) StopFrameTask(a_channel.frameTask);
    // The wait is stopped through the process manager, the item's task through this component.
    // With no manager the wait is left to find its item gone and return.
    if (a_channel.activationWait)
        if (HProcManager* pm = HProcManager::current()) pm->StopFrameTask(a_channel.activationWait);
    a_channel.frameTask = {};
    a_channel.activationWait = {};
    a_channel.playing.reset();
}

void HAnimation::EndItem(Channel& a_channel, const std::shared_ptr<AniItemBase>& a_item) {
    // An item that has lost the slot must not clear its successor.
    if (a_channel.playing != a_item) return;
    // The slot has to be empty before Play is called, as Play does nothing while an item sits
    // there.
    a_channel.playing.reset();
    a_channel.frameTask = {};
    if (!a_channel.queue.empty()) Play(a_channel);
}

// The coroutine keeps its own share of the item, which stays valid when a callback stops the
// channel. The channel is a bare pointer into the component, so the task must not outlive it.
engine::FrameTask HAnimation::RunItem(Channel* a_channel, std::shared_ptr<AniItemBase> a_item) {
    if (a_item->Type == AnimationType::Delay) {
        co_await engine::Seconds{a_item->Delay};
        EndItem(*a_channel, a_item);
        co_return;
    }
    // Done once per item and not per pass, so every repeat runs between the same two values.
    StartStep(*a_item);
    double passStart = RealTimeNow();
    // StartStep has already put the other kinds on their start value, so they begin to move a
    // frame later. Colour has not been shown yet and is applied at once. The clock started before
    // this wait, so the frame counts towards the pass.
    if (a_item->Type != AnimationType::Color) co_await engine::NextFrame{};
    for (;;) {
        const double elapsed = RealTimeNow() - passStart;
        // Applied before the duration is tested, so the step that overshoots is still shown: 0.6
        // seconds into a pass of 0.5 asks the curve for its value at 1.2.
        Apply(*a_item, elapsed);
        if (elapsed < a_item->Duration) {
            co_await engine::NextFrame{};
            continue;
        }
        a_item->LoopCount -= 1;
        // Comes before the callback, which therefore sees the final scale or the restored colours.
        EndPass(*a_item);
        if (a_item->cbEnd) detail::CallGuarded("HAnimation end callback", a_item->cbEnd);
        // The callback may have stopped the channel, or stopped it and played another item.
        if (a_channel->playing != a_item) co_return;
        if (a_item->LoopCount >= 1) {
            // Each pass counts from its own zero; time by which the last one overran is not
            // carried over.
            passStart = RealTimeNow();
            co_await engine::NextFrame{};
            continue;
        }
        // The next item starts only after the callback has returned, so items the callback adds to
        // this channel play without another play call.
        EndItem(*a_channel, a_item);
        co_return;
    }
}

// Fixes the values that depend on the target as it stands now. Without a target the item still
// runs its time and calls back.
void HAnimation::StartStep(AniItemBase& a_item) {
    engine::RectTransform* target = Target.Get();
    switch (a_item.Type) {
        case AnimationType::Scale: {
            auto& s = static_cast<ScaleAniItem&>(a_item);
            // The value read is stored in the item, where later passes find it again.
            if (!s._FromSet && target) s.From = target->localScale();
            if (target) target->SetLocalScale(s.From);
            break;
        }
        case AnimationType::Translate: {
            auto& t = static_cast<TranslateAniItem&>(a_item);
            const Vec3 p0 = target ? target->localPosition() : Vec3{};
            // At position (10, 0, 0), offsets of (-10, 0, 0) and (5, 0, 0) give a move from (0, 0,
            // 0) to (15, 0, 0).
            t.StartPosition = t.DeltaPos ? p0 + t.From : t.From;
            t.EndPosition = t.DeltaPos ? p0 + t.To : t.To;
            // Without a from the move begins where the target stands, whether or not the end is an
            // offset.
            if (!t._FromSet) t.StartPosition = p0;
            if (target) target->SetLocalPosition(t.StartPosition);
            break;
        }
        case AnimationType::Rotate: {
            auto& r = static_cast<RotateAniItem&>(a_item);
            if (!r._FromSet && target) r.From = target->localEulerAngles();
            if (target) target->SetLocalEulerAngles(r.From);
            break;
        }
        case AnimationType::Color: {
            auto& c = static_cast<ColorAniItem&>(a_item);
            // Both lists are filled together, so entry i of one belongs to entry i of the other;
            // Apply and EndPass rely on that.
            c.Graphics.clear();
            c.ColorOrigin.clear();
            if (target)
                for (engine::Graphic* g : target->object().GetComponentsInChildren<engine::Graphic>(true)) {
                    c.Graphics.emplace_back(g);
                    // This is the colour on show when the item starts, not the one before the
                    // sequence. After an unrestored fade from 1 to 0.5, a following multiplying
                    // fade to 1 ends at 0.5.
                    c.ColorOrigin.push_back(g->color());
                }
            break;
        }
        case AnimationType::Delay:
            break;
    }
}

void HAnimation::Apply(AniItemBase& a_item, double a_dElapsed) {
    // A pass of no length is over at once: its value is the curve's beyond its end.
    const float fraction = a_item.Duration > 0 ? static_cast<float>(a_dElapsed / a_item.Duration)
                                               : std::numeric_limits<float>::infinity();
    // Half a second into a pass of 2 seconds is a fraction of 0.25, which the straight line
    // returns unchanged.
    const float v = a_item.Curve.Evaluate(fraction);
    engine::RectTransform* target = Target.Get();
    switch (a_item.Type) {
        case AnimationType::Scale: {
            auto& s = static_cast<ScaleAniItem&>(a_item);
            if (target) target->SetLocalScale(Lerp(s.From, s.To, v));
            break;
        }
        case AnimationType::Translate: {
            auto& t = static_cast<TranslateAniItem&>(a_item);
            // With no duration the end is set directly, whatever the curve gives at infinity.
            if (target)
                target->SetLocalPosition(t.Duration > 0 ? Lerp(t.StartPosition, t.EndPosition, v)
                                                        : t.EndPosition);
            break;
        }
        case AnimationType::Rotate: {
            auto& r = static_cast<RotateAniItem&>(a_item);
            // Angles are blended as plain numbers, so going from 350 to 10 turns back through 180
            // instead of 20 degrees onwards.
            if (target) target->SetLocalEulerAngles(Lerp(r.From, r.To, v));
            break;
        }
        case AnimationType::Color: {
            auto& c = static_cast<ColorAniItem&>(a_item);
            const Color value = Lerp(c.From, c.To, v);
            // Multiplying starts from the recorded colour on each step, not from the one on show,
            // so the factor does not build up from frame to frame.
            for (size_t i = 0; i < c.Graphics.size(); ++i)
                if (engine::Graphic* g = c.Graphics[i].Get())
                    g->SetColor(c.Multiply ? c.ColorOrigin[i] * value : value);
            break;
        }
        case AnimationType::Delay:
            break;
    }
}

// Scale lands on its end value whatever the curve's last value was; position and rotation stay
// where Apply left them.
void HAnimation::EndPass(AniItemBase& a_item) {
    engine::RectTransform* target = Target.Get();
    if (a_item.Type == AnimationType::Scale) {
        if (target) target->SetLocalScale(static_cast<ScaleAniItem&>(a_item).To);
    } else if (a_item.Type == AnimationType::Color) {
        auto& c = static_cast<ColorAniItem&>(a_item);
        // Happens after every pass, not just the last, so a repeating item shows its original
        // colours between passes.
        if (c.RestoreColor)
            for (size_t i = 0; i < c.Graphics.size(); ++i)
                if (engine::Graphic* g = c.Graphics[i].Get()) g->SetColor(c.ColorOrigin[i]);
    }
}

void HAnimation::BackupGraphicColors() {
    // Repeats Awake's fallback for a backup that is asked for before Awake has run.
    if (!Target) Target.Reset(engine::RectTransform::Of(object()));
    // Both lists start afresh, so a second backup replaces the first.
    m_graphics.emplace();
    m_colorOrigins.emplace();
    if (engine::RectTransform* target = Target.Get())
        for (engine::Graphic* g : target->object().GetComponentsInChildren<engine::Graphic>(true)) {
            m_graphics->emplace_back(g);
            m_colorOrigins->push_back(g->color());
        }
}

void HAnimation::RestoreGraphicColors() {
    // Without an earlier backup the colours on show are left alone.
    if (!m_graphics || !m_colorOrigins) return;
    // The snapshot is kept afterwards, so the same colours can be restored again.
    for (size_t i = 0; i < m_graphics->size() && i < m_colorOrigins->size(); ++i)
        if (engine::Graphic* g = (*m_graphics)[i].Get()) g->SetColor((*m_colorOrigins)[i]);
}

// The adds that take curves and callbacks are not registered here; the delay adds, with their
// single number, are.
VESKO_COMPONENT(HAnimation, .Base<HGameObject>()
                                .Field("Target", &HAnimation::Target)
                                .Method("PlayScaleAnimation", &HAnimation::PlayScaleAnimation)
                                .Method("PlayTranslateAnimation", &HAnimation::PlayTranslateAnimation)
                                .Method("PlayRotateAnimation", &HAnimation::PlayRotateAnimation)
                                .Method("PlayColorAnimation", &HAnimation::PlayColorAnimation)
                                .Method("PlayAlphaAnimation", &HAnimation::PlayAlphaAnimation)
                                .Method("StopScaleAnimation", &HAnimation::StopScaleAnimation)
                                .Method("StopTranslateAnimation", &HAnimation::StopTranslateAnimation)
                                .Method("StopRotateAnimation", &HAnimation::StopRotateAnimation)
                                .Method("StopColorAnimation", &HAnimation::StopColorAnimation)
                                .Method("ClearScaleAnimation", &HAnimation::ClearScaleAnimation)
                                .Method("ClearTranslateAnimation", &HAnimation::ClearTranslateAnimation)
                                .Method("ClearRotateAnimation", &HAnimation::ClearRotateAnimation)
                                .Method("ClearColorAnimation", &HAnimation::ClearColorAnimation)
                                .Method("AddScaleAnimationDelay", &HAnimation::AddScaleAnimationDelay)
                                .Method("AddTranslateAnimationDelay", &HAnimation::AddTranslateAnimationDelay)
                                .Method("AddRotateAnimationDelay", &HAnimation::AddRotateAnimationDelay)
                                .Method("AddColorAnimationDelay", &HAnimation::AddColorAnimationDelay)
                                .Method("AddAlphaAnimationDelay", &HAnimation::AddAlphaAnimationDelay)
                                .Method("BackupGraphicColors", &HAnimation::BackupGraphicColors)
                                .Method("RestoreGraphicColors", &HAnimation::RestoreGraphicColors));

}  // namespace vesko
