#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko::engine {

// The kinds of editor field a component kind may declare. Text, Int, Float, Color, the references and the
// asset and template paths also come as arrays (FieldInfo::isArray).
enum class FieldKind {
    Bool,
    Int,
    Float,
    Text,
    Enum,
    Color,
    Vec2,
    Vec3,
    RectOffset,
    ObjectRef,
    ComponentRef,
    TemplateRef,
    AssetRef,
    Event,
};

const char* FieldKindName(FieldKind a_kind);

// A field's value, read or written generically. Kind to alternative: Bool bool; Int and Enum int; Float
// float; Text, TemplateRef and AssetRef std::string (arrays: std::vector<std::string>); Color, Vec2, Vec3,
// RectOffset themselves (Color array: std::vector<Color>; Int array std::vector<int>; Float array
// std::vector<float>); ObjectRef Object* (array std::vector<Object*>); ComponentRef Component* (array
// std::vector<Component*>); Event std::vector<PersistentCall>.
using FieldValue =
    std::variant<std::monostate, bool, int, float, std::string, Color, Vec2, Vec3, RectOffset,
                 std::vector<std::string>, std::vector<Color>, std::vector<int>, std::vector<float>, Object*,
                 Component*, std::vector<Object*>, std::vector<Component*>, std::vector<PersistentCall>>;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    bool isArray = false;
    std::string owner;  // the kind that declared it
    // Enum: the enum type; ComponentRef: the component type; TemplateRef: the root's component type (void
    // when any template will do); otherwise the member's type.
    std::type_index type = typeid(void);
    AssetKind assetKind = AssetKind::Other;
    ArgKind eventArg = ArgKind::None;               // Event: what the event hands its listeners
    std::function<bool(const Component*)> accepts;  // ComponentRef and typed TemplateRef
    std::function<FieldValue(const Component&)> get;
    std::function<bool(Component&, const FieldValue&)> set;  // false when the value does not fit
    std::function<void(Component&, const CloneMap&)> remap;  // refs and events only
    std::function<UIEventBase*(Component&)> event;           // Event only
};

struct MethodInfo {
    std::string name;
    ArgKind param = ArgKind::None;
    std::string owner;
    std::type_index paramType = typeid(void);       // Component parameters: the pointee type
    std::function<bool(const Component*)> accepts;  // Component parameters
    std::function<void(Component&, const MethodArg&)> call;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::optional<int> ValueOf(std::string_view a_name) const;
    const std::string* NameOf(int a_value) const;
};

struct ComponentKind {
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Cloner = std::function<std::unique_ptr<Component>(const Component&)>;

    std::string name;
    std::type_index type = typeid(void);
    Factory factory;  // none for abstract kinds: they only lend fields and methods to their subclasses
    Cloner cloner;
    std::function<bool(const Component*)> isInstance;  // is this component of this kind or derived from it
    std::optional<std::type_index> base;
    std::deque<FieldInfo> fields;  // own fields, in declaration order
    std::deque<MethodInfo> methods;
};

template <class T>
class KindBuilder;

// Component kinds by name, so that templates can name them and clones can copy them, with the editor fields
// and callable methods templates and persistent listeners use.
class ComponentRegistry {
public:
    using Factory = ComponentKind::Factory;
    using Cloner = ComponentKind::Cloner;

    static ComponentRegistry& Instance();

    template <class T>
    KindBuilder<T> Register(std::string a_name);

    // Names for an enum's values, so that templates can write them by name.
    template <class E>
    bool RegisterEnum(std::string a_name, std::initializer_list<std::pair<const char*, E>> a_values) {
        static_assert(std::is_enum_v<E>);
        EnumInfo info{std::move(a_name), {}};
        for (auto& [n, v] : a_values) info.values.emplace_back(n, static_cast<int>(v));
        return AddEnum(std::type_index(typeid(E)), std::move(info));
    }

    std::unique_ptr<Component> Create(std::string_view a_name) const;
    std::unique_ptr<Component> Clone(const Component& a_source) const;
    std::string NameOf(const Component& a_component) const;
    bool IsRegistered(std::string_view a_name) const;

