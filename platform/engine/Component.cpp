#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"

namespace vesko::engine {

Component::~Component() {
    if (Engine* e = Engine::current()) e->Unregister(this);
}

bool Component::isActiveAndEnabled() const { return m_bEnableCalled; }

// The defaults tell the engine that the class has no update of that kind, so that thousands of components
// without one cost nothing per frame.
void Component::Update() {
    m_bNoUpdate = true;
    if (Engine* e = Engine::current()) e->NoteNoUpdate(this);
}

void Component::LateUpdate() {
    m_bNoLateUpdate = true;
    if (Engine* e = Engine::current()) e->NoteNoUpdate(this);
}

void Component::SetEnabled(bool a_bEnabled) {
    if (m_bEnabled == a_bEnabled) return;
    m_bEnabled = a_bEnabled;
    Engine* e = Engine::current();
    if (!e || !m_bAwoken || m_bDestroyed || !m_object || !m_object->activeInHierarchy()) return;
    if (a_bEnabled && !m_bEnableCalled) {
        e->EnableComponent(this);
    } else if (!a_bEnabled && m_bEnableCalled) {
        e->DisableComponent(this);
    }
}

FrameTaskHandle Component::StartFrameTask(FrameTask a_task) {
    Engine* e = Engine::current();
    if (!e) return {};
    return e->Tasks().Start(std::move(a_task), this);
}

void Component::StopFrameTask(FrameTaskHandle a_handle) {
    if (Engine* e = Engine::current()) e->Tasks().Stop(a_handle);
}

bool Component::IsFrameTaskRunning(FrameTaskHandle a_handle) const {
    Engine* e = Engine::current();
    return e && e->Tasks().IsRunning(a_handle);
}

void Component::StopAllFrameTasks() {
    Engine* e = Engine::current();
    if (!e) return;
    auto ids = m_frameTasks;  // Stop edits the list
    for (auto id : ids) e->Tasks().Stop({id});
}

}  // namespace vesko::engine
