#include "platform/engine/render/SpriteSurfaces.h"

#include <cairo.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/engine/render/Painter.h"
#include "platform/engine/render/RenderBands.h"

namespace vesko::engine {

namespace {

constexpr size_t kMaxTintsPerSprite = 16;
constexpr size_t kMaxReducedPerSprite = 3;

bool Usable(const PixelData* a_p) {
    return a_p && a_p->width > 0 && a_p->height > 0 &&
           a_p->rgba.size() >= static_cast<size_t>(a_p->width) * a_p->height * 4;
}

// Straight RGBA rows, top first, into premultiplied native ARGB, each channel multiplied by the tint.
cairo_surface_t* MakeSurface(const PixelData& a_p, Color32 a_tint, bool* a_pUniform = nullptr) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_p.width, a_p.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool uniform = true;
    uint32_t alphas = 0xFFu;
    uint32_t first;
    std::memcpy(&first, a_p.rgba.data(), 4);
    const uint32_t tr = a_tint.r, tg = a_tint.g, tb = a_tint.b;
    // A white tint and an opaque pixel leave the channels as they are ((c * 255 + 127) / 255 is c): most
    // pictures are photos, untinted and opaque, and skip the divisions.
    const bool white = tr == 255 && tg == 255 && tb == 255;
    for (int y = 0; y < a_p.height; ++y) {
        const uint8_t* src = a_p.rgba.data() + static_cast<size_t>(y) * a_p.width * 4;
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < a_p.width; ++x, src += 4) {
            uint32_t pixel;
            std::memcpy(&pixel, src, 4);
            uniform &= pixel == first;
            const uint32_t a = src[3];
            alphas &= a;
            uint32_t r = src[0], g = src[1], b = src[2];
            if (!white) r = (r * tr + 127) / 255, g = (g * tg + 127) / 255, b = (b * tb + 127) / 255;
            if (a == 255)
                dst[x] = 0xff000000u | (r << 16) | (g << 8) | b;
            else
                dst[x] = (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) |
                         ((b * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(s);
    // Known here for nothing: the frame that first draws it need not look at every pixel again.
    Painter::NoteOpacity(s, alphas == 0xFFu);
    if (a_pUniform) *a_pUniform = uniform;
    return s;
}

// Surfaces made ahead by Prepare, on any thread, until a cache takes them over.
class PreparedSurfaces {
public:
    ~PreparedSurfaces() {
        for (auto& [key, made] : m_made) cairo_surface_destroy(made.surface);
    }
    void Put(const std::shared_ptr<const PixelData>& a_pixels, cairo_surface_t* a_surface, bool a_bUniform) {
        const std::lock_guard lock(m_mutex);
        DropExpiredLocked();
        auto [it, added] = m_made.try_emplace(a_pixels.get(), Made{a_pixels, a_surface, a_bUniform});
        if (!added) {
            cairo_surface_destroy(it->second.surface);
            it->second = Made{a_pixels, a_surface, a_bUniform};
        }
    }
    // The surface made for exactly these pixels, handed over; none when there is none.
    cairo_surface_t* Take(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                          bool* a_pUniform) {
        const std::lock_guard lock(m_mutex);
        if (m_made.empty()) return nullptr;
        auto it = m_made.find(a_pixels);
        if (it == m_made.end()) return nullptr;
        cairo_surface_t* surface = it->second.surface;
        const bool same = it->second.owner.lock() == a_owner;
        const bool uniform = it->second.uniform;
        m_made.erase(it);
        if (!same) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        if (a_pUniform) *a_pUniform = uniform;
        return surface;
    }
    void DropExpired() {
        const std::lock_guard lock(m_mutex);
        DropExpiredLocked();
    }

private:
    struct Made {
        std::weak_ptr<const PixelData> owner;
        cairo_surface_t* surface;
        bool uniform;
    };
    void DropExpiredLocked() {
        for (auto it = m_made.begin(); it != m_made.end();) {
            if (it->second.owner.expired()) {
                cairo_surface_destroy(it->second.surface);
                it = m_made.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex m_mutex;
    std::unordered_map<const PixelData*, Made> m_made;
};

PreparedSurfaces& Prepared() {
    static PreparedSurfaces prepared;
    return prepared;
}

// Rows of the reduced copy per band, and the smallest reduction (pixels read and written) worth sharing.
constexpr int kRowsPerBand = 32;
constexpr int64_t kLeastSharedPixels = 1 << 17;

int BandsFor(int a_nSrcW, int a_nSrcH, int a_nWidth, int a_nHeight) {
    const int64_t pixels = int64_t{a_nSrcW} * a_nSrcH + int64_t{a_nWidth} * a_nHeight;
    if (pixels < kLeastSharedPixels) return 1;
    return (a_nHeight + kRowsPerBand - 1) / kRowsPerBand;
}

// The pixel memory of a reduction: the source and the target it is stretched over.
struct ReducePlan {
    unsigned char* src = nullptr;
    unsigned char* dst = nullptr;
    int sw = 0, sh = 0, srcStride = 0, w = 0, h = 0, dstStride = 0;
    cairo_format_t srcFormat = CAIRO_FORMAT_ARGB32;
};

// Flushed for reading and writing on any thread; false when a surface has no pixels.
bool PlanReduce(cairo_surface_t* a_source, cairo_surface_t* a_target, ReducePlan& a_plan) {
    a_plan.sw = cairo_image_surface_get_width(a_source), a_plan.sh = cairo_image_surface_get_height(a_source);
    a_plan.w = cairo_image_surface_get_width(a_target), a_plan.h = cairo_image_surface_get_height(a_target);
    cairo_surface_flush(a_source);
    cairo_surface_flush(a_target);
    a_plan.src = cairo_image_surface_get_data(a_source);
    a_plan.dst = cairo_image_surface_get_data(a_target);
    a_plan.srcStride = cairo_image_surface_get_stride(a_source);
    a_plan.dstStride = cairo_image_surface_get_stride(a_target);
    a_plan.srcFormat = cairo_image_surface_get_format(a_source);
    return a_plan.src && a_plan.dst;
}

// Rows [y0, y1) of the target, drawn through surfaces of their own over the plan's pixel memory, so that
// threads drawing at once share no Cairo object; false when they could not be drawn.
bool ReduceRows(const ReducePlan& a_p, int a_nY0, int a_nY1) {
    if (a_nY1 <= a_nY0) return true;
    cairo_surface_t* in =
        cairo_image_surface_create_for_data(a_p.src, a_p.srcFormat, a_p.sw, a_p.sh, a_p.srcStride);
    cairo_surface_t* out =
        cairo_image_surface_create_for_data(a_p.dst + static_cast<size_t>(a_nY0) * a_p.dstStride,
                                            CAIRO_FORMAT_ARGB32, a_p.w, a_nY1 - a_nY0, a_p.dstStride);
    cairo_t* cr = cairo_create(out);
    cairo_translate(cr, 0, -a_nY0);
    cairo_scale(cr, static_cast<double>(a_p.w) / a_p.sw, static_cast<double>(a_p.h) / a_p.sh);
    cairo_set_source_surface(cr, in, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(out);
    cairo_surface_destroy(out);
    cairo_surface_destroy(in);
    return drawn;
}

// The source stretched over the whole target with the averaging filter, in bands on the helpers when it is
// large; answers false when a band could not be drawn.
bool Reduce(RenderBands* a_bands, cairo_surface_t* a_source, cairo_surface_t* a_target) {
    ReducePlan plan;
    if (!PlanReduce(a_source, a_target, plan)) return false;
    const int bands = a_bands ? BandsFor(plan.sw, plan.sh, plan.w, plan.h) : 1;
    std::vector<char> drawn(static_cast<size_t>(bands), 0);
    const auto band = [&](int a_nBand) {
        drawn[static_cast<size_t>(a_nBand)] =
            ReduceRows(plan, plan.h * a_nBand / bands, plan.h * (a_nBand + 1) / bands);
    };
    if (bands > 1)
        a_bands->Run(bands, band);
    else
        band(0);
    cairo_surface_mark_dirty(a_target);
    return std::all_of(drawn.begin(), drawn.end(), [](char a_c) { return a_c != 0; });
}

// Blocks up to this many pixels are compared with the ones kept before a surface is made for them: the
// comparison reads them once more, which is little beside converting a small picture.
constexpr int64_t kMostComparedPixels = 1 << 18;
constexpr int kSampledPixels = 64;

// A few pixels spread over the block, with its size; 0 for a block not compared (never a sample).
uint64_t SampleOf(const PixelData& a_p) {
    const int64_t n = int64_t{a_p.width} * a_p.height;
    if (n > kMostComparedPixels) return 0;
    uint64_t h = (uint64_t(uint32_t(a_p.width)) << 32 | uint32_t(a_p.height)) * 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < kSampledPixels; ++i) {
        uint32_t px;
        std::memcpy(&px, a_p.rgba.data() + static_cast<size_t>(n * i / kSampledPixels) * 4, 4);
        h = (h ^ px) * 0x100000001b3ull;
        h ^= h >> 31;
    }
    return h | 1;
}

bool SameBytes(const PixelData& a_a, const PixelData& a_b) {
    const size_t n = static_cast<size_t>(a_a.width) * a_a.height * 4;
    return a_a.width == a_b.width && a_a.height == a_b.height &&
           std::memcmp(a_a.rgba.data(), a_b.rgba.data(), n) == 0;
}

uint32_t RgbKey(Color32 a_rgb) { return (uint32_t{a_rgb.r} << 16) | (uint32_t{a_rgb.g} << 8) | a_rgb.b; }

// A picture's surface and its reduced copy, made off the drawing thread as Find and Reduced make them.
struct SoonJob {
    enum class State { Queued, Running, Done };
    std::shared_ptr<const PixelData> owner;
    int width = 0, height = 0;  // none: the surface alone
    uint64_t sample = 0;
    State state = State::Queued;
    cairo_surface_t* surface = nullptr;
    bool uniform = false;
    cairo_surface_t* reduced = nullptr;

    ~SoonJob() {
        if (reduced) cairo_surface_destroy(reduced);
        if (surface) cairo_surface_destroy(surface);
    }
    void Make() {
        surface = MakeSurface(*owner, {255, 255, 255, 255}, &uniform);
        // One colour is drawn as a fill and never reduced.
        if (!surface || uniform || width <= 0 || height <= 0) return;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        ReducePlan plan;
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || !PlanReduce(surface, s, plan)) {
            cairo_surface_destroy(s);
            return;
        }
        // Only small ones come here: one band, the reduction Reduced makes.
        if (!ReduceRows(plan, 0, plan.h)) {
            cairo_surface_destroy(s);
            return;
        }
        cairo_surface_mark_dirty(s);
        reduced = s;
    }
};

}  // namespace

// The pictures made soon, by pixel block, and the threads making them. The map is the drawing thread's; the
// queue and the jobs' states are shared under the lock, and a job's surfaces are read only once it is done.
class SpriteSurfaces::Soon {
public:
    static constexpr int kThreads = 2;

    // The threads start with the surfaces' first frame rather than in the frame of the first picture.
    Soon() {
        const std::lock_guard lock(m_mutex);
        while (static_cast<int>(m_threads.size()) < kThreads) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;  // the system has no more: fewer hands, or none and the draws make everything
            }
        }
    }
    ~Soon() {
        {
            const std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }
    size_t size() const { return m_jobs.size(); }
    bool Has(const PixelData* a_pixels) const { return m_jobs.count(a_pixels) != 0; }
    // The pixels of a job of the same bytes as these, if any.
    const PixelData* TwinOf(const PixelData& a_pixels, uint64_t a_nSample) const {
        if (a_nSample == 0) return nullptr;
        for (const auto& [pixels, job] : m_jobs)
            if (job->sample == a_nSample && SameBytes(*pixels, a_pixels)) return pixels;
        return nullptr;
    }
    // False when no thread could be had: the draw makes it as before.
    bool Add(std::shared_ptr<SoonJob> a_job) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_threads.empty()) return false;
            m_queue.push_back(a_job);
        }
        m_jobs.emplace(a_job->owner.get(), a_job);
        m_wake.notify_one();
        return true;
    }
    // The jobs of these pixels taken out, made: those no thread has begun are made here, together on the
    // bands when there are several, and the others waited for.
    std::vector<std::shared_ptr<SoonJob>> Take(const std::vector<const PixelData*>& a_pixels,
                                               RenderBands* a_bands) {
        std::vector<std::shared_ptr<SoonJob>> taken, mine;
        for (const PixelData* p : a_pixels) {
            auto it = m_jobs.find(p);
            if (it == m_jobs.end()) continue;
            taken.push_back(std::move(it->second));
            m_jobs.erase(it);
        }
        if (taken.empty()) return taken;
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& job : taken)
                if (job->state == SoonJob::State::Queued) {
                    job->state = SoonJob::State::Running;
                    Unqueue(*job);
                    mine.push_back(job);
                }
        }
        if (mine.size() > 1 && a_bands)
            a_bands->Run(static_cast<int>(mine.size()),
                         [&](int a_nJob) { mine[static_cast<size_t>(a_nJob)]->Make(); });
        else
            for (const auto& job : mine) job->Make();
        std::unique_lock lock(m_mutex);
        for (const auto& job : mine) job->state = SoonJob::State::Done;
        m_done.wait(lock, [&] {
            return std::all_of(taken.begin(), taken.end(),
                               [](const auto& a_j) { return a_j->state == SoonJob::State::Done; });
        });
        return taken;
    }
    // The jobs of pixels nobody else holds any more go with what they made; one not begun is never made.
    void DropUnheld() {
        if (m_jobs.empty()) return;
        const std::lock_guard lock(m_mutex);
        for (auto it = m_jobs.begin(); it != m_jobs.end();) {
            SoonJob& job = *it->second;
            if (job.owner.use_count() > 1 || job.state == SoonJob::State::Running) {
                ++it;
                continue;
            }
            if (job.state == SoonJob::State::Queued) Unqueue(job);
            job.state = SoonJob::State::Done;
            it = m_jobs.erase(it);
        }
    }

