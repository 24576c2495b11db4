#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/media/Texture2D.h"

namespace vesko::engine {

class RenderTexture;

// Copies a block of the target (x, y from its lower-left corner, width, height) into the texture with the
// block's lower-left corner at (a_nDestX, a_nDestY), colours straight. A block that does not fit either side
// is refused whole with a log line.
bool ReadPixels(const RenderTexture& a_source, int a_nX, int a_nY, int a_nWidth, int a_nHeight,
                Texture2D& a_dest, int a_nDestX, int a_nDestY);
// The same from the current engine's active render target, or from the screen's last frame when none is
// active.
bool ReadPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight, Texture2D& a_dest, int a_nDestX,
                int a_nDestY);
// The block of the same target copied as it is (premultiplied), into a target of the block's size; none, with
// a log line, for a block that does not fit. Cheap enough for a frame: the colour conversion of ReadPixels
// can then run on another thread, on the copy.
std::shared_ptr<RenderTexture> CopyPixels(int a_nX, int a_nY, int a_nWidth, int a_nHeight);

// The screen's last frame as a new texture of the screen's size; none before the first frame.
std::shared_ptr<Texture2D> ReadScreen(TextureFormat a_format = TextureFormat::RGB24);
// Writes the screen's last frame as PNG (through the PNG codec); false, with a log line, on failure.
bool SaveScreenPng(const std::filesystem::path& a_path);

}  // namespace vesko::engine
