#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "platform/engine/HeadlessHost.h"
#include "platform/phone/map/MapLocationSource.h"

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

// One reading of the device's position: degrees, metres, and the moment it was taken in seconds since 1970.
struct LocationFix {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double timestamp = 0;
    bool operator==(const LocationFix&) const = default;
};

// The device's location service, one per engine: the user's location switch, a start and a stop, a status
// and the last fix. After a start the service is starting until the provider answers, then running (with a
// fix) or failed; status changes come at the start of a frame. On a desktop the position is the one the host
// was given (--location), exact and at sea level, running one second after a start; without one the user has
// switched location off and a start fails at once. Tests script the time to ready, the outcome and a moving
// position on the virtual clock. Main thread only.
class LocationService {
public:
    enum class Status { Stopped, Starting, Running, Failed };
    static constexpr double kDesktopStartSeconds = 1.0;
    // A start that never ends, for a provider that keeps searching.
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    explicit LocationService(engine::Engine& a_engine);
    ~LocationService();
    LocationService(const LocationService&) = delete;
    LocationService& operator=(const LocationService&) = delete;

    static LocationService& Of(engine::Engine& a_engine);

    bool IsEnabledByUser() const { return m_position.has_value(); }
    // Nothing while starting or running.
    void Start();
    // Back to stopped; the last fix is kept.
    void Stop();
    Status status() const { return m_status; }
    // The last fix taken while running; none before the first.
    const std::optional<LocationFix>& lastFix() const { return m_lastFix; }
    int startCount() const { return m_nStarts; }

    // Where the device is (the switch on), or none (the switch off). While running, a new position is a
    // new fix at once.
    void SetPosition(double a_dLatitude, double a_dLongitude, double a_dAltitude = 0,
                     double a_dHorizontalAccuracy = 0);
    void SwitchOff() { m_position.reset(); }
    // The host's --location, and the map views' my-location layer fed from this service's last fix.
    void UseHostLocation(const std::optional<engine::HostLocation>& a_location);
    // What later starts do: stay starting this long (kNever: for ever), then end in the outcome (Running or
    // Failed).
    void ScriptStart(double a_dSeconds, Status a_outcome);

    // A map location source that reads this service's last fix, and none once the service is gone.
    std::shared_ptr<const MapLocationSource> MapSource() const;

private:
    struct Position {
        double latitude, longitude, altitude, horizontalAccuracy;
    };
    void OnFrame();
    void TakeFix();

    engine::Engine& m_engine;
    int m_nHook = 0;
    std::optional<Position> m_position;
    Status m_status = Status::Stopped;
    std::optional<LocationFix> m_lastFix;
    // Shared with the map source, which may outlive the service.
    std::shared_ptr<std::optional<LatLng>> m_mapFix = std::make_shared<std::optional<LatLng>>();
    double m_dStartSeconds = kDesktopStartSeconds;
    Status m_outcome = Status::Running;
    double m_dReadyAt = 0;
    int m_nStarts = 0;
};

}  // namespace vesko::phone
