// The vaccination hub in `vesko`: no screen opens it by name; a Korean parent taps the main screen's top
// notice, whose packaged first picture links to it, and goes on from the hub to the pre-vaccination
// questionnaire and, from the page for feeling unwell, to the temperature entry after a vaccination, its
// follow-up page and the medicine entry.
#include <gtest/gtest.h>

#include <string>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "features/home/ViewMain.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/ViewVaccineInoculationFeverQna.h"
#include "features/vaccine/ViewVaccineInputInoculationFever.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

struct HubRoad {
    HubRoad() {
        env.Set("LC_ALL", "ko_KR.UTF-8");
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedAppValue("MAIN_NOTICE_TOP_YN_V2", "Y");
    }
    bool Shown(HDicObject& a_screen, const char* a_szName) {
        HDicMark* mark = a_screen.DicMarks[a_szName];
        return mark && mark->object().activeInHierarchy();
    }
    bool Tap(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button || !button->object().activeInHierarchy()) return false;
        const bool tapped = world.ui().Tap(button->object());
        world.StepFrames(3);
        return tapped;
    }

    test::ScopedEnv env;
    test::AppWorld world;
};

TEST(VaccineHubRoadTest, TheTopNoticeOpensTheHubWhichLeadsToTheQuestionnaireAndThePostVaccinationEntry) {
    HubRoad r;
    ASSERT_TRUE(r.world.Start());
    ASSERT_TRUE(
        r.world.StepUntil([&] { return r.world.TopView() == "ViewMain" && r.world.TopPopup().empty(); }));
    ASSERT_TRUE(
        r.world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}}));
    AppData::current().DataCache.UpdateBabyListCache();
    AppData::current().DataCache.SetSelBabyID(5);
    ViewMain* main = ViewMain::current();
    ASSERT_NE(main, nullptr);
    main->UpdateView();
    ASSERT_TRUE(r.world.StepUntil([&] {
        return r.Shown(*main, "LayoutMainNotice") && r.Shown(*main, "BtnMainNoticeCol3-1");
    })) << "the packaged notice of three pictures";

    ASSERT_TRUE(r.Tap(*main, "BtnMainNoticeCol3-1"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineGuide"; }));
    r.world.StepFrames(3);
    ViewVaccineGuide* hub = ViewVaccineGuide::current();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*hub, "Page02"); })) << "an adult opens on page 2";

    // Without a dose the first entry leads to the steps before a vaccination, and on to the questionnaire.
    ASSERT_TRUE(r.Tap(*hub, "BtnP2_L01"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*hub, "Page11"); }));
    ASSERT_TRUE(r.Tap(*hub, "BtnP11_InputInfo"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineInputDisease"; }));
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineGuide"; }));

    // Back to page 2, then the page for feeling unwell and its temperature entry.
    ASSERT_TRUE(r.Tap(*hub, "BtnBack"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*hub, "Page02"); }));
    ASSERT_TRUE(r.Tap(*hub, "BtnP2_L04"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*hub, "Page13"); }));
    ASSERT_TRUE(r.Tap(*hub, "BtnManageP13-1"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineInputInoculationFever"; }));
    r.world.StepFrames(5);

    // A reading saved, the follow-up page, and the medicine entry from it.
    ViewVaccineInputInoculationFever* entry = ViewVaccineInputInoculationFever::current();
    ASSERT_NE(entry, nullptr);
    entry->SetTemperature(37.4f, "");
    ASSERT_TRUE(r.Tap(*entry, "BtnDone"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineInoculationFeverQna"; }));
    r.world.StepFrames(3);
    ViewVaccineInoculationFeverQna* followUp = ViewVaccineInoculationFeverQna::current();
    ASSERT_NE(followUp, nullptr);
    ASSERT_TRUE(r.Tap(*followUp, "BtnInputMedicine"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineInputMedicine"; }));
    EXPECT_EQ(AppData::current().dbFever->GetMDDataItems(1, 5).Count(), 1) << "the reading is in the diary";
}

}  // namespace
