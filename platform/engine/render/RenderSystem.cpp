#include "platform/engine/render/RenderSystem.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/BandedFill.h"
#include "platform/engine/render/CaptureCamera.h"
#include "platform/engine/render/DrawnFrame.h"
#include "platform/engine/render/Painter.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/render/SpriteSurfaces.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PaintedGraphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiScene.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

namespace {

// The pixels an ink box touches, with a pixel more on each side for antialiasing and filtering at the edges.
DrawnFrame::Box PixelBox(const Painter::Box& a_ink) {
    return {static_cast<int>(std::floor(a_ink.x0)) - 1, static_cast<int>(std::floor(a_ink.y0)) - 1,
            static_cast<int>(std::ceil(a_ink.x1)) + 1, static_cast<int>(std::ceil(a_ink.y1)) + 1};
}

int ByteOfChar(const std::string& a_text, int a_nChar) {
    int chars = 0;
    for (size_t i = 0; i < a_text.size(); ++i) {
        if ((static_cast<unsigned char>(a_text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == a_nChar) return static_cast<int>(i);
    }
    return static_cast<int>(a_text.size());
}

// A large clear is shared out in bands of rows: put down as one paint, it is about a millisecond of one
// thread on a full screen.
void Clear(cairo_t* a_cr, Color a_color, SpriteSurfaces& a_surfaces) {
    cairo_save(a_cr);
    cairo_identity_matrix(a_cr);
    cairo_set_operator(a_cr, CAIRO_OPERATOR_SOURCE);
    cairo_surface_t* target = cairo_get_target(a_cr);
    const bool image = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    const Rect all{0, 0, image ? static_cast<float>(cairo_image_surface_get_width(target)) : 0.f,
                   image ? static_cast<float>(cairo_image_surface_get_height(target)) : 0.f};
    if (!(image && BandedFill::Worth(a_cr, all) &&
          BandedFill::Fill(a_cr, all, a_color, a_surfaces.bands()))) {
        cairo_set_source_rgba(a_cr, a_color.r, a_color.g, a_color.b, a_color.a);
        cairo_paint(a_cr);
    }
    cairo_restore(a_cr);
}

// The screen but the box, as a clip of whole pixels (which Cairo keeps as a region).
// Clips to the boxes; the box around them.
Painter::Box ClipTo(cairo_t* a_cr, const std::vector<DrawnFrame::Box>& a_boxes) {
    cairo_matrix_t kept;
    cairo_get_matrix(a_cr, &kept);
    cairo_identity_matrix(a_cr);
    cairo_new_path(a_cr);
    DrawnFrame::Box all;
    for (const DrawnFrame::Box& b : a_boxes) {
        cairo_rectangle(a_cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        all = all.Union(b);
    }
    cairo_clip(a_cr);
    cairo_set_matrix(a_cr, &kept);
    return {static_cast<double>(all.x0), static_cast<double>(all.y0), static_cast<double>(all.x1),
            static_cast<double>(all.y1)};
}

void ClipAround(cairo_t* a_cr, const DrawnFrame::Box& a_screen, const DrawnFrame::Box& a_box) {
    cairo_matrix_t kept;
    cairo_get_matrix(a_cr, &kept);
    cairo_identity_matrix(a_cr);
    cairo_new_path(a_cr);
    const auto add = [&](int a_x0, int a_y0, int a_x1, int a_y1) {
        if (a_x1 > a_x0 && a_y1 > a_y0) cairo_rectangle(a_cr, a_x0, a_y0, a_x1 - a_x0, a_y1 - a_y0);
    };
    add(a_screen.x0, a_screen.y0, a_screen.x1, a_box.y0);
    add(a_screen.x0, a_box.y1, a_screen.x1, a_screen.y1);
    add(a_screen.x0, a_box.y0, a_box.x0, a_box.y1);
    add(a_box.x1, a_box.y0, a_screen.x1, a_box.y1);
    cairo_clip(a_cr);
    cairo_set_matrix(a_cr, &kept);
}

bool Inside(const DrawnFrame::Box& a_inner, const DrawnFrame::Box& a_outer) {
    return !a_inner.empty() && a_inner.x0 >= a_outer.x0 && a_inner.y0 >= a_outer.y0 &&
           a_inner.x1 <= a_outer.x1 && a_inner.y1 <= a_outer.y1;
}

// World y up onto pixel rows from the top.
cairo_matrix_t FlipFor(int a_nHeight) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1, 0, 0, -1, 0, a_nHeight);
    return m;
}

}  // namespace

RenderSystem::RenderSystem(Engine& a_engine)
    : m_engine(a_engine),
      m_surfaces(std::make_unique<SpriteSurfaces>()),
      m_texts(std::make_unique<TextCutCache>()) {
    m_nHook = m_engine.AddPhaseHook(FramePhase::Render, [this] { RenderScreen(); });
    for (Scene* scene : {&m_engine.activeScene(), &m_engine.persistentScene()}) {
        for (size_t i = 0; i < scene->rootCount(); ++i) {
            scene->GetRoot(i)->Walk(false, [this](const Object& o) {
                for (size_t c = 0; c < o.componentCount(); ++c) {
                    Component* comp = o.GetComponentAt(c);
                    if (!comp->isActiveAndEnabled()) continue;
                    if (auto* r = Object::As<Renderer>(comp))
                        Register(r);
                    else if (auto* cap = Object::As<CaptureCamera>(comp))
                        Register(cap);
                }
                return true;
            });
        }
    }
}

RenderSystem::~RenderSystem() { m_engine.RemovePhaseHook(m_nHook); }

RenderSystem* RenderSystem::Current() {
    Engine* e = Engine::current();
    return e ? &e->Extension<RenderSystem>() : nullptr;
}

RenderSystem* RenderSystem::Find() {
    Engine* e = Engine::current();
    return e ? e->FindExtension<RenderSystem>() : nullptr;
}

size_t RenderSystem::cachedSpriteSurfaces() const { return m_surfaces->size(); }

size_t RenderSystem::cachedTextCuts() const { return m_texts->size(); }

size_t RenderSystem::stretchedCopies() const { return m_surfaces->scaled().size(); }

size_t RenderSystem::stretchedCopyBytes() const { return m_surfaces->scaled().bytes(); }

void RenderSystem::SetStretchedCopyBudget(size_t a_nBytes) {
    m_surfaces->scaled().SetBudget(a_nBytes);
    NoteChanged();
}

void RenderSystem::SetComposition(std::string a_text) {
    if (m_strComposition == a_text) return;
    m_strComposition = std::move(a_text);
    NoteChanged();
}

bool RenderSystem::ScreenCamera(Color& a_background) const {
    UiSystem* ui = UiSystem::Find();
    if (!ui) return false;
    const Camera* first = nullptr;
    for (const Camera* c : ui->cameras()) {
        // A capture camera draws only into its texture.
        if (const auto* cap = c->object().GetComponent<CaptureCamera>(); cap && cap->isActiveAndEnabled())
            continue;
        if (!first || c->depth() < first->depth()) first = c;
    }
    if (!first) return false;
    a_background = first->backgroundColor();
    return true;
}

RenderSystem::FrameKey RenderSystem::CurrentKey() const {
    FrameKey k;
    const UiSystem* ui = UiSystem::Find();
    k.ui = ui ? ui->version() : 0;
    k.transforms = m_engine.transformVersion();
    k.own = m_nVersion;
    k.width = m_engine.screen().width;
    k.height = m_engine.screen().height;
    k.camera = ScreenCamera(k.background);
    return k;
}

namespace {

template <class T>
void Add(std::vector<Ref<T>>& a_list, T* a_item) {
    for (const Ref<T>& r : a_list)
        if (r.Get() == a_item) return;
    a_list.emplace_back(a_item);
}

template <class T>
void Drop(std::vector<Ref<T>>& a_list, T* a_item) {
    std::erase_if(a_list, [a_item](const Ref<T>& r) { return !r || r.Get() == a_item; });
}

// Where a walk of the active scene, then the persistent one, meets the component: scene, sibling indices from
// the root down, then the component's place on its object after a -1, so an object's components come before
// its children's.
std::vector<int> WalkPlace(Engine& a_engine, const Component& a_c) {
    std::vector<int> place;
    const Object& o = a_c.object();
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (o.GetComponentAt(i) == &a_c) place.push_back(static_cast<int>(i));
    place.push_back(-1);
    const Object* top = &o;
    for (const Object* p = &o; p; p = p->parent()) {
        place.push_back(p->GetSiblingIndex());
        top = p;
    }
    const Scene* scene = top->scene();
    place.push_back(scene == &a_engine.activeScene() ? 0 : scene == &a_engine.persistentScene() ? 1 : 2);
    std::reverse(place.begin(), place.end());
    return place;
}

template <class T>
void SortByWalk(Engine& a_engine, std::vector<Ref<T>>& a_list) {
    std::erase_if(a_list, [](const Ref<T>& r) { return !r; });
    if (a_list.size() < 2) return;
    std::vector<std::pair<std::vector<int>, Ref<T>>> keyed;
    keyed.reserve(a_list.size());
    for (const Ref<T>& r : a_list) keyed.emplace_back(WalkPlace(a_engine, *r.Get()), r);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) a_list[i] = keyed[i].second;
}

}  // namespace

