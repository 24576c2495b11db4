#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

namespace vesko::engine {

// Degrees, latitude -90..90 and longitude -180..180.
struct HostLocation {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const HostLocation&) const = default;
};

struct HostOptions {
    bool headless = false;
    int frames = -1;  // > 0: run that many frames on the virtual clock and exit
    std::filesystem::path dataFolder;
    std::filesystem::path resourcesFolder;
    std::filesystem::path capture;
    std::string open;  // a screen or popup to open once the start scene is up
    // --intent-extra NAME=INT, repeatable: the integer extras of the intent that started the phone edition.
    std::map<std::string, int, std::less<>> intentExtras;
    // --location LAT,LON: where the desktop's location service puts the device; none: location switched off.
    std::optional<HostLocation> location;
    bool help = false;
};

// Parses the command line; nullopt with a reason for bad options.
std::optional<HostOptions> ParseHostOptions(int a_argc, const char* const* a_argv, std::string& a_error);
std::string HostUsage(std::string_view a_program);
// "LAT,LON" in decimal degrees; none for anything else or a position off the globe.
std::optional<HostLocation> ParseHostLocation(std::string_view a_text);

// Runs frames without a window. On the virtual clock every frame lasts exactly 1 / target frame rate
// (60 when none is set), so runs are deterministic; on the real clock frames are paced to the target rate.
class HeadlessHost {
public:
    HeadlessHost(Engine& a_engine, VirtualClock* a_virtualClock)
        : m_engine(a_engine), m_clock(a_virtualClock) {}

    static int FramesPerSecond(const Engine& a_engine);
    void StepFrame();
    void RunFrames(int a_frames);
    // Real-time loop until the engine is asked to quit.
    void RunUntilQuit();

private:
    Engine& m_engine;
    VirtualClock* m_clock;
    // Frame boundaries fall at round(n / fps) seconds, so long runs do not drift from rounding.
    int m_nFps = 0;
    int64_t m_nFrameInRate = 0;
};

}  // namespace vesko::engine
