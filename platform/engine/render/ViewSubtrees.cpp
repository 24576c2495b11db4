/*
 * Gives each draw item a 64-bit mask of the views at or above its object, so that most questions
 * become a bit test. Update must run before the questions of a frame, since they index its stored
 * copies of the list and the views. It returns early when nothing it depends on has changed.
 */
#include "platform/engine/render/ViewSubtrees.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/UiScene.h"

namespace vesko::engine {

// A view listed twice sets both its bits. Index 2 gives the value 4, while indices 63 and 70 both
// give bit 63.
uint64_t ViewSubtrees::BitOf(const Object* a_object) const {
    uint64_t bits = 0;
    for (size_t i = 0; i < m_views.size(); ++i)
        if (m_views[i] == a_object) bits |= uint64_t{1} << std::min(i, kBits - 1);
    return bits;
}

void ViewSubtrees::Update(const UiScene& a_scene, const std::vector<const Object*>& a_views,
                          uint64_t a_nStructure) {
    const std::vector<UiDrawItem>& items = a_scene.items();
    bool same =
        m_bMade && m_nStructure == a_nStructure && m_views == a_views && m_graphics.size() == items.size();
    // Masks are stored by position, so a mere reordering of the same graphics also forces a new
    // pass.
    for (size_t i = 0; same && i < items.size(); ++i) same = m_graphics[i] == items[i].graphic;
    if (same) return;
    m_bMade = true;
    m_nStructure = a_nStructure;
    m_views = a_views;
    m_graphics.resize(items.size());
    m_masks.assign(items.size(), 0);
    ++m_nPasses;
    for (size_t i = 0; i < items.size(); ++i) m_graphics[i] = items[i].graphic;
    if (m_views.empty()) return;
    // An object's bits are its own and its parent's; each object is climbed through once.
    std::unordered_map<const Object*, uint64_t> known;
    known.reserve(items.size() * 2);
    std::vector<const Object*> chain;
    for (size_t i = 0; i < items.size(); ++i) {
        chain.clear();
        uint64_t bits = 0;
        // The climb stops at the first ancestor with known bits, or past the root with none.
        for (const Object* o = &items[i].graphic->object(); o; o = o->parent()) {
            if (auto it = known.find(o); it != known.end()) {
                bits = it->second;
                break;
            }
            chain.push_back(o);
        }
        // Goes from the topmost new object down, so each adds its own bit to its parent's: under
        // view 0, a child that is view 1 gets 3.
        for (size_t c = chain.size(); c-- > 0;) {
            bits |= BitOf(chain[c]);
            known.emplace(chain[c], bits);
        }
        m_masks[i] = bits;
    }
}

bool ViewSubtrees::UnderView(size_t a_nItem, size_t a_nView) const {
    if (a_nItem >= m_masks.size() || a_nView >= m_views.size()) return false;
    const uint64_t bit = uint64_t{1} << std::min(a_nView, kBits - 1);
    if (!(m_masks[a_nItem] & bit)) return false;
    // Views past the last bit share it.
    return a_nView < kBits - 1 || m_graphics[a_nItem]->object().IsChildOf(m_views[a_nView]);
}

}  // namespace vesko::engine