void RenderSystem::Register(Renderer* a_renderer) {
    Add(m_enabledRenderers, a_renderer);
    m_bEnabledSorted = false;
}

void RenderSystem::Unregister(Renderer* a_renderer) { Drop(m_enabledRenderers, a_renderer); }

void RenderSystem::Register(CaptureCamera* a_capture) {
    Add(m_enabledCaptures, a_capture);
    m_bEnabledSorted = false;
}

void RenderSystem::Unregister(CaptureCamera* a_capture) { Drop(m_enabledCaptures, a_capture); }

void RenderSystem::SortEnabled() {
    if (m_bEnabledSorted && m_nSortedStructure == m_engine.structureVersion()) return;
    SortByWalk(m_engine, m_enabledRenderers);
    SortByWalk(m_engine, m_enabledCaptures);
    m_bEnabledSorted = true;
    m_nSortedStructure = m_engine.structureVersion();
}

void RenderSystem::Gather() {
    SortEnabled();
    m_renderers.clear();
    m_views.clear();
    m_captureCameras.clear();
    for (const Ref<Renderer>& r : m_enabledRenderers)
        if (Renderer* p = r.Get(); p && p->isActiveAndEnabled()) m_renderers.push_back(p);
    for (const Ref<CaptureCamera>& c : m_enabledCaptures) {
        CaptureCamera* cap = c.Get();
        if (!cap || !cap->isActiveAndEnabled()) continue;
        if (RectTransform* v = cap->view()) m_views.push_back(&v->object());
        if (Camera* cam = cap->camera()) m_captureCameras.push_back(cam);
    }
}

