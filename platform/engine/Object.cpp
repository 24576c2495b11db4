/*
 * Keeps the scene tree: it creates, clones, moves, switches and searches objects and works out
 * their transforms. An object in the tree is owned by exactly one list, its parent's children or a
 * scene's roots, and only a root carries a scene pointer. Edits to the tree move the owning
 * pointer between those lists and report to the engine, whose structure version decides whether a
 * cached activity answer still holds. Callbacks to components come after the tree is consistent
 * again, and the engine wakes or disables a subtree only when its effective activity changed.
 */
#include "platform/engine/Object.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace vesko::engine {

namespace {
// For work that cannot go on without an engine; it ends the process rather than return null, so
// callers need no check.
Engine& engine() {
    Engine* e = Engine::current();
    if (!e) {
        // Scene objects only exist inside a running engine; this is a programming error.
        Log::Assert("scene object used with no engine");
        std::terminate();
    }
    return *e;
}

// Unlike engine(), this and NoteTransform do nothing when no engine is running, so plain edits
// still work then.
void NoteStructure() {
    if (Engine* e = Engine::current()) e->NoteStructureChanged();
}

void NoteTransform(Object& a_o) {
    if (Engine* e = Engine::current()) e->NoteTransformChanged(a_o);
}
}  // namespace

Object::~Object() {
    // Children and components go with the object; the engine has already run their hooks.
    m_children.clear();
    // Each component is taken off the engine's books while it still exists; clearing the list
    // first would leave nothing to unregister.
    for (auto& c : m_components)
        if (Engine* e = Engine::current()) e->Unregister(c.get());
    m_components.clear();
}

// Defined here with KindOf because the header only declares Component, and both need its full
// type.
bool Object::IsGone(const Component* a_c) { return a_c->m_bDestroyed; }

const std::type_info& Object::KindOf(const Component* a_c) { return typeid(*a_c); }

namespace {
// A plain bool has no destructor, so it can still be read after the thread's Owner is gone.
thread_local bool t_castEnded = false;
}  // namespace

Object::CastSlot* Object::MakeCastSlots() {
    // Owns the thread's table; at the thread's end it frees it, and a later ask casts without one.
    struct Owner {
        std::unique_ptr<CastSlot[]> slots;
        ~Owner() {
            // With the pointer cleared, As comes back to MakeCastSlots, gets null and falls back
            // to dynamic_cast instead of reading freed slots.
            t_castSlots = nullptr;
            t_castEnded = true;
        }
    };
    if (t_castEnded) return nullptr;
    thread_local Owner owner;
    // 4096 zeroed slots; a null kind matches no real type, so an unused slot is always a miss.
    if (!owner.slots) owner.slots = std::make_unique<CastSlot[]>(size_t{1} << kCastBits);
    t_castSlots = owner.slots.get();
    return t_castSlots;
}

Object* Object::Create(std::string a_name, Object* a_parent) {
    auto obj = std::make_unique<Object>(PassKey{}, std::move(a_name));
    Object* raw = obj.get();
    if (a_parent) {
        // AdoptChild reports the structure change itself; only the root branch has to do so here.
        a_parent->AdoptChild(std::move(obj));
    } else {
        Scene& scene = engine().activeScene();
        raw->m_scene = &scene;
        scene.m_roots.push_back(std::move(obj));
        NoteStructure();
    }
    return raw;
}

// Copies the subtree and records in the map which copy stands for each source object and
// component. Children are linked directly, not through AdoptChild, so no callback sees the
// half-built copy. References inside components still need remapping by the caller.
std::unique_ptr<Object> Object::CloneTree(const Object& a_source, CloneMap& a_map) {
    auto copy = std::make_unique<Object>(PassKey{}, a_source.m_name);
    a_map[&a_source] = copy.get();
    copy->m_bActiveSelf = a_source.m_bActiveSelf;
    copy->m_localPosition = a_source.m_localPosition;
    copy->m_localScale = a_source.m_localScale;
    copy->m_localEuler = a_source.m_localEuler;
    for (auto& c : a_source.m_components) {
        // A destroyed component can stay in the list for a while; it must not come back to life in
        // the copy.
        if (c->m_bDestroyed) continue;
        auto cc = ComponentRegistry::Instance().Clone(*c);
        if (!cc) {
            Log::Warning("component " + ComponentRegistry::Instance().NameOf(*c) + " of " + a_source.m_name +
                         " cannot be cloned and is left out");
            continue;
        }
        cc->m_object = copy.get();
        a_map[c.get()] = cc.get();
        copy->m_components.push_back(std::move(cc));
    }
    for (auto& child : a_source.m_children) {
        auto cc = CloneTree(*child, a_map);
        cc->m_parent = copy.get();
        copy->m_children.push_back(std::move(cc));
    }
    return copy;
}

