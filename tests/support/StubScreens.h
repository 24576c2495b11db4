#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Ref.h"

namespace vesko {
class Navigation;
}

namespace vesko::test {

// One opening of a stand-in screen or popup: what the opener passed, and the way back to the opener.
struct StubOpening {
    std::string name;
    bool popup = false;
    engine::Ref<HView> view;  // none once it is closed

    // The bag the opener passed (the live one while the stand-in is open).
    const HParams& bag() const;
    // Still on the navigation's stacks.
    bool open() const;

    // Calls the bag's callback under the key with these arguments, as the real screen would answer:
    // "Callback" with a result bag, "cb" with a flag, "cbGoToMain" with nothing. False when the bag holds no
    // callback of exactly that kind under the key.
    template <class... A>
    bool Answer(std::string_view a_strKey, A... a_args) const {
        if constexpr (sizeof...(A) == 0) {
            const auto* cb = bag().TryGet<HRunnable::Func>(a_strKey);
            if (!cb || !*cb) return false;
            (*cb)();
        } else {
            const auto* cb = bag().TryGet<HRunnable::FuncT<A...>>(a_strKey);
            if (!cb || !*cb) return false;
            (*cb)(a_args...);
        }
        return true;
    }
    // The editor's answer: "Callback" with {"UPDATED": true} (and "DELETED" when asked).
    bool AnswerUpdated(bool a_bDeleted = false) const;
    // Pops it from the navigation (destroyed); nothing once it is closed.
    void Close() const;

    HParams lastBag;  // kept by the stand-in for when it is gone
};

// Stand-in screens and popups, pushable by name through the real navigation, for tests that check what a
// screen opens without running the screen it opens. Each Add writes a small template (an HView, or an HPopup
// for a name that starts with "Popup", with the name in the middle) into an overlay folder of the templates
// and puts it first in the navigation's list, so that PushView / PushPopup of that name builds the stand-in
// even where a packaged template of that name exists. Every instance records its opening, bag included, and
// runs the test's reaction on its first frame (answer its "Callback" or "cb", close itself). One at a time;
// main thread.
//
//     test::StubScreens stubs;
//     stubs.Add(*Navigation::current(), "ViewTimeline");
//     stubs.Add(*Navigation::current(), "ViewInputTemp",
//               [](test::StubOpening& a_o) { a_o.AnswerUpdated(); a_o.Close(); });
//     ... the screen under test pushes them ...
//     ASSERT_EQ(stubs.Count("ViewTimeline"), 1);
//     EXPECT_EQ(stubs.Last("ViewTimeline")->bag().GetString("From"), "Timeline");
class StubScreens {
public:
    using Reaction = std::function<void(StubOpening&)>;

    StubScreens();
    ~StubScreens();
    StubScreens(const StubScreens&) = delete;
    StubScreens& operator=(const StubScreens&) = delete;

    static StubScreens* current() { return s_current; }
    // Tells this set from an earlier one made at the same address.
    int generation() const { return m_nGeneration; }

    // Makes the name (letters, digits and "_") a stand-in of the navigation, ahead of a packaged template of
    // that name; a second Add of the same name replaces the reaction and puts it first again.
    void Add(Navigation& a_nav, const std::string& a_strName, Reaction a_onOpen = {});
    void SetReaction(const std::string& a_strName, Reaction a_onOpen);

    // Every opening, in order; stable while this lives.
    const std::deque<StubOpening>& openings() const { return m_openings; }
    int Count(std::string_view a_strName) const;
    // The newest opening of the name; none before the first.
    StubOpening* Last(std::string_view a_strName);

    // Called by the stand-ins.
    StubOpening* Opened(const std::string& a_strName, bool a_bPopup, HView* a_view);
    void Started(StubOpening& a_opening);

private:
    static std::filesystem::path Folder();

    int m_nGeneration = 0;
    std::deque<StubOpening> m_openings;
    std::vector<std::pair<std::string, Reaction>> m_reactions;
    static inline StubScreens* s_current = nullptr;
    static inline int s_nGenerations = 0;
};

}  // namespace vesko::test
