/*
 * Gives the finder and map tests their common steps: opening either view, panning the map and
 * waiting until the queries and marker passes that follow are over. Set the rows in pharmacies and
 * the time in m_now before opening a view, because opening it already sends the first query and
 * evaluates the hours. The waits record a failure when they run out, so a test that stalls is
 * reported where it stalled.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/maps/pharmacy/ViewPharmacyFind.h"
#include "features/maps/pharmacy/ViewPharmacyInfo.h"
#include "features/maps/pharmacy/ViewPharmacyMap.h"
#include "framework/core/data/HTime.h"
#include "tests/features/maps/hospital/HospitalMapFixture.h"
#include "tests/support/AppServerPharmacies.h"

namespace vesko::test {

// The map world with the pharmacy query answered by a PharmacyFake, PHARMACY_MAP_DISTANCE "3" and a local
// clock the test sets (a Monday at 10:30 to begin with).
class PharmacyFixture : public HospitalMapFixture {
protected:
    PharmacyFixture() {
        pharmacies.Install(server);
        AppData::current().appValue.SetChild(ViewPharmacyMap::kDistanceKey, "3");
        // The clock reads m_now at each call, so a test moves the time by assigning the member,
        // even while a map is open.
        HTime::SetNow([this] { return m_now; });
    }
    // The installed clock holds a pointer to this fixture and is shared beyond it. Without the
    // reset, a later reading would reach into a destroyed object.
    ~PharmacyFixture() override { HTime::ResetNow(); }

    std::vector<ApiCall> PharmacyCalls() const { return server.Calls(PharmacyFake::kFunction); }

    // Returns null after recording the failure, so callers assert the pointer before using it.
    ViewPharmacyFind* OpenFinder() {
        nav->PushView("ViewPharmacyFind");
        world.engine.StepFrame();
        ViewPharmacyFind* view = ViewPharmacyFind::current();
        if (!view) {
            ADD_FAILURE() << "no pharmacy finder";
            return nullptr;
        }
        Settle(view);
        return view;
    }
    ViewPharmacyMap* OpenMap(std::optional<phone::LatLng> a_start = std::nullopt) {
        HParams params;
        if (a_start) params.SetDouble("Lat", a_start->lat).SetDouble("Lng", a_start->lng);
        // An earlier map goes first, so that the view picked up below is the one pushed here.
        nav->PopView("ViewPharmacyMap", true);
        nav->PushView("ViewPharmacyMap", std::move(params));
        world.engine.StepFrame();
        ViewPharmacyMap* view = ViewPharmacyMap::current();
        if (!view) {
            ADD_FAILURE() << "no pharmacy map";
            return nullptr;
        }
        // The list is checked as well because a map that has not yet sent its first query could
        // already look settled. After a timeout the view is still returned, with the failure
        // recorded.
        if (!world.StepUntil([&] { return !view->m_ltLatLngList.empty() && MapSettled(view); }))
            ADD_FAILURE() << "the first query never settled";
        return view;
    }
    static bool MapSettled(MapFrame* a_view) {
        return a_view->_map && a_view->OpenQueries() == 0 && a_view->RunningPasses() == 0 &&
               !a_view->m_lockAddMarkers.Held();
    }
    // A finished pan to the target, then whatever query it starts, until its pass is over.
    void Pan(MapFrame* a_view, phone::LatLng a_target) {
        phone::MapViewProbe::GestureMove(*a_view->_map, a_target, a_view->m_fInitZoom);
        // These frames let the pan start its query. Checked at once, the old state could pass as
        // settled.
        ui.StepFrames(3);
        if (!world.StepUntil([&] { return MapSettled(a_view); }))
            ADD_FAILURE() << "the query after the pan never settled";
        ui.StepFrames(3);
    }
    int OpenDetails() const {
        return static_cast<int>(nav->object().GetComponentsInChildren<ViewPharmacyInfo>(false).size());
    }
    // A pharmacy at the point with the day's hours.
    static AppServer::Row Pharmacy(const std::string& a_strId, phone::LatLng a_at,
                                   AppServer::Row a_hours = {}) {
        // The coordinates are printed with six decimals, which keeps a latitude to about 0.1
        // metres.
        AppServer::Row row = {{"hpid", a_strId},
                              {"dutyName", "약국 " + a_strId},
                              {"dutyAddr", "서울시 " + a_strId},
                              {"dutyTel1", "02-123-4567"},
                              {"dutyInf", "주차 가능"},
                              {"wgs84Lat", std::to_string(a_at.lat)},
                              {"wgs84Lon", std::to_string(a_at.lng)}};
        // Applied last, so a key given by the caller also replaces one of the fields above.
        for (auto& [key, value] : a_hours) row[key] = value;
        return row;
    }

    // 2021-03-01 is a Monday.
    DateTime m_now{2021, 3, 1, 10, 30, 0};
    PharmacyFake pharmacies;
};

}  // namespace vesko::test
