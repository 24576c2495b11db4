// The vaccination hub in `vesko`: no screen opens it by name; a Korean parent taps the main screen's top
// notice, whose packaged first picture links to it, and goes on from the hub to the pre-vaccination
// questionnaire, the precautions and the pharmacy finder, and, from the page for feeling unwell, to the
// temperature entry after a vaccination, its follow-up page and the medicine entry. A second road records the
// first dose from page 2 and finds it on the dose carousel of page 12.
#include <gtest/gtest.h>

#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/home/ViewMain.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/ViewVaccineInoculationFeverQna.h"
#include "features/vaccine/ViewVaccineInputInoculationFever.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "features/vaccine/ViewVaccinePrecaution.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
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

    // The main screen with an adult child, its packaged top notice shown; the notice's first picture opens
    // the hub on page 2.
    ViewVaccineGuide* OpenHub() {
        if (!world.Start()) return nullptr;
        if (!world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }))
            return nullptr;
        if (!world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}}))
            return nullptr;
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(5);
        ViewMain* main = ViewMain::current();
        if (!main) return nullptr;
        main->UpdateView();
        if (!world.StepUntil(
                [&] { return Shown(*main, "LayoutMainNotice") && Shown(*main, "BtnMainNoticeCol3-1"); }))
            return nullptr;
        if (!Tap(*main, "BtnMainNoticeCol3-1")) return nullptr;
        if (!world.StepUntil([&] { return world.TopView() == "ViewVaccineGuide"; })) return nullptr;
        ViewVaccineGuide* hub = ViewVaccineGuide::current();
        if (!hub || !world.StepUntil([&] { return Shown(*hub, "Page02"); })) return nullptr;
        world.StepFrames(3);
        return hub;
    }
    // The list picker on top: checks the row of that ID, as a tap on it does, and taps Done.
    bool PickRow(const std::string& a_strID) {
        PopupPicker* picker = nullptr;
        if (!world.StepUntil([&] {
                Navigation* nav = Navigation::current();
                HPopup* top = nav ? nav->GetCurPopup() : nullptr;
                picker = top ? top->object().GetComponent<PopupPicker>() : nullptr;
                return picker && picker->Scroll.Get() && !picker->Scroll->ItemList().empty();
            }))
            return false;
        world.StepFrames(3);
        const auto& rows = picker->Scroll->ItemList();
        for (size_t i = 0; i < rows.size() && i < picker->m_listItems.size(); ++i) {
            if (!rows[i].Get() || picker->m_listItems[i]->Extra.GetString("ID").value_or("") != a_strID)
                continue;
            engine::Object* button = rows[i].Get()->object().FindChild("Button");
            if (!button || !world.ui().Tap(*button)) return false;
            world.StepFrames(2);
            return Tap(*picker, "BtnDone");
        }
        return false;
    }

    test::ScopedEnv env;
    test::AppWorld world;
};

