/*
 * Cuts sprites out of textures and turns them back into textures, flipping the row order each way,
 * and loads packaged images as sprites. Each sprite gets a pixel block of its own, while a border
 * that is not empty goes into one process-wide table, which BorderOf reads back by the sprite's
 * address. A packaged image passes from bytes through the decoder to CreateSprite over its whole
 * area. The installed loader puts a cache by path in front of that, so a path is read and decoded
 * once per installed loader.
 */
#include "platform/engine/render/Sprites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <span>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::engine {

namespace {

// Borders belong with the sprite, which has no field for them: they are kept beside it, by address, as long
// as the sprite lives.
struct BorderTable {
    // Guards both the map and the sweep threshold, so sprites may be made and asked for their
    // borders on different threads.
    std::mutex mutex;
    // The weak pointer does not prolong the sprite's life; it only tells whether the sprite behind
    // the address still exists.
    std::unordered_map<const Sprite*, std::pair<std::weak_ptr<const Sprite>, SpriteBorder>> entries;
    size_t sweepAt = 64;

    void Put(const SpriteHandle& a_sprite, SpriteBorder a_border) {
        std::lock_guard lock(mutex);
        // Dead entries are cleared only when the table reaches the threshold, which then becomes
        // twice what survived and at least 64. With 100 survivors the next sweep comes at 200
        // entries, with 10 at 64, so the cost of sweeping stays small per insertion.
        if (entries.size() >= sweepAt) {
            std::erase_if(entries, [](const auto& e) { return e.second.first.expired(); });
            sweepAt = std::max<size_t>(64, entries.size() * 2);
        }
        entries[a_sprite.get()] = {a_sprite, a_border};
    }
    SpriteBorder Get(const Sprite& a_sprite) {
        std::lock_guard lock(mutex);
        auto it = entries.find(&a_sprite);
        if (it == entries.end()) return {};
        // An expired owner locks to null, which cannot equal the address asked for, so an entry
        // left by a dead sprite answers with an empty border.
        auto alive = it->second.first.lock();
        return alive.get() == &a_sprite ? it->second.second : SpriteBorder{};
    }
};

BorderTable& Borders() {
    static BorderTable table;
    return table;
}

}  // namespace

SpriteHandle CreateSprite(const Texture2D& a_texture, Rect a_rect, Vec2 a_pivot, std::string a_name,
                          SpriteBorder a_border) {
    // Position and size are rounded separately, halves away from zero: x 10.5 with width 20.5
    // becomes 11 and 21.
    const int x = static_cast<int>(std::lround(a_rect.x)), y = static_cast<int>(std::lround(a_rect.y));
    const int w = static_cast<int>(std::lround(a_rect.width)),
              h = static_cast<int>(std::lround(a_rect.height));
    // The size is subtracted from the texture's instead of being added to the position, so a huge
    // position cannot overflow the sum. In a texture 100 wide, a width of 30 allows x up to 70.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > a_texture.width() - w || y > a_texture.height() - h) {
        Log::Error("CreateSprite: rectangle (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                   std::to_string(w) + " x " + std::to_string(h) + ") is outside the texture of " +
                   std::to_string(a_texture.width()) + " x " + std::to_string(a_texture.height()));
        return nullptr;
    }
    auto pixels = std::make_shared<PixelData>();
    pixels->width = w;
    pixels->height = h;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // Textures keep the bottom row first, sprite pixels the top row.
    if (a_texture.format() == TextureFormat::RGBA32) {
        // Straight from the texture's rows: no block copied out first, no zeros written to be overwritten.
        const std::span<const uint8_t> data = a_texture.rawData();
        pixels->rgba.reserve(rowBytes * h);
        // Starts at the rectangle's highest row, which is its top: y 2 and h 3 read texture rows
        // 4, 3, 2.
        for (int row = y + h - 1; row >= y; --row) {
            const uint8_t* from = data.data() + (static_cast<size_t>(row) * a_texture.width() + x) * 4;
            pixels->rgba.insert(pixels->rgba.end(), from, from + rowBytes);
        }
    } else {
        // Other formats are converted to Color32 first. The block holds only the rectangle, so its
        // rows count from 0: with h 3, sprite row 0 comes from block row 2.
        const std::vector<Color32> block = a_texture.GetPixels32(x, y, w, h);
        pixels->rgba.resize(rowBytes * h);
        for (int row = 0; row < h; ++row)
            std::memcpy(pixels->rgba.data() + static_cast<size_t>(row) * rowBytes,
                        block.data() + static_cast<size_t>(h - 1 - row) * w, rowBytes);
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(a_name);
    sprite->width = w;
    sprite->height = h;
    sprite->pivot = a_pivot;
    sprite->pixels = std::move(pixels);
    SpriteHandle handle = std::move(sprite);
    if (!a_border.empty()) Borders().Put(handle, a_border);
    return handle;
}

