/*
 * Runs the small form and display widgets one by one against a simulated screen. Each test creates
 * its ScreenWorld first, since the objects, the typed input and the stepped time all belong to it.
 * Widgets that read their settings on waking are built on an inactive object, filled in and then
 * activated. From there the tests type text, call the widget or step time, and read the result
 * from the engine component behind it, such as the field's focus or the label's colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/widgets/Gauge.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HInputFieldExt.h"
#include "framework/ui/widgets/HRendererSort.h"
#include "framework/ui/widgets/InlineMessage.h"
#include "framework/ui/widgets/LoadingText.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::Gauge;
using vesko::HColorSelector;
using vesko::HInputFieldExt;
using vesko::HRendererSort;
using vesko::InlineMessage;
using vesko::LoadingText;

namespace {

using Lines = std::vector<std::string>;

// Two fields of a form on one canvas; the first carries the extension, which moves on to the second when
// asked. The listeners go before the lists they write to.
struct Form {
    // Members are initialised in declaration order, so the canvas has to stay above the two
    // fields: their initialisers call Field(), which uses it.
    Canvas* canvas = MakeCanvas("Canvas");
    InputField* first = Field("First", 200);
    InputField* second = Field("Second", -200);
    HInputFieldExt* ext = nullptr;
    Lines submits;
    Form(bool a_bMoveNext) {
        Object& o = first->object();
        // The object sleeps while the extension is added, so the extension wakes with its flag,
        // its next field and its listener already set. The tests read the line type that follows
        // from the flag right after construction.
        o.SetActive(false);
        ext = o.AddComponent<HInputFieldExt>();
        ext->MoveNextInputField = a_bMoveNext;
        ext->NextInputField.Reset(second);
        ext->onSubmit.AddListener([this](std::string a_s) { submits.push_back(a_s); });
        o.SetActive(true);
    }
    ~Form() {
        // The listener captures this and writes to submits, so it is removed before the form goes.
        // That needs the test to set extRef after construction; where Get() gives null, the
        // removal is skipped.
        if (HInputFieldExt* e = extRef.Get()) e->onSubmit.RemoveAllListeners();
    }
    InputField* Field(const char* a_szName, float a_fY) {
        Image* box = MakeImage(&canvas->object(), a_szName, {0, a_fY}, {600, 100});
        return box->object().AddComponent<InputField>();
    }
    Ref<HInputFieldExt> extRef;
};

}  // namespace

TEST(HInputFieldExtTest, EnterSubmitsWithoutALineFeedAndMovesTheFocusOnceAfterAQuarterSecond) {
    ScreenWorld w;
    Form f(true);
    f.extRef.Reset(f.ext);
    EXPECT_EQ(f.first->lineType(), InputField::LineType::MultiLineNewline)
        << "so Enter reaches the validator";
    f.first->ActivateInputField();
    // The line feed ends the edit, so "rest" never gets into the field and the text stays "Kim".
    w.ui.Type("Kim\nrest");
    EXPECT_EQ(f.first->text(), "Kim") << "no line feed, and the edit ended";
    EXPECT_FALSE(f.first->isFocused());
    EXPECT_EQ(f.submits, Lines{"Kim"});
    EXPECT_FALSE(f.second->isFocused());

    // Calling the validator directly stands in for a second key press during the wait: it submits
    // again but must not queue a second move.
    f.ext->OnCheckForEnter("Kim", 3, U'\t');
    EXPECT_EQ(f.submits, (Lines{"Kim", "Kim"})) << "a second submit while the move is pending";
    // 0.2 s is short of the quarter second and the next 0.1 s passes it, so the focus has to
    // change between the two checks.
    w.de.te().StepSeconds(0.2);
    EXPECT_FALSE(f.second->isFocused());
    w.de.te().StepSeconds(0.1);
    EXPECT_TRUE(f.second->isFocused());
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &f.second->object());
    EXPECT_FALSE(f.ext->m_bOnNextInputField);
    // Taking the focus away again makes a second queued move visible: it would refocus the field
    // within the next half second.
    f.second->DeactivateInputField();
    w.de.te().StepSeconds(0.5);
    EXPECT_FALSE(f.second->isFocused()) << "one move for the two submits";
}

TEST(HInputFieldExtTest, WithoutMovingEveryTabOrLineFeedIsDroppedAndSubmits) {
    ScreenWorld w;
    Form f(false);
    f.extRef.Reset(f.ext);
    EXPECT_EQ(f.first->lineType(), InputField::LineType::SingleLine);
    EXPECT_EQ(f.ext->OnCheckForEnter("ab", 2, U'c'), U'c');
    // The field is still empty, so these two calls submit "" and not the "ab" passed in: what is
    // submitted is the field's own text.
    EXPECT_EQ(f.ext->OnCheckForEnter("ab", 2, U'\t'), U'\0');
    EXPECT_EQ(f.ext->OnCheckForEnter("ab", 2, U'\n'), U'\0');
    EXPECT_EQ(f.submits.size(), 2u);
    // Without a move the field is single-line, so the test switches it to let a typed line feed
    // get as far as the validator.
    f.first->SetLineType(InputField::LineType::MultiLineNewline);
    f.first->ActivateInputField();
    // The tab submits "a" and the line feed submits "ab". Both characters are dropped and typing
    // goes on, which leaves "abc".
    w.ui.Type("a\tb\nc");
    EXPECT_EQ(f.first->text(), "abc");
    EXPECT_EQ(f.submits, (Lines{"", "", "a", "ab"}));
    EXPECT_TRUE(f.first->isFocused()) << "the focus stays";
    w.de.te().StepSeconds(0.5);
    EXPECT_FALSE(f.second->isFocused());
}

TEST(HInputFieldExtTest, TheValidatorComesAndGoesWithTheComponent) {
    ScreenWorld w;
    Form f(false);
    f.extRef.Reset(f.ext);
    EXPECT_EQ(f.first->validatorCount(), 1u);
    // Disabling must take the validator away and enabling must add exactly one again; a leftover
    // would show as a count of 2.
    f.ext->SetEnabled(false);
    EXPECT_EQ(f.first->validatorCount(), 0u);
    f.ext->SetEnabled(true);
    EXPECT_EQ(f.first->validatorCount(), 1u);
}

TEST(HInputFieldExtTest, ADeactivationDuringTheWaitLetsALaterEnterMoveAgain) {
    ScreenWorld w;
    Form f(true);
    f.extRef.Reset(f.ext);
    f.first->ActivateInputField();
    w.ui.Type("\n");
    // The object goes inactive inside the quarter second, so the first move never finishes. The
    // Enter after reactivation still has to start a wait of its own.
    f.first->object().SetActive(false);
    w.de.te().StepSeconds(0.5);
    EXPECT_FALSE(f.second->isFocused()) << "the move ended with the object";
    f.first->object().SetActive(true);
    f.first->ActivateInputField();
    w.ui.Type("\n");
    w.de.te().StepSeconds(0.3);
    EXPECT_TRUE(f.second->isFocused());
}

namespace {

// A message marker with a label below it and, optionally, a colour selector of three colours on the label.
struct Message {
    // Inactive until the constructor has added the label and the selector. Activating it at the
    // end wakes the message, which hides the root again at once.
    Object* root = MakeObject("Msg", nullptr, false);
    InlineMessage* message = root->AddComponent<InlineMessage>();
    Object* labelObj = MakeObject("Label", root);
    Text* label = labelObj->AddComponent<Text>();
    HColorSelector* colours = nullptr;
    explicit Message(bool a_bSelector) {
        // A grey that is none of the selector's colours, so a label left alone can be told from a
        // recoloured one.
        label->SetColor(Color{0.5f, 0.5f, 0.5f, 1});
        if (a_bSelector) {
            colours = labelObj->AddComponent<HColorSelector>();
            colours->SourceColors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
        }
        root->SetActive(true);
    }
};

}  // namespace

TEST(InlineMessageTest, HiddenUntilShownInTheColourOfTheIndex) {
    ScreenWorld w;
    Message m(true);
    EXPECT_FALSE(m.root->activeSelf()) << "it hides itself when created";
    m.message->Show("Required");
    EXPECT_TRUE(m.root->activeSelf());
    EXPECT_EQ(m.label->text(), "Required");
    EXPECT_EQ(m.label->color(), (Color{1, 0, 0, 1}));
    // Index 2 is the third source colour, blue. Index 5 below lies past the three colours, so the
    // text changes and the blue stays.
    m.message->Show("Fine", 2);
    EXPECT_EQ(m.label->color(), (Color{0, 0, 1, 1}));
    m.message->Show("Odd", 5);
    EXPECT_EQ(m.label->text(), "Odd");
    EXPECT_EQ(m.label->color(), (Color{0, 0, 1, 1})) << "the selector ignores the index";
    m.message->Hide();
    EXPECT_FALSE(m.root->activeSelf());
}

TEST(InlineMessageTest, HexadecimalColoursAndTextThatIsNoColour) {
    ScreenWorld w;
    LogCapture log;
    Message m(false);
    m.message->Show("Saved", "#00FF00");
    EXPECT_EQ(m.label->color(), (Color{0, 1, 0, 1}));
    // The leading # may be missing, and eight digits carry alpha last: 80 is 128, so alpha becomes
    // 128/255.
    m.message->Show("Also", "0000FF80");
    EXPECT_NEAR(m.label->color().a, 128 / 255.f, 1e-6);
    m.message->Hide();
    // Text that does not parse as a colour costs only the colour: the message is shown, the blue
    // from the call before stays and the log gets an entry.
    m.message->Show("Still shown", "not a colour");
    EXPECT_TRUE(m.root->activeSelf());
    EXPECT_EQ(m.label->text(), "Still shown");
    EXPECT_NEAR(m.label->color().b, 1, 1e-6) << "the label keeps its colour";
    EXPECT_TRUE(log.Contains("is no colour"));

    // With no selector on the label an index has nothing to pick from, so the grey stays.
    Message plain(false);
    plain.message->Show("No selector", 1);
    EXPECT_EQ(plain.label->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(LoadingTextTest, CyclesThroughTheDotsOneStepAQuarterSecond) {
    ScreenWorld w(20);
    Object* obj = MakeObject("Loading", nullptr, false);
    Text* text = obj->AddComponent<Text>();
    text->SetText("editor");
    obj->AddComponent<LoadingText>()->m_textLoading.Reset(text);
    obj->SetActive(true);
    Lines seen;
    // The 25 frames cover five steps: three growing rows of dots, the bare word, and the first dot
    // again. The text set beforehand stays until the first step.
    for (int frame = 0; frame < 25; ++frame) {
        w.StepFrame();
        // Records changes only, so the list does not depend on how many frames a step lasts.
        if (seen.empty() || seen.back() != text->text()) seen.push_back(text->text());
    }
    EXPECT_EQ(seen, (Lines{"editor", "Loading.", "Loading..", "Loading...", "Loading", "Loading."}));
}

TEST(GaugeTest, FillAmountIsTheImagesAndTheMaximumIsOne) {
    ScreenWorld w;
    Object* obj = MakeObject("Gauge");
    Image* fill = obj->AddComponent<Image>();
    fill->SetType(Image::Type::Filled);
    auto* gauge = obj->AddComponent<Gauge>();
    EXPECT_EQ(gauge->fillAmount(), 0.f) << "without an image";
    // With no image set this call just has to pass without harm; its 0.7 is not looked at later.
    gauge->SetFillAmount(0.7f);
    gauge->_FillImage.Reset(fill);
    gauge->SetFillAmount(0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(gauge->fillAmount(), 0.5f);
    EXPECT_EQ(gauge->fillMax(), 1.f);
}

TEST(HRendererSortTest, SortsTheRendererWhenItStartsWithALayerAndAnOrder) {
    ScreenWorld w;
    UiSystem::Current()->AddSortingLayer("Marker");
    struct Case {
        const char* layer;
        int order;
        bool renderer;
        const char* expectedLayer;
        int expectedOrder;
    };
    // Layer and order are applied together or not at all: an order of -1 or an empty layer name
    // leaves the renderer at Default and 3. The last case has no renderer and checks just that
    // starting the widget copes with that.
    for (const Case& c : {Case{"Marker", 7, true, "Marker", 7}, Case{"Marker", -1, true, "Default", 3},
                          Case{"", 7, true, "Default", 3}, Case{"Marker", 7, false, "", 0}}) {
        Object* obj = MakeObject("Pin", nullptr, false);
        SpriteRenderer* renderer = c.renderer ? obj->AddComponent<SpriteRenderer>() : nullptr;
        if (renderer) renderer->SetSortingOrder(3);
        auto* sort = obj->AddComponent<HRendererSort>();
        sort->LayuerName = c.layer;
        sort->SortOrder = c.order;
        obj->SetActive(true);
        // The sorting is done when the component starts, so a frame has to pass after the
        // activation.
        w.StepFrame();
        if (!renderer) continue;
        EXPECT_EQ(renderer->sortingLayerName(), c.expectedLayer) << c.layer << " " << c.order;
        EXPECT_EQ(renderer->sortingOrder(), c.expectedOrder) << c.layer << " " << c.order;
    }
}