TEST(VaccineHubRoadTest, TheTopNoticeOpensTheHubWhichLeadsToTheQuestionnaireAndThePostVaccinationEntry) {
    HubRoad r;
    ViewVaccineGuide* hub = r.OpenHub();
    ASSERT_NE(hub, nullptr) << "an adult opens on page 2";

    // Without a dose the first entry leads to the steps before a vaccination, and on to the questionnaire.
    ASSERT_TRUE(r.Tap(*hub, "BtnP2_L01"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*hub, "Page11"); }));
    ASSERT_TRUE(r.Tap(*hub, "BtnP11_InputInfo"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineInputDisease"; }));
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineGuide"; }));

    // The precautions before a vaccination ask before they open the pharmacy finder.
    ASSERT_TRUE(r.Tap(*hub, "BtnP11_Precaution"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccinePrecaution"; }));
    ViewVaccinePrecaution* precaution = ViewVaccinePrecaution::current();
    ASSERT_NE(precaution, nullptr);
    ASSERT_TRUE(r.Tap(*precaution, "BtnPharmacy"));
    PopupAlert2* question = nullptr;
    ASSERT_TRUE(r.world.StepUntil([&] {
        HPopup* top = Navigation::current()->GetCurPopup();
        question = top ? top->object().GetComponent<PopupAlert2>() : nullptr;
        return question != nullptr;
    }));
    ASSERT_TRUE(r.Tap(*question, "BtnOK"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewPharmacyFind"; }));
    // The finder's first page is asked for behind the loading popup, which takes the back key while it shows.
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopPopup().empty(); }));
    r.world.StepFrames(5);
    r.world.BackKey();
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccinePrecaution"; }));
    ASSERT_TRUE(r.Tap(*precaution, "BtnBack"));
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

TEST(VaccineHubRoadTest, AFirstDoseRecordedFromPageTwoShowsOnTheCarouselAndBackLeavesTheHub) {
    HubRoad r;
    ViewVaccineGuide* hub = r.OpenHub();
    ASSERT_NE(hub, nullptr);

    // No first dose yet: page 2 offers to record it.
    ASSERT_TRUE(r.Tap(*hub, "BtnP2_L02"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.world.TopView() == "ViewVaccineInputVaccine"; }));
    ViewVaccineInputVaccine* editor = ViewVaccineInputVaccine::current();
    ASSERT_NE(editor, nullptr);
    r.world.StepFrames(5);
    const DateTime opened = editor->m_dateVaccineDate;

    // Yes, the first dose; the first demo vaccine at the second demo place.
    ToggleButtonSelector* first = editor->DicMarks["BtnIsFirstVaccine"]->toggleButtonSelector();
    ASSERT_NE(first, nullptr);
    std::vector<ToggleButton*> answers;
    for (ToggleButton* b : first->object().GetComponentsInChildren<ToggleButton>(false)) answers.push_back(b);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(r.world.ui().Tap(answers[1]->OffFaceButton()->object()));
    ASSERT_TRUE(r.world.StepUntil([&] { return first->SelectedIndex() == 1; }));
    ASSERT_TRUE(r.Tap(*editor, "BtnVaccineType"));
    ASSERT_TRUE(r.PickRow("1"));
    ASSERT_TRUE(r.world.StepUntil([&] { return editor->ChosenVaccineID() == "1"; }));
    ASSERT_TRUE(r.Tap(*editor, "BtnVaccinePlace"));
    ASSERT_TRUE(r.PickRow("2"));
    ASSERT_TRUE(r.world.StepUntil([&] { return editor->ChosenPlaceID() == "2"; }));
    ASSERT_TRUE(r.Tap(*editor, "BtnDone"));

    // The hub comes back on page 12 with the dose on the carousel.
    ASSERT_TRUE(r.world.StepUntil([&] {
        return ViewVaccineInputVaccine::current() == nullptr && r.world.TopView() == "ViewVaccineGuide" &&
               r.Shown(*hub, "Page12");
    }));
    HKeyValueData doses = AppData::current().dbFever->GetMDDataItems(104, 5);
    ASSERT_EQ(doses.Count(), 1);
    EXPECT_EQ(doses[0]->FindChild("data_3")->Value(), "1");
    EXPECT_EQ(doses[0]->FindChild("date")->Value(), HString::ToDateTimeToA(opened));
    HPageView* carousel = hub->DicMarks["PageViewP12"]->object().GetComponent<HPageView>();
    ASSERT_NE(carousel, nullptr);
    ASSERT_TRUE(r.world.StepUntil([&] { return carousel->nPageCount() == 1; }));
    engine::Object* page = nullptr;
    ASSERT_TRUE(r.world.StepUntil([&] {
        for (engine::Text* t : carousel->object().GetComponentsInChildren<engine::Text>(false))
            if (t->object().name() == "TextDate" && t->text() == HString::ToDateTimeToA(opened).substr(0, 10))
                page = &t->object();
        return page != nullptr;
    })) << "the carousel page shows the dose's day";

    // Back: page 2, then the hub closes onto the main screen.
    ASSERT_TRUE(r.Tap(*hub, "BtnBack"));
    ASSERT_TRUE(r.world.StepUntil([&] { return r.Shown(*hub, "Page02"); }));
    ASSERT_TRUE(r.Tap(*hub, "BtnBack"));
    ASSERT_TRUE(r.world.StepUntil(
        [&] { return ViewVaccineGuide::current() == nullptr && r.world.TopView() == "ViewMain"; }));
}

}  // namespace