private:
    // Under the lock: the queue holds the pixels of what it holds until a thread comes to it.
    void Unqueue(const SoonJob& a_job) {
        const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                     [&](const auto& a_q) { return a_q.get() == &a_job; });
        if (it != m_queue.end()) m_queue.erase(it);
    }
    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_bStop || !m_queue.empty(); });
            if (m_bStop) return;
            const std::shared_ptr<SoonJob> job = std::move(m_queue.front());
            m_queue.pop_front();
            if (job->state != SoonJob::State::Queued) continue;
            job->state = SoonJob::State::Running;
            lock.unlock();
            job->Make();
            lock.lock();
            job->state = SoonJob::State::Done;
            m_done.notify_all();
        }
    }

    std::unordered_map<const PixelData*, std::shared_ptr<SoonJob>> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::shared_ptr<SoonJob>> m_queue;
    std::vector<std::thread> m_threads;
    bool m_bStop = false;
};

SpriteSurfaces::SpriteSurfaces() = default;

void SpriteSurfaces::Prepare(const std::shared_ptr<const PixelData>& a_pixels) {
    if (!Usable(a_pixels.get())) return;
    bool uniform = false;
    cairo_surface_t* surface = MakeSurface(*a_pixels, {255, 255, 255, 255}, &uniform);
    if (surface) Prepared().Put(a_pixels, surface, uniform);
}