// The order matters: the whole tree is cloned before any reference is remapped, because a
// component may refer to an object cloned after it. Placing, positioning and the parent callback
// follow, and waking comes last, so components wake with their references and parent already set.
Object* Object::Instantiate(const Object& a_source, Object* a_parent, bool a_bWorldPositionStays) {
    CloneMap map;
    auto clone = CloneTree(a_source, map);
    clone->m_name += "(Clone)";
    // The copy's components are found by a walk of it: asking each entry of the map whether it is one
    // would cast every object and component of the copy.
    std::vector<Object*> stack{clone.get()};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (auto& c : o->m_components) {
            ComponentRegistry::Instance().RemapFields(*c, map);
            c->RemapReferences(map);
        }
        for (auto& child : o->m_children) stack.push_back(child.get());
    }
    const Affine2 sourceWorld = a_source.LocalToWorld();
    Object* raw = clone.get();
    if (a_parent) {
        a_parent->AdoptChild(std::move(clone));
    } else {
        Scene& scene = engine().activeScene();
        raw->m_scene = &scene;
        scene.m_roots.push_back(std::move(clone));
        NoteStructure();
    }
    // Keeps the world position only; rotation and scale stay as local values. A source at world
    // (5, 0) cloned under an unrotated, unscaled parent at (2, 0) gets local position (3, 0).
    if (a_bWorldPositionStays) raw->SetPosition(sourceWorld.Apply({}));
    if (a_parent) raw->NotifyParentChanged();
    // Under an inactive parent the copy is not woken here; that waits until it becomes active.
    if (raw->activeInHierarchy()) engine().ActivateSubtree(raw);
    return raw;
}

void Object::Destroy(Object* a_object) {
    if (a_object) engine().QueueDestroy(a_object);
}

void Object::Destroy(Component* a_component) {
    if (a_component) engine().QueueDestroy(a_component);
}

void Object::DontDestroyOnLoad(Object* a_object) {
    if (!a_object) return;
    Object* r = a_object->root();
    Engine& e = engine();
    // Already kept: moving it again would only change its place among the roots.
    if (r->m_scene == &e.persistentScene()) return;
    auto owned = r->DetachFromParent();
    // DetachFromParent clears the scene pointer, so it has to be set after that call.
    r->m_scene = &e.persistentScene();
    e.persistentScene().m_roots.push_back(std::move(owned));
    NoteStructure();
}

bool Object::activeInHierarchy() const {
    // Asked for every object of every tree walk; any change of activity or parents moves the structure
    // version, so the answer is kept per version, and an ancestor's kept answer ends the climb.
    const Engine* e = Engine::current();
    const uint64_t version = e ? e->structureVersion() : 0;
    if (e && m_nActiveVersion == version) return m_bActiveCached;
    bool active = true;
    // Stops at the first inactive object or the first ancestor with a current answer. Only this
    // object's cache is filled, not those of the ancestors passed.
    for (const Object* o = this; o; o = o->m_parent) {
        if (!o->m_bActiveSelf) {
            active = false;
            break;
        }
        if (e && o != this && o->m_nActiveVersion == version) {
            active = o->m_bActiveCached;
            break;
        }
    }
    if (e) {
        m_nActiveVersion = version;
        m_bActiveCached = active;
    }
    return active;
}

void Object::SetActive(bool a_bActive) {
    if (m_bActiveSelf == a_bActive) return;
    const bool was = activeInHierarchy();
    m_bActiveSelf = a_bActive;
    // Must come before the second query, which would otherwise return the answer cached under the
    // old version.
    NoteStructure();
    const bool now = activeInHierarchy();
    // Under an inactive parent both answers are false, so the flag changes but no component is
    // woken or disabled.
    if (was == now) return;
    if (now) {
        engine().ActivateSubtree(this);
    } else {
        engine().DeactivateSubtree(this);
    }
}

Object* Object::root() {
    Object* o = this;
    while (o->m_parent) o = o->m_parent;
    return o;
}

Scene* Object::scene() const {
    const Object* o = this;
    while (o->m_parent) o = o->m_parent;
    return o->m_scene;
}

// Takes this object out of its owning list and hands the ownership to the caller; dropping the
// result frees the subtree. Without a parent, m_scene must be set, since its root list is
// searched.
std::unique_ptr<Object> Object::DetachFromParent() {
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<Object> owned = std::move(*it);
    list.erase(it);
    Object* former = m_parent;
    m_parent = nullptr;
    m_scene = nullptr;
    NoteStructure();
    // Told last, so the former parent's components see the list without this child.
    if (former) former->NotifyChildrenChanged();
    return owned;
}

