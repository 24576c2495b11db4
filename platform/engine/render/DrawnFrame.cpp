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

// The maximum-weight strictly increasing subsequence of the values, as indices into the lists: of the entries
// alike, the ones whose order is kept, those that cover most of the screen preferred, so that what is drawn
// again is small. Values are below a_nBound. A Fenwick (binary indexed) tree over the values answers, for
// each value, the heaviest subsequence ending below it (a prefix maximum) and the index that ends it, so the
// whole takes O(n log n).
std::vector<size_t> HeaviestIncreasingSubsequence(const std::vector<size_t>& a_values,
                                                  const std::vector<int64_t>& a_weights, size_t a_nBound) {
    std::vector<std::pair<int64_t, size_t>> tree(a_nBound + 1, {0, SIZE_MAX});
    std::vector<size_t> previous(a_values.size(), SIZE_MAX);
    std::pair<int64_t, size_t> best{0, SIZE_MAX};
    for (size_t i = 0; i < a_values.size(); ++i) {
        // The heaviest subsequence ending below this value (a prefix-maximum query) ...
        std::pair<int64_t, size_t> below{0, SIZE_MAX};
        for (size_t k = a_values[i]; k > 0; k -= k & (~k + 1)) below = std::max(below, tree[k]);
        previous[i] = below.second;
        // ... extended by this one, recorded for the values above it (a point update).
        const std::pair<int64_t, size_t> ending{below.first + a_weights[i], i};
        for (size_t k = a_values[i] + 1; k <= a_nBound; k += k & (~k + 1))
            tree[k] = std::max(tree[k], ending);
        best = std::max(best, ending);
    }
    std::vector<size_t> subsequence;
    for (size_t i = best.second; i != SIZE_MAX; i = previous[i]) subsequence.push_back(i);
    std::reverse(subsequence.begin(), subsequence.end());
    return subsequence;
}

}  // namespace

DrawnFrame::Box DrawnFrame::Box::Union(const Box& a_o) const {
    if (empty()) return a_o;
    if (a_o.empty()) return *this;
    return {std::min(x0, a_o.x0), std::min(y0, a_o.y0), std::max(x1, a_o.x1), std::max(y1, a_o.y1)};
}

DrawnFrame::Box DrawnFrame::Box::Intersection(const Box& a_o) const {
    return {std::max(x0, a_o.x0), std::max(y0, a_o.y0), std::min(x1, a_o.x1), std::min(y1, a_o.y1)};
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
    return a_old.stamp == a_new.stamp && AlikeButStamp(a_old, a_new);
}

bool DrawnFrame::AlikeButStamp(const Entry& a_old, const Entry& a_new) {
    return a_old.what == a_new.what && Same(a_old.matrix, a_new.matrix) && Same(a_old.rect, a_new.rect) &&
           a_old.alpha == a_new.alpha && a_old.drawn == a_new.drawn && ClipsAlike(a_old.clip, a_new.clip);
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
    is.inkBounds = was.inkBounds;
    is.pixelBounds = was.pixelBounds;
    is.hidden = !was.inkBounds.empty() && a_hidden(is);
    is.bounded = true;
    return is.hidden == was.hidden;
}