SpriteSurfaces::~SpriteSurfaces() {
    for (auto& [key, slot] : m_entries) Free(slot);
}

void SpriteSurfaces::Free(Slot& a_slot) {
    if (a_slot.entry.surface) cairo_surface_destroy(a_slot.entry.surface);
    for (auto& [k, s] : a_slot.tinted) cairo_surface_destroy(s);
    for (auto& r : a_slot.reduced) cairo_surface_destroy(r.surface);
    a_slot.entry.surface = nullptr;
    a_slot.tinted.clear();
    a_slot.reduced.clear();
}

SpriteSurfaces::Slot* SpriteSurfaces::Find(const PixelData* a_pixels,
                                           const std::shared_ptr<const PixelData>& a_owner) {
    if (!Usable(a_pixels)) return nullptr;
    if (m_soon && m_soon->size() > 0) {
        // Made soon for these pixels, or for others of the same bytes whose surface these share.
        const PixelData* soon =
            m_soon->Has(a_pixels) ? a_pixels : m_soon->TwinOf(*a_pixels, SampleOf(*a_pixels));
        if (soon) Settle({soon}, nullptr);
    }
    auto it = m_entries.find(a_pixels);
    if (it != m_entries.end()) {
        // The address may have been reused by new pixels after the old ones went.
        if (it->second.owner.lock() == a_owner) return &it->second;
        Erase(it);
    }
    bool uniform = false;
    cairo_surface_t* surface = Prepared().Take(a_pixels, a_owner, &uniform);
    const uint64_t sample = SampleOf(*a_pixels);
    if (!surface) {
        if (const Slot* twin = Twin(*a_pixels, sample)) {
            uniform = twin->entry.uniform;
            surface = cairo_surface_reference(twin->entry.surface);
        }
    }
    if (!surface) surface = MakeSurface(*a_pixels, {255, 255, 255, 255}, &uniform);
    return Insert(a_pixels, a_owner, surface, uniform, sample);
}

