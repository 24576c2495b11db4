/*
 * Stores component kinds and enums and answers lookups by name or by C++ type. A name leads to a
 * type and the type to its kind, so several names may share one kind. Registration adds the kind
 * first and then attaches its base, fields and methods through the returned pointer; inheritance
 * is resolved later, at lookup, by following base types. Kinds are not erased, so pointers to them
 * stay usable after the mutex is released. Two caches, for kind tests and for remapped fields, are
 * filled on demand and emptied by the registrations that could change their answers.
 */
#include "platform/engine/Registry.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko::engine {

const char* FieldKindName(FieldKind a_kind) {
    switch (a_kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::Text:
            return "text";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Vec2:
            return "Vec2";
        case FieldKind::Vec3:
            return "Vec3";
        case FieldKind::RectOffset:
            return "rect offsets";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::TemplateRef:
            return "template reference";
        case FieldKind::AssetRef:
            return "asset reference";
        case FieldKind::Event:
            return "event";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new kind has no name here.
    return "?";
}

// The match is case-sensitive.
std::optional<int> EnumInfo::ValueOf(std::string_view a_name) const {
    for (auto& [n, v] : values)
        if (n == a_name) return v;
    return std::nullopt;
}

// When two names share a value, the one listed first is returned. The pointer goes into this
// EnumInfo and dies if the enum is registered again.
const std::string* EnumInfo::NameOf(int a_value) const {
    for (auto& [n, v] : values)
        if (v == a_value) return &n;
    return nullptr;
}

// Registrations run from static initialisers in many translation units, whose order is not fixed;
// a function-local static exists by the first of those calls.
ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

ComponentKind* ComponentRegistry::Add(std::string a_name, std::type_index a_type, Factory a_factory,
                                      Cloner a_cloner, std::function<bool(const Component*)> a_isInstance) {
    std::lock_guard lock(m_mutex);
    // Only a different class under the same name is reported; registering the same class again is
    // silent.
    if (auto it = m_byName.find(a_name); it != m_byName.end() && it->second != a_type)
        Log::Error("component kind " + a_name +
                   " is registered twice by different classes; the last one wins");
    // Must come before the move of a_name below, which would leave nothing to use as the key.
    m_byName.insert_or_assign(a_name, a_type);
    // Registering a class again reuses its entry: name, factory and cloner are replaced, but its
    // base, fields and methods stay. The address handed out stays valid because unordered_map does
    // not move its elements when it grows.
    ComponentKind& kind = m_byType[a_type];
    kind.name = std::move(a_name);
    kind.type = a_type;
    kind.factory = std::move(a_factory);
    kind.cloner = std::move(a_cloner);
    kind.isInstance = std::move(a_isInstance);
    // Cached answers are keyed by kind name, and that name may now stand for another class.
    m_passes.clear();
    m_remapFields.clear();
    return &kind;
}

// Replaces any earlier names of the enum. The constant result lets VESKO_ENUM initialise a static
// bool with it.
bool ComponentRegistry::AddEnum(std::type_index a_type, EnumInfo a_info) {
    std::lock_guard lock(m_mutex);
    m_enums.insert_or_assign(a_type, std::move(a_info));
    return true;
}

void ComponentRegistry::AddField(ComponentKind* a_kind, FieldInfo a_field) {
    std::lock_guard lock(m_mutex);
    for (auto& f : a_kind->fields)
        if (f.name == a_field.name) {
            // Overwriting in place keeps the field's position in the declaration order and the
            // address other lists may hold.
            f = std::move(a_field);
            m_remapFields.clear();
            return;
        }
    // A deque keeps its existing elements in place on push_back, so FieldInfo pointers already
    // handed out remain valid.
    a_kind->fields.push_back(std::move(a_field));
    m_remapFields.clear();
}

// Equal names are kept side by side, because overloads register under one name.
void ComponentRegistry::AddMethod(ComponentKind* a_kind, MethodInfo a_method) {
    std::lock_guard lock(m_mutex);
    a_kind->methods.push_back(std::move(a_method));
}

// Only the type is stored, so the base may register after its subclass.
void ComponentRegistry::SetBase(ComponentKind* a_kind, std::type_index a_base) {
    std::lock_guard lock(m_mutex);
    a_kind->base = a_base;
    m_remapFields.clear();
}

// The caller must hold m_mutex, as for BaseLocked.
const ComponentKind* ComponentRegistry::FindLocked(std::string_view a_name) const {
    auto it = m_byName.find(std::string(a_name));
    if (it == m_byName.end()) return nullptr;
    auto kt = m_byType.find(it->second);
    return kt == m_byType.end() ? nullptr : &kt->second;
}

const ComponentKind* ComponentRegistry::BaseLocked(const ComponentKind& a_kind) const {
    if (!a_kind.base) return nullptr;
    auto it = m_byType.find(*a_kind.base);
    // The base registers in its own translation unit; one that never did lends nothing.
    return it == m_byType.end() || it->second.name.empty() ? nullptr : &it->second;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view a_name) const {
    Factory factory;
    {
        std::lock_guard lock(m_mutex);
        const ComponentKind* k = FindLocked(a_name);
        if (!k || !k->factory) return nullptr;
        // Copied so that the component's constructor runs without the registry lock.
        factory = k->factory;
    }
    return factory();
}

std::unique_ptr<Component> ComponentRegistry::Clone(const Component& a_source) const {
    Cloner cloner;
    {
        std::lock_guard lock(m_mutex);
        // Looks up the dynamic type, so an unregistered subclass of a registered kind gives null
        // instead of a copy cut down to its base.
        auto it = m_byType.find(std::type_index(typeid(a_source)));
        if (it == m_byType.end() || !it->second.cloner) return nullptr;
        cloner = it->second.cloner;
    }
    return cloner(a_source);
}

std::string ComponentRegistry::NameOf(const Component& a_component) const {
    std::lock_guard lock(m_mutex);
    auto it = m_byType.find(std::type_index(typeid(a_component)));
    // For an unregistered class this is the compiler's own type name, which Find will not normally
    // know.
    return it == m_byType.end() ? std::string(typeid(a_component).name()) : it->second.name;
}

bool ComponentRegistry::IsRegistered(std::string_view a_name) const {
    std::lock_guard lock(m_mutex);
    return FindLocked(a_name) != nullptr;
}

const ComponentKind* ComponentRegistry::Find(std::string_view a_name) const {
    std::lock_guard lock(m_mutex);
    return FindLocked(a_name);
}

const ComponentKind* ComponentRegistry::Find(std::type_index a_type) const {
    std::lock_guard lock(m_mutex);
    auto it = m_byType.find(a_type);
    return it == m_byType.end() || it->second.name.empty() ? nullptr : &it->second;
}

const ComponentKind* ComponentRegistry::KindOf(const Component& a_component) const {
    return Find(std::type_index(typeid(a_component)));
}

std::vector<std::string> ComponentRegistry::KindNames() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (auto& [name, type] : m_byName) out.push_back(name);
    // The map's order is unspecified; sorting makes the list stable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<const FieldInfo*> ComponentRegistry::Fields(std::string_view a_kind) const {
    std::lock_guard lock(m_mutex);
    std::vector<const ComponentKind*> chain;
    // Collects the kind first and its farthest base last; the cap of 64 bounds the walk whatever
    // the base links say.
    for (const ComponentKind* k = FindLocked(a_kind); k && chain.size() < 64; k = BaseLocked(*k))
        chain.push_back(k);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) {
            // A subclass that declares a field of the same name replaces the base's.
            auto same =
                std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
            if (same != out.end()) {
                *same = &f;
            } else {
                out.push_back(&f);
            }
        }
    return out;
}