    const ComponentKind* Find(std::string_view a_name) const;
    const ComponentKind* Find(std::type_index a_type) const;
    const ComponentKind* KindOf(const Component& a_component) const;
    std::vector<std::string> KindNames() const;

    // Inherited fields first (the farthest base first), then the kind's own.
    std::vector<const FieldInfo*> Fields(std::string_view a_kind) const;
    const FieldInfo* FindField(std::string_view a_kind, std::string_view a_field) const;
    // Every method of that name on the kind or its bases, the kind's own first.
    std::vector<const MethodInfo*> Methods(std::string_view a_kind, std::string_view a_method) const;
    const MethodInfo* FindMethod(std::string_view a_kind, std::string_view a_method, ArgKind a_param) const;

    const EnumInfo* FindEnum(std::type_index a_type) const;

    // Whether a component of kind a_kind is a kind a_ancestor (the same kind, or derived from it).
    bool IsA(std::string_view a_kind, std::string_view a_ancestor) const;
    // Whether a component of kind a_kind fits the test of a component ref field, a typed template ref or a
    // method's component parameter (key: the type the test stands for).
    bool KindPasses(std::string_view a_kind, std::type_index a_key,
                    const std::function<bool(const Component*)>& a_test) const;
    // The first live component on the object that is a kind a_kind.
    Component* FindOn(const Object& a_object, std::string_view a_kind) const;

    FieldValue GetField(const Component& a_component, std::string_view a_field) const;
    bool SetField(Component& a_component, std::string_view a_field, const FieldValue& a_value) const;
    // Points every registered ref field and event listener of a cloned component at the clones.
    void RemapFields(Component& a_component, const CloneMap& a_map) const;

private:
    template <class T>
    friend class KindBuilder;

    ComponentKind* Add(std::string a_name, std::type_index a_type, Factory a_factory, Cloner a_cloner,
                       std::function<bool(const Component*)> a_isInstance);
    bool AddEnum(std::type_index a_type, EnumInfo a_info);
    void AddField(ComponentKind* a_kind, FieldInfo a_field);
    void AddMethod(ComponentKind* a_kind, MethodInfo a_method);
    void SetBase(ComponentKind* a_kind, std::type_index a_base);
    const ComponentKind* FindLocked(std::string_view a_name) const;
    const ComponentKind* BaseLocked(const ComponentKind& a_kind) const;

    mutable std::recursive_mutex m_mutex;
    std::unordered_map<std::string, std::type_index> m_byName;
    std::unordered_map<std::type_index, ComponentKind> m_byType;
    std::unordered_map<std::type_index, EnumInfo> m_enums;
    mutable std::map<std::pair<std::string, std::type_index>, bool, std::less<>> m_passes;
    // Per class, the fields Instantiate remaps (own and inherited); rebuilt after any registration.
    mutable std::unordered_map<std::type_index, std::vector<const FieldInfo*>> m_remapFields;
};

namespace detail {

template <class X>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
    using Target = X;
};

template <class X>
struct IsVector : std::false_type {
    using Element = X;
};
template <class X>
struct IsVector<std::vector<X>> : std::true_type {
    using Element = X;
};

template <class X>
struct IsAssetRef : std::false_type {};
template <AssetKind K>
struct IsAssetRef<AssetRef<K>> : std::true_type {};

template <class X, class = void>
struct TemplateRoot {
    using type = void;
};
template <class X>
struct TemplateRoot<X, std::void_t<typename X::Root>> {
    using type = typename X::Root;
};

