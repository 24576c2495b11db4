/*
 * Drives the two-page questionnaire screen the way a user would, by pressing its buttons and
 * answering its pickers and popups, then compares the screen and the stored record with expected
 * values. The fixture fills the data model with question lists and a person with ID 7, and its
 * helpers step the engine after input so that the screen has reacted before the next check. Most
 * checks share one stored form: page 1 goes to data_1 and page 2 to data_2, both as
 * comma-separated key=value entries in a type 103 record. The model, the database, the fake clock
 * and the language are set before the screen is opened, because its initial state is built from
 * them. The helpers use fatal assertions, which end only the helper and not the test that called
 * it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "features/vaccine/ViewVaccineInputDisease.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/vaccine/VaccineFixture.h"
#include "tests/support/HostileText.h"

using namespace vesko;

namespace {

// Holds the prepared world for one test. The constructor supplies the server lists, and the
// helpers below reach the screen only through its widgets, popups and button handlers.
class ViewVaccineInputDiseaseTest : public test::VaccineFixture {
public:
    // Loads lists with deliberate holes: item 17 has no Korean name, list entry 3 of item 8 has
    // none either, and only items 3 and 8 have a list of choices. Several tests rely on exactly
    // these gaps for the language fallback and for the item that is a plain switch.
    ViewVaccineInputDiseaseTest() {
        std::string labels = "[";
        // Builds one JSON object for each item, with a comma before all but the first. For n = 2
        // it adds ,{"ID":"2","NAME_EN":"en item 2","NAME_KO":"ko item 2"}, while n = 17 leaves out
        // the NAME_KO part.
        for (int n = 1; n <= 20; ++n)
            labels += std::string(n > 1 ? "," : "") + R"({"ID":")" + std::to_string(n) +
                      R"(","NAME_EN":"en item )" + std::to_string(n) + "\"" +
                      (n == 17 ? "" : R"(,"NAME_KO":"ko item )" + std::to_string(n) + "\"") + "}";
        labels += "]";
        model().Data.Set(
            "MAIN",
            HKeyValueData::FromJsonString(
                R"({"UNDERLYING_DISEASE_LIST_CT":)" + labels +
                R"(,"DISEASE_LIST_8_CT":[{"ID":"1","NAME_KO":"ko d1","NAME_EN":"en d1"},)"
                R"({"ID":"2","NAME_KO":"ko d2","NAME_EN":"en d2"},{"ID":"3","NAME_EN":"en d3"},)"
                R"({"ID":"999","NAME_KO":"ko other","NAME_EN":"en other"}],)"
                R"("DISEASE_LIST_3_CT":[{"ID":"1","NAME_KO":"ko h1"},{"ID":"2","NAME_KO":"ko h2"}]})"));
        // The job array is parsed inside a wrapper object under the key l and taken out again, so
        // that the child set here is the list itself and not the wrapper.
        model().Data["VACCINE"].SetChild(
            "OCCUPATIONAL_CATEGORY",
            HKeyValueData::FromJsonString(
                R"({"l":[{"ID":"1","NAME_KO":"ko job1"},{"ID":"2","NAME_KO":"ko job2"},{"ID":"999","NAME_KO":"ko job other"}]})")
                .GetChild("l"));
        // Gender 1 leaves question 1 free. With gender 0 it is answered and locked, and the tests
        // that expect it to start unanswered would fail.
        SetGender("1");
    }
    // The language type is set through a static call and so outlives the fixture. Resetting it to
    // 0 keeps the English test from changing the labels that later tests expect.
    ~ViewVaccineInputDiseaseTest() override { Language::SetLANGUAGE_TYPE(0); }

    // Writes the gender straight to the database, past the model, so the cached baby list has to
    // be updated afterwards. Call it before Open, because the tests expect the lock on question 1
    // to follow the gender at opening.
    void SetGender(const std::string& a_strGender) {
        ASSERT_TRUE(
            diary().dbItem()->ExecuteNonQuery("UPDATE md_baby SET gender='" + a_strGender + "' WHERE _id=7"));
        model().DataCache.UpdateBabyListCache();
    }
    // Pushes the screen and steps the engine until it is built. Returns null when the view is gone
    // after these passes, as happens when it closes itself, so callers assert the result before
    // using it.
    ViewVaccineInputDisease* Open(HParams a_params = {}) {
        const engine::Ref<HView> view(nav().PushView("ViewVaccineInputDisease", std::move(a_params)));
        world.engine.StepPasses(4);
        return view.Get() ? view->object().GetComponent<ViewVaccineInputDisease>() : nullptr;
    }
    // Closes open alerts before popping the view, so that a popup left by one loop round is not on
    // top in the next. A null view is accepted and then only the alerts are closed.
    void CloseView(ViewVaccineInputDisease* a_view) {
        CloseAlerts();
        if (a_view) nav().PopView(a_view->ViewComponent.Get());
        world.engine.StepPasses(3);
    }
    // Invokes the click handler of a named button. The passes afterwards let popups, page changes
    // and pickers appear before the caller looks for them.
    void Press(ViewVaccineInputDisease& a_view, const char* a_szButton) {
        engine::Button* button = a_view.Buttons[a_szButton];
        ASSERT_NE(button, nullptr) << a_szButton;
        button->onClick().Invoke();
        world.engine.StepPasses(3);
    }
    // A tap on the item's face, as a user does.
    void PressItem(ViewVaccineInputDisease& a_view, int a_nItem) {
        // A toggle has separate face buttons for its on and off states. The one matching the
        // current state is clicked, so pressing an item twice goes through two different buttons.
        ToggleButton* item = a_view.Item(a_nItem);
        ASSERT_NE(item, nullptr) << a_nItem;
        engine::Button* face = item->On() ? item->OnFaceButton() : item->OffFaceButton();
        ASSERT_NE(face, nullptr);
        face->onClick().Invoke();
        world.engine.StepPasses(3);
    }
    // Question 51 stands for sub-question 5-1, which has its own selector; other numbers go to the
    // group of that question. Choice 0 is no and choice 1 is yes, and -1 in the tests means
    // unanswered.
    void Answer(ViewVaccineInputDisease& a_view, int a_nQuestion, int a_nChoice) {
        ToggleButtonSelector* group = a_nQuestion == 51 ? a_view.GroupQ5Sub() : a_view.Group(a_nQuestion);
        ASSERT_NE(group, nullptr) << a_nQuestion;
        group->Select(a_nChoice, true);
        world.engine.StepPasses(2);
    }
    // Sets the whole text of a field at once. Any cleaning by the screen happens in response, so
    // the field may afterwards hold less than was passed in.
    void Type(ViewVaccineInputDisease& a_view, const char* a_szField, const std::string& a_strText) {
        engine::InputField* field = a_view.InputFields[a_szField];
        ASSERT_NE(field, nullptr) << a_szField;
        field->SetText(a_strText);
    }
    // Gives null both when no popup is open and when the top one is of another kind, which lets a
    // test also prove that no picker was opened.
    static PopupPicker* Picker() {
        HPopup* popup = TopPopup();
        return popup ? popup->GetComponent<PopupPicker>() : nullptr;
    }
    // Checks the rows with the IDs in the open picker (the other-entry with the text) and answers OK.
    void Pick(std::vector<std::string> a_ids, const std::string& a_strOther = "") {
        PopupPicker* picker = Picker();
        ASSERT_NE(picker, nullptr);
        for (const PopupPicker::ItemPtr& item : picker->m_listItems) {
            const std::string id = item->Extra.GetString("ID").value_or("");
            // The check mark is written on every row, not just the requested ones, so earlier
            // choices are cleared. Pick({}) therefore means that nothing is chosen.
            item->Check = std::find(a_ids.begin(), a_ids.end(), id) != a_ids.end();
            // The text matters only when 999 is among the requested IDs. Otherwise the row keeps
            // its label and a_strOther is ignored.
            if (id == "999" && item->Check) item->Label = a_strOther;
        }
        picker->OnBtnDone();
        world.engine.StepPasses(3);
    }
    void PickCategory(ViewVaccineInputDisease& a_view, const std::string& a_strID) {
        Press(a_view, "BtnP1Q8");
        Pick({a_strID});
    }
    // Answers the open date or time picker of the phone.
    void AnswerDate(bool a_bOk, DateTime a_picked) {
        ASSERT_TRUE(m_hooks.fake().AnswerPicker(a_bOk, a_picked));
        world.engine.StepPasses(3);
    }
    // Page 1 complete: every answer 0 (question 1 too, when free) and category 1.
    void FillPage1(ViewVaccineInputDisease& a_view) {
        for (int q = 1; q <= 7; ++q) Answer(a_view, q, 0);
        PickCategory(a_view, "1");
    }
    static std::string ItemText(ViewVaccineInputDisease& a_view, int a_nItem) {
        ToggleButton* item = a_view.Item(a_nItem);
        return item ? item->GetText() : "none";
    }
    // Reads the person's stored records afresh at each call. Rows fetched before a save do not
    // show its result, so tests call this again after saving.
    static HKeyValueData Records() { return diary().GetMDDataItems(103, 7); }
    // Calls the Done handler directly, whichever page is showing. The write is still running when
    // the handler returns, so Settle has to come before the records are read.
    void Save(ViewVaccineInputDisease& a_view) {
        a_view.OnBtnDone();
        Settle();
    }
    // Whether the widget's top edge lies inside the scroll view.
    static bool InView(ViewVaccineInputDisease& a_view, engine::Object* a_obj) {
        HDicMark* list = a_view.DicMarks["ScrollRect"];
        if (!list || !a_obj) return false;
        engine::Vec3 view[4];
        engine::Vec3 widget[4];
        engine::RectTransform::Of(list->object())->GetWorldCorners(view);
        engine::RectTransform::Of(*a_obj)->GetWorldCorners(widget);
        return widget[1].y <= view[1].y + 1 && widget[1].y >= view[0].y;
    }
    // Looks a name up among the marks, then the input fields, then the texts, because the test
    // tables name widgets of all three kinds. Null means that no kind has it, and InView turns
    // that into a failed check.
    static engine::Object* Widget(ViewVaccineInputDisease& a_view, const std::string& a_strName) {
        if (HDicMark* m = a_view.DicMarks[a_strName]) return &m->object();
        if (engine::InputField* f = a_view.InputFields[a_strName]) return &f->object();
        if (engine::Text* t = a_view.Texts[a_strName]) return &t->object();
        return nullptr;
    }
    static ScrollRectFaster* Scroll(ViewVaccineInputDisease& a_view) {
        HDicMark* list = a_view.DicMarks["ScrollRect"];
        return list ? list->scrollRectFaster() : nullptr;
    }
};

TEST_F(ViewVaccineInputDiseaseTest, AMalePersonHasQuestionOneAnsweredAndLocked) {
    struct Case {
        const char* gender;
        int answer;
        bool interactable;
    };
    // Index -1 means no answer yet. Gender 0 must start with answer 0 and a locked group, gender 1
    // with neither.
    for (const Case& c : {Case{"0", 0, false}, Case{"1", -1, true}}) {
        SCOPED_TRACE(c.gender);
        SetGender(c.gender);
        ViewVaccineInputDisease* view = Open();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->Group(1), nullptr);
        EXPECT_EQ(view->Group(1)->SelectedIndex(), c.answer);
        EXPECT_EQ(view->Group(1)->GetInteractable(), c.interactable);
        EXPECT_EQ(view->Group(2)->SelectedIndex(), -1) << "the others are open";
        if (c.interactable) {
            Answer(*view, 1, 1);
            EXPECT_EQ(view->Group(1)->SelectedIndex(), 1);
        }
        CloseView(view);
    }
    // A stored "yes" does not unlock the male person's answer.
    ASSERT_TRUE(
        diary().FromMDDataString(R"({"_id":"-50","baby_id":"7","type":"103","date":"2021-06-01 10:00:00",)"
                                 R"("last_update_de":"2021-06-01 10:00:00","data_1":"1=1,2=0"})"));
    SetGender("0");
    ViewVaccineInputDisease* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Group(1)->SelectedIndex(), 0);
    // This 0 can only come from the stored 2=0, since a fresh screen leaves question 2 at -1. It
    // proves that the record was loaded and that only its answer to question 1 was overruled.
    EXPECT_EQ(view->Group(2)->SelectedIndex(), 0);
}

// Each case fills page 1 up to one gap, presses Next and expects the message for that gap, page 1
// still open and the widget scrolled into sight. The cases follow the order of the questions,
// because the first gap decides which message appears.
TEST_F(ViewVaccineInputDiseaseTest, ValidationRefusesTheFirstGapAndScrollsToIt) {
    struct Case {
        const char* what;
        std::function<void(ViewVaccineInputDiseaseTest&, ViewVaccineInputDisease&)> fill;
        std::string message;
        std::string widget;
    };
    // Answers the questions from 1 to a_nLast with 0 and leaves the rest open. upTo(0) answers
    // nothing, so the first case expects a complaint about question 1. The number is captured by
    // value because the function runs long after upTo has returned.
    const auto upTo = [](int a_nLast) {
        return [a_nLast](ViewVaccineInputDiseaseTest& t, ViewVaccineInputDisease& v) {
            for (int q = 1; q <= a_nLast; ++q) t.Answer(v, q, 0);
        };
    };
    // Everything answered 0 and a category, then the change.
    const auto with =
        [](std::function<void(ViewVaccineInputDiseaseTest&, ViewVaccineInputDisease&)> a_change) {
            return [a_change](ViewVaccineInputDiseaseTest& t, ViewVaccineInputDisease& v) {
                t.FillPage1(v);
                a_change(t, v);
            };
        };
    // Brings question 5 to the point where only its sub-question is open. Both date and time are
    // picked, since the next gap can be reported only once this one is closed.
    const auto dated5 = [](ViewVaccineInputDiseaseTest& t, ViewVaccineInputDisease& v) {
        t.Answer(v, 5, 1);
        t.Press(v, "BtnDateP1Q5");
        t.AnswerDate(true, DateTime(2021, 5, 1, 0, 0, 0));
        t.Press(v, "BtnTimeP1Q5");
        t.AnswerDate(true, DateTime(2021, 6, 15, 9, 30, 0));
    };
    std::vector<Case> cases;
    // For q = 3, questions 1 and 2 are answered and the message must end in 3, with BtnSelP1Q3 in
    // view. Later questions are open as well, which shows that the lowest number wins.
    for (int q = 1; q <= 7; ++q)
        cases.push_back({"question unanswered", upTo(q - 1),
                         "VIEW_VACCINE_INPUT_DISEASE_01 " + std::to_string(q),
                         "BtnSelP1Q" + std::to_string(q)});
    cases.push_back({"q2 text", with([](auto& t, auto& v) { t.Answer(v, 2, 1); }),
                     "VIEW_VACCINE_INPUT_DISEASE_02", "InputFieldP1Q2-1"});
    // All three characters are separators and are removed from the typed text, so the field ends
    // up empty and gets the same refusal as an untouched one.
    cases.push_back({"q2 text of separators only", with([](auto& t, auto& v) {
                         t.Answer(v, 2, 1);
                         t.Type(v, "InputFieldP1Q2-1", ",=,");
                     }),
                     "VIEW_VACCINE_INPUT_DISEASE_02", "InputFieldP1Q2-1"});
    // Only the date is picked here and the time is left out. The refusal is still expected, so a
    // date without a time counts as a gap.
    cases.push_back({"q3 date", with([](auto& t, auto& v) {
                         t.Answer(v, 3, 1);
                         t.Press(v, "BtnDateP1Q3");
                         t.AnswerDate(true, DateTime(2021, 6, 14, 0, 0, 0));
                     }),
                     "VIEW_VACCINE_INPUT_DISEASE_03", "TextDateP1Q3"});
    cases.push_back({"q5 date", with([](auto& t, auto& v) { t.Answer(v, 5, 1); }),
                     "VIEW_VACCINE_INPUT_DISEASE_04", "TextDateP1Q5"});
    cases.push_back({"q5 sub-question", with(dated5), "VIEW_VACCINE_INPUT_DISEASE_01 5-1", "BtnSelP1Q5-1"});
    // Captures dated5 by reference, which works because the cases are run within this same test.
    // The date must be filled first, or message 04 would come before message 05.
    cases.push_back({"q5 sub text", with([&](auto& t, auto& v) {
                         dated5(t, v);
                         t.Answer(v, 51, 1);
                     }),
                     "VIEW_VACCINE_INPUT_DISEASE_05", "InputFieldP1Q5-1-1"});
    cases.push_back({"q6 text", with([](auto& t, auto& v) { t.Answer(v, 6, 1); }),
                     "VIEW_VACCINE_INPUT_DISEASE_06", "InputFieldP1Q6-1"});
    cases.push_back({"q7 text", with([](auto& t, auto& v) { t.Answer(v, 7, 1); }),
                     "VIEW_VACCINE_INPUT_DISEASE_07", "InputFieldP1Q7-1"});
    cases.push_back({"no category", upTo(7), "VIEW_VACCINE_INPUT_DISEASE_08", "TextSelectP1Q8"});
    for (const Case& c : cases) {
        // Position 0 is the bottom of the list and 1 the top. Running each case from both ends
        // exercises scrolling in either direction, where a single start could already have the
        // widget in sight.
        for (float start : {0.0f, 1.0f}) {
            SCOPED_TRACE(std::string(c.what) + " from " + (start == 0 ? "the bottom" : "the top"));
            ViewVaccineInputDisease* view = Open();
            ASSERT_NE(view, nullptr);
            c.fill(*this, *view);
            // The filling shows detail rows and so changes the height of the list. These passes
            // let the layout follow before the start position is set.
            world.engine.StepPasses(3);
            ASSERT_NE(Scroll(*view), nullptr);
            Scroll(*view)->SetNormalizedPosition({0, start});
            world.engine.StepPasses(2);
            Press(*view, "BtnNext");
            EXPECT_EQ(TopPopupMessage(), c.message);
            EXPECT_EQ(TopPopupText("PosBtnText"), "BTN_OK") << "one OK";
            EXPECT_EQ(view->m_nPageIndex, 1);
            EXPECT_TRUE(InView(*view, Widget(*view, c.widget))) << c.widget;
            CloseView(view);
        }
    }
    // The counterpart to the refusals: with all gaps closed, including the sub-question's text,
    // Next shows no popup and moves to page 2.
    ViewVaccineInputDisease* view = Open();
    ASSERT_NE(view, nullptr);
    FillPage1(*view);
    dated5(*this, *view);
    Answer(*view, 51, 1);
    Type(*view, "InputFieldP1Q5-1-1", "plasma");
    Press(*view, "BtnNext");
    EXPECT_EQ(TopPopup(), nullptr);
    EXPECT_EQ(view->m_nPageIndex, 2);
    EXPECT_TRUE(Shown(*view, "Page02"));
    EXPECT_FALSE(Shown(*view, "Page01"));
    EXPECT_TRUE(view->ValidateInput()) << "page 2 has no checks";
}

// The limit for a picked date or time is the clock at the moment the picker was opened, not when
// it is answered. The test moves the fake clock while a picker is open to tell the two apart.
TEST_F(ViewVaccineInputDiseaseTest, ALaterPickIsRefusedWithThePressTimeAndTheOldDateStays) {
    ViewVaccineInputDisease* view = Open();
    ASSERT_NE(view, nullptr);
    Answer(*view, 3, 1);
    EXPECT_TRUE(Shown(*view, "LayoutP1Q3Detail"));
    Press(*view, "BtnDateP1Q3");
    AnswerDate(true, DateTime(2021, 6, 12, 0, 0, 0));
    EXPECT_EQ(TextOf(*view, "TextDateP1Q3"), "2021-06-12");

    Press(*view, "BtnTimeP1Q3");  // pressed at 11:00
    // Twenty minutes pass while the picker is open. 09:15 on 12 June is before either time, so
    // this pick is accepted, and the new clock becomes the limit for the next press.
    m_now = DateTime(2021, 6, 15, 11, 20, 0);
    AnswerDate(true, DateTime(2021, 6, 12, 9, 15, 0));
    EXPECT_EQ(TopPopup(), nullptr);
    EXPECT_EQ(TextOf(*view, "TextTimeP1Q3"), "오전 09:15");
    EXPECT_EQ(view->m_dateTimeP1Q3, DateTime(2021, 6, 12, 9, 15, 0));

    Press(*view, "BtnDateP1Q3");
    // The picked day is joined with the time already held, giving 16 June 09:15, which is after 15
    // June 11:20. The message names the limit and the old date stays on screen.
    AnswerDate(true, DateTime(2021, 6, 16, 0, 0, 0));
    EXPECT_EQ(TopPopupMessage(), "TEXT_OVER_TIME_T 2021-06-15 11:20:00") << "tomorrow";
    EXPECT_EQ(TextOf(*view, "TextDateP1Q3"), "2021-06-12");
    CloseAlerts();
    Press(*view, "BtnDateP1Q3");
    // Today is allowed because the kept time still counts: 15 June 09:15 is before 11:20.
    AnswerDate(true, DateTime(2021, 6, 15, 0, 0, 0));
    EXPECT_EQ(TextOf(*view, "TextDateP1Q3"), "2021-06-15") << "today at 9:15";

    Press(*view, "BtnTimeP1Q3");  // pressed at 11:20
    m_now = DateTime(2021, 6, 15, 11, 40, 0);
    // 11:30 is already past by the clock, which now shows 11:40, but it is later than the press at
    // 11:20 and so is refused. A limit taken at the answer would let it through.
    AnswerDate(true, DateTime(2021, 6, 15, 11, 30, 0));
    EXPECT_EQ(TopPopupMessage(), "TEXT_OVER_TIME_T 2021-06-15 11:20:00") << "the limit is the press";
    EXPECT_EQ(TopPopupText("PosBtnText"), "BTN_OK");
    EXPECT_EQ(TextOf(*view, "TextTimeP1Q3"), "오전 09:15");
    EXPECT_EQ(view->m_dateTimeP1Q3, DateTime(2021, 6, 15, 9, 15, 0));
    CloseAlerts();

    Press(*view, "BtnDateP1Q3");
    AnswerDate(false, DateTime(2021, 6, 1, 0, 0, 0));
    EXPECT_EQ(TextOf(*view, "TextDateP1Q3"), "2021-06-15") << "a cancel changes nothing";
}

// Follows items with a list of choices from press to record. The press opens the picker, its
// answer decides whether the item is on, the label sums up the choice, and the codes are kept in
// the item's Extra until saving.
TEST_F(ViewVaccineInputDiseaseTest, ADiseaseListItemSummarisesItsChoicesAndStoresTheirCodes) {
    ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Shown(*view, "Page02"));
    EXPECT_EQ(ItemText(*view, 8), "ko item 8");
    EXPECT_EQ(ItemText(*view, 17), "en item 17") << "the English name without a Korean one";

    PressItem(*view, 8);
    PopupPicker* picker = Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(TopPopupText("Title"), "VIEW_INPUTCT_POPUP_TITLE_P2_8_CODE");
    ASSERT_EQ(picker->m_listItems.size(), 4u);
    EXPECT_EQ(picker->m_listItems[2]->Label, "en d3") << "picker rows fall back to English";
    // Refers to an entry inside the open picker's own list, so it is read before Pick answers and
    // closes that picker.
    const PopupPicker::ItemPtr& other = picker->m_listItems[3];
    EXPECT_EQ(other->Type, PopupPicker::PopupPickerItem::PopupPickerItemType::InputField);
    EXPECT_EQ(other->Label, "");
    EXPECT_EQ(other->Extra.GetString("Placeholder").value_or(""), "ko other");
    EXPECT_FALSE(view->Item(8)->On()) << "the press alone switches nothing";
    // The other text is typed with all five characters that separate parts of data_2: comma,
    // equals sign, pipe, colon and backtick. They have to be dropped, or the stored string could
    // not be split again.
    Pick({"1", "2", "999"}, "a,b=c|d:e`f");
    EXPECT_TRUE(view->Item(8)->On());
    // The label is the first chosen name plus the number of further choices: three rows are
    // checked, so ko d1 is followed by +2.
    EXPECT_EQ(ItemText(*view, 8), "VIEW_VACCINE_INPUT_DISEASE_09 ko d1 +2");
    // Codes are joined by backticks and the other text follows a pipe, so the codes 1, 2 and 999
    // with abcdef give this string.
    EXPECT_EQ(view->Item(8)->Extra.GetString("IDs").value_or(""), "1`2`999|abcdef");

    // Reopened, the picker shows the choices and the other text.
    PressItem(*view, 8);
    ASSERT_NE(Picker(), nullptr);
    EXPECT_TRUE(Picker()->m_listItems[0]->Check);
    EXPECT_FALSE(Picker()->m_listItems[2]->Check);
    EXPECT_EQ(Picker()->m_listItems[3]->Label, "abcdef");
    Picker()->OnBtnCancel();
    world.engine.StepPasses(3);
    EXPECT_TRUE(view->Item(8)->On()) << "a cancel changes nothing";

    // A first entry without a name in this language: no English fallback in the summary.
    PressItem(*view, 8);
    Pick({"3"});
    // The picker row for the same entry showed en d3, so picker and summary treat a missing Korean
    // name differently. The item is still on, with an empty label.
    EXPECT_EQ(ItemText(*view, 8), "") << "no English name in the summary";
    PressItem(*view, 8);
    Pick({});
    EXPECT_FALSE(view->Item(8)->On()) << "nothing chosen: off";
    EXPECT_EQ(ItemText(*view, 8), "ko item 8");

    EXPECT_EQ(model().DataCache["DISEASE_LIST_8_CT"].FindChild("999")->FindChild("NAME_KO")->Value(),
              "ko other")
        << "the list is cached by ID";
    PressItem(*view, 3);
    Pick({"2"});
    // A single choice shows its plain name, without the prefix and count used for several.
    EXPECT_EQ(ItemText(*view, 3), "ko h2");
    // Item 4 has no list in the data set: a plain switch.
    PressItem(*view, 4);
    EXPECT_EQ(Picker(), nullptr);
    EXPECT_TRUE(view->Item(4)->On());
    PressItem(*view, 8);
    Pick({"1", "2", "999"}, "x");
    Save(*view);
    ASSERT_EQ(Records().Count(), 1);
    // Entries are in order of item number, not in the order pressed. Item 3 has code 2, item 4 is
    // on with nothing after its colon, and item 8 has three codes and the other text.
    EXPECT_EQ(Field(Records()[0], "data_2"), "3=1:2,4=1:,8=1:1`2`999|x");
}

TEST_F(ViewVaccineInputDiseaseTest, FreeTextItemsTakeTheCleanedText) {
    ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    struct Case {
        int item;
        const char* typed;
        bool ok;
        bool on;
        const char* label;
    };
    // The cases share one screen and build on each other: the second starts from the text left by
    // the first and must keep it on cancel, and the third clears it again. Changing their order
    // changes the expected labels.
    const Case cases[] = {
        {15, "a,b=c|d:e`f", true, true, "abcdef"},
        {15, "ignored", false, true, "abcdef"},
        {15, ":|,", true, false, "ko item 15"},
        {18, "27", true, true, "27"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.typed);
        const std::string before = ItemText(*view, c.item);
        PressItem(*view, c.item);
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupInputText* input = popup->GetComponent<PopupInputText>();
        ASSERT_NE(input, nullptr);
        const std::string n = std::to_string(c.item);
        EXPECT_EQ(popup->Params.GetString("Title").value_or(""),
                  "VIEW_INPUTCT_POPUP_TITLE_P2_" + n + "_CODE");
        const auto* keyboards = popup->Params.TryGet<PopupInputText::KeyboardTypes>("KeyboardTypes");
        ASSERT_NE(keyboards, nullptr);
        EXPECT_EQ(*keyboards, PopupInputText::KeyboardTypes{c.item == 18 ? 4 : 0}) << "18 has the number pad";
        const auto* texts = popup->Params.TryGet<PopupInputText::InitialTexts>("Texts");
        ASSERT_NE(texts, nullptr);
        // An item that still shows its own name opens with an empty field, and one with an answer
        // opens with that answer. In the second case the preset is therefore abcdef.
        EXPECT_EQ(texts->at(0).value_or("none"), before == "ko item " + n ? "" : before) << "the preset";
        // The title, keyboard and preset are read from the popup's parameters at once, but its
        // input fields are used only after these passes, when they have been created.
        world.engine.StepPasses(3);
        ASSERT_FALSE(input->m_inputFields.empty());
        ASSERT_NE(input->m_inputFields[0].Get(), nullptr);
        input->m_inputFields[0]->SetText(c.typed);
        c.ok ? input->OnBtnOK() : input->OnBtnCancel();
        world.engine.StepPasses(3);
        EXPECT_EQ(view->Item(c.item)->On(), c.on);
        EXPECT_EQ(ItemText(*view, c.item), c.label);
    }
    Save(*view);
    ASSERT_EQ(Records().Count(), 1);
    // Item 15 was switched off by the text that cleaned down to nothing, so only item 18 is left
    // in the record.
    EXPECT_EQ(Field(Records()[0], "data_2"), "18=1:27");
}

// Unlike the items with a list or a free text, this one turns on at the press and asks for the
// date afterwards. Cancelling the picker or having a date refused therefore leaves it on.
TEST_F(ViewVaccineInputDiseaseTest, TheDateItemKeepsItsLabelWhenThePickerIsCancelled) {
    ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    PressItem(*view, 19);
    EXPECT_TRUE(view->Item(19)->On());
    ASSERT_EQ(m_hooks.fake().pickers.size(), 1u);
    AnswerDate(false, DateTime(2021, 6, 1, 0, 0, 0));
    EXPECT_TRUE(view->Item(19)->On()) << "a cancel keeps it on";
    EXPECT_EQ(ItemText(*view, 19), "ko item 19");
    Save(*view);
    // The shown label is what is stored after the colon, so an item without a picked date keeps
    // its own name there and shows it again on reopening.
    EXPECT_EQ(Field(Records()[0], "data_2"), "19=1:ko item 19");

    view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Item(19)->On());
    EXPECT_EQ(ItemText(*view, 19), "ko item 19");
    PressItem(*view, 19);  // off: no picker
    EXPECT_FALSE(view->Item(19)->On());
    // Switching off asks for nothing. The picker answered earlier is no longer listed, so an empty
    // list proves that none was opened.
    EXPECT_TRUE(m_hooks.fake().pickers.empty());
    PressItem(*view, 19);
    AnswerDate(true, DateTime(2021, 6, 1, 0, 0, 0));
    EXPECT_EQ(ItemText(*view, 19), "2021-06-01");
    // The first press switches the item off and the second switches it on again, which opens a new
    // picker. The date label survives this, and the picker starts from it.
    PressItem(*view, 19);
    PressItem(*view, 19);
    EXPECT_EQ(m_hooks.fake().pickers.back().dateDefault.Day(), 1) << "starts at the shown date";
    AnswerDate(true, DateTime(2021, 6, 16, 0, 0, 0));
    // Only the beginning is compared, because the message continues with the time limit.
    EXPECT_TRUE(TopPopupMessage().rfind("TEXT_OVER_TIME_T", 0) == 0);
    EXPECT_EQ(ItemText(*view, 19), "2021-06-01") << "a refused date keeps the label";
}

// A full round trip: fill both pages, save, reopen and compare, then change one answer and save
// again. The second save must update the same record and keep its original date.
TEST_F(ViewVaccineInputDiseaseTest, ReopeningRestoresEveryAnswerAndASecondSaveKeepsTheRecord) {
    ViewVaccineInputDisease* view = Open();
    ASSERT_NE(view, nullptr);
    FillPage1(*view);
    Answer(*view, 2, 1);
    Type(*view, "InputFieldP1Q2-1", "pollen, dust=mites");
    EXPECT_EQ(view->InputFields["InputFieldP1Q2-1"]->text(), "pollen dustmites") << "cleaned as typed";
    Answer(*view, 3, 1);
    Press(*view, "BtnDateP1Q3");
    AnswerDate(true, DateTime(2021, 6, 12, 0, 0, 0));
    Press(*view, "BtnTimeP1Q3");
    AnswerDate(true, DateTime(2021, 6, 12, 20, 45, 0));
    Answer(*view, 5, 1);
    Press(*view, "BtnDateP1Q5");
    AnswerDate(true, DateTime(2021, 3, 2, 0, 0, 0));
    Press(*view, "BtnTimeP1Q5");
    AnswerDate(true, DateTime(2021, 3, 2, 8, 0, 0));
    Answer(*view, 51, 1);
    Type(*view, "InputFieldP1Q5-1-1", "plasma");
    Answer(*view, 7, 1);
    // Page 1 texts lose only the comma and the equals sign, the separators of data_1, so this
    // becomes abc|d:e`f. The same input in the category picker below loses all five characters.
    Type(*view, "InputFieldP1Q7-1", "a,b=c|d:e`f");
    Press(*view, "BtnP1Q8");
    Pick({"999"}, "a,b=c|d:e`f");
    EXPECT_EQ(TextOf(*view, "TextSelectP1Q8"), "abcdef");
    EXPECT_EQ(view->DicMarks["TextSelectP1Q8"]->hColorSelector()->SelectedIndex(), 1);
    Press(*view, "BtnNext");
    ASSERT_EQ(view->m_nPageIndex, 2);
    PressItem(*view, 8);
    Pick({"2", "999"}, "x");
    PressItem(*view, 1);
    PressItem(*view, 19);
    AnswerDate(true, DateTime(2021, 6, 1, 0, 0, 0));

    // Moving the clock on between opening and saving separates the two times, so the stored 11:00
    // can only be the opening time.
    m_now = DateTime(2021, 6, 15, 12, 0, 0);
    // The second call comes before the first write has finished. It must be ignored, which the
    // single record and the single confirmation below prove.
    view->OnBtnDone();
    view->OnBtnDone();  // a second Done while the write runs
    Settle();
    // Detail values follow their question and exist only for a yes: 3-1 joins the picked date and
    // time, 5-0 is the date of question 5, 5-1 its sub-answer and 5-1-1 the text belonging to it.
    // The category is stored as 8, with its other text after a pipe.
    const std::string data1 =
        "1=0,2=1,2-1=pollen dustmites,3=1,3-1=2021-06-12 20:45:00,4=0,5=1,5-0=2021-03-02 08:00:00,5-1=1,"
        "5-1-1=plasma,6=0,7=1,7-1=abc|d:e`f,8=999|abcdef";
    const std::string data2 = "1=1,8=1:2`999|x,19=1:2021-06-01";
    HKeyValueData rows = Records();
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(Field(rows[0], "data_1"), data1);
    EXPECT_EQ(Field(rows[0], "data_2"), data2);
    EXPECT_EQ(Field(rows[0], "date"), "2021-06-15 11:00:00") << "the opening time";
    const std::string id = Field(rows[0], "_id");
    EXPECT_EQ(ViewVaccineInputDisease::current(), nullptr) << "closed";
    EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
    EXPECT_EQ(TopPopupText("PosBtnText"), "BTN_OK");
    nav().PopPopup();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopup(), nullptr) << "confirmed once";

    // Reopened three hours later, so a record date rewritten on the second save would show up as
    // 14:00.
    m_now = DateTime(2021, 6, 15, 14, 0, 0);
    view = Open();
    ASSERT_NE(view, nullptr);
    for (int q = 1; q <= 7; ++q)
        EXPECT_EQ(view->Group(q)->SelectedIndex(), q == 2 || q == 3 || q == 5 || q == 7 ? 1 : 0) << q;
    EXPECT_EQ(view->GroupQ5Sub()->SelectedIndex(), 1);
    for (const char* detail : {"LayoutP1Q2Detail", "LayoutP1Q3Detail", "LayoutP1Q5Detail1",
                               "LayoutP1Q5Detail2", "InputFieldP1Q5-1-1", "LayoutP1Q7Detail"})
        EXPECT_TRUE(Widget(*view, detail)->activeInHierarchy()) << detail;
    EXPECT_FALSE(Shown(*view, "LayoutP1Q6Detail"));
    EXPECT_EQ(view->InputFields["InputFieldP1Q2-1"]->text(), "pollen dustmites");
    EXPECT_EQ(view->InputFields["InputFieldP1Q7-1"]->text(), "abc|d:e`f");
    EXPECT_EQ(TextOf(*view, "TextDateP1Q3"), "2021-06-12");
    EXPECT_EQ(TextOf(*view, "TextTimeP1Q3"), "오후 08:45");
    EXPECT_EQ(TextOf(*view, "TextDateP1Q5"), "2021-03-02");
    EXPECT_EQ(TextOf(*view, "TextTimeP1Q5"), "오전 08:00");
    EXPECT_EQ(TextOf(*view, "TextSelectP1Q8"), "abcdef");
    EXPECT_TRUE(view->Item(1)->On());
    // Codes 2 and 999 were stored, so the summary is rebuilt from the list as ko d2 with one more.
    EXPECT_EQ(ItemText(*view, 8), "VIEW_VACCINE_INPUT_DISEASE_09 ko d2 +1");
    EXPECT_EQ(ItemText(*view, 19), "2021-06-01");
    EXPECT_FALSE(view->Item(2)->On());

    // Question 2 back to no: its detail goes, and leaves the record at the next save.
    Answer(*view, 2, 0);
    EXPECT_FALSE(Shown(*view, "LayoutP1Q2Detail"));
    Press(*view, "BtnNext");
    Save(*view);
    rows = Records();
    ASSERT_EQ(rows.Count(), 1);
    // The same ID with still only one row means that the record was updated and not replaced by a
    // new one.
    EXPECT_EQ(Field(rows[0], "_id"), id);
    EXPECT_EQ(Field(rows[0], "date"), "2021-06-15 11:00:00");
    // The expectation is the first record with only question 2 changed: its yes and the text entry
    // become 2=0. Everything else has to survive loading and saving unaltered.
    std::string expected = data1;
    HString::ReplaceAll(expected, "2=1,2-1=pollen dustmites", "2=0");
    EXPECT_EQ(Field(rows[0], "data_1"), expected);
    EXPECT_EQ(Field(rows[0], "data_2"), data2);
}

// Page numbers outside the range go to the nearest page: 0 and -3 open page 1, and 9 opens page 2.
TEST_F(ViewVaccineInputDiseaseTest, ThePageParameterIsKeptToTheTwoPages) {
    struct Case {
        int asked;
        const char* shown;
    };
    for (const Case& c :
         {Case{1, "Page01"}, Case{2, "Page02"}, Case{0, "Page01"}, Case{-3, "Page01"}, Case{9, "Page02"}}) {
        SCOPED_TRACE(c.asked);
        ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", c.asked));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(Shown(*view, c.shown));
        EXPECT_FALSE(Shown(*view, std::string(c.shown) == "Page01" ? "Page02" : "Page01"));
        CloseView(view);
    }
}

TEST_F(ViewVaccineInputDiseaseTest, BackStepsThroughThePagesAndClosesWithoutSaving) {
    ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    PressItem(*view, 1);
    // On page 2 the key goes back to page 1 and does not close the screen. The back button on page
    // 1 then closes it, and the item switched on before is never written.
    EXPECT_FALSE(view->OnBtnEscape()) << "the screen handles the key";
    world.engine.StepPasses(2);
    EXPECT_EQ(view->m_nPageIndex, 1);
    EXPECT_TRUE(Shown(*view, "Page01"));
    Press(*view, "BtnBack");
    EXPECT_EQ(ViewVaccineInputDisease::current(), nullptr);
    EXPECT_EQ(Records().Count(), 0);
}

TEST_F(ViewVaccineInputDiseaseTest, WithoutAPersonTheScreenClosesAtOnce) {
    // There is no WHERE clause, so every person is marked as deleted. The cache update and the
    // cleared selection follow, because the model would otherwise still offer the old person.
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("UPDATE md_baby SET is_delete=1"));
    model().DataCache.UpdateBabyListCache();
    model().DataCache.SetSelBabyID(0);
    // Keeps the reference instead of using Open, so that the test can see whether the view itself
    // is gone and not just its component missing.
    const engine::Ref<HView> view(
        nav().PushView("ViewVaccineInputDisease", HParams::Create().SetInt("PageIndex", 2)));
    world.engine.StepPasses(4);
    EXPECT_EQ(view.Get(), nullptr);
    EXPECT_NE(TopViewName(), "ViewVaccineInputDisease");
    EXPECT_EQ(diary().GetMDDataItems(103, 0).Count(), 0);
}

TEST_F(ViewVaccineInputDiseaseTest, AFailedWriteKeepsTheScreenOpenWithoutConfirming) {
    ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    PressItem(*view, 1);
    // The trigger aborts each insert into md_data, so the write fails in the database while the
    // rest of the screen works normally. It is dropped later to show that the same screen can
    // still save.
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
        "CREATE TRIGGER refuse BEFORE INSERT ON md_data BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Save(*view);
    EXPECT_EQ(TopPopupMessage(), "COMMON_ERROR_ALERT_ERROR");
    EXPECT_EQ(ViewVaccineInputDisease::current(), view);
    // The saving flag has to be cleared after a failure. Otherwise the second Done would be
    // ignored, like a double press during a write.
    EXPECT_FALSE(view->IsSaving());
    CloseAlerts();
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse"));
    Save(*view);
    EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
    EXPECT_EQ(Field(Records()[0], "data_2"), "1=1");
}

// Loads a record that mixes good entries with an unreadable date, a non-numeric answer, unknown
// keys and a part without an equals sign. Each entry is judged alone, so a bad one does not stop
// those after it from being read.
TEST_F(ViewVaccineInputDiseaseTest, StoredTextsWithUnknownPartsKeepWhatTheyCouldRead) {
    ASSERT_TRUE(diary().FromMDDataString(
        R"({"_id":"-50","baby_id":"7","type":"103","date":"2021-06-01 10:00:00","last_update_de":"2021-06-01 10:00:00",)"
        R"("data_1":"1=0,2=0,3=1,3-1=garbage,4=x,zz=1,8=2","data_2":"8=1:1`77,99=1,2=1,x,3=1"})"));
    ViewVaccineInputDisease* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Group(3)->SelectedIndex(), 1);
    EXPECT_EQ(TextOf(*view, "TextDateP1Q3"), "") << "an unreadable date leaves the detail empty";
    EXPECT_EQ(view->Group(4)->SelectedIndex(), -1);
    EXPECT_EQ(TextOf(*view, "TextSelectP1Q8"), "ko job2");
    // Code 77 is in no list but still counts as a choice, which makes two codes and so +1.
    EXPECT_EQ(ItemText(*view, 8), "VIEW_VACCINE_INPUT_DISEASE_09 ko d1 +1");
    EXPECT_TRUE(view->Item(3)->On());
    EXPECT_EQ(ItemText(*view, 3), "ko item 3");
    // Question 4 has no readable answer, so Done on page 1 would be refused by its checks. Page 2
    // has none, and setting the index directly lets the save go through.
    view->m_nPageIndex = 2;
    Save(*view);
    // Item 99 and the part x are gone and the rest is sorted by item number. Item 3 was stored as
    // 3=1 and comes back as 3=1: because items with choices are written with the colon even
    // without codes.
    EXPECT_EQ(Field(Records()[0], "data_2"), "2=1,3=1:,8=1:1`77") << "the unknown code is kept";
    EXPECT_EQ(Field(Records()[0], "data_1"), "1=0,2=0,3=1,3-1=2021-06-15 11:00:00,8=2");
}

// In English, items 3 and 8 move to Line9 and items 11 and 14 to Line10; otherwise they stay in
// their usual rows and the extra lines are hidden.
TEST_F(ViewVaccineInputDiseaseTest, EnglishMovesFourItemsIntoRowsOfTheirOwn) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // Set before the screen is opened, so that its rows and labels are laid out for this
        // language.
        Language::SetLANGUAGE_TYPE(type);
        ViewVaccineInputDisease* view = Open(HParams::Create().SetInt("PageIndex", 2));
        ASSERT_NE(view, nullptr);
        const auto parentOf = [&](int a_nItem) { return view->Item(a_nItem)->object().parent()->name(); };
        if (type == 1) {
            EXPECT_EQ(parentOf(3), "Line9");
            EXPECT_EQ(parentOf(8), "Line9");
            EXPECT_EQ(parentOf(11), "Line10");
            EXPECT_EQ(parentOf(14), "Line10");
            EXPECT_TRUE(Shown(*view, "Line9"));
            EXPECT_TRUE(Shown(*view, "Line10"));
            EXPECT_EQ(ItemText(*view, 3), "en item 3");
            // The moved item still works where it is.
            PressItem(*view, 8);
            // Item 8 still has to open its list from the new row, so its button and data must have
            // moved along with it.
            EXPECT_NE(Picker(), nullptr);
        } else {
            EXPECT_EQ(parentOf(3), "Line1");
            EXPECT_EQ(parentOf(14), "Line6");
            for (const char* line : {"Line9", "Line10", "Line11", "Line12"})
                EXPECT_FALSE(Shown(*view, line)) << line;
        }
        CloseView(view);
    }
}

}  // namespace

// The server's item labels, disease names and job names, and what the user types, show as typed.
TEST_F(ViewVaccineInputDiseaseTest, ServerNamesAndTypedAnswersShowAsTyped) {
    const std::vector<std::string>& hostile = test::HostileTexts();
    // Replaces the whole MAIN set with one holding only the items this test needs. The texts are
    // joined into the JSON without escaping, so they must not contain a double quote or a lone
    // backslash.
    model().Data.Set("MAIN",
                     HKeyValueData::FromJsonString(R"({"UNDERLYING_DISEASE_LIST_CT":[{"ID":"8","NAME_KO":")" +
                                                   hostile[0] + R"("},{"ID":"15","NAME_KO":")" + hostile[1] +
                                                   R"("}],"DISEASE_LIST_8_CT":[{"ID":"1","NAME_KO":")" +
                                                   hostile[2] + R"("}]})"));
    model().Data["VACCINE"].SetChild(
        "OCCUPATIONAL_CATEGORY",
        HKeyValueData::FromJsonString(R"({"l":[{"ID":"1","NAME_KO":")" + hostile[0] + R"("}]})")
            .GetChild("l"));
    ViewVaccineInputDisease* view = Open();
    ASSERT_NE(view, nullptr);
    PickCategory(*view, "1");
    EXPECT_TRUE(test::ShowsAsTyped(view->Texts["TextSelectP1Q8"], hostile[0])) << "a job name";
    // Jobs are on page 1 and items on page 2, so the screen is closed and opened again on the
    // other page.
    CloseView(view);
    view = Open(HParams::Create().SetInt("PageIndex", 2));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(test::ShowsAsTypedUnder(&view->Item(8)->object(), hostile[0])) << "a label";
    EXPECT_TRUE(test::ShowsAsTypedUnder(&view->Item(15)->object(), hostile[1])) << "a label";
    PressItem(*view, 8);
    Pick({"1"});
    EXPECT_TRUE(test::ShowsAsTypedUnder(&view->Item(8)->object(), hostile[2])) << "a disease name";

    // Typed, then cleared: the server's label comes back as typed too.
    for (const char* typed : {"<b><i>x</i></b>", ":|,"}) {
        SCOPED_TRACE(typed);
        PressItem(*view, 15);
        PopupInputText* input = TopPopup() ? TopPopup()->GetComponent<PopupInputText>() : nullptr;
        ASSERT_NE(input, nullptr);
        world.engine.StepPasses(3);
        ASSERT_FALSE(input->m_inputFields.empty());
        // The tags contain none of the removed separators and stay as typed. The second text
        // consists only of separators, so it cleans down to nothing, switches the item off and
        // brings back the server's label.
        input->m_inputFields[0]->SetText(typed);
        input->OnBtnOK();
        world.engine.StepPasses(3);
        EXPECT_TRUE(test::ShowsAsTypedUnder(&view->Item(15)->object(),
                                            std::string(typed) == ":|," ? hostile[1] : typed));
    }
}
