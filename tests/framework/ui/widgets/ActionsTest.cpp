/*
 * Checks components that change other objects from lists of numbered actions. In the HAction
 * family, entry i of the action list works on target i and reads its value at position i of the
 * matching value list; DoAction runs all the entries. HIfAction differs: a condition picks one
 * entry, which is then applied to every target. Most effects are checked straight after the call,
 * while image loads and the watch on a button need stepped frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/ui/widgets/HAction.h"
#include "framework/ui/widgets/HActionSetImage.h"
#include "framework/ui/widgets/HIfAction.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/PngCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::HActionEnable;
using vesko::HActionSetImage;
using vesko::HActionSetLanguageSelector;
using vesko::HActionSetText;
using vesko::HIfAction;

namespace {

// The action lists hold plain ints, so enumerators are converted here and a test can also put in a
// bare number.
template <class E>
int N(E a_value) {
    return static_cast<int>(a_value);
}

// An object with a button.
Button* MakeButton(const std::string& a_name, Object* a_parent = nullptr) {
    return MakeObject(a_name, a_parent)->AddComponent<Button>();
}

}  // namespace

TEST(HActionEnableTest, EntryIGoesToTargetI) {
    ScreenWorld w;
    Button* a = MakeButton("A");
    Button* b = MakeButton("B");
    auto* action = MakeObject("Action")->AddComponent<HActionEnable>();
    using A = HActionEnable::Action;
    // Entry 0 switches off A's object and entry 1 only B's button, so a mix-up of positions would
    // show in one of the four checks.
    action->_Action = {N(A::ACTION_DISABLE), N(A::ACTION_UNINTERACTABLE)};
    action->Target = Refs<Object>({&a->object(), &b->object()});
    action->DoAction();
    EXPECT_FALSE(a->object().activeSelf());
    EXPECT_TRUE(a->interactable()) << "A's own selectable is untouched";
    EXPECT_TRUE(b->object().activeSelf());
    EXPECT_FALSE(b->interactable());

    // The third entry has no target at its position; the first two must still be carried out.
    action->_Action = {N(A::ACTION_ENABLE), N(A::ACTION_INTERACTABLE), 7};
    action->DoAction();
    EXPECT_TRUE(a->object().activeSelf());
    EXPECT_TRUE(b->interactable());
}

TEST(HActionEnableTest, TargetsWithoutSelectableAndShortListsAreSkipped) {
    ScreenWorld w;
    LogCapture log;
    Object* plain = MakeObject("Plain");
    Button* later = MakeButton("Later");
    // The action's object was never active, so the selectables come at the first run.
    auto* action = MakeObject("Action", nullptr, false)->AddComponent<HActionEnable>();
    using A = HActionEnable::Action;
    // Three cases in one list: entry 0 has a target without a selectable, entry 1 is complete and
    // entry 2 lies beyond the two targets. Were entry 2 applied to some other target, that object
    // would turn inactive.
    action->_Action = {N(A::ACTION_UNINTERACTABLE), N(A::ACTION_UNINTERACTABLE), N(A::ACTION_DISABLE)};
    action->Target = Refs<Object>({plain, &later->object()});
    action->DoAction();
    // The second run is there for the log check: the missing entry is met twice but reported once.
    action->DoAction();
    EXPECT_TRUE(plain->activeSelf()) << "entry 2 has no target";
    EXPECT_FALSE(later->interactable());
    EXPECT_EQ(log.Count("has no entry 2"), 1) << "logged once";
}

TEST(HActionSetTextTest, SetsTextSpacingAndSize) {
    ScreenWorld w;
    Text* t0 = MakeObject("T0")->AddComponent<Text>();
    Text* t1 = MakeObject("T1")->AddComponent<Text>();
    Text* t2 = MakeObject("T2")->AddComponent<Text>();
    auto* action = MakeObject("Action")->AddComponent<HActionSetText>();
    using A = HActionSetText::Action;
    action->_Action = {N(A::ACTION_SET_TEXT), N(A::ACTION_SET_TEXT_LINE_SPACING), N(A::ACTION_SET_TEXT_SIZE)};
    action->Target = Refs<Text>({t0, t1, t2});
    // The value lists are read at the entry's own position, so entry 1 takes LineSpacing[1] = 1.5
    // and entry 2 takes FontSize[2] = 33. The zeros before them are fillers, and a list may end
    // after the last position that is needed.
    action->Text = {"hello"};
    action->LineSpacing = {0, 1.5f};
    action->FontSize = {0, 0, 33};
    action->DoAction();
    EXPECT_EQ(t0->text(), "hello");
    EXPECT_FLOAT_EQ(t1->lineSpacing(), 1.5f);
    EXPECT_EQ(t1->text(), "") << "a spacing entry reads no text";
    EXPECT_EQ(t2->fontSize(), 33);
}

TEST(HActionSetLanguageSelectorTest, GivesTheKeyAndShowsItsText) {
    ScreenWorld w;
    // The expected "Cancel" is the text of BTN_CANCEL in this language, so the scope has to cover
    // the whole test.
    LanguageScope language(1);
    Object* label = MakeObject("Label");
    Text* text = label->AddComponent<Text>();
    auto* selector = label->AddComponent<vesko::HLanguageSelector>();
    w.StepFrame();
    auto* action = MakeObject("Action")->AddComponent<HActionSetLanguageSelector>();
    action->_Action = {N(HActionSetLanguageSelector::Action::ACTION_SET_LANGUAGE_STRING_NAME)};
    action->Target = Refs<vesko::HLanguageSelector>({selector});
    action->LanguageStringName = {"BTN_CANCEL"};
    // No frame is stepped before the checks, so both the key and the shown text must change within
    // the call.
    action->DoAction();
    EXPECT_EQ(selector->LanguageStringName, "BTN_CANCEL");
    EXPECT_EQ(text->text(), "Cancel");
}

namespace {

// Two PNG files of different sizes in a folder of their own.
struct TwoPictures {
    // Declared first because the initialisers of the two paths below already write into it.
    vesko::test::TempDir dir;
    std::filesystem::path small = Write("small.png", 3, 2);
    std::filesystem::path large = Write("large.png", 7, 5);
    std::filesystem::path Write(const char* a_szName, int a_nWidth, int a_nHeight) const {
        // No pixel is set: the tests tell the pictures apart by their widths alone, 3 and 7.
        auto texture = Texture2D::Create(a_nWidth, a_nHeight, TextureFormat::RGBA32);
        texture->Apply();
        const auto bytes = PngCodec::Encode(*texture);
        return dir.Write(a_szName, std::string(bytes.begin(), bytes.end()));
    }
};

// Gives 0 for an image without a sprite, which neither picture's width can be.
int WidthOf(const Image* a_image) { return a_image->sprite() ? a_image->sprite()->width : 0; }

}  // namespace

TEST(HActionSetImageTest, LoadsEachEntrysAddressForItsImageAndSetsSpritesAtOnce) {
    ScreenWorld w;
    FakeSprites sprites;
    TwoPictures files;
    Image* first = MakeObject("First")->AddComponent<Image>();
    Image* second = MakeObject("Second")->AddComponent<Image>();
    Image* packaged = MakeObject("Packaged")->AddComponent<Image>();
    auto* action = MakeObject("Action")->AddComponent<HActionSetImage>();
    using A = HActionSetImage::Action;
    action->_Action = {N(A::ACTION_LOAD_IMAGE), N(A::ACTION_LOAD_IMAGE), N(A::ACTION_SET_IMAGE)};
    action->Target = Refs<Image>({first, second, packaged});
    // Only entry 2 reads a sprite name, so the first two places are empty; the addresses in the
    // next list serve entries 0 and 1.
    action->Source = {{}, {}, {"Images/star"}};
    // The larger file goes to the first image, so results handed to the wrong image would show as
    // widths 3 and 7 in place of 7 and 3.
    action->SourceUrl = {files.large.string(), files.small.string()};
    action->DoAction();
    EXPECT_EQ(packaged->sprite(), sprites["Images/star"]) << "at once";
    // Loads end in later frames, so both images are still empty right after the call.
    EXPECT_EQ(first->sprite(), nullptr);
    EXPECT_EQ(second->sprite(), nullptr);

    ASSERT_TRUE(w.de.StepUntil([&] { return first->sprite() && second->sprite(); }));
    EXPECT_EQ(WidthOf(first), 7);
    EXPECT_EQ(WidthOf(second), 3);
}

TEST(HActionSetImageTest, AFailedLoadClearsThePictureAndAGoneImageIsLeftAlone) {
    ScreenWorld w;
    FakeSprites sprites;
    LogCapture log;
    TwoPictures files;
    Image* missing = MakeObject("Missing")->AddComponent<Image>();
    // Starts with a sprite, as otherwise a failed load that clears the image could not be told
    // from one that does nothing.
    missing->SetSprite(sprites["Images/old"]);
    Image* gone = MakeObject("Gone")->AddComponent<Image>();
    // Its picture arriving shows that the destroyed image before it in the list does not stop the
    // later entry.
    Image* witness = MakeObject("Witness")->AddComponent<Image>();
    auto* action = MakeObject("Action")->AddComponent<HActionSetImage>();
    using A = HActionSetImage::Action;
    action->_Action = {N(A::ACTION_LOAD_IMAGE), N(A::ACTION_LOAD_IMAGE), N(A::ACTION_LOAD_IMAGE)};
    action->Target = Refs<Image>({missing, gone, witness});
    action->SourceUrl = {(files.dir / "nothing.png").string(), files.small.string(), files.large.string()};
    action->DoAction();
    // Destroyed with its load already started, so the result comes in for an image that is gone.
    Object::Destroy(&gone->object());
    ASSERT_TRUE(w.de.StepUntil([&] { return witness->sprite() != nullptr; }));
    // Awaited separately, since the loads may end in any order.
    ASSERT_TRUE(w.de.StepUntil([&] { return missing->sprite() == nullptr; }));
}

TEST(HIfActionTest, EnableAndDisableConditionsApplyToEveryTarget) {
    ScreenWorld w;
    Object* x = MakeObject("X", nullptr, false);
    Object* y = MakeObject("Y", nullptr, false);
    // Kept inactive while the lists are filled, so that the first activation already finds its
    // conditions.
    Object* owner = MakeObject("Owner", nullptr, false);
    auto* ifAction = owner->AddComponent<HIfAction>();
    using IF = HIfAction::IF;
    using A = HIfAction::Action;
    // Condition i runs action i on both targets: turning on enables X and Y, turning off disables
    // them.
    ifAction->_IF = {N(IF::IF_ENABLE), N(IF::IF_DISABLE)};
    ifAction->_Action = {N(A::ACTION_ENABLE), N(A::ACTION_DISABLE)};
    ifAction->Target = Refs<Object>({x, y});

    owner->SetActive(true);
    EXPECT_TRUE(x->activeSelf());
    EXPECT_TRUE(y->activeSelf());
    owner->SetActive(false);
    EXPECT_FALSE(x->activeSelf());
    EXPECT_FALSE(y->activeSelf());
    owner->SetActive(true);
    EXPECT_TRUE(x->activeSelf()) << "every activation";
    ifAction->SetEnabled(false);
    EXPECT_FALSE(y->activeSelf()) << "disabling the component counts too";
    ifAction->SetEnabled(true);
    // Enabled again first, so that the destruction itself causes a disable. It takes effect in the
    // stepped frame.
    Object::Destroy(owner);
    w.StepFrame();
    EXPECT_FALSE(x->activeSelf()) << "before it is destroyed";

    x->SetActive(true);
    auto* direct = MakeObject("Direct")->AddComponent<HIfAction>();
    direct->_Action = {N(A::ACTION_DISABLE), N(A::ACTION_DISABLE), N(A::ACTION_DISABLE)};
    direct->Target = Refs<Object>({x});
    // With three actions, 0 to 2 are valid: 5 and -1 lie well outside and 3 is the first index
    // past the end.
    direct->DoAction(5);
    direct->DoAction(-1);
    direct->DoAction(3);
    EXPECT_TRUE(x->activeSelf()) << "indexes outside the actions do nothing";
    // There is only one target but index 2 still works, so the limit is the number of actions and
    // not of targets.
    direct->DoAction(2);
    EXPECT_FALSE(x->activeSelf());
}

TEST(HIfActionTest, TheOwnButtonTurningUninteractableDisablesTheTargetsUntilTheFirstDeactivation) {
    ScreenWorld w;
    Object* x = MakeObject("X");
    Button* other = MakeButton("Other");
    Object* owner = MakeObject("Owner", nullptr, false);
    Button* own = owner->AddComponent<Button>();
    auto* ifAction = owner->AddComponent<HIfAction>();
    using IF = HIfAction::IF;
    using A = HIfAction::Action;
    // Turning uninteractable disables both targets; turning interactable makes their selectables
    // uninteractable. The two effects differ, so the checks can tell which condition ran.
    ifAction->_IF = {N(IF::IF_UNINTERACTABLE), N(IF::IF_INTERACTABLE)};
    ifAction->_Action = {N(A::ACTION_DISABLE), N(A::ACTION_UNINTERACTABLE)};
    ifAction->Target = Refs<Object>({x, &other->object()});
    owner->SetActive(true);
    ASSERT_TRUE(ifAction->IsWatching());
    EXPECT_TRUE(x->activeSelf());

    own->SetInteractable(false);
    // The change is noticed by the running watch and not within SetInteractable, so a frame has to
    // pass.
    w.StepFrame();
    EXPECT_FALSE(x->activeSelf()) << "within a frame";
    EXPECT_FALSE(other->object().activeSelf());

    // X is switched on by hand so that a wrong run of the first condition would show. Other stays
    // inactive, and its button is changed all the same.
    x->SetActive(true);
    own->SetInteractable(true);
    w.StepFrame();
    EXPECT_TRUE(x->activeSelf()) << "becoming interactable runs only the interactable condition";
    EXPECT_FALSE(other->interactable());

    owner->SetActive(false);
    owner->SetActive(true);
    EXPECT_FALSE(ifAction->IsWatching()) << "the watch ended at the deactivation";
    own->SetInteractable(false);
    // X is still active from before, so a watch that had started again would disable it within
    // these frames.
    w.StepFrames(2);
    EXPECT_TRUE(x->activeSelf());
}

// The object does have a button, but without a condition on interactability it is neither watched
// nor even looked up, so the reference stays null.
TEST(HIfActionTest, NoInteractableConditionNoWatch) {
    ScreenWorld w;
    Object* owner = MakeObject("Owner", nullptr, false);
    owner->AddComponent<Button>();
    auto* ifAction = owner->AddComponent<HIfAction>();
    ifAction->_IF = {N(HIfAction::IF::IF_ENABLE)};
    owner->SetActive(true);
    EXPECT_FALSE(ifAction->IsWatching());
    EXPECT_EQ(ifAction->_SelectableThis.Get(), nullptr);
}
