#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "features/maps/captured/CapturedMarkerMap.h"
#include "features/maps/dust/ViewMapDust.h"
#include "features/maps/fevermap/ViewMapFever.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/phone/map/MapView.h"
#include "platform/phone/map/MapViewProbe.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/AppServerPublicMaps.h"
#include "tests/support/UiDriver.h"

namespace vesko::test {

// The maps with captured markers over the packaged navigation, drawn by the engine's renderer (so that the
// captures read real pixels), on the application's loopback server with the air-quality fake installed.
class CapturedMapFixture : public ApiManagerFixture {
protected:
    static constexpr phone::LatLng kDefault{37.529808f, 126.96474f};

    CapturedMapFixture() : ui(world.engine.te()) {
        AppManager::ResetForTests();
        phone::Permissions::Of(engine()).Reset();
        engine().Extension<engine::RenderSystem>();
        engine::InstallPackagedSpriteLoader(engine());
        ui.SetScreenSize(1080, 1920);
        air.Install(server);
        SetDistance("3000");
        nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
    }
    ~CapturedMapFixture() override {
        AppManager::ResetForTests();
        AppManager::OFFLINE_MODE = false;
        AppManager::OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }

    engine::Engine& engine() { return world.engine.te().engine(); }
    static void SetDistance(const std::string& a_strMetres) {
        AppData::current().appValue.SetChild(ViewMapDust::kDistanceKey, a_strMetres);
    }

    template <class Map>
    Map* Push(const char* a_szName) {
        nav->PushView(a_szName);
        world.engine.StepFrame();
        Map* view = Map::current();
        if (!view) ADD_FAILURE() << "no " << a_szName;
        return view;
    }
    // Until the map is up, its pool made and no query or pass is under way.
    static bool Settled(CapturedMarkerMap* a_view) {
        return a_view && a_view->_map && !a_view->m_markers.empty() && a_view->OpenQueries() == 0 &&
               a_view->RunningPasses() == 0 && !a_view->PoolOwned();
    }
    void Settle(CapturedMarkerMap* a_view) {
        if (!world.StepUntil([&] { return Settled(a_view); })) ADD_FAILURE() << "the map never settled";
    }
    ViewMapDust* OpenDust() {
        ViewMapDust* view = Push<ViewMapDust>("ViewMapDust");
        if (!view) return nullptr;
        if (!world.StepUntil([&] { return !view->m_ltLatLngList.empty() && Settled(view); }))
            ADD_FAILURE() << "the first query never settled";
        return view;
    }
    // A finished pan to the target, and whatever it starts, until it is over.
    void PanTo(CapturedMarkerMap* a_view, phone::LatLng a_target) {
        phone::MapViewProbe::GestureMove(*a_view->_map, a_target, a_view->m_fInitZoom);
        ui.StepFrames(3);
        Settle(a_view);
        ui.StepFrames(2);
    }
    static std::vector<phone::MapViewProbe::Marker> Markers(CapturedMarkerMap* a_view) {
        return phone::MapViewProbe::Markers(*a_view->_map);
    }
    std::vector<RecordedRequest> DustQueries() const { return server.RequestsTo(AppServer::kDustMapPath); }
    std::vector<RecordedRequest> FeedQueries() const {
        return server.RequestsUnder(AppServer::kDustInfoPrefix);
    }
    // The point a_dMetres north of a_from.
    static phone::LatLng North(phone::LatLng a_from, double a_dMetres) {
        return {a_from.lat + a_dMetres / 111320.0, a_from.lng};
    }
    // a_nCount stations on a small grid around the point, uids from a_nFirst.
    static std::vector<AirQualityFake::Station> Grid(phone::LatLng a_at, int a_nCount, int a_nFirst = 1) {
        std::vector<AirQualityFake::Station> out;
        for (int i = 0; i < a_nCount; ++i)
            out.push_back({std::to_string(a_nFirst + i), a_at.lat + 0.004 * (i / 6 - 2),
                           a_at.lng + 0.005 * (i % 6 - 2.5), std::to_string(20 + 13 * i), true});
        return out;
    }

    UiDriver ui;
    AirQualityFake air;
    Navigation* nav = nullptr;
};

}  // namespace vesko::test
