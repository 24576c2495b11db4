#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/core/model/AppData.h"
#include "platform/engine/render/ReadPixels.h"
#include "tests/support/app/AppWorld.h"

// What the vaccine road tests share: the signed-in member and the selected child they start from, and the
// captures of the screens they pass.
namespace vesko::test::road {

// Child 5, whose fields the test gives.
constexpr int64_t kChild = 5;

// The member whose session the servers know (user 12), seeded before the app starts.
inline void SeedMember(AppWorld& a_world) {
    a_world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
}

// The app on its main screen with no popup over it, its start sync over.
inline bool ReachMain(AppWorld& a_world) {
    return a_world.StepUntil([&] {
        return a_world.TopView() == "ViewMain" && a_world.TopPopup().empty() && AppWorld::MainScreenSettled();
    });
}

// Stores child 5 with the fields and selects it.
inline bool SelectChild(AppWorld& a_world, AppServer::Row a_fields) {
    a_fields["_id"] = std::to_string(kChild);
    if (!a_world.SeedChild(std::move(a_fields))) return false;
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(kChild);
    return true;
}

// The frame on screen, written for the README when VESKO_ROAD_CAPTURE_DIR names a folder.
inline void Capture(AppWorld& a_world, const std::string& a_strName) {
    const char* dir = std::getenv("VESKO_ROAD_CAPTURE_DIR");
    if (!dir || !*dir) return;
    a_world.StepFrames(3);
    EXPECT_TRUE(engine::SaveScreenPng(std::string(dir) + "/" + a_strName + ".png"));
}

}  // namespace vesko::test::road
