// The visual operations of HUtil: texture fitting, cropping and capture, sprite makers, the interface hit
// test and the text-ellipsis fitter. Main thread.
#include <limits>
#include <unordered_map>

#include "framework/core/data/Utf8.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/SpriteSurfaces.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Log;
using engine::Texture2D;
using Texture = HUtil::Texture;

namespace {

// Truncates toward zero, saturating at the ends of the integer range (NaN is 0), so that no float reaches a
// cast it does not fit.
int Truncate(float a_f) {
    if (!(a_f == a_f)) return 0;
    if (a_f >= 2147483520.f) return std::numeric_limits<int>::max();
    if (a_f <= -2147483648.f) return std::numeric_limits<int>::min();
    return static_cast<int>(a_f);
}

std::string SizeText(int a_nWidth, int a_nHeight) {
    return std::to_string(a_nWidth) + " x " + std::to_string(a_nHeight);
}

// The pixels of sprites made of a texture, by texture, as long as some sprite holds them: a list that shows
// one cached picture in many rows holds its pixels once, and a memory-cache hit costs no copy. A texture
// applied since gets new ones.
class SnapshotTable {
public:
    std::shared_ptr<const engine::PixelData> Find(const Texture& a_texture) const {
        auto it = m_entries.find(a_texture.get());
        if (it == m_entries.end() || it->second.texture.lock() != a_texture ||
            it->second.version != a_texture->version())
            return nullptr;
        return it->second.pixels.lock();
    }
    void Put(const Texture& a_texture, const std::shared_ptr<const engine::PixelData>& a_pixels) {
        if (m_entries.size() >= m_nSweepAt) {
            std::erase_if(m_entries, [](const auto& e) { return e.second.pixels.expired(); });
            m_nSweepAt = std::max<size_t>(64, m_entries.size() * 2);
        }
        m_entries[a_texture.get()] = Entry{a_texture, a_texture->version(), a_pixels};
    }

private:
    struct Entry {
        std::weak_ptr<Texture2D> texture;
        uint64_t version = 0;
        std::weak_ptr<const engine::PixelData> pixels;
    };
    std::unordered_map<const Texture2D*, Entry> m_entries;
    size_t m_nSweepAt = 64;
};

SnapshotTable& Snapshots() {
    static SnapshotTable table;
    return table;
}

// Half the size (rounded up), each pixel the mean of its 2 x 2 block (edge pixels stand in for the missing
// ones), colours weighted by alpha like the engine's scaling. Cheap integer passes: large shrinks go through
// these first, so the engine's finer filter only does the last step of less than two.
Texture Halved(const Texture2D& a_source) {
    const int w = a_source.width(), h = a_source.height();
    const int ow = (w + 1) / 2, oh = (h + 1) / 2;
    auto out = Texture2D::Create(ow, oh, a_source.format());
    if (!out) return nullptr;
    const int bpp = a_source.bytesPerPixel();
    const bool weighted = a_source.format() == engine::TextureFormat::RGBA32;
    const uint8_t* in = a_source.rawData().data();
    uint8_t* dst = out->rawData().data();
    for (int y = 0; y < oh; ++y) {
        const uint8_t* row0 = in + static_cast<size_t>(2 * y) * w * bpp;
        const uint8_t* row1 = in + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w * bpp;
        for (int x = 0; x < ow; ++x) {
            const size_t x0 = static_cast<size_t>(2 * x) * bpp,
                         x1 = static_cast<size_t>(std::min(2 * x + 1, w - 1)) * bpp;
            const uint8_t* q[4] = {row0 + x0, row0 + x1, row1 + x0, row1 + x1};
            uint8_t* o = dst + (static_cast<size_t>(y) * ow + x) * bpp;
            if (weighted) {
                const unsigned alpha = q[0][3] + q[1][3] + q[2][3] + q[3][3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned sum =
                        q[0][c] * q[0][3] + q[1][c] * q[1][3] + q[2][c] * q[2][3] + q[3][c] * q[3][3];
                    o[c] = alpha ? static_cast<uint8_t>((sum + alpha / 2) / alpha) : 0;
                }
                o[3] = static_cast<uint8_t>((alpha + 2) / 4);
            } else {
                for (int c = 0; c < bpp; ++c)
                    o[c] = static_cast<uint8_t>((q[0][c] + q[1][c] + q[2][c] + q[3][c] + 2) / 4);
            }
        }
    }
    return out;
}

bool IsTrailingSpace(std::string_view a_str, size_t& a_nLength) {
    for (std::string_view space : {" ", "\t", "\n", "\r", "\v", "\f", "\u00a0", "\u3000"}) {
        if (a_nLength >= space.size() && a_str.substr(a_nLength - space.size(), space.size()) == space) {
            a_nLength -= space.size();
            return true;
        }
    }
    return false;
}

}  // namespace