const SpriteSurfaces::Slot* SpriteSurfaces::Twin(const PixelData& a_pixels, uint64_t a_nSample,
                                                 const std::function<bool(const Slot&)>& a_bWanted) const {
    if (a_nSample == 0) return nullptr;
    const auto [from, to] = m_samples.equal_range(a_nSample);
    for (auto s = from; s != to; ++s) {
        auto it = m_entries.find(s->second);
        if (it == m_entries.end() || it->first == &a_pixels || (a_bWanted && !a_bWanted(it->second)))
            continue;
        // Held while compared: the bytes of pixels that went may be gone.
        const std::shared_ptr<const PixelData> other = it->second.owner.lock();
        if (other && other.get() == it->first && SameBytes(*other, a_pixels)) return &it->second;
    }
    return nullptr;
}

const SpriteSurfaces::ReducedCopy* SpriteSurfaces::TwinCopy(const PixelData& a_pixels, uint64_t a_nSample,
                                                            uint32_t a_nRgb, int a_nWidth,
                                                            int a_nHeight) const {
    const auto kept = [&](const Slot& a_slot) -> const ReducedCopy* {
        for (const ReducedCopy& r : a_slot.reduced)
            if (r.rgb == a_nRgb && r.width == a_nWidth && r.height == a_nHeight) return &r;
        return nullptr;
    };
    const Slot* twin = Twin(a_pixels, a_nSample, [&](const Slot& a_slot) { return kept(a_slot) != nullptr; });
    return twin ? kept(*twin) : nullptr;
}

