#include "platform/engine/media/ImageCodec.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"

namespace vesko::engine {

namespace {
constexpr uintmax_t kMaxFileBytes = 256u * 1024 * 1024;
}

std::shared_ptr<Texture2D> ImageCodec::Decode(std::span<const uint8_t> a_bytes) {
    if (PngCodec::HasSignature(a_bytes)) return PngCodec::Decode(a_bytes);
    if (JpegCodec::HasSignature(a_bytes)) return JpegCodec::Decode(a_bytes);
    Log::Error(a_bytes.empty() ? "image decode failed: no data"
                               : "image decode failed: neither PNG nor JPEG data (" +
                                     std::to_string(a_bytes.size()) + " bytes)");
    return nullptr;
}

std::shared_ptr<Texture2D> ImageCodec::DecodeFile(const std::filesystem::path& a_path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(a_path, ec);
    if (ec) {
        Log::Error("image decode failed: cannot read " + a_path.string() + ": " + ec.message());
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        Log::Error("image decode failed: " + a_path.string() + " is too large (" + std::to_string(size) +
                   " bytes)");
        return nullptr;
    }
    std::ifstream in(a_path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Log::Error("image decode failed: cannot read " + a_path.string());
        return nullptr;
    }
    return Decode(bytes);
}

}  // namespace vesko::engine
