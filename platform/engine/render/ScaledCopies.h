#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

typedef struct _cairo_surface cairo_surface_t;

namespace vesko::engine {

// Copies of pictures as the target samples them: a block of a surface stretched through an axis-aligned
// matrix into the target's pixel grid. Filtering a stretched picture costs several times more than copying
// one pixel for pixel, and most pictures are drawn again and again at the same size and sub-pixel place, so
// each is stretched once and copied after. Kept within a byte budget, the least recently used going first.
class ScaledCopies {
public:
    struct Key {
        cairo_surface_t* source = nullptr;      // held while its copy lives, so the address is not reused
        double part[4] = {0, 0, 0, 0};          // the block of the source in its pixels; all zero: all of it
        double matrix[6] = {0, 0, 0, 0, 0, 0};  // copy pixels to source pixels (xx, yx, xy, yy, x0, y0)
        int width = 0, height = 0;
        int extend = 0, filter = 0;
        bool operator==(const Key& a_o) const;
    };

    static constexpr size_t kBudgetBytes = size_t{64} << 20;
    static constexpr size_t kLargestBytes = size_t{16} << 20;

    ScaledCopies() = default;
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // The copy, made now when it is not kept; none when it is too large to keep or cannot be made.
    cairo_surface_t* Get(const Key& a_key);
    // Drops the copies of sources nobody else holds any more.
    void Sweep();
    // Copies beyond it go, least recently used first; 0 keeps none (every picture is filtered as drawn).
    void SetBudget(size_t a_nBytes);
    size_t size() const { return m_lru.size(); }
    size_t bytes() const { return m_nBytes; }

private:
    struct Hash {
        size_t operator()(const Key& a_key) const;
    };
    struct Copy {
        Key key;
        cairo_surface_t* surface = nullptr;
        size_t bytes = 0;
    };
    void Drop(std::list<Copy>::iterator a_it);

    std::list<Copy> m_lru;  // most recently used first
    std::unordered_map<Key, std::list<Copy>::iterator, Hash> m_index;
    size_t m_nBytes = 0;
    size_t m_nBudget = kBudgetBytes;
};

}  // namespace vesko::engine
