#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/media/AnimationCurve.h"

namespace vesko {

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

// Tweens one interface object on four independent channels, scale, translate, rotate and colour (alpha is a
// use of the colour channel). Each channel plays the items of its own first-in first-out queue one after the
// other: callers add the steps of a sequence and call play once. An item runs one or more passes from a start
// to an end value along a curve, on real time, and calls back after every pass.
//
// A channel's playing task belongs to this component, so the engine ends it when the object is deactivated;
// the item then stays where it froze and the channel still counts as playing, and play calls on it do
// nothing until its stop operation drops the item. Owners that reuse an animation (the toast, for one) stop
// and clear the channel before they queue the next sequence.
class HAnimation : public HGameObject {
public:
    enum class AnimationType { Delay = 0, Scale = 1, Translate = 2, Rotate = 3, Color = 4 };

    struct AniItemBase {
        virtual ~AniItemBase() = default;
        AnimationType Type = AnimationType::Delay;
        float Delay = 0;  // seconds of frame time, for a Delay item
        engine::AnimationCurve Curve;
        float Duration = 0;  // seconds of one pass
        // Lowered after every pass; the item repeats while it is still 1 or more.
        int LoopCount = -1;
        HRunnable::Func cbEnd;
    };
    struct ScaleAniItem : AniItemBase {
        engine::Vec3 From{}, To{};
        bool _FromSet = false;
    };
    struct TranslateAniItem : AniItemBase {
        // Offsets from the position at the item's start when DeltaPos is set.
        engine::Vec3 From{}, To{};
        bool DeltaPos = true;
        bool _FromSet = false;
        // Where every pass starts and ends, fixed at the item's start.
        engine::Vec3 StartPosition{}, EndPosition{};
    };
    struct RotateAniItem : AniItemBase {
        engine::Vec3 From{}, To{};  // Euler angles in degrees
        bool _FromSet = false;
    };
    struct ColorAniItem : AniItemBase {
        engine::Color From{}, To{};
        bool Multiply = true;
        bool RestoreColor = false;
        std::vector<engine::Ref<engine::Graphic>> Graphics;
        std::vector<engine::Color> ColorOrigin;
    };

    // The object animated; the component's own rectangle when the editor leaves it unset.
    engine::Ref<engine::RectTransform> Target;
    // Curves for the callers' items.
    std::vector<engine::AnimationCurve> CurveItems;

    HAnimation() = default;
    // A copy takes the target and the curves; queues and playing items belong to the instance.
    HAnimation(const HAnimation& a_other)
        : HGameObject(a_other), Target(a_other.Target), CurveItems(a_other.CurveItems) {}

    // CurveItems[a_nIndex], or none (the straight line) when there is no such curve.
    const engine::AnimationCurve* CurveItem(size_t a_nIndex) const {
        return a_nIndex < CurveItems.size() ? &CurveItems[a_nIndex] : nullptr;
    }

    // Each add appends one item to its channel's queue; nothing starts before that channel's play. A curve of
    // none is the straight line from (0, 0) to (1, 1).
    void AddScaleAnimation(float a_fToScale, float a_fDuration, int a_nLoopCount = -1,
                           const engine::AnimationCurve* a_curve = nullptr,
                           HRunnable::Func a_cbEnd = nullptr);
    void AddScaleAnimation(engine::Vec3 a_vtToScale, float a_fDuration, int a_nLoopCount = -1,
                           const engine::AnimationCurve* a_curve = nullptr,
                           HRunnable::Func a_cbEnd = nullptr);
    void AddScaleAnimation(float a_fFromScale, float a_fToScale, float a_fDuration, int a_nLoopCount = -1,
                           const engine::AnimationCurve* a_curve = nullptr,
                           HRunnable::Func a_cbEnd = nullptr);
    void AddScaleAnimation(engine::Vec3 a_vtFromScale, engine::Vec3 a_vtToScale, float a_fDuration,
                           int a_nLoopCount = -1, const engine::AnimationCurve* a_curve = nullptr,
                           HRunnable::Func a_cbEnd = nullptr);
    void AddTranslateAnimation(engine::Vec3 a_vtTo, float a_fDuration, bool a_bDeltaPos = true,
                               int a_nLoopCount = -1, const engine::AnimationCurve* a_curve = nullptr,
                               HRunnable::Func a_cbEnd = nullptr);
    void AddTranslateAnimation(engine::Vec3 a_vtFrom, engine::Vec3 a_vtTo, float a_fDuration,
                               bool a_bDeltaPos = true, int a_nLoopCount = -1,
                               const engine::AnimationCurve* a_curve = nullptr,
                               HRunnable::Func a_cbEnd = nullptr);
    void AddRotateAnimation(engine::Vec3 a_vtTo, float a_fDuration, int a_nLoopCount = -1,
                            const engine::AnimationCurve* a_curve = nullptr,
                            HRunnable::Func a_cbEnd = nullptr);
    void AddRotateAnimation(engine::Vec3 a_vtFrom, engine::Vec3 a_vtTo, float a_fDuration,
                            int a_nLoopCount = -1, const engine::AnimationCurve* a_curve = nullptr,
                            HRunnable::Func a_cbEnd = nullptr);
    void AddColorAnimation(engine::Color a_colorFrom, engine::Color a_colorTo, float a_fDuration,
                           int a_nLoopCount = -1, bool a_bMultiply = true, bool a_bRestoreColor = false,
                           const engine::AnimationCurve* a_curve = nullptr,
                           HRunnable::Func a_cbEnd = nullptr);
    // A colour item from (1, 1, 1, from) to (1, 1, 1, to) that multiplies: each graphic keeps its red, green
    // and blue and its alpha is scaled.
    void AddAlphaAnimation(float a_fFromAlpha, float a_fToAlpha, float a_fDuration, int a_nLoopCount = -1,
                           bool a_bRestoreColor = false, const engine::AnimationCurve* a_curve = nullptr,
                           HRunnable::Func a_cbEnd = nullptr);
    void AddScaleAnimationDelay(float a_fDelay) { AddDelay(AnimationType::Scale, a_fDelay); }
    void AddTranslateAnimationDelay(float a_fDelay) { AddDelay(AnimationType::Translate, a_fDelay); }
    void AddRotateAnimationDelay(float a_fDelay) { AddDelay(AnimationType::Rotate, a_fDelay); }
    void AddColorAnimationDelay(float a_fDelay) { AddDelay(AnimationType::Color, a_fDelay); }
    void AddAlphaAnimationDelay(float a_fDelay) { AddDelay(AnimationType::Color, a_fDelay); }

