#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Object;
class Component;

// What a registered method takes; also what an event hands to its persistent listeners.
enum class ArgKind { None, Bool, Int, Float, Text, Vec2, Object, Component };

const char* ArgKindName(ArgKind a_kind);

// One argument for a registered method; the alternative index equals the ArgKind.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Vec2, Object*, Component*>;

inline ArgKind KindOf(const MethodArg& a_arg) { return static_cast<ArgKind>(a_arg.index()); }

// The ArgKind a C++ parameter type maps to, or none when it has no mapping (such a type cannot reach a
// persistent listener).
template <class A>
constexpr bool kIsMethodArg = [] {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool> || std::is_integral_v<D> || std::is_enum_v<D> ||
                  std::is_floating_point_v<D> || std::is_same_v<D, std::string> ||
                  std::is_same_v<D, std::string_view> || std::is_same_v<D, Vec2> ||
                  std::is_same_v<D, Object*>) {
        return true;
    } else if constexpr (std::is_pointer_v<D>) {
        return std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<D>>>;
    } else {
        return false;
    }
}();

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_void_v<D>)
        return ArgKind::None;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::Text;
    else if constexpr (std::is_same_v<D, Vec2>)
        return ArgKind::Vec2;
    else if constexpr (std::is_same_v<D, Object*>)
        return ArgKind::Object;
    else if constexpr (kIsMethodArg<D>)
        return ArgKind::Component;
    else
        return ArgKind::None;
}

template <class A>
MethodArg ToMethodArg(const A& a_value) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return a_value;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return static_cast<int>(a_value);
    else if constexpr (std::is_floating_point_v<D>)
        return static_cast<float>(a_value);
    else if constexpr (std::is_same_v<D, std::string>)
        return a_value;
    else if constexpr (std::is_same_v<D, std::string_view>)
        return std::string(a_value);
    else if constexpr (std::is_same_v<D, Vec2>)
        return a_value;
    else if constexpr (std::is_same_v<D, Object*>)
        return a_value;
    else
        return static_cast<Component*>(const_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(a_value));
}

// How a persistent listener calls its method.
enum class CallMode {
    NoArgument,     // Method()
    EventArgument,  // Method(the event's own argument)
    Fixed,          // Method(the argument stored with the listener)
};

// The argument stored with a persistent listener. Object and component arguments are weak handles, remapped
// when the listener's owner is cloned.
struct FixedArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string text;
    Vec2 v2;
    Ref<Object> object;
    Ref<Component> component;

    MethodArg ToArg() const;
};

// A listener wired as data (in a template, or in code that wants it to survive RemoveAllListeners): a target
// object, the registered kind of one of its components, a registered method of that kind and how to call it.
struct PersistentCall {
    Ref<Object> target;
    std::string component;
    std::string method;
    CallMode mode = CallMode::NoArgument;
    FixedArg arg;

    static PersistentCall NoArgument(Object* a_target, std::string a_component, std::string a_method);
    static PersistentCall EventArgument(Object* a_target, std::string a_component, std::string a_method);
    static PersistentCall WithBool(Object* a_target, std::string a_component, std::string a_method, bool a_b);
    static PersistentCall WithInt(Object* a_target, std::string a_component, std::string a_method, int a_n);
    static PersistentCall WithFloat(Object* a_target, std::string a_component, std::string a_method,
                                    float a_f);
    static PersistentCall WithText(Object* a_target, std::string a_component, std::string a_method,
                                   std::string a_text);
    static PersistentCall WithObject(Object* a_target, std::string a_component, std::string a_method,
                                     Object* a_object);
    static PersistentCall WithComponent(Object* a_target, std::string a_component, std::string a_method,
                                        Component* a_value);

    // "Target.Component.Method" for messages.
    std::string Describe() const;
};

// The part of every event that does not depend on its arguments: the persistent listeners. A copy takes the
// persistent listeners only; listeners added at run time belong to the instance they were added to.
class UIEventBase {
public:
    UIEventBase() = default;
    UIEventBase(const UIEventBase& a_other) : m_persistent(a_other.m_persistent) {}
    UIEventBase& operator=(const UIEventBase& a_other) {
        m_persistent = a_other.m_persistent;
        return *this;
    }
    virtual ~UIEventBase() = default;

    void AddPersistentListener(PersistentCall a_call) { m_persistent.push_back(std::move(a_call)); }
    bool RemovePersistentListener(size_t a_index);
    void RemoveAllPersistentListeners() { m_persistent.clear(); }
    size_t persistentCount() const { return m_persistent.size(); }
    const PersistentCall& GetPersistent(size_t a_index) const { return m_persistent[a_index]; }
    const std::vector<PersistentCall>& persistentCalls() const { return m_persistent; }
    void SetPersistentCalls(std::vector<PersistentCall> a_calls) { m_persistent = std::move(a_calls); }