namespace {
Rect Whole(const Texture2D& a_texture) {
    return {0, 0, static_cast<float>(a_texture.width()), static_cast<float>(a_texture.height())};
}
}  // namespace

SpriteHandle CreateSprite(const Texture2D& a_texture) { return CreateSprite(a_texture, Whole(a_texture)); }

std::shared_ptr<Texture2D> TextureOf(const Sprite& a_sprite) {
    const PixelData* p = a_sprite.pixels.get();
    // The buffer must hold four bytes for every pixel of the stated size, because the row copies
    // below check nothing themselves.
    if (!p || p->width <= 0 || p->height <= 0 ||
        p->rgba.size() < static_cast<size_t>(p->width) * p->height * 4)
        return nullptr;
    auto texture = Texture2D::Create(p->width, p->height, TextureFormat::RGBA32);
    if (!texture) return nullptr;
    const size_t rowBytes = static_cast<size_t>(p->width) * 4;
    for (int row = 0; row < p->height; ++row)
        std::memcpy(texture->rawData().data() + static_cast<size_t>(p->height - 1 - row) * rowBytes,
                    p->rgba.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
    texture->Apply();
    return texture;
}

SpriteBorder BorderOf(const Sprite& a_sprite) { return Borders().Get(a_sprite); }

SpriteHandle LoadPackagedSprite(const Resources& a_resources, std::string_view a_path) {
    const std::string path = "assets/" + std::string(a_path);
    auto bytes = a_resources.LoadBytes(path);
    if (!bytes) {
        Log::Warning("no packaged image '" + std::string(a_path) + "'");
        return nullptr;
    }
    auto texture = ImageCodec::Decode(*bytes);
    if (!texture) {
        Log::Warning("packaged image '" + std::string(a_path) + "' cannot be decoded");
        return nullptr;
    }
    // The sprite is named after the last path segment: "Images/ko/icon_home" gives "icon_home",
    // and a path without a slash is used whole.
    const size_t slash = a_path.find_last_of('/');
    return CreateSprite(*texture, Whole(*texture), {0.5f, 0.5f},
                        std::string(slash == std::string_view::npos ? a_path : a_path.substr(slash + 1)));
}

void InstallPackagedSpriteLoader(Engine& a_engine) {
    // Held by shared pointer so that copies of the loader function use one cache. It holds its
    // sprites strongly, so they stay until the last copy of the loader goes.
    auto cache = std::make_shared<std::unordered_map<std::string, SpriteHandle>>();
    // A plain pointer: the engine's resources must outlive the loader.
    const Resources* resources = &a_engine.resources();
    a_engine.Extension<UiSystem>().SetSpriteLoader(
        [cache, resources](std::string_view a_path) -> SpriteHandle {
            // Nothing locks this map, so calls of the loader must not overlap.
            auto it = cache->find(std::string(a_path));
            if (it != cache->end()) return it->second;
            SpriteHandle sprite = LoadPackagedSprite(*resources, a_path);
            cache->emplace(std::string(a_path), sprite);  // a missing one is remembered too, and logged once
            return sprite;
        });
}

}  // namespace vesko::engine