bool RenderSystem::UnderAView(const Object& a_object) const {
    for (const Object* v : m_views)
        if (a_object.IsChildOf(v)) return true;
    return false;
}

bool RenderSystem::UnderAView(int a_nItem) const {
    for (const auto& [first, last] : m_viewItems)
        if (a_nItem >= first && a_nItem < last) return true;
    return false;
}

void RenderSystem::FindViewItems(const UiScene* a_scene) {
    m_viewItems.clear();
    if (!a_scene) return;
    for (const Object* v : m_views)
        if (const auto range = a_scene->ItemsBelow(*v); range.first < range.second)
            m_viewItems.push_back(range);
}

bool RenderSystem::RenderScreen() {
    const FrameKey key = CurrentKey();
    bool kept = false;
    if (!TakeScreen(key, kept)) return false;
    Gather();
    UiSystem* ui = UiSystem::Find();
    const UiScene* scene = ui ? &ui->scene() : nullptr;
    FindViewItems(scene);
    cairo_t* cr = cairo_create(m_screen->surface());
    Painter painter(*m_surfaces, *m_texts);
    painter.Begin(cr, FlipFor(key.height));
    ListFrame(scene, key.camera);
    FindDamage(scene, painter, key, kept);
    DrawFrame(cr, painter, scene, key);
    cairo_destroy(cr);
    cairo_surface_flush(m_screen->surface());
    EndFrame(scene);
    return true;
}

