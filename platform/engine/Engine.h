#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Settings.h"
#include "platform/engine/TaskScheduler.h"

namespace vesko::engine {

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

// Pixels; y grows upwards from the bottom of the screen, as the safe area is reported on a phone.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenState {
    int width = 1080;
    int height = 1920;
    ScreenRect safeArea{0, 0, 1080, 1920};
    DeviceOrientation orientation = DeviceOrientation::Portrait;
};

// Places in the frame where higher engine parts (input, event system, layout, rendering) plug in.
enum class FramePhase { Input, EventDispatch, Layout, PostLayout, Render };

struct EngineOptions {
    std::unique_ptr<Clock> clock;           // default: the real clock
    std::filesystem::path dataFolder;       // the application data folder
    std::filesystem::path resourcesFolder;  // packaged resources (resources/)
};

// Owns the scenes and runs the frames. One per process (tests make one per test); reachable as current().
class Engine {
public:
    static constexpr int64_t kFixedStepNs = 20'000'000;  // the physics step, 0.02 s
    static constexpr int kMaxFixedStepsPerFrame = 10;

    explicit Engine(EngineOptions a_options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();
    bool IsMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    static constexpr bool isPlaying() { return true; }

    // One frame: input, fixed steps, starts, updates, frame tasks, late updates, layout, render, end of
    // frame, deferred destructions, scene load.
    void Step();

    // Time.
    Clock& clock() const { return *m_clock; }
    double time() const { return static_cast<double>(m_timeNs) / 1e9; }
    double deltaTime() const { return static_cast<double>(m_deltaNs) / 1e9; }
    double unscaledDeltaTime() const { return deltaTime(); }
    double fixedDeltaTime() const { return static_cast<double>(kFixedStepNs) / 1e9; }
    double realtimeSinceStartup() const { return static_cast<double>(m_clock->MonotonicNs()) / 1e9; }
    int64_t frameCount() const { return m_frame; }
    bool frameHadFixedStep() const { return m_bFrameHadFixedStep; }
    int64_t framesWithFixedStep() const { return m_framesWithFixedStep; }
    std::chrono::system_clock::time_point WallNow() const { return m_clock->WallNow(); }
    LocalDateTime LocalNow() const { return ToLocal(m_clock->WallNow()); }

    // Frame pacing: honoured by the desktop host, recorded by the headless one.
    void SetTargetFrameRate(int a_fps) { m_targetFrameRate = a_fps; }
    int targetFrameRate() const { return m_targetFrameRate; }
    void SetVSyncCount(int a_count) { m_vSyncCount = a_count; }
    int vSyncCount() const { return m_vSyncCount; }

    ScreenState& screen() { return m_screen; }
    const ScreenState& screen() const { return m_screen; }

    // Scenes.
    Scene& activeScene() { return *m_activeScene; }
    Scene& persistentScene() { return *m_persistentScene; }
    void RegisterScene(std::string a_name, std::function<void(Engine&)> a_builder);
    // Replaces the active scene at the end of this frame; false when no scene of that name is registered.
    bool LoadScene(std::string_view a_name);
    bool LoadSceneNow(std::string_view a_name);
    // "Root/Child/..." over the roots of every loaded scene.
    Object* Find(std::string_view a_path, bool a_bIncludeInactive = false) const;

    // Frame tasks, and work handed to the main thread from any thread (run once, at the next frame-task
    // phase).
    TaskScheduler& Tasks() { return *m_tasks; }
    void Post(std::function<void()> a_work);

    int AddPhaseHook(FramePhase a_phase, std::function<void()> a_hook);
    void RemovePhaseHook(int a_id);

    // Application events.
    void SendApplicationPause(bool a_bPaused);
    void SendApplicationFocus(bool a_bFocused);
    void RequestQuit() { m_bQuitRequested = true; }
    bool quitRequested() const { return m_bQuitRequested; }
    // Sends the quit hook once; the host calls it before it lets the engine go.
    void NotifyQuit();

    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    const std::filesystem::path& resourcesFolder() const { return m_resourcesFolder; }
    const Resources& resources() const { return m_resources; }
    // The stored settings, kept in the data folder and opened on first use; none without a usable data
    // folder or when the store cannot be opened (settingsReport says why). A damaged store is set aside and
    // a new one made.
    Settings* settings();
    // What opening the store found, once settings() has tried.
    const Settings::OpenReport& settingsReport() const { return m_settingsReport; }
    // Tries to open the store again when there is none (after the parent freed some space, say).
    Settings* RetrySettings();

    size_t liveComponentCount() const { return m_liveComponents; }
    // Awake components still visited by the update passes: those whose class has an Update or a LateUpdate,
    // and those not yet updated once.
    size_t updatingComponentCount() const { return m_updaters.size() - m_nullUpdaters; }
    size_t pendingStartCount() const { return m_pendingStarts.size(); }

    // Change counters for caches of derived scene data (world matrices, rectangles, draw and hit lists). The
    // structure counter moves when objects are added, removed, reparented, reordered or (de)activated; the
    // transform counter moves with it and with every change of a local transform or rectangle.
    uint64_t structureVersion() const { return m_nStructureVersion; }
    uint64_t transformVersion() const { return m_nTransformVersion; }
    void NoteStructureChanged() {
        ++m_nStructureVersion;
        ++m_nTransformVersion;
        ClearMoved();
    }
    // The object's local transform or rectangle changed: what derives from its subtree is stale.
    void NoteTransformChanged(Object& a_moved) {
        ++m_nTransformVersion;
        if (a_moved.m_nMovedMark == m_nMovedRound) return;
        a_moved.m_nMovedMark = m_nMovedRound;
        m_moved.push_back(&a_moved);
    }
    // The objects whose transforms changed since the structure last changed or the list was last cleared,
    // each once, so that a cache that is current with the structure can update only their subtrees. The
    // list never outlives its objects: a destruction changes the structure.
    const std::vector<Object*>& movedObjects() const { return m_moved; }
    void ClearMoved() {
        if (m_moved.empty()) return;
        m_moved.clear();
        ++m_nMovedRound;
    }

    // Per-engine state of higher engine parts (user interface, input), made on first use on the main thread
    // from the engine, and dropped after the scenes in reverse order of creation.
    template <class T>
    T& Extension() {
        for (auto& e : m_extensions)
            if (e.type == std::type_index(typeid(T))) return *static_cast<T*>(e.ptr.get());
        auto made = std::make_shared<T>(*this);
        T& ref = *made;
        m_extensions.push_back({std::type_index(typeid(T)), std::move(made)});
        return ref;
    }
    template <class T>
    T* FindExtension() const {
        for (auto& e : m_extensions)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.ptr.get());
        return nullptr;
    }

private:
    friend class Object;
    friend class Component;

