#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewHealthInfo.h"
#include "features/account/ViewNotice.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/AppServerBoards.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// The phone edition signed in as member 31 on the main screen, against the loopback server with the notice
// list and the article board played by a BoardFake, the diary open for reminder rows, on the virtual clock.
class SupportScreensFixture : public ::testing::Test {
protected:
    static constexpr int kUserNo = 31;

    void SetUp() override {
        ViewHealthInfo::ResetForTests();
        DataManager::SetInt("SKIP_INTRO", 1);
        world.SeedLogin(
            {.userNo = kUserNo, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        boards.Install(world.server);
        ASSERT_TRUE(world.Start());
        // The start screen signs the member in and routes to the main screen (its routing empties the
        // stack, so nothing is pushed before); the diary is then open for the reminder rows.
        ASSERT_TRUE(world.StepUntil([&] {
            AppData& model = AppData::current();
            return model.user.UserNo == kUserNo && model.dbFever && model.dbFever->IsInit() &&
                   world.TopView() == "ViewMain" && AppWorld::MainScreenSettled();
        }));
        world.StepFrames(20);
    }
    void TearDown() override { ViewHealthInfo::ResetForTests(); }

    Navigation& nav() { return *Navigation::current(); }
    // The screen of that script pushed by name through the navigation, once its first frame has run.
    template <class Script>
    Script* Open(const char* a_szName, HParams a_params = {}) {
        HView* view = nav().PushView(a_szName, std::move(a_params));
        if (!view) {
            ADD_FAILURE() << "no " << a_szName;
            return nullptr;
        }
        world.StepFrames(3);
        return view->object().GetComponent<Script>();
    }
    // Until no list update runs and the loading popup is down.
    bool Settle(HScrollRect* a_list) {
        const bool settled = world.StepUntil(
            [&] { return a_list && !a_list->IsListUpdating() && !nav().IsShowPopupLoading(); });
        world.StepFrames(2);
        return settled;
    }
    void AdvanceWallClock(std::chrono::seconds a_by) {
        auto& clock = dynamic_cast<engine::VirtualClock&>(world.engine().clock());
        clock.SetWallTime(clock.WallNow() + a_by);
    }
    // A reminder row as the bridge stores one, dated that many minutes from now.
    bool SeedReminder(const std::string& a_strAlarmId, int a_nType, const std::string& a_strMessage,
                      double a_dMinutesAhead) {
        HKeyValueData row;
        row.SetChild("alarm_id", a_strAlarmId);
        row.SetChild("baby_id", "1");
        row.SetChild("type", std::to_string(a_nType));
        row.SetChild("message", a_strMessage);
        row.SetChild("date", HString::ToDateTimeToA(HTime::Now().AddMinutes(a_dMinutesAhead)));
        row.SetChild("is_delete", "0");
        // The store refuses an id that is no number; such a row goes in through SQL of the test's own.
        if (!DBFever::ParseId(a_strAlarmId)) {
            return AppData::current().dbFever->InsertQuery(*row.ToKeyValueDataNode(), "md_alarm");
        }
        auto done = std::make_shared<std::optional<bool>>();
        engine::Spawn(AppData::current().dbFever->InsertAlarmItemAsync(row),
                      std::function<void(bool)>([done](bool a_ok) { *done = a_ok; }));
        return world.StepUntil([&] { return done->has_value(); }) && **done;
    }
    static std::string DateAgo(double a_dHours) {
        return HString::ToDateTimeToA(HTime::Now().AddHours(-a_dHours));
    }

    static std::vector<HScrollItem*> Rows(HScrollRect* a_list) {
        std::vector<HScrollItem*> rows;
        if (!a_list) return rows;
        for (const auto& ref : a_list->ItemList())
            if (HScrollItem* row = ref.Get()) rows.push_back(row);
        return rows;
    }
    static engine::Object* FindDeep(engine::Object* a_root, const std::string& a_strName) {
        if (!a_root) return nullptr;
        if (a_root->name() == a_strName) return a_root;
        for (size_t i = 0; i < a_root->childCount(); ++i)
            if (engine::Object* found = FindDeep(a_root->GetChild(i), a_strName)) return found;
        return nullptr;
    }
    static std::string TextOf(engine::Object* a_root, const char* a_szName) {
        engine::Object* obj = FindDeep(a_root, a_szName);
        engine::Text* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static bool NewShown(HScrollItem* a_row) {
        engine::Object* mark = a_row ? FindDeep(&a_row->object(), "New") : nullptr;
        return mark && mark->activeSelf();
    }
    static std::vector<std::string> RowTexts(HScrollRect* a_list, const char* a_szName) {
        std::vector<std::string> texts;
        for (HScrollItem* row : Rows(a_list)) texts.push_back(TextOf(&row->object(), a_szName));
        return texts;
    }
    std::vector<std::string> Events() {
        const auto& all = world.push().events();
        return {all.begin(), all.end()};
    }
    size_t Count(const std::vector<std::string>& a_events, const std::string& a_strName) {
        return static_cast<size_t>(std::count(a_events.begin(), a_events.end(), a_strName));
    }

    AppWorld world;
    BoardFake boards;
};

}  // namespace vesko::test
