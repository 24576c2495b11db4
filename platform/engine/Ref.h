#pragma once

#include <memory>
#include <unordered_map>

namespace vesko::engine {

class Trackable;

// Maps objects and components of a source tree to their clones, so clones can point at their own copies.
using CloneMap = std::unordered_map<const Trackable*, Trackable*>;

// Base of everything a weak handle can point at. The token is cleared when the target's memory goes.
class Trackable {
public:
    Trackable() : m_token(std::make_shared<Trackable*>(this)) {}
    Trackable(const Trackable&) : Trackable() {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() { *m_token = nullptr; }

    std::weak_ptr<Trackable*> Token() const { return m_token; }

private:
    std::shared_ptr<Trackable*> m_token;
};

// A weak handle: reads as none once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* a_target) { Reset(a_target); }

    void Reset(T* a_target = nullptr) {
        m_target = a_target;
        m_token = a_target ? static_cast<const Trackable*>(a_target)->Token() : std::weak_ptr<Trackable*>{};
    }
    T* Get() const {
        auto t = m_token.lock();
        return (t && *t) ? m_target : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& a_other) const { return Get() == a_other.Get(); }
    bool operator==(const T* a_other) const { return Get() == a_other; }

    // Points a copied handle at the clone of its target when the target was cloned with it.
    void Remap(const CloneMap& a_map) {
        if (T* t = Get()) {
            auto it = a_map.find(static_cast<const Trackable*>(t));
            if (it != a_map.end()) Reset(static_cast<T*>(it->second));
        }
    }

private:
    T* m_target = nullptr;
    std::weak_ptr<Trackable*> m_token;
};

}  // namespace vesko::engine
