/*
 * Drives the medicine entry screen against a database-backed diary and checks what is stored, what
 * is refused and which questions a dose raises. The rule cases build an entry by hand through
 * Asked, without a screen; the screen cases go through Open, fill the inputs, press Done or the
 * trash button and read the rows back with Medicines. They share the fixture's clock m_now, the
 * selected child 7 and the md_data table, which several loops empty so that one case's rows do not
 * count in the next. Popups, rows and closed screens appear only after passes have been stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/model/AppDataFunc.h"
#include "features/fever/DoseQuestions.h"
#include "features/fever/PopupSelectTablet.h"
#include "features/vaccine/ViewVaccineInputMedicine.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupAlert.h"
#include "platform/engine/ui/InputField.h"
#include "tests/features/vaccine/VaccineFixture.h"

namespace vesko::test {
namespace {

// The vaccination fixture with product lists of the three reducer kinds, the daily maxima, and child 7's
// birthday and weight set by the test.
class ViewVaccineInputMedicineTest : public VaccineFixture {
protected:
    // The lists give ProductsFillTheNameAndTheDose one product for each path: 201 may be taken as
    // two tablets (MAX 2), 202 as one (MAX 1), and 203 has no MD, so no amount per tablet. The
    // reducer at toggle index 2 has no list at all. The D_MAX_MG rows bound the day for a child of
    // 12 or more, such as 1000 mg for kind 1 and 600 mg for kind 3.
    ViewVaccineInputMedicineTest() {
        model().Data.Set(
            "MAIN",
            HKeyValueData::FromJsonString(
                R"({"REDUCER_A_LIST":[{"ID":"1","D_MAX_MG":"1000"},{"ID":"2","D_MAX_MG":"800"},)"
                R"({"ID":"3","D_MAX_MG":"600"}],)"
                R"("REDUCER_A1_LIST":[{"ID":"101","NAME_EN":"Tab A","GUIDE_EN":"guide A","MD":"160","UN":"mg","MAX":"0"}],)"
                R"("REDUCER_A2_LIST":[{"ID":"201","NAME_EN":"Tab C","GUIDE_EN":"guide C","MD":"100","UN":"mg","MAX":"2"},)"
                R"({"ID":"202","NAME_EN":"Tab F","GUIDE_EN":"guide F","MD":"200","UN":"mg","MAX":"1"},)"
                R"({"ID":"203","NAME_EN":"Tab N","GUIDE_EN":"guide N","UN":"mg","MAX":"0"}]})"));
        // A child of three years and 10 kg has a daily maximum of 22 ml for kind 1. Tests that do
        // not call SetChild themselves rely on it.
        SetChild("2018-06-15 00:00:00", "10");
    }

    // Writes child 7 again with a later last_update_de, refreshes the cached list and selects the
    // child, so that Asked and the screen see the new birthday and weight. The day in that stamp
    // is a 0 followed by the counter, which is a well-formed date for up to nine calls in a test;
    // TheDoseQuestionsOfAnEntry makes exactly nine, one from the constructor and eight from its
    // cases. A failing ASSERT leaves only this method, and the calling test goes on.
    void SetChild(const std::string& a_strBirthday, const std::string& a_strWeight) {
        ASSERT_TRUE(diary().FromBabyDataString(R"({"_id":"7","name":"a","birthday":")" + a_strBirthday +
                                               R"(","weight":")" + a_strWeight +
                                               R"(","is_delete":"0","last_update_de":"2020-01-0)" +
                                               std::to_string(++m_nStamp) + R"( 00:00:00"})"));
        model().DataCache.UpdateBabyListCache();
        model().DataCache.SetSelBabyID(7);
    }
    // A reducer record of child 7 (ml, kind code), of either diary.
    HKeyValueDataNode::Ptr AddDose(const std::string& a_strDate, const std::string& a_strMl, int a_nKind,
                                   const std::string& a_strMark = "") {
        // Ids start at 501 and keep rising even after the table is emptied, so two rows of this
        // helper never share one. The row is read back through Medicines to give the caller a node
        // that can be passed on as DataItem; the result is null when nothing was stored under the
        // id.
        const std::string id = std::to_string(++m_nRow);
        EXPECT_TRUE(diary().FromMDDataString(R"({"_id":")" + id + R"(","baby_id":"7","type":"2","date":")" +
                                             a_strDate + R"(","last_update_de":"2020-01-01 00:00:00",)" +
                                             R"("data_1":"0","data_2":")" + a_strMl + R"(","data_3":"3",)" +
                                             R"("data_4":")" + std::to_string(a_nKind) + R"(","data_6":")" +
                                             a_strMark + R"("})"));
        for (const auto& row : Medicines()) {
            if (row && Field(row, "_id") == id) return row;
        }
        return nullptr;
    }
    // Reads the rows of type 2 and then those of type 4, so newest-first holds within a type but
    // not across both. Deleted rows do not appear, which is why the delete tests can expect an
    // empty result.
    static std::vector<HKeyValueDataNode::Ptr> Medicines() {
        std::vector<HKeyValueDataNode::Ptr> out;
        for (int type : {2, 4}) {
            HKeyValueData rows = diary().GetMDDataItems(type, 7, {}, "order by date desc");
            for (int i = 0; i < rows.Count(); ++i) out.push_back(rows[i]);
        }
        return out;
    }
    // Four passes are the default because the screen ignores a reducer choice before it is
    // initialised. The result is null when the screen closed itself during the passes. The pointer
    // is raw and a successful save destroys the screen, so tests that look at it after a save keep
    // an engine::Ref beside it.
    ViewVaccineInputMedicine* Open(HKeyValueDataNode::Ptr a_item = nullptr, int a_nPasses = 4) {
        HParams params = HParams::Create().Set("Callback", AnswerCallback());
        if (a_item) params.Set("DataItem", a_item);
        const engine::Ref<HView> view(nav().PushView("ViewVaccineInputMedicine", params));
        world.engine.StepPasses(a_nPasses);
        return view.Get() ? view->object().GetComponent<ViewVaccineInputMedicine>() : nullptr;
    }
    static engine::InputField* Input(ViewVaccineInputMedicine& a_view, const char* a_szName) {
        return a_view.InputFields[a_szName];
    }
    // A missing field reads as "none", so it cannot be mistaken for the empty text that some rows
    // expect.
    static std::string InputText(ViewVaccineInputMedicine& a_view, const char* a_szName) {
        engine::InputField* f = a_view.InputFields[a_szName];
        return f ? f->text() : "none";
    }
    // The entry's questions for a dose in mg of the kind code at the given time.
    std::vector<std::string> Asked(int a_nKind, float a_fMg, const DateTime& a_dtAt,
                                   const std::string& a_strEdited = "") {
        // Asks the rules directly, with weight and birthday taken from the selected child, so
        // SetChild has to run first when a case needs other values. The dose comes in as mg while
        // the entry holds ml: 160 mg of kind 1 and 100 mg of kind 2 are both 5 ml. An edited id
        // tells the check which stored row the entry replaces.
        AppDataCache& cache = model().DataCache;
        const HKeyValueDataNode::Ptr child = cache.SelBabyData();
        MedicineDoseCheck::Entry entry;
        // Twelve is inclusive. From that age the day is bounded by a fixed amount in mg, below it
        // by ml according to weight.
        entry.overAge12 = cache.SelBabyAge() >= 12.0;
        entry.kind = a_nKind;
        entry.ml = AppDataFunc::MGtoCC(a_fMg, a_nKind);
        entry.doseTime = a_dtAt;
        entry.now = m_now;
        entry.editedID = a_strEdited;
        entry.weightKg = HString::ToAtof(Field(child, "weight"));
        // The birthday is dereferenced without a check, so it must parse. The integer division
        // cuts the age down to whole days: from 2021-03-07 11:00 to 2021-06-15 11:00 it gives
        // exactly 100, and a birthday one hour later would give 99.
        const DateTime born = *HString::TryParseDateTime(Field(child, "birthday"));
        entry.ageDays =
            static_cast<int>((m_now.ToLocalMilliseconds() - born.ToLocalMilliseconds()) / 86400000);
        HKeyValueData maxRows = model().Data["MAIN"]["REDUCER_A_LIST"].ToKeyValueData();
        std::vector<std::string> out;
        // Each line is the key, a bar and the finished wording, so a test can compare the keys
        // alone or also look at the number put into the text.
        for (const MedicineDoseCheck::Question& q : MedicineDoseCheck::Questions(entry, cache, maxRows))
            out.push_back(q.key + "|" + DoseQuestions::Wording(q));
        return out;
    }
    // Chooses a row by setting the picker's selected item and confirming, then steps three passes
    // so that the choice reaches the screen and a tablet popup can open. The row is the position
    // in the list as shown; for the kind with three products the manual row is number 3.
    void Pick(size_t a_nRow) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupSimplePicker2* picker = popup->GetComponent<PopupSimplePicker2>();
        ASSERT_NE(picker, nullptr);
        ASSERT_LT(a_nRow, picker->m_listItems.size());
        picker->m_selPickerItem = picker->m_listItems[a_nRow];
        picker->OnBtnOK();
        world.engine.StepPasses(3);
    }
    static std::vector<std::string> PickerLabels() {
        std::vector<std::string> out;
        HPopup* popup = TopPopup();
        PopupSimplePicker2* picker = popup ? popup->GetComponent<PopupSimplePicker2>() : nullptr;
        if (picker)
            for (const auto& item : picker->m_listItems) out.push_back(item.Label);
        return out;
    }
    // Fills a reducer dose and presses Done.
    void Fill(ViewVaccineInputMedicine& a_view, int a_nReducerIndex, const std::string& a_strMg) {
        // Choosing a reducer opens its product list, which has to be closed before the name and
        // the dose are typed, or it would stay above the screen. The time is set one hour back
        // because a dose at the present moment is refused. Pressing Done is left to the caller.
        Choose(a_view, "ToggleGroupReducerType", a_nReducerIndex);
        CloseAlerts();
        Input(a_view, "InputFieldMedicineName")->SetText("syrup");
        Input(a_view, "InputFieldMedicineDose")->SetText(a_strMg);
        a_view.m_dateEatDateTime = m_now.AddHours(-1);
    }
    // Answers the question on top with its first button or its second.
    void Answer(bool a_bYes) {
        // A question can come up as either alert type, so both are tried, and a different popup
        // fails the test. The Settle at the end lets the next question open or the save finish
        // before the caller looks again.
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        if (PopupAlert* alert = popup->GetComponent<PopupAlert>())
            a_bYes ? alert->OnBtnOK() : alert->OnBtnCancel();
        else if (PopupAlert2* alert2 = popup->GetComponent<PopupAlert2>())
            a_bYes ? alert2->OnBtnOK() : alert2->OnBtnCancel();
        else
            FAIL() << "no alert on top";
        Settle();
    }
    void Done(ViewVaccineInputMedicine& a_view) {
        a_view.OnBtnDone();
        Settle();
    }

    int m_nRow = 500;
    int m_nStamp = 0;
};

// Compares the keys of the questions in their order. Ibuprofen at 100 days raises both age
// questions, while acetaminophen at 150 days raises none. The earlier doses of a case have the
// same kind as the new one, which is taken at 10:00.
TEST_F(ViewVaccineInputMedicineTest, TheDoseQuestionsOfAnEntry) {
    struct Case {
        const char* what;
        const char* birthday;
        const char* weight;
        int kind;
        float mg;
        std::vector<std::pair<std::string, std::string>> earlier;  // date, ml (kind of the case)
        std::vector<std::string> keys;
    };
    // Five hours before the new dose: on the same day, so it counts toward the maximum, but too
    // early for the four-hour question to join in.
    const std::string today5 = "2021-06-15 05:00:00";
    // At 10 kg the limit for kind 1 is 22 ml: 20 + 5 is over it, 17 + 5 meets it exactly and
    // passes, and a dose from 29 hours before is not counted. From 12 years on the sum is in mg
    // against 1000: 18.75 ml is 600 mg and makes 1100 with the new 500 mg, while 15 ml is 480 mg
    // and makes 980.
    const Case cases[] = {
        {"100 days, ibuprofen",
         "2021-03-07 11:00:00",
         "6",
         2,
         50,
         {},
         {"under_120_reducer", "under_180_reducer"}},
        {"150 days, acetaminophen", "2021-01-16 11:00:00", "6", 1, 40, {}, {}},
        {"over the day's maximum", "2018-06-15 00:00:00", "10", 1, 160, {{today5, "20"}}, {"volume_over_1"}},
        {"the same doses yesterday",
         "2018-06-15 00:00:00",
         "10",
         1,
         160,
         {{"2021-06-14 05:00:00", "20"}},
         {}},
        {"at the maximum", "2018-06-15 00:00:00", "10", 1, 160, {{today5, "17"}}, {}},
        {"12 years, maximum in mg",
         "2009-01-01 00:00:00",
         "40",
         1,
         500,
         {{today5, "18.75"}},
         {"volume_over_1"}},
        {"12 years, within the mg maximum", "2009-01-01 00:00:00", "40", 1, 500, {{today5, "15"}}, {}},
        {"12 years, a dexibuprofen-only day",
         "2009-01-01 00:00:00",
         "40",
         3,
         300,
         {{today5, "29.167"}},
         {"volume_over_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        SetChild(c.birthday, c.weight);
        for (const auto& [date, ml] : c.earlier) AddDose(date, ml, c.kind);
        std::vector<std::string> keys;
        for (const std::string& line : Asked(c.kind, c.mg, m_now.AddHours(-1)))
            keys.push_back(line.substr(0, line.find('|')));
        EXPECT_EQ(keys, c.keys);
    }
}

// The number in the text is the day's maximum less the new dose and less the earlier ones. It is
// not held at zero: without a weight 0 - 5 - 5 gives -10.0. The key depends on the kinds that
// meet, so ibuprofen after ibuprofen and ibuprofen after dexibuprofen ask with different texts.
TEST_F(ViewVaccineInputMedicineTest, TheFourHourQuestionFillsTheRemainder) {
    struct Case {
        const char* what;
        const char* weight;
        int kind;
        float mg;
        std::vector<std::pair<std::string, int>> earlier;  // ml and kind, one hour before
        std::string expected;
    };
    const Case cases[] = {
        // 22 ml a day at 10 kg; 5 ml now and 13.75 ml before leave 3.25 ml.
        {"remainder rounded",
         "10",
         1,
         160,
         {{"13.75", 1}},
         "cross_reducer_warning_1|cross_reducer_warning_1 3.3"},
        {"no weight: the maximum is 0",
         "0",
         2,
         100,
         {{"5", 2}},
         "cross_reducer_warning_2_2|cross_reducer_warning_2_2 -10.0"},
        // 24 ml a day at 12 kg; 5 ml now and 3 ml dexibuprofen on the ibuprofen scale (4 ml) leave 15 ml.
        {"ibuprofen and dexibuprofen",
         "12",
         2,
         100,
         {{"3", 3}},
         "cross_reducer_warning_2_mix|cross_reducer_warning_2_mix 15.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        SetChild("2018-06-15 00:00:00", c.weight);
        for (const auto& [ml, kind] : c.earlier) AddDose(At(m_now.AddHours(-2)), ml, kind, "1");
        const std::vector<std::string> asked = Asked(c.kind, c.mg, m_now.AddHours(-1));
        // The four-hour question is the last one, so back() finds it whether or not a question
        // about the day's sum comes before it.
        ASSERT_FALSE(asked.empty());
        std::string want = c.expected;
        // The fixture texts name their key; the number stands last.
        const std::string shown = asked.back().substr(asked.back().find('|') + 1);
        // A leftover [n] would mean that the number was never put into the text.
        EXPECT_TRUE(shown.size() >= 3 && shown.find("[n]") == std::string::npos) << shown;
        EXPECT_EQ(asked.back().substr(0, asked.back().find('|')), want.substr(0, want.find('|')));
        EXPECT_EQ(shown.substr(shown.rfind(' ') + 1), want.substr(want.rfind(' ') + 1));
    }
}

// The edited 5 ml row is left out of the stored doses and counted once as the entry: 17 + 5 = 22
// ml, which is the maximum and not over it. Without the id the same values make 17 + 5 + 5 = 27
// ml, and the stored row at 10:00 lies within four hours, so both questions come up.
TEST_F(ViewVaccineInputMedicineTest, AnEditCountsItselfOnceAndSkipsTheFourHourQuestion) {
    AddDose("2021-06-15 05:00:00", "17", 1);
    const HKeyValueDataNode::Ptr edited = AddDose(At(m_now.AddHours(-1)), "5", 1, "1");
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(Asked(1, 160, m_now.AddHours(-1), Field(edited, "_id")), std::vector<std::string>{})
        << "22 ml of 22 ml: not over";
    EXPECT_EQ(Asked(1, 160, m_now.AddHours(-1)).size(), 2u) << "as a new entry: over and within 4 hours";
}

// A child of 100 days with ibuprofen gets two questions, the second only after a yes to the first.
// A no to the second ends the save and keeps the inputs. The answers are compared after both
// rounds, so the single UPDATED also shows that the declined round reported nothing.
TEST_F(ViewVaccineInputMedicineTest, AQuestionDeclinedStoresNothingAndAllYesStoresOnce) {
    SetChild("2021-03-07 11:00:00", "6");
    for (bool declineSecond : {true, false}) {
        SCOPED_TRACE(declineSecond ? "no at the second" : "yes to all");
        ViewVaccineInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        // The handle turns null when the screen is destroyed, so it can still be asked after a
        // save, when the raw pointer must no longer be used.
        const engine::Ref<ViewVaccineInputMedicine> ref(view);
        Fill(*view, 1, "50");
        view->OnBtnDone();
        Settle();
        EXPECT_NE(TopPopupMessage().find("under_120_reducer"), std::string::npos) << TopPopupMessage();
        // Pressed while the first question is still open. It must not start a second chain, which
        // would show later as a repeated question or a second row.
        view->OnBtnDone();
        Settle();
        Answer(true);
        EXPECT_NE(TopPopupMessage().find("under_180_reducer"), std::string::npos) << TopPopupMessage();
        Answer(!declineSecond);
        if (declineSecond) {
            EXPECT_TRUE(Medicines().empty());
            ASSERT_TRUE(ref.Get()) << "the screen stays with its values";
            EXPECT_EQ(InputText(*view, "InputFieldMedicineDose"), "50");
            nav().PopView(nav().GetCurView());
            Settle();
        } else {
            EXPECT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
            const auto rows = Medicines();
            ASSERT_EQ(rows.size(), 1u) << "a second Done while asking starts no second save";
            // 50 mg at 20 mg per ml is 2.500 ml, stored with three decimals. The kind code in
            // data_4 is one more than the chosen toggle index 1.
            EXPECT_EQ(Field(rows[0], "data_2"), "2.500");
            EXPECT_EQ(Field(rows[0], "data_4"), "2");
            EXPECT_EQ(Field(rows[0], "data_6"), "1");
        }
    }
    EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
}

// Every case presses Done once and expects either an alert with an empty table or one stored row.
// After a refusal the screen is still open and the test closes it; after a save it closes by
// itself, so the test waits for the handle to turn null.
TEST_F(ViewVaccineInputMedicineTest, SavingRefusesOrStores) {
    struct Case {
        const char* what;
        int medicine;
        int reducer;
        const char* mg;
        double hoursAgo;
        const char* refusal;              // "" when stored
        std::vector<std::string> stored;  // type, data_1, data_2, data_3, data_4
    };
    // An empty, zero or unparsable dose gets the same refusal. For 0.001 mg acetaminophen is
    // refused, while ibuprofen is stored as 0.000 ml. The other medicines need no dose and leave
    // data_2 to data_4 empty; the antibiotic goes under type 4 instead of 2. A time equal to now
    // is already refused.
    const Case cases[] = {
        {"no reducer kind", 0, -1, "100", 1, "null_reducer_type", {}},
        {"no dose", 0, 0, "", 1, "null_reducer_volume", {}},
        {"a dose of 0", 0, 0, "0", 1, "null_reducer_volume", {}},
        {"a dose that does not parse", 0, 0, "abc", 1, "null_reducer_volume", {}},
        {"acetaminophen too small", 0, 0, "0.001", 1, "volume_lack", {}},
        {"ibuprofen too small is kept", 0, 1, "0.001", 1, "", {"2", "0", "0.000", "3", "2"}},
        {"acetaminophen", 0, 0, "160", 1, "", {"2", "0", "5.000", "3", "1"}},
        {"other medicine", 1, -1, "", 1, "", {"2", "1", "", "", ""}},
        {"antibiotic", 2, -1, "", 1, "", {"4", "2", "", "", ""}},
        {"taken now", 1, -1, "", 0, "over_time", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        ViewVaccineInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        const engine::Ref<ViewVaccineInputMedicine> ref(view);
        Choose(*view, "ToggleGroupMedicine", c.medicine);
        // A reducer of -1 leaves the toggle unchosen. Any other choice opens a product list, which
        // the next line closes.
        if (c.reducer >= 0) Choose(*view, "ToggleGroupReducerType", c.reducer);
        CloseAlerts();
        Input(*view, "InputFieldMedicineDose")->SetText(c.mg);
        Input(*view, "InputFieldMemo")->SetText("memo");
        view->m_dateEatDateTime = m_now.AddHours(-c.hoursAgo);
        Done(*view);
        if (*c.refusal) {
            EXPECT_NE(TopPopupMessage().find(c.refusal), std::string::npos) << TopPopupMessage();
            EXPECT_TRUE(Medicines().empty());
            ASSERT_TRUE(ref.Get());
            CloseAlerts();
            nav().PopView(nav().GetCurView());
            Settle();
            continue;
        }
        EXPECT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
        const auto rows = Medicines();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ((std::vector<std::string>{Field(rows[0], "type"), Field(rows[0], "data_1"),
                                            Field(rows[0], "data_2"), Field(rows[0], "data_3"),
                                            Field(rows[0], "data_4")}),
                  c.stored);
        EXPECT_EQ(Field(rows[0], "data_6"), "1");
        EXPECT_EQ(Field(rows[0], "memo"), "memo");
        EXPECT_EQ(Field(rows[0], "date"), At(m_now.AddHours(-c.hoursAgo)));
        EXPECT_NE(Toast().find("VIEW_INPUT_VACCINE_TEXT10"), std::string::npos);
        CloseAlerts();
    }
}

// The fields start as "old" and "7", which shows whether a choice wrote, cleared or kept them. A
// product's name is written whatever the tablet popup answers. The dose follows the answer: two
// tablets of 100 mg give 200, typing clears it and moves the focus, closing keeps 7. A product
// without MD skips the popup and clears the dose, and the manual row clears both fields.
TEST_F(ViewVaccineInputMedicineTest, ProductsFillTheNameAndTheDose) {
    ViewVaccineInputMedicine* early = Open(nullptr, 1);
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(early->IsInitDone());
    ASSERT_NE(Group(*early, "ToggleGroupReducerType"), nullptr);
    Group(*early, "ToggleGroupReducerType")->Select(1, true);
    world.engine.StepPasses(1);
    EXPECT_EQ(TopPopup(), nullptr) << "no list before the fourth pass";
    nav().PopView(nav().GetCurView());
    Settle();

    ViewVaccineInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->MedicineIndex(), 0) << "the reducer to start with";
    EXPECT_FALSE(Shown(*view, "BtnTrash"));
    EXPECT_NE(TextOf(*view, "TextBtnOK").find("VIEW_INPUT_INOCULATION_FEVER_TEXT01"), std::string::npos);
    struct Row {
        const char* what;
        size_t row;
        bool popup;
        bool twoShown;
        PopupSelectTablet::ResultCode answer;
        const char* name;
        const char* dose;
        bool focused;
    };
    using R = PopupSelectTablet::ResultCode;
    const Row rows[] = {
        {"two tablets double the dose", 0, true, true, R::Btn02, "Tab C", "200", false},
        {"one tablet", 0, true, true, R::Btn01, "Tab C", "100", false},
        {"a product of one tablet only", 1, true, false, R::Btn01, "Tab F", "200", false},
        {"typed", 0, true, true, R::Btn03, "Tab C", "", true},
        {"closed", 0, true, true, R::Cancel, "Tab C", "7", false},
        {"a product without MD", 2, false, false, R::Cancel, "Tab N", "", false},
        {"typed by hand", 3, false, false, R::Cancel, "", "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Input(*view, "InputFieldMedicineName")->SetText("old");
        Input(*view, "InputFieldMedicineDose")->SetText("7");
        Choose(*view, "ToggleGroupReducerType", 1);
        // The fourth label is taken from the picker itself, so this fixes the three products and
        // the count of four, but not the wording of the manual row. Without an MD the label of Tab
        // N has its unit and no number.
        EXPECT_EQ(PickerLabels(), (std::vector<std::string>{"Tab C 100mg", "Tab F 200mg", "Tab N mg",
                                                            PickerLabels().back()}));
        Pick(r.row);
        if (r.popup) {
            HPopup* popup = TopPopup();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->object().name(), "PopupSelectTablet2");
            PopupSelectTablet* tablets = popup->GetComponent<PopupSelectTablet>();
            ASSERT_NE(tablets, nullptr);
            // Two tablets are offered for Tab C with its MAX of 2, but not for Tab F with 1.
            EXPECT_EQ(tablets->Buttons["Btn02"]->object().activeSelf(), r.twoShown);
            switch (r.answer) {
                case R::Btn01:
                    tablets->OnBtn01();
                    break;
                case R::Btn02:
                    tablets->OnBtn02();
                    break;
                case R::Btn03:
                    tablets->OnBtn03();
                    break;
                case R::Cancel:
                    tablets->OnBtnClose();
                    break;
            }
        }
        // Gives the popup time to close and the focus time to land before the fields are read.
        world.engine.te().StepSeconds(0.3);
        EXPECT_EQ(TopPopup(), nullptr);
        EXPECT_EQ(InputText(*view, "InputFieldMedicineName"), r.name);
        EXPECT_EQ(InputText(*view, "InputFieldMedicineDose"), r.dose);
        EXPECT_EQ(Input(*view, "InputFieldMedicineName")->isFocused() ||
                      Input(*view, "InputFieldMedicineDose")->isFocused(),
                  r.focused);
        // A field left focused would spoil the focus check of the next row.
        Input(*view, "InputFieldMedicineName")->DeactivateInputField();
        Input(*view, "InputFieldMedicineDose")->DeactivateInputField();
    }
    // A kind without a list offers the manual row alone.
    Choose(*view, "ToggleGroupReducerType", 2);
    EXPECT_EQ(PickerLabels().size(), 1u);
}

// The stored 5 ml of kind 2 is shown as 100 mg, the reverse of the conversion on saving. Deleting
// cancels the reminder only when the date kept for it equals the date of the deleted dose: with
// both at 08:00 cancels go out, with the kept date at 02:00 nothing is sent.
TEST_F(ViewVaccineInputMedicineTest, AnEditShowsTheDoseInMgAndADeleteCancelsTheMatchingReminder) {
    struct Case {
        const char* what;
        bool dateMatches;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"the reminder's dose", true, {"cancel"}},
        {"another dose", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        const std::string date = At(m_now.AddHours(-3));
        const HKeyValueDataNode::Ptr row = AddDose(date, "5", 2, "1");
        ASSERT_NE(row, nullptr);
        DataManager::SetString("LATEST_ALARM_REDUCER_DATE_7", c.dateMatches ? date : At(m_now.AddHours(-9)));
        ViewVaccineInputMedicine* view = Open(row);
        ASSERT_NE(view, nullptr);
        const engine::Ref<ViewVaccineInputMedicine> ref(view);
        EXPECT_EQ(InputText(*view, "InputFieldMedicineDose"), "100");
        EXPECT_EQ(view->ReducerIndex(), 1);
        EXPECT_TRUE(Shown(*view, "BtnTrash"));
        EXPECT_NE(TextOf(*view, "TextBtnOK").find("VIEW_INPUT_INOCULATION_FEVER_TEXT02"), std::string::npos);
        // Cleared after opening, so that just the calls made by the delete are compared.
        m_side->ClearCalls();
        view->OnBtnTrash();
        Settle();
        Answer(true);
        EXPECT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
        EXPECT_TRUE(Medicines().empty());
        std::vector<std::string> kinds;
        for (const std::string& s : Sent()) kinds.push_back(s.substr(0, s.find(' ')));
        if (c.dateMatches) {
            EXPECT_FALSE(kinds.empty());
            // An empty list would satisfy all_of, so the check above for at least one call is
            // needed too.
            EXPECT_TRUE(
                std::all_of(kinds.begin(), kinds.end(), [](const std::string& k) { return k == "cancel"; }));
        } else {
            EXPECT_TRUE(kinds.empty());
        }
    }
}

// A delete marks the row by an UPDATE, so a trigger on UPDATE makes it fail. The test fixes the
// order of the steps: the reminder may be cancelled only once the row has been written, or a dose
// still on record would lose it.
TEST_F(ViewVaccineInputMedicineTest, AFailedDeleteKeepsTheDoseAndItsReminder) {
    const std::string date = At(m_now.AddHours(-3));
    const HKeyValueDataNode::Ptr row = AddDose(date, "5", 2, "1");
    ASSERT_NE(row, nullptr);
    DataManager::SetString("LATEST_ALARM_REDUCER_DATE_7", date);
    ViewVaccineInputMedicine* view = Open(row);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
        "CREATE TRIGGER refuse BEFORE UPDATE ON md_data BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    m_side->ClearCalls();
    view->OnBtnTrash();
    Settle();
    Answer(true);
    Settle();
    EXPECT_EQ(Medicines().size(), 1u);
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the dose is still recorded: its reminder stays";
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse"));
}

// A reading of type 1 is not a medicine and must not be edited as one. The result of Open is
// ignored because the screen may already be gone when its passes end.
TEST_F(ViewVaccineInputMedicineTest, ARecordOfAnotherKindClosesTheScreen) {
    ASSERT_TRUE(
        diary().FromMDDataString(R"({"_id":"900","baby_id":"7","type":"1","date":"2021-06-15 09:00:00",)"
                                 R"("last_update_de":"2020-01-01 00:00:00","data_1":"37.0"})"));
    HKeyValueData readings = diary().GetMDDataItems(1, 7);
    ASSERT_EQ(readings.Count(), 1);
    Open(readings[0]);
    Settle();
    EXPECT_NE(TopViewName(), "ViewVaccineInputMedicine");
}

}  // namespace
}  // namespace vesko::test
