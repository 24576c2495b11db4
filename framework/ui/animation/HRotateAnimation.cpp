/*
 * Turns a target about z by gathering speed times frame time into one angle. Update and a
 * resetting Stop both write it through Apply, which does nothing while no target is set.
 */
#include "framework/ui/animation/HRotateAnimation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace vesko {

void HRotateAnimation::Start() {
    if (!transTarget) transTarget.Reset(&object());
}

void HRotateAnimation::Stop(bool a_bResetDegree) {
    Rotate = false;
    if (!a_bResetDegree) return;
    m_fDegreeCur = 0;
    Apply();
}

void HRotateAnimation::Update() {
    if (!Rotate) return;
    const engine::Engine* e = engine::Engine::current();
    // At 180 degrees per second, a frame of 0.5 s adds 90; a negative speed turns the other way.
    m_fDegreeCur += (e ? static_cast<float>(e->deltaTime()) : 0.f) * RotateSpeed;
    Apply();
}

void HRotateAnimation::Apply() {
    // Writes the whole rotation, so x and y angles set elsewhere are replaced by 0.
    if (engine::Object* target = transTarget.Get()) target->SetLocalEulerAngles({0, 0, m_fDegreeCur});
}

void HRotateAnimation::DescribeKind(engine::KindBuilder<HRotateAnimation>& a_b) {
    a_b.Field("Rotate", &HRotateAnimation::Rotate)
        .Field("RotateSpeed", &HRotateAnimation::RotateSpeed)
        .Field("transTarget", &HRotateAnimation::transTarget)
        .Method("StartRotate", &HRotateAnimation::StartRotate)
        .Method("Stop", &HRotateAnimation::Stop);
}

VESKO_COMPONENT(HRotateAnimation);
VESKO_COMPONENT(HRotateAnimation_old, .Base<HRotateAnimation>());

}  // namespace vesko
