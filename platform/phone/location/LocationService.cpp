/*
 * Plays the part of a location provider on the engine's clock. Start sets a moment to be ready, a
 * hook in each frame's input phase ends the wait, and TakeFix copies the position into the last
 * fix and the one shared with the map.
 */
#include "platform/phone/location/LocationService.h"

#include <chrono>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko::phone {

namespace {

class ServiceFixSource : public MapLocationSource {
public:
    explicit ServiceFixSource(std::weak_ptr<const std::optional<LatLng>> a_fix) : m_fix(std::move(a_fix)) {}
    std::optional<LatLng> LastFix() const override {
        // Once the service is destroyed the lock yields null and the map gets no fix.
        auto fix = m_fix.lock();
        return fix ? *fix : std::nullopt;
    }

private:
    std::weak_ptr<const std::optional<LatLng>> m_fix;
};

}  // namespace

LocationService::LocationService(engine::Engine& a_engine) : m_engine(a_engine) {
    // The hook captures this, so the destructor has to remove it.
    m_nHook = m_engine.AddPhaseHook(engine::FramePhase::Input, [this] { OnFrame(); });
}

LocationService::~LocationService() { m_engine.RemovePhaseHook(m_nHook); }

LocationService& LocationService::Of(engine::Engine& a_engine) {
    return a_engine.Extension<LocationService>();
}

void LocationService::Start() {
    if (m_status == Status::Starting || m_status == Status::Running) return;
    // Counts starts that fail at once too, but not calls ignored while starting or running.
    ++m_nStarts;
    if (!IsEnabledByUser()) {
        m_status = Status::Failed;
        return;
    }
    m_status = Status::Starting;
    // With one second to wait, a start at time 10 is ready at 11; with kNever the moment is
    // infinite and never comes.
    m_dReadyAt = m_engine.time() + m_dStartSeconds;
}

// This also cancels a pending start, as OnFrame acts only while starting.
void LocationService::Stop() { m_status = Status::Stopped; }

void LocationService::OnFrame() {
    if (m_status != Status::Starting || m_engine.time() < m_dReadyAt) return;
    // The switch may have gone off while the provider searched.
    m_status = IsEnabledByUser() ? m_outcome : Status::Failed;
    if (m_status == Status::Running) TakeFix();
}

// Needs a position to be set; both callers make sure of it.
void LocationService::TakeFix() {
    const Position& p = *m_position;
    // The stamp comes from the engine's wall clock, while the waiting runs on its frame time.
    const auto since1970 = m_engine.WallNow().time_since_epoch();
    const double stamp = std::chrono::duration<double>(since1970).count();
    m_lastFix = LocationFix{p.latitude, p.longitude, p.altitude, p.horizontalAccuracy, stamp};
    *m_mapFix = LatLng{p.latitude, p.longitude};
}

void LocationService::SetPosition(double a_dLatitude, double a_dLongitude, double a_dAltitude,
                                  double a_dHorizontalAccuracy) {
    m_position = Position{a_dLatitude, a_dLongitude, a_dAltitude, a_dHorizontalAccuracy};
    if (m_status == Status::Running) TakeFix();
}

void LocationService::UseHostLocation(const std::optional<engine::HostLocation>& a_location) {
    if (a_location) {
        SetPosition(a_location->latitude, a_location->longitude);
    } else {
        SwitchOff();
        engine::Log::Info("location: no --location given; the location service is switched off");
    }
    MapLocationSource::Install(MapSource());
}

void LocationService::ScriptStart(double a_dSeconds, Status a_outcome) {
    m_dStartSeconds = a_dSeconds;
    // Any outcome other than Failed counts as Running.
    m_outcome = a_outcome == Status::Failed ? Status::Failed : Status::Running;
}

std::shared_ptr<const MapLocationSource> LocationService::MapSource() const {
    // Each call makes a new source, and all of them watch the same shared fix.
    return std::make_shared<ServiceFixSource>(m_mapFix);
}

}  // namespace vesko::phone
