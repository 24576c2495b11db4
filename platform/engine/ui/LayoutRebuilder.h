#pragma once

#include <vector>

#include "platform/engine/Ref.h"

namespace vesko::engine {

class RectTransform;

// Runs the automatic layout. Changes mark a rectangle and the layout groups above it as stale and queue the
// topmost of them (the layout root); the layout pass of the frame then rebuilds each queued root once: widths
// first (self controllers, then groups, top down), then heights. Only stale parts are visited again: a group
// reads its children's cached sizes and descends only into children that are stale or were resized.
class LayoutRebuilder {
public:
    // a_nAxes: 1 widths, 2 heights, 3 both (what changed decides which sizes must be asked again).
    static void MarkLayoutForRebuild(RectTransform& a_rect, int a_nAxes = 3);
    // During a rebuild: the rectangle's sizes along the axis must be asked again (its width changed).
    static void MarkInputsDirty(RectTransform& a_rect, int a_axis);
    // Lays the subtree out now, stale or not.
    static void ForceRebuildLayoutImmediate(RectTransform& a_rect);
    static bool IsRebuilding();
    // Brings the cached sizes of the rectangle up to date along the axis.
    static void EnsureInputs(RectTransform& a_rect, int a_axis);

    // The layout pass of a frame.
    void RebuildQueued();
    size_t queuedCount() const { return m_queue.size(); }
    bool rebuilding() const { return m_nRebuilding > 0; }

private:
    void Queue(RectTransform& a_root);
    static void Rebuild(RectTransform& a_root);
    static void SetAxis(RectTransform& a_rect, int a_axis);

    std::vector<Ref<RectTransform>> m_queue;
    int m_nRebuilding = 0;
};

}  // namespace vesko::engine
