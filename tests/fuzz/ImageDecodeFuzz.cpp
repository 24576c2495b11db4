// libFuzzer target: the PNG and JPEG decoders must never crash and never allocate past the decoding budget,
// must log every refusal, must leave a texture they load into unchanged on failure, and every image they give
// must be a whole texture of a format they promise that the PNG writer keeps exactly.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace vesko;
using engine::TextureFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    fuzz::QuietLog();
    const std::span<const uint8_t> bytes(a_data, a_size);
    engine::LogCapture log;
    const auto image = engine::ImageCodec::Decode(bytes);

    auto into = engine::Texture2D::Create2x2({0.25f, 0.5f, 0.75f, 1});
    const auto before = into->GetPixels32();
    if (into->LoadImage(bytes) != static_cast<bool>(image)) fuzz::Fail("LoadImage and Decode disagree");

    if (!image) {
        if (log.Count(engine::LogLevel::Error) == 0) fuzz::Fail("a refused image was not logged");
        if (into->width() != 2 || into->height() != 2 || into->GetPixels32() != before)
            fuzz::Fail("a failed LoadImage changed the texture");
        return 0;
    }
    const int64_t pixels = int64_t{image->width()} * image->height();
    if (image->width() <= 0 || image->height() <= 0 || pixels > engine::ImageCodec::kMaxDecodePixels)
        fuzz::Fail("an image outside the decoding budget");
    if (image->rawData().size() != static_cast<size_t>(pixels) * image->bytesPerPixel())
        fuzz::Fail("the pixels do not fill the texture");
    const bool png = engine::PngCodec::HasSignature(bytes);
    const TextureFormat f = image->format();
    if (f == TextureFormat::Alpha8 || (!png && f == TextureFormat::RGBA32))
        fuzz::Fail("a format the decoder does not promise");
    if (into->width() != image->width() || into->height() != image->height() || into->format() != f)
        fuzz::Fail("LoadImage took another size or format");

    // Small images only: the writer is the slow part.
    if (pixels <= 256 * 256) {
        const std::vector<uint8_t> written = engine::PngCodec::Encode(*image, 1);
        const auto back = written.empty() ? nullptr : engine::PngCodec::Decode(written);
        if (!back || back->format() != f || back->GetPixels32() != image->GetPixels32())
            fuzz::Fail("a decoded image does not survive the PNG writer");
    }
    return 0;
}
