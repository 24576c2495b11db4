/*
 * Checks a two-faced toggle alone and then three of them under a selector. A press on the visible
 * face calls the toggle by method name; the toggle raises its click and change events, and in a
 * group the selector settles the other buttons and reports an index. Groups are built inactive, so
 * a test can still alter them before Start activates the root and steps a frame. Results are read
 * from the toggles' state, from the faces shown and from the recorded events, because a silent
 * call may change one without the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::HColorSelector;
using vesko::ToggleButton;
using vesko::ToggleButtonSelector;

namespace {

// A toggle with two faces, each a button with a label below it; its face buttons are wired as a template
// wires them: the off face turns it on, the on face turns it off.
struct Toggle {
    Object* root;
    Object* on;
    Object* off;
    ToggleButton* toggle;
    Toggle(const std::string& a_name, Object* a_parent, bool a_bDefault = false, bool a_bOffLabel = true) {
        // Inactive until the faces, the default and the wiring are set, so the toggle wakes fully
        // configured. Under an inactive parent the SetActive(true) at the end does not wake it
        // yet; a Group relies on that.
        root = MakeObject(a_name, a_parent, false);
        on = MakeObject("On", root);
        off = MakeObject("Off", root);
        Button* onButton = on->AddComponent<Button>();
        Button* offButton = off->AddComponent<Button>();
        MakeObject("Label", on)->AddComponent<Text>()->SetText("on label");
        if (a_bOffLabel) MakeObject("Label", off)->AddComponent<Text>()->SetText("off label");
        toggle = root->AddComponent<ToggleButton>();
        toggle->ObjStatusOn.Reset(on);
        toggle->ObjStatusOff.Reset(off);
        toggle->DefaultValue = a_bDefault;
        // Component and method are given as text, so renaming either in the class has to be
        // repeated here or the press no longer finds its target.
        onButton->onClick().AddPersistentListener(
            PersistentCall::NoArgument(root, "ToggleButton", "OnBtnOff"));
        offButton->onClick().AddPersistentListener(
            PersistentCall::NoArgument(root, "ToggleButton", "OnBtnOn"));
        root->SetActive(true);
    }
    // Presses the face that goes with the current state, as a user could: on an off toggle that is
    // the off face, which asks for on.
    void Press() { (toggle->On() ? on : off)->GetComponent<Button>()->Press(); }
};

// A group of three toggles below one selector, recording every report.
struct Group {
    Object* root = MakeObject("Group", nullptr, false);
    std::vector<Toggle> toggles;
    ToggleButtonSelector* selector = root->AddComponent<ToggleButtonSelector>();
    std::vector<int> reports;
    std::vector<std::pair<bool, int>> clicks;  // (on, button index)
    Group(int a_nDefaultIndex, bool a_bMulti = false, bool a_bAllowUncheck = false,
          std::vector<bool> a_defaults = {false, false, false}) {
        // The vector may move its elements as it grows. That is harmless because a Toggle holds
        // plain pointers and the listeners capture the index, not the element.
        for (int i = 0; i < 3; ++i)
            toggles.emplace_back("T" + std::to_string(i), root, a_defaults[size_t(i)]);
        selector->DefaultIndex = a_nDefaultIndex;
        selector->MultiSelect = a_bMulti;
        selector->AllowUncheckOnRadio = a_bAllowUncheck;
        // This listener and the click listeners below capture this, so a Group has to stay where
        // it was built and must not be copied or moved.
        selector->OnSelectorChanged.AddListener(
            [this](int a_nIndex, const std::vector<Ref<ToggleButton>>& a_buttons) {
                // Compares addresses: the event hands over the selector's own list, not a copy.
                EXPECT_EQ(&a_buttons, &selector->ToggleButtons);
                reports.push_back(a_nIndex);
            });
        for (int i = 0; i < 3; ++i)
            toggles[size_t(i)].toggle->OnButtonClick.AddListener(
                [this, i](bool a_bOn, ToggleButton*) { clicks.emplace_back(a_bOn, i); });
    }
    void Start(ScreenWorld& a_w) {
        root->SetActive(true);
        // Activation wakes the components; the frame after it lets the group start and apply its
        // default index.
        a_w.StepFrame();
    }
    std::string States() const {
        std::string out;
        for (const Toggle& t : toggles) out += t.toggle->On() ? "1" : "0";
        return out;
    }
    std::string Faces() const {
        std::string out;
        // Gives 1 only for the on face shown and the off face hidden. A 0 also covers both shown
        // or both hidden, so it says less than a 1.
        for (const Toggle& t : toggles) out += t.on->activeSelf() && !t.off->activeSelf() ? "1" : "0";
        return out;
    }
};

}  // namespace

TEST(ToggleButtonTest, FacesAndFollowersShowTheState) {
    ScreenWorld w;
    Object* holder = MakeObject("Holder");
    Object* onExt = MakeObject("OnExt", holder, false);
    Object* offExt = MakeObject("OffExt", holder);
    Object* both = MakeObject("Both", holder);
    Button* enabledWhenOn = MakeObject("Go", holder)->AddComponent<Button>();
    Button* disabledWhenOn = MakeObject("Stop", holder)->AddComponent<Button>();
    // Set opposite to what the on state should give, so the later true can only come from the
    // toggle. The other button starts interactable for the same reason.
    enabledWhenOn->SetInteractable(false);
    Object* badge = MakeObject("Badge", holder);
    Text* badgeText = badge->AddComponent<Text>();
    auto* colours = badge->AddComponent<HColorSelector>();
    // The toggle uses index 0 for off and index 1 for on, so black means off and white means on.
    colours->SourceColors = {Color{0, 0, 0, 1}, Color{1, 1, 1, 1}};
    colours->TargetGraphic.emplace_back(badgeText);

    Object* root = MakeObject("Check", holder, false);
    Object* on = MakeObject("On", root);
    Object* off = MakeObject("Off", root);
    auto* toggle = root->AddComponent<ToggleButton>();
    toggle->ObjStatusOn.Reset(on);
    toggle->ObjStatusOff.Reset(off);
    toggle->ObjStatusOnExts.emplace_back(onExt);
    toggle->ObjStatusOffExts.emplace_back(offExt);
    toggle->ObjStatusOnAndOffExts.emplace_back(both);
    toggle->ObjStatusOnAndOffColors.emplace_back(colours);
    toggle->ObjStatucOnActiveButtons.emplace_back(enabledWhenOn);
    toggle->ObjStatucOffInactiveButtons.emplace_back(disabledWhenOn);
    root->SetActive(true);

    // Waking alone applies the off state, with no frame stepped: the faces, the shared list and
    // the colour already match.
    EXPECT_FALSE(toggle->On());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_FALSE(on->activeSelf());
    EXPECT_FALSE(both->activeSelf());
    EXPECT_EQ(badgeText->color(), (Color{0, 0, 0, 1}));

    toggle->SetOn(true);
    EXPECT_TRUE(toggle->DefaultValue);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_TRUE(onExt->activeSelf());
    EXPECT_FALSE(offExt->activeSelf());
    EXPECT_TRUE(both->activeSelf());
    EXPECT_TRUE(enabledWhenOn->interactable());
    EXPECT_FALSE(disabledWhenOn->interactable());
    EXPECT_EQ(badgeText->color(), (Color{1, 1, 1, 1}));

    // Going off switches back just the faces, the on-and-off list and the colour. The other lists
    // are one-way: they are set on going on and keep that state.
    toggle->SetOn(false);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_FALSE(both->activeSelf());
    EXPECT_TRUE(onExt->activeSelf()) << "the off state leaves the on-state lists as they were";
    EXPECT_FALSE(offExt->activeSelf());
    EXPECT_TRUE(enabledWhenOn->interactable());
    EXPECT_FALSE(disabledWhenOn->interactable());
    EXPECT_EQ(badgeText->color(), (Color{0, 0, 0, 1}));
}

TEST(ToggleButtonTest, PressesEventsAndAutoToggle) {
    ScreenWorld w;
    Toggle t("Check", nullptr);
    std::vector<std::pair<bool, bool>> changes;  // (on, from this button)
    std::vector<bool> clicks;
    t.toggle->OnToggleChanged.AddListener(
        [&](bool a_bOn, ToggleButton* a_b) { changes.emplace_back(a_bOn, a_b == t.toggle); });
    t.toggle->OnButtonClick.AddListener([&](bool a_bOn, ToggleButton*) { clicks.push_back(a_bOn); });

    t.Press();
    EXPECT_TRUE(t.toggle->On());
    EXPECT_EQ(clicks, std::vector<bool>{true});
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{true, true}}));

    // Flips the state and raises the change event only. DefaultValue was false at construction, so
    // the true read below was written by the press and is not overwritten here.
    t.toggle->OnBtnToggle();
    EXPECT_FALSE(t.toggle->On());
    EXPECT_TRUE(t.toggle->DefaultValue) << "the toggle keeps DefaultValue";
    EXPECT_EQ(clicks.size(), 1u) << "no click event";
    EXPECT_EQ(changes.size(), 2u);

    t.toggle->AutoToggle = false;
    // With AutoToggle off the press still raises a click carrying the requested state, true, but
    // neither changes the state nor fires a change event. A screen can answer with SetOn, which is
    // silent, or with SetButtonOn, which fires the change.
    t.Press();
    EXPECT_FALSE(t.toggle->On()) << "without AutoToggle the screen decides";
    EXPECT_EQ(clicks, (std::vector<bool>{true, true}));
    EXPECT_EQ(changes.size(), 2u);
    t.toggle->SetOn(true);
    EXPECT_EQ(changes.size(), 2u) << "writing On fires nothing";
    t.toggle->SetButtonOn(false);
    EXPECT_EQ(changes.back(), (std::pair<bool, bool>{false, true}));
}

TEST(ToggleButtonTest, LabelsAndInteractability) {
    ScreenWorld w;
    // This toggle has no label below its off face, so SetText has to cope with a missing one and
    // GetText still has to find the text.
    Toggle t("Check", nullptr, false, false);
    t.toggle->SetText("both");
    EXPECT_EQ(t.on->GetComponentInChildren<Text>(true)->text(), "both");
    EXPECT_EQ(t.toggle->GetText(), "both");

    Toggle labelled("Labelled", nullptr);
    labelled.toggle->SetText("x");
    EXPECT_EQ(labelled.off->GetComponentInChildren<Text>(true)->text(), "x");

    t.toggle->SetInteractable(false);
    EXPECT_FALSE(t.toggle->GetInteractable());
    EXPECT_FALSE(t.on->GetComponent<Button>()->interactable()) << "inactive face included";
    EXPECT_FALSE(t.off->GetComponent<Button>()->interactable());

    // A toggle without faces gives an empty text.
    Object* bare = MakeObject("Bare");
    EXPECT_EQ(bare->AddComponent<ToggleButton>()->GetText(), "");
}

TEST(ToggleButtonTest, AToggleUnderAnInactivePanelTakesItsLabelBeforeItWakes) {
    ScreenWorld w;
    Object* panel = MakeObject("Panel", nullptr, false);
    // The toggle activates its own root, but the inactive panel keeps it asleep, so SetText must
    // not depend on anything prepared on waking.
    Toggle t("Check", panel);
    t.toggle->SetText("early");
    EXPECT_EQ(t.on->GetComponentInChildren<Text>(true)->text(), "early");
}

TEST(ToggleButtonSelectorTest, RadioGroupStartsWithItsDefaultIndexOnce) {
    ScreenWorld w;
    Group g(1);
    g.Start(w);
    EXPECT_EQ(g.States(), "010");
    EXPECT_EQ(g.Faces(), "010");
    EXPECT_EQ(g.reports, std::vector<int>{1});
    EXPECT_EQ(g.selector->SelectedIndex(), 1);
    // Further frames must not report the default again.
    w.StepFrames(3);
    EXPECT_EQ(g.reports.size(), 1u);
}

TEST(ToggleButtonSelectorTest, PressingAnOffButtonMovesTheRadioSelection) {
    ScreenWorld w;
    Group g(1);
    g.Start(w);
    g.toggles[2].Press();
    // One click only: the selector turns button 1 off without raising a click for it.
    EXPECT_EQ(g.clicks, (std::vector<std::pair<bool, int>>{{true, 2}}));
    EXPECT_EQ(g.States(), "001");
    EXPECT_EQ(g.Faces(), "001");
    EXPECT_EQ(g.reports, (std::vector<int>{1, 2}));
    EXPECT_EQ(g.selector->SelectedIndex(), 2);
    EXPECT_EQ(g.selector->DefaultIndex, 1) << "only Select writes DefaultIndex";
}

TEST(ToggleButtonSelectorTest, UncheckingTheSelectedRadioButton) {
    struct Case {
        bool allowUncheck;
        const char* states;
        int reported;
    };
    // Turning the selected button off is undone when unchecking is not allowed, and index 1 is
    // reported again. When it is allowed, the group ends with none on and reports -1.
    for (const Case c : {Case{false, "010", 1}, Case{true, "000", -1}}) {
        ScreenWorld w;
        Group g(1, false, c.allowUncheck);
        g.Start(w);
        g.toggles[1].toggle->SetButtonOn(false);
        EXPECT_EQ(g.States(), c.states) << c.allowUncheck;
        EXPECT_EQ(g.reports, (std::vector<int>{1, c.reported})) << c.allowUncheck;
        EXPECT_EQ(g.selector->SelectedIndex(), c.reported);

        g.reports.clear();
        // Puts button 1 back on for the second case, where it had gone off; then Unselect has to
        // end in the same state as the direct call did.
        g.toggles[1].toggle->SetButtonOn(true);
        g.selector->Unselect(1);
        EXPECT_EQ(g.States(), c.states) << "Unselect with callback follows the same rule";
        EXPECT_EQ(g.reports.back(), c.reported);
    }
}

TEST(ToggleButtonSelectorTest, SilentSelectAppliesTheRadioRuleToTheButtonsState) {
    struct Case {
        bool allowUncheck;
        const char* states;
        int selected;
    };
    // The silent path applies the rule to button 1 while it is still off. Without unchecking the
    // radio rule turns it on; with unchecking an off button counts as none selected, which gives
    // "000" and -1. DefaultIndex becomes 1 either way.
    for (const Case c : {Case{false, "010", 1}, Case{true, "000", -1}}) {
        ScreenWorld w;
        Group g(0, false, c.allowUncheck);
        g.Start(w);
        g.reports.clear();
        g.selector->Select(1, false);
        EXPECT_EQ(g.States(), c.states) << c.allowUncheck;
        EXPECT_EQ(g.Faces(), c.states);
        EXPECT_EQ(g.selector->SelectedIndex(), c.selected);
        EXPECT_EQ(g.selector->DefaultIndex, 1);
        EXPECT_TRUE(g.reports.empty()) << "nothing fires";
    }
    ScreenWorld w;
    Group g(0);
    g.Start(w);
    // The silent form passes over the radio rule: the button goes off although unchecking is not
    // allowed, and state and index no longer agree.
    g.selector->Unselect(0, false);
    EXPECT_EQ(g.States(), "000") << "a silent unselect just turns the button off";
    EXPECT_EQ(g.selector->SelectedIndex(), 0) << "leaving the selection as it was";
    // Valid indexes here are 0 to 2, so 3, -1 and 5 all fall outside.
    g.selector->Select(3);
    g.selector->Select(-1);
    g.selector->Unselect(5);
    EXPECT_EQ(g.States(), "000") << "out of range is ignored";
}

TEST(ToggleButtonSelectorTest, MultiSelectReportsMinusOneAndTheButtonsKeepTheirStates) {
    ScreenWorld w;
    // Buttons 0 and 2 start with a default of on, to show that the start clears them and writes
    // false back to DefaultValue.
    Group g(-1, true, false, {true, false, true});
    g.Start(w);
    EXPECT_EQ(g.States(), "000") << "ClearButtonsOnInit";
    EXPECT_TRUE(g.reports.empty()) << "and nothing fires";
    EXPECT_FALSE(g.toggles[0].toggle->DefaultValue);

    // With several buttons on there is no single index to give, so each press reports -1.
    g.toggles[0].Press();
    g.toggles[2].Press();
    EXPECT_EQ(g.States(), "101");
    EXPECT_EQ(g.reports, (std::vector<int>{-1, -1}));

    g.selector->Select(1, false);
    EXPECT_EQ(g.States(), "101") << "a silent select does not turn a multi-select button on";
    EXPECT_EQ(g.selector->SelectedIndex(), -1);

    g.reports.clear();
    g.clicks.clear();
    // Buttons 0 and 2 are already on, yet each of the three raises a click and a report.
    g.selector->SelectAll();
    EXPECT_EQ(g.States(), "111");
    EXPECT_EQ(g.clicks.size(), 3u);
    EXPECT_EQ(g.reports, (std::vector<int>{-1, -1, -1}));
    g.selector->UnselectAll(false);
    EXPECT_EQ(g.States(), "000");
    EXPECT_EQ(g.reports.size(), 3u);
}

TEST(ToggleButtonSelectorTest, StartingStatesWithoutIndex) {
    {
        ScreenWorld w;
        Group g(-1, false, false, {false, true, false});
        // Has to be set before Start, since the clearing happens as the group starts.
        g.selector->ClearButtonsOnInit = false;
        g.Start(w);
        EXPECT_EQ(g.States(), "010") << "without clearing, the buttons show their own DefaultValue";
        EXPECT_TRUE(g.reports.empty());
    }
    {
        ScreenWorld w;
        Group g(1);
        // Neither call may disturb the radio group, so the start still lands on the default index
        // 1.
        g.selector->SelectAll();
        g.selector->UnselectAll();
        g.Start(w);
        EXPECT_EQ(g.States(), "010") << "SelectAll and UnselectAll do nothing in a radio group";
    }
}

TEST(ToggleButtonSelectorTest, TheGroupIsTheActiveTogglesBelowUnlessGiven) {
    ScreenWorld w;
    Group g(0);
    // Switched off before the start, so the selector leaves it out when it collects its buttons.
    // Indexes are places in that list: index 1 is now the third toggle.
    g.toggles[1].root->SetActive(false);
    g.Start(w);
    ASSERT_EQ(g.selector->ToggleButtons.size(), 2u);
    EXPECT_EQ(g.selector->ToggleButtons[1].Get(), g.toggles[2].toggle);

    g.selector->SetInteractable(false);
    EXPECT_FALSE(g.toggles[0].toggle->GetInteractable());
    EXPECT_TRUE(g.toggles[1].toggle->GetInteractable()) << "not in the group";
    EXPECT_FALSE(g.selector->GetInteractable());
}

TEST(ToggleButtonSelectorTest, ASelectionBeforeTheGroupStartsIsKept) {
    ScreenWorld w;
    Group g(0);
    // Chosen before the start, index 2 has to win over the default of 0. Just the last report is
    // checked, so the test does not fix how many there are.
    g.selector->Select(2);
    g.Start(w);
    EXPECT_EQ(g.States(), "001");
    EXPECT_EQ(g.selector->SelectedIndex(), 2);
    EXPECT_EQ(g.reports.back(), 2);
}
