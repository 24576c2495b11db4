#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

// A component whose check runs as a frame task on its own object from its start on. The engine ends frame
// tasks when the object is deactivated, so the check starts again each time the component is enabled in an
// active hierarchy after that: to the check the inactive time is a pause.
class HFrameCheckComponent : public engine::Component {
public:
    void Start() override;
    void OnEnable() override;

protected:
    HFrameCheckComponent() = default;
    // A copy takes the subclass's settings; the check belongs to the instance.
    HFrameCheckComponent(const HFrameCheckComponent& a_other) : engine::Component(a_other) {}

    // Once, at start: false when the component has nothing to check, and then no check ever runs.
    virtual bool SetUpCheck() = 0;
    virtual engine::FrameTask RunCheck() = 0;

private:
    void Launch();

    bool m_bReady = false;
    engine::FrameTaskHandle m_check;
};

}  // namespace vesko
