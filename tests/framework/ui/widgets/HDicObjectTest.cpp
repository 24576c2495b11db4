/*
 * Exercises a script that indexes the widgets below it by name, caches single components, locks
 * buttons and input fields, and adjusts scroll views and layouts. The index, accessor and lock
 * tests load one fixture and reach its objects by path, so their expected results depend on that
 * fixture's tree order, names and starting flags. The scroll tests make a request and then step
 * passes, because the change comes later. The debug switch outlives a single script, so a scoped
 * helper turns it off again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/ui/FrameworkUiDebug.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/ScrollScene.h"

using namespace vesko::test::ui;
using vesko::HDicMark;
using vesko::HDicObject;
using vesko::HLayoutOptimizeItem;
using vesko::ScrollRectFaster;

namespace {

// The widget-index fixture built under "Holder", with its script.
struct IndexedScreen {
    // Each member is initialised from the one before it, so the declaration order matters: the
    // holder must exist before the fixture is built under it, and the root before the script is
    // looked up. If the fixture can't be built, the script pointer is null too.
    Object* holder = Object::Create("Holder");
    Object* root = BuildFixture("ui/WidgetIndex", holder);
    HDicObject* dic = root ? root->GetComponentExact<HDicObject>() : nullptr;
    // The empty path stands for the root itself and is handled apart from Find, which gets the
    // paths below the root.
    Object* At(const char* a_path) const { return a_path[0] ? root->Find(a_path) : root; }
};

// Turns a widget pointer into its object and passes null through, so a failed lookup can be
// compared with nullptr in the same way as a found one.
template <class T>
Object* ObjectOf(T* a_widget) {
    return a_widget ? &a_widget->object() : nullptr;
}

// Sets every framework debug switch as the controller does, and turns them off again afterwards.
struct DebugSwitch {
    explicit DebugSwitch(bool a_bOn) { vesko::SetFrameworkUiDebugMode(a_bOn); }
    // Switches off whatever the value was before, so a test that ends early can't leave debug
    // logging on for the next one.
    ~DebugSwitch() { vesko::SetFrameworkUiDebugMode(false); }
};

}  // namespace

TEST(HDicObjectTest, IndexesEachWidgetUnderItsNameAndItsParentQualifiedName) {
    ScreenWorld w;
    IndexedScreen s;
    ASSERT_TRUE(s.dic);
    s.dic->InitDicObject();
    s.dic->InitScrollRects();

    struct Case {
        const char* name;
        std::function<Object*()> lookup;
        const char* expected;  // path below the root, "" the root itself, nullptr none
    };
    // The lookups are lambdas, so they run in the loop below, after both indexes are built. The
    // root's own name carries the "(Clone)" ending, which is therefore part of its keys.
    const Case cases[] = {
        {"plain key: the first in tree order", [&] { return ObjectOf(s.dic->Buttons["BtnOk"]); },
         "Top/BtnOk"},
        {"qualified key, first parent", [&] { return ObjectOf(s.dic->Buttons["Top.BtnOk"]); }, "Top/BtnOk"},
        {"qualified key, second parent", [&] { return ObjectOf(s.dic->Buttons["Bottom.BtnOk"]); },
         "Bottom/BtnOk"},
        {"the script's own widget", [&] { return ObjectOf(s.dic->Buttons["Screen(Clone)"]); }, ""},
        {"the script's own widget, under its parent",
         [&] { return ObjectOf(s.dic->Buttons["Holder.Screen(Clone)"]); }, ""},
        {"an inactive button", [&] { return ObjectOf(s.dic->Buttons["Hidden.HiddenBtn"]); },
         "Hidden/HiddenBtn"},
        {"an inactive text", [&] { return ObjectOf(s.dic->Texts["HiddenText"]); }, "Hidden/HiddenText"},
        {"a text", [&] { return ObjectOf(s.dic->Texts["Top.TitleText"]); }, "Top/TitleText"},
        {"marker by its MarkName", [&] { return ObjectOf(s.dic->DicMarks["Layout"]); }, "Bottom/MarkObj"},
        {"marker by parent and MarkName", [&] { return ObjectOf(s.dic->DicMarks["Bottom.Layout"]); },
         "Bottom/MarkObj"},
        {"never by a marker's object name", [&] { return ObjectOf(s.dic->DicMarks["MarkObj"]); }, nullptr},
        {"nor qualified by it", [&] { return ObjectOf(s.dic->DicMarks["Bottom.MarkObj"]); }, nullptr},
        {"marker without a MarkName", [&] { return ObjectOf(s.dic->DicMarks["Screen(Clone).Marker2"]); },
         "Marker2"},
        {"an input field", [&] { return ObjectOf(s.dic->InputFields["Field"]); }, "Field"},
        {"an image", [&] { return ObjectOf(s.dic->Images["Top.BtnOk"]); }, "Top/BtnOk"},
        {"a key nobody has", [&] { return ObjectOf(s.dic->Buttons["BtnCancel"]); }, nullptr},
    };
    for (const auto& c : cases) {
        // Null means that the key must find nothing, while "" resolves to the root, so the two
        // must not be mixed up.
        Object* expected = c.expected ? s.At(c.expected) : nullptr;
        EXPECT_EQ(c.lookup(), expected) << c.name;
    }
    // Four buttons with a plain and a qualified key give 8 claims, and the shared plain key BtnOk
    // leaves 7 entries. The count also shows that looking up BtnCancel above added no entry, which
    // would have made it 8.
    EXPECT_EQ(s.dic->Buttons.Count(), 7u) << "four buttons under two keys each, BtnOk's plain key once";
    EXPECT_FALSE(s.dic->Buttons.ContainsKey("BtnCancel"));
    EXPECT_EQ(s.dic->DicMarks["Layout"]->StringParams, std::vector<std::string>{"EXCLUDE_EXT_BANNER"});
}

TEST(HDicObjectTest, DuplicateKeysAreLoggedOnlyInDebugMode) {
    for (bool debug : {false, true}) {
        ScreenWorld w;
        // A new screen is built in each round, since an index built in the first round would not
        // be built again and so would log nothing in the second.
        IndexedScreen s;
        DebugSwitch on(debug);
        LogCapture log;
        EXPECT_EQ(vesko::HProcManager::DEBUG_MODE.load(), debug) << "the core's switches follow";
        s.dic->InitButtons();
        EXPECT_EQ(log.Count("InitButtons: Button Name Exist => BtnOk"), debug ? 1 : 0) << debug;
        EXPECT_EQ(log.Count("Button Name Exist"), debug ? 1 : 0)
            << "only the plain key of BtnOk is taken twice";
    }
}

TEST(HDicObjectTest, AnIndexStaysAsBuiltUntilAForcedRebuild) {
    ScreenWorld w;
    IndexedScreen s;
    s.dic->InitButtons();
    // The new button and the destruction are both changes that the index can't know of without a
    // rebuild. The frame step lets the destruction take effect before the index is read.
    Object* added = Object::Create("BtnNew", s.At("Top"));
    added->AddComponent<Button>();
    Object::Destroy(s.At("Top/BtnOk"));
    w.StepFrame();

    s.dic->InitButtons();
    EXPECT_FALSE(s.dic->Buttons.ContainsKey("BtnNew")) << "the second build without force keeps the first";
    EXPECT_TRUE(s.dic->Buttons.ContainsKey("Top.BtnOk"));
    EXPECT_EQ(s.dic->Buttons["Top.BtnOk"], nullptr) << "a destroyed widget answers none";

    // Forcing drops the old entries instead of adding to them, so the key of the destroyed button
    // goes away and the plain key BtnOk is free for the button under Bottom.
    s.dic->InitButtons(true);
    EXPECT_EQ(ObjectOf(s.dic->Buttons["Top.BtnNew"]), added);
    EXPECT_FALSE(s.dic->Buttons.ContainsKey("Top.BtnOk"));
    EXPECT_EQ(ObjectOf(s.dic->Buttons["BtnOk"]), s.At("Bottom/BtnOk")) << "the key goes to the next claimant";
}

TEST(HDicObjectTest, AccessorsCacheWhatTheyFindButNotNone) {
    ScreenWorld w;
    IndexedScreen s;
    EXPECT_EQ(ObjectOf(s.dic->button()), s.root) << "the object's own button first";
    EXPECT_EQ(ObjectOf(s.dic->text()), s.At("Top/TitleText")) << "else the first below";
    EXPECT_EQ(ObjectOf(s.dic->inputField()), s.At("Field"));
    // These two empty answers come before the Animator is added, so the later lookup shows that a
    // miss leads to a new search.
    EXPECT_EQ(s.dic->animator(), nullptr);
    EXPECT_EQ(s.dic->hAnimation(), nullptr);

    s.At("Hidden")->AddComponent<Animator>();
    EXPECT_EQ(ObjectOf(s.dic->animator()), s.At("Hidden")) << "none was not kept; inactive objects count";

    Object* other = Object::Create("OtherText", s.root);
    // Index 0 puts the new text ahead of Top in tree order. A new search would return it, so
    // getting the title text again proves that the cached component was used.
    other->SetSiblingIndex(0);
    other->AddComponent<Text>();
    EXPECT_EQ(ObjectOf(s.dic->text()), s.At("Top/TitleText")) << "a found component is kept";
    Object::Destroy(s.At("Top/TitleText"));
    w.StepFrame();
    EXPECT_EQ(ObjectOf(s.dic->text()), other) << "a destroyed one is looked for again";
}

TEST(HDicObjectTest, ButtonLockGivesEachButtonItsOwnFlagBack) {
    ScreenWorld w;
    IndexedScreen s;
    auto interactable = [&](const char* a_path) {
        return s.At(a_path)->GetComponent<Button>()->interactable();
    };
    // The rest of the test relies on this button starting switched off, as it tells a restored
    // flag from a plain switch-on.
    ASSERT_FALSE(interactable("Top/BtnOk"));

    s.dic->UnlockButtons();
    EXPECT_FALSE(s.dic->IsButtonsLock()) << "unlocking without a lock changes nothing";

    s.dic->LockButtons();
    EXPECT_TRUE(s.dic->IsButtonsLock());
    for (const char* path : {"", "Top/BtnOk", "Bottom/BtnOk", "Hidden/HiddenBtn"})
        EXPECT_FALSE(interactable(path)) << path;

    // This button did not exist at the first lock. Had the second lock recorded the flags without
    // undoing the first, it would have stored false for the buttons already locked, and unlocking
    // would leave them off.
    Object::Create("BtnLate", s.root)->AddComponent<Button>();
    s.dic->LockButtons();  // undoes the first lock, then takes every button again
    EXPECT_FALSE(interactable("BtnLate"));

    s.dic->UnlockButtons();
    EXPECT_FALSE(s.dic->IsButtonsLock());
    EXPECT_FALSE(interactable("Top/BtnOk")) << "it was off before the lock";
    for (const char* path : {"", "Bottom/BtnOk", "Hidden/HiddenBtn", "BtnLate"})
        EXPECT_TRUE(interactable(path)) << path;
}

TEST(HDicObjectTest, InputFieldLockWorksAlike) {
    ScreenWorld w;
    IndexedScreen s;
    auto* field = s.At("Field")->GetComponent<InputField>();
    s.dic->LockInputFields();
    EXPECT_TRUE(s.dic->IsInputfieldsLock());
    EXPECT_FALSE(field->interactable());
    s.dic->UnlockInputFields();
    EXPECT_TRUE(field->interactable());
    EXPECT_FALSE(s.dic->IsInputfieldsLock());
}

namespace {

// A script over two scroll views: one whose content fits its view and one whose content overflows it.
struct ScrollsScreen {
    Canvas* canvas = MakeCanvas("Canvas");
    HDicObject* dic = canvas->object().AddComponent<HDicObject>();
    // Both views start with flags opposite to what their content calls for, on for the fitting one
    // and off for the overflowing one, so any switch shows up as a change.
    ScrollScene<> fits{{1080, 800}, true, true, &canvas->object()};
    ScrollScene<> overflows{{2000, 5000}, false, false, &canvas->object()};
};

}  // namespace

TEST(HDicObjectTest, ScrollAutoEnableSwitchesAxesByContentAtTheSecondPass) {
    ScreenWorld w;
    ScrollsScreen s;
    w.StepFrame();
    s.dic->ScrollAutoEnable();
    w.StepPasses(1);
    EXPECT_TRUE(s.fits.scroll->vertical()) << "nothing changes at the first pass";
    EXPECT_FALSE(s.overflows.scroll->vertical());

    w.StepPasses(1);
    EXPECT_FALSE(s.fits.scroll->horizontal());
    EXPECT_FALSE(s.fits.scroll->vertical());
    // Besides losing both axes, the fitting view must end at vertical position 0.
    EXPECT_FLOAT_EQ(s.fits.scroll->verticalNormalizedPosition(), 0);
    EXPECT_TRUE(s.overflows.scroll->horizontal());
    EXPECT_TRUE(s.overflows.scroll->vertical());
}

TEST(HDicObjectTest, ScrollAutoEnableDoesNothingOnceTheScriptIsDestroyed) {
    ScreenWorld w;
    ScrollsScreen s;
    w.StepFrame();
    s.dic->ScrollAutoEnable();
    // The request is already pending when the script is destroyed, so the delayed step has to
    // notice this by itself. Unchanged starting flags prove that it did.
    s.dic->Destroy();
    w.StepPasses(2);  // the switch was due now; the engine takes the script and its scroll views at the third
    EXPECT_TRUE(s.fits.scroll->vertical());
    EXPECT_FALSE(s.overflows.scroll->vertical());
}

TEST(HDicObjectTest, ScrollLayoutOptimizeFreezesTheContentOfActiveScrollViews) {
    ScreenWorld w;
    ScrollsScreen s;
    Object& content = s.fits.content->object();
    // The layout group and the fitter are the parts to be frozen. The other view is made inactive
    // before the request, so that it is passed over.
    content.AddComponent<VerticalLayoutGroup>();
    auto* fitter = content.AddComponent<ContentSizeFitter>();
    s.overflows.view->object().SetActive(false);
    w.StepFrame();

    s.dic->ScrollLayoutOptimize();
    w.StepPasses(2);
    // The content had no optimize item before, so the request must have added this one.
    auto* item = content.GetComponent<HLayoutOptimizeItem>();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->IsOptimized());
    EXPECT_FALSE(fitter->enabled());
    EXPECT_FALSE(s.overflows.content->object().GetComponent<HLayoutOptimizeItem>())
        << "an inactive one is left";

    // Restoring keeps the item and clears its state, which is why the same pointer can still be
    // read afterwards.
    s.dic->ScrollLayoutRestore();
    w.StepPasses(2);
    EXPECT_FALSE(item->IsOptimized());
    EXPECT_TRUE(fitter->enabled());
}

TEST(HDicObjectTest, OptimizeLayoutFreezesThroughAScriptThatIsAnOptimizeItem) {
    ScreenWorld w;
    Object* row = Object::Create("Row");
    RectTransform::Ensure(*row)->SetSizeDelta({300, 120});
    // The script type is itself an optimize item, so OptimizeLayout must find it by its base type
    // and use it.
    auto* script = row->AddComponent<HDicObject>();
    HDicObject::OptimizeLayout(row);
    EXPECT_TRUE(script->IsOptimized());
    EXPECT_EQ(row->GetComponents<HLayoutOptimizeItem>().size(), 1u) << "no second item is added";

    Object* plain = Object::Create("Plain");
    RectTransform::Ensure(*plain);
    // Restoring comes first, while the object has no item, to tell a harmless call from one that
    // creates an item on demand.
    HDicObject::RestoreLayout(plain);
    EXPECT_FALSE(plain->GetComponent<HLayoutOptimizeItem>()) << "restoring adds nothing";
    HDicObject::OptimizeLayout(plain);
    ASSERT_TRUE(plain->GetComponent<HLayoutOptimizeItem>());
    EXPECT_TRUE(plain->GetComponent<HLayoutOptimizeItem>()->IsOptimized());
    // A null object is accepted, and the test passes here if the call returns normally.
    HDicObject::OptimizeLayout(nullptr);
}