void SpriteSurfaces::Erase(std::unordered_map<const PixelData*, Slot>::iterator a_it) {
    if (a_it->second.sample != 0) {
        const auto [from, to] = m_samples.equal_range(a_it->second.sample);
        for (auto s = from; s != to; ++s)
            if (s->second == a_it->first) {
                m_samples.erase(s);
                break;
            }
    }
    Free(a_it->second);
    m_entries.erase(a_it);
}

SpriteSurfaces::Slot* SpriteSurfaces::Insert(const PixelData* a_pixels,
                                             const std::shared_ptr<const PixelData>& a_owner,
                                             cairo_surface_t* a_surface, bool a_bUniform,
                                             uint64_t a_nSample) {
    if (!a_surface) return nullptr;
    Slot slot;
    slot.owner = a_owner;
    slot.sample = a_nSample;
    if (a_nSample != 0) m_samples.emplace(a_nSample, a_pixels);
    slot.entry.surface = a_surface;
    slot.entry.uniform = a_bUniform;
    const uint8_t* p0 = a_pixels->rgba.data();
    slot.entry.first = {p0[0], p0[1], p0[2], p0[3]};
    return &m_entries.emplace(a_pixels, std::move(slot)).first->second;
}

void SpriteSurfaces::Settle(const std::vector<const PixelData*>& a_pixels, RenderBands* a_bands) {
    for (const std::shared_ptr<SoonJob>& job : m_soon->Take(a_pixels, a_bands)) {
        const PixelData* pixels = job->owner.get();
        if (!job->surface) continue;
        // A slot left at the address by pixels that went goes, as in Find.
        if (auto it = m_entries.find(pixels); it != m_entries.end()) {
            if (it->second.owner.lock() == job->owner) continue;
            Erase(it);
        }
        Slot* slot = Insert(pixels, job->owner, job->surface, job->uniform, job->sample);
        job->surface = nullptr;
        ++m_nTakenSoon;
        if (slot && job->reduced) {
            Keep(*slot, RgbKey({255, 255, 255, 255}), job->width, job->height, job->reduced);
            job->reduced = nullptr;
        }
    }
}

