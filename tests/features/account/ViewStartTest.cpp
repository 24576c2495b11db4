#include <gtest/gtest.h>

#include <string>

#include "app/core/AppManager.h"
#include "features/account/ViewStart.h"
#include "framework/core/text/Language.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/PackagedNavWorld.h"

using namespace vesko;

namespace {

struct ViewStartWorld : test::ui::PackagedNavWorld {
    ViewStartWorld() { AppManager::ResetForTests(); }
    ~ViewStartWorld() { AppManager::ResetForTests(); }
    std::string Text(const char* a_szName) {
        engine::Text* text = ViewStart::current() ? ViewStart::current()->Texts[a_szName] : nullptr;
        return text ? text->text() : "<none>";
    }
};

TEST(ViewStartTest, TheStatusLineAppearsOnceTheLaunchDataAreTakenAndFollowsOfflineMode) {
    ViewStartWorld w;
    ASSERT_TRUE(w.nav->PushView("ViewStart"));
    w.StepFrames(3);
    ASSERT_NE(ViewStart::current(), nullptr);
    EXPECT_EQ(w.Text("TextAppName"), Language::GetString("APP_NAME"));
    EXPECT_FALSE(Language::GetString("APP_NAME").empty());

    struct Row {
        const char* what;
        bool launchDataTaken;
        bool offline;
        const char* key;  // "" for an empty line
    };
    const Row rows[] = {
        {"before the launch data", false, true, ""},
        {"online", true, false, "start_status_online"},
        {"offline", true, true, "start_status_offline"},
        {"back online after a resume", true, false, "start_status_online"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AppManager::AppLaunchApiCalled = row.launchDataTaken;
        AppManager::OFFLINE_MODE = row.offline;
        w.StepFrame();
        EXPECT_EQ(w.Text("TextStatus"), Language::GetString(row.key));
        EXPECT_EQ(ViewStart::StatusText(), Language::GetString(row.key));
    }
    EXPECT_NE(Language::GetString("start_status_online"), Language::GetString("start_status_offline"));
}

}  // namespace
