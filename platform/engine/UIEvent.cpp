/*
 * Stores listeners as data, a target object plus the names of a component and a method, and turns
 * them into real calls when an event is raised. The factory functions fill in a PersistentCall;
 * InvokePersistent then finds the component on the target, builds the argument the call's mode
 * asks for and looks up a method for that kind of argument. Because names are resolved on each
 * raise, a wrong name shows up only then, as a warning, and the remaining listeners still run.
 */
#include "platform/engine/UIEvent.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace vesko::engine {

const char* ArgKindName(ArgKind a_kind) {
    switch (a_kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::Text:
            return "text";
        case ArgKind::Vec2:
            return "Vec2";
        case ArgKind::Object:
            return "object";
        case ArgKind::Component:
            return "component";
    }
    // Reached only by a value outside the enumeration, as every enumerator returns above.
    return "?";
}

// The kind alone decides which field is read; the others are ignored even if set. For Object and
// Component the result keeps its pointer type even when the pointer is null.
MethodArg FixedArg::ToArg() const {
    switch (kind) {
        case ArgKind::None:
            return {};
        case ArgKind::Bool:
            return b;
        case ArgKind::Int:
            return i;
        case ArgKind::Float:
            return f;
        case ArgKind::Text:
            return text;
        case ArgKind::Vec2:
            return v2;
        case ArgKind::Object:
            return object.Get();
        case ArgKind::Component:
            return component.Get();
    }
    return {};
}

namespace {
// Common start of the factories. It checks neither name, and it leaves the argument at its
// default, which is all that the two modes without a fixed value need.
PersistentCall Make(Object* a_target, std::string a_component, std::string a_method, CallMode a_mode) {
    PersistentCall c;
    c.target.Reset(a_target);
    c.component = std::move(a_component);
    c.method = std::move(a_method);
    c.mode = a_mode;
    return c;
}
}  // namespace

PersistentCall PersistentCall::NoArgument(Object* a_target, std::string a_component, std::string a_method) {
    return Make(a_target, std::move(a_component), std::move(a_method), CallMode::NoArgument);
}

// The value is not known yet; InvokePersistent passes on whatever the event was raised with.
PersistentCall PersistentCall::EventArgument(Object* a_target, std::string a_component,
                                             std::string a_method) {
    return Make(a_target, std::move(a_component), std::move(a_method), CallMode::EventArgument);
}

// Here and in the factories below, the kind and its matching field must be set together, since
// ToArg reads only the field the kind names.
PersistentCall PersistentCall::WithBool(Object* a_target, std::string a_component, std::string a_method,
                                        bool a_b) {
    auto c = Make(a_target, std::move(a_component), std::move(a_method), CallMode::Fixed);
    c.arg.kind = ArgKind::Bool;
    c.arg.b = a_b;
    return c;
}

// WithInt with 3 stores kind Int and i = 3; on a raise ToArg yields the int 3, and the method is
// looked up as one taking an int.
PersistentCall PersistentCall::WithInt(Object* a_target, std::string a_component, std::string a_method,
                                       int a_n) {
    auto c = Make(a_target, std::move(a_component), std::move(a_method), CallMode::Fixed);
    c.arg.kind = ArgKind::Int;
    c.arg.i = a_n;
    return c;
}

PersistentCall PersistentCall::WithFloat(Object* a_target, std::string a_component, std::string a_method,
                                         float a_f) {
    auto c = Make(a_target, std::move(a_component), std::move(a_method), CallMode::Fixed);
    c.arg.kind = ArgKind::Float;
    c.arg.f = a_f;
    return c;
}

PersistentCall PersistentCall::WithText(Object* a_target, std::string a_component, std::string a_method,
                                        std::string a_text) {
    auto c = Make(a_target, std::move(a_component), std::move(a_method), CallMode::Fixed);
    c.arg.kind = ArgKind::Text;
    c.arg.text = std::move(a_text);
    return c;
}