bool SpriteSurfaces::WantsSoon(const std::shared_ptr<const PixelData>& a_owner) const {
    return Usable(a_owner.get()) && !Holds(a_owner.get(), a_owner) && !(m_soon && m_soon->Has(a_owner.get()));
}

void SpriteSurfaces::MakeSoon(const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb, int a_nWidth,
                              int a_nHeight) {
    if (!WantsSoon(a_owner)) return;
    // Pixels of the same bytes as others held or being made take theirs when drawn.
    const uint64_t sample = SampleOf(*a_owner);
    if (Twin(*a_owner, sample) || (m_soon && m_soon->TwinOf(*a_owner, sample))) return;
    auto job = std::make_shared<SoonJob>();
    job->owner = a_owner;
    job->sample = sample;
    // A tinted copy, and a large reduction the draw shares out in bands, are the draw's.
    if (RgbKey(a_rgb) == 0xffffff && a_nWidth > 0 && a_nHeight > 0 &&
        BandsFor(a_owner->width, a_owner->height, a_nWidth, a_nHeight) == 1)
        job->width = a_nWidth, job->height = a_nHeight;
    if (!m_soon) m_soon = std::make_unique<Soon>();
    m_soon->Add(std::move(job));
}

size_t SpriteSurfaces::soon() const { return m_soon ? m_soon->size() : 0; }

bool SpriteSurfaces::Look(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                          bool& a_bUniform, Color32& a_first) const {
    if (!Usable(a_pixels)) return false;
    if (auto it = m_entries.find(a_pixels); it != m_entries.end() && it->second.owner.lock() == a_owner) {
        a_bUniform = it->second.entry.uniform;
        a_first = it->second.entry.first;
        return true;
    }
    // As MakeSurface finds it; a photo differs within its first pixels.
    const uint8_t* p = a_pixels->rgba.data();
    const size_t n = static_cast<size_t>(a_pixels->width) * a_pixels->height;
    size_t i = 1;
    while (i < n && std::memcmp(p + i * 4, p, 4) == 0) ++i;
    a_bUniform = i == n;
    a_first = {p[0], p[1], p[2], p[3]};
    return true;
}

bool SpriteSurfaces::Holds(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner) const {
    auto it = m_entries.find(a_pixels);
    return it != m_entries.end() && it->second.owner.lock() == a_owner;
}

const SpriteSurfaces::Entry* SpriteSurfaces::Get(const PixelData* a_pixels,
                                                 const std::shared_ptr<const PixelData>& a_owner) {
    Slot* slot = Find(a_pixels, a_owner);
    return slot ? &slot->entry : nullptr;
}

cairo_surface_t* SpriteSurfaces::Tinted(const PixelData* a_pixels,
                                        const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb) {
    Slot* slot = Find(a_pixels, a_owner);
    if (!slot) return nullptr;
    const uint32_t key = RgbKey(a_rgb);
    if (key == 0xffffff) return slot->entry.surface;
    auto it = slot->tinted.find(key);
    if (it != slot->tinted.end()) return it->second;
    if (slot->tinted.size() >= kMaxTintsPerSprite) {
        // A colour animation must not grow the cache without end.
        for (auto& [k, s] : slot->tinted) cairo_surface_destroy(s);
        slot->tinted.clear();
    }
    cairo_surface_t* s = MakeSurface(*a_pixels, a_rgb);
    if (!s) return slot->entry.surface;
    slot->tinted.emplace(key, s);
    return s;
}

RenderBands& SpriteSurfaces::bands() {
    if (!m_bands) m_bands = std::make_unique<RenderBands>();
    return *m_bands;
}

SpriteSurfaces::ReducedCopy* SpriteSurfaces::Kept(Slot& a_slot, uint32_t a_nRgb, int a_nWidth,
                                                  int a_nHeight) {
    for (ReducedCopy& r : a_slot.reduced)
        if (r.rgb == a_nRgb && r.width == a_nWidth && r.height == a_nHeight) return &r;
    return nullptr;
}

