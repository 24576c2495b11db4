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
    if (!m_scene->IsCurrent(*this, m_engine)) m_scene->Rebuild(*this, m_engine);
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

void UiSystem::Register(Selectable* a_selectable) {
    for (auto& r : m_selectables)
        if (r.Get() == a_selectable) return;
    m_selectables.emplace_back(a_selectable);
}

void UiSystem::Unregister(Selectable* a_selectable) {
    std::erase_if(m_selectables,
                  [a_selectable](const Ref<Selectable>& r) { return !r || r.Get() == a_selectable; });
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
    if (ui && ui->SortingLayerIndex(a_name) < 0)
        Log::Warning("unknown sorting layer '" + a_name + "' on " + a_owner.name() + "; it sorts as Default");
    a_strField = std::move(a_name);
    return true;
}

}  // namespace vesko::engine