bool RenderSystem::TakeScreen(const FrameKey& a_key, bool& a_bKept) {
    if (m_bEverDrawn && m_screen && a_key == m_drawn) return false;
    const int w = a_key.width, h = a_key.height;
    if (w <= 0 || h <= 0) return false;
    a_bKept = m_bEverDrawn && m_screen;
    if (!m_screen || m_screen->width() != w || m_screen->height() != h) {
        m_screen = RenderTexture::Create(w, h);
        a_bKept = false;
        if (!m_screen) return false;
    }
    return true;
}

void RenderSystem::ListFrame(const UiScene* a_scene, bool a_bCamera) {
    // What sorts together: renderers and camera or world-space canvases; overlay canvases come last.
    struct Source {
        bool overlay;
        int layer;
        int32_t order;
        int kind;  // renderers before canvases of the same layer and order
        int sequence;
        const UiSortCanvas* canvas;
        const Renderer* renderer;
    };
    std::vector<Source> sources;
    if (a_scene) {
        int seq = 0;
        for (const UiSortCanvas& sc : a_scene->canvases()) {
            const Canvas* root = sc.canvas->rootCanvas();
            const Canvas::RenderMode mode = root->renderMode();
            const Camera* camera = root->worldCamera();
            if (mode == Canvas::RenderMode::ScreenSpaceCamera && camera &&
                std::find(m_captureCameras.begin(), m_captureCameras.end(), camera) != m_captureCameras.end())
                continue;
            const bool overlay = mode == Canvas::RenderMode::ScreenSpaceOverlay ||
                                 (mode == Canvas::RenderMode::ScreenSpaceCamera && !camera);
            sources.push_back({overlay, sc.layer, sc.order, 1, seq++, &sc, nullptr});
        }
    }
    if (a_bCamera) {
        int seq = 0;
        for (const Renderer* r : m_renderers)
            if (!UnderAView(r->object()))
                sources.push_back({false, r->sortingLayerID(), r->sortingOrder(), 0, seq++, nullptr, r});
    }
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        if (a.overlay != b.overlay) return b.overlay;
        if (a.overlay) return false;  // the interface's own order
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.sequence < b.sequence;
    });

    std::vector<DrawnFrame::Entry>& list = m_frame.next();
    list.clear();
    for (const Source& source : sources) {
        if (source.renderer) {
            if (auto* sr = dynamic_cast<const SpriteRenderer*>(source.renderer))
                list.push_back(
                    {sr, 0, sr->object().LocalToWorld(), {}, 1, -1, true, -1, {}, {}, false, false});
            continue;
        }
        for (int index : source.canvas->items) {
            // What lies below a capture view puts nothing on the screen: its copies coming and going
            // leave the list as it was.
            if (UnderAView(index)) continue;
            const UiDrawItem& item = a_scene->items()[index];
            list.push_back({item.graphic,
                            item.graphic->drawStamp(),
                            item.localToWorld,
                            item.rect,
                            item.alpha,
                            item.clip,
                            item.drawn,
                            index,
                            {},
                            {},
                            false,
                            false});
        }
    }
}