    // Starts the channel's next item when the channel is idle: at once when the object is active, else as
    // soon as it becomes active.
    void PlayScaleAnimation() { Play(m_scale); }
    void PlayTranslateAnimation() { Play(m_translate); }
    void PlayRotateAnimation() { Play(m_rotate); }
    void PlayColorAnimation() { Play(m_color); }
    void PlayAlphaAnimation() { Play(m_color); }
    // Drops the playing item where it stands, without its callback, and cancels a start that waits for
    // activation; the queue stays.
    void StopScaleAnimation() { Stop(m_scale); }
    void StopTranslateAnimation() { Stop(m_translate); }
    void StopRotateAnimation() { Stop(m_rotate); }
    void StopColorAnimation() { Stop(m_color); }
    // Empties the queue; a playing item plays on.
    void ClearScaleAnimation() { m_scale.queue.clear(); }
    void ClearTranslateAnimation() { m_translate.queue.clear(); }
    void ClearRotateAnimation() { m_rotate.queue.clear(); }
    void ClearColorAnimation() { m_color.queue.clear(); }

    // Whether the channel of that kind has a playing item (Delay answers false).
    bool IsPlaying(AnimationType a_type) const;
    size_t QueuedCount(AnimationType a_type) const;

    // A snapshot of the colours of every graphic in the target's subtree, inactive ones included, and its
    // restoration.
    void BackupGraphicColors();
    void RestoreGraphicColors();

    void Awake() override;

private:
    struct Channel {
        std::shared_ptr<AniItemBase> playing;
        std::deque<std::shared_ptr<AniItemBase>> queue;
        engine::FrameTaskHandle frameTask;
        engine::FrameTaskHandle activationWait;
    };

    Channel& ChannelOf(AnimationType a_type);
    const Channel* ChannelOf(AnimationType a_type) const;
    // Gives the item its channel's type and the pass settings, and queues it there.
    void Queue(std::shared_ptr<AniItemBase> a_item, AnimationType a_channel, float a_fDuration,
               int a_nLoopCount, const engine::AnimationCurve* a_curve, HRunnable::Func a_cbEnd);
    void AddDelay(AnimationType a_channel, float a_fDelay);
    void Play(Channel& a_channel);
    void StartPlaying(Channel& a_channel);
    void Stop(Channel& a_channel);
    void EndItem(Channel& a_channel, const std::shared_ptr<AniItemBase>& a_item);
    engine::FrameTask RunItem(Channel* a_channel, std::shared_ptr<AniItemBase> a_item);
    void StartStep(AniItemBase& a_item);
    void Apply(AniItemBase& a_item, double a_dElapsed);
    void EndPass(AniItemBase& a_item);

    Channel m_scale;
    Channel m_translate;
    Channel m_rotate;
    std::optional<std::vector<engine::Ref<engine::Graphic>>> m_graphics;
    std::optional<std::vector<engine::Color>> m_colorOrigins;
    Channel m_color;
};

}  // namespace vesko
