/*
 * Checks the precaution screen and the emergency guide: what they show, what they log and how they
 * close. The tests push a view through the fixture's navigation, step the engine until it is
 * built, then press buttons by calling their click handlers. Views are popped or closed before the
 * next case, so cases in a loop do not see each other's screens. Engine references are used where
 * a view may close, because they read as null once it is destroyed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/maps/pharmacy/ViewPharmacyFind.h"
#include "features/vaccine/ViewVaccineEmergencyGuide.h"
#include "features/vaccine/ViewVaccinePrecaution.h"
#include "tests/features/vaccine/VaccineFixture.h"

using namespace vesko;

namespace {

class VaccineGuidesTest : public test::VaccineFixture {
protected:
    // An empty optional leaves ViewType out of the parameters, which is a different case from
    // passing 0. Returns nullptr when the view is gone after the four passes.
    ViewVaccinePrecaution* OpenPrecaution(std::optional<int> a_nViewType) {
        HParams params;
        if (a_nViewType) params.SetInt("ViewType", *a_nViewType);
        const engine::Ref<HView> view(nav().PushView("ViewVaccinePrecaution", params));
        world.engine.StepPasses(4);
        return view.Get() ? view->object().GetComponent<ViewVaccinePrecaution>() : nullptr;
    }
    // Steps three passes after the click so that a popup it opens or a close it starts has taken
    // effect before the caller checks.
    void Press(HDicObject& a_view, const char* a_szButton) {
        engine::Button* button = a_view.Buttons[a_szButton];
        ASSERT_NE(button, nullptr) << a_szButton;
        button->onClick().Invoke();
        world.engine.StepPasses(3);
    }
};

// A missing ViewType and 0 both give the kind before vaccination, and the other numbers tried give
// the kind after it: 5 shows LayoutSubT2 and title 05, just as 1 does.
TEST_F(VaccineGuidesTest, ThePrecautionShowsTheKindAsked) {
    struct Case {
        const char* what;
        std::optional<int> viewType;
        bool before;
        const char* title;
    };
    const Case cases[] = {
        {"no parameter", std::nullopt, true, "POPUP_VACCINE_PRECAUTION_04"},
        {"before", 0, true, "POPUP_VACCINE_PRECAUTION_04"},
        {"after", 1, false, "POPUP_VACCINE_PRECAUTION_05"},
        {"any other number", 5, false, "POPUP_VACCINE_PRECAUTION_05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewVaccinePrecaution* view = OpenPrecaution(c.viewType);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Shown(*view, "LayoutSubT1"), c.before);
        EXPECT_EQ(Shown(*view, "LayoutSubT2"), !c.before);
        EXPECT_EQ(TextOf(*view, "TextTitle"), c.title);
        EXPECT_TRUE(Shown(*view, "BtnPharmacy"));
        nav().PopView(view->ViewComponent.Get());
        world.engine.StepPasses(2);
    }
}

// Cancel runs first, so a finder that opened without consent would be caught before the OK round
// opens one.
TEST_F(VaccineGuidesTest, ThePharmacyQuestionOpensTheFinderOnlyOnOK) {
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        ViewVaccinePrecaution* view = OpenPrecaution(1);
        ASSERT_NE(view, nullptr);
        // Moves the event mark past what opening the screen logged, so Events() lists the press
        // alone.
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        Press(*view, "BtnPharmacy");
        // The event is checked before the question is answered, so it is expected for cancel as
        // well as for OK.
        EXPECT_EQ(Events(), std::vector<std::string>{"V_FindingPharmacy"});
        EXPECT_EQ(TopPopupMessage(), "POPUP_VACCINE_PRECAUTION_01");
        AnswerAlert(ok);
        ViewPharmacyFind* finder = ViewPharmacyFind::current();
        ASSERT_EQ(finder != nullptr, ok);
        if (ok) {
            // rfind from position 0 is a test for the start of the name, so a suffix after it is
            // allowed.
            EXPECT_EQ(TopViewName().rfind("ViewPharmacyFind", 0), 0u) << "the finder on top";
            HView* view = finder->ViewComponent.Get();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->Params.Count(), 0) << "without parameters";
            // The finder lies above the precaution screen, so it is popped first.
            nav().PopView(view);
            world.engine.StepPasses(3);
            EXPECT_EQ(ViewPharmacyFind::current(), nullptr);
        }
        nav().PopView(view->ViewComponent.Get());
        world.engine.StepPasses(2);
    }
}

// Two screens with three ways out each make the six cases.
TEST_F(VaccineGuidesTest, BothButtonsAndTheBackKeyCloseTheGuides) {
    struct Case {
        const char* screen;
        const char* button;  // nullptr: the back key
    };
    const Case cases[] = {
        {"ViewVaccinePrecaution", "BtnBack"},     {"ViewVaccinePrecaution", "BtnDone"},
        {"ViewVaccinePrecaution", nullptr},       {"ViewVaccineEmergencyGuide", "BtnBack"},
        {"ViewVaccineEmergencyGuide", "BtnDone"}, {"ViewVaccineEmergencyGuide", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + (c.button ? c.button : "back key"));
        const engine::Ref<HView> view(nav().PushView(c.screen));
        world.engine.StepPasses(4);
        ASSERT_NE(view.Get(), nullptr);
        // The two screens share the base HDicObject, which is enough for Press. The second lookup
        // runs when the first finds nothing.
        HDicObject* script = view->object().GetComponent<ViewVaccinePrecaution>();
        if (!script) script = view->object().GetComponent<ViewVaccineEmergencyGuide>();
        ASSERT_NE(script, nullptr);
        if (c.button) {
            Press(*script, c.button);
        } else {
            // The callback returns false even though the view closes, as the null reference after
            // the steps shows.
            ASSERT_TRUE(view->OnBtnBackCallback);
            EXPECT_FALSE(view->OnBtnBackCallback());
            world.engine.StepPasses(3);
        }
        EXPECT_EQ(view.Get(), nullptr);
    }
}

// Six passes give a repeated log time to appear. Two openings must give two events, neither one
// nor more.
TEST_F(VaccineGuidesTest, TheEmergencyGuideLogsOncePerOpening) {
    for (int i = 0; i < 2; ++i) {
        const engine::Ref<HView> view(nav().PushView("ViewVaccineEmergencyGuide"));
        world.engine.StepPasses(6);
        ASSERT_NE(view.Get(), nullptr);
        nav().PopView(view.Get());
        world.engine.StepPasses(2);
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"V_Emergency", "V_Emergency"}));
}

}  // namespace
