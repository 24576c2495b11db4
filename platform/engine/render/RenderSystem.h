#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/render/DrawnFrame.h"

namespace vesko::engine {

class Camera;
class CaptureCamera;
class Object;
class Engine;
class Painter;
class RectTransform;
class Renderer;
class RenderTexture;
class SpriteSurfaces;
class TextCutCache;

// Draws the screen of one engine at its render phase: the camera's background, then renderers and camera or
// world-space canvases by sorting layer and order, then the screen-overlay canvases in their order; a text
// being composed by an input method goes on top, in its field. A frame is drawn only when something it shows
// changed (the interface's and the scene's change counters, the screen size, the camera colour, renderers and
// composition), otherwise the last one stays. When only some entries of the draw list changed (a graphic's
// draw stamp, place, rectangle, clips or alpha), only the pixels they touched and touch now are cleared and
// drawn again, everything that meets them in its order, which gives the pixels a whole frame gives; entries
// only put on top of the last frame's (a popup over its dim) are drawn alone over it, however much of the
// screen they cover. Made on first use; hosts make it before the first frame.
class RenderSystem {
public:
    explicit RenderSystem(Engine& a_engine);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Of the current engine, made on first use; none without an engine.
    static RenderSystem* Current();
    // The same, never made.
    static RenderSystem* Find();

    // Draws the screen when it changed; true when it drew. The render phase calls it.
    bool RenderScreen();
    // Next frame draws the whole screen again.
    void NoteChanged() { ++m_nVersion; }
    // The screen's last frame, at the screen's size; none before the first frame.
    const std::shared_ptr<RenderTexture>& screenTarget() const { return m_screen; }
    // Grows with every drawn frame, so a window knows when to show a new one.
    uint64_t framesDrawn() const { return m_nFramesDrawn; }

    // Interface items the last drawn frame or view put down; the ones that could not show are not drawn, nor,
    // in a frame that drew only its changed part, the ones outside that part.
    size_t itemsDrawn() const { return m_nItemsDrawn; }
    // Whether the last frame drew the whole screen, and otherwise the boxes it drew again (screen pixels
    // from the top-left corner; none when what changed shows nowhere).
    bool lastFrameWhole() const { return m_bWhole; }
    const std::vector<DrawnFrame::Box>& lastDamage() const { return m_damage; }
    // On by default: a frame draws again only what changed, over the last one. Off, every frame is whole.
    void SetPartialRedraws(bool a_b) { m_bPartialRedraws = a_b; }
    // On by default: what a later graphic covers opaquely is not drawn under it. Off, everything is drawn.
    void SetCoveredSkips(bool a_b) { m_bCoveredSkips = a_b; }

    // Draws the subtree below the view into the target, in the view's own units, cleared to the colour.
    bool RenderView(const RectTransform& a_view, RenderTexture& a_target, Color a_background);

    std::shared_ptr<RenderTexture> activeTarget() const { return m_active; }
    void SetActiveTarget(std::shared_ptr<RenderTexture> a_target) { m_active = std::move(a_target); }

    // The text an input method is composing for the focused field (empty when none).
    const std::string& composition() const { return m_strComposition; }
    void SetComposition(std::string a_text);

