/*
 * Registers scripted reactions with StubScreens for the two vaccination editors, so that each one
 * acts out a save or delete on its first frame and then closes.
 */
#include "tests/support/VaccineEditorStandIns.h"

#include "framework/ui/navigation/Navigation.h"
#include "tests/support/StubScreens.h"

namespace vesko::test {

const std::vector<std::string>& VaccineEditorStandIns::Names() {
    static const std::vector<std::string> s_names = {"ViewVaccineInputMedicine", "ViewVaccineInputVaccine"};
    return s_names;
}

void VaccineEditorStandIns::Add(StubScreens& a_stubs, Navigation& a_nav, Outcome a_outcome) {
    for (const std::string& name : Names()) Add(a_stubs, a_nav, name, a_outcome);
}

void VaccineEditorStandIns::Add(StubScreens& a_stubs, Navigation& a_nav, const std::string& a_strName,
                                Outcome a_outcome) {
    // The outcome is captured by value because the reaction runs long after this call has
    // returned.
    a_stubs.Add(a_nav, a_strName, [a_outcome](StubOpening& a_opening) {
        Navigation* nav = Navigation::current();
        // Without a navigation there is nothing to pop or push, so this case takes the answering
        // branch too.
        if (a_opening.bag().GetString("From") != "Timeline" || !nav) {
            a_opening.AnswerUpdated(a_outcome == Outcome::Deleted);
            a_opening.Close();
            return;
        }
        // The save closes the timeline under the editor and a fresh one shows the saved diary.
        nav->PopView("ViewTimeline");
        // Closed before the push, so that the fresh timeline ends up on top.
        a_opening.Close();
        nav->PushView("ViewTimeline");
    });
}

}  // namespace vesko::test