// Searches from the kind upwards, so a redeclared field hides the base's, in agreement with
// Fields.
const FieldInfo* ComponentRegistry::FindField(std::string_view a_kind, std::string_view a_field) const {
    std::lock_guard lock(m_mutex);
    int depth = 0;
    for (const ComponentKind* k = FindLocked(a_kind); k && depth < 64; k = BaseLocked(*k), ++depth)
        for (auto& f : k->fields)
            if (f.name == a_field) return &f;
    return nullptr;
}

std::vector<const MethodInfo*> ComponentRegistry::Methods(std::string_view a_kind,
                                                          std::string_view a_method) const {
    std::lock_guard lock(m_mutex);
    std::vector<const MethodInfo*> out;
    int depth = 0;
    for (const ComponentKind* k = FindLocked(a_kind); k && depth < 64; k = BaseLocked(*k), ++depth)
        for (auto& m : k->methods)
            if (m.name == a_method) out.push_back(&m);
    return out;
}

// Takes the nearest match, the kind's own before its bases'. Overloads for different component
// types share one ArgKind, so only the first is found here; Methods lists them all.
const MethodInfo* ComponentRegistry::FindMethod(std::string_view a_kind, std::string_view a_method,
                                                ArgKind a_param) const {
    for (const MethodInfo* m : Methods(a_kind, a_method))
        if (m->param == a_param) return m;
    return nullptr;
}

