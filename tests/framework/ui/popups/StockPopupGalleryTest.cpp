#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/ui/UiHooks.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ServerCacheList.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Camera.h"
#include "tests/framework/ui/popups/StockPopupCatalogue.h"
#include "tests/support/framework/PackagedNavWorld.h"

using namespace vesko::test::ui;

namespace {

// Beside the test program, in the build folder: build/<preset>/tests/gallery.
std::filesystem::path GalleryFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder =
        (ec ? std::filesystem::temp_directory_path() : exe.parent_path()) / "gallery";
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// The packaged navigation drawn with the packaged sprites over a plain main screen, as a phone shows it.
struct DrawnWorld : PackagedNavWorld {
    explicit DrawnWorld(int a_nLanguage) : PackagedNavWorld(a_nLanguage) {
        vesko::engine::Engine& e = de.te().engine();
        e.Extension<vesko::engine::RenderSystem>();
        vesko::engine::InstallPackagedSpriteLoader(e);
        Object* camera = Object::Create("Main Camera");
        camera->AddComponent<vesko::engine::Camera>()->SetBackgroundColor({0.93f, 0.94f, 0.96f, 1});
        // The server lists of the list templates come from the cache, so that no request goes out.
        vesko::HKeyValueData cache = vesko::UiHooks::Get()->ServerCache(vesko::ServerCacheList::kCacheName);
        for (int i = 0; i < 6; ++i)
            cache[std::to_string(100 + i)]["Title"].SetValue("항목 " + std::to_string(i));
    }
};

}  // namespace

// Each stock popup and screen, pushed through the packaged navigation with Korean texts, drawn in Korean and
// in English and written as a PNG per popup into the build folder, for a person to look at.
TEST(StockPopupGalleryTest, EachStockPopupIsDrawnToAPicture) {
    const std::filesystem::path folder = GalleryFolder();
    for (const int language : {0, 1}) {
        for (const StockPopupCase& c : StockPopupCases()) {
            const std::string name = std::string(language == 0 ? "ko_" : "en_") + c.name;
            SCOPED_TRACE(name);
            DrawnWorld w(language);
            ASSERT_TRUE(w.nav);
            if (!c.screen) {
                ASSERT_TRUE(w.nav->PushView("ViewDefaultTopbar"));
                w.StepFrames(2);
            }
            ASSERT_TRUE(c.push(*w.nav));
            w.Open();
            // Past the toast's fade-in and the list pickers' fitting.
            w.de.te().StepSeconds(0.5);
            const std::filesystem::path file = folder / (name + ".png");
            ASSERT_TRUE(vesko::engine::SaveScreenPng(file));
            EXPECT_GT(std::filesystem::file_size(file), 0u);
        }
    }
}
