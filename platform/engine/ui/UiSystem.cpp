/*
 * Keeps one engine's canvases, cameras, selectables and sorting layers, and joins the frame
 * through two phase hooks, one for event dispatch and one for layout. Canvas and sorting layer
 * changes move the version counters, and the flattened lists are brought up to date when a reader
 * calls scene(). Selectables sit in a list with gaps beside a map from pointer to slot, and the
 * two must change together.
 */
#include "platform/engine/ui/UiSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UiKinds.h"
#include "platform/engine/ui/UiScene.h"

namespace vesko::engine {

UiSystem::UiSystem(Engine& a_engine)
    : m_engine(a_engine),
      m_events(std::make_unique<EventSystem>(*this)),
      m_keyboard(std::make_unique<NativeKeyboard>()),
      m_scene(std::make_unique<UiScene>()) {
    LinkUiKinds();
    m_nEventHook = m_engine.AddPhaseHook(FramePhase::EventDispatch, [this] { m_events->Process(); });
    m_nLayoutHook = m_engine.AddPhaseHook(FramePhase::Layout, [this] { UpdateLayout(); });
}

UiSystem::~UiSystem() {
    // The hooks go first, while the event system and layout queue they call still exist; the
    // members are destroyed after this body.
    m_engine.RemovePhaseHook(m_nEventHook);
    m_engine.RemovePhaseHook(m_nLayoutHook);
}

UiSystem* UiSystem::Current() {
    Engine* e = Engine::current();
    return e ? &e->Extension<UiSystem>() : nullptr;
}

UiSystem* UiSystem::Find() {
    Engine* e = Engine::current();
    return e ? e->FindExtension<UiSystem>() : nullptr;
}

const UiScene& UiSystem::scene() {
    m_scene->Update(*this, m_engine);
    return *m_scene;
}

void UiSystem::Register(Canvas* a_canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), a_canvas) == m_canvases.end())
        m_canvases.push_back(a_canvas);
    NoteChanged();
}

void UiSystem::Unregister(Canvas* a_canvas) {
    std::erase(m_canvases, a_canvas);
    NoteChanged();
}

void UiSystem::Register(Camera* a_camera) {
    if (std::find(m_cameras.begin(), m_cameras.end(), a_camera) == m_cameras.end())
        m_cameras.push_back(a_camera);
}

void UiSystem::Unregister(Camera* a_camera) { std::erase(m_cameras, a_camera); }

// Screens enable and disable thousands of selectables at once (a page of rows coming or going), so neither
// way searches the list.
void UiSystem::Register(Selectable* a_selectable) {
    // The slot offered is the index a new entry gets at the end of the list. A live selectable
    // registered again keeps its old slot and place.
    auto [it, fresh] = m_selectableSlots.try_emplace(a_selectable, m_selectables.size());
    if (!fresh) {
        if (m_selectables[it->second].Get() == a_selectable) return;
        it->second = m_selectables.size();  // a former one at the same address went unannounced
    }
    m_selectables.emplace_back(a_selectable);
}

void UiSystem::Unregister(Selectable* a_selectable) {
    auto it = m_selectableSlots.find(a_selectable);
    if (it == m_selectableSlots.end()) return;
    // Emptied, not erased, so the slots of later entries stay right.
    m_selectables[it->second].Reset();
    m_selectableSlots.erase(it);
    // Gaps are closed once twice their number reaches the list size plus 16: a list of 100 waits
    // for the 58th gap, and one under 16 entries is left alone.
    if (++m_nSelectableGaps * 2 < m_selectables.size() + 16) return;
    m_selectableSlots.clear();
    size_t w = 0;
    // Survivors slide down in order, which keeps the order of enabling; empty references drop out
    // and the map is built again from the new indices.
    for (auto& r : m_selectables) {
        Selectable* s = r.Get();
        if (!s) continue;
        m_selectableSlots[s] = w;
        if (&m_selectables[w] != &r) m_selectables[w] = std::move(r);
        ++w;
    }
    m_selectables.resize(w);
    m_nSelectableGaps = 0;
}

std::vector<Ref<Selectable>> UiSystem::selectables() const {
    std::vector<Ref<Selectable>> out;
    out.reserve(m_selectableSlots.size());
    for (const auto& r : m_selectables)
        if (r) out.push_back(r);
    return out;
}

int UiSystem::SortingLayerIndex(std::string_view a_name) const {
    for (size_t i = 0; i < m_sortingLayers.size(); ++i)
        if (m_sortingLayers[i] == a_name) return static_cast<int>(i);
    return -1;
}

void UiSystem::AddSortingLayer(std::string a_name) {
    if (SortingLayerIndex(a_name) >= 0) return;
    m_sortingLayers.push_back(std::move(a_name));
    NoteChanged();
}

void UiSystem::UpdateLayout() {
    const auto canvases = m_canvases;  // scaling may enable or disable nothing, but stays safe if it does
    for (Canvas* c : canvases) {
        // An earlier turn of this loop may have unregistered the canvas, so the live list is
        // searched before the pointer is used.
        if (std::find(m_canvases.begin(), m_canvases.end(), c) == m_canvases.end() || !c->isRootCanvas())
            continue;
        if (auto* scaler = c->object().GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
            scaler->Handle();
        }
        c->ApplyRootTransform();
    }
    m_layout.RebuildQueued();
}

int UiSystem::SortingLayerIdOf(std::string_view a_name) {
    UiSystem* ui = Current();
    const int index = ui ? ui->SortingLayerIndex(a_name) : 0;
    return index < 0 ? 0 : index;
}

bool UiSystem::AssignSortingLayerName(std::string& a_strField, std::string a_name, const Object& a_owner) {
    if (a_strField == a_name) return false;
    UiSystem* ui = Current();
    // An unknown name is stored all the same, so assigning it again returns above without a second
    // warning.
    if (ui && ui->SortingLayerIndex(a_name) < 0)
        Log::Warning("unknown sorting layer '" + a_name + "' on " + a_owner.name() + "; it sorts as Default");
    a_strField = std::move(a_name);
    return true;
}

}  // namespace vesko::engine
