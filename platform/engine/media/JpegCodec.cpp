#include "platform/engine/media/JpegCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"

namespace vesko::engine {

namespace {

struct HandleDeleter {
    void operator()(void* a_h) const {
        if (a_h) tjDestroy(a_h);
    }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

// One compressor and one decompressor per thread: a handle keeps state between calls.
tjhandle Decompressor() {
    thread_local Handle h(tjInitDecompress());
    return h.get();
}

tjhandle Compressor() {
    thread_local Handle h(tjInitCompress());
    return h.get();
}

std::string ErrorText(tjhandle a_h) {
    const char* s = tjGetErrorStr2(a_h);
    return s ? s : "unknown error";
}

std::string Lower(std::string_view a_str) {
    std::string out(a_str);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// libjpeg words its messages "Corrupt JPEG data: ..." and "Premature end of JPEG file", but only
// TurboJPEG's text of the first warning reaches us. Stray bytes between markers leave the image whole, so
// they stay a warning.
bool IsCorruptDataWarning(std::string_view a_text) {
    const std::string text = Lower(a_text);
    if (text.find("extraneous bytes before marker") != std::string::npos) return false;
    return text.find("corrupt jpeg data") != std::string::npos ||
           text.find("premature end") != std::string::npos;
}

// What the markers before the first scan say: the frame's coding and where the coded data begins.
struct Layout {
    bool arithmetic = false;
    size_t scanData = 0;  // 0: no scan found
};

// Walks the marker segments as the decoder does (stray bytes before a marker are skipped) up to the first
// start of scan.
Layout ReadLayout(std::span<const uint8_t> a_bytes) {
    Layout layout;
    size_t i = 2;
    while (i < a_bytes.size()) {
        while (i < a_bytes.size() && a_bytes[i] != 0xff) ++i;
        while (i < a_bytes.size() && a_bytes[i] == 0xff) ++i;
        if (i >= a_bytes.size()) break;
        const uint8_t marker = a_bytes[i++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no length
        if (marker == 0xd9 || i + 2 > a_bytes.size()) break;
        const size_t length = size_t{a_bytes[i]} << 8 | a_bytes[i + 1];
        // Frames C9-CB and CD-CF are arithmetic-coded (C8 is reserved, CC the arithmetic tables).
        if (marker >= 0xc9 && marker <= 0xcf && marker != 0xcc) layout.arithmetic = true;
        if (marker == 0xda) {
            layout.scanData = std::min(i + length, a_bytes.size());
            break;
        }
        i += length;
    }
    return layout;
}

}  // namespace

bool JpegCodec::HasSignature(std::span<const uint8_t> a_bytes) {
    return a_bytes.size() >= 3 && a_bytes[0] == 0xff && a_bytes[1] == 0xd8 && a_bytes[2] == 0xff;
}

int JpegCodec::QualityToInt(float a_fQuality) {
    if (std::isnan(a_fQuality)) a_fQuality = kDefaultQuality;
    return static_cast<int>(std::lround(std::clamp(a_fQuality, 1.f, 100.f)));
}

std::optional<std::pair<int64_t, int64_t>> JpegCodec::DeclaredSize(std::span<const uint8_t> a_bytes) {
    tjhandle h = Decompressor();
    int w = 0, ht = 0, subsamp = 0, colorspace = 0;
    if (!h || a_bytes.empty() ||
        (tjDecompressHeader3(h, a_bytes.data(), static_cast<unsigned long>(a_bytes.size()), &w, &ht, &subsamp,
                             &colorspace) != 0 &&
         tjGetErrorCode(h) == TJERR_FATAL))
        return std::nullopt;
    return std::pair<int64_t, int64_t>{w, ht};
}

std::shared_ptr<Texture2D> JpegCodec::Decode(std::span<const uint8_t> a_bytes) {
    return Decode(a_bytes, 0, 0);
}

std::shared_ptr<Texture2D> JpegCodec::Decode(std::span<const uint8_t> a_bytes, int a_nFitWidth,
                                             int a_nFitHeight) {
    if (a_bytes.empty()) {
        Log::Error("JPEG decode failed: no data");
        return nullptr;
    }
    tjhandle h = Decompressor();
    if (!h) {
        Log::Error("JPEG decode failed: cannot create the decoder");
        return nullptr;
    }
    // Both calls answer -1 for warnings as well as for failures; only the error code tells them apart.
    std::string warning;
    auto failed = [&](int a_rc) {
        if (a_rc == 0) return false;
        const std::string text = ErrorText(h);
        if (tjGetErrorCode(h) == TJERR_FATAL) {
            Log::Error("JPEG decode failed: " + text);
            return true;
        }
        // Damaged or cut-off image data would show as grey: better no picture than half of one.
        if (IsCorruptDataWarning(text)) {
            Log::Error("JPEG decode failed: the image data is damaged or truncated (" + text + ")");
            return true;
        }
        warning = text;
        return false;
    };
    int w = 0, ht = 0, subsamp = 0, colorspace = 0;
    if (failed(tjDecompressHeader3(h, a_bytes.data(), static_cast<unsigned long>(a_bytes.size()), &w, &ht,
                                   &subsamp, &colorspace)))
        return nullptr;
    if (w <= 0 || ht <= 0) {
        Log::Error("JPEG decode failed: no image in the data");
        return nullptr;
    }
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        Log::Error("JPEG decode failed: CMYK images are not supported");
        return nullptr;
    }
    if (!ImageCodec::CheckDeclaredSize("JPEG", static_cast<uint64_t>(w), static_cast<uint64_t>(ht)))
        return nullptr;
    // Huffman coding spends at least one bit on every 8 x 8 block of the full-resolution component (its DC
    // code), in any scan order: fewer coded bytes than that cannot hold the image, which is refused before
    // its pixels are allocated. Arithmetic coding has no such floor (a few hundred bytes may claim any
    // size), so those files are refused.
    const Layout layout = ReadLayout(a_bytes);
    if (layout.arithmetic) {
        Log::Error("JPEG decode failed: arithmetic-coded images are not supported");
        return nullptr;
    }
    const uint64_t blocks = ((uint64_t(w) + 7) / 8) * ((uint64_t(ht) + 7) / 8);
    const uint64_t coded = layout.scanData == 0 ? 0 : a_bytes.size() - layout.scanData;
    if (coded * 8 < blocks) {
        Log::Error("JPEG decode failed: " + std::to_string(coded) +
                   " bytes of image data cannot hold an image of " + std::to_string(w) + " x " +
                   std::to_string(ht));
        return nullptr;
    }
    int sw = w, sh = ht;
    if (a_nFitWidth > 0 || a_nFitHeight > 0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; factors && i < count; ++i) {
            const tjscalingfactor f = factors[i];
            if (f.num > f.denom) continue;
            const int fw = TJSCALED(w, f), fh = TJSCALED(ht, f);
            if (fw < a_nFitWidth || fh < a_nFitHeight) continue;
            if (int64_t{fw} * fh < int64_t{sw} * sh) sw = fw, sh = fh;
        }
    }
    const bool bGrey = colorspace == TJCS_GRAY;
    auto texture = Texture2D::Create(sw, sh, bGrey ? TextureFormat::R8 : TextureFormat::RGB24);
    if (!texture) return nullptr;
    if (failed(tjDecompress2(h, a_bytes.data(), static_cast<unsigned long>(a_bytes.size()),
                             texture->rawData().data(), sw, 0, sh, bGrey ? TJPF_GRAY : TJPF_RGB,
                             TJFLAG_BOTTOMUP)))
        return nullptr;
    if (!warning.empty()) Log::Warning("JPEG decode: " + warning);
    texture->Apply();
    return texture;
}

std::vector<uint8_t> JpegCodec::Encode(const Texture2D& a_texture, float a_fQuality) {
    tjhandle h = Compressor();
    if (!h) {
        Log::Error("JPEG encode failed: cannot create the encoder");
        return {};
    }
    int pixelFormat = TJPF_RGBA;
    switch (a_texture.format()) {
        case TextureFormat::RGBA32:
            pixelFormat = TJPF_RGBA;
            break;
        case TextureFormat::RGB24:
            pixelFormat = TJPF_RGB;
            break;
        case TextureFormat::Alpha8:
        case TextureFormat::R8:
            pixelFormat = TJPF_GRAY;
            break;
    }
    const int subsamp = pixelFormat == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_420;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc =
        tjCompress2(h, a_texture.rawData().data(), a_texture.width(), 0, a_texture.height(), pixelFormat,
                    &buffer, &size, subsamp, QualityToInt(a_fQuality), TJFLAG_BOTTOMUP | TJFLAG_FASTDCT);
    std::vector<uint8_t> out;
    if (rc != 0) {
        Log::Error("JPEG encode failed: " + ErrorText(h));
    } else {
        out.assign(buffer, buffer + size);
    }
    tjFree(buffer);
    return out;
}

std::vector<uint8_t> JpegCodec::EncodeRgbRows(std::span<const uint8_t> a_rgb, int a_nWidth, int a_nHeight,
                                              float a_fQuality) {
    if (a_nWidth <= 0 || a_nHeight <= 0 || a_nWidth > kMaxSide || a_nHeight > kMaxSide ||
        a_rgb.size() < static_cast<size_t>(a_nWidth) * static_cast<size_t>(a_nHeight) * 3) {
        Log::Error("JPEG encode failed: " + std::to_string(a_nWidth) + " x " + std::to_string(a_nHeight) +
                   " pixels from " + std::to_string(a_rgb.size()) + " bytes");
        return {};
    }
    tjhandle h = Compressor();
    if (!h) {
        Log::Error("JPEG encode failed: cannot create the encoder");
        return {};
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, a_rgb.data(), a_nWidth, a_nWidth * 3, a_nHeight, TJPF_RGB, &buffer, &size,
                               TJSAMP_420, QualityToInt(a_fQuality), TJFLAG_FASTDCT);
    std::vector<uint8_t> out;
    if (rc != 0)
        Log::Error("JPEG encode failed: " + ErrorText(h));
    else
        out.assign(buffer, buffer + size);
    tjFree(buffer);
    return out;
}

}  // namespace vesko::engine