Texture HUtil::AutoResizeTexture(const Texture& pSource, float a_fMaxWidth, float a_fMaxHeight) {
    if (a_fMaxWidth == 0 && a_fMaxHeight == 0) return nullptr;
    if (!pSource) {
        Log::Error("HUtil.AutoResizeTexture: no texture");
        return nullptr;
    }
    float width = static_cast<float>(pSource->width()), height = static_cast<float>(pSource->height());
    bool resize = false;
    if (a_fMaxWidth > 0 && a_fMaxWidth < width) {
        height = height * a_fMaxWidth / width;
        width = a_fMaxWidth;
        resize = true;
    }
    if (a_fMaxHeight > 0 && a_fMaxHeight < height) {
        width = width * a_fMaxHeight / height;
        height = a_fMaxHeight;
        resize = true;
    }
    if (!resize) return pSource;
    const int newWidth = Truncate(width), newHeight = Truncate(height);
    Texture reduced;
    while (newWidth > 0 && newHeight > 0) {
        const Texture2D& from = reduced ? *reduced : *pSource;
        if (from.width() < 2 * newWidth || from.height() < 2 * newHeight) break;
        reduced = Halved(from);
    }
    const bool exact = reduced && reduced->width() == newWidth && reduced->height() == newHeight;
    auto scaled = exact ? reduced : engine::ScaledCopy(reduced ? *reduced : *pSource, newWidth, newHeight);
    if (!scaled) {
        Log::Error("HUtil.AutoResizeTexture: cannot resize " + SizeText(pSource->width(), pSource->height()) +
                   " to " + SizeText(newWidth, newHeight));
        return nullptr;
    }
    pSource->CopyFrom(*scaled);
    return pSource;
}

Texture HUtil::CreateThumbnailTexture(const Texture& a_texture, float a_fMaxLength) {
    Texture resized = AutoResizeTexture(a_texture, a_fMaxLength, a_fMaxLength);
    if (!resized) return nullptr;
    const int w = resized->width(), h = resized->height();
    const int side = std::min(w, h);
    return CropTexture(resized, {static_cast<float>(w / 2 - side / 2), static_cast<float>(h / 2 - side / 2),
                                 static_cast<float>(side), static_cast<float>(side)});
}

Texture HUtil::CropTexture(const Texture& a_texture, engine::Rect a_rcCrop) {
    if (!a_texture) {
        Log::Error("HUtil.CropTexture: no texture");
        return nullptr;
    }
    const int x = Truncate(a_rcCrop.x), y = Truncate(a_rcCrop.y);
    const int w = Truncate(a_rcCrop.width), h = Truncate(a_rcCrop.height);
    // Compared without sums, so that huge values cannot overflow into the texture.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > a_texture->width() - w || y > a_texture->height() - h) {
        Log::Error("HUtil.CropTexture: the block (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                   SizeText(w, h) + " leaves the texture of " +
                   SizeText(a_texture->width(), a_texture->height()));
        return nullptr;
    }
    auto out = Texture2D::Create(w, h, engine::TextureFormat::RGBA32);
    if (!out || !out->SetPixels32(a_texture->GetPixels32(x, y, w, h))) return nullptr;
    out->Apply();
    return out;
}

namespace {

// The screen block under the rectangle at the canvas scale: its lower-left corner, width and height.
struct ScreenBlock {
    int x, y, width, height;
};
ScreenBlock BlockUnder(engine::RectTransform& a_rt, engine::CanvasScaler& a_canvasScaler) {
    const float scale = a_canvasScaler.object().localScale().x;
    const engine::Rect rect = a_rt.rect();
    const int width = Truncate(rect.width * scale), height = Truncate(rect.height * scale);
    // The middle of the rectangle on the screen (world units of a root canvas are screen pixels), whatever
    // its pivot.
    engine::Vec3 corners[4];
    a_rt.GetWorldCorners(corners);
    const float centreX = (corners[0].x + corners[2].x) / 2, centreY = (corners[0].y + corners[2].y) / 2;
    return {Truncate(centreX - static_cast<float>(width / 2)),
            Truncate(centreY - static_cast<float>(height / 2)), width, height};
}

}  // namespace

Texture HUtil::CaptureRectTransform(engine::RectTransform* a_rt, engine::CanvasScaler* a_canvasScaler) {
    if (!a_rt || !a_canvasScaler) {
        Log::Error("HUtil.CaptureRectTransform: no rectangle or no canvas scaler");
        return nullptr;
    }
    const ScreenBlock block = BlockUnder(*a_rt, *a_canvasScaler);
    auto texture = Texture2D::Create(block.width, block.height, engine::TextureFormat::RGBA32);
    if (!texture) return nullptr;
    // The read refuses, with its own log line, an area that leaves the screen or a screen not drawn yet.
    if (!engine::ReadPixels(block.x, block.y, block.width, block.height, *texture, 0, 0)) {
        Log::Error("HUtil.CaptureRectTransform: cannot read the screen under " + a_rt->object().name());
        return nullptr;
    }
    texture->Apply();
    return texture;
}

