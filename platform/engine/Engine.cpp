/*
 * Runs the component lifecycle and the frame loop for the current engine. Step measures the clock,
 * then goes through input, fixed steps, starts, updates, tasks, posted work, late updates, layout
 * and rendering, and ends with queued destructions and a requested scene load. Awake components
 * sit in two lists, one in wake order and one for updates; leaving a list writes null into the
 * slot, so that running loops keep their indexes, and the end of the frame closes the gaps.
 * Exceptions from component hooks are logged and the pass goes on.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace vesko::engine {

namespace {
Engine* g_current = nullptr;

// Runs one lifecycle hook and turns whatever it throws into a log line, so that a failing
// component does not keep the others from their hooks.
template <class Fn>
void Guarded(Component* a_c, const char* a_hook, Fn&& a_fn) {
    try {
        a_fn();
    } catch (const std::exception& e) {
        Log::Exception(std::string(a_hook) + " of " + ComponentRegistry::Instance().NameOf(*a_c) + " on " +
                       a_c->object().name() + " failed: " + e.what());
    } catch (...) {
        Log::Exception(std::string(a_hook) + " failed with an unknown exception");
    }
}
}  // namespace

Engine* Engine::current() { return g_current; }

Engine::Engine(EngineOptions a_options)
    : m_clock(a_options.clock ? std::move(a_options.clock) : std::make_unique<RealClock>()),
      m_dataFolder(std::move(a_options.dataFolder)),
      m_resourcesFolder(std::move(a_options.resourcesFolder)),
      m_resources(m_resourcesFolder),
      m_mainThread(std::this_thread::get_id()),
      m_activeScene(std::make_unique<Scene>("")),
      m_persistentScene(std::make_unique<Scene>("DontDestroyOnLoad")) {
    if (g_current) Log::Warning("a second engine replaces the current one");
    g_current = this;
    m_tasks = std::make_unique<TaskScheduler>([this] {
        return TaskScheduler::Now{m_frame, time(), realtimeSinceStartup()};
    });
    // The baseline for the first Step, whose delta therefore counts from here and not from the
    // making of the clock.
    m_lastNs = m_clock->MonotonicNs();
}

// Tears down while this is still the current engine, because components reach it through current()
// in their destructors. Extensions go after the objects, last added first, and the scheduler goes
// after them.
Engine::~Engine() {
    NotifyQuit();
    m_tasks->StopAll();
    // Hooks may change the roots, so the first one is read anew each time instead of iterating
    // over the list.
    for (Scene* s : {m_activeScene.get(), m_persistentScene.get()}) {
        while (!s->m_roots.empty()) DestroyObjectNow(s->m_roots.front().get());
    }
    RunDestructions();
    // Destruction hooks may have started tasks after the first StopAll.
    m_tasks->StopAll();
    while (!m_extensions.empty()) {
        // Moved out and popped before it is reset, so the extension's destructor runs with the
        // list already without it.
        auto last = std::move(m_extensions.back().ptr);
        m_extensions.pop_back();
        last.reset();
    }
    m_tasks.reset();
    if (g_current == this) g_current = nullptr;
}

// Opens the store on the first call and tries only once: after a failure every call returns null
// without touching the disk, until RetrySettings allows another attempt.
Settings* Engine::settings() {
    if (!m_bSettingsTried) {
        m_bSettingsTried = true;
        if (m_dataFolder.empty()) {
            Log::Error("no data folder: the stored settings are not available");
        } else if (EnsureFolder(m_dataFolder)) {
            m_settings = Settings::OpenMending(m_dataFolder / "settings.db", m_settingsReport);
        } else {
            m_settingsReport.failure = StoreFailure::Other;
        }
    }
    return m_settings.get();
}

// Does nothing to a store that is already open, so pointers handed out earlier stay valid.
Settings* Engine::RetrySettings() {
    if (!m_settings) m_bSettingsTried = false;
    return settings();
}

void Engine::RegisterScene(std::string a_name, std::function<void(Engine&)> a_builder) {
    m_sceneBuilders.insert_or_assign(std::move(a_name), std::move(a_builder));
}

// Only notes the name; Step loads the scene at the end of the frame, when no update pass is
// running. A second request before then replaces the first.
bool Engine::LoadScene(std::string_view a_name) {
    if (!m_sceneBuilders.count(a_name)) {
        Log::Error("no scene named " + std::string(a_name));
        return false;
    }
    m_pendingScene = a_name;
    return true;
}

// Replaces the active scene at once and leaves the persistent one alone. An unknown name is
// refused before anything is destroyed.
bool Engine::LoadSceneNow(std::string_view a_name) {
    auto it = m_sceneBuilders.find(a_name);
    if (it == m_sceneBuilders.end()) {
        Log::Error("no scene named " + std::string(a_name));
        return false;
    }
    while (!m_activeScene->m_roots.empty()) DestroyObjectNow(m_activeScene->m_roots.front().get());
    // Destructions queued so far, including those the hooks above asked for, finish before the
    // builder runs.
    RunDestructions();
    m_activeScene = std::make_unique<Scene>(std::string(a_name));
    auto builder = it->second;  // the builder may register scenes
    builder(*this);
    return true;
}

// Matches the first part of the path against root names and leaves the rest to the root's own
// Find: "/Canvas/Panel/Title" looks for a root "Canvas", then for "Panel/Title" below it. The
// active scene comes before the persistent one. An inactive match does not end the search unless
// a_bIncludeInactive is set, so a later root of the same name can still answer.
Object* Engine::Find(std::string_view a_path, bool a_bIncludeInactive) const {
    while (!a_path.empty() && a_path.front() == '/') a_path.remove_prefix(1);
    const auto slash = a_path.find('/');
    const auto first = a_path.substr(0, slash);
    const auto rest = slash == std::string_view::npos ? std::string_view{} : a_path.substr(slash + 1);
    for (Scene* s : {m_activeScene.get(), m_persistentScene.get()}) {
        for (auto& r : s->m_roots) {
            if (r->name() != first) continue;
            Object* o = rest.empty() ? r.get() : r->Find(rest);
            if (o && (a_bIncludeInactive || o->activeInHierarchy())) return o;
        }
    }
    return nullptr;
}

// Hands work to the main thread: the lock lets other threads call this, and Step runs the work
// between the tasks and the late updates.
void Engine::Post(std::function<void()> a_work) {
    std::lock_guard lock(m_postMutex);
    m_posted.push_back(std::move(a_work));
}

void Engine::DrainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(m_postMutex);
        // Taken out under the lock and run without it, so that work may call Post again without a
        // deadlock; what it posts waits for the next drain.
        work.swap(m_posted);
    }
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& e) {
            Log::Exception(std::string("main-thread work failed: ") + e.what());
        }
    }
}

int Engine::AddPhaseHook(FramePhase a_phase, std::function<void()> a_hook) {
    const int id = m_nextHookId++;
    m_hooks.push_back({id, a_phase, std::move(a_hook)});
    return id;
}

void Engine::RemovePhaseHook(int a_id) {
    std::erase_if(m_hooks, [a_id](const Hook& h) { return h.id == a_id; });
}

void Engine::RunPhase(FramePhase a_phase) {
    const auto hooks = m_hooks;  // a hook may add or remove hooks
    for (auto& h : hooks) {
        if (h.phase != a_phase) continue;
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Exception(std::string("frame hook failed: ") + e.what());
        }
    }
}

void Engine::Step() {
    ++m_frame;
    const int64_t now = m_clock->MonotonicNs();
    // A clock that seems to go back gives a delta of 0, so engine time never runs backwards.
    m_deltaNs = std::max<int64_t>(0, now - m_lastNs);
    m_lastNs = now;
    m_timeNs += m_deltaNs;

    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::EventDispatch);

    m_fixedAccumulatorNs += m_deltaNs;
    int steps = 0;
    // Whole steps are paid out of the accumulator and the remainder is kept. If kFixedStepNs were
    // 20 ms, a 50 ms frame would run two steps and carry 10 ms over, provided the cap allows two.
    while (m_fixedAccumulatorNs >= kFixedStepNs && steps < kMaxFixedStepsPerFrame) {
        m_fixedAccumulatorNs -= kFixedStepNs;
        ++steps;
        m_tasks->RunFixedStep();
    }
    if (steps == kMaxFixedStepsPerFrame)
        m_fixedAccumulatorNs %= kFixedStepNs;  // a long stall is not replayed
    m_bFrameHadFixedStep = steps > 0;
    if (m_bFrameHadFixedStep) ++m_framesWithFixedStep;

    RunStarts();
    // Components woken during the updates get theirs from the next frame; woken before the late updates,
    // they get those in this one.
    const size_t n = m_updaters.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_updaters[i];
        if (c && c->m_bStarted && c->m_bEnableCalled && !c->m_bNoUpdate)
            Guarded(c, "Update", [c] { c->Update(); });
    }
    m_tasks->RunFramePhase();
    DrainPosted();
    for (size_t i = 0; i < m_updaters.size(); ++i) {
        Component* c = m_updaters[i];
        if (c && c->m_bStarted && c->m_bEnableCalled && !c->m_bNoLateUpdate)
            Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::PostLayout);
    RunPhase(FramePhase::Render);
    m_tasks->RunEndOfFrame();
    RunDestructions();
    if (!m_pendingScene.empty()) {
        // Cleared before loading, so a scene requested by the builder itself is kept for the end
        // of the next frame.
        const std::string name = std::exchange(m_pendingScene, {});
        LoadSceneNow(name);
    }
    // Moves components to new slots, so it has to wait until no loop over the lists is running.
    CompactUpdateList();
}

// Takes the pending slots from a min-heap, lowest first. If the Start in slot 5 queues slots 3 and
// 8, slot 8 still runs in this pass, while slot 3 goes to passed and back on the heap for the next
// frame.
void Engine::RunStarts() {
    // Starts go in wake order, as one pass over the awake components would take them: a component woken or
    // enabled by a Start gets its own in the same phase when it comes later in that order, and in the next
    // frame when the pass has gone by it.
    const auto later = std::greater<int64_t>();
    std::vector<int64_t> passed;
    int64_t next = 0;
    while (!m_pendingStarts.empty()) {
        std::pop_heap(m_pendingStarts.begin(), m_pendingStarts.end(), later);
        const int64_t slot = m_pendingStarts.back();
        m_pendingStarts.pop_back();
        if (slot < next) {
            passed.push_back(slot);
            continue;
        }
        next = slot + 1;
        Component* c = m_updateList[static_cast<size_t>(slot)];
        // Unregister empties the slot of a component that is gone but leaves its number in the
        // heap.
        if (!c) continue;
        // Cleared even when the component is disabled by now and gets no Start, so that its next
        // enabling can queue it again.
        c->m_bStartQueued = false;
        if (!c->m_bStarted && c->m_bEnableCalled) {
            // Set before the hook, so neither an exception nor a disable and enable inside Start
            // brings a second call.
            c->m_bStarted = true;
            Guarded(c, "Start", [c] { c->Start(); });
        }
    }
    for (int64_t slot : passed) {
        m_pendingStarts.push_back(slot);
        std::push_heap(m_pendingStarts.begin(), m_pendingStarts.end(), later);
    }
}

void Engine::QueueStart(Component* a_c) {
    if (a_c->m_bStarted || a_c->m_bStartQueued || a_c->m_nSlot < 0) return;
    a_c->m_bStartQueued = true;
    m_pendingStarts.push_back(a_c->m_nSlot);
    std::push_heap(m_pendingStarts.begin(), m_pendingStarts.end(), std::greater<int64_t>());
}

// A component leaves the update list only when both defaults have run; one that overrides just one
// of them stays. The slot is set to null, not erased, because this is called from inside the
// update loops.
void Engine::NoteNoUpdate(Component* a_c) {
    if (!a_c->m_bNoUpdate || !a_c->m_bNoLateUpdate || a_c->m_nUpdaterSlot < 0) return;
    const auto slot = static_cast<size_t>(a_c->m_nUpdaterSlot);
    if (slot < m_updaters.size() && m_updaters[slot] == a_c) {
        m_updaters[slot] = nullptr;
        ++m_nullUpdaters;
    }
    a_c->m_nUpdaterSlot = -1;
}

void Engine::AwakeComponent(Component* a_c) {
    if (a_c->m_bAwoken || a_c->m_bDestroyed) return;
    // Set before the hook, so that activating the subtree again from within Awake does not wake
    // the component twice.
    a_c->m_bAwoken = true;
    a_c->m_nSlot = static_cast<int64_t>(m_updateList.size());
    m_updateList.push_back(a_c);
    a_c->m_nUpdaterSlot = static_cast<int64_t>(m_updaters.size());
    m_updaters.push_back(a_c);
    ++m_liveComponents;
    Guarded(a_c, "Awake", [a_c] { a_c->Awake(); });
}

// The flag is set before the hook, so OnEnable already sees the component as active. QueueStart
// ignores one that has started, so later enablings bring no second Start.
void Engine::EnableComponent(Component* a_c) {
    a_c->m_bEnableCalled = true;
    QueueStart(a_c);
    Guarded(a_c, "OnEnable", [a_c] { a_c->OnEnable(); });
}

void Engine::DisableComponent(Component* a_c) {
    // Cleared first, so code that checks the flag during OnDisable does not disable the component
    // a second time.
    a_c->m_bEnableCalled = false;
    Guarded(a_c, "OnDisable", [a_c] { a_c->OnDisable(); });
}

// Hooks may change the tree while they run, so the subtree is taken first and every step re-checks its
// target.
template <class ObjectTest, class Visit>
static void ForEachComponentBelow(Object* a_root, ObjectTest a_test, Visit a_visit) {
    std::vector<Object*> objs;
    a_root->Walk(true, [&objs](const Object& o) {
        objs.push_back(const_cast<Object*>(&o));
        return true;
    });
    // Refs instead of plain pointers: an object that a hook destroys reads as null when its turn
    // comes.
    std::vector<Ref<Object>> refs(objs.begin(), objs.end());
    for (auto& ref : refs) {
        Object* o = ref.Get();
        if (!o || !a_test(o)) continue;
        // Collected when the object is reached, so components that earlier hooks added to it are
        // included; those added while it is being visited are not.
        std::vector<Ref<Component>> comps;
        for (size_t i = 0; i < o->componentCount(); ++i) comps.emplace_back(o->GetComponentAt(i));
        for (auto& cref : comps)
            if (cref) a_visit(o, cref);
    }
}

// Gives each component Awake and then OnEnable before going on to the next one. Objects awaiting
// destruction are left out, and a disabled component is woken but not enabled.
void Engine::ActivateSubtree(Object* a_root) {
    ForEachComponentBelow(
        a_root, [](Object* o) { return o->activeInHierarchy() && !o->m_bDestroyPending; },
        [this](Object* o, Ref<Component>& cref) {
            Component* c = cref.Get();
            if (c->m_bDestroyed || !o->activeInHierarchy()) return;
            if (!c->m_bAwoken) AwakeComponent(c);
            // Read again because Awake may have destroyed or disabled the component, or switched
            // its object off.
            if ((c = cref.Get()) && c->m_bEnabled && !c->m_bEnableCalled && !c->m_bDestroyed &&
                o->activeInHierarchy())
                EnableComponent(c);
        });
}

void Engine::DeactivateSubtree(Object* a_root) {
    ForEachComponentBelow(
        a_root, [](Object* o) { return !o->activeInHierarchy(); },
        [this](Object*, Ref<Component>& cref) {
            if (cref->m_bEnableCalled) DisableComponent(cref.Get());
            // Tasks stop here for disabled components too; switching off a component by SetEnabled
            // alone does not stop them.
            if (Component* c = cref.Get()) c->StopAllFrameTasks();
        });
}

// Only marks and queues; the object stays usable until RunDestructions, and repeated requests are
// ignored.
void Engine::QueueDestroy(Object* a_o) {
    if (a_o->m_bDestroyPending) return;
    a_o->m_bDestroyPending = true;
    m_destroyObjects.emplace_back(a_o);
}

void Engine::QueueDestroy(Component* a_c) {
    if (a_c->m_bDestroyPending || a_c->m_bDestroyed) return;
    a_c->m_bDestroyPending = true;
    m_destroyComponents.emplace_back(a_c);
}

void Engine::RunDestructions() {
    // Hooks may queue further destructions, so the loop runs until both queues are empty. Each
    // batch is moved out first, which keeps new entries from disturbing the one in progress.
    while (!m_destroyObjects.empty() || !m_destroyComponents.empty()) {
        auto comps = std::move(m_destroyComponents);
        m_destroyComponents.clear();
        for (auto& c : comps)
            if (Component* p = c.Get()) DestroyComponentNow(p);
        auto objs = std::move(m_destroyObjects);
        m_destroyObjects.clear();
        for (auto& o : objs)
            if (Object* p = o.Get()) DestroyObjectNow(p);
    }
}

// Keeps the order OnDisable, tasks stopped, OnDestroy, off the engine's lists, memory released. A
// component that never woke gets no OnDestroy.
void Engine::DestroyComponentNow(Component* a_c) {
    if (a_c->m_bDestroyed) return;
    Ref<Component> ref(a_c);
    if (a_c->m_bEnableCalled) DisableComponent(a_c);
    a_c->StopAllFrameTasks();
    if (a_c->m_bAwoken) Guarded(a_c, "OnDestroy", [a_c] { a_c->OnDestroy(); });
    a_c->m_bDestroyed = true;
    Unregister(a_c);
    Object& o = a_c->object();
    auto it = std::find_if(o.m_components.begin(), o.m_components.end(),
                           [a_c](const auto& p) { return p.get() == a_c; });
    if (it != o.m_components.end()) {
        // Ownership is taken before the erase, so the destructor runs at the closing brace, when
        // the object's list no longer holds the component.
        auto owned = std::move(*it);
        o.m_components.erase(it);
    }
}

// Works in passes over the whole subtree: disable and stop tasks, then OnDestroy, then unregister,
// and only then detach the object. Refs are checked in each pass because a hook may destroy
// components on its own.
void Engine::DestroyObjectNow(Object* a_o) {
    std::vector<Object*> objs;
    a_o->CollectSubtree(objs);
    // Marks the whole subtree first, so that ActivateSubtree skips it and QueueDestroy ignores it
    // while the hooks run.
    for (Object* o : objs) o->m_bDestroyPending = true;
    std::vector<Ref<Component>> comps;
    for (Object* o : objs)
        for (auto& c : o->m_components) comps.emplace_back(c.get());
    for (auto& cref : comps) {
        Component* c = cref.Get();
        if (!c) continue;
        if (c->m_bEnableCalled) DisableComponent(c);
        if ((c = cref.Get())) c->StopAllFrameTasks();
    }
    // Every destruction hook runs while the whole subtree is still there to be looked at.
    for (auto& cref : comps) {
        Component* c = cref.Get();
        if (c && c->m_bAwoken && !c->m_bDestroyed) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    for (auto& cref : comps) {
        if (Component* c = cref.Get()) {
            // Catches tasks that an OnDestroy hook has just started.
            c->StopAllFrameTasks();
            c->m_bDestroyed = true;
            Unregister(c);
        }
    }
    Ref<Object> self(a_o);
    if (Object* o = self.Get()) {
        auto owned = o->DetachFromParent();
    }
}

// Takes the component off both lists. It may run twice, at destruction and again from the
// component's destructor; a slot of -1 makes the second call do nothing.
void Engine::Unregister(Component* a_c) {
    if (a_c->m_nUpdaterSlot >= 0) {
        const auto slot = static_cast<size_t>(a_c->m_nUpdaterSlot);
        if (slot < m_updaters.size() && m_updaters[slot] == a_c) {
            m_updaters[slot] = nullptr;
            ++m_nullUpdaters;
        }
        a_c->m_nUpdaterSlot = -1;
    }
    if (a_c->m_nSlot < 0) return;
    if (static_cast<size_t>(a_c->m_nSlot) < m_updateList.size() && m_updateList[a_c->m_nSlot] == a_c) {
        m_updateList[a_c->m_nSlot] = nullptr;
        ++m_nullSlots;
        --m_liveComponents;
    }
    a_c->m_nSlot = -1;
}

void Engine::CompactUpdateList() {
    // Waits until enough slots are empty to be worth a pass: with 100 entries it takes 41 nulls
    // (41 * 4 = 164 = 100 + 64). Short lists are left alone, and the order is kept.
    if (m_nullUpdaters * 4 >= m_updaters.size() + 64) {
        size_t w = 0;
        for (Component* c : m_updaters) {
            if (!c) continue;
            c->m_nUpdaterSlot = static_cast<int64_t>(w);
            m_updaters[w++] = c;
        }
        m_updaters.resize(w);
        m_nullUpdaters = 0;
    }
    if (m_nullSlots * 4 < m_updateList.size() + 64) return;
    size_t w = 0;
    for (size_t r = 0; r < m_updateList.size(); ++r) {
        Component* c = m_updateList[r];
        if (!c) continue;
        c->m_nSlot = static_cast<int64_t>(w);
        m_updateList[w++] = c;
    }
    m_updateList.resize(w);
    m_nullSlots = 0;
    // The pending starts name slots: they are taken again in the new numbering (still in wake order).
    m_pendingStarts.clear();
    // Slots are added in ascending order, which already forms a valid min-heap, so no heap call is
    // needed.
    for (Component* c : m_updateList)
        if (c->m_bStartQueued) m_pendingStarts.push_back(c->m_nSlot);
}

// Collects Refs before calling, so a callback may destroy or wake components. Disabled components
// are included, as only the object's state is tested.
void Engine::ForEachAwake(const std::function<void(Component*)>& a_fn) {
    std::vector<Ref<Component>> comps;
    for (Component* c : m_updateList)
        if (c && c->object().activeInHierarchy()) comps.emplace_back(c);
    for (auto& r : comps)
        if (Component* c = r.Get()) a_fn(c);
}

void Engine::SendApplicationPause(bool a_bPaused) {
    ForEachAwake([a_bPaused](Component* c) {
        Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(a_bPaused); });
    });
}

void Engine::SendApplicationFocus(bool a_bFocused) {
    ForEachAwake([a_bFocused](Component* c) {
        Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(a_bFocused); });
    });
}

void Engine::NotifyQuit() {
    if (m_bQuitNotified) return;
    // Set before the hooks, so a hook that asks to quit again does not start a second round; the
    // engine's destructor also calls this.
    m_bQuitNotified = true;
    ForEachAwake([](Component* c) { Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
}

}  // namespace vesko::engine