void Object::AdoptChild(std::unique_ptr<Object> a_child, int a_index) {
    a_child->m_parent = this;
    a_child->m_scene = nullptr;
    // A negative index or one past the end appends: with three children, -1 and 3 both append,
    // while 1 inserts before the second.
    if (a_index < 0 || static_cast<size_t>(a_index) >= m_children.size()) {
        m_children.push_back(std::move(a_child));
    } else {
        m_children.insert(m_children.begin() + a_index, std::move(a_child));
    }
    NoteStructure();
    NotifyChildrenChanged();
}

void Object::SetParent(Object* a_parent, bool a_bWorldPositionStays) {
    if (a_parent == m_parent && (a_parent || m_scene)) return;
    // IsChildOf also counts the object itself, so this refuses self-parenting as well as a cycle.
    if (a_parent && a_parent->IsChildOf(this)) {
        Log::Error("cannot parent " + m_name + " under its own subtree");
        return;
    }
    // Activity, world transform and scene are read before detaching, which clears the parent and
    // scene they depend on. An object that becomes a root stays in its own scene.
    const bool was = activeInHierarchy();
    const Affine2 world = LocalToWorld();
    Scene* targetScene = a_parent ? nullptr : (scene() ? scene() : &engine().activeScene());
    auto owned = DetachFromParent();
    if (a_parent) {
        a_parent->AdoptChild(std::move(owned));
    } else {
        m_scene = targetScene;
        targetScene->m_roots.push_back(std::move(owned));
        NoteStructure();
    }
    if (a_bWorldPositionStays) {
        const Affine2 parentWorld = m_parent ? m_parent->LocalToWorld() : Affine2{};
        // Re-expresses the old world transform in the new parent's space. World x 10 under a
        // parent at x 4 with scale 2 becomes local x 3, and a world scale of 1 becomes 0.5.
        const Affine2 local = parentWorld.Inverse() * world;
        m_localPosition = {local.tx, local.ty, local.tz};
        // The column lengths give the scales and the first column's direction gives the angle: a
        // column (0, 2) means scale 2 at 90 degrees. The z scale and the x and y angles are kept.
        const float sx = std::sqrt(local.a * local.a + local.b * local.b);
        const float sy = std::sqrt(local.c * local.c + local.d * local.d);
        m_localScale = {sx, sy, m_localScale.z};
        m_localEuler.z = std::atan2(local.b, local.a) * 180.f / 3.14159265358979f;
    }
    NotifyParentChanged();
    // The object's own flag is untouched, but moving between an active and an inactive parent
    // still changes its effective activity.
    const bool now = activeInHierarchy();
    if (was != now) {
        if (now) {
            engine().ActivateSubtree(this);
        } else {
            engine().DeactivateSubtree(this);
        }
    }
}

Object* Object::GetChild(size_t a_index) const {
    return a_index < m_children.size() ? m_children[a_index].get() : nullptr;
}

// With duplicate names, the first in sibling order wins.
Object* Object::FindChild(std::string_view a_name) const {
    for (auto& c : m_children)
        if (c->m_name == a_name) return c.get();
    return nullptr;
}

