/*
 * Tests components that pick one of several variants, be it an object, sprite, colour, text, font
 * or action, from an index, a name, the language or a condition. Scenes are mostly built inactive,
 * given their fields and then activated, because the components read those fields when they wake
 * or start. After that the tests select, change the language or send a resume, and compare what is
 * shown. Language 0 is Korean and 1 is English throughout, and these numbers also index the
 * per-language lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HAction.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "framework/ui/widgets/HSelector.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "framework/ui/widgets/ModeSelector.h"
#include "framework/ui/widgets/UsBannerSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::HColorSelector;
using vesko::HLanguageSelector;
using vesko::HSelector;
using vesko::HSelectorItem;
using vesko::HSpriteSelector;
using vesko::ModeSelector;
using vesko::UsBannerSelector;

namespace {

// A selector over three variants "A", "B" and "B" (two share a name); the second carries an item with one
// object to show and one to hide.
struct ThreeVariants {
    Object* root = MakeObject("Selector", nullptr, false);
    HSelector* selector = root->AddComponent<HSelector>();
    std::vector<Object*> variants{MakeObject("A", root), MakeObject("B", root), MakeObject("B", root)};
    Object* shown = MakeObject("Shown", nullptr, false);
    Object* hidden = MakeObject("Hidden");
    // The lists are filled while the root is inactive. Activation comes last because creation
    // shows the variant at SelectorIndex, and an empty list would leave nothing to show.
    ThreeVariants() {
        for (Object* v : variants) selector->SelectorObj.emplace_back(v);
        HSelectorItem* item = variants[1]->AddComponent<HSelectorItem>();
        item->ObjStatusOnExts.emplace_back(shown);
        item->ObjStatusOffExts.emplace_back(hidden);
        root->SetActive(true);
    }
    // Gives one digit per variant in list order, so "010" means that just the second one is
    // active. This checks the chosen variant and the switched-off ones in one comparison.
    std::string Active() const {
        std::string out;
        for (Object* v : variants) out += v->activeSelf() ? "1" : "0";
        return out;
    }
};

}  // namespace

TEST(HSelectorTest, SelectsOneVariantByIndexOrName) {
    ScreenWorld w;
    ThreeVariants s;
    EXPECT_EQ(s.Active(), "100") << "the first variant at creation";

    struct Case {
        const char* what;
        std::function<Object*()> select;
        Object* answer;
        const char* active;
        int index;
    };
    // The cases run in order on one selector, and each starts from the state the one before it
    // left. Index 3 is refused after the third variant was chosen, so "001" and 2 must still
    // stand.
    const Case cases[] = {
        {"the third by index", [&] { return s.selector->Select(2); }, s.variants[2], "001", 2},
        {"one past the end: none, no change", [&] { return s.selector->Select(3); }, nullptr, "001", 2},
        {"below zero: none, no change", [&] { return s.selector->Select(-1); }, nullptr, "001", 2},
        {"a shared name picks the first", [&] { return s.selector->Select("B"); }, s.variants[1], "010", 1},
        {"an unknown name: none, no change", [&] { return s.selector->Select("Z"); }, nullptr, "010", 1},
        {"by name to the first", [&] { return s.selector->Select("A"); }, s.variants[0], "100", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.select(), c.answer) << c.what;
        EXPECT_EQ(s.Active(), c.active) << c.what;
        EXPECT_EQ(s.selector->SelectorIndex, c.index) << c.what;
        // The cast is sound because every case here leaves an index from 0 to 2; the state with -1
        // is checked after the loop.
        EXPECT_EQ(s.selector->SelectedObject(), s.variants[static_cast<size_t>(c.index)]) << c.what;
    }

    s.selector->UnselectAll();
    EXPECT_EQ(s.Active(), "000");
    EXPECT_EQ(s.selector->SelectorIndex, -1);
    EXPECT_EQ(s.selector->SelectedObject(), nullptr);
    // Refreshing with nothing selected must not fall back to the first variant.
    EXPECT_EQ(s.selector->UpdateItem(), nullptr) << "-1 activates nothing";
    EXPECT_EQ(s.Active(), "000");
}

TEST(HSelectorTest, OnlyTheSelectedVariantsItemIsTold) {
    ScreenWorld w;
    ThreeVariants s;
    // Creation selected variant 0, which has no item, so the objects tied to variant 1 are still
    // as they were built.
    EXPECT_FALSE(s.shown->activeSelf());
    s.selector->Select(1);
    EXPECT_TRUE(s.shown->activeSelf());
    EXPECT_FALSE(s.hidden->activeSelf());
    // Turning the hidden object on by hand sets up the next check: if deselecting variant 1 wrote
    // to its objects, one of the two flags below would differ.
    s.hidden->SetActive(true);
    s.selector->Select(0);
    EXPECT_TRUE(s.shown->activeSelf()) << "a deselected variant's item keeps its objects as they were";
    EXPECT_TRUE(s.hidden->activeSelf());
}

TEST(HSelectorTest, AnIndexChosenBeforeCreationIsWhatCreationShows) {
    ScreenWorld w;
    Object* root = MakeObject("Selector", nullptr, false);
    auto* selector = root->AddComponent<HSelector>();
    Object* a = MakeObject("A", root);
    Object* b = MakeObject("B", root);
    selector->SelectorObj = Refs<Object>({a, b});
    // The index is set before activation, so creation has to respect it instead of going back to
    // 0.
    selector->SelectorIndex = 1;
    root->SetActive(true);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    // With no variants even index 0 is out of range, so both calls answer none.
    auto* empty = MakeObject("Empty")->AddComponent<HSelector>();
    EXPECT_EQ(empty->UpdateItem(), nullptr);
    EXPECT_EQ(empty->Select(0), nullptr);
}

TEST(HSpriteSelectorTest, ShowsThePictureOnTheImageOrElseTheSpriteRenderer) {
    ScreenWorld w;
    FakeSprites sprites;
    Object* withImage = MakeObject("Icon", nullptr, false);
    auto* image = withImage->AddComponent<Image>();
    // This object has both possible targets, which puts the order of preference to the test. The
    // second object has just a renderer.
    withImage->AddComponent<SpriteRenderer>();
    auto* onImage = withImage->AddComponent<HSpriteSelector>();
    onImage->SourceSprites = {{"Images/a"}, {"Images/b"}};
    onImage->SelectorIndex = 1;
    Object* withRenderer = MakeObject("Marker", nullptr, false);
    auto* renderer = withRenderer->AddComponent<SpriteRenderer>();
    auto* onRenderer = withRenderer->AddComponent<HSpriteSelector>();
    onRenderer->SourceSprites = {{"Images/a"}, {"Images/b"}};
    withImage->SetActive(true);
    withRenderer->SetActive(true);
    w.StepFrame();

    EXPECT_EQ(onImage->TargetImage.Get(), image);
    EXPECT_EQ(onImage->TargetSprRen.Get(), nullptr) << "the renderer is taken only without an image";
    EXPECT_EQ(image->sprite(), sprites["Images/b"]);
    EXPECT_EQ(renderer->sprite(), sprites["Images/a"]);

    onRenderer->Select(1);
    EXPECT_EQ(renderer->sprite(), sprites["Images/b"]);
    // Two pictures make 0 and 1 the valid indexes. Both calls fall just outside that range and
    // must leave the picture and the index as they are.
    onRenderer->Select(2);
    onRenderer->Select(-1);
    EXPECT_EQ(renderer->sprite(), sprites["Images/b"]) << "out of range is ignored";
    EXPECT_EQ(onRenderer->SelectorIndex, 1);
}

TEST(HColorSelectorTest, ColoursTheTargetsAndPassesTheIndexToTheChildren) {
    ScreenWorld w;
    FakeSprites sprites;
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, editor{0.2f, 0.3f, 0.4f, 1};
    Object* root = MakeObject("Badge", nullptr, false);
    auto* image = root->AddComponent<Image>();
    auto* text = root->AddComponent<Text>();
    // The editor colour differs from both source colours, so a colour written at the start would
    // be noticed.
    image->SetColor(editor);
    text->SetColor(editor);
    auto* colours = root->AddComponent<HColorSelector>();
    colours->SourceColors = {red, green};
    Object* iconObj = MakeObject("Icon", root);
    auto* icon = iconObj->AddComponent<Image>();
    auto* child = iconObj->AddComponent<HSpriteSelector>();
    // The child has three pictures while the parent has two colours. Index 2 would be valid for
    // the child, so it shows p2 if the parent passes on an index that it refused itself.
    child->SourceSprites = {{"Images/p0"}, {"Images/p1"}, {"Images/p2"}};
    colours->ChildSpriteSelector.emplace_back(child);
    root->SetActive(true);
    w.StepFrame();

    // The test sets no targets, so the selector has to collect them from its own object when it
    // starts.
    ASSERT_EQ(colours->TargetGraphic.size(), 2u) << "the image and the text of its own object";
    EXPECT_EQ(image->color(), editor) << "DefaultIndex -1 leaves the editor colours";
    EXPECT_EQ(colours->SelectorIndex(), -1);
    // The child starts from its own index 0, independent of the parent's -1.
    EXPECT_EQ(icon->sprite(), sprites["Images/p0"]);

    colours->Select(1);
    EXPECT_EQ(image->color(), green);
    EXPECT_EQ(text->color(), green);
    EXPECT_EQ(icon->sprite(), sprites["Images/p1"]);
    EXPECT_EQ(colours->SelectorIndex(), 1);
    EXPECT_EQ(colours->DefaultIndex, 1);

    colours->Select(2);
    EXPECT_EQ(image->color(), green) << "two colours: index 2 is ignored";
    EXPECT_EQ(icon->sprite(), sprites["Images/p1"]) << "and never reaches the child";
    EXPECT_EQ(child->SelectorIndex, 1);
    EXPECT_EQ(colours->SelectedIndex(), 1) << "the ignored index is not remembered";

    // The index is still 1 while the colour has been changed from outside, so UpdateItem must
    // write the colour again even though the selection is the same.
    image->SetColor(editor);
    colours->UpdateItem();
    EXPECT_EQ(image->color(), green);
}

TEST(HColorSelectorTest, AStartingIndexColoursAtTheStart) {
    ScreenWorld w;
    Object* root = MakeObject("Label", nullptr, false);
    auto* text = root->AddComponent<Text>();
    auto* colours = root->AddComponent<HColorSelector>();
    colours->SourceColors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
    // Unlike the -1 in the test before, a valid starting index is applied without a call to
    // Select.
    colours->DefaultIndex = 1;
    root->SetActive(true);
    w.StepFrame();
    EXPECT_EQ(text->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(colours->SelectorIndex(), 1);
}

TEST(HColorSelectorTest, ChildrenThatLeadBackStopTheSelection) {
    ScreenWorld w;
    LogCapture log;
    Object* a = MakeObject("A");
    Object* b = MakeObject("B");
    auto* textA = a->AddComponent<Text>();
    auto* textB = b->AddComponent<Text>();
    auto* selA = a->AddComponent<HColorSelector>();
    auto* selB = b->AddComponent<HColorSelector>();
    for (HColorSelector* s : {selA, selB}) s->SourceColors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
    // The two selectors list each other as children, so a selection of A goes to B and would come
    // back to A without end. The selection must stop at the return, after both have taken the
    // index.
    selA->ChildColorSelector.emplace_back(selB);
    selB->ChildColorSelector.emplace_back(selA);
    w.StepFrame();

    // Two selections run into the loop twice, yet the message count below is 1. The second one
    // also shows that the guard is released, because both texts take the new colour.
    selA->Select(1);
    selA->Select(0);
    EXPECT_EQ(textA->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(textB->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(selB->SelectorIndex(), 0);
    EXPECT_EQ(log.Count("lead back"), 1) << "logged once";
}

namespace {

// A text with a language selector, inactive until Start() so that the fields are set first.
struct LanguageText {
    Object* obj = MakeObject("Label", nullptr, false);
    Text* text = obj->AddComponent<Text>();
    HLanguageSelector* selector = obj->AddComponent<HLanguageSelector>();
    // This text is the mark for "nothing was written", which several cases compare with.
    LanguageText() { text->SetText("editor"); }
    void Start(ScreenWorld& a_w) {
        obj->SetActive(true);
        a_w.StepFrame();
    }
};

}  // namespace

TEST(HLanguageSelectorTest, FixedTextsComeBeforeTheStringTable) {
    ScreenWorld w;
    LanguageScope language(1);
    struct Case {
        const char* what;
        int language;
        std::vector<std::string> strings;
        std::string name;
        std::string shown;
    };
    // The language number picks the fixed text: with two entries, 1 gives "Hello" and 0 gives
    // "안녕". With one entry, 1 is past the end, so the key is looked up in the table. A key that
    // isn't found empties the text, whereas having no key leaves it alone.
    const Case cases[] = {
        {"English: the second fixed text", 1, {"안녕", "Hello"}, "BTN_OK", "Hello"},
        {"Korean: the first fixed text", 0, {"안녕", "Hello"}, "BTN_OK", "안녕"},
        {"no fixed text for the language: the table", 1, {"안녕"}, "BTN_OK", "OK"},
        {"no fixed texts: the table", 1, {}, "BTN_CANCEL", "Cancel"},
        {"the table in Korean", 0, {}, "BTN_OK", "확인"},
        {"a missing key shows the empty text", 1, {}, "NO_SUCH_KEY", ""},
        {"neither: the text stays", 1, {}, "", "editor"},
    };
    for (const Case& c : cases) {
        language.Set(c.language);
        // A new text is made for each case, as the fields have to be in place before the selector
        // starts.
        LanguageText t;
        t.selector->LanguageStrings = c.strings;
        t.selector->LanguageStringName = c.name;
        t.Start(w);
        // The test doesn't set the target, so the selector must have found the text on its own
        // object.
        EXPECT_EQ(t.selector->TargetText.Get(), t.text) << c.what;
        EXPECT_EQ(t.text->text(), c.shown) << c.what;
    }
}

TEST(HLanguageSelectorTest, FontAndSizeFollowTheLanguageWhereGiven) {
    ScreenWorld w;
    LanguageScope language(1);
    LanguageText t;
    t.text->SetFont("Editor Sans");
    t.text->SetFontSize(30);
    // The lists are indexed by language. Under 1 the entries are "" and 0, which both mean keeping
    // the text's own value, and under 0 they are a real font and size 40.
    t.selector->LanguageFont = {"Korean Sans", ""};
    t.selector->LanguageFontSize = {40, 0};
    t.Start(w);
    EXPECT_EQ(t.text->font(), "Editor Sans") << "an empty font keeps the text's";
    EXPECT_EQ(t.text->fontSize(), 30) << "0 keeps the size";

    language.Set(0);
    t.selector->UpdateLanguage();
    EXPECT_EQ(t.text->font(), "Korean Sans");
    EXPECT_EQ(t.text->fontSize(), 40);

    t.selector->SetEnabled(false);
    // With language 0 this entry would be shown by an enabled selector, so the old text proves
    // that the call was ignored.
    t.selector->LanguageStrings = {"disabled"};
    t.selector->UpdateLanguage();
    EXPECT_EQ(t.text->text(), "editor") << "a disabled selector changes nothing";
}

TEST(HLanguageSelectorTest, AnInactiveSelectorStillUpdatesAndOnEnableWhenAsked) {
    ScreenWorld w;
    LanguageScope language(1);
    LanguageText t;
    t.selector->LanguageStrings = {"하나", "one"};
    t.selector->UpdateLanguageOnEnable = true;
    t.Start(w);
    EXPECT_EQ(t.text->text(), "one");
    // An inactive object differs from the disabled component in the test above: here the selector
    // itself stays enabled, so a direct update still works.
    t.obj->SetActive(false);
    language.Set(0);
    t.selector->UpdateLanguage();
    EXPECT_EQ(t.text->text(), "하나") << "the navigation's update reaches inactive selectors";
    // No update is called after this change. Activating the object has to be enough, and the text
    // is checked without a frame step in between.
    language.Set(1);
    t.obj->SetActive(true);
    EXPECT_EQ(t.text->text(), "one") << "UpdateLanguageOnEnable";
}

TEST(HLanguageSelectorTest, TheImageWatcherSwapsPicturesForTheLanguageVariant) {
    ScreenWorld w;
    LanguageScope language(1);
    FakeSprites sprites;
    // Marks one language variant as not loadable, for the case in which the picture has to stay.
    sprites.missing.insert("Images/en/Tips/plain");
    Object* obj = MakeObject("Banner", nullptr, false);
    auto* image = obj->AddComponent<Image>();
    auto* selector = obj->AddComponent<HLanguageSelector>();
    selector->LanguageImageCheckAndChangePrefix = true;
    // The slashes at both ends are deliberate. The language folder, this path and the picture's
    // last name part "banner" are joined to "Images/en/Tips/banner" without doubled slashes.
    selector->LanguageImageRelativePath = "/Tips/";
    image->SetSprite(sprites["Common/banner"]);
    obj->SetActive(true);
    w.StepFrames(3);
    EXPECT_EQ(image->sprite(), sprites["Images/en/Tips/banner"]) << "doubled slashes collapse";

    image->SetSprite(sprites["Common/plain"]);
    w.StepFrames(3);
    EXPECT_EQ(image->sprite(), sprites["Common/plain"]) << "no variant: the picture stays";

    // A picture without a variant came just before, so this swap shows that a miss doesn't end the
    // watching. The folder "Other" plays no part, as the last name part alone is carried over.
    image->SetSprite(sprites["Other/banner"]);
    w.StepFrames(3);
    EXPECT_EQ(image->sprite(), sprites["Images/en/Tips/banner"]) << "the watcher went on waiting";
}

TEST(HLanguageSelectorTest, AnEmptyRelativePathTakesTheLanguageFolderItself) {
    ScreenWorld w;
    LanguageScope language(0);
    FakeSprites sprites;
    Object* obj = MakeObject("Banner", nullptr, false);
    auto* image = obj->AddComponent<Image>();
    // The relative path keeps its default here, so the picture name follows directly after the
    // language folder "Images/ko".
    obj->AddComponent<HLanguageSelector>()->LanguageImageCheckAndChangePrefix = true;
    image->SetSprite(sprites["Common/logo"]);
    obj->SetActive(true);
    w.StepFrames(3);
    EXPECT_EQ(image->sprite(), sprites["Images/ko/logo"]);
}

namespace {

// An action that counts its runs.
struct CountingAction : vesko::HAction {
    int runs = 0;
    void DoAction() override { ++runs; }
};

}  // namespace

TEST(ModeSelectorTest, RunsTheActionOfEachConditionThatHolds) {
    ScreenWorld w;
    LanguageScope language(1);
    // The first flag makes the Android condition hold, and the other two keep the iOS and editor
    // conditions from holding.
    w.fake().platform = {true, false, false};
    using IF = ModeSelector::IF;
    struct Case {
        IF condition;
        bool holds;
    };
    const Case cases[] = {
        {IF::IF_PLATFORM_ANDROID, true}, {IF::IF_PLATFORM_IOS, false},  {IF::IF_PLATFORM_EDITOR, false},
        {IF::IF_MODE_NORMAL, true},      {IF::IF_MODE_SP_IND, false},   {IF::IF_MODE_NOT_NORMAL, false},
        {IF::IF_MODE_NOT_SP_IND, true},  {IF::IF_LANGUAGE_KO, false},   {IF::IF_LANGUAGE_EN, true},
        {IF::IF_LANGUAGE_IND, false},    {IF::IF_LANGUAGE_VIET, false}, {IF::IF_LANGUAGE_JP, false},
    };
    // The expected results of the mode rows hold for the normal build mode alone, so a build in
    // another mode stops here at compile time instead of failing later.
    static_assert(vesko::Config::BUILD_MODE == vesko::Config::AppMode::MODE_NORMAL);
    Object* root = MakeObject("Mode", nullptr, false);
    auto* mode = root->AddComponent<ModeSelector>();
    std::vector<CountingAction*> actions;
    for (const Case& c : cases) {
        // Conditions and actions are matched by position, so both lists must grow together. A
        // separate counter per condition shows which ones ran.
        actions.push_back(MakeObject("Action", root)->AddComponent<CountingAction>());
        mode->_IF.push_back(static_cast<int>(c.condition));
        mode->_Action.emplace_back(actions.back());
    }
    // This makes 13 conditions against 12 actions. The surplus entry must not disturb the twelve
    // before it.
    mode->_IF.push_back(99);
    root->SetActive(true);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(actions[i]->runs, cases[i].holds ? 1 : 0)
            << "condition " << static_cast<int>(cases[i].condition);

    // Positions 7 and 8 are the Korean and English conditions. The second check takes the Korean
    // count from 0 to 1, while the English count stays at the 1 from activation.
    language.Set(0);
    mode->OnCheck();
    EXPECT_EQ(actions[7]->runs, 1) << "Korean now";
    EXPECT_EQ(actions[8]->runs, 1) << "English no longer";
}

TEST(ModeSelectorTest, AConditionWithoutAnActionIsSkipped) {
    ScreenWorld w;
    LogCapture log;
    Object* root = MakeObject("Mode", nullptr, false);
    auto* mode = root->AddComponent<ModeSelector>();
    auto* last = MakeObject("Action", root)->AddComponent<CountingAction>();
    using IF = ModeSelector::IF;
    // All three conditions hold in the normal build, so a missing run can't be put down to a
    // condition that failed.
    mode->_IF = {static_cast<int>(IF::IF_MODE_NORMAL), static_cast<int>(IF::IF_MODE_NOT_SP_IND),
                 static_cast<int>(IF::IF_MODE_NORMAL)};
    mode->_Action = {Ref<vesko::HAction>(), Ref<vesko::HAction>(last)};
    root->SetActive(true);
    EXPECT_EQ(last->runs, 1) << "the second runs; the first has no action, the third no entry";
    // Each check meets the same gaps again, yet the message appears once in total.
    mode->OnCheck();
    EXPECT_EQ(log.Count("no action for condition"), 1);
}

TEST(UsBannerSelectorTest, PicksThePictureByLanguageAtStartAndOnResume) {
    ScreenWorld w;
    LanguageScope language(0);
    FakeSprites sprites;
    Object* obj = MakeObject("Banner", nullptr, false);
    auto* image = obj->AddComponent<Image>();
    auto* pictures = obj->AddComponent<HSpriteSelector>();
    // The picture order is the reverse of the language numbers: Korean, 0, takes picture 1 and
    // English, 1, takes picture 0. The expected indexes below follow from this.
    pictures->SourceSprites = {{"Images/banner_en"}, {"Images/banner_ko"}};
    obj->AddComponent<UsBannerSelector>()->SprSel.Reset(pictures);
    obj->SetActive(true);
    w.StepFrame();
    EXPECT_EQ(pictures->SelectorIndex, 1);
    EXPECT_EQ(image->sprite(), sprites["Images/banner_ko"]);

    language.Set(1);
    w.StepFrame();
    EXPECT_EQ(pictures->SelectorIndex, 1) << "nothing before the resume";
    // Going into the pause must not pick anew. The choice is made when the pause ends, and it
    // shows at once, without a frame step.
    w.de.te().engine().SendApplicationPause(true);
    EXPECT_EQ(pictures->SelectorIndex, 1);
    w.de.te().engine().SendApplicationPause(false);
    EXPECT_EQ(pictures->SelectorIndex, 0);
    EXPECT_EQ(image->sprite(), sprites["Images/banner_en"]);
}
