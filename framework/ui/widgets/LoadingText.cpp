/*
 * Adds up frame time and, when the interval is reached, rewrites the label with the next number of
 * dots.
 */
#include "framework/ui/widgets/LoadingText.h"

#include <algorithm>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void LoadingText::Update() {
    const engine::Engine* e = engine::Engine::current();
    m_fLoadingCharPlusCur += e ? static_cast<float>(e->deltaTime()) : 0.f;
    if (m_fLoadingCharPlusCur < m_fLoadingCharPlusInterval) return;
    // The time beyond the interval is dropped, so a long frame gives one step, not several.
    m_fLoadingCharPlusCur = 0;
    // With a maximum of 3 the count runs 0, 1, 2, 3, 0; the first step shows one dot.
    m_nPlusCharCountCur = m_nPlusCharCountCur + 1 > m_nPlusCharCountMax ? 0 : m_nPlusCharCountCur + 1;
    if (engine::Text* text = m_textLoading.Get())
        text->SetText("Loading" + std::string(static_cast<size_t>(std::max(0, m_nPlusCharCountCur)), '.'));
}

VESKO_COMPONENT(LoadingText,
                .Field("m_textLoading", &LoadingText::m_textLoading)
                    .Field("m_fLoadingCharPlusInterval", &LoadingText::m_fLoadingCharPlusInterval)
                    .Field("m_nPlusCharCountMax", &LoadingText::m_nPlusCharCountMax));

}  // namespace vesko