    void ActivateSubtree(Object* a_root);
    void DeactivateSubtree(Object* a_root);
    void AwakeComponent(Component* a_c);
    void EnableComponent(Component* a_c);
    void DisableComponent(Component* a_c);
    void QueueDestroy(Object* a_o);
    void QueueDestroy(Component* a_c);
    void DestroyObjectNow(Object* a_o);
    void DestroyComponentNow(Component* a_c);
    void Unregister(Component* a_c);
    void RunDestructions();
    void RunStarts();
    void RunPhase(FramePhase a_phase);
    void DrainPosted();
    void CompactUpdateList();
    void QueueStart(Component* a_c);
    // The default Update or LateUpdate ran: once both have, the component leaves the updaters.
    void NoteNoUpdate(Component* a_c);
    void ForEachAwake(const std::function<void(Component*)>& a_fn);

    std::unique_ptr<Clock> m_clock;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_resourcesFolder;
    Resources m_resources;
    std::unique_ptr<Settings> m_settings;
    bool m_bSettingsTried = false;
    Settings::OpenReport m_settingsReport;
    std::thread::id m_mainThread;
    std::unique_ptr<TaskScheduler> m_tasks;

    int64_t m_frame = 0;
    int64_t m_lastNs = 0;
    int64_t m_timeNs = 0;
    int64_t m_deltaNs = 0;
    int64_t m_fixedAccumulatorNs = 0;
    bool m_bFrameHadFixedStep = false;
    int64_t m_framesWithFixedStep = 0;
    int m_targetFrameRate = -1;
    int m_vSyncCount = 1;
    ScreenState m_screen;
    bool m_bQuitRequested = false;
    bool m_bQuitNotified = false;

    std::unique_ptr<Scene> m_activeScene;
    std::unique_ptr<Scene> m_persistentScene;
    std::map<std::string, std::function<void(Engine&)>, std::less<>> m_sceneBuilders;
    std::string m_pendingScene;

    std::vector<Component*> m_updateList;  // awake components in wake order; null where one was destroyed
    size_t m_nullSlots = 0;
    // The awake components whose Update or LateUpdate may do something, in wake order; null where one was
    // destroyed or turned out to have neither.
    std::vector<Component*> m_updaters;
    size_t m_nullUpdaters = 0;
    // Slots (in m_updateList) of components enabled and not yet started, as a min-heap: starts run in wake
    // order without a pass over every component.
    std::vector<int64_t> m_pendingStarts;
    size_t m_liveComponents = 0;
    std::vector<Ref<Object>> m_destroyObjects;
    std::vector<Ref<Component>> m_destroyComponents;

    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> m_hooks;
    int m_nextHookId = 1;

    uint64_t m_nStructureVersion = 1;
    uint64_t m_nTransformVersion = 1;
    std::vector<Object*> m_moved;
    uint64_t m_nMovedRound = 1;
    struct ExtensionSlot {
        std::type_index type;
        std::shared_ptr<void> ptr;
    };
    std::vector<ExtensionSlot> m_extensions;
};

}  // namespace vesko::engine