void SpriteSurfaces::Keep(Slot& a_slot, uint32_t a_nRgb, int a_nWidth, int a_nHeight,
                          cairo_surface_t* a_surface) {
    if (a_slot.reduced.size() >= kMaxReducedPerSprite) {
        cairo_surface_destroy(a_slot.reduced.front().surface);
        a_slot.reduced.erase(a_slot.reduced.begin());
    }
    a_slot.reduced.push_back({a_nRgb, a_nWidth, a_nHeight, a_surface});
}

cairo_surface_t* SpriteSurfaces::Reduced(const PixelData* a_pixels,
                                         const std::shared_ptr<const PixelData>& a_owner, Color32 a_rgb,
                                         int a_nWidth, int a_nHeight) {
    cairo_surface_t* base = Tinted(a_pixels, a_owner, a_rgb);
    Slot* slot = Find(a_pixels, a_owner);
    if (!base || !slot || a_nWidth <= 0 || a_nHeight <= 0) return base;
    const uint32_t key = RgbKey(a_rgb);
    if (ReducedCopy* kept = Kept(*slot, key, a_nWidth, a_nHeight)) {
        const auto i = kept - slot->reduced.data();
        std::rotate(slot->reduced.begin() + i, slot->reduced.begin() + i + 1, slot->reduced.end());
        return slot->reduced.back().surface;
    }
    if (const ReducedCopy* shared = TwinCopy(*a_pixels, slot->sample, key, a_nWidth, a_nHeight)) {
        cairo_surface_t* same = shared->surface;
        Keep(*slot, key, a_nWidth, a_nHeight, cairo_surface_reference(same));
        return same;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a_nWidth, a_nHeight);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return base;
    }
    if (!m_bands && BandsFor(a_pixels->width, a_pixels->height, a_nWidth, a_nHeight) > 1)
        m_bands = std::make_unique<RenderBands>();
    if (!Reduce(m_bands.get(), base, s)) {
        cairo_surface_destroy(s);
        return base;  // drawn filtered from the whole picture instead
    }
    Keep(*slot, key, a_nWidth, a_nHeight, s);
    return s;
}

bool SpriteSurfaces::HasReduced(const PixelData* a_pixels, const std::shared_ptr<const PixelData>& a_owner,
                                Color32 a_rgb, int a_nWidth, int a_nHeight) const {
    auto it = m_entries.find(a_pixels);
    if (it == m_entries.end() || it->second.owner.lock() != a_owner) return false;
    for (const ReducedCopy& r : it->second.reduced)
        if (r.rgb == RgbKey(a_rgb) && r.width == a_nWidth && r.height == a_nHeight) return true;
    return TwinCopy(*a_pixels, it->second.sample, RgbKey(a_rgb), a_nWidth, a_nHeight) != nullptr;
}