    // Renderers and capture cameras say so while they are enabled, so a frame finds them without a walk of
    // the scenes; the ones enabled before this system was made are found once when it is made.
    void Register(Renderer* a_renderer);
    void Unregister(Renderer* a_renderer);
    void Register(CaptureCamera* a_capture);
    void Unregister(CaptureCamera* a_capture);
    // Cache sizes, for tests of their bounds.
    size_t cachedSpriteSurfaces() const;
    size_t cachedTextCuts() const;
    // Stretched pictures kept at their size on the screen (ScaledCopies), and the bytes they may take.
    size_t stretchedCopies() const;
    size_t stretchedCopyBytes() const;
    void SetStretchedCopyBudget(size_t a_nBytes);

private:
    struct FrameKey {
        uint64_t ui = 0, transforms = 0, own = 0;
        int width = 0, height = 0;
        Color background;
        bool camera = false;
        bool operator==(const FrameKey&) const = default;
    };
    FrameKey CurrentKey() const;
    bool ScreenCamera(Color& a_background) const;
    // The enabled renderers and capture views in hierarchy order (the order a walk of the active scene, then
    // the persistent one, meets them), sorted again only when the tree or the enabled ones changed.
    void Gather();
    void SortEnabled();
    bool UnderAView(const Object& a_object) const;
    // The same for an item of the interface's lists, by the ranges of items below the views.
    bool UnderAView(int a_nItem) const;
    void FindViewItems(const UiScene* a_scene);
    // The steps of a screen frame. Whether the screen needs one, with a target at its size; kept when that
    // target holds the last frame.
    bool TakeScreen(const FrameKey& a_key, bool& a_bKept);
    // The draw list in drawing order: renderers and camera or world-space canvases by sorting layer and
    // order, then the overlay canvases, each canvas with its items.
    void ListFrame(const UiScene* a_scene, bool a_bCamera);
    // Whether the frame is drawn whole, and otherwise the boxes to draw again; every entry that can show
    // knows its bounds after it.
    void FindDamage(const UiScene* a_scene, Painter& a_painter, const FrameKey& a_key, bool a_bKept);
    // An entry of the list whose graphic covers a box of whole pixels opaquely, and that box.
    struct Cover {
        size_t entry = 0;
        DrawnFrame::Box box;
    };
    // The largest few such covers of the frame's limit, largest first, into m_covers.
    void FindCovers(const UiScene* a_scene, Painter& a_painter, const Painter::Box& a_limit);
    // Whether a cover drawn after the entry hides all of it.
    bool Covered(size_t a_nEntry, const DrawnFrame::Box& a_pixels) const;
    // Clears the screen or the boxes to the background and draws what intersects them.
    void DrawFrame(cairo_t* a_cr, Painter& a_painter, const UiScene* a_scene, const FrameKey& a_key);
    // Draws the entries from the first up to the end that show inside the limit, over the clear when the
    // first is the list's first.
    void DrawEntries(cairo_t* a_cr, Painter& a_painter, const UiScene* a_scene, const FrameKey& a_key,
                     const Painter::Box& a_limit, size_t a_nFirst, size_t a_nEnd, Color a_background);
    // The list and what the frame was drawn with become the last frame's.
    void EndFrame(const UiScene* a_scene);
    void DrawComposition(Painter& a_painter);

    Engine& m_engine;
    int m_nHook = 0;
    std::unique_ptr<SpriteSurfaces> m_surfaces;
    std::unique_ptr<TextCutCache> m_texts;
    std::shared_ptr<RenderTexture> m_screen;
    std::shared_ptr<RenderTexture> m_active;
    FrameKey m_drawn;
    bool m_bEverDrawn = false;
    uint64_t m_nVersion = 1;
    uint64_t m_nFramesDrawn = 0;
    size_t m_nItemsDrawn = 0;
    std::string m_strComposition;
    DrawnFrame m_frame;
    std::vector<DrawnFrame::Box> m_damage;
    bool m_bWhole = true;
    bool m_bPartialRedraws = true;
    bool m_bCoveredSkips = true;
    std::vector<Cover> m_covers;
    bool m_bComposedLast = false;
    std::vector<const Object*> m_lastViews;
    std::vector<const Camera*> m_lastCaptureCameras;
    std::vector<Ref<Renderer>> m_enabledRenderers;
    std::vector<Ref<CaptureCamera>> m_enabledCaptures;
    bool m_bEnabledSorted = false;
    uint64_t m_nSortedStructure = 0;
    std::vector<Renderer*> m_renderers;
    std::vector<const Object*> m_views;
    std::vector<std::pair<int, int>> m_viewItems;
    std::vector<const Camera*> m_captureCameras;
};

}  // namespace vesko::engine