// What a member of type M is as an editor field; `ok` false for types a template cannot set.
template <class M>
struct ElementTraits {
    static constexpr bool ok = std::is_same_v<M, bool> || std::is_integral_v<M> || std::is_enum_v<M> ||
                               std::is_floating_point_v<M> || std::is_same_v<M, std::string> ||
                               std::is_same_v<M, Color> || std::is_same_v<M, Vec2> ||
                               std::is_same_v<M, Vec3> || std::is_same_v<M, RectOffset> || IsRef<M>::value ||
                               std::is_base_of_v<TemplateRef, M> || IsAssetRef<M>::value ||
                               std::is_base_of_v<UIEventBase, M>;
    static constexpr FieldKind Kind() {
        if constexpr (std::is_same_v<M, bool>)
            return FieldKind::Bool;
        else if constexpr (std::is_enum_v<M>)
            return FieldKind::Enum;
        else if constexpr (std::is_integral_v<M>)
            return FieldKind::Int;
        else if constexpr (std::is_floating_point_v<M>)
            return FieldKind::Float;
        else if constexpr (std::is_same_v<M, std::string>)
            return FieldKind::Text;
        else if constexpr (std::is_same_v<M, Color>)
            return FieldKind::Color;
        else if constexpr (std::is_same_v<M, Vec2>)
            return FieldKind::Vec2;
        else if constexpr (std::is_same_v<M, Vec3>)
            return FieldKind::Vec3;
        else if constexpr (std::is_same_v<M, RectOffset>)
            return FieldKind::RectOffset;
        else if constexpr (IsRef<M>::value) {
            if constexpr (std::is_same_v<typename IsRef<M>::Target, Object>)
                return FieldKind::ObjectRef;
            else
                return FieldKind::ComponentRef;
        } else if constexpr (std::is_base_of_v<TemplateRef, M>)
            return FieldKind::TemplateRef;
        else if constexpr (IsAssetRef<M>::value)
            return FieldKind::AssetRef;
        else
            return FieldKind::Event;
    }
};

// Reads and writes one element in its FieldValue form.
template <class M>
auto ToValue(const M& a_m) {
    if constexpr (std::is_same_v<M, bool>)
        return a_m;
    else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
        return static_cast<int>(a_m);
    else if constexpr (std::is_floating_point_v<M>)
        return static_cast<float>(a_m);
    else if constexpr (std::is_same_v<M, std::string>)
        return a_m;
    else if constexpr (std::is_base_of_v<TemplateRef, M> || IsAssetRef<M>::value)
        return a_m.path;
    else if constexpr (IsRef<M>::value) {
        if constexpr (std::is_same_v<typename IsRef<M>::Target, Object>)
            return a_m.Get();
        else
            return static_cast<Component*>(a_m.Get());
    } else
        return a_m;
}

template <class M, class V>
bool FromValue(M& a_m, const V& a_v) {
    if constexpr (IsRef<M>::value) {
        using X = typename IsRef<M>::Target;
        if constexpr (std::is_same_v<X, Object>) {
            a_m.Reset(a_v);
        } else {
            X* x = a_v ? dynamic_cast<X*>(a_v) : nullptr;
            if (a_v && !x) return false;
            a_m.Reset(x);
        }
    } else if constexpr (std::is_base_of_v<TemplateRef, M> || IsAssetRef<M>::value) {
        a_m.path = a_v;
    } else {
        a_m = static_cast<M>(a_v);
    }
    return true;
}

template <class P>
decltype(auto) FromArg(const MethodArg& a_arg) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>)
        return std::get<bool>(a_arg);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return static_cast<D>(std::get<int>(a_arg));
    else if constexpr (std::is_floating_point_v<D>)
        return static_cast<D>(std::get<float>(a_arg));
    else if constexpr (std::is_same_v<D, std::string>)
        return std::get<std::string>(a_arg);
    else if constexpr (std::is_same_v<D, std::string_view>)
        return std::string_view(std::get<std::string>(a_arg));
    else if constexpr (std::is_same_v<D, Vec2>)
        return std::get<Vec2>(a_arg);
    else if constexpr (std::is_same_v<D, Object*>)
        return std::get<Object*>(a_arg);
    else {
        using X = std::remove_cv_t<std::remove_pointer_t<D>>;
        Component* c = std::get<Component*>(a_arg);
        return static_cast<D>(c ? dynamic_cast<X*>(c) : nullptr);
    }
}

}  // namespace detail

// Declares the fields and methods of a kind; made by ComponentRegistry::Register and usually written in the
// one line after the class: VESKO_COMPONENT(Popup, .Base<PopupBase>().Field("m_fDelay", &Popup::m_fDelay)).
// A class with private fields declares them in `static void DescribeKind(KindBuilder<T>&)` instead.
template <class T>
class KindBuilder {
public:
    KindBuilder(ComponentRegistry& a_registry, ComponentKind* a_kind)
        : m_registry(a_registry), m_kind(a_kind) {}

