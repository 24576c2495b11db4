#pragma once

#include <string>
#include <vector>

namespace vesko {
class Navigation;
}

namespace vesko::test {

class StubScreens;

// The vaccination editors that the timeline opens by name, until they are built: each takes the editor bag
// {"From", "DataItem", "Callback"} and, on its first frame, saves as scripted. Opened from the timeline
// ("From" "Timeline") it closes every "ViewTimeline", closes itself and pushes a fresh "ViewTimeline", and
// answers nothing; opened from anywhere else it answers {"UPDATED": true} (with "DELETED" for a delete)
// and closes.
class VaccineEditorStandIns {
public:
    enum class Outcome { Saved, Deleted };

    // "ViewVaccineInputMedicine", "ViewVaccineInputVaccine".
    static const std::vector<std::string>& Names();
    // Makes every name (or one) such a stand-in of the navigation, ahead of a packaged screen of that name.
    static void Add(StubScreens& a_stubs, Navigation& a_nav, Outcome a_outcome = Outcome::Saved);
    static void Add(StubScreens& a_stubs, Navigation& a_nav, const std::string& a_strName, Outcome a_outcome);
};

}  // namespace vesko::test
