#pragma once

#include <cairo.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {

class Image;
class RawImage;
class SpriteRenderer;
class SpriteSurfaces;
class Text;
class TextLayout;
class UiScene;
struct UiDrawItem;

// Texts cut to their rectangle's height with an ellipsis, made from the layout the text measures with and
// kept while the text shows the same layout; entries not drawn in a screen frame are dropped after it.
class TextCutCache {
public:
    const TextLayout* Cut(const Text* a_text, const std::shared_ptr<const TextLayout>& a_base,
                          float a_fMaxHeight);
    void BeginFrame();
    void EndFrame();
    // A text that changed: its cut is made again if it is still needed.
    void Forget(const Text* a_text) { m_entries.erase(a_text); }
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::shared_ptr<const TextLayout> base;
        float maxHeight = 0;
        std::shared_ptr<const TextLayout> cut;
        bool used = false;
    };
    std::unordered_map<const Text*, Entry> m_entries;
};

// Draws graphics and sprite renderers into a Cairo context. The base matrix maps world coordinates (y up) to
// the target's pixels; every graphic is drawn in its own rectangle's space on top of it. Masks clip to their
// rectangles; a mask whose image has a sprite that is not one opaque colour (or that it fills or fits by
// aspect) also clips to what that image draws, by its alpha. Nested masks multiply. An item that can put
// nothing inside its clips' rectangles and the target (a row scrolled out of its viewport, a screen pushed
// off the side) is left before any Cairo work, its text not laid out.
class Painter {
public:
    // An axis-aligned box in the target's pixels.
    struct Box {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Intersects(const Box& a_o) const {
            return x0 < a_o.x1 && a_o.x0 < x1 && y0 < a_o.y1 && a_o.y0 < y1;
        }
        bool empty() const { return !(x0 < x1 && y0 < y1); }
        Box Intersection(const Box& a_o) const;
    };

    Painter(SpriteSurfaces& a_surfaces, TextCutCache& a_texts) : m_surfaces(a_surfaces), m_texts(a_texts) {}
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The mask shapes drawn so far belong to the previous target and base.
    void Begin(cairo_t* a_cr, const cairo_matrix_t& a_base);
    void DrawItem(const UiScene& a_scene, const UiDrawItem& a_item) {
        if (Shows(a_scene, a_item)) Put(a_scene, a_item);
    }
    // False when the item puts nothing down: hidden, transparent, or outside its clips and the target.
    bool Shows(const UiScene& a_scene, const UiDrawItem& a_item);
    // The part of that which does not look at the item's place: shown, transparent, collapsed.
    static bool Paints(const UiDrawItem& a_item);
    // Whether the item's own drawing puts an opaque colour on every pixel of its rectangle when its colour
    // is opaque: a painted graphic that says so, or an image drawn as one fill (no picture, or a picture of
    // one opaque colour) over its whole rectangle. Its clips, place and alpha are not looked at.
    bool FillsRect(const UiDrawItem& a_item);
    // Draws an item Shows let through.
    void Put(const UiScene& a_scene, const UiDrawItem& a_item);
    // The ink bounds of an item or a renderer: the box of target pixels it may touch, inside its clips and
    // the target, whatever its colour; empty when it can touch none.
    Box InkBounds(const UiScene& a_scene, const UiDrawItem& a_item);
    Box InkBounds(const SpriteRenderer& a_renderer) const;
    // An item about to be drawn: a picture it shows that has no surface yet is made soon, with the copy it
    // is drawn from when much smaller than its pixels, while the items before it are drawn.
    void Foresee(const UiDrawItem& a_item);
    // From now on only what intersects the box is drawn (the caller clips to it); the whole target at Begin.
    void SetLimit(const Box& a_limit) { m_limit = a_limit; }
    void DrawSpriteRenderer(const SpriteRenderer& a_renderer);
    // Items drawn since Begin; the ones left out as hidden do not count.
    size_t itemsDrawn() const { return m_nItemsDrawn; }
    // The text being composed by an input method, underlined, at a point of a text's layout.
    void DrawComposition(const Affine2& a_localToWorld, const Text& a_text, int a_nCaretByte,
                         const std::string& a_composition, Color a_color);

    // Off: turned pictures are filled span by span as Cairo does, for comparing the drawing through a
    // mask bounded to the picture's box with it.
    static void SetBoundedMasks(bool a_b) { s_bBoundedMasks = a_b; }
    static bool BoundedMasks() { return s_bBoundedMasks; }
    // Off: opaque pictures are blended as any other, for comparing the copies Cairo makes of them with it.
    static void SetOpaqueViews(bool a_b) { s_bOpaqueViews = a_b; }
    static bool OpaqueViews() { return s_bOpaqueViews; }
    // Keeps with a surface just made, on any thread before it is drawn, whether every pixel of it is opaque,
    // so that the frame drawing it first need not look at its pixels again.
    static void NoteOpacity(cairo_surface_t* a_surface, bool a_bOpaque);
    // How often a surface's pixels were looked at for their opacity while drawing (for tests).
    static int OpacityScans();

    static cairo_matrix_t ToCairo(const Affine2& a_m) { return {a_m.a, a_m.b, a_m.c, a_m.d, a_m.tx, a_m.ty}; }

private:
    // A mask's shape as alpha in the target's pixels, drawn on first use while this painter draws, and the
    // box of what it and the clips around it let through, with the target, found on first use.
    struct Shape {
        bool made = false;
        cairo_surface_t* alpha = nullptr;  // none: the rectangle is the whole shape
        int x = 0, y = 0;                  // where the surface's corner is on the target
        bool boxed = false;
        Box box;
    };
    void UseScene(const UiScene& a_scene);
    // False when the item can put nothing where its clips and the target let it through.
    bool CanShow(const UiScene& a_scene, const UiDrawItem& a_item);
    const Box& ClipBox(const UiScene& a_scene, int a_nClip);
    // Clips to the rectangles of the clip and the ones around it, and lists in m_shaped the clips whose
    // shapes still have to be applied.
    void ApplyClips(const UiScene& a_scene, int a_nClip);
    const Shape& ShapeOf(const UiScene& a_scene, int a_nClip);
    bool NeedsShape(const Image& a_image);
    void FreeShapes();
    // Makes the reduced copies of the scene's pictures this painter will draw and has none of yet.
    void ReduceAhead(const UiScene& a_scene);
    void DrawImage(const Image& a_image, Rect a_rect, Color a_color);
    void DrawRawImage(const RawImage& a_image, Rect a_rect, Color a_color);
    void DrawText(const Text& a_text, Rect a_rect, Color a_color);
    void FillRect(Rect a_rect, Color a_color);
    void FillPath(Color a_color);

    SpriteSurfaces& m_surfaces;
    TextCutCache& m_texts;
    cairo_t* m_cr = nullptr;
    cairo_matrix_t m_base{};
    const UiScene* m_shapeScene = nullptr;
    const UiScene* m_aheadScene = nullptr;  // whose reductions were made ahead since Begin
    const UiScene* m_putScene = nullptr;    // of the item being put
    std::vector<Shape> m_shapes;            // by clip index
    std::vector<int> m_shaped;
    Box m_target;
    Box m_limit;
    size_t m_nItemsDrawn = 0;
    static bool s_bBoundedMasks;
    static bool s_bOpaqueViews;
};

}  // namespace vesko::engine
