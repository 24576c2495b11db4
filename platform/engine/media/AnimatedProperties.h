#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vesko::engine {

class Object;

// What an animation curve can drive, by name ("localPosition.x", "active", "color.a"): each name maps to a
// setter that takes the object and the curve's value. The engine registers the transform channels and
// "active"; widgets add their own (a colour channel belongs to the widget that has a colour).
class AnimatedProperties {
public:
    using Applier = std::function<void(Object&, float)>;

    static AnimatedProperties& Instance();

    // Replaces an applier of the same name. Returns true, so it can initialise a static.
    bool Register(std::string a_strName, Applier a_applier);
    // An empty function when the name is unknown.
    Applier Find(std::string_view a_strName) const;
    bool IsRegistered(std::string_view a_strName) const;

private:
    AnimatedProperties();

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Applier> m_appliers;
};

}  // namespace vesko::engine
