#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/ViewMain.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/fever/RecordingFixture.h"
#include "tests/support/StubScreens.h"

namespace vesko::test {

// The recording fixture (child 7, 10 kg, two years old, daily maxima 1000, 800 and 600 mg, now 2026-12-18
// 10:05, Korean texts that name their key) with the data sets loaded and the packaged main screen opened
// through the navigation.
class MainScreenFixture : public RecordingFixture {
protected:
    MainScreenFixture() {
        Language::Init(true);
        Colors::ResetForTests();
        // The start sequence's prompts would cover the screen under test.
        for (const char* key : {"SKIP_BEFORE_USING_NORVELANTH", "SKIP_INTRO", "TUTORIAL_01_SKIP"})
            DataManager::SetBool(key, true);
        model().option.SetUnitDose(0);
        EXPECT_TRUE(Await(model().InitJsonData()));
        SetMaxima("1000", "800", "600");
    }
    ~MainScreenFixture() override {
        if (Navigation* nav = Navigation::current()) nav->PopViewAll(true);
        // The syncs the screen started use the data sync that the fixture frees.
        EXPECT_TRUE(world.StepUntil([] { return ViewMain::SyncsRunning() == 0; }));
        world.engine.StepPasses(3);
        Colors::ResetForTests();
    }

    ViewMain* Open() {
        HView* view = Navigation::current()->PushView("ViewMain");
        if (!view) return nullptr;
        EXPECT_TRUE(world.StepUntil([&] {
            ViewMain* v = ViewMain::current();
            return v && v->isInit() && v->feverRefreshes() > 0 && v->reducerRefreshes() > 0 &&
                   v->refreshesRunning() == 0;
        }));
        return ViewMain::current();
    }
    // UpdateView, then steps until its fever and reducer refreshes have both run.
    void Refresh(ViewMain& a_view) {
        const int fever = a_view.feverRefreshes();
        const int reducer = a_view.reducerRefreshes();
        a_view.UpdateView();
        EXPECT_TRUE(world.StepUntil([&] {
            return a_view.feverRefreshes() > fever && a_view.reducerRefreshes() > reducer &&
                   a_view.refreshesRunning() == 0;
        }));
    }
    static std::string TextOf(ViewMain& a_view, const char* a_szName) {
        engine::Text* t = a_view.Texts[a_szName];
        return t ? t->text() : "none";
    }
    static Gauge* GaugeOf(ViewMain& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark ? mark->gauge() : nullptr;
    }
    static bool Shown(ViewMain& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark && mark->object().activeSelf();
    }
    // Gives the selected child a member (a next-measure class, a weight, a birthday) as a local change.
    static void SetChildMember(const char* a_szKey, const std::string& a_strValue) {
        const HKeyValueDataNode::Ptr child = model().DataCache.SelBabyData();
        ASSERT_NE(child, nullptr);
        (*child)[a_szKey].SetValue(a_strValue);
        model().DataCache.ApplySelBabyDataToDB();
    }

    StubScreens stubs;
    ScopedFixtureTexts m_mainTexts{FixtureFolder("main_texts")};
};

}  // namespace vesko::test
