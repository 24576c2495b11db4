/*
 * Keeps pictures already resampled through a pattern matrix, so that a repeated request costs a
 * lookup instead of another stretch. The list holds the copies from most to least recently used,
 * and the index maps each key to its list node; both change together, along with the byte total.
 * Get serves or makes a copy and evicts from the list's back to stay within the budget. Each entry
 * holds a reference to its source as well as its copy.
 */
#include "platform/engine/render/ScaledCopies.h"

#include <cairo.h>

#include <cstring>
#include <functional>

namespace vesko::engine {

bool ScaledCopies::Key::operator==(const Key& a_o) const {
    // The source is compared by pointer, not by pixels. The doubles are compared bit for bit to
    // agree with Hash, which mixes their bits: 0.0 and -0.0 are different keys in both.
    return source == a_o.source && width == a_o.width && height == a_o.height && extend == a_o.extend &&
           filter == a_o.filter && std::memcmp(part, a_o.part, sizeof part) == 0 &&
           std::memcmp(matrix, a_o.matrix, sizeof matrix) == 0;
}

size_t ScaledCopies::Hash::operator()(const Key& a_key) const {
    size_t h = std::hash<const void*>()(a_key.source);
    auto mix = [&h](uint64_t a_v) { h ^= a_v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (double d : a_key.part) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        mix(bits);
    }
    for (double d : a_key.matrix) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        mix(bits);
    }
    mix(static_cast<uint64_t>(a_key.width) << 32 | static_cast<uint32_t>(a_key.height));
    mix(static_cast<uint64_t>(a_key.extend) << 8 | static_cast<uint32_t>(a_key.filter));
    return h;
}

ScaledCopies::~ScaledCopies() {
    while (!m_lru.empty()) Drop(std::prev(m_lru.end()));
}

void ScaledCopies::Drop(std::list<Copy>::iterator a_it) {
    // The index entry goes first, while the node still holds the key it is found by; erasing the
    // node comes last and invalidates the iterator.
    m_index.erase(a_it->key);
    m_nBytes -= a_it->bytes;
    cairo_surface_destroy(a_it->surface);
    cairo_surface_destroy(a_it->key.source);
    m_lru.erase(a_it);
}

// The returned surface belongs to the cache: a caller that needs it past a later Get, SetBudget or
// Sweep must take its own reference. Null means that no copy could be made or kept.
cairo_surface_t* ScaledCopies::Get(const Key& a_key) {
    if (!a_key.source || a_key.width <= 0 || a_key.height <= 0) return nullptr;
    if (auto it = m_index.find(a_key); it != m_index.end()) {
        // Splicing moves the node to the front without invalidating the iterator stored in the
        // index.
        m_lru.splice(m_lru.begin(), m_lru, it->second);
        return it->second->surface;
    }
    // Four bytes a pixel: 200 x 100 counts as 80000. Widening before multiplying avoids int
    // overflow.
    const size_t bytes = static_cast<size_t>(a_key.width) * static_cast<size_t>(a_key.height) * 4;
    if (bytes > kLargestBytes || bytes > m_nBudget) return nullptr;

    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_key.width, a_key.height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    // A part with zero width and height stands for the whole picture.
    const bool whole = a_key.part[2] == 0 && a_key.part[3] == 0;
    // A block is cut out on its own, so that the stretch does not blend in the pixels around it.
    cairo_surface_t* source =
        whole ? cairo_surface_reference(a_key.source)
              : cairo_surface_create_for_rectangle(a_key.source, a_key.part[0], a_key.part[1], a_key.part[2],
                                                   a_key.part[3]);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_matrix_t m;
    cairo_matrix_init(&m, a_key.matrix[0], a_key.matrix[1], a_key.matrix[2], a_key.matrix[3], a_key.matrix[4],
                      a_key.matrix[5]);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, static_cast<cairo_extend_t>(a_key.extend));
    cairo_pattern_set_filter(pattern, static_cast<cairo_filter_t>(a_key.filter));
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    const bool made = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(source);
    if (!made) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    // Older copies are evicted only below, once the new one has succeeded, so a failure costs no
    // cached entry. As bytes is within the budget, the loop always makes enough room.
    cairo_surface_flush(copy);

    while (!m_lru.empty() && m_nBytes + bytes > m_nBudget) Drop(std::prev(m_lru.end()));
    Copy entry{a_key, copy, bytes};
    // Holding the source keeps its address from being reused by another picture, which would then
    // match this key.
    cairo_surface_reference(entry.key.source);
    m_lru.push_front(entry);
    m_index.emplace(a_key, m_lru.begin());
    m_nBytes += bytes;
    return copy;
}

void ScaledCopies::SetBudget(size_t a_nBytes) {
    m_nBudget = a_nBytes;
    while (!m_lru.empty() && m_nBytes > m_nBudget) Drop(std::prev(m_lru.end()));
}

void ScaledCopies::Sweep() {
    for (auto it = m_lru.begin(); it != m_lru.end();) {
        // Taken before Drop, which invalidates the current iterator.
        auto next = std::next(it);
        // The cache's own reference is the last one: the picture is gone.
        if (cairo_surface_get_reference_count(it->key.source) <= 1) Drop(it);
        it = next;
    }
}

}  // namespace vesko::engine