void SpriteSurfaces::ReduceAhead(const std::vector<Wanted>& a_wanted) {
    struct Job {
        const Wanted* wanted;
        cairo_surface_t* target;
        ReducePlan plan;
        bool drawn = false;
    };
    // What was begun soon for them is taken first, the ones no thread has begun made together here.
    if (m_soon && m_soon->size() > 0) {
        std::vector<const PixelData*> pixels;
        for (const Wanted& w : a_wanted)
            if (m_soon->Has(w.owner.get())) pixels.push_back(w.owner.get());
        if (!pixels.empty()) Settle(pixels, &bands());
    }
    // The pictures with no surface yet are converted together first.
    std::vector<const Wanted*> unmade;
    for (const Wanted& w : a_wanted) {
        if (w.width <= 0 || w.height <= 0 || !Usable(w.owner.get()) || Holds(w.owner.get(), w.owner))
            continue;
        // Pixels of the same bytes as others take their surface when they are drawn.
        const uint64_t sample = SampleOf(*w.owner);
        if (std::any_of(unmade.begin(), unmade.end(), [&](const Wanted* a_u) {
                return a_u->owner == w.owner ||
                       (sample != 0 && SampleOf(*a_u->owner) == sample && SameBytes(*a_u->owner, *w.owner));
            }))
            continue;
        // As Find: a slot left at the address by pixels that went goes; one made ahead by Prepare is taken.
        if (auto it = m_entries.find(w.owner.get()); it != m_entries.end()) Erase(it);
        if (Twin(*w.owner, sample)) continue;
        bool uniform = false;
        if (cairo_surface_t* prepared = Prepared().Take(w.owner.get(), w.owner, &uniform))
            Insert(w.owner.get(), w.owner, prepared, uniform, sample);
        else
            unmade.push_back(&w);
    }
    if (unmade.size() > 1) {
        struct Made {
            cairo_surface_t* surface = nullptr;
            bool uniform = false;
        };
        std::vector<Made> made(unmade.size());
        bands().Run(static_cast<int>(unmade.size()), [&](int a_nPicture) {
            Made& m = made[static_cast<size_t>(a_nPicture)];
            m.surface = MakeSurface(*unmade[static_cast<size_t>(a_nPicture)]->owner, {255, 255, 255, 255},
                                    &m.uniform);
        });
        for (size_t i = 0; i < unmade.size(); ++i) {
            const std::shared_ptr<const PixelData>& owner = unmade[i]->owner;
            Insert(owner.get(), owner, made[i].surface, made[i].uniform, SampleOf(*owner));
        }
    }
    std::vector<Job> jobs;
    for (const Wanted& w : a_wanted) {
        if (w.width <= 0 || w.height <= 0) continue;
        // A large one is shared out in bands by the draw itself; its rows would come out otherwise.
        if (!Usable(w.owner.get()) || BandsFor(w.owner->width, w.owner->height, w.width, w.height) > 1)
            continue;
        // Only pictures reduced for the first time, and one copy each: a guess that is not drawn (a view
        // drawn into a texture looks at the whole screen's items) never pushes out a copy that is.
        const bool twice = std::any_of(jobs.begin(), jobs.end(),
                                       [&](const Job& a_j) { return a_j.wanted->owner == w.owner; });
        if (twice) continue;
        cairo_surface_t* base = Tinted(w.owner.get(), w.owner, w.rgb);
        Slot* slot = Find(w.owner.get(), w.owner);
        if (!base || !slot || slot->entry.uniform || !slot->reduced.empty()) continue;
        // A copy of the same bytes, kept or made now, is shared when the draw asks for it.
        const uint32_t key = RgbKey(w.rgb);
        if (TwinCopy(*w.owner, slot->sample, key, w.width, w.height)) continue;
        const bool twinMade = std::any_of(jobs.begin(), jobs.end(), [&](const Job& a_j) {
            return slot->sample != 0 && RgbKey(a_j.wanted->rgb) == key && a_j.wanted->width == w.width &&
                   a_j.wanted->height == w.height && SampleOf(*a_j.wanted->owner) == slot->sample &&
                   SameBytes(*a_j.wanted->owner, *w.owner);
        });
        if (twinMade) continue;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w.width, w.height);
        Job job{&w, s, {}};
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || !PlanReduce(base, s, job.plan)) {
            cairo_surface_destroy(s);
            continue;
        }
        jobs.push_back(job);
    }
    if (jobs.size() < 2) {
        // One alone gains nothing from the helpers: the draw makes it.
        for (Job& job : jobs) cairo_surface_destroy(job.target);
        return;
    }
    // Each copy whole on one thread, exactly as the draw would make it; several copies at once.
    bands().Run(static_cast<int>(jobs.size()), [&](int a_nJob) {
        Job& job = jobs[static_cast<size_t>(a_nJob)];
        job.drawn = ReduceRows(job.plan, 0, job.plan.h);
    });
    for (Job& job : jobs) {
        cairo_surface_mark_dirty(job.target);
        Slot* slot = job.drawn ? Find(job.wanted->owner.get(), job.wanted->owner) : nullptr;
        if (!slot) {
            cairo_surface_destroy(job.target);
            continue;
        }
        Keep(*slot, RgbKey(job.wanted->rgb), job.wanted->width, job.wanted->height, job.target);
    }
}

void SpriteSurfaces::Sweep() {
    Prepared().DropExpired();
    if (m_soon)
        m_soon->DropUnheld();
    else
        m_soon = std::make_unique<Soon>();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto next = std::next(it);
        if (it->second.owner.expired()) Erase(it);
        it = next;
    }
    m_scaled.Sweep();
}

}  // namespace vesko::engine