// This object is the argument, separate from the target that owns the component being called.
PersistentCall PersistentCall::WithObject(Object* a_target, std::string a_component, std::string a_method,
                                          Object* a_object) {
    auto c = Make(a_target, std::move(a_component), std::move(a_method), CallMode::Fixed);
    c.arg.kind = ArgKind::Object;
    c.arg.object.Reset(a_object);
    return c;
}

PersistentCall PersistentCall::WithComponent(Object* a_target, std::string a_component, std::string a_method,
                                             Component* a_value) {
    auto c = Make(a_target, std::move(a_component), std::move(a_method), CallMode::Fixed);
    c.arg.kind = ArgKind::Component;
    c.arg.component.Reset(a_value);
    return c;
}

// Names the call for log lines, as in "(no target).Door.Open" when the target reference yields
// nothing.
std::string PersistentCall::Describe() const {
    const Object* t = target.Get();
    return (t ? t->Path() : std::string("(no target)")) + "." + component + "." + method;
}

// Later listeners move down by one and keep their order: after removing index 1 of three, the
// former index 2 is at index 1. An index past the end changes nothing and answers false.
bool UIEventBase::RemovePersistentListener(size_t a_index) {
    if (a_index >= m_persistent.size()) return false;
    m_persistent.erase(m_persistent.begin() + static_cast<std::ptrdiff_t>(a_index));
    return true;
}

// Redirects the references held by each call, whatever its mode, through the clone map. The
// component and method names stay as they are, since they are looked up on whichever object is the
// target.
void UIEventBase::RemapReferences(const CloneMap& a_map) {
    for (auto& c : m_persistent) {
        c.target.Remap(a_map);
        c.arg.object.Remap(a_map);
        c.arg.component.Remap(a_map);
    }
}

void UIEventBase::InvokePersistent(const MethodArg& a_eventArg) const {
    if (m_persistent.empty()) return;
    const auto& registry = ComponentRegistry::Instance();
    // A listener may edit this list; run the ones present when the event was raised.
    const std::vector<PersistentCall> calls = m_persistent;
    // Calls run in list order. Since this is a copy, a listener removed by an earlier one is still
    // called this time, and one added waits for the next raise.
    for (const PersistentCall& call : calls) {
        Object* target = call.target.Get();
        if (!target) continue;  // the target was destroyed: nothing left to call
        Component* c = registry.FindOn(*target, call.component);
        if (!c) {
            Log::Warning("persistent listener " + call.Describe() + ": no such component on the target");
            continue;
        }
        MethodArg arg;
        switch (call.mode) {
            case CallMode::NoArgument:
                break;
            case CallMode::EventArgument:
                arg = a_eventArg;
                break;
            case CallMode::Fixed:
                arg = call.arg.ToArg();
                break;
        }
        // The lookup goes by the kind of the argument just built, so the same method name can lead
        // to different methods for different kinds.
        const MethodInfo* m = registry.FindMethod(call.component, call.method, KindOf(arg));
        if (!m) {
            Log::Warning("persistent listener " + call.Describe() + ": no method taking " +
                         ArgKindName(KindOf(arg)));
            continue;
        }
        if (m->param == ArgKind::Component) {
            Component* given = std::get<Component*>(arg);
            // The kind says only that the argument is some component; accepts tests whether it is
            // one this method can take. A null pointer skips the test and is passed on.
            if (given && !m->accepts(given)) {
                Log::Warning("persistent listener " + call.Describe() +
                             ": the argument is of the wrong kind");
                continue;
            }
        }
        // Caught separately for each call, so one throwing listener does not keep the later ones
        // from running.
        try {
            m->call(*c, arg);
        } catch (const std::exception& e) {
            Log::Exception("persistent listener " + call.Describe() + " threw: " + e.what());
        } catch (...) {
            Log::Exception("persistent listener " + call.Describe() + " threw an unknown exception");
        }
    }
}

// Only logs the text it is given and returns, so the caller carries on normally afterwards.
void ReportListenerThrow(std::string_view a_what) {
    Log::Exception("event listener threw: " + std::string(a_what));
}

}  // namespace vesko::engine