    // After the owner was cloned: targets and stored arguments inside the cloned tree move to their clones.
    void RemapReferences(const CloneMap& a_map);

    // What Invoke hands to EventArgument listeners (None when the event has no argument of a mappable type).
    virtual ArgKind eventArgKind() const = 0;
    virtual size_t listenerCount() const = 0;

protected:
    // Runs every persistent listener; a listener that throws is logged and the others still run.
    void InvokePersistent(const MethodArg& a_eventArg) const;

private:
    std::vector<PersistentCall> m_persistent;
};

// An event with run-time listeners (functions, removable by id) and persistent listeners (data, see
// PersistentCall). Invoke calls the persistent listeners, then the run-time ones, in the order they were
// added. Listeners may add or remove listeners while the event runs: one added runs from the next Invoke on,
// one removed before its turn does not run.
template <class... Args>
class UIEvent : public UIEventBase {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = int;

    UIEvent() = default;
    UIEvent(const UIEvent& a_other) : UIEventBase(a_other) {}
    UIEvent& operator=(const UIEvent& a_other) {
        UIEventBase::operator=(a_other);
        return *this;
    }
    // A move (an event kept in a growing vector) takes the run-time listeners along.
    UIEvent(UIEvent&& a_other) noexcept : UIEventBase(a_other) { TakeListeners(a_other); }
    UIEvent& operator=(UIEvent&& a_other) noexcept {
        if (this != &a_other) {
            UIEventBase::operator=(a_other);
            if (m_alive) *m_alive = false;
            m_alive.reset();
            TakeListeners(a_other);
        }
        return *this;
    }
    ~UIEvent() override {
        if (m_alive) *m_alive = false;
    }

    ListenerId AddListener(Listener a_listener) {
        const ListenerId id = m_nextId++;
        m_listeners.push_back({id, std::make_shared<const Listener>(std::move(a_listener))});
        return id;
    }
    bool RemoveListener(ListenerId a_id) {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->id != a_id || !it->fn) continue;
            Drop(it);
            return true;
        }
        return false;
    }
    // Run-time listeners only; the persistent ones stay.
    void RemoveAllListeners() {
        for (auto it = m_listeners.begin(); it != m_listeners.end();) it = Drop(it);
    }
    size_t listenerCount() const override {
        size_t n = 0;
        for (auto& l : m_listeners) n += l.fn ? 1 : 0;
        return n;
    }

    static constexpr ArgKind kEventArg = [] {
        if constexpr (sizeof...(Args) == 1 && (kIsMethodArg<Args> && ...))
            return (ArgKindOf<Args>(), ...);
        else
            return ArgKind::None;
    }();
    ArgKind eventArgKind() const override { return kEventArg; }

    void Invoke(Args... a_args) {
        if (!m_alive) m_alive = std::make_shared<bool>(true);
        const std::shared_ptr<bool> alive = m_alive;
        if constexpr (kEventArg != ArgKind::None) {
            InvokePersistent(ToMethodArg(a_args...));
        } else {
            InvokePersistent(MethodArg{});
        }
        if (!*alive) return;
        ++m_depth;
        const size_t n = m_listeners.size();
        for (size_t i = 0; i < n && *alive; ++i) {
            std::shared_ptr<const Listener> fn = m_listeners[i].fn;
            if (!fn) continue;
            try {
                (*fn)(a_args...);
            } catch (const std::exception& e) {
                ReportThrow(e.what());
            } catch (...) {
                ReportThrow("unknown exception");
            }
        }
        if (!*alive) return;
        if (--m_depth == 0 && m_bHoles) Compact();
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> fn;  // empty once removed while the event runs
    };
    using Iter = typename std::vector<Entry>::iterator;

    Iter Drop(Iter a_it) {
        if (m_depth == 0) return m_listeners.erase(a_it);
        a_it->fn.reset();
        m_bHoles = true;
        return a_it + 1;
    }
    void Compact() {
        std::erase_if(m_listeners, [](const Entry& e) { return !e.fn; });
        m_bHoles = false;
    }
    void TakeListeners(UIEvent& a_other) {
        a_other.Compact();
        m_listeners = std::move(a_other.m_listeners);
        a_other.m_listeners.clear();
        m_nextId = a_other.m_nextId;
        // A move from inside the source's own Invoke stops that loop rather than reading moved-from entries.
        if (a_other.m_alive) *a_other.m_alive = false;
        a_other.m_alive.reset();
        a_other.m_depth = 0;
    }
    static void ReportThrow(std::string_view a_what);

    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
    int m_depth = 0;
    bool m_bHoles = false;
    std::shared_ptr<bool> m_alive;  // cleared by the destructor, so a listener may destroy the event's owner
};

void ReportListenerThrow(std::string_view a_what);

template <class... Args>
void UIEvent<Args...>::ReportThrow(std::string_view a_what) {
    ReportListenerThrow(a_what);
}

}  // namespace vesko::engine
