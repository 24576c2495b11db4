/*
 * Tests Button through simulated taps on a UI world, from the pointer press to the listeners of
 * onClick. ButtonScene supplies a canvas with one button whose persistent listener calls a
 * ClickSink, and the tests read the sink's calls to tell whether a click got through. Other tests
 * follow the image's tint through presses, interactability and canvas groups. The last two check
 * how the wiring survives cloning and how a JSON template produces it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/Text.h"
#include "tests/platform/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko::test::ui;

namespace {

// The script a template wires its buttons to.
class ClickSink : public Component {
public:
    void OnButtonSound() { calls.push_back("sound"); }
    void SelectTab(int a_n) { calls.push_back("tab " + std::to_string(a_n)); }
    std::vector<std::string> calls;
};
VESKO_COMPONENT(ClickSink, .Method("OnButtonSound", &ClickSink::OnButtonSound)
                               .Method("SelectTab", &ClickSink::SelectTab));

using Lines = std::vector<std::string>;

// Needs a UiWorld to exist already, since its member initialisers create objects. They run in
// declaration order, and that order matters: the sink and the image need the canvas, and the
// button needs the image.
struct ButtonScene {
    Canvas* canvas = MakeCanvas("Canvas");
    ClickSink* sink = canvas->object().AddComponent<ClickSink>();
    Image* image = MakeImage(&canvas->object(), "Btn", {0, 0}, {300, 120});
    Button* button = image->object().AddComponent<Button>();
    ButtonScene() {
        button->onClick().AddPersistentListener(
            PersistentCall::NoArgument(&canvas->object(), "ClickSink", "OnButtonSound"));
    }
};

}  // namespace

TEST(ButtonTest, PersistentListenersSurviveRemoveAllListeners) {
    UiWorld w;
    ButtonScene s;
    int runtime = 0;
    s.button->onClick().AddListener([&] { ++runtime; });
    EXPECT_TRUE(w.ui.Tap("Canvas/Btn"));
    EXPECT_EQ(s.sink->calls, (Lines{"sound"}));
    EXPECT_EQ(runtime, 1);

    // Only the run-time counter is dropped here. The second tap must bring the sink to two sounds
    // while runtime stays at 1 and the new listener counts 1.
    s.button->onClick().RemoveAllListeners();
    int rewired = 0;
    s.button->onClick().AddListener([&] { ++rewired; });
    w.ui.Tap("Canvas/Btn");
    EXPECT_EQ(s.sink->calls, (Lines{"sound", "sound"})) << "the template's listener stays";
    EXPECT_EQ(runtime, 1) << "the removed run-time listener does not run";
    EXPECT_EQ(rewired, 1);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &s.image->object()) << "a press selects";
}

TEST(ButtonTest, OnlyAUsableButtonClicks) {
    struct Case {
        const char* name;
        // Applied after the scene is built and before the tap, so each row differs from a working
        // button by a single change.
        std::function<void(ButtonScene&)> change;
        bool clicks;
    };
    const Case cases[] = {
        {"plain", [](ButtonScene&) {}, true},
        {"not interactable", [](ButtonScene& s) { s.button->SetInteractable(false); }, false},
        {"under a group that forbids interaction",
         [](ButtonScene& s) { s.canvas->object().AddComponent<CanvasGroup>()->SetInteractable(false); },
         false},
        {"disabled", [](ButtonScene& s) { s.button->SetEnabled(false); }, false},
        {"covered by a dimmed background",
         [](ButtonScene&) {
             // The image on the second canvas spans the full 1080 by 1920 screen and receives the
             // tap, so the button beneath it gets no click although nothing about the button
             // changed.
             MakeImage(&MakeCanvas("Dim", 10)->object(), "DimBack", {0, 0}, {1080, 1920});
         },
         false},
    };
    for (const auto& c : cases) {
        // World and scene are rebuilt for each case, which keeps a disabled button or an extra
        // canvas from leaking into the next row.
        UiWorld w;
        ButtonScene s;
        c.change(s);
        w.ui.Tap("Canvas/Btn");
        EXPECT_EQ(s.sink->calls.size(), c.clicks ? 1u : 0u) << c.name;
    }
}

TEST(ButtonTest, ColourTintFollowsThePressAndTheInteractableFlag) {
    UiWorld w;
    ButtonScene s;
    // The block is a copy, so the edited colours count only once SetColors hands them back.
    ColorBlock colours = s.button->colors();
    colours.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    colours.disabledColor = {1, 0, 0, 0.5f};
    s.button->SetColors(colours);
    w.ui.Press(w.ui.ScreenCentreOf(s.image->object()));
    w.ui.StepFrame();
    EXPECT_EQ(s.image->tint(), (Color{0.5f, 0.5f, 0.5f, 1}));
    w.ui.Release();
    w.ui.StepFrame();
    // Releasing does not lead back to the normal state: the press selected the button, and it
    // stays selected afterwards.
    EXPECT_EQ(s.button->currentSelectionState(), Selectable::SelectionState::Selected);
    s.button->SetInteractable(false);
    // No frame is stepped after SetInteractable, so the tint must change within the call itself.
    // It is kept apart from the image's own colour, which stays white.
    EXPECT_EQ(s.image->tint(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(s.image->color(), Color::White()) << "the template's colour is left alone";
    // With the transition off, making the button interactable again does not touch the tint, so
    // the disabled colour from before remains.
    s.button->SetTransition(Selectable::Transition::None);
    s.button->SetInteractable(true);
    EXPECT_EQ(s.image->tint(), (Color{1, 0, 0, 0.5f})) << "without transition the tint stays";
}

// A group that decides whether the button may be used tints it at once when it is switched on or off; one
// that lets everything through leaves the tint as it is.
TEST(ButtonTest, SwitchingAGroupOnOrOffRetintsTheButtonsItDecides) {
    // The first three flags configure the groups. usableWhileOn says whether the button can be
    // used while its own group is enabled; the off state needs no field because it follows from
    // parentForbids alone.
    struct Case {
        const char* name;
        bool interactable;
        bool ignoreParents;
        bool parentForbids;
        bool usableWhileOn;
    };
    const Case cases[] = {
        {"a group that forbids interaction", false, false, false, false},
        {"a group that ignores a forbidding parent", true, true, true, true},
        {"a group that lets interaction through", true, false, false, true},
    };
    const Color disabled{1, 0, 0, 0.5f};
    for (const Case& c : cases) {
        UiWorld w;
        ButtonScene s;
        ColorBlock colours = s.button->colors();
        colours.disabledColor = disabled;
        s.button->SetColors(colours);
        // The optional parent group sits on the canvas and the tested group on the button's own
        // object, so the tested one is nearer to the button.
        if (c.parentForbids) s.canvas->object().AddComponent<CanvasGroup>()->SetInteractable(false);
        CanvasGroup* group = s.image->object().AddComponent<CanvasGroup>();
        // Switched off before it is configured, so that its settings first count when
        // SetEnabled(true) is called below.
        group->SetEnabled(false);
        group->SetInteractable(c.interactable);
        group->SetIgnoreParentGroups(c.ignoreParents);
        const bool usableWhileOff = !c.parentForbids;
        // The tint equals the disabled colour exactly when the button is unusable. In the second
        // row the parent forbids, so the tint is disabled while the group is off, changes when the
        // group is switched on and ignores the parent, and is disabled again at the end. No frame
        // is stepped between these checks.
        EXPECT_EQ(s.image->tint() == disabled, !usableWhileOff) << c.name << ", off";
        group->SetEnabled(true);
        EXPECT_EQ(s.image->tint() == disabled, !c.usableWhileOn) << c.name << ", on";
        group->SetEnabled(false);
        EXPECT_EQ(s.image->tint() == disabled, !usableWhileOff) << c.name << ", off again";
    }
}

TEST(ButtonTest, ClonesKeepTheirOwnPersistentListenersOnly) {
    UiWorld w;
    Object* holder = Object::Create("Holder");
    // The row is built under an inactive holder, as a source for copies; only the clone is placed
    // on a canvas and tapped.
    holder->SetActive(false);
    Object* row = &MakeRect(holder, "Row", {0, 0}, {300, 120})->object();
    row->AddComponent<Image>();
    auto* sink = row->AddComponent<ClickSink>();
    auto* button = row->AddComponent<Button>();
    // The target is the row itself. After cloning, the same call has to point at the clone, with
    // its fixed argument 3 kept, so "tab 3" appears in the clone's sink and the original sink
    // stays empty.
    button->onClick().AddPersistentListener(PersistentCall::WithInt(row, "ClickSink", "SelectTab", 3));
    int runtime = 0;
    button->onClick().AddListener([&] { ++runtime; });

    Canvas* canvas = MakeCanvas("Canvas");
    Object* clone = Object::Instantiate(*row, &canvas->object());
    w.ui.Tap(*clone);
    EXPECT_EQ(clone->GetComponent<ClickSink>()->calls, (Lines{"tab 3"}))
        << "the clone's listener calls the clone";
    EXPECT_TRUE(sink->calls.empty());
    EXPECT_EQ(runtime, 0) << "run-time listeners stay with the instance they were added to";
}

TEST(ButtonTest, TemplatesSetInterfaceFieldsAndWireButtons) {
    UiWorld w;
    vesko::test::TempDir folder;
    std::filesystem::create_directories(folder.Path() / "Screen");
    std::ofstream(folder.Path() / "Screen" / "Tabs.json") << R"({
      "name": "Tabs",
      "rect": {"sizeDelta": [1080, 1920]},
      "components": [{"type": "Canvas", "fields": {"sortingOrder": 9999}}, {"type": "GraphicRaycaster"},
                     {"type": "ClickSink"}],
      "children": [
        {"name": "Tab2", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                  "anchoredPosition": [100, 50], "sizeDelta": [200, 80]},
         "components": [
           {"type": "Image", "fields": {"color": "#FF000080", "fillAmount": 0.5, "type": "Filled"}},
           {"type": "Button", "fields": {"transition": "None",
              "onClick": [{"target": "", "component": "ClickSink", "method": "SelectTab", "arg": 2}]}}],
         "children": [
           {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "Text", "fields": {"text": "Diary", "fontSize": 40,
                                                       "alignment": "MiddleCenter"}}]}]}
      ]
    })";
    std::vector<std::string> errors;
    auto tmpl = Templates::Get(folder.Path(), "Screen/Tabs", &errors);
    // The template is dereferenced right below, so a failed load must end the test here, with the
    // first reported error as the message.
    ASSERT_TRUE(tmpl) << (errors.empty() ? "" : errors.front());
    Object* root = Templates::Build(*tmpl, nullptr);
    ASSERT_TRUE(root);
    // A frame is stepped before any position or size is read, so that the new objects have been
    // through a layout pass.
    w.ui.StepFrame();

    Object* tab = root->Find("Tab2");
    EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder(), 9999);
    // The tab's lower left corner is at (100, 50) and it measures 200 by 80, so its centre is (100
    // + 100, 50 + 40) = (200, 90). The label is stretched over it with no size of its own and
    // therefore measures 200 by 80 too.
    EXPECT_EQ(w.ui.ScreenCentreOf(*tab), (Vec2{200, 90}));
    EXPECT_EQ(RectTransform::Of(*tab->Find("Label"))->size(), (Vec2{200, 80}));
    auto* image = tab->GetComponent<Image>();
    // The last two digits of "#FF000080" are the alpha: hexadecimal 80 is 128 of 255.
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 128 / 255.f}));
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(w.ui.TextOf(*tab), "Diary");
    EXPECT_EQ(tab->Find("Label")->GetComponent<Text>()->alignment(), TextAnchor::MiddleCenter);

    // Shows that a listener wired by the template counts as persistent: it still delivers its 2
    // after the run-time listeners are removed.
    tab->GetComponent<Button>()->onClick().RemoveAllListeners();
    EXPECT_TRUE(w.ui.Tap(*tab));
    EXPECT_EQ(root->GetComponent<ClickSink>()->calls, (Lines{"tab 2"}));
}
