#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

class Object;
class Engine;
class TaskScheduler;

// Base of every behaviour attached to a scene object. The hooks run on the main thread in the engine's order:
// Awake when first alive in an active hierarchy, OnEnable/OnDisable on every change of the effective state,
// Start before the first Update, OnDestroy at real destruction.
class Component : public Trackable {
public:
    Component() = default;
    // A copy takes the settings, never the identity or the lifecycle state.
    Component(const Component& a_other) : Trackable(a_other), m_bEnabled(a_other.m_bEnabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    Object& object() const { return *m_object; }
    bool enabled() const { return m_bEnabled; }
    void SetEnabled(bool a_bEnabled);
    // Enabled, awake and in an active hierarchy: the state in which updates run.
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return m_bDestroyed; }
    bool attached() const { return m_object != nullptr; }

    template <class T>
    T* GetComponent() const;

    // Starts the task on this component; it runs at once up to its first wait.
    FrameTaskHandle StartFrameTask(FrameTask a_task);
    void StopFrameTask(FrameTaskHandle a_handle);
    void StopAllFrameTasks();
    bool IsFrameTaskRunning(FrameTaskHandle a_handle) const;
    size_t FrameTaskCount() const { return m_frameTasks.size(); }

    // After a subtree was cloned: point handles that refer into the source tree at their clones.
    virtual void RemapReferences(const CloneMap&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine calls these on every started component until the default one runs once; an override
    // therefore never calls Component::Update or Component::LateUpdate.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After the object was put under another parent (SetParent, Instantiate under a parent). It runs whatever
    // the lifecycle state, because it keeps derived data such as rectangles in step with the tree.
    virtual void OnTransformParentChanged() {}
    // After a child was added, removed or moved among its siblings.
    virtual void OnTransformChildrenChanged() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Object;
    friend class Engine;
    friend class TaskScheduler;

    Object* m_object = nullptr;
    bool m_bEnabled = true;
    bool m_bAwoken = false;
    bool m_bEnableCalled = false;
    bool m_bStarted = false;
    bool m_bDestroyed = false;
    bool m_bDestroyPending = false;
    bool m_bStartQueued = false;   // in the engine's list of pending starts
    bool m_bNoUpdate = false;      // the default Update ran: the class has none
    bool m_bNoLateUpdate = false;  // the same for LateUpdate
    int64_t m_nSlot = -1;          // place in the engine's list of awake components
    int64_t m_nUpdaterSlot = -1;   // place in the engine's list of components that may update
    std::vector<uint64_t> m_frameTasks;
};

}  // namespace vesko::engine

#include "platform/engine/Object.h"

template <class T>
T* vesko::engine::Component::GetComponent() const {
    return m_object->GetComponent<T>();
}
