#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/Math.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko::phone {

// The laid-out texts of a chart's labels, kept from one drawing to the next: laying a label out costs more
// than drawing it, and most labels stay the same while the series change. A layout not used in a drawing
// is dropped at its end, so labels that come and go do not pile up. Main thread only.
class ChartLabelCache {
public:
    struct Label {
        std::unique_ptr<engine::TextLayout> layout;  // with several lines, centred on each other
        engine::Vec2 size;
        bool used = false;
    };

    ChartLabelCache() = default;
    // The layouts belong to one chart: a copy starts empty.
    ChartLabelCache(const ChartLabelCache&) {}
    ChartLabelCache& operator=(const ChartLabelCache&) = delete;

    // The label with that text (the engine's tags read) at that font size, laid out on first use.
    const Label& Get(const std::string& a_strText, float a_fSize);
    // Ends a drawing: drops the labels it did not use.
    void EndDrawing();
    size_t size() const { return m_labels.size(); }

private:
    std::map<std::pair<std::string, float>, Label> m_labels;
};

}  // namespace vesko::phone
