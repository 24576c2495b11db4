/*
 * Keeps one process-wide table from a property name to a function that writes a float into an
 * object. The constructor fills in the vector channels and the active flag, and later
 * registrations go into the same map. Each access to the map takes the mutex, and a lookup hands
 * out a copy of the function, so the caller runs it with the lock already released.
 */
#include "platform/engine/media/AnimatedProperties.h"

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace vesko::engine {

namespace {

// Setters of one component of a 3-vector property.
template <Vec3 (Object::*Get)() const, void (Object::*Set)(Vec3)>
void RegisterVector(AnimatedProperties& a_registry, const std::string& a_strName) {
    a_registry.Register(a_strName + ".x", [](Object& o, float v) {
        // The whole vector is read back first, so three curves can drive one property, each
        // changing its own component of what the others wrote.
        Vec3 p = (o.*Get)();
        p.x = v;
        (o.*Set)(p);
    });
    a_registry.Register(a_strName + ".y", [](Object& o, float v) {
        Vec3 p = (o.*Get)();
        p.y = v;
        (o.*Set)(p);
    });
    a_registry.Register(a_strName + ".z", [](Object& o, float v) {
        Vec3 p = (o.*Get)();
        p.z = v;
        (o.*Set)(p);
    });
}

}  // namespace

AnimatedProperties& AnimatedProperties::Instance() {
    // Built on the first call, so a static initialiser elsewhere can register a name whatever the
    // order in which files are initialised.
    static AnimatedProperties registry;
    return registry;
}

AnimatedProperties::AnimatedProperties() {
    RegisterVector<&Object::localPosition, &Object::SetLocalPosition>(*this, "localPosition");
    RegisterVector<&Object::localScale, &Object::SetLocalScale>(*this, "localScale");
    RegisterVector<&Object::localEulerAngles, &Object::SetLocalEulerAngles>(*this, "localEulerAngles");
    // Curves of a flag are stepped; anything from one half up switches it on.
    Register("active", [](Object& o, float v) {
        const bool bActive = v >= 0.5f;
        if (o.activeSelf() != bActive) o.SetActive(bActive);
    });
}

bool AnimatedProperties::Register(std::string a_strName, Applier a_applier) {
    std::lock_guard lock(m_mutex);
    m_appliers.insert_or_assign(std::move(a_strName), std::move(a_applier));
    return true;
}

AnimatedProperties::Applier AnimatedProperties::Find(std::string_view a_strName) const {
    std::lock_guard lock(m_mutex);
    auto it = m_appliers.find(std::string(a_strName));
    return it == m_appliers.end() ? Applier{} : it->second;
}

bool AnimatedProperties::IsRegistered(std::string_view a_strName) const {
    std::lock_guard lock(m_mutex);
    return m_appliers.count(std::string(a_strName)) > 0;
}

}  // namespace vesko::engine