    // The registered base whose fields and methods the kind inherits.
    template <class B>
    KindBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        m_registry.SetBase(m_kind, std::type_index(typeid(B)));
        return *this;
    }

    template <class C, class M>
    KindBuilder& Field(std::string a_name, M C::*a_member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the kind or a base");
        m_registry.AddField(m_kind, MakeField<C, M>(std::move(a_name), a_member));
        return *this;
    }

    // Methods take no argument or one (see ArgKind); overloads register one by one, cast to pick each.
    template <class C, class R>
    KindBuilder& Method(std::string a_name, R (C::*a_fn)()) {
        return AddMethod<C>(std::move(a_name), [a_fn](C& c, const MethodArg&) { (c.*a_fn)(); });
    }
    template <class C, class R>
    KindBuilder& Method(std::string a_name, R (C::*a_fn)() const) {
        return AddMethod<C>(std::move(a_name), [a_fn](C& c, const MethodArg&) { (c.*a_fn)(); });
    }
    template <class C, class R, class P>
    KindBuilder& Method(std::string a_name, R (C::*a_fn)(P)) {
        return AddMethod<C, P>(std::move(a_name),
                               [a_fn](C& c, const MethodArg& a) { (c.*a_fn)(detail::FromArg<P>(a)); });
    }
    template <class C, class R, class P>
    KindBuilder& Method(std::string a_name, R (C::*a_fn)(P) const) {
        return AddMethod<C, P>(std::move(a_name),
                               [a_fn](C& c, const MethodArg& a) { (c.*a_fn)(detail::FromArg<P>(a)); });
    }

    operator bool() const { return m_kind != nullptr; }

