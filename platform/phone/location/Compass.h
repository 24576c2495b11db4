#pragma once

#include <optional>

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

// The device's compass, one per engine. A desktop has none: switching it on is remembered and nothing
// else happens, and there is never a heading.
class Compass {
public:
    explicit Compass(engine::Engine&) {}
    static Compass& Of(engine::Engine& a_engine);

    void SetEnabled(bool a_bEnabled) { m_bEnabled = a_bEnabled; }
    bool enabled() const { return m_bEnabled; }
    // Degrees from true north; none without a compass.
    std::optional<float> trueHeading() const { return std::nullopt; }

private:
    bool m_bEnabled = false;
};

}  // namespace vesko::phone