void RenderSystem::FindDamage(const UiScene* a_scene, Painter& a_painter, const FrameKey& a_key,
                              bool a_bKept) {
    bool comparing = true;
    const DrawnFrame::HiddenOf hidden = [&](const DrawnFrame::Entry& a_e) {
        return a_e.item >= 0 && UnderAView(a_e.item);
    };
    const DrawnFrame::BoundsOf bounds = [&](DrawnFrame::Entry& a_e) {
        if (a_e.item >= 0) {
            const UiDrawItem& item = a_scene->items()[a_e.item];
            // A whole frame drops the cuts it did not draw; a partial one those of the texts that changed.
            if (comparing)
                if (auto* text = Object::As<Text>(item.graphic)) m_texts->Forget(text);
            a_e.inkBounds = a_painter.InkBounds(*a_scene, item);
        } else {
            a_e.inkBounds = a_painter.InkBounds(*static_cast<const SpriteRenderer*>(a_e.what));
        }
        a_e.pixelBounds = {};
        a_e.hidden = false;
        a_e.bounded = true;
        if (a_e.inkBounds.empty()) return;
        a_e.pixelBounds = PixelBox(a_e.inkBounds);
        a_e.hidden = hidden(a_e);
        if (a_e.item >= 0 && !a_e.hidden) a_painter.Foresee(a_scene->items()[a_e.item]);
    };
    const DrawnFrame::ChangedPartOf changedPart =
        [&](const DrawnFrame::Entry& a_was, const DrawnFrame::Entry& a_is, DrawnFrame::Box& a_part) {
            if (a_is.item < 0) return false;
            UiDrawItem item = a_scene->items()[a_is.item];
            const std::optional<Rect> changed = item.graphic->ChangedSince(a_was.stamp);
            if (!changed) return false;
            item.rect = *changed;
            const Painter::Box ink = a_painter.InkBounds(*a_scene, item);
            a_part = ink.empty() ? DrawnFrame::Box{} : PixelBox(ink);
            return true;
        };
    // Only the changed part is drawn again over the kept frame when nothing but entries of the list changed
    // (no forced redraw, camera, composition or capture view change) and they lie in a small part of it.
    const bool sameSetup = a_bKept && m_bPartialRedraws && a_key.own == m_drawn.own &&
                           a_key.camera == m_drawn.camera && a_key.background == m_drawn.background &&
                           m_strComposition.empty() && !m_bComposedLast && m_views == m_lastViews &&
                           m_captureCameras == m_lastCaptureCameras;
    m_damage.clear();
    m_bWhole = !(sameSetup && m_frame.Damage(a_scene, bounds, hidden, {0, 0, a_key.width, a_key.height},
                                             m_damage, changedPart));
    comparing = false;
    if (m_bWhole) m_frame.FindAllBounds(bounds);
}

void RenderSystem::FindCovers(const UiScene* a_scene, Painter& a_painter, const Painter::Box& a_limit) {
    // A few are enough: a screen's background, a panel, a map; the check per entry stays short.
    constexpr size_t kMaxCovers = 6;
    m_covers.clear();
    if (!m_bCoveredSkips) return;
    const std::vector<DrawnFrame::Entry>& list = m_frame.next();
    for (size_t i = 0; i < list.size(); ++i) {
        const DrawnFrame::Entry& e = list[i];
        if (e.item < 0 || e.hidden || e.inkBounds.empty() || !e.inkBounds.Intersects(a_limit)) continue;
        const UiDrawItem& item = a_scene->items()[e.item];
        if (item.clip >= 0 || !Painter::Paints(item) || !a_painter.FillsRect(item)) continue;
        const Graphic& g = *item.graphic;
        const Affine2& m = item.localToWorld;
        // Only unrotated and at full opacity is every pixel of the rectangle its own.
        if (m.b != 0 || m.c != 0 || g.color().a * g.tint().a * item.alpha != 1) continue;
        // Whole pixels inside the rectangle, one more in on each side against filtering at its edges.
        const Painter::Box& ink = e.inkBounds;
        const DrawnFrame::Box box{
            static_cast<int>(std::ceil(ink.x0)) + 1, static_cast<int>(std::ceil(ink.y0)) + 1,
            static_cast<int>(std::floor(ink.x1)) - 1, static_cast<int>(std::floor(ink.y1)) - 1};
        if (box.empty()) continue;
        m_covers.push_back({i, box});
    }
    std::stable_sort(m_covers.begin(), m_covers.end(),
                     [](const Cover& a, const Cover& b) { return a.box.area() > b.box.area(); });
    if (m_covers.size() > kMaxCovers) m_covers.resize(kMaxCovers);
}

