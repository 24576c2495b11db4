#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/media/Color.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/RaycastResult.h"
#include "platform/engine/ui/Sprite.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::engine {
class Canvas;
class CanvasScaler;
class RectTransform;
class RenderTexture;
class Text;
}  // namespace vesko::engine

namespace vesko {

// Stateless helpers the framework and the screens share. MD5, the distances, the size ratio and ByteToInt are
// pure and may run on any thread; IsConnectedInternet and the texture, sprite, hit-test and text operations
// are called on the main thread.
class HUtil {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};

    // True when the application is not in offline mode and the device reports some network reachability.
    static bool IsConnectedInternet();

    // The MD5 digest of the text's bytes as 32 lowercase hexadecimal digits.
    static std::string MD5(std::string_view strToEncrypt);

    // Metres between two points (degrees) on the WGS-84 ellipsoid by a single pass of Vincenty's inverse
    // formula: the longitude difference is taken as lambda and never refined, so two points on the equator
    // measure along the polar radius. Identical points give exactly 0.
    static double distance(double P1_latitude, double P1_longitude, double P2_latitude, double P2_longitude);
    // The plane distance.
    static float GetDistance(float a_fFromX, float a_fFromY, float a_fToX, float a_fToY);

    // The source size scaled to the new width (when positive), unless the new height is positive and smaller
    // than the height that gives; else scaled to the new height. Both 0 gives (0, 0).
    static engine::Vec2 GetResizedSizeApplyRatio(engine::Vec2 a_vtOriginSize, float a_fNewWidth = 0,
                                                 float a_fNewHeight = 0);

    // The bytes read as a big-endian number; only the last four survive. 0 for no bytes.
    static int32_t ByteToInt(std::span<const uint8_t> a_bytes);

    using Texture = std::shared_ptr<engine::Texture2D>;

    // Fits the texture inside the limits with its aspect kept, resizing it in place (a limit of 0 or less is
    // no limit), and answers it; unchanged when it fits already. None when both limits are 0, for no texture
    // and for a size that cannot be made (logged).
    static Texture AutoResizeTexture(const Texture& pSource, float a_fMaxWidth = 1920,
                                     float a_fMaxHeight = 1920);
    // Resizes the texture in place to fit a square of the length, then answers a new texture of its centred
    // square; none when either step fails.
    static Texture CreateThumbnailTexture(const Texture& a_texture, float a_fMaxLength = 512);
    // A new RGBA32 texture of the block at (x, y) from the lower-left corner, each value truncated; none
    // (logged) for no texture or a block that is empty or leaves the texture.
    static Texture CropTexture(const Texture& a_texture, engine::Rect a_rcCrop);
    // The screen pixels under the rectangle, read back from what the screen holds now (so call it after
    // the area has been drawn) into a new RGBA32 texture scaled by the scaler's canvas scale; none (logged)
    // when the area leaves the screen or nothing has been drawn.
    static Texture CaptureRectTransform(engine::RectTransform* a_rt, engine::CanvasScaler* a_canvasScaler);
    // The same pixels in two steps, for a large area: the block copied as the screen holds it (main thread,
    // cheap), then, on any thread, the sprite of it with its pivot in the middle and its drawing surface made
    // ahead, so that neither the conversion nor the sprite's first draw lands on a frame. Each none (logged)
    // where CaptureRectTransform would give none.
    static std::shared_ptr<engine::RenderTexture> CopyRectTransform(engine::RectTransform* a_rt,
                                                                    engine::CanvasScaler* a_canvasScaler);
    static engine::SpriteHandle BlockToSprite(const engine::RenderTexture& a_block);

    // A new sprite of the whole texture with its pivot in the middle, none for no texture. Its pixels are a
    // snapshot of the texture as last applied; sprites made of an unchanged texture share one snapshot.
    static engine::SpriteHandle Texture2DToSprite(const Texture& a_texture);
    // New 2 x 2 sprites, fully transparent or of one colour.
    static engine::SpriteHandle GetEmptySprite();
    static engine::SpriteHandle GetFilledSprite(engine::Color a_color);

    // The graphics of the canvas under the screen point as its graphic raycaster finds them, topmost first;
    // empty without a canvas or a raycaster on it.
    static std::vector<engine::RaycastResult> RayToGUIObjects(engine::Vec2 a_vtPos, engine::Canvas* a_canvas);

    // Cuts the text so that the widget's preferred height stays within the height: the longest prefix that
    // fits with the margin's spaces and the ellipsis after it, shown with the ellipsis alone; the whole text
    // when it fits or when even its first two characters do not.
    static void AutoEllipsis(engine::Text* a_text, float a_fMaxHeight, std::string_view a_string,
                             int32_t a_nMargin = 0, std::string_view a_strEllipsisText = "\u2026");
};

}  // namespace vesko
