/*
 * Drives the medicine entry screen through its public handlers and reads back texts, fields,
 * popups and stored rows. A typical test prepares the child, locale, products or diary rows first,
 * then opens the screen, chooses toggles or picker rows, and steps the engine so that queued
 * popups and delayed focus take effect before the checks. The set-up has to come before the
 * opening, because the screen fills its form from it. Table-driven tests close the screen at the
 * end of each pass so that the next row starts from a fresh one. The tablet chooser is also tested
 * alone, without the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device/push/FirebaseManager.h"
#include "features/fever/PopupSelectTablet.h"
#include "features/fever/ViewInputMedicine.h"
#include "framework/core/text/Contrast.h"
#include "framework/core/text/HColor.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/popups/PopupInputText.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/fever/MedicineFixture.h"
#include "tests/support/FakeUiHooks.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

// Codes used throughout: forms are 1 liquid, 2 powder, 3 tablet, 4 suppository; kinds are 1
// acetaminophen, 2 ibuprofen, 3 dexibuprofen; 0 means nothing chosen yet. Toggles count from 0, so
// a test selects code n with index n - 1.
class ViewInputMedicineTest : public test::MedicineFixture {
protected:
    // Stores a type 2 row and hands back the node as the diary holds it, so that a test can open
    // the screen on that very record. The amount is stored in millilitres whatever the form, and
    // all values go in as JSON strings.
    HKeyValueDataNode::Ptr Dose(const std::string& a_strDate, const std::string& a_strMl, int a_nShape,
                                int a_nKind) {
        AddRecord(2, a_strDate,
                  R"("data_1":"0","data_2":")" + a_strMl + R"(","data_3":")" + std::to_string(a_nShape) +
                      R"(","data_4":")" + std::to_string(a_nKind) + R"(","data_5":"syrup","memo":"note")");
        HKeyValueData rows = Rows(2);
        // The row is found by its date alone and the first match wins, so dates must be unique
        // within the diary. A loop that reuses a date has to clear the records first, or it would
        // get the row of an earlier pass.
        for (int i = 0; i < rows.Count(); ++i)
            if (DiagnosisQuery::Member(*rows[i], "date") == a_strDate) return rows[i];
        // Open treats a null node as a new entry, so a caller that needs an edit depends on the
        // date matching exactly.
        return nullptr;
    }
    // Products of the three kinds for a child of 12 or more: the first list re-keyed for the guide, the third
    // with its keyed form, the second missing.
    static void SetProducts() {
        // The differences between the rows are what the tests rely on. MAX runs 0, 1, 2 over the
        // first three products to reach the three ways a dose is filled. Only Tab B has a NAME_KO,
        // which the picker then shows in place of NAME_EN. Tab D has one guide text in the list
        // and another in the keyed form, so the text on screen tells which was read.
        model().Data.Set("MAIN", HKeyValueData::FromJsonString(R"({
            "REDUCER_A_LIST":[{"ID":"1","D_MAX_MG":"1000"},{"ID":"2","D_MAX_MG":"800"},{"ID":"3","D_MAX_MG":"600"}],
            "REDUCER_A1_LIST":[
              {"ID":"101","NAME_EN":"Tab A","GUIDE_EN":"guide A","MD":"160","UN":"mg","MAX":"0"},
              {"ID":"102","NAME_EN":"Tab B","NAME_KO":"B ko","GUIDE_EN":"guide B","MD":"325","UN":"mg","MAX":"1"},
              {"ID":"103","NAME_EN":"Tab C","GUIDE_EN":"guide C","MD":"80","UN":"mg","MAX":"2"}],
            "REDUCER_A3_LIST":[{"ID":"301","NAME_EN":"Tab D","GUIDE_EN":"guide D","MD":"50","UN":"mg","MAX":"0"}],
            "REDUCER_A3_LIST_ID_KEY":{"301":{"ID":"301","NAME_EN":"Tab D","GUIDE_EN":"keyed guide D","MD":"50",
                                             "UN":"mg","MAX":"0"}}})"));
    }
    // Gives an empty list when no picker is open, so comparing it with the expected labels also
    // fails if the picker never appeared.
    static std::vector<std::string> PickerLabels() {
        std::vector<std::string> out;
        if (PopupSimplePicker* p = Picker())
            for (const auto& item : p->m_listItems) out.push_back(item.Label);
        return out;
    }
    // The result is null when no popup is open, so callers assert on it before touching its
    // buttons.
    static PopupSelectTablet* Tablets() {
        HPopup* popup = TopPopup();
        return popup ? popup->GetComponent<PopupSelectTablet>() : nullptr;
    }
};

// Date and time default to the test clock, which stands at 10:05 on 2026-12-18; the times expected
// in the other tests are offsets from that moment. The child's weight is shown with one decimal.
TEST_F(ViewInputMedicineTest, ANewEntry) {
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsInitDone());
    EXPECT_EQ(TopPopup(), nullptr);
    EXPECT_TRUE(Shown(*view, "BtnInfo"));
    EXPECT_FALSE(Shown(*view, "BtnTrash"));
    EXPECT_EQ(TextOf(*view, "TextBtnOK"), "input_ok");
    EXPECT_EQ(TextOf(*view, "TextWeight"), "10.0");
    EXPECT_EQ(TextOf(*view, "TextUnitWeight"), "kg");
    EXPECT_EQ(TextOf(*view, "TextEatDate"), "2026-12-18");
    EXPECT_EQ(TextOf(*view, "TextEatTime"), "오전 10:05");
    EXPECT_FALSE(Shown(*view, "TextMedicines"));
    EXPECT_FALSE(Shown(*view, "TextReduceNoticeWarning"));
    EXPECT_FALSE(Shown(*view, "ToggleButtonDexibuprofen")) << "outside the locale kr";
    EXPECT_EQ(view->MedicineIndex(), 0);
    EXPECT_EQ(view->ShapeCode(), 0);
    EXPECT_EQ(view->ReducerKind(), 0);
}

TEST_F(ViewInputMedicineTest, TheBackKeyClosesTheScreenOnceAndInfoListsTheReducers) {
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnBtnInfo();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "msg_reducer_list");
    EXPECT_EQ(TopPopup()->Params.GetString("Title").value_or(""), "title_reducer_list");
    Answer(true);
    // Counted after the reducer list has been answered, so the difference below is due to the back
    // key alone. Exactly one less proves that the screen is popped once, although the handler
    // returns false.
    const int before = Navigation::current()->GetViewCount();
    EXPECT_FALSE(view->OnBtnEscape()) << "the screen pops itself";
    world.engine.StepPasses(3);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Navigation::current()->GetViewCount(), before - 1);
}

// Without a record the delete handler must do nothing, not even ask for confirmation, even when it
// is called directly while its button is hidden.
TEST_F(ViewInputMedicineTest, ANewEntryHasNothingToDelete) {
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnBtnTrash();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopup(), nullptr);
}

TEST_F(ViewInputMedicineTest, AnEditedDoseShowsItsDoseInTheFormsUnit) {
    struct Row {
        const char* what;
        int shape;
        int kind;
        const char* ml;
        const char* dose;
        const char* unit;
    };
    // The same stored 5 ml is converted to the unit of the form. For kind 1 it is 32 mg per ml, so
    // 5 ml gives 160 mg; for kind 2 it is 20 mg per ml, so 5 ml gives 100 mg. The suppository
    // shows a number of pieces: 160 mg at 1.28 pieces works out to 125 mg each.
    const Row rows[] = {
        {"liquid", 1, 1, "5", "5.0", "ml"},
        {"powder", 2, 1, "5", "160", "mg"},
        {"tablet", 3, 2, "5", "100", "mg"},
        {"suppository", 4, 1, "5", "1.28", "pill"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row uses the same date, and Dose looks its record up by date, so a leftover from
        // the previous pass would be opened instead.
        ClearRecords();
        ViewInputMedicine* view = Open(Dose(Ago(30), row.ml, row.shape, row.kind));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TopPopup(), nullptr) << "the set-up's selections open no picker";
        EXPECT_EQ(view->ShapeCode(), row.shape);
        EXPECT_EQ(view->ReducerKind(), row.kind);
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineDose"), row.dose);
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineName"), "syrup");
        EXPECT_EQ(FieldText(*view, "InputFieldMemo"), "note");
        EXPECT_EQ(TextOf(*view, "UnitDose"), row.unit);
        EXPECT_EQ(TextOf(*view, "TextBtnOK"), "edit_device_info");
        EXPECT_TRUE(Shown(*view, "BtnTrash"));
        EXPECT_FALSE(Shown(*view, "BtnInfo"));
        // The kind of medicine is fixed once a record exists; the toggles can be seen but not
        // changed.
        EXPECT_FALSE(Group(*view, "ToggleGroupMedicine")->GetInteractable());
        EXPECT_EQ(view->m_dateEatDateTime, m_now.AddMinutes(-30));
        view->OnBtnBack();
        world.engine.StepPasses(2);
        EXPECT_FALSE(IsOpen());
    }
}

// The child is 13 by the test clock. The record says liquid, yet the form becomes tablet and the
// choices of form are hidden. Products are loaded here so that a picker could open if the set-up's
// own selection were mistaken for a tap.
TEST_F(ViewInputMedicineTest, AnOlderChildsDoseIsShownAsATabletWithoutAPicker) {
    SetChild("2013-01-01 00:00:00", "40");
    SetProducts();
    ViewInputMedicine* view = Open(Dose(Ago(30), "5", 1, 1));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsOverAge12());
    EXPECT_EQ(view->ShapeCode(), 3);
    EXPECT_EQ(TopPopup(), nullptr) << "the kind selected by the set-up asks for no product";
    for (const char* hidden : {"TextType2", "ToggleGroupShape", "SL4_TextAreaGroup", "BtnInfo"})
        EXPECT_FALSE(Shown(*view, hidden)) << hidden;
    EXPECT_EQ(TextOf(*view, "UnitDose"), "mg");
}

TEST_F(ViewInputMedicineTest, ARecordOfAnotherKindClosesTheScreen) {
    struct Row {
        const char* what;
        const char* fields;
        int type;
        bool opens;
    };
    // The type alone does not decide. Type 2 opens with data_1 at "1", while type 4 is refused
    // with that same value and accepted with "2".
    const Row rows[] = {
        {"a reading", R"("data_1":"38.0")", 1, false},
        {"a symptom note", R"("data_1":"1")", 4, false},
        {"an antibiotic note", R"("data_1":"2")", 4, true},
        {"another medicine", R"("data_1":"1")", 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        AddRecord(row.type, Ago(30), row.fields);
        // The capture has to exist before Open, since the refusal is logged while the screen is
        // opening.
        engine::LogCapture log;
        Open(Rows(row.type)[0]);
        EXPECT_EQ(IsOpen(), row.opens);
        EXPECT_EQ(log.Count("not a medicine record"), row.opens ? 0 : 1);
        if (IsOpen()) {
            Navigation::current()->PopView();
            world.engine.StepPasses(2);
        }
    }
}

// Hints round the limits to the nearest half millilitre and then convert. At 11 kg, 0.34 ml/kg
// gives 3.74, shown as 3.5, and 0.35 ml/kg gives 3.85, shown as 4.0. In mg the acetaminophen range
// 3.5 to 5.5 ml becomes 112 to 176 at 32 mg per ml, and the ibuprofen range 4.0 to 5.5 ml becomes
// 80 to 110 at 20 mg per ml.
TEST_F(ViewInputMedicineTest, TheDoseHintAndCommentOfAYoungerChild) {
    SetChild("2024-12-18 00:00:00", "11");
    struct Row {
        const char* what;
        int shape;
        int kind;
        const char* unit;
        const char* hint;
        const char* comment;
    };
    const Row rows[] = {
        {"acetaminophen syrup at 0.34 ml/kg", 1, 1, "ml", "dose 3.5 ~ 5.5ml", "reduce_notice_1"},
        {"ibuprofen syrup at 0.35 ml/kg", 1, 2, "ml", "dose 4.0 ~ 5.5ml", "reduce_notice_5"},
        {"acetaminophen tablets in mg", 3, 1, "mg", "dose 112 ~ 176mg", "reduce_notice_3"},
        {"ibuprofen powder in mg", 2, 2, "mg", "dose 80 ~ 110mg", "reduce_notice_2"},
        {"a suppository has no hint", 4, 1, "pill", "", "reduce_notice_4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        Choose(*view, "ToggleGroupShape", row.shape - 1);
        Choose(*view, "ToggleGroupReducerType", row.kind - 1);
        EXPECT_EQ(TextOf(*view, "UnitDose"), row.unit);
        EXPECT_EQ(TextOf(*view, "TextCapacity"), row.hint);
        // An empty expected hint means that the text object itself is hidden, not merely blank.
        EXPECT_EQ(Shown(*view, "TextCapacity"), *row.hint != 0);
        EXPECT_EQ(TextOf(*view, "TextComment"), row.comment);
        EXPECT_TRUE(Shown(*view, "TextMedicines"));
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// For a child over 12, tapping a kind opens the product picker, and MAX decides what follows: 0
// fills the dose straight away, 1 opens the tablet chooser with a single tablet on offer, 2 also
// offers two tablets.
TEST_F(ViewInputMedicineTest, AnOlderChildChoosesAProduct) {
    SetChild("2013-01-01 00:00:00", "40");
    SetProducts();
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, "ToggleGroupReducerType", 0);
    EXPECT_EQ(TextOf(*view, "TextMedicines"), "acetaminophen_list_1");
    EXPECT_EQ(PickerLabels(),
              (std::vector<std::string>{"Tab A 160mg", "B ko 325mg", "Tab C 80mg", "INPUT_MANUALLY"}));
    EXPECT_EQ(Picker()->Params.GetString("Title").value_or(""), "SELECT_REDUCER");

    PickRow(0);
    EXPECT_EQ(TopPopup(), nullptr) << "MAX 0 fills the dose at once";
    EXPECT_EQ(FieldText(*view, "InputFieldMedicineDose"), "160");
    EXPECT_EQ(FieldText(*view, "InputFieldMedicineName"), "Tab A");
    EXPECT_EQ(TextOf(*view, "TextComment"), "Tab A 160mg : guide A");
    EXPECT_FALSE(Shown(*view, "TextCapacity"));

    struct Row {
        const char* what;
        size_t row;
        bool twoShown;
        PopupSelectTablet::ResultCode answer;
        const char* dose;
    };
    // The second column is the picker row: 1 is Tab B at 325 mg, 2 is Tab C at 80 mg. Two tablets
    // of Tab C therefore give 2 x 80 = 160, and typing leaves the field empty for the user.
    const Row rows[] = {
        {"one tablet only", 1, false, PopupSelectTablet::ResultCode::Btn01, "325"},
        {"two tablets double the dose", 2, true, PopupSelectTablet::ResultCode::Btn02, "160"},
        {"typed", 2, true, PopupSelectTablet::ResultCode::Btn03, ""},
        {"cancel keeps the dose", 2, true, PopupSelectTablet::ResultCode::Cancel, "7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A known old value shows whether an answer replaced the dose, emptied it or, on cancel,
        // left it alone.
        Field(*view, "InputFieldMedicineDose")->SetText("7");
        // The kind is already selected from the previous pick; tapping it again must still open
        // the picker.
        Choose(*view, "ToggleGroupReducerType", 0);
        PickRow(row.row);
        PopupSelectTablet* tablets = Tablets();
        ASSERT_NE(tablets, nullptr);
        EXPECT_EQ(tablets->Buttons["Btn02"]->object().activeSelf(), row.twoShown);
        switch (row.answer) {
            case PopupSelectTablet::ResultCode::Btn01:
                tablets->OnBtn01();
                break;
            case PopupSelectTablet::ResultCode::Btn02:
                tablets->OnBtn02();
                break;
            case PopupSelectTablet::ResultCode::Btn03:
                tablets->OnBtn03();
                break;
            case PopupSelectTablet::ResultCode::Cancel:
                tablets->OnBtnClose();
                break;
        }
        EXPECT_FALSE(Field(*view, "InputFieldMedicineDose")->isFocused()) << "not at once";
        // Focus moves to the dose field only after a short delay, so the check just before this
        // step expects none and the one after it expects focus for the typed answer alone.
        world.engine.te().StepSeconds(0.3);
        EXPECT_EQ(TopPopup(), nullptr);
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineDose"), row.dose);
        EXPECT_EQ(Field(*view, "InputFieldMedicineDose")->isFocused(),
                  row.answer == PopupSelectTablet::ResultCode::Btn03);
        // Drops the focus left by the typed answer; otherwise the cancel row that follows would
        // find the field still focused.
        Field(*view, "InputFieldMedicineDose")->DeactivateInputField();
    }
}

TEST_F(ViewInputMedicineTest, TypingTheProductFocusesTheNameLater) {
    SetChild("2013-01-01 00:00:00", "40");
    SetProducts();
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Field(*view, "InputFieldMedicineName")->SetText("old");
    Field(*view, "InputFieldMedicineDose")->SetText("7");
    Choose(*view, "ToggleGroupReducerType", 0);
    // Row 3 is the manual entry behind the three products. It empties both name and dose, so
    // nothing of an earlier product is left beside a typed name.
    PickRow(3);
    EXPECT_EQ(FieldText(*view, "InputFieldMedicineName"), "");
    EXPECT_EQ(FieldText(*view, "InputFieldMedicineDose"), "");
    EXPECT_FALSE(Field(*view, "InputFieldMedicineName")->isFocused());
    world.engine.te().StepSeconds(0.3);
    EXPECT_TRUE(Field(*view, "InputFieldMedicineName")->isFocused());
}

TEST_F(ViewInputMedicineTest, TheProductGuideComesFromTheKeyedListAndAMissingListOffersOnlyTyping) {
    // The third kind is offered only in this locale, so it must be set before the screen opens.
    SetLocale("kr");
    SetChild("2013-01-01 00:00:00", "40");
    SetProducts();
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Choose(*view, "ToggleGroupReducerType", 2);
    PickRow(0);
    EXPECT_EQ(TextOf(*view, "TextComment"), "Tab D 50mg : keyed guide D");
    // Created after the first choice, so the count covers only the kind that has no list. A
    // missing list is logged once and still leaves the manual entry usable.
    engine::LogCapture log;
    Choose(*view, "ToggleGroupReducerType", 1);
    EXPECT_EQ(PickerLabels(), std::vector<std::string>{"INPUT_MANUALLY"});
    EXPECT_EQ(log.Count("no product list"), 1);
}

// The notice appears when ibuprofen and dexibuprofen meet on one calendar day; the same kind
// again, or acetaminophen on either side, does not raise it. The record being edited is left out
// of the comparison, or changing its kind would warn about itself.
TEST_F(ViewInputMedicineTest, TheMixingNotice) {
    SetLocale("kr");
    struct Row {
        const char* what;
        const char* doseAt;  // a dose of the diary
        int doseKind;
        bool editIt;
        double doseHoursAgo;  // the entry's time
        int kind;
        bool shown;
    };
    // Both ends of the day are inclusive, so a dose at 00:00 belongs to two days. With the clock
    // at 10:05, an entry 14.1 hours back falls at 19:59 on the 17th and still meets the dose at
    // midnight of the 18th; an entry 0.1 hours back falls at 09:59 on the 18th and meets it too.
    const Row rows[] = {
        {"ibuprofen after dexibuprofen today", "2026-12-18 08:00:00", 3, false, 0.1, 2, true},
        {"dexibuprofen again", "2026-12-18 08:00:00", 3, false, 0.1, 3, false},
        {"acetaminophen is never mixed", "2026-12-18 08:00:00", 3, false, 0.1, 1, false},
        {"nor is an acetaminophen dose of the day", "2026-12-18 08:00:00", 1, false, 0.1, 2, false},
        {"a dose at midnight counts for the day before", "2026-12-18 00:00:00", 3, false, 14.1, 2, true},
        {"and for its own day", "2026-12-18 00:00:00", 3, false, 0.1, 2, true},
        {"another day", "2026-12-17 08:00:00", 3, false, 0.1, 2, false},
        {"the edited dose itself does not count", "2026-12-18 08:00:00", 3, true, 0.1, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        const HKeyValueDataNode::Ptr dose = Dose(row.doseAt, "3", 1, row.doseKind);
        ViewInputMedicine* view = Open(row.editIt ? dose : nullptr);
        ASSERT_NE(view, nullptr);
        // The time must be set before the kind is chosen, because choosing the kind is what
        // evaluates the notice.
        view->m_dateEatDateTime = m_now.AddHours(-row.doseHoursAgo);
        Choose(*view, "ToggleGroupReducerType", row.kind - 1);
        EXPECT_EQ(Shown(*view, "TextReduceNoticeWarning"), row.shown);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// In the locale kr, choosing powder opens a list of sachets. A sachet with a strength sets the
// kind and asks for a number of sachets; one without a strength only shows a guide. Elsewhere the
// form change empties the fields and no popup follows.
TEST_F(ViewInputMedicineTest, PowderSachetsInTheLocaleKr) {
    for (const char* locale : {"us", "kr"}) {
        SCOPED_TRACE(locale);
        SetLocale(locale);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        Field(*view, "InputFieldMedicineName")->SetText("old");
        Choose(*view, "ToggleGroupShape", 1);
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineName"), "") << "a form change empties name and dose";
        if (std::string(locale) == "us") {
            EXPECT_EQ(TopPopup(), nullptr) << "no sachets outside kr";
            view->OnBtnBack();
            world.engine.StepPasses(2);
            continue;
        }
        EXPECT_EQ(PickerLabels(), (std::vector<std::string>{"sachet 0", "sachet 1", "sachet 2", "sachet 3",
                                                            "sachet 4", "sachet 5", "sachet 6"}));
        for (const size_t guide : {5u, 6u}) {
            // The first guide entry uses the picker opened by the form choice above. That picker
            // is gone after the pick, so the second needs the form tapped again.
            if (guide == 6u) Choose(*view, "ToggleGroupShape", 1);
            PickRow(guide);
            EXPECT_EQ(TopPopupMessage(), "msg_guide_powder_3")
                << "an entry without a strength shows the guide";
            Answer(true);
            EXPECT_EQ(view->ReducerKind(), 0) << "and chooses nothing";
        }

        Choose(*view, "ToggleGroupShape", 1);
        PickRow(4);
        EXPECT_EQ(view->ReducerKind(), 2) << "the ibuprofen sachet";
        // Declining the question for the number of sachets closes it, so the next choice starts
        // with no popup in the way.
        Answer(false);
        Choose(*view, "ToggleGroupShape", 1);
        PickRow(1);
        EXPECT_EQ(view->ReducerKind(), 1);
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineName"), "sachet 1");
        EXPECT_EQ(TopPopupMessage(), "sachets 0.7 to 1") << "112 to 160 mg of 160-mg sachets for 10 kg";
        HPopup* input = TopPopup();
        ASSERT_NE(input, nullptr);
        // The typed count is multiplied by the sachet's strength: 1.5 x 160 mg gives 240.0. It
        // lies above the suggested 0.7 to 1, which is advice and not a limit.
        input->object().GetComponentInChildren<engine::NativeKeyboardField>()->SetText("1.5");
        input->GetComponent<PopupInputText>()->OnBtnOK();
        world.engine.StepPasses(3);
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineDose"), "240.0");
    }
}

TEST_F(ViewInputMedicineTest, TheWeightWheel) {
    struct Row {
        const char* what;
        int unit;
        const char* weight;
        size_t wholes;
        int whole;
        int tenth;
        const char* typed;
        const char* shown;
    };
    // The first wheel starts at "1", so a whole number n sits at index n - 1: 12.5 kg selects
    // index 11 and tenth 5. Stored weights are in kilograms, so in pounds 10 becomes 22.0 and
    // selects index 21 and tenth 0. The wheel ends at 200 kg or 440 pounds, and a typed 250 kg is
    // brought down to 200.0.
    const Row rows[] = {
        {"kilograms", 0, "12.5", 200, 11, 5, "", "12.5"},
        {"pounds", 1, "10", 440, 21, 0, "", "22.0"},
        {"a typed weight is made valid", 0, "12.5", 200, 11, 5, "250", "200.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetChild("2024-12-18 00:00:00", row.weight);
        model().option.SetUnitWeight(row.unit);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        view->OnBtnWeight();
        world.engine.StepPasses(3);
        PopupScrollPicker* picker = TopPopup() ? TopPopup()->GetComponent<PopupScrollPicker>() : nullptr;
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->m_columnItems.size(), 2u);
        EXPECT_EQ(picker->m_columnItems[0]->ListItems.size(), row.wholes);
        EXPECT_EQ(picker->m_columnItems[0]->ListItems.front(), "1");
        EXPECT_EQ(picker->m_columnItems[1]->ListItems.size(), 10u);
        EXPECT_EQ(picker->m_columnItems[0]->SelectedIndex, row.whole);
        EXPECT_EQ(picker->m_columnItems[1]->SelectedIndex, row.tenth);
        // Typed text takes precedence over the wheels; where it is empty, OK takes the selected
        // rows.
        if (*row.typed) picker->m_inputCustom->SetText(row.typed);
        picker->OnBtnOK();
        world.engine.StepPasses(3);
        EXPECT_EQ(TextOf(*view, "TextWeight"), row.shown);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewInputMedicineTest, TheWeightWarningColourAfterFifteenDays) {
    struct Row {
        const char* what;
        std::string updated;
        const char* colour;
        bool warning;
    };
    // The rows lie on either side of the limit, at 14 and 16 days. A child without an update date
    // counts as not stale, so an empty string must not be read as a very old date.
    const Row rows[] = {
        {"never updated", "", ViewInputMedicine::kWeightHintColour, false},
        {"14 days ago", At(m_now.AddDays(-14)), ViewInputMedicine::kWeightHintColour, false},
        {"16 days ago", At(m_now.AddDays(-16)), ViewInputMedicine::kWeightStaleColour, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        model().DataCache.SelBabyData()->SetChild("last_update_weight", row.updated);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        engine::Text* text = view->Texts["TextWeightWarning"];
        EXPECT_EQ(text->color(), HColor::Create().FromHexString(row.colour).ToColor());
        EXPECT_EQ(text->fontStyle() == engine::Text::FontStyle::Bold, row.warning);
        // Either reads on the white screen (AA: 4.5:1 for text this size).
        EXPECT_GE(contrast::Ratio(text->color(), engine::Color::White()), 4.5);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Opened directly with its parameters, which isolates the chooser from the screen. Max 1 hides the
// second button and an empty message hides the text.
TEST_F(ViewInputMedicineTest, TheTabletChooserAnswersOnceAndCloses) {
    struct Row {
        const char* what;
        int max;
        const char* message;
        int press;  // 1 to 3 its buttons, 0 the close button, -1 the back key
        PopupSelectTablet::ResultCode code;
    };
    const Row rows[] = {
        {"one tablet", 2, "guide", 1, PopupSelectTablet::ResultCode::Btn01},
        {"two tablets", 2, "guide", 2, PopupSelectTablet::ResultCode::Btn02},
        {"typed, one tablet only", 1, "", 3, PopupSelectTablet::ResultCode::Btn03},
        {"closed", 1, "guide", 0, PopupSelectTablet::ResultCode::Cancel},
        {"the back key", 2, "guide", -1, PopupSelectTablet::ResultCode::Cancel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<PopupSelectTablet::ResultCode> answers;
        // The chooser hands its parameters back with the answer, so the receiver can still read
        // Max. The list is captured by reference and must outlive the popup, which the last check
        // of each pass confirms is closed.
        PopupSelectTablet::Callback cb = [&answers](PopupSelectTablet::ResultCode a_code, HParams a_params) {
            answers.push_back(a_code);
            EXPECT_EQ(a_params.GetInt("Max") > 0, true);
        };
        Navigation::current()->PushPopup(
            "PopupSelectTablet",
            HParams::Create().SetInt("Max", row.max).SetString("Message", row.message).Set("Callback", cb));
        world.engine.StepPasses(3);
        PopupSelectTablet* tablets = Tablets();
        ASSERT_NE(tablets, nullptr);
        EXPECT_EQ(tablets->Buttons["Btn02"]->object().activeSelf(), row.max != 1);
        EXPECT_EQ(tablets->Texts["TextMessage"]->object().activeSelf(), *row.message != 0);
        if (*row.message) {
            EXPECT_EQ(tablets->Texts["TextMessage"]->text(), row.message);
        }
        switch (row.press) {
            case 1:
                tablets->OnBtn01();
                // A second press before the engine steps stands for a quick double tap; only the
                // first answer may reach the callback.
                tablets->OnBtn02();
                break;
            case 2:
                tablets->OnBtn02();
                tablets->OnBtn01();
                break;
            case 3:
                tablets->OnBtn03();
                break;
            case 0:
                tablets->OnBtnClose();
                break;
            default:
                // The back key returns false, yet it must still close the chooser and report a
                // cancel, so that the caller is not left waiting.
                EXPECT_FALSE(tablets->OnBtnEscape());
                break;
        }
        world.engine.StepPasses(3);
        EXPECT_EQ(answers, std::vector<PopupSelectTablet::ResultCode>{row.code}) << "exactly once";
        EXPECT_EQ(TopPopup(), nullptr);
    }
}

TEST_F(ViewInputMedicineTest, AFutureDateIsRefusedAtOnceAFutureTimeOnlyByOK) {
    // Replaces the platform's date and time pickers with a fake that records each request, so the
    // test can check what was asked and answer it itself.
    test::ScopedUiHooks ui;
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    const DateTime start = m_now.AddHours(-3);
    view->m_dateEatDateTime = start;
    const auto pick = [&](bool a_bTime, const DateTime& a_dt) {
        ASSERT_EQ(ui.fake().pickers.size(), 1u);
        EXPECT_EQ(ui.fake().pickers[0].bTime, a_bTime);
        EXPECT_EQ(ui.fake().pickers[0].dateDefault, view->m_dateEatDateTime);
        // The callback is moved out before the list is cleared, since clearing destroys the entry
        // that owns it. Clearing before the call also means that the next request is again the
        // only one recorded.
        auto cb = std::move(ui.fake().pickers[0].cb);
        ui.fake().pickers.clear();
        cb(true, a_dt);
        world.engine.StepPasses(2);
    };
    view->OnBtnEatDate();
    pick(false, m_now.AddDays(1));
    EXPECT_EQ(TopPopupMessage(), "over_time");
    EXPECT_EQ(view->m_dateEatDateTime, start);
    Answer(true);

    view->OnBtnEatDate();
    // The picker delivers midnight, but only the day is taken over: the entry keeps 07:05, three
    // hours before the test clock.
    pick(false, DateTime(2026, 12, 17, 0, 0, 0));
    EXPECT_EQ(TopPopup(), nullptr);
    EXPECT_EQ(TextOf(*view, "TextEatDate"), "2026-12-17");
    EXPECT_EQ(TextOf(*view, "TextEatTime"), "오전 07:05") << "the day only";

    view->m_dateEatDateTime = start;
    view->OnBtnEatTime();
    // 23:30 is later than the clock's 10:05, yet the screen shows it. The check against the future
    // is left to OK, which then stores no row.
    pick(true, DateTime(2026, 12, 18, 23, 30, 0));
    EXPECT_EQ(TopPopup(), nullptr) << "a time is taken as it is";
    EXPECT_EQ(TextOf(*view, "TextEatTime"), "오후 11:30");
    Choose(*view, "ToggleGroupMedicine", 1);
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "over_time") << "and refused by OK";
    EXPECT_EQ(Rows(2).Count(), 0);
}

TEST_F(ViewInputMedicineTest, TheOpeningIsAnAnalyticsEventAndTheTutorialFollowsUnlessSkipped) {
    FirebaseManager::ResetForTests();
    FirebaseManager* analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    world.engine.StepPasses(3);
    phone::PushService& service = phone::PushService::Of(world.engine.te().engine());
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        DataManager::SetBool("TUTORIAL_02_SKIP", skip);
        // The service keeps its events across both passes, so the test compares with the count
        // from before the opening.
        const size_t before = service.events().size();
        test::StubScreens stubs;
        stubs.Add(*Navigation::current(), "PopupTutorial", [](test::StubOpening& a_o) { a_o.Close(); });
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(service.events().size(), before + 1);
        EXPECT_EQ(service.events().back(), "P_FeverReducerMedicine");
        // The tutorial follows after a short delay, unlike the analytics event, which is already
        // there when the screen has opened.
        world.engine.te().StepSeconds(0.2);
        world.engine.StepPasses(2);
        // The tutorial popup is the home screens': a stand-in counts its opening.
        ASSERT_EQ(stubs.Count("PopupTutorial"), skip ? 0 : 1);
        if (!skip) {
            EXPECT_EQ(stubs.Last("PopupTutorial")->bag().GetInt("Index"), 2);
        }
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
    // The manager is destroyed and a frame is run before its shared state is reset, so later tests
    // do not start with this instance.
    engine::Object::Destroy(&analytics->object());
    world.engine.StepFrame();
    FirebaseManager::ResetForTests();
}

}  // namespace