bool RenderSystem::Covered(size_t a_nEntry, const DrawnFrame::Box& a_pixels) const {
    for (const Cover& c : m_covers)
        if (a_nEntry < c.entry && Inside(a_pixels, c.box)) return true;
    return false;
}

void RenderSystem::DrawFrame(cairo_t* a_cr, Painter& a_painter, const UiScene* a_scene,
                             const FrameKey& a_key) {
    Color background = a_key.background;
    if (!a_key.camera) background = Color::Black();
    background.a = 1;  // the screen itself is opaque
    const Painter::Box screen{0, 0, static_cast<double>(a_key.width), static_cast<double>(a_key.height)};
    if (m_bWhole) {
        // Cut texts not drawn in a whole frame are dropped after it.
        m_texts->BeginFrame();
        DrawEntries(a_cr, a_painter, a_scene, a_key, screen, 0, SIZE_MAX, background);
    } else if (!m_damage.empty()) {
        const std::vector<DrawnFrame::Box>& redrawn = m_frame.redrawn();
        // Entries new below a few on top: drawn alone over the kept frame, then everything again where those
        // show, the clear putting down every pixel there anew.
        cairo_save(a_cr);
        const Painter::Box limit = ClipTo(a_cr, redrawn.empty() ? m_damage : m_frame.onTopBoxes());
        a_painter.SetLimit(limit);
        DrawEntries(a_cr, a_painter, a_scene, a_key, limit, m_frame.onTopFrom(), m_frame.onTopTo(),
                    background);
        cairo_restore(a_cr);
        if (!redrawn.empty()) {
            const Painter::Box again = ClipTo(a_cr, redrawn);
            a_painter.SetLimit(again);
            DrawEntries(a_cr, a_painter, a_scene, a_key, again, 0, SIZE_MAX, background);
        }
    }
    if (m_bWhole) DrawComposition(a_painter);
    m_nItemsDrawn = a_painter.itemsDrawn();
    if (m_bWhole) m_texts->EndFrame();
}

void RenderSystem::DrawEntries(cairo_t* a_cr, Painter& a_painter, const UiScene* a_scene,
                               const FrameKey& a_key, const Painter::Box& a_limit, size_t a_nFirst,
                               size_t a_nEnd, Color a_background) {
    const Painter::Box& limit = a_limit;
    const Color background = a_background;
    const size_t first = a_nFirst;
    const std::vector<DrawnFrame::Entry>& list = m_frame.next();
    // What a graphic covers with opaque pixels shows nothing of what lies below it: the clear and the
    // entries before the largest cover are drawn only around its box, and an entry wholly inside a later
    // cover not at all (a map over most of the screen, or a screen's own opaque background, would
    // otherwise put down every pixel under it once or twice more each frame).
    FindCovers(a_scene, a_painter, limit);
    const DrawnFrame::Box screen{0, 0, a_key.width, a_key.height};
    // The clear goes around the largest cover; the entries below a cover around the largest one that has
    // any: a screen's own background is the largest and has nothing under it but the clear, while the map
    // on it has the background's fill under most of the screen.
    // Entries only added on top are drawn over the kept frame, which holds what lies below them: no
    // clear, and nothing before them.
    const size_t end = std::min(a_nEnd, list.size());
    size_t shownFirst = list.size();
    for (size_t i = first; i < end && shownFirst == list.size(); ++i)
        if (!list[i].hidden && !list[i].inkBounds.empty() && list[i].inkBounds.Intersects(limit))
            shownFirst = i;
    const Cover* around = m_covers.empty() || first > 0 ? nullptr : &m_covers.front();
    for (const Cover& c : m_covers)
        if (c.entry > shownFirst) {
            around = &c;
            break;
        }
    if (first == 0 && !m_covers.empty()) {
        cairo_save(a_cr);
        ClipAround(a_cr, screen, m_covers.front().box);
        Clear(a_cr, background, *m_surfaces);
        cairo_restore(a_cr);
    } else if (first == 0) {
        Clear(a_cr, background, *m_surfaces);
    }
    const size_t covering = around ? around->entry : list.size();
    if (covering < end) {
        cairo_save(a_cr);
        ClipAround(a_cr, screen, around->box);
    }
    // What can show was found with the ink bounds: whether an item lies below a capture view is asked
    // only of those.
    for (size_t i = first; i < end; ++i) {
        const DrawnFrame::Entry& e = list[i];
        if (i == covering) cairo_restore(a_cr);
        if (e.hidden || e.inkBounds.empty() || !e.inkBounds.Intersects(limit)) continue;
        if (Covered(i, e.pixelBounds)) continue;
        if (e.item < 0) {
            a_painter.DrawSpriteRenderer(*static_cast<const SpriteRenderer*>(e.what));
            continue;
        }
        const UiDrawItem& item = a_scene->items()[e.item];
        if (a_painter.Paints(item)) a_painter.Put(*a_scene, item);
    }
}