private:
    template <class C, class P = void, class Fn>
    KindBuilder& AddMethod(std::string a_name, Fn a_invoke) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the kind or a base");
        MethodInfo info;
        info.name = std::move(a_name);
        info.owner = m_kind->name;
        if constexpr (!std::is_void_v<P>) {
            static_assert(kIsMethodArg<P>, "the method's parameter type cannot be passed from a template");
            using Param = std::remove_cvref_t<P>;
            info.param = ArgKindOf<Param>();
            if constexpr (ArgKindOf<Param>() == ArgKind::Component) {
                using X = std::remove_cv_t<std::remove_pointer_t<Param>>;
                info.paramType = std::type_index(typeid(X));
                info.accepts = [](const Component* c) { return dynamic_cast<const X*>(c) != nullptr; };
            }
        }
        info.call = [a_invoke](Component& c, const MethodArg& a) {
            a_invoke(static_cast<C&>(static_cast<T&>(c)), a);
        };
        m_registry.AddMethod(m_kind, std::move(info));
        return *this;
    }

    template <class C, class M>
    FieldInfo MakeField(std::string a_name, M C::*a_member) {
        FieldInfo f;
        f.name = std::move(a_name);
        f.owner = m_kind->name;
        auto self = [a_member](Component& c) -> M& { return static_cast<C&>(static_cast<T&>(c)).*a_member; };
        auto cself = [a_member](const Component& c) -> const M& {
            return static_cast<const C&>(static_cast<const T&>(c)).*a_member;
        };
        using E = typename detail::IsVector<M>::Element;
        static_assert(detail::ElementTraits<E>::ok, "this member type cannot be a template field");
        f.kind = detail::ElementTraits<E>::Kind();
        f.isArray = detail::IsVector<M>::value;
        static_assert(
            !detail::IsVector<M>::value ||
                (!std::is_same_v<E, bool> && !std::is_base_of_v<UIEventBase, E> && !std::is_same_v<E, Vec2> &&
                 !std::is_same_v<E, Vec3> && !std::is_same_v<E, RectOffset> && !std::is_enum_v<E>),
            "no arrays of this element type");
        f.type = std::type_index(typeid(E));
        if constexpr (detail::IsRef<E>::value) {
            using X = typename detail::IsRef<E>::Target;
            f.type = std::type_index(typeid(X));
            if constexpr (!std::is_same_v<X, Object>) {
                static_assert(std::is_base_of_v<Component, X>, "Ref fields hold objects or components");
                f.accepts = [](const Component* c) { return dynamic_cast<const X*>(c) != nullptr; };
            }
        } else if constexpr (std::is_base_of_v<TemplateRef, E>) {
            using Root = typename detail::TemplateRoot<E>::type;
            f.type = std::type_index(typeid(Root));
            if constexpr (!std::is_void_v<Root>)
                f.accepts = [](const Component* c) { return dynamic_cast<const Root*>(c) != nullptr; };
        } else if constexpr (detail::IsAssetRef<E>::value) {
            f.assetKind = E::kKind;
        }

        if constexpr (std::is_base_of_v<UIEventBase, E>) {
            f.eventArg = E::kEventArg;
            f.event = [self](Component& c) -> UIEventBase* { return &self(c); };
            f.get = [cself](const Component& c) -> FieldValue { return cself(c).persistentCalls(); };
            f.set = [self](Component& c, const FieldValue& v) {
                auto* calls = std::get_if<std::vector<PersistentCall>>(&v);
                if (!calls) return false;
                self(c).SetPersistentCalls(*calls);
                return true;
            };
            f.remap = [self](Component& c, const CloneMap& m) { self(c).RemapReferences(m); };
        } else if constexpr (detail::IsVector<M>::value) {
            using V = decltype(detail::ToValue(std::declval<const E&>()));
            f.get = [cself](const Component& c) -> FieldValue {
                std::vector<V> out;
                for (auto& e : cself(c)) out.push_back(detail::ToValue(e));
                return out;
            };
            f.set = [self](Component& c, const FieldValue& v) {
                auto* in = std::get_if<std::vector<V>>(&v);
                if (!in) return false;
                M next(in->size());
                for (size_t i = 0; i < in->size(); ++i)
                    if (!detail::FromValue(next[i], (*in)[i])) return false;
                self(c) = std::move(next);
                return true;
            };
            if constexpr (detail::IsRef<E>::value)
                f.remap = [self](Component& c, const CloneMap& m) {
                    for (auto& r : self(c)) r.Remap(m);
                };
        } else {
            using V = decltype(detail::ToValue(std::declval<const E&>()));
            f.get = [cself](const Component& c) -> FieldValue { return detail::ToValue(cself(c)); };
            f.set = [self](Component& c, const FieldValue& v) {
                auto* in = std::get_if<V>(&v);
                return in && detail::FromValue(self(c), *in);
            };
            if constexpr (detail::IsRef<E>::value)
                f.remap = [self](Component& c, const CloneMap& m) { self(c).Remap(m); };
        }
        return f;
    }

    ComponentRegistry& m_registry;
    ComponentKind* m_kind;
};

template <class T>
KindBuilder<T> ComponentRegistry::Register(std::string a_name) {
    static_assert(std::is_base_of_v<Component, T>);
    Factory factory;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        factory = [] { return std::make_unique<T>(); };
    Cloner cloner;
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
        cloner = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
    ComponentKind* kind =
        Add(std::move(a_name), std::type_index(typeid(T)), std::move(factory), std::move(cloner),
            [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    KindBuilder<T> builder(*this, kind);
    if constexpr (requires(KindBuilder<T> & b) { T::DescribeKind(b); }) T::DescribeKind(builder);
    return builder;
}

}  // namespace vesko::engine

// One line after a component class: templates can name it, Instantiate can clone it, and the optional chain
// declares its base, editor fields and callable methods:
//   VESKO_COMPONENT(PopupLoading, .Base<PopupBase>().Field("m_fDelay", &PopupLoading::m_fDelay)
//                                 .Method("OnBtnClose", &PopupLoading::OnBtnClose));
#define VESKO_COMPONENT(T, ...)                                         \
    [[maybe_unused]] static const bool vesko_component_registered_##T = \
        ::vesko::engine::ComponentRegistry::Instance().Register<T>(#T) __VA_ARGS__

// Value names of an enum for templates: VESKO_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, ...);
#define VESKO_ENUM(E, ...)                                         \
    [[maybe_unused]] static const bool vesko_enum_registered_##E = \
        ::vesko::engine::ComponentRegistry::Instance().RegisterEnum<E>(#E, {__VA_ARGS__})
