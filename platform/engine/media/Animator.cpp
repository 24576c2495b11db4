/*
 * Plays named clips by writing curve values into objects. Play picks a state, Bind resolves its
 * bindings to objects, setters and curves, and Advance turns the clock into a clip time and
 * applies the targets; Update repeats that step each frame while playing. The current clip and the
 * bound curves are pointers into the state map, so they hold only as long as that map entry is
 * left alone.
 */
#include "platform/engine/media/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko::engine {

float AnimationClip::length() const {
    float end = 0;
    for (const auto& b : bindings)
        if (b.curve.length() > 0) end = std::max(end, b.curve.lastTime());
    return end;
}

void Animator::AddState(std::string a_strName, AnimationClip a_clip) {
    // Replacing the clip destroys the curves the targets point at, so the pointers are dropped
    // first. Adding another state needs no such step, as a std::map does not move its entries.
    if (a_strName == m_strState) {
        m_bPlaying = false;
        m_pClip = nullptr;
        m_targets.clear();
    }
    m_states.insert_or_assign(std::move(a_strName), std::move(a_clip));
}

bool Animator::Play(std::string_view a_strState, float a_fNormalizedTime) {
    auto it = m_states.find(a_strState);
    // An unknown name returns before anything is changed, so a state being played goes on.
    if (it == m_states.end()) {
        Log::Warning("Animator on " + object().name() + ": no state named \"" + std::string(a_strState) +
                     "\"");
        return false;
    }
    m_strState = it->first;
    m_pClip = &it->second;
    Bind(*m_pClip);
    const float length = m_pClip->length();
    if (!std::isfinite(a_fNormalizedTime)) a_fNormalizedTime = 0;
    // A loop may start past its end: 2.5 on a clip of 2 s sets the clock to 5 s, which shows the
    // values at 1 s.
    if (!m_pClip->loop) a_fNormalizedTime = std::clamp(a_fNormalizedTime, 0.f, 1.f);
    m_nTimeNs = std::llround(std::max(0.f, a_fNormalizedTime) * static_cast<double>(length) * 1e9);
    m_bPlaying = true;
    m_nPlayFrame = Engine::current() ? Engine::current()->frameCount() : -1;
    Advance();  // the state shows at once, without waiting for the next frame
    return true;
}

void Animator::Bind(const AnimationClip& a_clip) {
    m_targets.clear();
    // A binding without its object or property is left out with a warning; the others still play
    // and Play still returns true.
    for (const auto& b : a_clip.bindings) {
        Object* target = b.path.empty() ? &object() : object().Find(b.path);
        if (!target) {
            Log::Warning("Animator on " + object().name() + ": no object at \"" + b.path + "\"");
            continue;
        }
        auto apply = AnimatedProperties::Instance().Find(b.property);
        if (!apply) {
            Log::Warning("Animator on " + object().name() + ": no animated property named \"" + b.property +
                         "\"");
            continue;
        }
        m_targets.push_back({Ref<Object>(target), std::move(apply), &b.curve});
    }
}

float Animator::normalizedTime() const {
    if (!m_pClip) return 0;
    const float length = m_pClip->length();
    if (length <= 0) return 1;
    const float t = static_cast<float>(static_cast<double>(m_nTimeNs) / 1e9 / length);
    return m_pClip->loop ? t : std::min(t, 1.f);
}

void Animator::Update() {
    if (!m_bPlaying || !m_pClip) return;
    Engine* engine = Engine::current();
    // Time runs from the frame after Play, whichever side of this update the call came from.
    if (!engine || engine->frameCount() == m_nPlayFrame) return;
    m_nTimeNs += std::llround(engine->deltaTime() * 1e9);
    Advance();
}

void Animator::Advance() {
    const double length = m_pClip->length();
    const double time = static_cast<double>(m_nTimeNs) / 1e9;
    if (m_pClip->loop) {
        ApplyAt(length > 0 ? static_cast<float>(std::fmod(time, length)) : 0.f);
        return;
    }
    if (time >= length) {
        // The clock is set back to the exact end, so an overshooting frame still applies the last
        // keys. Play from 1, or of a clip without length, stops here within the same call.
        m_nTimeNs = std::llround(length * 1e9);
        m_bPlaying = false;
        ApplyAt(static_cast<float>(length));
        return;
    }
    ApplyAt(static_cast<float>(time));
}

void Animator::ApplyAt(float a_fTime) {
    for (const auto& t : m_targets)
        if (Object* o = t.object.Get()) t.apply(*o, t.curve->Evaluate(a_fTime));
}

}  // namespace vesko::engine
