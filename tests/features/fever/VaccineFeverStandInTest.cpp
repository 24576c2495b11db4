/*
 * Checks that a stub registered for "PopupVaccination" returns the DELETE_ME flag it was opened
 * with as DELETED, together with UPDATED, exactly once per opening.
 */
#include <gtest/gtest.h>

#include "framework/ui/navigation/Navigation.h"
#include "tests/features/fever/ViewInputTempFixture.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

class VaccineFeverStandInTest : public test::ViewInputTempFixture {};

TEST_F(VaccineFeverStandInTest, TheVaccinationPopupStandInAnswersAsTheRealOne) {
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "PopupVaccination", [](test::StubOpening& a_o) {
        a_o.AnswerUpdated(a_o.bag().GetBool("DELETE_ME"));
        a_o.Close();
    });
    // The list is new in each round and the callback refers to it, so the popup has to answer
    // within the three passes, before the list goes.
    for (bool deleted : {false, true}) {
        std::vector<HParams> answers;
        HParams params;
        params.SetBool("DELETE_ME", deleted).SetCallback<HParams>("Callback", [&answers](HParams a_answer) {
            answers.push_back(a_answer);
        });
        Navigation::current()->PushPopup("PopupVaccination", std::move(params), true);
        world.engine.StepPasses(3);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].GetBool("UPDATED"));
        EXPECT_EQ(answers[0].GetBool("DELETED"), deleted);
    }
}

}  // namespace
