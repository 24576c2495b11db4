/*
 * Asks for the location permission, starts the phone's location service, waits for a first fix and
 * then keeps the controller's coordinates fresh. UpdateLocation starts the permission task, that
 * one starts the first-fix task, and a successful fix hands over to the endless refresh loop. The
 * tasks share m_bUpdatingLocation and two task handles, through which stopGPS ends the work.
 */
#include <fmt/format.h>

#include "app/core/controller/AppManager.h"
#include "app/core/settings/DataManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/phone/location/LocationService.h"

namespace vesko {

namespace {

using phone::LocationService;

// Looked up again on each call and null when no engine is current, so callers test the result
// before using it.
LocationService* Service() {
    engine::Engine* eng = engine::Engine::current();
    return eng ? &LocationService::Of(*eng) : nullptr;
}

}  // namespace

void AppManager::UpdateLocation() {
    if (m_bDuplicate) return;
    StartFrameTask(OnUpdateLocation());
}

engine::FrameTask AppManager::OnUpdateLocation() {
    auto check = CheckPermission(AndroidPermissionsLocation, false);
    const bool granted = co_await check;
    // A first fix still waiting would otherwise get a twin and, later, a second refresh loop.
    if (granted && !m_bUpdatingLocation && !IsFrameTaskRunning(m_firstFix))
        m_firstFix = StartFrameTask(OnFirstFix());
}

engine::FrameTask AppManager::OnFirstFix() {
    LocationService* service = Service();
    if (!service) co_return;
    if (!service->IsEnabledByUser()) {
        engine::Log::Info("GPS is not enabled");
        co_return;
    }
    service->Start();
    int maxWait = kFirstFixWaits;
    // Each pass waits one second, so kFirstFixWaits is roughly the longest wait in seconds. The
    // loop also ends as soon as the status is no longer Starting.
    while (service->status() == LocationService::Status::Starting && maxWait > 0) {
        co_await engine::Seconds{1.0};
        --maxWait;
    }
    if (maxWait <= 0) {
        engine::Log::Info("Timed out");
        co_return;
    }
    // A stop meanwhile leaves no running service to take a fix from.
    if (service->status() != LocationService::Status::Running || !service->lastFix()) {
        engine::Log::Info("Unable to determine device location");
        co_return;
    }
    TakeFix(true);
    _updateGps = StartFrameTask(OnUpdateGps());
}

engine::FrameTask AppManager::OnUpdateGps() {
    m_bUpdatingLocation = true;
    for (;;) {
        TakeFix(false);
        co_await engine::Seconds{kLocationRefreshSeconds};
    }
}

void AppManager::TakeFix(bool a_bFirst) {
    LocationService* service = Service();
    if (!service || !service->lastFix()) return;
    const phone::LocationFix& fix = *service->lastFix();
    engine::Log::Info(fmt::format("Location: {} {} {} {} {}", fix.latitude, fix.longitude, fix.altitude,
                                  fix.horizontalAccuracy, fix.timestamp));
    LocationLatitude = static_cast<float>(fix.latitude);
    LocationLongitude = static_cast<float>(fix.longitude);
    // Later fixes refresh only the two members. The flag and the saved settings come from a first
    // fix alone, so LAST_LOCATION_LAT and LAST_LOCATION_LON hold the position where updating
    // began, not the newest one.
    if (!a_bFirst) return;
    LocationUpdated = true;
    DataManager::SetFloat("LAST_LOCATION_LAT", LocationLatitude);
    DataManager::SetFloat("LAST_LOCATION_LON", LocationLongitude);
}

AppManager::Position AppManager::PositionOrDefault() {
    const AppManager* app = current();
    if (app && app->LocationUpdated) return {app->LocationLatitude, app->LocationLongitude};
    return {kDefaultLatitude, kDefaultLongitude};
}

void AppManager::stopGPS() {
    if (LocationService* service = Service()) service->Stop();
    // Clearing the flag lets a later UpdateLocation begin again. Both tasks are stopped because
    // the call may come while the first fix is still awaited or once the refresh loop runs.
    m_bUpdatingLocation = false;
    StopFrameTask(_updateGps);
    StopFrameTask(m_firstFix);
}

}  // namespace vesko
