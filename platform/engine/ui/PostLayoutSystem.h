#pragma once

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"

namespace vesko::engine {

// Runs PostLayoutStep() of every enabled view of kind T after the layout pass of each frame, when the views'
// rectangles are known. A view adds itself when enabled and removes itself when disabled; T befriends this
// system when its step is private.
template <class T>
class PostLayoutSystem {
public:
    explicit PostLayoutSystem(Engine& a_engine) : m_engine(a_engine) {
        m_nHook = m_engine.AddPhaseHook(FramePhase::PostLayout, [this] { Run(); });
    }
    ~PostLayoutSystem() { m_engine.RemovePhaseHook(m_nHook); }
    PostLayoutSystem(const PostLayoutSystem&) = delete;
    PostLayoutSystem& operator=(const PostLayoutSystem&) = delete;

    static void Add(T* a_view) {
        if (Engine* e = Engine::current()) e->Extension<PostLayoutSystem>().m_views.emplace_back(a_view);
    }
    static void Remove(T* a_view) {
        if (Engine* e = Engine::current())
            if (auto* system = e->FindExtension<PostLayoutSystem>())
                std::erase_if(system->m_views, [a_view](const Ref<T>& r) { return !r || r.Get() == a_view; });
    }

private:
    void Run() {
        // A step's events may enable, disable or destroy views.
        const std::vector<Ref<T>> views = m_views;
        for (const auto& ref : views)
            if (T* v = ref.Get(); v && v->isActiveAndEnabled()) v->PostLayoutStep();
    }

    Engine& m_engine;
    int m_nHook = 0;
    std::vector<Ref<T>> m_views;
};

}  // namespace vesko::engine
