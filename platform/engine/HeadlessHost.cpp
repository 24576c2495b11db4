/*
 * Turns a command line into host options and runs an engine's frames without a window. Parsing
 * stops at the first bad argument and hands back an error text instead of options; checks that
 * involve several options wait until every argument has been read. Both run loops go through the
 * same single-frame step, which moves the host's clock, when it has one, before stepping the
 * engine. They differ in pacing: one runs a given number of frames with no waiting, the other
 * sleeps between frames on the steady clock until the engine asks to quit.
 */
#include "platform/engine/HeadlessHost.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <thread>

namespace vesko::engine {

// The second usage line is indented by the width of "usage: " plus the length of the program name,
// so its options line up under those of the first.
std::string HostUsage(std::string_view a_program) {
    return std::string("usage: ") + std::string(a_program) +
           " [--headless] [--frames N] [--data-dir DIR] [--resources DIR] [--capture FILE.png] [--open NAME]"
           "\n       " +
           std::string(a_program.size(), ' ') +
           " [--intent-extra NAME=INT]... [--location LAT,LON] [--nfc-message FILE]... [--help]\n"
           "  --headless        run without a window\n"
           "  --frames N        with --headless: run N frames on the virtual clock, then exit\n"
           "  --data-dir DIR    the application data folder, kept private (default: under the XDG data "
           "folder)\n"
           "  --resources DIR   the packaged resources folder (default: the installed one beside the "
           "program,\n"
           "                    else the source tree's)\n"
           "  --capture FILE    with --frames: write the last frame as PNG\n"
           "  --open NAME       developer option: push the packaged screen NAME (the popup, for a name\n"
           "                    starting with \"Popup\") once the start screen has routed; letters, digits\n"
           "                    and '_' only\n"
           "  --intent-extra NAME=INT\n"
           "                    an integer extra of the starting intent (widget links); repeatable\n"
           "  --location LAT,LON\n"
           "                    the device's position in decimal degrees (37.5665,126.978); without it the\n"
           "                    location service is switched off\n"
           "  --nfc-message FILE\n"
           "                    an NDEF message file read as a tag held to the phone; repeatable\n";
}

// Splits at the first comma, so a second comma ends up in the longitude and fails there.
// "37.5665,126.978" gives 37.5665 and 126.978; "37.5665, 126.978" is refused because from_chars
// does not skip the leading space. The limits 90 and 180 themselves are accepted.
std::optional<HostLocation> ParseHostLocation(std::string_view a_text) {
    auto number = [](std::string_view a_part) -> std::optional<double> {
        double d = 0;
        auto [p, ec] = std::from_chars(a_part.data(), a_part.data() + a_part.size(), d);
        // The whole part must be consumed, so trailing text is an error. from_chars also reads
        // "inf" and "nan"; NaN has to be stopped here because it would pass the range comparisons
        // below.
        if (a_part.empty() || ec != std::errc() || p != a_part.data() + a_part.size() || !std::isfinite(d))
            return std::nullopt;
        return d;
    };
    const size_t comma = a_text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto lat = number(a_text.substr(0, comma));
    const auto lon = number(a_text.substr(comma + 1));
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
    return HostLocation{*lat, *lon};
}

// On failure a_error holds the message and no options are returned; on success a_error is left
// untouched. --help does not end the parsing, so a bad argument after it still fails.
std::optional<HostOptions> ParseHostOptions(int a_argc, const char* const* a_argv, std::string& a_error) {
    HostOptions o;
    for (int i = 1; i < a_argc; ++i) {
        const std::string_view arg = a_argv[i];
        // Advances i past the value, so the loop does not read it as an option. The next argument
        // is taken whatever it looks like: "--capture --headless" captures to a file called
        // "--headless".
        auto value = [&](std::string_view a_name) -> std::optional<std::string_view> {
            if (i + 1 >= a_argc) {
                a_error = std::string(a_name) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(a_argv[++i]);
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            int n = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // "12x" stops before the end and a number too big for int sets ec. Zero is refused
            // too, since the checks after the loop read a count of zero or less as no count given.
            if (ec != std::errc() || p != v->data() + v->size() || n <= 0) {
                a_error = "--frames needs a positive whole number, not '" + std::string(*v) + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (arg == "--data-dir" || arg == "--resources" || arg == "--capture" || arg == "--open") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            if (v->empty()) {
                a_error = std::string(arg) + " needs a non-empty value";
                return std::nullopt;
            }
            if (arg == "--data-dir") o.dataFolder = std::string(*v);
            if (arg == "--resources") o.resourcesFolder = std::string(*v);
            if (arg == "--capture") o.capture = std::string(*v);
            // The test takes unsigned char because std::isalnum is undefined for negative
            // character values.
            if (arg == "--open") {
                // The name picks a template, so it can never be a path.
                const bool plain = std::all_of(
                    v->begin(), v->end(), [](unsigned char a_c) { return std::isalnum(a_c) || a_c == '_'; });
                if (!plain) {
                    a_error = "--open needs a name of letters, digits and '_', not '" + std::string(*v) + "'";
                    return std::nullopt;
                }
                o.open = std::string(*v);
            }
        } else if (arg == "--intent-extra") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            const size_t eq = v->find('=');
            // Without '=' the whole text becomes the name and the number stays empty, which is
            // refused below. "id=-5" gives id and -5, while "a=b=3" fails on "b=3".
            const std::string_view name = v->substr(0, eq);
            const std::string_view number =
                eq == std::string_view::npos ? std::string_view() : v->substr(eq + 1);
            int n = 0;
            auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
            if (name.empty() || number.empty() || ec != std::errc() || p != number.data() + number.size()) {
                a_error = "--intent-extra needs NAME=INT with a whole number, not '" + std::string(*v) + "'";
                return std::nullopt;
            }
            o.intentExtras.insert_or_assign(std::string(name), n);
        } else if (arg == "--location") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            o.location = ParseHostLocation(*v);
            if (!o.location) {
                a_error =
                    "--location needs LAT,LON in degrees (latitude -90..90, longitude -180..180), not '" +
                    std::string(*v) + "'";
                return std::nullopt;
            }
        } else if (arg == "--nfc-message") {
            auto v = value(arg);
            if (!v) return std::nullopt;
            std::error_code ec;
            const std::filesystem::path file{std::string(*v)};
            // The error_code overload reports a failed lookup as false instead of throwing.
            if (v->empty() || !std::filesystem::is_regular_file(file, ec)) {
                a_error = "--nfc-message needs an existing file, not '" + std::string(*v) + "'";
                return std::nullopt;
            }
            o.nfcMessages.push_back(file);
        } else {
            a_error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that --frames may come before --headless.
    if (o.frames > 0 && !o.headless) {
        a_error = "--frames needs --headless";
        return std::nullopt;
    }
    // A positive frame count already implies --headless here, because of the check above.
    if (!o.capture.empty() && o.frames <= 0) {
        a_error = "--capture needs --headless --frames N";
        return std::nullopt;
    }
    return o;
}

int HeadlessHost::FramesPerSecond(const Engine& a_engine) {
    return a_engine.targetFrameRate() > 0 ? a_engine.targetFrameRate() : 60;
}

// A new frame rate restarts the frame count, so boundaries are measured from the change on.
void HeadlessHost::StepFrame() {
    if (m_clock) {
        const int fps = FramesPerSecond(m_engine);
        if (fps != m_nFps) {
            m_nFps = fps;
            m_nFrameInRate = 0;
        }
        // Rounds each frame's end to the nearest nanosecond and advances by the difference, so
        // rounding never builds up. At 60 fps the boundaries 0, 16666667, 33333333 and 50000000
        // give steps of 16666667, 16666666 and 16666667.
        auto boundary = [fps](int64_t n) { return (n * 1'000'000'000LL + fps / 2) / fps; };
        m_clock->AdvanceNs(boundary(m_nFrameInRate + 1) - boundary(m_nFrameInRate));
        ++m_nFrameInRate;
    }
    m_engine.Step();
}

void HeadlessHost::RunFrames(int a_frames) {
    for (int i = 0; i < a_frames && !m_engine.quitRequested(); ++i) StepFrame();
}

void HeadlessHost::RunUntilQuit() {
    auto next = std::chrono::steady_clock::now();
    while (!m_engine.quitRequested()) {
        StepFrame();
        // Adds to the previous deadline rather than to the current time, so oversleeping does not
        // accumulate. The rate is read again after each frame, so a change made during it already
        // sets this wait.
        next += std::chrono::nanoseconds(1'000'000'000LL / FramesPerSecond(m_engine));
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;  // a slow frame is not made up for
        std::this_thread::sleep_until(next);
    }
}

}  // namespace vesko::engine
