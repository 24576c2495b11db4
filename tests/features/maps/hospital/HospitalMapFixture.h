/*
 * Puts the hospital map on top of the finder's test world and gives tests the means to open it,
 * pan it and read its markers and details. Push opens a fresh map; Open also waits for the first
 * query, and PanTo waits for any query a pan starts, both relying on Settled. The application
 * controller is absent unless StartController is called, and the destructor takes it down and
 * clears the static state it shares with other tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/maps/hospital/ViewHospitalInfo.h"
#include "features/maps/hospital/ViewHospitalMap.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/location/LocationService.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/features/maps/hospital/HospitalFindFixture.h"

namespace vesko::test {

// The hospital map over the finder's world: the packaged navigation, the facility query answered by a
// HospitalFake, HOSPITAL_MAP_DISTANCE "3" and the real detail screen. The controller is made on demand, for
// the tests of the location wait.
class HospitalMapFixture : public HospitalFindFixture {
protected:
    static constexpr phone::LatLng kDefault{37.529808f, 126.96474f};

    HospitalMapFixture() {
        // Controller state is static and outlives a single test, so it is reset on the way in as
        // well as on the way out.
        AppManager::ResetForTests();
        phone::Permissions::Of(engine()).Reset();
        SetDistance("3");
    }
    ~HospitalMapFixture() override {
        // The controller's object is destroyed and a frame is stepped before the reset, so the
        // reset comes after the controller has had its chance to go.
        if (AppManager* running = AppManager::current()) {
            engine::Object::Destroy(&running->object());
            world.engine.StepFrame();
        }
        AppManager::ResetForTests();
        // The offline flag and its failure count are static too; left set, they would carry over
        // into the next test.
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }

    engine::Engine& engine() { return world.engine.te().engine(); }
    phone::LocationService& location() { return phone::LocationService::Of(engine()); }
    static void SetDistance(const std::string& a_strKm) {
        AppData::current().appValue.SetChild(ViewHospitalMap::kDistanceKey, a_strKm);
    }
    AppManager* StartController() {
        // Stored before the component is added, so the controller finds the setting from its first
        // moment. The destructor destroys the controller, so tests don't delete the returned
        // pointer.
        DataManager::SetBool("PERMISSION_POPUP", true);
        engine::Object* object = engine::Object::Create("AppManager");
        return object->AddComponent<AppManager>();
    }

    // Pushes the map, with a start position when given.
    ViewHospitalMap* Push(std::optional<phone::LatLng> a_start = std::nullopt) {
        // Without a start the parameters stay empty, which leaves the map to find its own
        // position.
        HParams params;
        if (a_start) params.SetDouble("Lat", a_start->lat).SetDouble("Lng", a_start->lng);
        // A map pushed earlier is popped first, so a test can call this repeatedly and get a new
        // screen.
        nav->PopView("ViewHospitalMap", true);
        nav->PushView("ViewHospitalMap", std::move(params));
        world.engine.StepFrame();
        ViewHospitalMap* view = ViewHospitalMap::current();
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded and null may be returned; callers have to check for it.
        if (!view) ADD_FAILURE() << "no map screen";
        return view;
    }
    // Pushes the map and lets the first query's markers come.
    ViewHospitalMap* Open(std::optional<phone::LatLng> a_start = std::nullopt) {
        ViewHospitalMap* view = Push(a_start);
        if (!view) return nullptr;
        // Settled alone would also hold before the first query has begun. A recorded query centre
        // shows that it did begin.
        if (!world.StepUntil([&] { return !view->m_ltLatLngList.empty() && Settled(view); }))
            ADD_FAILURE() << "the first query never settled";
        return view;
    }
    // True when the map exists, no query is open, no marker pass is running and the marker lock is
    // free. It doesn't tell whether a query was ever started.
    static bool Settled(MapFrame* a_view) {
        return a_view->_map && a_view->OpenQueries() == 0 && a_view->RunningPasses() == 0 &&
               !a_view->m_lockAddMarkers.Held();
    }
    // A finished pan to the target, then whatever query it starts, until its pass is over.
    void PanTo(MapFrame* a_view, phone::LatLng a_target) {
        // The pan keeps the initial zoom, so only the position changes. The frames stepped next
        // give the map time to start a query; tested at once, Settled could still hold from before
        // the pan.
        phone::MapViewProbe::GestureMove(*a_view->_map, a_target, a_view->m_fInitZoom);
        ui.StepFrames(3);
        if (!world.StepUntil([&] { return Settled(a_view); }))
            ADD_FAILURE() << "the query after the pan never settled";
        ui.StepFrames(3);
    }
    static std::vector<phone::MapViewProbe::Marker> Markers(MapFrame* a_view) {
        return phone::MapViewProbe::Markers(*a_view->_map);
    }
    // The point a_dMetres north of a_from.
    static phone::LatLng North(phone::LatLng a_from, double a_dMetres) {
        // Metres are turned into degrees of latitude: 5000 m is about 0.0449 degrees. The
        // longitude stays as it is.
        return {a_from.lat + a_dMetres / 111320.0, a_from.lng};
    }
    // The open hospital details, bottom first.
    std::vector<ViewHospitalInfo*> Details() const {
        std::vector<ViewHospitalInfo*> details;
        // The search includes inactive objects, and IsSubView then drops details the navigation
        // doesn't count among its views.
        for (ViewHospitalInfo* detail : nav->object().GetComponentsInChildren<ViewHospitalInfo>(true))
            if (HView* view = detail->object().GetComponent<HView>(); view && nav->IsSubView(view))
                details.push_back(detail);
        return details;
    }
    static AppServer::Row Hospital(const std::string& a_strId, phone::LatLng a_at, AppServer::Row a_flags) {
        AppServer::Row row = {{"hpid", a_strId},
                              {"dutyName", "병원 " + a_strId},
                              {"dutyDivNam", "의원"},
                              {"wgs84Lat", std::to_string(a_at.lat)},
                              {"wgs84Lon", std::to_string(a_at.lng)}};
        // The flags are written last, so a test can also replace a default field such as the name
        // by passing the same key.
        for (auto& [key, value] : a_flags) row[key] = value;
        return row;
    }
};

}  // namespace vesko::test
