/*
 * Tests the two alert popups and the stock calls that open them. A test pushes an alert with a
 * message, labels and options, opens it, and then reads the shown parts or presses a button while
 * a recorder notes each result code and the message in the bag. Row buttons, stacked buttons, the
 * close button and the back key answer through the same callback, so the order of closing and
 * calling back matters, above all when a callback opens another alert. The remaining tests cover
 * refused input, the replaced OK label, the keys in the bag, icons and line spacing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/Input.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/TopPopupWorld.h"
#include "tests/support/framework/WidgetScene.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::PopupAlert;
using vesko::PopupAlert2;

namespace {

using Code = PopupAlert::ResultCode;
using Code2 = PopupAlert2::ResultCode;

// A navigation with a screen and the packaged alert templates, in Korean (so that "BTN_OK" reads "확인").
struct AlertWorld : TopPopupWorld {
    // Members are initialised before the constructor body runs, so the language is in place before
    // the first screen is pushed.
    LanguageScope language{0};
    AlertWorld() {
        nav->_PopupAlert.path = "Popup/PopupAlert";
        nav->_PopupAlert2.path = "Popup/PopupAlert2";
        // Gives the alerts a screen to lie on. The back key tests count on exactly this one view
        // to show that a key press does not reach past the popup.
        nav->PushView(View("Main"));
        Settle();
    }
};

// Records the answers of either alert.
struct Answers {
    std::vector<int> codes;
    std::vector<std::string> messages;  // the bag's "Message" as the callback saw it
    PopupAlert::Callback One() {
        // The callback keeps a pointer to this recorder, so the recorder must stay where it is and
        // outlive the alerts that may still answer.
        return [this](Code a_code, const HParams& a_bag) { Note(static_cast<int>(a_code), a_bag); };
    }
    PopupAlert2::Callback Two() {
        return [this](Code2 a_code, const HParams& a_bag) { Note(static_cast<int>(a_code), a_bag); };
    }
    // Codes are stored as integers so that one recorder serves both alerts, whose result codes are
    // separate types.
    void Note(int a_nCode, const HParams& a_bag) {
        codes.push_back(a_nCode);
        // A bag without a message is noted as an empty string, which keeps both lists the same
        // length.
        messages.push_back(a_bag.GetString("Message").value_or(""));
    }
};

}  // namespace

// Empty strings switch parts off: no title hides the title area, no negative text hides Cancel.
// The scroll flag swaps the plain text for the one inside the scroll area. Each case gets a fresh
// world, so nothing shown by an earlier alert can leak into the next.
TEST(PopupAlertTest, LaysTheTemplateOutFromTheBag) {
    struct Case {
        const char* what;
        std::string title;
        std::string neg;
        bool scroll;
        TextAnchor alignment;
    };
    const Case cases[] = {
        {"title, two buttons", "Title", "No", false, TextAnchor::MiddleCenter},
        {"no title: no title area", "", "No", false, TextAnchor::UpperLeft},
        {"no Cancel: a single OK", "Title", "", false, TextAnchor::MiddleCenter},
        {"scroll variant", "", "", true, TextAnchor::LowerRight},
    };
    for (const Case& c : cases) {
        AlertWorld w;
        ASSERT_TRUE(
            w.nav->PushPopupAlert("Message text", {}, c.title, "Yes", c.neg, 1.0f, c.scroll, c.alignment));
        w.Open();
        EXPECT_EQ(w.Shown("TitleArea"), !c.title.empty()) << c.what;
        EXPECT_EQ(w.TextAt("TitleArea/TextTitle"), c.title) << c.what;
        EXPECT_EQ(w.Shown("ButtonsH/BtnCancel"), !c.neg.empty()) << c.what;
        EXPECT_TRUE(w.Shown("ButtonsH/BtnOK")) << c.what;
        EXPECT_EQ(w.TextAt("ButtonsH/BtnOK"), "Yes") << c.what;
        EXPECT_TRUE(w.Shown("ButtonsH")) << c.what;
        EXPECT_FALSE(w.Shown("ButtonsV")) << c.what;
        EXPECT_FALSE(w.Shown("BtnClose")) << c.what;
        EXPECT_EQ(w.Shown("ScrollRect"), c.scroll) << c.what;
        EXPECT_EQ(w.Shown("TextMessage"), !c.scroll) << c.what;
        EXPECT_EQ(w.TextAt(c.scroll ? "ScrollRect/Content/TextScrollMessage" : "TextMessage"), "Message text")
            << c.what;
        EXPECT_EQ(w.At("TextMessage")->GetComponent<Text>()->alignment(), c.alignment)
            << c.what << ": the plain message takes the alignment, also in the scroll variant";
        // A content size fitter makes its object as large as its content, which would work against
        // a message that is meant to scroll in a fixed area; it is therefore enabled only for the
        // plain variant.
        auto* fitter = w.Top()->object().Find("Canvas/Body/Layout")->GetComponent<ContentSizeFitter>();
        EXPECT_EQ(fitter->enabled(), !c.scroll) << c.what;
        EXPECT_EQ(w.Top()->GetComponent<PopupAlert>()->m_scrollRect.Get() != nullptr, true) << c.what;
    }
}

// The button is triggered twice without a frame in between, the way a quick double click can
// arrive before the popup is gone. The single recorded code shows that the first answer shuts the
// alert to further ones.
TEST(PopupAlertTest, EachButtonAnswersItsCodeOnceWithTheOpenersBagAndCloses) {
    struct Case {
        const char* button;
        Code code;
    };
    for (const Case& c : {Case{"ButtonsH/BtnOK", Code::OK}, Case{"ButtonsH/BtnCancel", Code::Cancel}}) {
        AlertWorld w;
        Answers a;
        w.nav->PushPopupAlert("Delete the record?", a.One(), "", "OK", "Cancel");
        w.Open();
        HPopup* popup = w.Top();
        Button* button = w.ButtonAt(c.button);
        ASSERT_TRUE(button);
        button->Press();
        // Fires the click event directly, so the second trigger does not depend on what Press does
        // with a button of a closed popup.
        button->GetComponent<Button>()->onClick().Invoke();
        EXPECT_EQ(a.codes, std::vector<int>{static_cast<int>(c.code)}) << c.button;
        EXPECT_EQ(a.messages, std::vector<std::string>{"Delete the record?"}) << c.button;
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << c.button;
        // Works on the raw pointer because no frame has been stepped since the answer: the popup
        // is marked as destroyed at once, while the object itself goes away later.
        EXPECT_TRUE(popup->IsDestroyed()) << c.button;
    }
}

// Three alerts get the same key. The plain one answers Close, the one that prevents closing
// swallows the key and stays, and the second alert type answers with the Close of its own result
// codes.
TEST(PopupAlertTest, TheBackKeyAnswersCloseUnlessPrevented) {
    {
        AlertWorld w;
        Answers a;
        w.nav->PushPopupAlert("Back?", a.One());
        w.Open();
        EXPECT_FALSE(w.Shown("BtnClose"));
        w.Back();
        EXPECT_EQ(a.codes, std::vector<int>{static_cast<int>(Code::Close)})
            << "also with the close button hidden";
        EXPECT_EQ(w.nav->GetPopupCount(), 0);
        EXPECT_EQ(w.nav->GetViewCount(), 1) << "the screen below stays";
    }
    {
        AlertWorld w;
        Answers a;
        w.nav->PushPopupAlertPreventClose("Stay", a.One());
        w.Open();
        EXPECT_TRUE(w.Top()->Params.GetBool("PreventClose"));
        w.Back();
        EXPECT_TRUE(a.codes.empty()) << "nothing is sent";
        EXPECT_EQ(w.nav->GetPopupCount(), 1);
        EXPECT_EQ(w.nav->GetViewCount(), 1);
        // Only the back key is blocked; a button still answers and is the way out of such an
        // alert.
        w.Press("ButtonsH/BtnOK");
        EXPECT_EQ(a.codes, std::vector<int>{static_cast<int>(Code::OK)});
    }
    {
        AlertWorld w;
        Answers a;
        w.nav->PushPopupAlert2("Back?", a.Two());
        w.Open();
        w.Back();
        EXPECT_EQ(a.codes, std::vector<int>{static_cast<int>(Code2::Close)});
    }
}

// The callback pushes while the first alert is still being answered. If closing removed whatever
// is on top after the callback, the new alert would vanish and the old one would stay; the test
// pins down that the first one goes.
TEST(PopupAlertTest, ACallbackThatOpensASecondAlertLeavesItOpen) {
    AlertWorld w;
    Answers second;
    w.nav->PushPopupAlert("First",
                          [&](Code, const HParams&) { w.nav->PushPopupAlert("Second", second.One()); });
    w.Open();
    // Taken before the press, because afterwards Top gives the second alert. The reference is
    // still readable right after the answer and reads as null once the object is really gone.
    Ref<HPopup> first(w.Top());
    w.Press("ButtonsH/BtnOK");
    EXPECT_TRUE(first->IsDestroyed());
    w.Open();
    EXPECT_EQ(first.Get(), nullptr) << "gone by the third pass";
    ASSERT_EQ(w.nav->GetPopupCount(), 1);
    EXPECT_EQ(w.TextAt("TextMessage"), "Second");
    w.Press("ButtonsH/BtnOK");
    EXPECT_EQ(second.codes, std::vector<int>{0});
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// The callback argument is left out, so closing must not depend on having something to call.
TEST(PopupAlertTest, WithoutCallbackEveryAnswerJustCloses) {
    AlertWorld w;
    w.nav->PushPopupAlert("No callback");
    w.Open();
    w.Press("ButtonsH/BtnOK");
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

// Refusal comes first: an empty message, or a stacked call without labels, pushes nothing and
// returns false. Then the positive label is checked: exactly "OK" or an empty text becomes the
// string-table entry, while "ok" and "Save" stay as given, so the match is case-sensitive.
TEST(PopupAlertTest, TheStockCallsRefuseAnEmptyMessageAndReplaceOK) {
    AlertWorld w;
    EXPECT_FALSE(w.nav->PushPopupAlert(""));
    EXPECT_FALSE(w.nav->PushPopupAlertPreventClose(""));
    EXPECT_FALSE(w.nav->PushPopupAlert2(""));
    EXPECT_FALSE(w.nav->PushPopupAlert2V("", {"A"}));
    EXPECT_FALSE(w.nav->PushPopupAlert2V("Choose", {}));
    EXPECT_EQ(w.nav->GetPopupCount(), 0) << "nothing is shown";

    struct Case {
        std::string given;
        std::string shown;
    };
    for (const Case& c : {Case{"OK", "확인"}, Case{"", "확인"}, Case{"Save", "Save"}, Case{"ok", "ok"}}) {
        ASSERT_TRUE(w.nav->PushPopupAlert("Message", {}, "", c.given));
        w.Open();
        EXPECT_EQ(w.TextAt("ButtonsH/BtnOK"), c.shown) << "'" << c.given << "'";
        EXPECT_EQ(w.Top()->Params.GetString("PosBtnText"), c.shown);
        // Clears the stack so that the lookups after the next push read the new alert and not this
        // one.
        w.nav->PopPopupAll();
        ASSERT_TRUE(w.nav->PushPopupAlert2("Message", {}, "", c.given, "Cancel"));
        w.Open();
        EXPECT_EQ(w.TextAt("ButtonsH/BtnOK"), c.shown) << "'" << c.given << "'";
        EXPECT_EQ(w.TextAt("ButtonsH/BtnCancel"), "Cancel") << "the negative text passes unchanged";
        w.nav->PopPopupAll();
    }
}

// Reads the bags directly after the push, so the checks cover the stock calls and not the layout.
// The first alert stays open below the second, which keeps the reference to its bag usable.
TEST(PopupAlertTest, TheStockCallsFillTheirKeys) {
    AlertWorld w;
    w.nav->PushPopupAlert("M", {}, "T", "OK", "N", 1.5f, true, TextAnchor::UpperRight, 2, false);
    const HParams& b = w.Top()->Params;
    EXPECT_EQ(b.GetString("Title"), "T");
    EXPECT_EQ(b.GetString("Message"), "M");
    EXPECT_EQ(b.GetString("NegBtnText"), "N");
    EXPECT_FLOAT_EQ(b.GetFloat("LineSpacingMessage"), 1.5f);
    EXPECT_TRUE(b.GetBool("IsScrollAlert"));
    // The anchor is stored as its integer value, 2 for UpperRight. The icon index below is also 2,
    // but comes from a separate argument.
    EXPECT_EQ(b.GetInt("TextAlignment"), 2);
    EXPECT_EQ(b.Get<PopupAlert::ButtonType>("ButtonType"), PopupAlert::ButtonType::Normal);
    EXPECT_EQ(b.GetInt("IconIndex"), 2);
    EXPECT_FALSE(b.GetBool("IconSetNativeSize"));
    // The key is present even when false, whereas the second alert's bag has no such key and
    // carries "UseClose" instead.
    EXPECT_TRUE(b.ContainKey("PreventClose"));
    EXPECT_FALSE(b.GetBool("PreventClose"));
    EXPECT_TRUE(b.TryGet<PopupAlert::Callback>("Callback"));
    EXPECT_TRUE(w.Top()->GetComponent<PopupAlert>());

    w.nav->PushPopupAlert2("M2", {}, "", "OK", "", 1.0f, false, TextAnchor::MiddleCenter, -1, true, true);
    const HParams& b2 = w.Top()->Params;
    EXPECT_FALSE(b2.ContainKey("PreventClose"));
    EXPECT_TRUE(b2.GetBool("UseClose"));
    EXPECT_EQ(b2.Get<PopupAlert2::ButtonType>("ButtonType"), PopupAlert2::ButtonType::Normal);
    EXPECT_TRUE(w.Top()->GetComponent<PopupAlert2>());
}

// Stacked buttons answer by position and not by label: the second button gives code 4 whatever its
// text. The first block uses the second alert's stock call, the second block feeds the same kind
// of bag to the first alert.
TEST(PopupAlertTest, StackedButtonsShowTheirLabelsAndColoursAndAnswerByPosition) {
    const Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
    {
        AlertWorld w;
        Answers a;
        // {red} colours the buttons and {white, red} the labels. With three labels, only the first
        // button turns red and the other two keep the template's colour, while the second label
        // takes the second entry, red.
        ASSERT_TRUE(
            w.nav->PushPopupAlert2V("Pick one", {"One", "Two", "Three"}, a.Two(), "", {red}, {white, red}));
        w.Open();
        EXPECT_FALSE(w.Shown("ButtonsH"));
        EXPECT_TRUE(w.Shown("ButtonsV"));
        EXPECT_FALSE(w.Shown("Line")) << "the separator goes with the row";
        EXPECT_TRUE(w.Shown("BtnClose")) << "the stacked call shows the close button by default";
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(w.Shown("ButtonsV/BtnV0" + std::to_string(i)), i <= 3) << i;
        EXPECT_EQ(w.TextAt("ButtonsV/BtnV02"), "Two");
        EXPECT_EQ(w.At("ButtonsV/BtnV01")->GetComponent<Image>()->color(), red);
        const Color templateColour = w.At("ButtonsV/BtnV02")->GetComponent<Image>()->color();
        EXPECT_NE(templateColour, red) << "fewer colours than labels leave the template's";
        EXPECT_EQ(w.At("ButtonsV/BtnV02")->GetComponentInChildren<Text>()->color(), red);
        w.Press("ButtonsV/BtnV02");
        EXPECT_EQ(a.codes, std::vector<int>{static_cast<int>(Code2::BtnV02)});
        EXPECT_EQ(static_cast<int>(Code2::BtnV02), 4);
    }
    {
        // The first alert lays out a stacked bag too, without label colours.
        AlertWorld w;
        Answers a;
        HParams bag;
        // Assembled by hand, since the first alert's stock call stores the Normal button type. Six
        // labels meet five button slots, and the label colour is there to show that this alert
        // leaves it unused.
        bag.Set("Callback", a.One())
            .Set("Message", std::string("Stacked"))
            .Set("ButtonType", PopupAlert::ButtonType::Vertical)
            .Set("VButtons", std::vector<std::string>{"A", "B", "C", "D", "E", "F"})
            .Set("VButtonTextColors", std::vector<Color>{red});
        Object* alert = Templates::Instantiate("Popup/PopupAlert", &w.nav->object());
        ASSERT_TRUE(alert);
        w.nav->PushPopup(alert->GetComponent<HPopup>(), bag);
        w.Open();
        for (int i = 1; i <= 5; ++i) EXPECT_TRUE(w.Shown("ButtonsV/BtnV0" + std::to_string(i))) << i;
        EXPECT_EQ(w.TextAt("ButtonsV/BtnV05"), "E") << "labels beyond the fifth are ignored";
        EXPECT_NE(w.At("ButtonsV/BtnV01")->GetComponentInChildren<Text>()->color(), red);
        w.Press("ButtonsV/BtnV05");
        EXPECT_EQ(a.codes, std::vector<int>{static_cast<int>(Code::BtnV05)});
    }
}

// With two pictures the valid indices are 0 and 1. Both -1 and 2 hide the icon altogether instead
// of showing an empty slot, while an absent key counts as 0, so the stacked call shows the first
// picture. The line spacing of 1.4 is checked in every case, with or without an icon.
TEST(PopupAlert2Test, TheIconAndTheLineSpacing) {
    struct Case {
        const char* what;
        bool stacked;
        int icon;  // -2: no key
        bool shown;
        int picture;
    };
    const Case cases[] = {
        {"index 1", false, 1, true, 1},
        {"-1 hides the icon", false, -1, false, -1},
        {"an index without a picture takes no slot", false, 2, false, -1},
        {"the stacked call sets no index: icon 0", true, -2, true, 0},
    };
    for (const Case& c : cases) {
        AlertWorld w;
        FakeSprites sprites;
        if (c.stacked)
            w.nav->PushPopupAlert2V("Icons", {"A"}, {}, "", {}, {}, 1.4f);
        else
            w.nav->PushPopupAlert2("Icons", {}, "", "OK", "", 1.4f, false, TextAnchor::MiddleCenter, c.icon,
                                   true);
        auto* selector = w.At("ImgIcon")->GetComponentInChildren<vesko::HSpriteSelector>(true);
        // Replaced after the push but before opening, so the alert has to choose its picture later
        // than the push for these two entries to count.
        selector->SourceSprites = {{"Images/icon_info"}, {"Images/icon_warn"}};
        w.Open();
        EXPECT_EQ(w.Shown("ImgIcon"), c.shown) << c.what;
        EXPECT_FLOAT_EQ(w.At("TextMessage")->GetComponent<Text>()->lineSpacing(), 1.4f) << c.what;
        // A hidden icon has no picture to compare, so those cases end here.
        if (c.picture < 0) continue;
        Image* icon = w.At("ImgIcon")->GetComponentInChildren<Image>(true);
        const auto expected = sprites[c.picture ? "Images/icon_warn" : "Images/icon_info"];
        EXPECT_EQ(icon->sprite(), expected) << c.what;
        // Only the row call is given the native size flag here, so the width is compared for that
        // call alone.
        if (!c.stacked) {
            EXPECT_EQ(icon->rectTransform().sizeDelta().x, static_cast<float>(expected->width))
                << c.what << ": sized to its sprite";
        }
    }
}

// The other tests press buttons by path, which works even if something lies on top of them. This
// one taps at the button's place on the screen, so an overlapping element in the template would
// make it fail.
TEST(PopupAlertTest, ATapOnTheTemplatesOKButtonAnswers) {
    AlertWorld w;
    Answers a;
    w.nav->PushPopupAlert("Tap", a.One(), "Title", "OK", "Cancel");
    w.Open();
    w.StepFrames(2);
    EXPECT_TRUE(w.ui.Tap(*w.At("ButtonsH/BtnOK"))) << "nothing covers the button";
    EXPECT_EQ(a.codes, std::vector<int>{0});
}
