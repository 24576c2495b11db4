/*
 * Drives the vaccine hub through its pages 1, 2, 11, 12 and 13 and checks what it shows, logs and
 * opens. The fixture puts stubs in place of several screens the hub pushes, so a test can read the
 * parameters passed and play the screen's answer back to the hub. Child data and doses are written
 * to the diary before the hub opens or refreshes, because the hub reads them then. Where a test
 * checks the events of a single press, it first moves the event mark to the current count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "features/maps/pharmacy/ViewPharmacyFind.h"
#include "features/vaccine/ViewVaccineEmergencyGuide.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/ViewVaccineLocalReaction.h"
#include "features/vaccine/ViewVaccinePrecaution.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HPageViewItem.h"
#include "framework/ui/screens/ViewWeb.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/vaccine/VaccineFixture.h"

using namespace vesko;

namespace {

// 18 x 365 is 6570 days and counts no leap days. From 2003-06-20 it ends on 2021-06-15, five days
// before the 18th birthday, so this is the youngest age that passes as adult.
constexpr const char* kAdultBirthday = "2003-06-20 11:00:00";  // 18 x 365 days before the fixture's now
// 6569 days, the oldest age still treated as a child. Together the two constants hold the limit
// from both sides.
constexpr const char* kMinorBirthday = "2003-06-21 11:00:00";  // one day less

// Searches depth first in child order and returns the first match, so a name used twice gives the
// earlier branch. The root itself is not compared, and nullptr means no descendant has the name.
engine::Object* FindDeep(engine::Object& a_root, std::string_view a_strName) {
    for (size_t i = 0; i < a_root.childCount(); ++i) {
        engine::Object* child = a_root.GetChild(i);
        if (!child) continue;
        if (child->name() == a_strName) return child;
        if (engine::Object* found = FindDeep(*child, a_strName)) return found;
    }
    return nullptr;
}

class ViewVaccineGuideTest : public test::VaccineFixture {
protected:
    // The stubs record each opening of these screens instead of building them. The reaction
    // diaries, the pharmacy finder and the web screen are not in the list, and tests meet the real
    // ones. Child 7 starts as an adult, so the hub opens on page 2 unless a test changes the
    // birthday.
    ViewVaccineGuideTest() {
        for (const char* name :
             {"ViewVaccineInputDisease", "ViewVaccineInputInoculationFever", "ViewVaccinePrecaution",
              "ViewVaccineEmergencyGuide", "ViewSymptomMgt", "PopupVaccination", "PopupChild"})
            m_stubs.Add(nav(), name);
        m_stubs.Add(nav(), "ViewVaccineInputVaccine");
        SetBirthday(7, kAdultBirthday);
    }

    // The child list is cached, so the cache is rebuilt after the row changes; otherwise the hub
    // would still see the old birthday. An empty string is accepted and stands for a child without
    // a birthday.
    void SetBirthday(int a_nBabyID, const std::string& a_strBirthday) {
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("UPDATE md_baby SET birthday='" + a_strBirthday +
                                                      "' WHERE _id=" + std::to_string(a_nBabyID)));
        model().DataCache.UpdateBabyListCache();
    }
    // The view is held by reference during the four passes, because the hub may close itself on
    // opening. In that case the result is nullptr.
    ViewVaccineGuide* OpenHub(HParams a_params = {}) {
        const engine::Ref<HView> view(nav().PushView("ViewVaccineGuide", std::move(a_params)));
        world.engine.StepPasses(4);
        return view.Get() ? view->object().GetComponent<ViewVaccineGuide>() : nullptr;
    }
    // The page objects shown, by name.
    static std::vector<std::string> ShownPages(ViewVaccineGuide& a_hub) {
        std::vector<std::string> out;
        // Collects all shown pages in the order of m_pageNames, so a comparison with a list of one
        // name also proves that the other pages are hidden.
        for (const char* page : ViewVaccineGuide::m_pageNames)
            if (HDicMark* mark = a_hub.DicMarks[page]; mark && mark->object().activeSelf())
                out.push_back(page);
        return out;
    }
    void Press(ViewVaccineGuide& a_hub, const std::string& a_strButton) {
        engine::Button* button = a_hub.Buttons[a_strButton];
        ASSERT_NE(button, nullptr) << a_strButton;
        button->onClick().Invoke();
        world.engine.StepPasses(3);
    }
    // A button's looks are the objects of its mark, chosen by index. A missing mark or an index
    // past the end gives false, the same as a hidden look, so the tests check the look that should
    // be on as well as the one that should be off.
    static bool LookShown(ViewVaccineGuide& a_hub, const char* a_szButton, size_t a_nLook) {
        HDicMark* mark = a_hub.DicMarks[a_szButton];
        return mark && a_nLook < mark->Objs.size() && mark->Objs[a_nLook]->activeSelf();
    }
    HPageView* Carousel(ViewVaccineGuide& a_hub) {
        HDicMark* mark = a_hub.DicMarks["PageViewP12"];
        return mark ? mark->object().GetComponent<HPageView>() : nullptr;
    }
};

// The age rule decides the page unless the caller asks for one the hub knows. A child with
// PageIndex 13 gets page 13, but 7 falls back to the page for the age. Without a birthday the hub
// takes the adult page.
TEST_F(ViewVaccineGuideTest, TheAgeRuleChoosesTheFirstPage) {
    struct Case {
        const char* what;
        const char* birthday;
        std::string pageParam;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"18 x 365 days", kAdultBirthday, "", {"Page02"}},
        {"one day younger", kMinorBirthday, "", {"Page01"}},
        {"no birthday", "", "", {"Page02"}},
        {"a child asking for page 13", kMinorBirthday, "13", {"Page13"}},
        {"an unknown page", kMinorBirthday, "7", {"Page01"}},
        {"an unknown page for an adult", kAdultBirthday, "7", {"Page02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBirthday(7, c.birthday);
        HParams params;
        // An empty pageParam leaves PageIndex out altogether, so the first three cases test
        // opening without a parameter.
        if (!c.pageParam.empty()) params.SetInt("PageIndex", std::stoi(c.pageParam));
        ViewVaccineGuide* hub = OpenHub(params);
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(ShownPages(*hub), c.shown);
        nav().PopView(hub->ViewComponent.Get());
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewVaccineGuideTest, WithoutAChildTheHubToastsAndCloses) {
    // Marks all children as deleted, then rebuilds the cache and clears the selection. All three
    // are needed, or the hub could still find a child in the diary, the list or the selection.
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("UPDATE md_baby SET is_delete=1"));
    model().DataCache.UpdateBabyListCache();
    model().DataCache.SetSelBabyID(0);
    const engine::Ref<HView> view(nav().PushView("ViewVaccineGuide"));
    world.engine.StepPasses(4);
    EXPECT_EQ(view.Get(), nullptr) << "the hub closes";
    EXPECT_EQ(Toast(), "TEXT_ADD_BABY");
    // The opening is logged even though the hub closes itself.
    EXPECT_EQ(Events(), std::vector<std::string>{"M_VaccinaionHelper"});
}

TEST_F(ViewVaccineGuideTest, OpeningWithAChildLogsOnce) {
    ASSERT_NE(OpenHub(), nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"M_VaccinaionHelper"});
}

TEST_F(ViewVaccineGuideTest, TheDrawerChoosingAnAdultMovesPageOneToPageTwo) {
    SetBirthday(7, kMinorBirthday);
    SetBirthday(8, kAdultBirthday);
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(ShownPages(*hub), std::vector<std::string>{"Page01"});
    Press(*hub, "BtnP1_ChangeAccount");
    test::StubOpening* drawer = m_stubs.Last("PopupChild");
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->popup);
    // The selection changes behind the hub before the drawer answers, as it does when a row is
    // chosen. The hub must not react until the answer says true.
    model().DataCache.SetSelBabyID(8);
    ASSERT_TRUE(drawer->Answer("cb", false));
    EXPECT_EQ(ShownPages(*hub), std::vector<std::string>{"Page01"}) << "no change, no refresh";
    ASSERT_TRUE(drawer->Answer("cb", true));
    EXPECT_EQ(ShownPages(*hub), std::vector<std::string>{"Page02"});
}

TEST_F(ViewVaccineGuideTest, ARoutineVaccinationRecordedFromPageOneOpensTheSymptomsAndClosesTheHub) {
    SetBirthday(7, kMinorBirthday);
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    // The reference is taken while the hub exists. After the close, the hub pointer may not be
    // used, but the reference can still be asked.
    const engine::Ref<HView> view(hub->ViewComponent.Get());
    Press(*hub, "BtnP1_RequestModify");
    test::StubOpening* popup = m_stubs.Last("PopupVaccination");
    ASSERT_NE(popup, nullptr);
    // The same popup answers twice. With UPDATED false the hub must stay and open nothing, and the
    // second answer with true then opens the symptoms and closes it.
    ASSERT_TRUE(popup->Answer("Callback", HParams::Create().SetBool("UPDATED", false)));
    world.engine.StepPasses(3);
    EXPECT_EQ(m_stubs.Count("ViewSymptomMgt"), 0) << "nothing recorded";
    ASSERT_NE(view.Get(), nullptr);
    ASSERT_TRUE(popup->Answer("Callback", HParams::Create().SetBool("UPDATED", true)));
    world.engine.StepPasses(4);
    EXPECT_EQ(m_stubs.Count("ViewSymptomMgt"), 1);
    EXPECT_EQ(view.Get(), nullptr) << "the hub closes";
}

// Look 1 of a button means recorded and look 0 not recorded. L02 follows the first dose, L03 the
// second, and L01 changes when both are present. Dose number 3 belongs to neither slot and leaves
// all three buttons on look 0.
TEST_F(ViewVaccineGuideTest, DoseSlotsAndTheLooksOfPageTwo) {
    struct Case {
        const char* what;
        std::vector<std::array<const char*, 2>> doses;  // date, dose number
        bool first, second;
    };
    const Case cases[] = {
        {"none", {}, false, false},
        {"first only", {{"2021-05-01 10:00:00", "1"}}, true, false},
        {"second only", {{"2021-05-01 10:00:00", "2"}}, false, true},
        {"both", {{"2021-05-01 10:00:00", "1"}, {"2021-06-01 10:00:00", "2"}}, true, true},
        {"a third dose is left out", {{"2021-05-01 10:00:00", "3"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the diary records, so the doses of the previous case do not count in this one.
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        // The arguments are the date, the vaccine ID, the dose number and the place ID.
        for (const auto& d : c.doses) AddDose(d[0], "1", d[1], "1");
        ViewVaccineGuide* hub = OpenHub();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(LookShown(*hub, "BtnP2_L02", 1), c.first);
        EXPECT_EQ(LookShown(*hub, "BtnP2_L02", 0), !c.first);
        EXPECT_EQ(LookShown(*hub, "BtnP2_L03", 1), c.second);
        EXPECT_EQ(LookShown(*hub, "BtnP2_L03", 0), !c.second);
        EXPECT_EQ(LookShown(*hub, "BtnP2_L01", 1), c.first && c.second);
        EXPECT_EQ(LookShown(*hub, "BtnP2_L01", 0), !(c.first && c.second));
        nav().PopView(hub->ViewComponent.Get());
        world.engine.StepPasses(2);
    }
}

// Both records are for dose 1. The June one is added first and the May one last, so picking by
// order of insertion would give X2, while picking by date gives vaccine 1. Slot 1 stays empty
// because neither record is a second dose.
TEST_F(ViewVaccineGuideTest, TheNewestRecordOfADoseFillsItsSlot) {
    AddDose("2021-06-01 10:00:00", "1", "1", "1");
    AddDose("2021-05-01 10:00:00", "X2", "1", "2");
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->m_doses[0], nullptr);
    EXPECT_EQ(Field(hub->m_doses[0], "date"), "2021-06-01 10:00:00");
    EXPECT_EQ(Field(hub->m_doses[0], "data_2"), "1") << "added first, dated later";
    EXPECT_EQ(hub->m_doses[1], nullptr);
}

TEST_F(ViewVaccineGuideTest, OnlyASecondDoseStillOffersTheFirst) {
    AddDose("2021-06-01 10:00:00", "1", "2", "1");
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    // With a second dose on record, this button leads to the carousel instead of the editor.
    Press(*hub, "BtnP2_L03");
    ASSERT_EQ(ShownPages(*hub), std::vector<std::string>{"Page12"});
    ASSERT_NE(Carousel(*hub), nullptr);
    world.engine.StepPasses(4);
    // The carousel has pages for recorded doses, so the empty first slot adds none.
    EXPECT_EQ(Carousel(*hub)->nPageCount(), 1);
    Press(*hub, "BtnBack");
    Press(*hub, "BtnP2_L02");
    test::StubOpening* editor = m_stubs.Last("ViewVaccineInputVaccine");
    ASSERT_NE(editor, nullptr) << "the first dose is still to record";
    // ViewType 0 is the first dose. Without a DataItem the editor starts a new record instead of
    // changing an old one.
    EXPECT_EQ(editor->bag().GetInt("ViewType"), 0);
    EXPECT_FALSE(editor->bag().ContainKey("DataItem"));
}

// The editor speaks to the hub in two steps: its answers set the page to go to, and its closing
// makes the hub read the diary again and show that page. Both halves are checked, first for a
// saved dose and then for a deleted one.
TEST_F(ViewVaccineGuideTest, TheDoseEditorsAnswersSetThePageAndTheCloseRefreshes) {
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    Press(*hub, "BtnP2_L03");
    test::StubOpening* editor = m_stubs.Last("ViewVaccineInputVaccine");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->bag().GetInt("ViewType"), 1);
    // The stub saves nothing, so the test adds the records the editor would have left in the
    // diary.
    AddDose("2021-06-01 10:00:00", "1", "1", "1");
    AddDose("2021-06-10 10:00:00", "X2", "2", "2");
    ASSERT_TRUE(editor->Answer("Callback", HParams::Create().SetBool("UPDATED", true)));
    // UPDATED alone names no page. This second answer does, and the hub remembers 12 until the
    // editor closes.
    ASSERT_TRUE(editor->Answer("Callback", HParams::Create().SetInt("PAGEINDEX", 12)));
    EXPECT_EQ(ShownPages(*hub), std::vector<std::string>{"Page02"}) << "the answer only sets the page";
    editor->Close();
    world.engine.StepPasses(3);
    ASSERT_EQ(ShownPages(*hub), std::vector<std::string>{"Page12"});
    // The editor was opened for the second dose, so the carousel is to start at index 1, which is
    // that dose.
    EXPECT_EQ(hub->m_nPageViewFirstIndex, 1);
    world.engine.StepPasses(4);
    ASSERT_NE(Carousel(*hub), nullptr);
    EXPECT_EQ(Carousel(*hub)->nPageCount(), 2);
    EXPECT_EQ(Carousel(*hub)->nCurPageIndex(), 1) << "the second dose first";

    // Editing from the carousel, then deleting: back to page 2.
    engine::Object* modify = nullptr;
    // Takes the first BtnModify found in an active slot. Which dose that slot holds is left open,
    // and the ViewType check below allows for either.
    for (const auto& slot : Carousel(*hub)->Slots())
        if (slot && slot->object().activeInHierarchy())
            if (engine::Object* b = FindDeep(slot->object(), "BtnModify"); b && !modify) modify = b;
    ASSERT_NE(modify, nullptr);
    modify->GetComponent<engine::Button>()->onClick().Invoke();
    world.engine.StepPasses(3);
    test::StubOpening* edit = m_stubs.Last("ViewVaccineInputVaccine");
    // Last must return a new opening here, not the editor that was closed above.
    ASSERT_NE(edit, editor);
    ASSERT_TRUE(edit->bag().ContainKey("DataItem"));
    const auto* item = edit->bag().TryGet<HKeyValueDataNode::Ptr>("DataItem");
    ASSERT_NE(item, nullptr);
    // ViewType is the dose number less one: data_3 of 2 gives 1, and data_3 of 1 gives 0.
    EXPECT_EQ(edit->bag().GetInt("ViewType"), Field(*item, "data_3") == "2" ? 1 : 0);
    // The answer carries UPDATED too, and DELETED still sends the hub back to page 2.
    ASSERT_TRUE(
        edit->Answer("Callback", HParams::Create().SetBool("DELETED", true).SetBool("UPDATED", true)));
    edit->Close();
    world.engine.StepPasses(3);
    EXPECT_EQ(ShownPages(*hub), std::vector<std::string>{"Page02"});
}

// Calls the answer handler directly, without an editor, to see which of the two fields each opener
// may change. Saving sets page 12, and the first index becomes 0 or 1 for the first or second
// dose, but stays as it was for Modify.
TEST_F(ViewVaccineGuideTest, AnswersByOpener) {
    struct Case {
        const char* what;
        ViewVaccineGuide::DoseOpener opener;
        HParams answer;
        int page, firstIndex;
    };
    const Case cases[] = {
        {"first dose saved", ViewVaccineGuide::DoseOpener::First, HParams::Create().SetInt("PAGEINDEX", 12),
         12, 0},
        {"second dose saved", ViewVaccineGuide::DoseOpener::Second, HParams::Create().SetInt("PAGEINDEX", 12),
         12, 1},
        {"modify keeps the first index", ViewVaccineGuide::DoseOpener::Modify,
         HParams::Create().SetInt("PAGEINDEX", 12), 12, 5},
        {"deleted", ViewVaccineGuide::DoseOpener::Second, HParams::Create().SetBool("DELETED", true), 2, 5},
        {"nothing said", ViewVaccineGuide::DoseOpener::Second, HParams::Create().SetBool("UPDATED", true), 13,
         5},
    };
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 13 and 5 are starting marks that differ from the results of a save or a deletion, so a
        // field left alone can be told from one that was set. After a deletion, for instance, the
        // page is 2 and the index still 5.
        hub->m_nPageIndex = 13;
        hub->m_nPageViewFirstIndex = 5;
        hub->OnDoseAnswer(c.opener, c.answer);
        EXPECT_EQ(hub->m_nPageIndex, c.page);
        EXPECT_EQ(hub->m_nPageViewFirstIndex, c.firstIndex);
    }
}

TEST_F(ViewVaccineGuideTest, EveryButtonLogsItsEventAndOpensItsScreen) {
    // A first dose alone gives page 12 something to show and leaves the second slot empty, so
    // BtnP2_L03 opens the editor with ViewType 1.
    AddDose("2021-06-01 10:00:00", "1", "1", "1");
    struct Case {
        int page;
        const char* button;
        std::vector<std::string> events;
        const char* pushed;
        int viewType;  // -1: no ViewType in the bag
    };
    // The emergency guide rows expect no event, because the guide logs its own opening and a stub
    // stands in for it here.
    const Case cases[] = {
        {2, "BtnP2_L05", {"V_Review"}, "ViewVaccineReview", -1},
        {2, "BtnP2_L03", {"V_Record2nd"}, "ViewVaccineInputVaccine", 1},
        {11, "BtnP11_InputInfo", {"V_InputMyData"}, "ViewVaccineInputDisease", -1},
        {11, "BtnP11_Precaution", {"V_CheckPrecautionsBeforeVaccine"}, "ViewVaccinePrecaution", 0},
        {12, "BtnCautionP12", {"V_PrecautionAfterVaccine"}, "ViewVaccinePrecaution", 1},
        {12, "BtnManageP12-1", {"V_FeverAfterVaccine"}, "ViewVaccineInputInoculationFever", -1},
        {12, "BtnManageP12-2", {"V_LocalResponse"}, "ViewVaccineLocalReaction", -1},
        {12, "BtnManageP12-3", {"V_TotalPhysicalResponse"}, "ViewVaccineReaction", -1},
        {12, "BtnManageP12-4", {}, "ViewVaccineEmergencyGuide", -1},
        {13, "BtnCautionP13", {"V_PrecautionAfterVaccine"}, "ViewVaccinePrecaution", 1},
        {13, "BtnManageP13-1", {"V_FeverAfterVaccine"}, "ViewVaccineInputInoculationFever", -1},
        {13, "BtnManageP13-2", {"V_LocalResponse"}, "ViewVaccineLocalReaction", -1},
        {13, "BtnManageP13-3", {"V_TotalPhysicalResponse"}, "ViewVaccineReaction", -1},
        {13, "BtnManageP13-4", {}, "ViewVaccineEmergencyGuide", -1},
    };
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Three refreshes: a press still acts once.
        for (int i = 0; i < 3; ++i) hub->GoToPage(c.page);
        // Several rows open the same screen, so the count is compared with its value just before
        // the press.
        const int before = m_stubs.Count(c.pushed);
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        Press(*hub, c.button);
        EXPECT_EQ(Events(), c.events);
        // The reaction diaries are the real screens, opened new.
        ReactionDiaryScreen* diary = nullptr;
        // These two screens are found by their current instance, since the test works with the
        // real objects. For other rows diary stays null and the stub checks below apply.
        if (std::string(c.pushed) == "ViewVaccineLocalReaction") diary = ViewVaccineLocalReaction::current();
        if (std::string(c.pushed) == "ViewVaccineReaction") diary = ViewVaccineReaction::current();
        if (diary) {
            world.engine.StepPasses(3);
            EXPECT_EQ(diary->Params.Count(), 0) << "no arguments";
            EXPECT_EQ(diary->m_dataCur, nullptr);
            // Closes the diary so that the hub is back on top, then skips the stub checks, which
            // would find no opening to look at.
            diary->OnBtnBack();
            world.engine.StepPasses(3);
            continue;
        }
        ASSERT_EQ(m_stubs.Count(c.pushed), before + 1);
        const test::StubOpening* opened = m_stubs.Last(c.pushed);
        if (c.viewType < 0)
            EXPECT_FALSE(opened->bag().ContainKey("ViewType"));
        else
            EXPECT_EQ(opened->bag().GetInt("ViewType"), c.viewType);
        // The one hub serves all rows, so the opened screen has to go before the next press.
        opened->Close();
        world.engine.StepPasses(3);
    }
}

// Uses the real finder, so its own opening event follows the hub's. The order in the list shows
// that the hub logs before it opens the screen.
TEST_F(ViewVaccineGuideTest, ThePharmacyButtonOpensThePharmacyFinderWithoutParameters) {
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    hub->GoToPage(13);
    // Marked after GoToPage, so the hub's opening event is left out of the comparison.
    m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
    Press(*hub, "BtnP13_Pharmacy");
    EXPECT_EQ(Events(), (std::vector<std::string>{"V_FindingPharmacy", "M_FindingPharmacy"}))
        << "the hub's event, then the finder's own";
    ViewPharmacyFind* finder = ViewPharmacyFind::current();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(TopViewName().rfind("ViewPharmacyFind", 0), 0u) << "the finder on top";
    HView* view = finder->ViewComponent.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Params.Count(), 0);
}

// The same button acts by what is recorded: BtnP2_L01 leads to page 11 without doses, but with
// both doses the hub stays on page 2 and opens the precautions.
TEST_F(ViewVaccineGuideTest, PageTwoMovesBetweenPages) {
    struct Case {
        const char* what;
        bool both;
        const char* button;
        std::vector<std::string> events;
        std::vector<std::string> shown;
        const char* pushed;
    };
    const Case cases[] = {
        {"not vaccinated: before vaccination", false, "BtnP2_L01", {}, {"Page11"}, nullptr},
        {"both doses: the precautions at once",
         true,
         "BtnP2_L01",
         {"V_DidntVaccine"},
         {"Page02"},
         "ViewVaccinePrecaution"},
        {"a recorded first dose", true, "BtnP2_L02", {"V_Record1st"}, {"Page12"}, nullptr},
        {"a recorded second dose", true, "BtnP2_L03", {"V_Record2nd"}, {"Page12"}, nullptr},
        {"unwell", false, "BtnP2_L04", {"V_NotWellAfterVaccine"}, {"Page13"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without records and adds both doses or none, so the slots depend on the
        // case alone.
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        if (c.both) {
            AddDose("2021-05-01 10:00:00", "1", "1", "1");
            AddDose("2021-06-01 10:00:00", "1", "2", "1");
        }
        ViewVaccineGuide* hub = OpenHub();
        ASSERT_NE(hub, nullptr);
        // Rows without a pushed screen have a null name, which must not reach the stub lookup.
        const int before = c.pushed ? m_stubs.Count(c.pushed) : 0;
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        Press(*hub, c.button);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(ShownPages(*hub), c.shown);
        if (c.pushed) {
            ASSERT_EQ(m_stubs.Count(c.pushed), before + 1);
            // The bag is empty, unlike on page 11, where the precaution button passes ViewType 0.
            EXPECT_TRUE(m_stubs.Last(c.pushed)->bag().Count() == 0) << "without parameters";
            m_stubs.Last(c.pushed)->Close();
            world.engine.StepPasses(2);
        }
        nav().PopView(hub->ViewComponent.Get());
        world.engine.StepPasses(2);
    }
}

// Pages 11, 12 and 13 all return to page 2, whichever way they were reached. The hub must survive
// these three presses and close at the next step back.
TEST_F(ViewVaccineGuideTest, BackGoesToPageTwoThenCloses) {
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    const engine::Ref<HView> view(hub->ViewComponent.Get());
    for (int page : {11, 12, 13}) {
        SCOPED_TRACE(page);
        hub->GoToPage(page);
        Press(*hub, "BtnBack");
        EXPECT_EQ(ShownPages(*hub), std::vector<std::string>{"Page02"});
        ASSERT_NE(view.Get(), nullptr);
    }
    // The back key takes the same road as the button. It returns false even though the hub closes,
    // and the view reference shows the close after the steps.
    EXPECT_FALSE(hub->OnBtnEscape());
    world.engine.StepPasses(3);
    EXPECT_EQ(view.Get(), nullptr) << "page 2 closes the hub";
}

TEST_F(ViewVaccineGuideTest, TheBannerAndThePharmacyButton) {
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    for (int page : {1, 2, 11, 12, 13}) {
        SCOPED_TRACE(page);
        hub->GoToPage(page);
        // The banner belongs to pages 1, 2 and 13, so going from 2 to 11 must hide it and going
        // from 12 to 13 must bring it back.
        EXPECT_EQ(Shown(*hub, "AdBannerArea"), page == 1 || page == 2 || page == 13);
    }
    // The language is shared state outside the hub. The button is shown or hidden when the page is
    // refreshed, so GoToPage follows each change, and the type is set back to 0 before the test
    // ends.
    Language::SetLANGUAGE_TYPE(1);
    hub->GoToPage(13);
    EXPECT_FALSE(Shown(*hub, "BtnP13_Pharmacy")) << "English";
    Language::SetLANGUAGE_TYPE(0);
    hub->GoToPage(13);
    EXPECT_TRUE(Shown(*hub, "BtnP13_Pharmacy"));
}

// The first dose has a known vaccine and place and shows their names. The second has IDs found in
// neither list, and its names must stay blank while its date still shows.
TEST_F(ViewVaccineGuideTest, PageTwelveNamesTheDoseAndLaysTwoColumns) {
    AddDose("2021-06-01 10:00:00", "X2", "1", "2");
    AddDose("2021-06-10 10:00:00", "missing", "2", "9");
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    // Starts the carousel at the first dose, whatever index the opening left.
    hub->m_nPageViewFirstIndex = 0;
    hub->GoToPage(12);
    world.engine.StepPasses(6);
    EXPECT_EQ(TextOf(*hub, "TextP12Name"), "a GUIDE_04");
    HPageView* pages = Carousel(*hub);
    ASSERT_NE(pages, nullptr);
    std::vector<std::string> filled;
    // Reads all slots, not just the one in view, and builds one line of date, vaccine and place
    // for each filled slot.
    for (const auto& slot : pages->Slots()) {
        if (!slot) continue;
        engine::Object& o = slot->object();
        // A missing object or text component gives a question mark, which keeps it apart from a
        // label that is present but empty.
        const auto text = [&o](const char* a_szName) {
            engine::Object* t = FindDeep(o, a_szName);
            return t && t->GetComponent<engine::Text>() ? t->GetComponent<engine::Text>()->text() : "?";
        };
        if (text("TextDate").empty() || text("TextDate") == "?") continue;
        filled.push_back(text("TextDate") + "|" + text("TextVaccine") + "|" + text("TextPlace"));
    }
    // Slots may come in any order and may show a dose more than once. Sorting fixes the order and
    // also brings equal lines together, which unique needs.
    std::sort(filled.begin(), filled.end());
    filled.erase(std::unique(filled.begin(), filled.end()), filled.end());
    EXPECT_EQ(filled, (std::vector<std::string>{"2021-06-01|ko vX2|ko p2", "2021-06-10||"}));

    HDicMark* grid = hub->DicMarks["LayoutGridP12"];
    HDicMark* contents = hub->DicMarks["Contents"];
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(contents, nullptr);
    const auto* layout = grid->object().GetComponent<engine::GridLayoutGroup>();
    const float width = contents->object().GetComponent<engine::RectTransform>()->rect().width;
    // Two columns share the width that is left after 90 and one gap. With a width of 1080 and a
    // spacing of 30, a cell is (1080 - 90 - 30) x 0.5 = 480 wide.
    EXPECT_FLOAT_EQ(layout->cellSize().x, (width - 90 - layout->spacing().x) * 0.5f);
}

TEST_F(ViewVaccineGuideTest, TheBookingPageOpensInTheWebScreen) {
    // The address comes from the app data, so the test puts in its own and can tell that the hub
    // passes on exactly that value.
    model().Data.Set("APPDATA", HKeyValueData::FromJsonString(
                                    R"({"LINK_URLS":{"VACCINE_RESERVATION":"http://booking.test/"}})"));
    ViewVaccineGuide* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    hub->GoToPage(11);
    Press(*hub, "BtnP11_HowReservation");
    // The event mark is not moved in this test, so the list begins with the hub's opening event.
    EXPECT_EQ(Events(), (std::vector<std::string>{"M_VaccinaionHelper", "V_HowToVaccineReservation"}));
    HView* top = nav().GetCurView();
    ASSERT_NE(top, nullptr);
    // Finding the ViewWeb component on the current view proves that the page opens inside the app,
    // in the web screen.
    ASSERT_NE(top->GetComponent<ViewWeb>(), nullptr);
    EXPECT_EQ(top->Params.GetString("LoadUrl").value_or(""), "http://booking.test/");
    EXPECT_EQ(top->Params.GetString("Title").value_or(""), "POPUP_VACCINE_GUIDE_03");
    EXPECT_FALSE(top->Params.GetBool("ShowAd"));
    EXPECT_TRUE(top->Params.GetBool("WebPageBack"));
}

}  // namespace
