/*
 * Sets up a world in which AdManager can run from list download to click without a real phone or
 * network. The constructor resets the shared state and prepares the platform, the diary and the
 * server's replies; a test then chooses a list, calls MakeAds, and calls MakeNavigation before it
 * pushes screens. Results are read back from two places: Events gives the rows queued in the
 * diary, and Opened the addresses handed to the opener. AppData, the native manager and the ad
 * service are shared by the process, so the order of setup and teardown matters.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/ads/AdManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/data/HString.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/phone/ads/AdService.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/framework/ui/screens/ViewScene.h"
#include "tests/support/ScriptedNativeSide.h"
#include "tests/support/TempDir.h"

namespace vesko::test {

// The advertising component on the application's loopback server: the signed-in member's diary open, the
// packaged navigation, an Android side the test scripts, an opener that writes each address it is given
// into a file, the ad images served as PNG files, and a fixed seed.
class AdManagerFixture : public ApiManagerFixture {
protected:
    static constexpr unsigned kSeed = 20261218;

    AdManagerFixture() {
        // The statics are reset on the way in as well as on the way out, so a test does not depend
        // on how the one before it ended.
        AdManager::ResetForTests();
        NativeManager::ResetForTests();
        phone::AdService::ResetForTests();
        // The override has to be in place before CheckOS runs; the destructor lifts it again.
        engine::Platform::SetOperatingSystemOverride("Linux 6.1.0 x86_64");
        DataManager::CheckOS();
        side = ScriptedNativeSide::Install(world.engine.te().engine());
        NativeManager::share();
        // Events reads its rows from this diary, so it must be open before ads are shown or
        // clicked.
        AppData::current().dbFever = std::make_shared<DBFever>();
        AppData::current().dbFever->OpenDiaryFile(
            "ads.bytes",
            {world.engine.te().dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"});
        for (const char* image : {"red", "blue"}) {
            const auto bytes = TempDir::Read(TestEngine::SourceFolder() / "tests" / "fixtures" / "server" /
                                             "ads" / (std::string(image) + ".png"));
            server.loopback().Reply(std::string("/ads/") + image + ".png", {200, bytes, "image/png"});
        }
        // Gives tests an image address that answers but has no picture behind it.
        server.loopback().Reply("/ads/missing.png", {404, "gone"});
        // The script appends its first argument as one line, so several openings stay in order in
        // the file. It must be made executable before it can serve as the opener command.
        const auto script =
            dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        engine::SetOpenerCommand(script.string());
    }
    ~AdManagerFixture() override {
        engine::SetOpenerCommand("");
        // Workers finish before the resets below, so none is still using the component or the
        // services while their state is cleared.
        world.engine.DrainWorkers();
        AdManager::ResetForTests();
        phone::AdService::ResetForTests();
        NativeManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
    }

    // The full list of the fixtures, its image addresses on this server.
    void ServeFullList() {
        // Call this before the component asks for its list; a list already loaded does not change.
        std::string text = *AppServer::FixtureText("api/GetAdList_V3_Full");
        const std::string marker = "{SERVER}";
        // Searches from the start after each replacement, and ends because the server's address
        // does not contain the marker.
        for (size_t at; (at = text.find(marker)) != std::string::npos;)
            text.replace(at, marker.size(), server.loopback().Url(""));
        server.Override("GetAdList_V3", ScriptedReply{200, text});
    }
    void SetValue(const std::string& a_strKey, const std::string& a_strValue) {
        AppData::current().appValue.SetChild(a_strKey, a_strValue);
    }

    // The component as the start scene has it, started with its list.
    AdManager* MakeAds(bool a_bWaitList = true) {
        // The paths and the seed are set right after the component is added and before the engine
        // is stepped here, so the first draws already follow the seed. Pass false to get the
        // component back while its list is still on the way. A list that does not arrive is
        // recorded as a failure, but the component is returned all the same.
        engine::Object* object = engine::Object::Create("AdManager");
        ads = object->AddComponent<AdManager>();
        ads->BannerViewObj.path = "Ad/BannerViewObj";
        ads->BannerViewObjBetaNote.path = "Ad/BannerViewObjBetaNote";
        ads->Random().seed(kSeed);
        if (a_bWaitList) {
            EXPECT_TRUE(world.StepUntil([&] { return ads->IsInitList(); })) << "no list";
        }
        return ads;
    }
    void MakeNavigation() {
        nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        // This leaves only MakeNavigation, not the test that called it, so after a failure nav is
        // null and Push must not be used.
        ASSERT_NE(nav, nullptr);
        world.engine.StepFrame();
    }

    // A screen with banner areas of the kinds given (1 as "AdBannerArea" when a_bPlainMain), each 1080 x 270
    // with a layout element.
    struct Screen {
        std::unique_ptr<ui::ViewScene> scene;
        // Plain pointers to marks placed under the scene's body, so keep the scene for as long as
        // they are used.
        std::map<int, HDicMark*> areas;
    };
    // Kind 11 gives an area named "AdBannerAreaT11". Kinds should differ within one screen,
    // because the map keeps one mark for each. The main parameters go only to kind 1.
    Screen MakeScreen(const std::string& a_strName, std::vector<int> a_kinds, bool a_bPlainMain = false,
                      std::vector<std::string> a_mainParams = {}) {
        Screen screen;
        screen.scene = std::make_unique<ui::ViewScene>(false, a_strName);
        screen.scene->root->AddComponent<HDicObject>();
        float y = -300;
        for (int kind : a_kinds) {
            const std::string name =
                kind == 1 && a_bPlainMain ? "AdBannerArea" : "AdBannerAreaT" + std::to_string(kind);
            auto* rect = ui::MakeRect(&screen.scene->body->object(), name, {0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                      {0, y}, {1080, 270});
            rect->object().AddComponent<engine::LayoutElement>();
            HDicMark* mark = rect->object().AddComponent<HDicMark>();
            if (kind == 1) mark->StringParams = a_mainParams;
            screen.areas[kind] = mark;
            // Areas run downwards from -300 to -700 and on; with a height of 270 this leaves 130
            // between them, so they do not overlap.
            y -= 400;
        }
        return screen;
    }
    // Needs MakeNavigation first. The passes let the pushed view settle before the test looks at
    // it.
    void Push(Screen& a_screen) {
        nav->PushView(a_screen.scene->view);
        world.engine.StepPasses(4);
    }

    // The rows of "AdDataQueue" as "type:ad_id", once the writes in flight have ended.
    std::vector<std::string> Events() {
        // Events are written by workers, so a read without this wait could miss the latest rows. A
        // click on ad 31 then reads "1:31".
        world.engine.DrainWorkers();
        world.engine.StepPasses(2);
        std::vector<std::string> events;
        auto list = AppData::current().dbFever->GetListData("", false, "AdDataQueue");
        // Without a list to read, the result is empty rather than a failure.
        if (!list) return events;
        for (auto& item : *list)
            events.push_back((*item.Data)["type"].Value() + ":" + (*item.Data)["ad_id"].Value());
        return events;
    }
    // Reads what is in the file now and does not wait, so a test must give the opener time to run.
    // Before the first opening there is no file, and the result is empty.
    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(opened)) return lines;
        const std::string text = TempDir::Read(opened);
        // Only lines that end in a newline count, so an address still being written is left out.
        for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }

    std::shared_ptr<ScriptedNativeSide> side;
    AdManager* ads = nullptr;
    Navigation* nav = nullptr;
    TempDir dir;
    // Declared after dir because its initial value is built from it; members are set up in the
    // order they are declared.
    std::filesystem::path opened = dir / "opened.txt";
};

}  // namespace vesko::test
