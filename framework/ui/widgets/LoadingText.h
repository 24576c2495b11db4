#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Text;
}

// Animates "Loading" followed by zero to three dots, one step every quarter of a second; until the first
// step the text shows what the template put there.
class LoadingText : public engine::Component {
public:
    engine::Ref<engine::Text> m_textLoading;
    float m_fLoadingCharPlusInterval = 0.25f;
    float m_fLoadingCharPlusCur = 0;
    int m_nPlusCharCountCur = 0;
    int m_nPlusCharCountMax = 3;

    void Update() override;
};

}  // namespace vesko
