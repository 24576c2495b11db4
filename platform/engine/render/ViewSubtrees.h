#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesko::engine {

class Graphic;
class Object;
class UiScene;

// Which items of the interface's draw list lie below which capture views. Worked out in one pass over the
// list, each object's ancestors climbed once, and kept while the tree's structure, the views and the list's
// graphics stay the same, so the screen and the captures need no parent walk per item and view each frame.
class ViewSubtrees {
public:
    // The answers below are for this scene, these views and this structure count of the engine.
    void Update(const UiScene& a_scene, const std::vector<const Object*>& a_views, uint64_t a_nStructure);
    // The item lies below one of the views (or is one's own graphic).
    bool UnderAny(size_t a_nItem) const { return a_nItem < m_masks.size() && m_masks[a_nItem] != 0; }
    // The item lies below the view of that index in the list given to Update.
    bool UnderView(size_t a_nItem, size_t a_nView) const;
    // Passes over the list so far (for tests that it is not worked out every frame).
    uint64_t passes() const { return m_nPasses; }

private:
    // Bit i for view i; the last bit stands for every view from it on, which are then told apart per item.
    static constexpr size_t kBits = 64;
    uint64_t BitOf(const Object* a_object) const;

    std::vector<const Object*> m_views;
    std::vector<const Graphic*> m_graphics;
    std::vector<uint64_t> m_masks;  // per item
    uint64_t m_nStructure = 0;
    uint64_t m_nPasses = 0;
    bool m_bMade = false;
};

}  // namespace vesko::engine
