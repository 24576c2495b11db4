/*
 * Turns WAV data into clips of 16-bit samples. A resource path becomes a file under the engine's
 * resources folder, the file is read whole, its RIFF chunks are walked for the format and the
 * sound data, and the converted samples go to FromSamples, which checks the numbers and makes the
 * clip. A step that refuses its input logs the reason and returns null, which the earlier steps
 * pass on unchanged.
 */
#include "platform/engine/media/AudioClip.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko::engine {

namespace {

constexpr uintmax_t kMaxFileBytes = 256u * 1024 * 1024;
constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;

uint16_t Le16(const uint8_t* a_p) { return static_cast<uint16_t>(a_p[0] | (a_p[1] << 8)); }
uint32_t Le32(const uint8_t* a_p) {
    // The bytes are widened before the shift, because a top byte of 128 or more shifted by 24
    // would not fit a signed int.
    return static_cast<uint32_t>(a_p[0]) | (static_cast<uint32_t>(a_p[1]) << 8) |
           (static_cast<uint32_t>(a_p[2]) << 16) | (static_cast<uint32_t>(a_p[3]) << 24);
}

std::shared_ptr<AudioClip> Refuse(const std::string& a_strName, const std::string& a_strWhy) {
    Log::Error("WAV load failed" + (a_strName.empty() ? std::string() : " (" + a_strName + ")") + ": " +
               a_strWhy);
    return nullptr;
}

// A resource path names a file inside the resources folder, never outside it.
bool IsPlainRelative(const std::filesystem::path& a_path) {
    // The root name is tested as well, since on Windows a path such as "C:x" has a drive and yet
    // is not absolute.
    if (a_path.empty() || a_path.is_absolute() || a_path.has_root_name()) return false;
    // Whole parts are compared: "a..b" passes, while "a/../b" is refused even though it would end
    // up inside the folder.
    for (const auto& part : a_path)
        if (part == "..") return false;
    return true;
}

}  // namespace

