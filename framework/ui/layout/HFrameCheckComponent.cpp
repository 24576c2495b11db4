#include "framework/ui/layout/HFrameCheckComponent.h"

namespace vesko {

void HFrameCheckComponent::Start() {
    m_bReady = SetUpCheck();
    if (m_bReady) Launch();
}

void HFrameCheckComponent::OnEnable() {
    // The first enable comes before Start, which launches the check itself.
    if (m_bReady && !IsFrameTaskRunning(m_check)) Launch();
}

void HFrameCheckComponent::Launch() { m_check = StartFrameTask(RunCheck()); }

}  // namespace vesko
