/*
 * Routes image bytes to the PNG or JPEG decoder by their leading signature, and holds the limits
 * on file and image size. DecodeFile goes through ReadFile and then the same Decode as bytes from
 * memory. CheckDeclaredSize works on a header's numbers alone, so that a decoder can call it
 * before allocating pixels, as the JPEG one does. Failures are logged where they are found and
 * reach the caller as an empty result.
 */
#include "platform/engine/media/ImageCodec.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"

namespace vesko::engine {

namespace {
constexpr uintmax_t kMaxFileBytes = 256u * 1024 * 1024;
}

bool ImageCodec::CheckDeclaredSize(const char* a_pCodec, uint64_t a_nWidth, uint64_t a_nHeight) {
    const std::string size = std::to_string(a_nWidth) + " x " + std::to_string(a_nHeight);
    if (a_nWidth == 0 || a_nHeight == 0) {
        Log::Error(std::string(a_pCodec) + " decode failed: the image declares a size of " + size);
        return false;
    }
    // The order matters: the sides are compared as 64-bit values first, so the casts to int see
    // only numbers within kMaxSide.
    if (a_nWidth > static_cast<uint64_t>(Texture2D::kMaxSide) ||
        a_nHeight > static_cast<uint64_t>(Texture2D::kMaxSide) ||
        !Texture2D::IsValidSize(static_cast<int>(a_nWidth), static_cast<int>(a_nHeight))) {
        Log::Error(std::string(a_pCodec) + " decode failed: image of " + size +
                   " is too large for a texture (sides up to " + std::to_string(Texture2D::kMaxSide) + ")");
        return false;
    }
    // Multiplied only now, when huge declared sides that could wrap the product have been refused.
    // Exactly kMaxDecodePixels still passes.
    if (static_cast<int64_t>(a_nWidth * a_nHeight) > kMaxDecodePixels) {
        Log::Error(std::string(a_pCodec) + " decode failed: image of " + size + " is too large (more than " +
                   std::to_string(kMaxDecodePixels) + " pixels)");
        return false;
    }
    return true;
}

std::shared_ptr<Texture2D> ImageCodec::Decode(std::span<const uint8_t> a_bytes) { return Decode(a_bytes, 0); }

std::shared_ptr<Texture2D> ImageCodec::Decode(std::span<const uint8_t> a_bytes, int a_nFitWidth) {
    if (PngCodec::HasSignature(a_bytes)) return PngCodec::Decode(a_bytes);
    // The height of 0 sets no bound, so the width alone picks the scale: the smallest one offered
    // that is not narrower than a_nFitWidth. A width of 0 or less decodes at full size.
    if (JpegCodec::HasSignature(a_bytes)) return JpegCodec::Decode(a_bytes, a_nFitWidth, 0);
    Log::Error(a_bytes.empty() ? "image decode failed: no data"
                               : "image decode failed: neither PNG nor JPEG data (" +
                                     std::to_string(a_bytes.size()) + " bytes)");
    return nullptr;
}

std::optional<std::pair<int64_t, int64_t>> ImageCodec::DeclaredSize(std::span<const uint8_t> a_bytes) {
    if (PngCodec::HasSignature(a_bytes)) return PngCodec::DeclaredSize(a_bytes);
    if (JpegCodec::HasSignature(a_bytes)) return JpegCodec::DeclaredSize(a_bytes);
    // Unlike Decode, an unknown signature is not logged here.
    return std::nullopt;
}

std::shared_ptr<Texture2D> ImageCodec::DecodeFile(const std::filesystem::path& a_path) {
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(a_path);
    // ReadFile has logged its own failure, so null needs no second line.
    return bytes ? Decode(*bytes) : nullptr;
}

std::optional<std::vector<uint8_t>> ImageCodec::ReadFile(const std::filesystem::path& a_path) {
    std::error_code ec;
    // The error_code overload reports a missing file as a value instead of throwing.
    const auto size = std::filesystem::file_size(a_path, ec);
    if (ec) {
        Log::Error("image decode failed: cannot read " + a_path.string() + ": " + ec.message());
        return std::nullopt;
    }
    // Tested before the buffer is made, since its length comes straight from the file size.
    if (size > kMaxFileBytes) {
        Log::Error("image decode failed: " + a_path.string() + " is too large (" + std::to_string(size) +
                   " bytes)");
        return std::nullopt;
    }
    std::ifstream in(a_path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that shrank since its size was taken fails here, as read must fill the whole buffer.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Log::Error("image decode failed: cannot read " + a_path.string());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace vesko::engine
