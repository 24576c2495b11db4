#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/render/Painter.h"
#include "platform/engine/ui/UiScene.h"

namespace vesko::engine {

// What one screen frame put down, entry by entry in drawing order, so that the next frame can tell which
// entries changed and paint again only the pixels those touched then and touch now, over the rest of the
// frame it kept. An entry is a graphic with everything its pixels follow from (its draw stamp, where it is,
// its rectangle, its clips and their shapes, its group alpha) or a renderer with its place.
class DrawnFrame {
public:
    // Whole pixels of the screen, from its top-left corner.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        int64_t area() const { return empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
        // The smallest box holding both (an empty one adds nothing), and the part they share.
        Box Union(const Box& a_o) const;
        Box Intersection(const Box& a_o) const;
        bool Intersects(const Box& a_o) const {
            return x0 < a_o.x1 && a_o.x0 < x1 && y0 < a_o.y1 && a_o.y0 < y1;
        }
    };
    struct Entry {
        const void* what = nullptr;  // the graphic or the renderer
        uint64_t stamp = 0;
        Affine2 matrix;
        Rect rect;
        float alpha = 1;
        int clip = -1;
        bool drawn = true;
        int item = -1;  // in the scene's items; -1 for a renderer
        // Known once Damage or FindAllBounds ran: the ink bounds (the target pixels it may touch), the whole
        // pixels around them, and whether it lies below a capture view (asked only when it can touch any).
        Painter::Box inkBounds;
        Box pixelBounds;
        bool hidden = false;
        bool bounded = false;  // the three above are known
    };
    // Fills in the ink bounds, the pixel bounds and whether it is hidden.
    using BoundsOf = std::function<void(Entry&)>;
    using HiddenOf = std::function<bool(const Entry&)>;
    // For an entry that differs from the last frame's only by its draw stamp: the pixels of the part of it
    // that changed since, when its graphic bounded every change by a rectangle (false otherwise).
    using ChangedPartOf = std::function<bool(const Entry& a_was, const Entry& a_is, Box& a_part)>;

    // The list of the frame being drawn, filled by the caller in drawing order.
    std::vector<Entry>& next() { return m_next; }
    // The boxes to paint again, the pixel bounds of every entry that differs from the last frame's (as it
    // was and as it is); entries alike keep the bounds they had, and are asked again only whether they are
    // hidden (a change of the tree may have moved them below a capture view). False when the lists do not
    // line up closely enough for that to pay, or there is no last frame: then everything is drawn, after
    // FindAllBounds. Entries only added on top are drawn over the kept frame even past half the screen
    // (onTopFrom). An entry whose graphic tells the part that changed has only that part drawn again.
    bool Damage(const UiScene* a_scene, const BoundsOf& a_bounds, const HiddenOf& a_hidden, Box a_screen,
                std::vector<Box>& a_out, const ChangedPartOf& a_part = {});
    // The bounds of every entry a Damage that returned false did not find already.
    void FindAllBounds(const BoundsOf& a_bounds);
    // The list made becomes the last, with the clips it refers to.
    void Commit(const UiScene* a_scene);
    void Forget() { m_bLast = false; }
    // Entries told apart by the last Damage (as far as it counted).
    size_t differing() const { return m_nDiffering; }
    // When the last Damage found the last frame's list whole at the start of this one and only entries
    // added after it (a popup with its dim put on top), the first of those: the kept frame already holds
    // every pixel below them, so only they are drawn, over it, whatever part of the screen they cover.
    // Zero otherwise.
    size_t onTopFrom() const { return m_nOnTopFrom; }
    // The end of those entries: the list's end, or, when they were put below a few entries on top that
    // stay in their order (a popup opening under a toast), the first of those. Then the new entries are
    // drawn over the kept frame in the boxes of onTopBoxes(), and the whole list again in those of redrawn(),
    // where the entries above them show, then or now.
    size_t onTopTo() const { return m_nOnTopTo; }
    const std::vector<Box>& onTopBoxes() const { return m_onTop; }
    const std::vector<Box>& redrawn() const { return m_redrawn; }

    // A frame is drawn whole past this many differing entries (a page of cards added is a few hundred), or
    // when the boxes to draw again cover more than half the screen; past the number of boxes they are
    // joined into one.
    static constexpr size_t kMaxDiffering = 2000;
    static constexpr size_t kMaxBoxes = 8;
    // Entries put below at most this many others are drawn over the kept frame.
    static constexpr size_t kMaxKeptAbove = 8;

private:
    struct Clip {
        UiClip clip;
        uint64_t shapeStamp = 0;
    };
    bool Alike(const Entry& a_old, const Entry& a_new);
    // Alike but for the draw stamp.
    bool AlikeButStamp(const Entry& a_old, const Entry& a_new);
    // Takes the last frame's bounds for an entry alike; false when it is hidden now and was not, or the other
    // way round.
    bool Keep(size_t a_nOld, size_t a_nNew, const HiddenOf& a_hidden);
    bool ClipsAlike(int a_nOld, int a_nNew);
    void TakeClips(const UiScene* a_scene);
    // Drawing the boxes again is cheaper than drawing the whole screen.
    static bool Pays(const std::vector<Box>& a_boxes, const Box& a_screen);

    std::vector<Entry> m_last, m_next;
    std::vector<Clip> m_lastClips, m_nextClips;
    std::vector<int> m_clipPair;  // per clip of this frame: the last frame's clip it was compared with
    std::vector<char> m_clipAlike;
    size_t m_nDiffering = 0;
    size_t m_nOnTopFrom = 0;
    size_t m_nOnTopTo = SIZE_MAX;
    std::vector<Box> m_onTop, m_redrawn;
    bool m_bClipsTaken = false;
    bool m_bLast = false;
};

}  // namespace vesko::engine
