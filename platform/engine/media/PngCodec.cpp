#include "platform/engine/media/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"

namespace vesko::engine {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint64_t kMaxDeflateRatio = 1032;

// What the classic writer's callbacks share. Plain data only: libpng leaves through longjmp.
struct WriteState {
    std::vector<uint8_t>* out = nullptr;
    char error[200] = {};
};

void OnWriteError(png_structp a_png, png_const_charp a_msg) {
    auto* st = static_cast<WriteState*>(png_get_error_ptr(a_png));
    std::snprintf(st->error, sizeof st->error, "%s", a_msg ? a_msg : "unknown error");
    png_longjmp(a_png, 1);
}

void OnWriteWarning(png_structp a_png, png_const_charp a_msg) {
    (void)a_png;
    Log::Warning(std::string("PNG encode: ") + (a_msg ? a_msg : ""));
}

void OnWriteData(png_structp a_png, png_bytep a_data, png_size_t a_nLength) {
    auto* st = static_cast<WriteState*>(png_get_io_ptr(a_png));
    bool bFull = false;
    try {
        st->out->insert(st->out->end(), a_data, a_data + a_nLength);
    } catch (...) {
        bFull = true;
    }
    if (bFull) png_error(a_png, "out of memory for the encoded image");  // outside the handler: it longjmps
}

void OnFlush(png_structp) {}

uint32_t ReadBe32(const uint8_t* a_p) {
    return uint32_t{a_p[0]} << 24 | uint32_t{a_p[1]} << 16 | uint32_t{a_p[2]} << 8 | a_p[3];
}

bool IsChunk(const uint8_t* a_pType, const char* a_pName) { return std::memcmp(a_pType, a_pName, 4) == 0; }

// Text and suggested-palette chunks: nothing here reads them, and libpng allocates what their header
// declares before it reads them, and inflates the compressed ones.
bool IsSkippedChunk(const uint8_t* a_pType) {
    return IsChunk(a_pType, "tEXt") || IsChunk(a_pType, "zTXt") || IsChunk(a_pType, "iTXt") ||
           IsChunk(a_pType, "sPLT");
}

std::string ChunkName(const uint8_t* a_pType) {
    std::string name;
    for (int i = 0; i < 4; ++i) name += std::isalpha(a_pType[i]) ? static_cast<char>(a_pType[i]) : '?';
    return name;
}

// Walks the chunks up to IEND before libpng sees them: a chunk that declares more bytes than follow it is
// refused here, before anything is allocated for it. A file with skipped chunks is copied into a_rKept
// without them; a_rKept stays empty when there is nothing to drop.
bool ScanChunks(std::span<const uint8_t> a_bytes, std::vector<uint8_t>& a_rKept) {
    size_t pos = sizeof kSignature;
    size_t keptUpTo = 0;  // the bytes before this are in a_rKept once a chunk is dropped
    bool dropped = false;
    while (a_bytes.size() - pos >= 8) {
        const uint8_t* type = a_bytes.data() + pos + 4;
        const uint64_t length = ReadBe32(a_bytes.data() + pos);
        const uint64_t follow = a_bytes.size() - pos - 8;
        if (length + 4 > follow) {
            Log::Error("PNG decode failed: chunk " + ChunkName(type) + " declares " + std::to_string(length) +
                       " bytes, and " + std::to_string(follow) + " follow it");
            return false;
        }
        const size_t end = pos + 12 + static_cast<size_t>(length);
        if (IsSkippedChunk(type)) {
            if (!dropped) a_rKept.reserve(a_bytes.size());
            a_rKept.insert(a_rKept.end(), a_bytes.begin() + static_cast<long>(keptUpTo),
                           a_bytes.begin() + static_cast<long>(pos));
            keptUpTo = end;
            dropped = true;
        }
        pos = end;
        if (IsChunk(type, "IEND")) break;
    }
    if (dropped) a_rKept.insert(a_rKept.end(), a_bytes.begin() + static_cast<long>(keptUpTo), a_bytes.end());
    return true;
}

// Rows top first. Locals set before setjmp are not changed after it, so they survive the longjmp.
bool WriteRows(WriteState& a_state, png_bytep* a_rows, png_uint_32 a_nWidth, png_uint_32 a_nHeight,
               int a_nColorType, int a_nLevel) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &a_state, OnWriteError, OnWriteWarning);
    if (!png) {
        std::snprintf(a_state.error, sizeof a_state.error, "cannot create the writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(a_state.error, sizeof a_state.error, "cannot create the writer");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &a_state, OnWriteData, OnFlush);
    png_set_IHDR(png, info, a_nWidth, a_nHeight, 8, a_nColorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, a_nLevel);
    // At the fast levels trying every filter per row costs more than it saves: on a drawn screen the
    // row-above filter alone is a third faster and no larger. Stored data gains nothing from filtering.
    if (a_nLevel == 0)
        png_set_filter(png, 0, PNG_FILTER_NONE);
    else if (a_nLevel <= 3)
        png_set_filter(png, 0, PNG_FILTER_UP);
    png_write_info(png, info);
    png_write_image(png, a_rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PngCodec::HasSignature(std::span<const uint8_t> a_bytes) {
    return a_bytes.size() >= sizeof kSignature &&
           std::memcmp(a_bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::optional<std::pair<int64_t, int64_t>> PngCodec::DeclaredSize(std::span<const uint8_t> a_bytes) {
    // The signature, then the header chunk's length and type, then its width and height.
    if (!HasSignature(a_bytes) || a_bytes.size() < 24 || !IsChunk(a_bytes.data() + 12, "IHDR"))
        return std::nullopt;
    return std::pair<int64_t, int64_t>{ReadBe32(a_bytes.data() + 16), ReadBe32(a_bytes.data() + 20)};
}

std::shared_ptr<Texture2D> PngCodec::Decode(std::span<const uint8_t> a_bytes) {
    if (a_bytes.empty()) {
        Log::Error("PNG decode failed: no data");
        return nullptr;
    }
    std::vector<uint8_t> kept;
    if (HasSignature(a_bytes) && !ScanChunks(a_bytes, kept)) return nullptr;
    const std::span<const uint8_t> bytes = kept.empty() ? a_bytes : std::span<const uint8_t>(kept);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        Log::Error(std::string("PNG decode failed: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    if (!ImageCodec::CheckDeclaredSize("PNG", image.width, image.height)) {
        png_image_free(&image);
        return nullptr;
    }
    // Deflate packs at most 1032 bytes into one, and a row holds a filter byte and at least a bit a pixel:
    // a file smaller than that bound is cut short, and is refused before its pixels are allocated.
    const uint64_t leastRawBytes = uint64_t{image.height} + (uint64_t{image.width} * image.height + 7) / 8;
    if (uint64_t{bytes.size()} * kMaxDeflateRatio < leastRawBytes) {
        Log::Error("PNG decode failed: " + std::to_string(bytes.size()) + " bytes cannot hold an image of " +
                   std::to_string(image.width) + " x " + std::to_string(image.height));
        png_image_free(&image);
        return nullptr;
    }
    TextureFormat format;
    if (image.format & PNG_FORMAT_FLAG_ALPHA) {
        format = TextureFormat::RGBA32;
        image.format = PNG_FORMAT_RGBA;
    } else if (image.format & PNG_FORMAT_FLAG_COLOR) {
        format = TextureFormat::RGB24;
        image.format = PNG_FORMAT_RGB;
    } else {
        format = TextureFormat::R8;
        image.format = PNG_FORMAT_GRAY;
    }
    // 16-bit files carry sRGB levels like 8-bit ones; without this libpng takes them as linear light and
    // brightens them on the way to 8 bits.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    auto texture = Texture2D::Create(static_cast<int>(image.width), static_cast<int>(image.height), format);
    if (!texture) {
        png_image_free(&image);
        return nullptr;
    }
    // A negative stride asks for the bottom row first, the texture's own order.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, texture->rawData().data(), stride, nullptr)) {
        Log::Error(std::string("PNG decode failed: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    if (image.warning_or_error & PNG_IMAGE_WARNING) Log::Warning(std::string("PNG decode: ") + image.message);
    png_image_free(&image);
    texture->Apply();
    return texture;
}

std::vector<uint8_t> PngCodec::Encode(const Texture2D& a_texture, int a_nCompressionLevel) {
    const int w = a_texture.width(), h = a_texture.height();
    const auto data = a_texture.rawData();
    int colorType = PNG_COLOR_TYPE_RGBA;
    std::vector<uint8_t> converted;
    const uint8_t* base = data.data();
    size_t rowBytes = static_cast<size_t>(w) * a_texture.bytesPerPixel();
    switch (a_texture.format()) {
        case TextureFormat::RGBA32:
            colorType = PNG_COLOR_TYPE_RGBA;
            break;
        case TextureFormat::RGB24:
            colorType = PNG_COLOR_TYPE_RGB;
            break;
        case TextureFormat::R8:
            colorType = PNG_COLOR_TYPE_GRAY;
            break;
        case TextureFormat::Alpha8:
            // Coverage only: written as white with that alpha, so it reads back as the same pixels.
            colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
            converted.resize(data.size() * 2);
            for (size_t i = 0; i < data.size(); ++i) {
                converted[2 * i] = 255;
                converted[2 * i + 1] = data[i];
            }
            base = converted.data();
            rowBytes = static_cast<size_t>(w) * 2;
            break;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int i = 0; i < h; ++i)
        rows[i] = const_cast<png_bytep>(base + static_cast<size_t>(h - 1 - i) * rowBytes);
    std::vector<uint8_t> out;
    out.reserve(rowBytes * h / 8 + 1024);
    WriteState state;
    state.out = &out;
    if (!WriteRows(state, rows.data(), static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), colorType,
                   std::clamp(a_nCompressionLevel, 0, 9))) {
        Log::Error(std::string("PNG encode failed: ") + state.error);
        return {};
    }
    return out;
}

}  // namespace vesko::engine