const EnumInfo* ComponentRegistry::FindEnum(std::type_index a_type) const {
    std::lock_guard lock(m_mutex);
    auto it = m_enums.find(a_type);
    return it == m_enums.end() ? nullptr : &it->second;
}

bool ComponentRegistry::KindPasses(std::string_view a_kind, std::type_index a_key,
                                   const std::function<bool(const Component*)>& a_test) const {
    std::lock_guard lock(m_mutex);
    const ComponentKind* k = FindLocked(a_kind);
    if (!k) return false;
    // The kind's own type needs no instance, so this also works for abstract kinds.
    if (k->type == a_key) return true;
    auto key = std::make_pair(std::string(a_kind), a_key);
    if (auto it = m_passes.find(key); it != m_passes.end()) return it->second;
    // C++ cannot list a class's bases, so ask a throw-away instance; the answer is kept.
    bool passes = false;
    if (k->factory) {
        // The constructor runs under the lock here; the mutex is recursive, so it may call back
        // into the registry on this thread. A kind without a factory cannot be probed and passes
        // only for its own type.
        auto probe = k->factory();
        passes = probe && a_test && a_test(probe.get());
    }
    m_passes.emplace(std::move(key), passes);
    return passes;
}

bool ComponentRegistry::IsA(std::string_view a_kind, std::string_view a_ancestor) const {
    // A name counts as its own ancestor only if it is registered.
    if (a_kind == a_ancestor) return IsRegistered(a_kind);
    const ComponentKind* ancestor = Find(a_ancestor);
    if (!ancestor) return false;
    return KindPasses(a_kind, ancestor->type, ancestor->isInstance);
}

Component* ComponentRegistry::FindOn(const Object& a_object, std::string_view a_kind) const {
    const ComponentKind* wanted = Find(a_kind);
    if (!wanted) return nullptr;
    for (size_t i = 0; i < a_object.componentCount(); ++i) {
        Component* c = a_object.GetComponentAt(i);
        if (c->IsDestroyed()) continue;
        // Components of derived kinds match too, so the object's component order decides which one
        // is returned.
        if (wanted->isInstance(c)) return c;
    }
    return nullptr;
}

FieldValue ComponentRegistry::GetField(const Component& a_component, std::string_view a_field) const {
    const ComponentKind* k = KindOf(a_component);
    const FieldInfo* f = k ? FindField(k->name, a_field) : nullptr;
    // An unregistered component or unknown field gives the monostate alternative, which no real
    // field value uses.
    return f ? f->get(a_component) : FieldValue{};
}

bool ComponentRegistry::SetField(Component& a_component, std::string_view a_field,
                                 const FieldValue& a_value) const {
    const ComponentKind* k = KindOf(a_component);
    const FieldInfo* f = k ? FindField(k->name, a_field) : nullptr;
    // Values are not converted: a Float field given an int returns false, since the setter looks
    // for exactly its own alternative.
    return f && f->set(a_component, a_value);
}

void ComponentRegistry::RemapFields(Component& a_component, const CloneMap& a_map) const {
    const std::vector<const FieldInfo*>* refs = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const std::type_index type(typeid(a_component));
        auto cached = m_remapFields.find(type);
        if (cached == m_remapFields.end()) {
            std::vector<const FieldInfo*> list;
            auto it = m_byType.find(type);
            int depth = 0;
            for (const ComponentKind* k = it == m_byType.end() ? nullptr : &it->second; k && depth < 64;
                 k = BaseLocked(*k), ++depth)
                for (auto& f : k->fields)
                    if (f.remap) list.push_back(&f);
            cached = m_remapFields.emplace(type, std::move(list)).first;
        }
        // Points into the cache, whose elements stay put when other classes are added; only
        // clearing it ends their life. The remap calls then run without the lock.
        refs = &cached->second;
    }
    // Registration happens while the program starts, so the list stays put while it is walked.
    for (const FieldInfo* f : *refs) f->remap(a_component, a_map);
}

}  // namespace vesko::engine