// An empty path gives this object, and empty parts are skipped, so "/a//b/" finds the same as
// "a/b". There is no backtracking: if two children are called a, only the first is searched for b.
Object* Object::Find(std::string_view a_path) const {
    const Object* o = this;
    while (!a_path.empty()) {
        const auto slash = a_path.find('/');
        const auto part = a_path.substr(0, slash);
        if (!part.empty()) {
            o = o->FindChild(part);
            if (!o) return nullptr;
        }
        if (slash == std::string_view::npos) break;
        a_path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(o);
}

bool Object::IsChildOf(const Object* a_ancestor) const {
    for (const Object* o = this; o; o = o->m_parent)
        if (o == a_ancestor) return true;
    return false;
}

// Roots are numbered within their scene's root list.
int Object::GetSiblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::SetSiblingIndex(int a_index) {
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    const int from = GetSiblingIndex();
    const int last = static_cast<int>(list.size()) - 1;
    // Negative and too large indices mean the last place; if the object is already where it is
    // asked to go, no change is reported and no callback runs.
    if ((a_index < 0 || a_index >= last ? last : a_index) == from) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index counts places after the removal. In A B C D, moving A to 2 leaves B C D and
    // inserts before D, giving B C A D, so A does end at 2.
    if (a_index < 0 || static_cast<size_t>(a_index) >= list.size()) {
        list.push_back(std::move(owned));
    } else {
        list.insert(list.begin() + a_index, std::move(owned));
    }
    NoteStructure();
    if (m_parent) m_parent->NotifyChildrenChanged();
}

void Object::DetachChildren() {
    while (!m_children.empty()) m_children.front()->SetParent(nullptr, true);
}

// Starts with the root's own name, so to use the result with Find on that root, drop the first
// part.
std::string Object::Path() const {
    std::string path = m_name;
    for (const Object* o = m_parent; o; o = o->m_parent) path = o->m_name + "/" + path;
    return path;
}

Vec3 Object::localEulerAngles() const {
    auto wrap = [](float d) {
        // Most angles are already in range (zero, mostly): every interface rebuild asks for them.
        if (d >= 0.f && d < 360.f) return d;
        // fmod keeps the sign, so negative angles need one more turn: -90 becomes 270, and 725
        // becomes 5. The stored angle is not changed.
        float r = std::fmod(d, 360.f);
        return r < 0 ? r + 360.f : r;
    };
    return {wrap(m_localEuler.x), wrap(m_localEuler.y), wrap(m_localEuler.z)};
}

// Each ancestor is multiplied on the left, from the parent up to the root. Only the z angle takes
// part, and nothing is cached, so the cost grows with the depth.
Affine2 Object::LocalToWorld() const {
    Affine2 m = Affine2::FromTRS(m_localPosition, m_localEuler.z, m_localScale);
    for (const Object* o = m_parent; o; o = o->m_parent)
        m = Affine2::FromTRS(o->m_localPosition, o->m_localEuler.z, o->m_localScale) * m;
    return m;
}

Vec3 Object::position() const { return LocalToWorld().Apply({}); }

// Takes the world point back through the parent's inverse; a root's local position is its world
// position.
void Object::SetPosition(Vec3 a_world) {
    const Affine2 parentWorld = m_parent ? m_parent->LocalToWorld() : Affine2{};
    m_localPosition = parentWorld.Inverse().Apply(a_world);
    NoteTransform(*this);
}

void Object::SetLocalPosition(Vec3 a_pos) {
    m_localPosition = a_pos;
    NoteTransform(*this);
}

void Object::SetLocalScale(Vec3 a_scale) {
    m_localScale = a_scale;
    NoteTransform(*this);
}

void Object::SetLocalEulerAngles(Vec3 a_deg) {
    m_localEuler = a_deg;
    NoteTransform(*this);
}

void Object::NotifyChildrenChanged() {
    // A callback may add or remove components, which would upset a loop over m_components, so a
    // list of references is walked and each one is checked again before its call.
    std::vector<Ref<Component>> comps;
    for (auto& c : m_components) comps.emplace_back(c.get());
    for (auto& ref : comps)
        if (Component* c = ref.Get(); c && !c->m_bDestroyed) c->OnTransformChildrenChanged();
}

void Object::NotifyParentChanged() {
    std::vector<Ref<Component>> comps;
    for (auto& c : m_components) comps.emplace_back(c.get());
    for (auto& ref : comps)
        if (Component* c = ref.Get(); c && !c->m_bDestroyed) c->OnTransformParentChanged();
}

// Takes ownership and, on an active object, wakes the component at once. On an inactive object it
// is only stored.
Component* Object::Attach(std::unique_ptr<Component> a_component) {
    Component* raw = a_component.get();
    raw->m_object = this;
    m_components.push_back(std::move(a_component));
    if (activeInHierarchy() && !m_bDestroyPending) {
        Engine& e = engine();
        e.AwakeComponent(raw);
        // Asked again because the awake step may have disabled or destroyed the component or
        // switched its object off.
        if (raw->m_bEnabled && !raw->m_bDestroyed && raw->m_object->activeInHierarchy())
            e.EnableComponent(raw);
    }
    return raw;
}

// The stack holds plain pointers, so the visitor must not free objects that are still to be
// visited.
void Object::Walk(bool a_bIncludeInactive, const std::function<bool(const Object&)>& a_visit) const {
    // Explicit stack: deep trees must not exhaust the call stack.
    std::vector<const Object*> stack{this};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        // The children are not pushed either, so the whole inactive branch is passed over.
        if (!a_bIncludeInactive && !o->activeInHierarchy()) continue;
        if (!a_visit(*o)) return;
        // Pushed in reverse so that the first child is popped first: for children A and B, all of
        // A's subtree comes before B.
        for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it) stack.push_back(it->get());
    }
}

// Appends this object and everything below it, inactive objects included, each parent ahead of its
// children. Entries already in the list are kept.
void Object::CollectSubtree(std::vector<Object*>& a_out) {
    std::vector<Object*> stack{this};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        a_out.push_back(o);
        for (auto it = o->m_children.rbegin(); it != o->m_children.rend(); ++it) stack.push_back(it->get());
    }
}

Object* Scene::FindRoot(std::string_view a_name) const {
    for (auto& r : m_roots)
        if (r->name() == a_name) return r.get();
    return nullptr;
}

}  // namespace vesko::engine
