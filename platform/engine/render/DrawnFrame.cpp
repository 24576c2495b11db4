#include "platform/engine/render/DrawnFrame.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/engine/ui/Graphic.h"

namespace vesko::engine {

namespace {

bool Same(const Affine2& a_x, const Affine2& a_y) {
    return a_x.a == a_y.a && a_x.b == a_y.b && a_x.c == a_y.c && a_x.d == a_y.d && a_x.tx == a_y.tx &&
           a_x.ty == a_y.ty;
}

bool Same(const Rect& a_x, const Rect& a_y) {
    return a_x.x == a_y.x && a_x.y == a_y.y && a_x.width == a_y.width && a_x.height == a_y.height;
}

// Indices into the lists of the heaviest run whose values strictly rise: the entries alike whose order is
// kept, the ones that cover most of the screen preferred, so that what is drawn again is small. Values are
// below a_nBound.
std::vector<size_t> HeaviestRising(const std::vector<size_t>& a_values, const std::vector<int64_t>& a_weights,
                                   size_t a_nBound) {
    // A tree over the values of the best run ending below a value, and the item that ends it.
    std::vector<std::pair<int64_t, size_t>> tree(a_nBound + 1, {0, SIZE_MAX});
    std::vector<size_t> before(a_values.size(), SIZE_MAX);
    std::pair<int64_t, size_t> best{0, SIZE_MAX};
    for (size_t i = 0; i < a_values.size(); ++i) {
        std::pair<int64_t, size_t> under{0, SIZE_MAX};
        for (size_t k = a_values[i]; k > 0; k -= k & (~k + 1)) under = std::max(under, tree[k]);
        before[i] = under.second;
        const std::pair<int64_t, size_t> run{under.first + a_weights[i], i};
        for (size_t k = a_values[i] + 1; k <= a_nBound; k += k & (~k + 1)) tree[k] = std::max(tree[k], run);
        best = std::max(best, run);
    }
    std::vector<size_t> run;
    for (size_t i = best.second; i != SIZE_MAX; i = before[i]) run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

DrawnFrame::Box DrawnFrame::Box::Joined(const Box& a_o) const {
    if (empty()) return a_o;
    if (a_o.empty()) return *this;
    return {std::min(x0, a_o.x0), std::min(y0, a_o.y0), std::max(x1, a_o.x1), std::max(y1, a_o.y1)};
}

bool DrawnFrame::ClipsAlike(int a_nOld, int a_nNew) {
    if (a_nOld < 0 || a_nNew < 0) return a_nOld == a_nNew;
    if (static_cast<size_t>(a_nOld) >= m_lastClips.size() ||
        static_cast<size_t>(a_nNew) >= m_nextClips.size())
        return false;
    const size_t n = static_cast<size_t>(a_nNew);
    if (m_clipPair[n] == a_nOld) return m_clipAlike[n] != 0;
    const Clip& was = m_lastClips[static_cast<size_t>(a_nOld)];
    const Clip& is = m_nextClips[n];
    // Parents come before their children in the list, so this ends.
    const bool alike = Same(was.clip.worldToLocal, is.clip.worldToLocal) &&
                       Same(was.clip.rect, is.clip.rect) && was.clip.shape == is.clip.shape &&
                       was.shapeStamp == is.shapeStamp && ClipsAlike(was.clip.parent, is.clip.parent);
    m_clipPair[n] = a_nOld;
    m_clipAlike[n] = alike ? 1 : 0;
    return alike;
}

bool DrawnFrame::Alike(const Entry& a_old, const Entry& a_new) {
    return a_old.what == a_new.what && a_old.stamp == a_new.stamp && Same(a_old.matrix, a_new.matrix) &&
           Same(a_old.rect, a_new.rect) && a_old.alpha == a_new.alpha && a_old.drawn == a_new.drawn &&
           ClipsAlike(a_old.clip, a_new.clip);
}

void DrawnFrame::TakeClips(const UiScene* a_scene) {
    m_nextClips.clear();
    if (a_scene)
        for (const UiClip& c : a_scene->clips())
            m_nextClips.push_back({c, c.shape ? c.shape->drawStamp() : 0});
    m_clipPair.assign(m_nextClips.size(), -2);
    m_clipAlike.assign(m_nextClips.size(), 0);
    m_bClipsTaken = true;
}

bool DrawnFrame::Keep(size_t a_nOld, size_t a_nNew, const HiddenOf& a_hidden) {
    const Entry& was = m_last[a_nOld];
    Entry& is = m_next[a_nNew];
    is.ink = was.ink;
    is.reach = was.reach;
    is.hidden = !was.ink.empty() && a_hidden(is);
    return is.hidden == was.hidden;
}

bool DrawnFrame::Damage(const UiScene* a_scene, const ReachOf& a_reach, const HiddenOf& a_hidden,
                        Box a_screen, std::vector<Box>& a_out) {
    a_out.clear();
    TakeClips(a_scene);
    if (!m_bLast) return false;
    const size_t m = m_last.size(), n = m_next.size();
    m_nDiffering = 0;
    size_t p = 0;
    while (p < m && p < n && Alike(m_last[p], m_next[p]) && Keep(p, p, a_hidden)) ++p;
    size_t s = 0;
    while (s < m - p && s < n - p && Alike(m_last[m - 1 - s], m_next[n - 1 - s]) &&
           Keep(m - 1 - s, n - 1 - s, a_hidden))
        ++s;
    size_t differing = 0;
    // What lies below a capture view put nothing on the screen, then or now.
    auto add = [&](const Entry& a_e) {
        if (a_e.hidden) return;
        Box a_box = a_e.reach;
        a_box = {std::max(a_box.x0, a_screen.x0), std::max(a_box.y0, a_screen.y0),
                 std::min(a_box.x1, a_screen.x1), std::min(a_box.y1, a_screen.y1)};
        if (a_box.empty()) return;
        for (Box& b : a_out)
            if (b.Meets(a_box)) {
                b = b.Joined(a_box);
                return;
            }
        a_out.push_back(a_box);
        if (a_out.size() > kMaxBoxes) {
            Box all;
            for (const Box& b : a_out) all = all.Joined(b);
            a_out.assign(1, all);
        }
    };
    if (m - s - p == n - s - p) {
        // The same number of entries between: told apart pair by pair (a changed colour here, a moved
        // spinner there).
        for (size_t i = p; i < n - s && differing <= kMaxDiffering; ++i) {
            if (Alike(m_last[i], m_next[i]) && Keep(i, i, a_hidden)) continue;
            ++differing;
            add(m_last[i]);
            a_reach(m_next[i]);
            add(m_next[i]);
        }
        m_nDiffering = differing;
        if (differing <= kMaxDiffering && Pays(a_out, a_screen)) return true;
        a_out.clear();
    }
    // Entries came, went or moved (or pairs differ over much of the screen): the ones alike are matched by
    // what they draw, and of those the run in the same order as before that covers the most keeps its pixels;
    // every other entry, then and now, is drawn again.
    std::unordered_map<const void*, size_t> before;
    before.reserve(m - s - p);
    for (size_t i = p; i < m - s; ++i) before[m_last[i].what] = i;
    std::vector<size_t> fromNew, fromOld, places;
    std::vector<int64_t> weights;
    for (size_t j = p; j < n - s; ++j)
        if (auto it = before.find(m_next[j].what);
            it != before.end() && Alike(m_last[it->second], m_next[j])) {
            fromNew.push_back(j);
            fromOld.push_back(it->second);
            places.push_back(it->second - p);
            weights.push_back(m_last[it->second].reach.area() + 1);
        }
    std::vector<char> keptOld(m, 0), keptNew(n, 0);
    for (size_t k : HeaviestRising(places, weights, m - s - p)) {
        if (!Keep(fromOld[k], fromNew[k], a_hidden)) continue;
        keptOld[fromOld[k]] = 1;
        keptNew[fromNew[k]] = 1;
    }
    differing = 0;
    for (size_t i = p; i < m - s; ++i)
        if (!keptOld[i]) {
            ++differing;
            add(m_last[i]);
        }
    for (size_t j = p; j < n - s && differing <= kMaxDiffering; ++j)
        if (!keptNew[j]) {
            ++differing;
            a_reach(m_next[j]);
            add(m_next[j]);
        }
    m_nDiffering = differing;
    if (differing > kMaxDiffering) return false;
    return Pays(a_out, a_screen);
}

bool DrawnFrame::Pays(const std::vector<Box>& a_boxes, const Box& a_screen) {
    int64_t area = 0;
    for (const Box& b : a_boxes) area += b.area();
    return area * 2 <= a_screen.area();
}

void DrawnFrame::ReachAll(const ReachOf& a_reach) {
    for (Entry& e : m_next) a_reach(e);
}

void DrawnFrame::Commit(const UiScene* a_scene) {
    if (!m_bClipsTaken) TakeClips(a_scene);
    m_last.swap(m_next);
    m_next.clear();
    m_lastClips.swap(m_nextClips);
    m_nextClips.clear();
    m_bClipsTaken = false;
    m_bLast = true;
}

}  // namespace vesko::engine