void RenderSystem::EndFrame(const UiScene* a_scene) {
    m_surfaces->Sweep();
    m_frame.Commit(a_scene);
    m_lastViews = m_views;
    m_lastCaptureCameras = m_captureCameras;
    m_bComposedLast = !m_strComposition.empty();

    // Read after drawing: settling rectangles while drawing must not count as a change for the next frame.
    m_drawn = CurrentKey();
    m_bEverDrawn = true;
    ++m_nFramesDrawn;
}

void RenderSystem::DrawComposition(Painter& a_painter) {
    if (m_strComposition.empty()) return;
    EventSystem* es = EventSystem::current();
    Object* selected = es ? es->currentSelectedGameObject() : nullptr;
    if (!selected) return;
    Text* text = nullptr;
    int caret = -1;
    if (auto* field = selected->GetComponent<InputField>(); field && field->isFocused()) {
        text = field->textComponent();
        caret = field->caretPosition();
    } else if (auto* native = selected->GetComponent<NativeKeyboardField>(); native && native->isEditing()) {
        text = native->textComponent();
    }
    if (!text || !text->isActiveAndEnabled() || UnderAView(text->object())) return;
    const int byte = caret < 0 ? static_cast<int>(text->text().size()) : ByteOfChar(text->text(), caret);
    a_painter.DrawComposition(text->rectTransform().LocalToWorld(), *text, byte, m_strComposition,
                              text->color() * text->tint());
}

bool RenderSystem::RenderView(const RectTransform& a_view, RenderTexture& a_target, Color a_background) {
    UiSystem* ui = UiSystem::Current();
    if (!ui) return false;
    const UiScene& scene = ui->scene();
    const Rect r = a_view.rect();
    const Affine2 world = a_view.LocalToWorld();
    if (std::fabs(world.a * world.d - world.b * world.c) < 1e-12f) {
        Log::Error("capture view " + a_view.object().name() + " has a collapsed transform");
        return false;
    }
    cairo_matrix_t base = FlipFor(a_target.height());
    cairo_matrix_t shift;
    cairo_matrix_init_translate(&shift, -r.x, -r.y);
    const cairo_matrix_t toView = Painter::ToCairo(world.Inverse());
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &toView, &shift);
    cairo_matrix_multiply(&base, &m, &base);

    cairo_t* cr = cairo_create(a_target.surface());
    Clear(cr, a_background, *m_surfaces);
    Painter painter(*m_surfaces, *m_texts);
    painter.Begin(cr, base);
    // Only the view's own items are looked at, not every item of the screen around it.
    const auto [first, last] = scene.ItemsBelow(a_view.object());
    for (const UiSortCanvas& sc : scene.canvases()) {
        for (auto it = std::lower_bound(sc.items.begin(), sc.items.end(), first);
             it != sc.items.end() && *it < last; ++it) {
            const UiDrawItem& item = scene.items()[*it];
            if (painter.Shows(scene, item)) painter.Put(scene, item);
        }
    }
    m_nItemsDrawn = painter.itemsDrawn();
    cairo_destroy(cr);
    cairo_surface_flush(a_target.surface());
    return true;
}

}  // namespace vesko::engine
