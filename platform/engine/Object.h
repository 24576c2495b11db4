#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Component;
class Engine;
class Scene;

// A named node of the scene tree. It owns its components and children; everything else refers to it through
// Ref<Object>. Create and destroy only on the main thread.
class Object : public Trackable {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    Object(PassKey, std::string a_name) : m_name(std::move(a_name)) {}

    // A new object under the parent, or a root of the active scene.
    static Object* Create(std::string a_name, Object* a_parent = nullptr);
    // Clones the subtree (the root named source + "(Clone)") under the parent or as a root, then wakes it.
    static Object* Instantiate(const Object& a_source, Object* a_parent = nullptr,
                               bool a_bWorldPositionStays = false);
    // Destruction happens at the end of the frame, for the whole subtree. Destroying twice is harmless.
    static void Destroy(Object* a_object);
    static void Destroy(Component* a_component);
    // Keeps the object's root alive across scene loads.
    static void DontDestroyOnLoad(Object* a_object);

    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string a_name) { m_name = std::move(a_name); }

    bool activeSelf() const { return m_bActiveSelf; }
    bool activeInHierarchy() const;
    void SetActive(bool a_bActive);
    bool IsDestroyPending() const { return m_bDestroyPending; }

    // Tree.
    Object* parent() const { return m_parent; }
    Object* root();
    Scene* scene() const;
    void SetParent(Object* a_parent, bool a_bWorldPositionStays = true);
    size_t childCount() const { return m_children.size(); }
    Object* GetChild(size_t a_index) const;
    Object* FindChild(std::string_view a_name) const;  // direct child by name
    Object* Find(std::string_view a_path) const;       // "a/b/c" below this object
    bool IsChildOf(const Object* a_ancestor) const;    // this object or below the ancestor
    int GetSiblingIndex() const;
    void SetSiblingIndex(int a_index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    void DetachChildren();
    std::string Path() const;

    // Transform (2-D with a z that is carried along).
    Vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 a_pos);
    Vec3 localScale() const { return m_localScale; }
    void SetLocalScale(Vec3 a_scale);
    Vec3 localEulerAngles() const;  // degrees, read back in 0..360
    void SetLocalEulerAngles(Vec3 a_deg);
    Affine2 LocalToWorld() const;
    Vec3 position() const;
    void SetPosition(Vec3 a_world);

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... a_args) {
        return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(a_args)...)));
    }
    Component* Attach(std::unique_ptr<Component> a_component);
    size_t componentCount() const { return m_components.size(); }
    Component* GetComponentAt(size_t a_index) const { return m_components[a_index].get(); }

    // Queries by kind (derived classes match) and by exact kind.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentExact() const {
        for (auto& c : m_components)
            if (KindOf(c.get()) == typeid(T) && !IsGone(c.get())) return static_cast<T*>(c.get());
        return nullptr;
    }
    // GetComponents into a list of the caller's, for walks that gather several kinds at once.
    template <class T>
    void AppendComponents(std::vector<T*>& a_out) const {
        for (auto& c : m_components)
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) a_out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    // Self first, then children depth-first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool a_bIncludeInactive = false) const {
        T* found = nullptr;
        Walk(a_bIncludeInactive, [&](const Object& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    T* GetComponentInChildrenExact(bool a_bIncludeInactive = false) const {
        T* found = nullptr;
        Walk(a_bIncludeInactive, [&](const Object& o) {
            found = o.GetComponentExact<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool a_bIncludeInactive = false) const {
        std::vector<T*> out;
        Walk(a_bIncludeInactive, [&](const Object& o) {
            o.AppendComponents(out);
            return true;
        });
        return out;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildrenExact(bool a_bIncludeInactive = false) const {
        std::vector<T*> out;
        Walk(a_bIncludeInactive, [&](const Object& o) {
            for (auto& c : o.m_components)
                if (KindOf(c.get()) == typeid(T) && !IsGone(c.get())) out.push_back(static_cast<T*>(c.get()));
            return true;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->m_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // The component as a T (derived kinds match), or none: what dynamic_cast answers, remembered per
    // dynamic type and T. A dynamic_cast compares type names when the kinds come from different libraries, a
    // failed one walks the whole class hierarchy, and the queries over a whole screen's tree ask it for every
    // component.
    template <class T>
    static T* As(Component* a_c) {
        const std::type_info* kind = &KindOf(a_c);
        const std::type_info* target = &typeid(T);
        CastSlot* slots = t_castSlots ? t_castSlots : MakeCastSlots();
        if (!slots) return dynamic_cast<T*>(a_c);
        CastSlot& slot = slots[CastIndex(kind, target)];
        char* base = reinterpret_cast<char*>(a_c);
        if (slot.kind != kind || slot.target != target) {
            T* t = dynamic_cast<T*>(a_c);
            slot = {kind, target, t ? reinterpret_cast<char*>(t) - base : kNoCast};
            return t;
        }
        return slot.offset == kNoCast ? nullptr : reinterpret_cast<T*>(base + slot.offset);
    }

    // Visits this object and its subtree depth-first; the visitor answers false to stop. Inactive subtrees
    // are skipped unless asked for.
    void Walk(bool a_bIncludeInactive, const std::function<bool(const Object&)>& a_visit) const;

private:
    // One table per thread for every pair of dynamic type and T that As is asked, made at the thread's first
    // ask: a table per T crowds when many kinds are asked for one T, and a table per T made at every thread's
    // start would cost each thread far more than it asks. A slot another pair took is asked again.
    struct CastSlot {
        const std::type_info* kind;
        const std::type_info* target;
        std::ptrdiff_t offset;
    };
    static constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
    static constexpr int kCastBits = 12;
    static size_t CastIndex(const std::type_info* a_kind, const std::type_info* a_target) {
        // Type objects lie side by side, so their low bits alone would crowd a few slots; the second multiply
        // mixes the two, so that one kind's targets spread over the table as well as the kinds do.
        const uint64_t key =
            (static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(a_kind)) * 0x9E3779B97F4A7C15ull ^
             static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(a_target))) *
            0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(key >> (64 - kCastBits));
    }
    // None once the thread's end has freed its table.
    static CastSlot* MakeCastSlots();
    static inline thread_local CastSlot* t_castSlots = nullptr;

    friend class Engine;
    friend class Scene;
    friend class RectTransform;
    friend class UiScene;
    static bool IsGone(const Component* a_c);
    static const std::type_info& KindOf(const Component* a_c);
    std::unique_ptr<Object> DetachFromParent();
    void AdoptChild(std::unique_ptr<Object> a_child, int a_index = -1);
    static std::unique_ptr<Object> CloneTree(const Object& a_source, CloneMap& a_map);
    void CollectSubtree(std::vector<Object*>& a_out);
    void NotifyParentChanged();
    void NotifyChildrenChanged();

    std::string m_name;
    bool m_bActiveSelf = true;
    bool m_bDestroyPending = false;
    Object* m_parent = nullptr;
    Scene* m_scene = nullptr;  // set on roots only
    std::vector<std::unique_ptr<Object>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Vec3 m_localPosition{};
    Vec3 m_localScale{1, 1, 1};
    Vec3 m_localEuler{};
    // Derived data for whole-tree passes, each valid only as its stamp says.
    uint64_t m_nMovedMark = 0;              // the engine's moved-list round this object was listed in
    mutable uint64_t m_nActiveVersion = 0;  // the structure version m_bActiveCached holds for
    mutable bool m_bActiveCached = false;
    mutable Component* m_pRect = nullptr;  // the rectangle RectTransform::Of found; it clears this as it goes
    mutable int32_t m_nViewNode = -1;      // place in the interface's flattened view, checked there
};

// A named set of root objects.
class Scene {
public:
    explicit Scene(std::string a_name) : m_name(std::move(a_name)) {}
    const std::string& name() const { return m_name; }
    size_t rootCount() const { return m_roots.size(); }
    Object* GetRoot(size_t a_index) const { return m_roots[a_index].get(); }
    Object* FindRoot(std::string_view a_name) const;

private:
    friend class Object;
    friend class Engine;
    std::string m_name;
    std::vector<std::unique_ptr<Object>> m_roots;
};

}  // namespace vesko::engine
