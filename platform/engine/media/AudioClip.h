#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesko::engine {

// Decoded sound: interleaved signed 16-bit samples. Immutable once made, so the audio thread may read it
// while the main thread holds it too.
class AudioClip {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    AudioClip(PassKey, std::string a_strName, std::vector<int16_t> a_samples, int a_nChannels,
              int a_nFrequency);

    // A packaged sound by resource path without extension ("Sounds/button"), from the engine's resources
    // folder. WAV only for now; an Ogg Vorbis file there is refused with a log line. None when missing.
    static std::shared_ptr<AudioClip> Load(std::string_view a_strResourcePath);
    static std::shared_ptr<AudioClip> LoadWavFile(const std::filesystem::path& a_path);
    // RIFF/WAVE with 8-bit or 16-bit PCM; anything else answers none with a log line.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> a_bytes, std::string a_strName = {});
    // None for no channels (1..8), a rate outside 1..384000 Hz or a sample count that is not whole frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string a_strName, std::vector<int16_t> a_samples,
                                                  int a_nChannels, int a_nFrequency);

    const std::string& name() const { return m_strName; }
    int channels() const { return m_nChannels; }
    int frequency() const { return m_nFrequency; }
    // Sample frames (one sample per channel each).
    int64_t samples() const { return static_cast<int64_t>(m_samples.size()) / m_nChannels; }
    double length() const { return static_cast<double>(samples()) / m_nFrequency; }
    std::span<const int16_t> data() const { return m_samples; }

private:
    std::string m_strName;
    std::vector<int16_t> m_samples;
    int m_nChannels;
    int m_nFrequency;
};

}  // namespace vesko::engine