std::shared_ptr<engine::RenderTexture> HUtil::CopyRectTransform(engine::RectTransform* a_rt,
                                                                engine::CanvasScaler* a_canvasScaler) {
    if (!a_rt || !a_canvasScaler) {
        Log::Error("HUtil.CopyRectTransform: no rectangle or no canvas scaler");
        return nullptr;
    }
    const ScreenBlock block = BlockUnder(*a_rt, *a_canvasScaler);
    if (!Texture2D::IsValidSize(block.width, block.height)) {
        Log::Error("HUtil.CopyRectTransform: no picture of " + std::to_string(block.width) + " x " +
                   std::to_string(block.height) + " under " + a_rt->object().name());
        return nullptr;
    }
    std::shared_ptr<engine::RenderTexture> copy =
        engine::CopyPixels(block.x, block.y, block.width, block.height);
    if (!copy) Log::Error("HUtil.CopyRectTransform: cannot read the screen under " + a_rt->object().name());
    return copy;
}

engine::SpriteHandle HUtil::BlockToSprite(const engine::RenderTexture& a_block) {
    auto texture = Texture2D::Create(a_block.width(), a_block.height(), engine::TextureFormat::RGBA32);
    if (!texture || !engine::ReadPixels(a_block, 0, 0, a_block.width(), a_block.height(), *texture, 0, 0))
        return nullptr;
    texture->Apply();
    engine::SpriteHandle sprite = engine::CreateSprite(*texture);
    if (sprite) engine::SpriteSurfaces::Prepare(sprite->pixels);
    return sprite;
}

engine::SpriteHandle HUtil::Texture2DToSprite(const Texture& a_texture) {
    if (!a_texture) {
        Log::Error("HUtil.Texture2DToSprite: no texture");
        return nullptr;
    }
    if (auto pixels = Snapshots().Find(a_texture)) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->width = a_texture->width();
        sprite->height = a_texture->height();
        sprite->pixels = std::move(pixels);
        return sprite;
    }
    engine::SpriteHandle made = engine::CreateSprite(*a_texture);
    if (made) Snapshots().Put(a_texture, made->pixels);
    return made;
}

engine::SpriteHandle HUtil::GetEmptySprite() { return Texture2DToSprite(Texture2D::Create2x2({0, 0, 0, 0})); }

engine::SpriteHandle HUtil::GetFilledSprite(engine::Color a_color) {
    return Texture2DToSprite(Texture2D::Create2x2(a_color));
}

std::vector<engine::RaycastResult> HUtil::RayToGUIObjects(engine::Vec2 a_vtPos, engine::Canvas* a_canvas) {
    std::vector<engine::RaycastResult> hits;
    if (!a_canvas) return hits;
    if (auto* raycaster = a_canvas->GetComponent<engine::GraphicRaycaster>())
        raycaster->Raycast(a_vtPos, hits);
    return hits;
}

void HUtil::AutoEllipsis(engine::Text* a_text, float a_fMaxHeight, std::string_view a_string,
                         int32_t a_nMargin, std::string_view a_strEllipsisText) {
    if (!a_text) {
        Log::Error("HUtil.AutoEllipsis: no text widget");
        return;
    }
    const std::string suffix =
        std::string(static_cast<size_t>(std::max(a_nMargin, 0)), ' ') + std::string(a_strEllipsisText);
    // A text that shows data (SetPlainText) keeps showing it as typed.
    const bool plain = a_text->showsPlainText();
    const auto show = [a_text, plain](std::string a_strShown) {
        if (plain)
            a_text->SetPlainText(std::move(a_strShown));
        else
            a_text->SetText(std::move(a_strShown));
    };
    // Where each character ends, so that prefixes never split one.
    std::vector<size_t> ends;
    for (size_t pos = 0; pos < a_string.size();) {
        if (!utf8::Decode(a_string, pos)) ++pos;
        ends.push_back(pos);
    }
    // The first prefix that no longer fits: a longer prefix never needs less height, and every try is a
    // whole text layout, whose cost grows with the prefix. So the window is found by doubling from a short
    // prefix first (a long comment cut to a few lines never lays out much more than what is shown), then
    // halved.
    const auto overflows = [&](size_t a_nIndex) {
        show(std::string(a_string.substr(0, ends[a_nIndex])) + suffix);
        return a_text->preferredHeight() > a_fMaxHeight;
    };
    size_t lo = 0, hi = ends.size();
    bool cut = false;
    for (size_t probe = 32; probe < hi; probe *= 2) {
        if (overflows(probe)) {
            hi = probe;
            cut = true;
            break;
        }
        lo = probe + 1;
    }
    // No probe overflowed: the whole text is tried next, as a text that fits with the ellipsis after it
    // fits whole (so does every shorter prefix), where halving down to its end would take several layouts.
    if (!cut && lo < hi) {
        if (!overflows(hi - 1)) {
            show(std::string(a_string));
            return;
        }
        hi -= 1;
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (overflows(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    // The whole text when it fits, or when even its first two characters do not.
    if (lo < 2 || lo == ends.size()) {
        show(std::string(a_string));
        return;
    }
    size_t length = ends[lo - 2];
    while (IsTrailingSpace(a_string, length)) {
    }
    show(std::string(a_string.substr(0, length)) + std::string(a_strEllipsisText));
}

}  // namespace vesko
