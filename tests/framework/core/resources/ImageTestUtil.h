#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/support/LoopbackServer.h"

namespace vesko::test {

// An opaque RGBA32 texture whose pixels tell their place: red = x, green = y (both modulo 256), blue = the
// seed, so that crops, origins and copies can be checked pixel by pixel.
inline std::shared_ptr<engine::Texture2D> PatternTexture(int a_nWidth, int a_nHeight, uint8_t a_nSeed = 0) {
    auto texture = engine::Texture2D::Create(a_nWidth, a_nHeight, engine::TextureFormat::RGBA32);
    for (int y = 0; y < a_nHeight; ++y)
        for (int x = 0; x < a_nWidth; ++x)
            texture->SetPixel(x, y, engine::ToColor({uint8_t(x), uint8_t(y), a_nSeed, 255}));
    texture->Apply();
    return texture;
}

inline std::string AsText(const std::vector<uint8_t>& a_bytes) {
    return std::string(a_bytes.begin(), a_bytes.end());
}

inline std::string PngBytes(int a_nWidth, int a_nHeight, uint8_t a_nSeed = 0) {
    return AsText(engine::PngCodec::Encode(*PatternTexture(a_nWidth, a_nHeight, a_nSeed)));
}

inline std::string JpegBytes(int a_nWidth, int a_nHeight, uint8_t a_nSeed = 0) {
    return AsText(engine::JpegCodec::Encode(*PatternTexture(a_nWidth, a_nHeight, a_nSeed)));
}

inline ScriptedReply ImageReply(std::string a_body, std::string a_contentType = "image/png") {
    return ScriptedReply{200, std::move(a_body), std::move(a_contentType)};
}

// The first entry of the first quantisation table of a JPEG file (the luminance DC step), or -1.
inline int FirstQuantStep(const std::string& a_jpeg) {
    for (size_t i = 2; i + 5 < a_jpeg.size(); ++i)
        if (uint8_t(a_jpeg[i]) == 0xFF && uint8_t(a_jpeg[i + 1]) == 0xDB) return uint8_t(a_jpeg[i + 5]);
    return -1;
}

inline bool IsPng(const std::string& a_bytes) { return a_bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }
inline bool IsJpeg(const std::string& a_bytes) { return a_bytes.rfind("\xFF\xD8\xFF", 0) == 0; }

}  // namespace vesko::test
