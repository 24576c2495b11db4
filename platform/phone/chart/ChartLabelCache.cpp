#include "platform/phone/chart/ChartLabelCache.h"

namespace vesko::phone {

const ChartLabelCache::Label& ChartLabelCache::Get(const std::string& a_strText, float a_fSize) {
    Label& label = m_labels[{a_strText, a_fSize}];
    label.used = true;
    if (label.layout) return label;
    engine::TextStyle style;
    style.text = a_strText;
    style.fontSize = a_fSize;
    // Callers colour and size parts of their labels with the engine's tags.
    style.richText = true;
    style.alignment = engine::TextAnchor::UpperCenter;
    label.layout = std::make_unique<engine::TextLayout>(style);
    label.size = label.layout->size();
    // A second layout as wide as the text centres its lines on each other.
    if (a_strText.find('\n') != std::string::npos) {
        style.width = label.size.x + 1;
        label.layout = std::make_unique<engine::TextLayout>(style);
    }
    return label;
}

void ChartLabelCache::EndDrawing() {
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            it = m_labels.erase(it);
        }
    }
}

}  // namespace vesko::phone