bool DrawnFrame::Damage(const UiScene* a_scene, const BoundsOf& a_bounds, const HiddenOf& a_hidden,
                        Box a_screen, std::vector<Box>& a_out, const ChangedPartOf& a_part) {
    a_out.clear();
    m_nOnTopFrom = 0;
    m_nOnTopTo = SIZE_MAX;
    m_onTop.clear();
    m_redrawn.clear();
    TakeClips(a_scene);
    if (!m_bLast) return false;
    const size_t m = m_last.size(), n = m_next.size();
    m_nDiffering = 0;
    // The common prefix and suffix of the two lists keep their pixels; only what lies between is compared.
    size_t head = 0;
    while (head < m && head < n && Alike(m_last[head], m_next[head]) && Keep(head, head, a_hidden)) ++head;
    size_t tail = 0;
    while (tail < m - head && tail < n - head && Alike(m_last[m - 1 - tail], m_next[n - 1 - tail]) &&
           Keep(m - 1 - tail, n - 1 - tail, a_hidden))
        ++tail;
    const size_t lastEnd = m - tail, nextEnd = n - tail;
    size_t differing = 0;
    // What lies below a capture view put nothing on the screen, then or now.
    // A box on the screen joins the first of the list it overlaps; past kMaxBoxes they become one.
    auto join = [&](std::vector<Box>& a_boxes, const Box& a_box) {
        const Box box = a_box.Intersection(a_screen);
        if (box.empty()) return;
        for (Box& b : a_boxes)
            if (b.Intersects(box)) {
                b = b.Union(box);
                return;
            }
        a_boxes.push_back(box);
        if (a_boxes.size() > kMaxBoxes) {
            Box all;
            for (const Box& b : a_boxes) all = all.Union(b);
            a_boxes.assign(1, all);
        }
    };
    auto addBox = [&](const Box& a_box) { join(a_out, a_box); };
    auto add = [&](const Entry& a_e) {
        if (!a_e.hidden) addBox(a_e.pixelBounds);
    };
    if (head == m && n > m && n - m <= kMaxDiffering) {
        // Only added on top: drawing them over the kept frame gives the pixels of a whole one (each entry
        // blends with what lies below it, which the kept frame holds), and costs no more than drawing them
        // in one, so it pays whatever part of the screen they cover.
        for (size_t j = m; j < n; ++j) {
            a_bounds(m_next[j]);
            add(m_next[j]);
        }
        m_nDiffering = n - m;
        m_nOnTopFrom = m;
        return true;
    }
    // Only put below a few on top that stay in their order (a popup opening under a toast): where none of
    // those shows, then or now, the kept frame holds what lies below the new entries, as above; where one
    // does, everything is drawn again.
    if (const size_t above = m - head;
        head > 0 && n > m && n - m <= kMaxDiffering && above > 0 && above <= kMaxKeptAbove) {
        const size_t end = n - above;
        bool inOrder = true;
        for (size_t i = 0; i < above && inOrder; ++i) inOrder = m_last[head + i].what == m_next[end + i].what;
        if (inOrder) {
            for (size_t j = head; j < end; ++j) {
                a_bounds(m_next[j]);
                add(m_next[j]);
            }
            m_onTop = a_out;
            const auto again = [&](const Box& a_box) { join(m_redrawn, a_box); };
            for (size_t i = 0; i < above; ++i) {
                const Entry& was = m_last[head + i];
                Entry& is = m_next[end + i];
                if (Alike(was, is) && Keep(head + i, end + i, a_hidden)) {
                    if (!is.hidden)
                        for (const Box& b : m_onTop) again(is.pixelBounds.Intersection(b));
                    continue;
                }
                a_bounds(is);
                if (!was.hidden) again(was.pixelBounds);
                if (!is.hidden) again(is.pixelBounds);
            }
            if (Pays(m_redrawn, a_screen)) {
                for (const Box& b : m_redrawn) addBox(b);
                m_nDiffering = n - m;
                m_nOnTopFrom = head;
                m_nOnTopTo = end;
                return true;
            }
            a_out.clear();
            m_onTop.clear();
            m_redrawn.clear();
        }
    }
    // An entry of each pair told apart: kept, only the part its graphic changed drawn again, or drawn
    // again then and now.
    auto tellApart = [&](size_t a_nOld, size_t a_nNew) {
        if (Alike(m_last[a_nOld], m_next[a_nNew]) && Keep(a_nOld, a_nNew, a_hidden)) return;
        ++differing;
        // Where it is stays: only the part its graphic changed is drawn again.
        Box part;
        if (a_part && AlikeButStamp(m_last[a_nOld], m_next[a_nNew]) &&
            a_part(m_last[a_nOld], m_next[a_nNew], part) && Keep(a_nOld, a_nNew, a_hidden)) {
            if (!m_next[a_nNew].hidden) addBox(part.Intersection(m_next[a_nNew].pixelBounds));
            // Its own bounds are found again should the frame be drawn whole.
            m_next[a_nNew].bounded = false;
            return;
        }
        add(m_last[a_nOld]);
        a_bounds(m_next[a_nNew]);
        add(m_next[a_nNew]);
    };
    // The same number of entries between, or entries come or gone in one place (a picture shown in a
    // pane) and at the end (a popup's line) with the others in their order: told apart pair by pair (a
    // changed colour here, a moved spinner there). The place is where the first other graphic is.
    const size_t lastCount = lastEnd - head, nextCount = nextEnd - head;
    size_t run = head, skipOld = 0, skipNew = 0;
    bool paired = true;
    if (lastCount != nextCount) {
        const size_t common = std::min(lastCount, nextCount);
        while (run < head + common && m_last[run].what == m_next[run].what) ++run;
        if (run < head + common) {
            const size_t added = nextCount > lastCount ? nextCount - lastCount : 0;
            const size_t removed = lastCount > nextCount ? lastCount - nextCount : 0;
            while (skipNew < added && m_next[run + skipNew].what != m_last[run].what) ++skipNew;
            while (skipOld < removed && m_last[run + skipOld].what != m_next[run].what) ++skipOld;
            paired = m_next[run + skipNew].what == m_last[run + skipOld].what;
        }
    }
    const size_t pairs = std::min(lastEnd - run - skipOld, nextEnd - run - skipNew);
    // As many as before pair up whatever they draw; around a place they must line up.
    for (size_t k = 0; lastCount != nextCount && k < pairs && paired; ++k)
        paired = m_last[run + skipOld + k].what == m_next[run + skipNew + k].what;
    if (paired) {
        for (size_t i = head; i < run; ++i) tellApart(i, i);
        const auto came = [&](size_t a_nFrom, size_t a_nTo) {
            for (size_t j = a_nFrom; j < a_nTo; ++j) {
                ++differing;
                a_bounds(m_next[j]);
                add(m_next[j]);
            }
        };
        const auto went = [&](size_t a_nFrom, size_t a_nTo) {
            for (size_t i = a_nFrom; i < a_nTo; ++i) {
                ++differing;
                add(m_last[i]);
            }
        };
        came(run, run + skipNew);
        went(run, run + skipOld);
        for (size_t k = 0; k < pairs && differing <= kMaxDiffering; ++k)
            tellApart(run + skipOld + k, run + skipNew + k);
        came(run + skipNew + pairs, nextEnd);
        went(run + skipOld + pairs, lastEnd);
        m_nDiffering = differing;
        if (differing <= kMaxDiffering && Pays(a_out, a_screen)) return true;
        a_out.clear();
        // Every entry there was and is lined up with its own graphic: no matching keeps more of them.
        if (lastCount != nextCount) return false;
    }
    // Entries came, went or moved (or pairs differ over much of the screen): the ones alike are matched by
    // what they draw, and of those the heaviest increasing subsequence of their old places (weighed by the
    // area they cover) keeps its pixels; every other entry, then and now, is drawn again.
    std::unordered_map<const void*, size_t> lastIndexOf;
    lastIndexOf.reserve(lastEnd - head);
    for (size_t i = head; i < lastEnd; ++i) lastIndexOf[m_last[i].what] = i;
    std::vector<size_t> fromNew, fromOld, places;
    std::vector<int64_t> weights;
    for (size_t j = head; j < nextEnd; ++j)
        if (auto it = lastIndexOf.find(m_next[j].what);
            it != lastIndexOf.end() && Alike(m_last[it->second], m_next[j])) {
            fromNew.push_back(j);
            fromOld.push_back(it->second);
            places.push_back(it->second - head);
            weights.push_back(m_last[it->second].pixelBounds.area() + 1);
        }
    std::vector<char> keptOld(m, 0), keptNew(n, 0);
    for (size_t k : HeaviestIncreasingSubsequence(places, weights, lastEnd - head)) {
        if (!Keep(fromOld[k], fromNew[k], a_hidden)) continue;
        keptOld[fromOld[k]] = 1;
        keptNew[fromNew[k]] = 1;
    }
    differing = 0;
    for (size_t i = head; i < lastEnd; ++i)
        if (!keptOld[i]) {
            ++differing;
            add(m_last[i]);
        }
    for (size_t j = head; j < nextEnd && differing <= kMaxDiffering; ++j)
        if (!keptNew[j]) {
            ++differing;
            a_bounds(m_next[j]);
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

void DrawnFrame::FindAllBounds(const BoundsOf& a_bounds) {
    for (Entry& e : m_next)
        if (!e.bounded) a_bounds(e);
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
