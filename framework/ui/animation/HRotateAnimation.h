#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace vesko {

// Spins a transform about z without end while Rotate is set, RotateSpeed degrees per second of frame time.
// The angle is never wrapped and persists across stops unless reset.
class HRotateAnimation : public engine::Component {
public:
    bool Rotate = false;
    float RotateSpeed = 180;
    // The component's own object when left unset; filled in at start.
    engine::Ref<engine::Object> transTarget;

    HRotateAnimation() = default;
    // A clone spins from 0.
    HRotateAnimation(const HRotateAnimation& a_other)
        : engine::Component(a_other),
          Rotate(a_other.Rotate),
          RotateSpeed(a_other.RotateSpeed),
          transTarget(a_other.transTarget) {}

    void StartRotate() { Rotate = true; }
    // With a reset the angle becomes 0 and is shown at once (only set, before the start found a target).
    void Stop(bool a_bResetDegree = false);
    float DegreeCur() const { return m_fDegreeCur; }

    static void DescribeKind(engine::KindBuilder<HRotateAnimation>& a_b);

    void Start() override;
    void Update() override;

private:
    void Apply();

    float m_fDegreeCur = 0;
};

// The same spinner under the name older templates use.
class HRotateAnimation_old : public HRotateAnimation {
public:
    HRotateAnimation_old() = default;
    HRotateAnimation_old(const HRotateAnimation_old& a_other) : HRotateAnimation(a_other) {}
};

}  // namespace vesko
