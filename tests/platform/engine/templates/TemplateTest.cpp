/*
 * Runs templates through the public Templates calls and compares the resulting objects with the
 * JSON they came from. The fixture writes three templates, a screen that nests a row template
 * twice and names a third one by path, and the tests load, instantiate and clone them and invoke
 * their events. The rect kind and the overlay folder are set through static calls on Templates,
 * not on the world object, so they are put back after use. Expected values follow the JSON
 * constants entry by entry, so change both together.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/templates/Templates.h"
#include "tests/platform/engine/templates/TemplateKinds.h"
#include "tests/platform/engine/templates/TemplateWorld.h"

using namespace vesko::engine;
using namespace vesko::test::tpl;
using vesko::test::TemplateWorld;

namespace {

// References are paths from the template's root, also when written on a deeper node: Body/Close
// names Body/Icon in full. An empty path or "." is the root itself, null is no object, and a
// suffix such as :TplButton picks the component by type. The "comment" key matches no TplScript
// field and still loads without an error.
constexpr const char* kMain = R"json({
  "name": "Main",
  "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 1], "sizeDelta": [-20, 300]},
  "components": [
    {"type": "TplScript", "fields": {
      "comment": "every field kind",
      "m_bFlag": true, "m_nCount": -7, "m_fRatio": 0.25, "m_strTitle": "안녕 \"hi\"",
      "m_eAlign": "MiddleCenter", "m_eOther": 8,
      "m_color": "#FF800040", "m_tint": [0.1, 0.2, 0.3],
      "m_v2": [1.5, -2], "m_v3": [1, 2, 3],
      "m_padding": {"left": 50, "right": 40}, "m_spacing": [1, 2, 3, 4],
      "m_texts": ["a", "b"], "m_colors": [[1, 0, 0, 1], "#00FF00"], "m_ints": [1, 2, 3], "m_floats": [0.5, 2],
      "m_panel": "Body", "m_button": "Body/Close:TplButton", "m_anyWidget": "Body/Close",
      "m_rowLabel": "TemporaryItems/RowTemplate/Label",
      "m_objects": ["Body", "", null], "m_widgets": ["Body/Close", "Body/Icon:TplWidget"],
      "m_next": "Screen/Other", "m_pages": ["Screen/Other", "Row/Item"],
      "m_sprite": "Sprites/bg.png", "m_font": "Fonts/NanumGothic", "m_clip": "Audio/tap",
      "m_curve": "Curves/ease", "m_frames": ["Sprites/a", "Sprites/b"],
      "m_onPick": [
        {"target": "", "component": "TplScript", "method": "SelectTab"},
        {"target": ".", "component": "TplScript", "method": "SelectTab", "arg": 3}
      ]
    }}
  ],
  "children": [
    {"name": "Body", "position": [10, 20, 0], "scale": [2, 2, 1], "rotation": [0, 0, 90],
     "children": [
       {"name": "Close", "components": [
         {"type": "TplButton", "fields": {
           "m_color": [0, 0, 1, 1], "m_targetGraphic": "Body/Icon",
           "m_onClick": [
             {"target": "", "component": "TplScript", "method": "OnBtnClose"},
             {"target": "", "component": "TplScript", "method": "OnButtonSound", "arg": "Body/Close"},
             {"target": "", "component": "TplScript", "method": "SetTitle", "arg": "closed"},
             {"target": "", "component": "TplScript", "method": "SetVolume", "arg": 0.5},
             {"target": "", "component": "TplScript", "method": "Toggle", "arg": false},
             {"target": "", "component": "TplScript", "method": "Show", "arg": "Body/Icon"},
             {"target": "", "component": "TplScript", "method": "SelectTab", "arg": 2},
             {"target": "Body/Icon", "component": "TplWidget", "method": "Flash"}
           ]}}
       ]},
       {"name": "Icon", "active": false, "components": [
         {"type": "TplWidget", "enabled": false, "fields": {"m_bRaycastTarget": false}}
       ]}
     ]},
    {"name": "TemporaryItems", "active": false, "children": [
      {"name": "RowTemplate", "template": "Row/Item", "rect": {"sizeDelta": [0, 120]}}
    ]},
    {"template": "Row/Item", "components": [{"type": "TplScript"}]}
  ]
})json";

// Has no name, so its root is called Item after the last part of its path. Its empty target and
// ":TplWidget" mean the row's own root, and must still do so when Screen/Main copies the row.
constexpr const char* kRow = R"json({
  "rect": {"anchorMin": [0, 1], "sizeDelta": [0, 96]},
  "components": [{"type": "TplWidget"}],
  "children": [
    {"name": "Label", "components": [
      {"type": "TplButton", "fields": {
        "m_targetGraphic": ":TplWidget",
        "m_onClick": [{"target": "", "component": "TplWidget", "method": "Flash"}]}}
    ]}
  ]
})json";

constexpr const char* kOther = R"json({"components": [{"type": "TplScript"}]})json";

struct Templated : ::testing::Test {
    void SetUp() override {
        Templates::SetRectKind("TplRect");
        world.Write("Screen/Main", kMain);
        world.Write("Row/Item", kRow);
        world.Write("Screen/Other", kOther);
    }
    // The rect kind is static, so without this later tests in the same process would still get
    // TplRect.
    void TearDown() override { Templates::SetRectKind("RectTransform"); }

    TemplateWorld world;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(Templated, EveryFieldKindReadsBackAfterInstantiation) {
    // Comparing with an empty list, instead of calling empty(), makes a failure print the errors
    // themselves.
    ASSERT_EQ(Templates::Load("Screen/Main"), std::vector<std::string>{});
    Object* root = Templates::Instantiate("Screen/Main");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Main(Clone)");
    EXPECT_EQ(root->parent(), nullptr);
    ASSERT_EQ(root->childCount(), 3u);
    EXPECT_EQ(root->GetChild(0)->name(), "Body");
    EXPECT_EQ(root->GetChild(1)->name(), "TemporaryItems");
    EXPECT_EQ(root->GetChild(2)->name(), "Item")
        << "a nested template keeps its own root name unless renamed";

    auto* rect = root->GetComponent<TplRect>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(root->GetComponentAt(0), rect) << "the rect comes first";
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(rect->anchorMin, (Vec2{0, 0.5f}));
    EXPECT_EQ(rect->anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(rect->sizeDelta, (Vec2{-20, 300}));

    auto* s = root->GetComponent<TplScript>();
    ASSERT_NE(s, nullptr);
    Object* body = root->FindChild("Body");
    Object* close = root->Find("Body/Close");
    Object* icon = root->Find("Body/Icon");
    EXPECT_TRUE(s->m_bFlag);
    EXPECT_EQ(s->m_nCount, -7);
    EXPECT_FLOAT_EQ(s->m_fRatio, 0.25f);
    EXPECT_EQ(s->m_strTitle, "안녕 \"hi\"");
    EXPECT_EQ(s->m_eAlign, Align::MiddleCenter);
    EXPECT_EQ(s->m_eOther, Align::LowerRight);
    // "#FF800040" is read as red, green, blue, alpha: FF is 1, 80 is 128 / 255, 00 is 0 and 40 is
    // 64 / 255.
    EXPECT_EQ(s->m_color, (Color{1, 128 / 255.f, 0, 64 / 255.f}));
    // Three numbers leave alpha at 1.
    EXPECT_EQ(s->m_tint, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(s->m_v2, (Vec2{1.5f, -2}));
    EXPECT_EQ(s->m_v3, (Vec3{1, 2, 3}));
    // Only left and right are given by name; the other two sides stay 0.
    EXPECT_EQ(s->m_padding, (RectOffset{50, 40, 0, 0}));
    EXPECT_EQ(s->m_spacing, (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(s->m_texts, (std::vector<std::string>{"a", "b"}));
    // The two spellings mix within one list, and six hex digits give alpha 1.
    EXPECT_EQ(s->m_colors, (std::vector<Color>{{1, 0, 0, 1}, {0, 1, 0, 1}}));
    EXPECT_EQ(s->m_ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s->m_floats, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(s->m_panel.Get(), body);
    EXPECT_EQ(s->m_button.Get(), close->GetComponent<TplButton>());
    EXPECT_EQ(s->m_anyWidget.Get(), close->GetComponent<TplButton>()) << "a button is a widget";
    EXPECT_EQ(s->m_rowLabel.Get(), root->Find("TemporaryItems/RowTemplate/Label")->GetComponent<TplButton>());
    ASSERT_EQ(s->m_objects.size(), 3u);
    EXPECT_EQ(s->m_objects[0].Get(), body);
    // An empty string means the root, unlike the null after it, which leaves the reference empty.
    EXPECT_EQ(s->m_objects[1].Get(), root);
    EXPECT_EQ(s->m_objects[2].Get(), nullptr);
    ASSERT_EQ(s->m_widgets.size(), 2u);
    EXPECT_EQ(s->m_widgets[0].Get(), close->GetComponent<TplButton>());
    EXPECT_EQ(s->m_widgets[1].Get(), icon->GetComponent<TplWidget>());
    EXPECT_EQ(s->m_next.path, "Screen/Other");
    ASSERT_EQ(s->m_pages.size(), 2u);
    EXPECT_EQ(s->m_pages[1].path, "Row/Item");
    EXPECT_EQ(s->m_sprite.path, "Sprites/bg.png");
    EXPECT_EQ(s->m_font.path, "Fonts/NanumGothic");
    EXPECT_EQ(s->m_clip.path, "Audio/tap");
    EXPECT_EQ(s->m_curve.path, "Curves/ease");
    ASSERT_EQ(s->m_frames.size(), 2u);
    EXPECT_EQ(s->m_frames[1].path, "Sprites/b");
    ASSERT_EQ(s->m_onPick.persistentCount(), 2u);
    // The entry without "arg" passes on what the event is invoked with; the entry with "arg": 3
    // sends 3 whatever the event carries.
    EXPECT_EQ(s->m_onPick.GetPersistent(0).mode, CallMode::EventArgument);
    EXPECT_EQ(s->m_onPick.GetPersistent(1).mode, CallMode::Fixed);

    EXPECT_EQ(body->localPosition(), (Vec3{10, 20, 0}));
    EXPECT_EQ(body->localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(body->localEulerAngles(), (Vec3{0, 0, 90}));
    auto* button = close->GetComponent<TplButton>();
    EXPECT_EQ(button->m_color, (Color{0, 0, 1, 1})) << "an inherited field";
    EXPECT_EQ(button->m_targetGraphic.Get(), icon->GetComponent<TplWidget>());
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_FALSE(icon->GetComponent<TplWidget>()->enabled());
    EXPECT_FALSE(icon->GetComponent<TplWidget>()->m_bRaycastTarget);
    EXPECT_TRUE(icon->GetComponent<TplWidget>()->m_color == Color::White())
        << "unset fields keep their default";

    Object* row = root->Find("TemporaryItems/RowTemplate");
    ASSERT_NE(row, nullptr) << "a nested template is renamed by its node";
    auto* label = row->FindChild("Label")->GetComponent<TplButton>();
    EXPECT_EQ(label->m_targetGraphic.Get(), row->GetComponentExact<TplWidget>())
        << "the nested template's own references point into its copy";
    // The target was an empty path in Row/Item, so it is the row and not Screen/Main's root.
    EXPECT_EQ(label->m_onClick.GetPersistent(0).target.Get(), row);
    // The row template and the node that copies it both have a rect block; they must merge into
    // one component, with 120 replacing 96 in sizeDelta.
    ASSERT_EQ(row->GetComponents<TplRect>().size(), 1u) << "a rect on a copy adjusts the copy's own";
    EXPECT_EQ(row->GetComponent<TplRect>()->sizeDelta, (Vec2{0, 120}));
    EXPECT_EQ(row->GetComponent<TplRect>()->anchorMin, (Vec2{0, 1}))
        << "what the copy does not override stays";
    Object* item = root->GetChild(2);
    // The other copy keeps 96, so the override on RowTemplate did not leak into the shared
    // Row/Item.
    EXPECT_EQ(item->GetComponent<TplRect>()->sizeDelta, (Vec2{0, 96}));
    // The three are the row's rect and widget plus the TplScript added by the node.
    EXPECT_EQ(item->componentCount(), 3u) << "a nested template's node may add components";
    EXPECT_NE(item->GetComponent<TplScript>(), nullptr);
}

TEST_F(Templated, HooksRunOnceEveryFieldIsSetAndStartWaitsForTheNextFrame) {
    Object* parent = Object::Create("Canvas");
    Object* root = Templates::Instantiate("Screen/Main", parent);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), parent);
    auto* s = root->GetComponent<TplScript>();
    EXPECT_EQ(s->awakes, 1);
    // Awake saw -7 and not the default 0, so plain fields are set before it runs too.
    EXPECT_EQ(s->awakeSawCount, -7);
    EXPECT_TRUE(s->awakeSawButton) << "references are set before Awake";
    EXPECT_EQ(s->starts, 0);
    world.StepFrame();
    EXPECT_EQ(s->starts, 1);

    // RowTemplate is not switched off itself; TemporaryItems above it is.
    auto* inactive = root->Find("TemporaryItems/RowTemplate")->GetComponent<TplWidget>();
    EXPECT_FALSE(inactive->isActiveAndEnabled()) << "the inactive holder keeps its row asleep";
}

TEST_F(Templated, ReferencesPointIntoTheirOwnInstanceAlsoAfterCloningIt) {
    Object* a = Templates::Instantiate("Screen/Main");
    Object* b = Templates::Instantiate("Screen/Main");
    ASSERT_TRUE(a && b);
    // The third copy is made from the live object a, not from the template, so its references have
    // to be redirected from a's objects to its own. If they were copied as they stand, the checks
    // below would find a's Body and button under c.
    Object* c = Object::Instantiate(*a);
    EXPECT_EQ(c->name(), "Main(Clone)(Clone)");

    for (Object* root : {a, b, c}) {
        SCOPED_TRACE(root == a ? "a" : root == b ? "b" : "clone of a");
        auto* s = root->GetComponent<TplScript>();
        auto* button = root->Find("Body/Close")->GetComponent<TplButton>();
        Object* icon = root->Find("Body/Icon");
        Object* row = root->Find("TemporaryItems/RowTemplate");
        EXPECT_EQ(s->m_panel.Get(), root->FindChild("Body"));
        EXPECT_EQ(s->m_button.Get(), button);
        EXPECT_EQ(s->m_objects[1].Get(), root);
        EXPECT_EQ(s->m_widgets[1].Get(), icon->GetComponent<TplWidget>());
        EXPECT_EQ(s->m_rowLabel.Get(), row->FindChild("Label")->GetComponent<TplButton>());
        EXPECT_EQ(button->m_targetGraphic.Get(), icon->GetComponent<TplWidget>());
        // Listeners are indexed in JSON order: 1 is OnButtonSound and 5 is Show. The parameter
        // type decides what a path becomes: Body/Close turns into the TplButton component for the
        // first, Body/Icon into the object for the second.
        const auto& sound = button->m_onClick.GetPersistent(1);
        EXPECT_EQ(sound.target.Get(), root);
        EXPECT_EQ(sound.arg.component.Get(), button);
        EXPECT_EQ(button->m_onClick.GetPersistent(5).arg.object.Get(), icon);
        EXPECT_EQ(row->FindChild("Label")->GetComponent<TplButton>()->m_onClick.GetPersistent(0).target.Get(),
                  row);
    }
}

TEST_F(Templated, WiredListenersSurviveRemoveAllListenersAndCallWithTheirArguments) {
    Object* root = Templates::Instantiate("Screen/Main");
    ASSERT_NE(root, nullptr);
    auto* s = root->GetComponent<TplScript>();
    auto* button = root->Find("Body/Close")->GetComponent<TplButton>();
    auto* icon = root->Find("Body/Icon")->GetComponent<TplWidget>();
    int taps = 0;
    // This listener is added in code, so RemoveAllListeners drops it; only the one added
    // afterwards raises taps, giving 1 and not 2. The eight listeners from the template stay.
    button->m_onClick.AddListener([&] { ++taps; });
    button->m_onClick.RemoveAllListeners();
    button->m_onClick.AddListener([&] { ++taps; });
    button->m_onClick.Invoke();
    EXPECT_EQ(taps, 1);
    // Seven entries for eight wired listeners: they run in JSON order, and the last, Flash, shows
    // in m_nFlashes instead.
    EXPECT_EQ(s->calls,
              (Calls{"OnBtnClose()", "OnButtonSound(Main(Clone)/Body/Close)", "SetTitle(closed)",
                     "SetVolume(0.500000)", "Toggle(false)", "Show(Main(Clone)/Body/Icon)", "SelectTab(2)"}));
    EXPECT_EQ(icon->m_nFlashes, 1) << "a listener may target an inactive object's component";

    s->calls.clear();
    // The first listener forwards the 5; the second ignores it and sends its fixed 3.
    s->m_onPick.Invoke(5);
    EXPECT_EQ(s->calls, (Calls{"SelectTab(5)", "SelectTab(3)"}));
}

TEST_F(Templated, TheCacheKeepsAParsedTemplateUntilCleared) {
    ASSERT_TRUE(Templates::Load("Screen/Other").empty());
    // The file now names an unknown kind on disk, yet the next two calls succeed because they use
    // the parsed copy and not the file.
    world.Write("Screen/Other", R"({"components": [{"type": "Missing"}]})");
    EXPECT_TRUE(Templates::Load("Screen/Other").empty()) << "read once";
    EXPECT_NE(Templates::Instantiate("Screen/Other"), nullptr);
    // From here on the file is read again, and its unknown kind comes out as the one error.
    Templates::ClearCache();
    EXPECT_EQ(Templates::Load("Screen/Other").size(), 1u);
    // Exists does not ask whether a template is valid: this one just failed to load and still
    // exists.
    EXPECT_TRUE(Templates::Exists("Screen/Other"));
    EXPECT_FALSE(Templates::Exists("Screen/Nothing"));
}

TEST_F(Templated, AnOverlayFolderComesFirstForThePathsItHoldsOnly) {
    vesko::test::TempDir overlay;
    overlay.Write("Screen/Other.json", R"({"name": "FromOverlay", "components": [{"type": "TplScript"}]})");
    overlay.Write("Stand/In.json", R"({"name": "StandIn"})");
    Templates::SetOverlayFolder(overlay.Path());
    struct Row {
        const char* path;
        const char* root;  // the instance's name before "(Clone)"; "" for none
    };
    // Screen/Other is in both folders and the overlay wins; Stand/In is only in the overlay;
    // Screen/Main is only in the world's folder, which is still searched; Stand/Nothing is in
    // neither.
    const Row rows[] = {
        {"Screen/Other", "FromOverlay"},
        {"Stand/In", "StandIn"},
        {"Screen/Main", "Main"},
        {"Stand/Nothing", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // The first character of an empty string is zero, so the right side is true just when a
        // name is expected.
        EXPECT_EQ(Templates::Exists(row.path), *row.root != 0);
        Object* made = Templates::Instantiate(row.path);
        EXPECT_EQ(made ? made->name() : "", *row.root ? std::string(row.root) + "(Clone)" : "");
    }
    // The overlay is static as well, so it is taken away before the test ends; the checks after it
    // show that lookups go back to the world's folder.
    Templates::SetOverlayFolder({});
    EXPECT_FALSE(Templates::Exists("Stand/In"));
    EXPECT_EQ(Templates::FolderOf("Screen/Other"), world.templatesFolder());
}

TEST_F(Templated, CheckFolderListsEveryTemplateAndEveryError) {
    world.Write("Bad/One", R"({"components": [{"type": "Nope1"}, {"type": "Nope2"}]})");
    world.Write("Bad/Two", "[");
    // Paths come sorted and without extension, and Bad/Two is listed although it is not valid
    // JSON.
    EXPECT_EQ(Templates::List(world.templatesFolder()),
              (std::vector<std::string>{"Bad/One", "Bad/Two", "Row/Item", "Screen/Main", "Screen/Other"}));
    const auto errors = Templates::CheckFolder(world.templatesFolder());
    // Bad/One gives two errors, as checking goes on after the first bad component, and Bad/Two
    // gives one; the three templates of the fixture give none.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Bad/One: One: components[0]: unknown component type \"Nope1\""),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("Nope2"), std::string::npos);
    EXPECT_NE(errors[2].find("Bad/Two: not valid JSON"), std::string::npos) << errors[2];
    // A missing folder is an error of its own, not an empty result that would look like success.
    EXPECT_EQ(Templates::CheckFolder(world.templatesFolder() / "nowhere").size(), 1u);
}