AudioClip::AudioClip(PassKey, std::string a_strName, std::vector<int16_t> a_samples, int a_nChannels,
                     int a_nFrequency)
    : m_strName(std::move(a_strName)),
      m_samples(std::move(a_samples)),
      m_nChannels(a_nChannels),
      m_nFrequency(a_nFrequency) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string a_strName, std::vector<int16_t> a_samples,
                                                  int a_nChannels, int a_nFrequency) {
    // The channel count is checked before the remainder is taken, so a count of 0 never divides.
    // An empty sample list passes and makes a silent clip of no length.
    if (a_nChannels < 1 || a_nChannels > kMaxChannels || a_nFrequency < 1 || a_nFrequency > kMaxFrequency ||
        a_samples.size() % static_cast<size_t>(a_nChannels) != 0) {
        Log::Error("audio clip " + a_strName + ": " + std::to_string(a_samples.size()) + " samples, " +
                   std::to_string(a_nChannels) + " channels at " + std::to_string(a_nFrequency) +
                   " Hz is not a sound");
        return nullptr;
    }
    return std::make_shared<AudioClip>(PassKey{}, std::move(a_strName), std::move(a_samples), a_nChannels,
                                       a_nFrequency);
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> a_bytes, std::string a_strName) {
    const uint8_t* p = a_bytes.data();
    const size_t size = a_bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return Refuse(a_strName, "not a RIFF/WAVE file");
    bool bHaveFormat = false;
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* pData = nullptr;
    size_t dataBytes = 0;
    size_t pos = 12;
    // Eight bytes must be left for a chunk's name and length, which also keeps the subtraction for
    // the available bytes from going below zero. The walk ends once both chunks are found, so
    // whatever follows the sound data is not looked at.
    while (pos + 8 <= size && !(bHaveFormat && pData)) {
        const uint8_t* chunk = p + pos;
        const size_t length = Le32(chunk + 4);
        const size_t body = pos + 8;
        const size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below take up the first 16 bytes, so a shorter chunk is refused, as
            // is one that runs past the input.
            if (length < 16 || length > available) return Refuse(a_strName, "the format chunk is cut short");
            const uint8_t* f = p + body;
            tag = Le16(f);
            channels = Le16(f + 2);
            rate = Le32(f + 4);
            blockAlign = Le16(f + 12);
            bits = Le16(f + 14);
            if (tag == 0xfffe && length >= 40) tag = Le16(f + 24);  // the sub-format of an extensible header
            bHaveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!bHaveFormat) return Refuse(a_strName, "sound data comes before its format");
            pData = p + body;
            // Streaming writers leave the length open or too long: take what is there.
            dataBytes = std::min(length, available);
        }
        // No chunk can follow one that claims more than the whole input. This is no failure in
        // itself: a data chunk with an open length has been recorded by now and still loads.
        if (length > size) break;
        // A chunk of 5 bytes whose body starts at 20 is followed by one padding byte, so the next
        // chunk starts at 26.
        pos = body + length + (length & 1);  // chunks are padded to an even length
    }
    if (!bHaveFormat) return Refuse(a_strName, "no format chunk");
    if (tag != 1)
        return Refuse(a_strName,
                      "encoding " + std::to_string(tag) + " is not supported (8-bit or 16-bit PCM only)");
    if (bits != 8 && bits != 16)
        return Refuse(a_strName, std::to_string(bits) + "-bit samples are not supported (8 or 16 only)");
    if (channels < 1 || channels > kMaxChannels)
        return Refuse(a_strName, std::to_string(channels) + " channels");
    if (rate < 1 || rate > static_cast<uint32_t>(kMaxFrequency))
        return Refuse(a_strName, "a rate of " + std::to_string(rate) + " Hz");
    // Two channels of 16 bits need 4 bytes a frame. Since channels and bits were checked above,
    // the match also proves that the frame size is not zero, which the division below needs.
    if (blockAlign != channels * bits / 8)
        return Refuse(a_strName, "the frame size does not match the format");
    if (!pData) return Refuse(a_strName, "no data chunk");
    // Bytes of an unfinished last frame are dropped: 10 bytes in frames of 4 give 2 frames.
    const size_t frames = dataBytes / blockAlign;
    std::vector<int16_t> samples(frames * channels);
    if (bits == 16) {
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Le16(pData + 2 * i));
    } else {
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((pData[i] - 128) * 256);
    }
    return FromSamples(std::move(a_strName), std::move(samples), channels, static_cast<int>(rate));
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::filesystem::path& a_path) {
    std::error_code ec;
    // The overload with an error code turns a missing file into a logged refusal instead of an
    // exception.
    const auto size = std::filesystem::file_size(a_path, ec);
    if (ec) return Refuse(a_path.string(), "cannot read the file: " + ec.message());
    if (size > kMaxFileBytes) return Refuse(a_path.string(), "the file is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(a_path, std::ios::binary);
    // A file that has become shorter since its size was taken fails here, as the read must deliver
    // the full count. An empty file gets through and is refused by FromWav for its missing header.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return Refuse(a_path.string(), "cannot read the file");
    // The clip is named after the file without folder or extension: "sfx/hit.wav" becomes "hit".
    return FromWav(bytes, a_path.stem().string());
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view a_strResourcePath) {
    Engine* engine = Engine::current();
    const std::filesystem::path relative(a_strResourcePath);
    if (!engine || !IsPlainRelative(relative)) {
        Log::Error("no sound resource \"" + std::string(a_strResourcePath) + "\"");
        return nullptr;
    }
    const std::filesystem::path base = engine->resourcesFolder() / relative;
    std::error_code ec;
    std::filesystem::path wav = base;
    // The extension is appended rather than replaced, so a resource called "step.1" is looked for
    // as "step.1.wav".
    wav += ".wav";
    if (std::filesystem::is_regular_file(wav, ec)) return LoadWavFile(wav);
    std::filesystem::path ogg = base;
    ogg += ".ogg";
    // Reached only when there is no WAV file; it gives an Ogg file its own message instead of
    // reporting the sound as absent.
    if (std::filesystem::is_regular_file(ogg, ec)) {
        Log::Error("sound resource \"" + std::string(a_strResourcePath) +
                   "\" is Ogg Vorbis, which is not supported yet");
        return nullptr;
    }
    Log::Error("no sound resource \"" + std::string(a_strResourcePath) + "\"");
    return nullptr;
}

}  // namespace vesko::engine
