#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/ui/LayoutRebuilder.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko::engine {

class Object;
class Camera;
class Canvas;
class Selectable;
class Engine;
class EventSystem;
class NativeKeyboard;
class UiScene;

// The user interface of one engine: its canvases, the layout queue, the event system, the platform keyboard
// and the flattened draw and hit lists. Made on first use by any interface component; it hooks the event
// dispatch phase (pointer events) and the layout phase (canvas scaling, then the queued layout).
class UiSystem {
public:
    explicit UiSystem(Engine& a_engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Of the current engine, made on first use; none without an engine.
    static UiSystem* Current();
    // The same, never made: for notes of changes, which matter only once something reads the lists.
    static UiSystem* Find();

    Engine& engine() { return m_engine; }
    LayoutRebuilder& layout() { return m_layout; }
    EventSystem& events() { return *m_events; }
    NativeKeyboard& keyboard() { return *m_keyboard; }

    // Moves whenever something that graphics show or that hit tests see changes; caches compare it together
    // with the engine's transform counter.
    uint64_t version() const { return m_nVersion; }
    // Moves with the version when what the draw and hit lists hold may have changed (which graphics,
    // canvases, masks, groups and raycasters are in effect, and their settings); a change of only what a
    // graphic shows (colour, text, sprite) leaves it.
    uint64_t listsVersion() const { return m_nListsVersion; }
    void NoteChanged() {
        ++m_nVersion;
        ++m_nListsVersion;
    }
    void NoteContentChanged() { ++m_nVersion; }
    // The draw and hit lists of every canvas, rebuilt when something changed.
    const UiScene& scene();

    void Register(Canvas* a_canvas);
    void Unregister(Canvas* a_canvas);
    const std::vector<Canvas*>& canvases() const { return m_canvases; }
    void Register(Camera* a_camera);
    void Unregister(Camera* a_camera);
    const std::vector<Camera*>& cameras() const { return m_cameras; }
    void Register(Selectable* a_selectable);
    void Unregister(Selectable* a_selectable);
    // In the order they were enabled.
    std::vector<Ref<Selectable>> selectables() const;

    // Sorting layers in drawing order; "Default" is the first. Unknown names sort as "Default".
    int SortingLayerIndex(std::string_view a_name) const;
    // The layer's index, "Default" (0) for an unknown name or with no UI system.
    static int SortingLayerIdOf(std::string_view a_name);
    // Stores a canvas's or renderer's layer name, warning once about a name no layer has; false when
    // unchanged.
    static bool AssignSortingLayerName(std::string& a_strField, std::string a_name, const Object& a_owner);
    void AddSortingLayer(std::string a_name);

    // Sprites named by asset path (images of templates) come from here; the resource layer installs it.
    using SpriteLoader = std::function<SpriteHandle(std::string_view a_path)>;
    void SetSpriteLoader(SpriteLoader a_loader) { m_spriteLoader = std::move(a_loader); }
    SpriteHandle LoadSprite(std::string_view a_path) const {
        return m_spriteLoader ? m_spriteLoader(a_path) : nullptr;
    }

    // The layout phase: scalers and root canvases follow the screen, then the queued layout runs.
    void UpdateLayout();

private:
    Engine& m_engine;
    LayoutRebuilder m_layout;
    std::unique_ptr<EventSystem> m_events;
    std::unique_ptr<NativeKeyboard> m_keyboard;
    std::unique_ptr<UiScene> m_scene;
    std::vector<Canvas*> m_canvases;
    std::vector<Camera*> m_cameras;
    // Enabled selectables with gaps where one went (taken up when they outnumber the rest), and where each
    // is.
    std::vector<Ref<Selectable>> m_selectables;
    std::unordered_map<const Selectable*, size_t> m_selectableSlots;
    size_t m_nSelectableGaps = 0;
    std::vector<std::string> m_sortingLayers{"Default"};
    SpriteLoader m_spriteLoader;
    uint64_t m_nVersion = 1;
    uint64_t m_nListsVersion = 1;
    int m_nLayoutHook = 0;
    int m_nEventHook = 0;
};

}  // namespace vesko::engine
