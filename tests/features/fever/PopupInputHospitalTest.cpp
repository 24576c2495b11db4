/*
 * Drives the hospital visit form as a parent would, through buttons, pickers and toggles, and
 * checks both what it shows and which fields reach the diary. A test either stores a row with
 * Note() and opens it, or opens the form empty; it then presses BtnModify where a stored visit has
 * to be edited, gives answers and presses BtnSave. Settle() has to run before the stored rows or
 * m_answers are read, since a write and its callback finish later. The fixture's clock m_now, the
 * current language and the stack of open popups are shared state, so loops that open several forms
 * have to leave them ready for the next round.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/fever/PopupInputHospital.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/features/fever/NoteFixture.h"

using namespace vesko;

namespace {

// A complete influenza visit in stored form. Choices from the two toggle groups are written one
// higher than their index: "2026-12-16_3" is a start date with start time index 2, and "2" in
// data_6 is vaccination index 1. In data_5 the first number is the patient in the family and the
// second the patient in the group, so "1_0" means family only. data_3 is different and holds the
// index itself: type A is 0, type B is 1.
constexpr const char* kInfluenzaVisit =
    R"("data_1":"3","data_2":"8","data_3":"1","data_4":"2026-12-16_3","data_5":"1_0","data_6":"2",)"
    R"("data_7":"2026-10-01","memo":"tamiflu")";

class PopupInputHospitalTest : public test::NoteFixture {
protected:
    // Without an item the form opens as a new visit ready for input; with one it opens that stored
    // visit in reading mode, and BtnModify is needed before its answers can be changed.
    PopupInputHospital* OpenVisit(HKeyValueDataNode::Ptr a_item = nullptr) {
        return Open<PopupInputHospital>("PopupInputHospital", a_item);
    }
    // Presses the drop-down's button and answers the picker this opens. The label must be one of
    // the current language, so the same entry is "ko flu" under language 0 and "en flu" under
    // language 1.
    void Pick(PopupInputHospital& a_popup, const char* a_szButton, const std::string& a_strLabel) {
        Press(a_popup, a_szButton);
        PickLabels({a_strLabel});
    }
    // Looks a button up by its position in a toggle group. Nothing checks the position, and a
    // negative one would turn into a huge size_t, so callers with optional answers have to skip -1
    // before they call.
    static ToggleButton* Choice(PopupInputHospital& a_popup, const char* a_szGroup, int a_nIndex) {
        ToggleButtonSelector* group =
            a_popup.DicMarks[a_szGroup]->object().GetComponent<ToggleButtonSelector>();
        return group->ToggleButtons[static_cast<size_t>(a_nIndex)].Get();
    }
    // The two patient switches are looked up by name because they belong to no group: each is on
    // or off by itself, so both may be on together.
    static ToggleButton* Switch(PopupInputHospital& a_popup, const char* a_szName) {
        return a_popup.ToggleButtons[a_szName];
    }
    // A new influenza visit with every answer given through the rows of the language's form.
    PopupInputHospital* NewInfluenza(int a_nVaccination) {
        // The fixed answers are type A, stored as "0", and start time index 1, stored as "_2"
        // behind the date. Only the vaccination varies between callers.
        PopupInputHospital* popup = OpenVisit();
        if (!popup) return nullptr;
        Pick(*popup, "BtnDiagnosis", "ko flu");
        Pick(*popup, "BtnInfType", "ko type A");
        Choice(*popup, "ToggleGroupStartTime", 1)->OnBtnOn();
        Choice(*popup, "ToggleGroupHistory", a_nVaccination)->OnBtnOn();
        // Lets the engine run two passes after the clicks, so that callers check the form's
        // visible rows only once those have been processed.
        world.engine.StepPasses(2);
        return popup;
    }
    // Collects the fields in one fixed order, so that a whole visit can be compared with a single
    // vector. Expected values in the tests have to follow this order: kind, diagnosis, type,
    // start, patients, vaccination, vaccination date, memo.
    static std::vector<std::string> InfluenzaFields(const HKeyValueDataNode::Ptr& a_row) {
        std::vector<std::string> out;
        for (const char* key : {"data_1", "data_2", "data_3", "data_4", "data_5", "data_6", "data_7", "memo"})
            out.push_back(Field(a_row, key));
        return out;
    }
    // A new visit carries the time of its opening, and a time equal to now is not yet in the past.
    // One minute more makes that time acceptable to the save.
    void Later() { m_now = m_now.AddMinutes(1); }
};

TEST_F(PopupInputHospitalTest, AnInfluenzaVisitIsReadBackIntoTheBlockAndWrittenUnchanged) {
    const HKeyValueDataNode::Ptr stored = Note(kInfluenzaVisit);
    // Copied before the form opens, because the save writes to the same stored visit and the
    // comparison at the end needs the values from before.
    const std::vector<std::string> before = InfluenzaFields(stored);
    PopupInputHospital* popup = OpenVisit(stored);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextDiagnosis"), "ko flu");
    EXPECT_FALSE(Shown(*popup, "LayoutInfluenza")) << "hidden while reading";
    Press(*popup, "BtnModify");
    EXPECT_TRUE(Shown(*popup, "LayoutInfluenza"));
    EXPECT_EQ(TextOf(*popup, "TextInfType"), "ko type B");
    EXPECT_EQ(TextOf(*popup, "TextInfStartDate"), "2026-12-16");
    // The stored "_3" comes back as index 2. The index, the label text and the lit toggle are
    // checked separately, since they are three views of one answer that could drift apart.
    EXPECT_EQ(popup->StartTimeIndex(), 2);
    EXPECT_EQ(TextOf(*popup, "TextInfStartTime"), "ko 24 to 48h");
    EXPECT_TRUE(Choice(*popup, "ToggleGroupStartTime", 2)->On());
    EXPECT_TRUE(Switch(*popup, "TogglePatientInFamily")->On());
    EXPECT_FALSE(Switch(*popup, "TogglePatientInGroup")->On());
    EXPECT_EQ(popup->VaccinationIndex(), 1);
    EXPECT_TRUE(Choice(*popup, "ToggleGroupHistory", 1)->On());
    EXPECT_EQ(TextOf(*popup, "TextVaccSelect"), "ko one dose");
    EXPECT_EQ(TextOf(*popup, "TextVaccinateDate"), "2026-10-01");
    EXPECT_TRUE(Shown(*popup, "ObjVaccinateDate"));
    Press(*popup, "BtnSave");
    Settle();
    ASSERT_EQ(m_answers.got.size(), 1u);
    // Nothing was edited, so reading and writing must be exact inverses: any slip in the shift by
    // one or in the order of a pair such as "1_0" would show up here.
    EXPECT_EQ(InfluenzaFields(Notes()[0]), before);
}

TEST_F(PopupInputHospitalTest, FieldsThatDoNotParseShowNothingAndAreNotSavedUnconfirmed) {
    // The diagnosis is valid, so the influenza block opens, while each of its fields fails in its
    // own way: "x" and "q" are no numbers, "garbage_z" has neither a date nor an index, "_" has
    // two empty halves, and "2026-13-45" looks like a date but has month 13. Dates fall back to
    // the opening's day; choices stay unanswered at -1.
    PopupInputHospital* popup = OpenVisit(Note(
        R"("data_1":"3","data_2":"8","data_3":"x","data_4":"garbage_z","data_5":"_","data_6":"q","data_7":"2026-13-45")"));
    ASSERT_NE(popup, nullptr);
    Press(*popup, "BtnModify");
    EXPECT_EQ(TextOf(*popup, "TextInfType"), "");
    EXPECT_EQ(TextOf(*popup, "TextInfStartDate"), "2026-12-18") << "the opening's date";
    EXPECT_EQ(popup->StartTimeIndex(), -1);
    EXPECT_EQ(popup->VaccinationIndex(), -1);
    EXPECT_EQ(TextOf(*popup, "TextVaccinateDate"), "2026-12-18");
    Later();
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko influenza answers missing");
    CloseTopPopup();
    Settle();
    EXPECT_EQ(Field(Notes()[0], "data_3"), "x") << "the stored visit is untouched";

    // The refused save left the form open, so it is closed here before the second case. That one
    // breaks the diagnosis itself: "flu" is text where a number is expected, so no diagnosis
    // counts as chosen.
    ClearRecords();
    CloseTopPopup();
    popup = OpenVisit(Note(R"("data_1":"3","data_2":"flu")"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextDiagnosis"), "ko select") << "the empty drop-down says what it asks for";
    Press(*popup, "BtnModify");
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko choose a diagnosis");
}

TEST_F(PopupInputHospitalTest, OldDiagnosesTenAndElevenShowTheirLabelAndAreSavedAsNine) {
    struct Row {
        const char* stored;
        const char* label;
    };
    const Row rows[] = {{"10", "ko old ten"}, {"11", "ko old eleven"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        ClearRecords();
        PopupInputHospital* popup =
            OpenVisit(Note(std::string(R"("data_1":"3","data_2":")") + row.stored + "\""));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(TextOf(*popup, "TextDiagnosis"), row.label);
        // The drop-down is left alone between BtnModify and BtnSave, so the change from "10" or
        // "11" to "9" comes from the form itself and not from a new choice by the parent.
        Press(*popup, "BtnModify");
        Press(*popup, "BtnSave");
        Settle();
        EXPECT_EQ(Field(Notes()[0], "data_2"), "9");
    }
}

TEST_F(PopupInputHospitalTest, AnotherDiagnosisEmptiesTheInfluenzaFields) {
    PopupInputHospital* popup = OpenVisit(Note(kInfluenzaVisit));
    ASSERT_NE(popup, nullptr);
    Press(*popup, "BtnModify");
    Pick(*popup, "BtnDiagnosis", "ko cold");
    EXPECT_FALSE(Shown(*popup, "LayoutInfluenza"));
    Press(*popup, "BtnSave");
    Settle();
    // "ko cold" is stored as "1". The five influenza fields, data_3 to data_7, are written empty
    // rather than left at their old values, while the memo, which belongs to every diagnosis,
    // survives.
    EXPECT_EQ(InfluenzaFields(Notes()[0]),
              (std::vector<std::string>{"3", "1", "", "", "", "", "", "tamiflu"}));
}

TEST_F(PopupInputHospitalTest, NoVaccinationHidesTheDateRowYetItsDateIsWritten) {
    PopupInputHospital* popup = NewInfluenza(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Shown(*popup, "ObjVaccinateDate"));
    // Going to index 2 and back to 0 shows that the date row follows each change of the group and
    // not just the first answer.
    Choice(*popup, "ToggleGroupHistory", 2)->OnBtnOn();
    EXPECT_TRUE(Shown(*popup, "ObjVaccinateDate"));
    Choice(*popup, "ToggleGroupHistory", 0)->OnBtnOn();
    EXPECT_FALSE(Shown(*popup, "ObjVaccinateDate"));
    Switch(*popup, "TogglePatientInGroup")->OnBtnOn();
    Later();
    Press(*popup, "BtnSave");
    Settle();
    ASSERT_EQ(Notes().Count(), 1);
    // Traced from the answers: type A gives "0", start index 1 gives "_2" behind the opening's
    // date, the group switch alone gives "0_1", and vaccination index 0 gives "1". The date in
    // data_7 is the opening's day, written although its row is hidden.
    EXPECT_EQ(InfluenzaFields(Notes()[0]),
              (std::vector<std::string>{"3", "8", "0", "2026-12-18_2", "0_1", "1", "2026-12-18", ""}));
}

TEST_F(PopupInputHospitalTest, TheLanguageChoosesTheToggleRowsOrThePickerRows) {
    struct Row {
        int language;
        bool toggles;
    };
    const Row rows[] = {{0, true}, {1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        // Set before the form is opened, so that the form comes up with the rows and labels of
        // this language.
        Language::SetLANGUAGE_TYPE(row.language);
        PopupInputHospital* popup = OpenVisit();
        ASSERT_NE(popup, nullptr);
        const std::string flu = row.language == 0 ? "ko flu" : "en flu";
        Pick(*popup, "BtnDiagnosis", flu);
        for (const char* name : {"ToggleGroupStartTime", "ToggleGroupHistory"})
            EXPECT_EQ(Shown(*popup, name), row.toggles) << name;
        for (const char* name : {"SymptomStartTimeType02", "VaccSelectType02"})
            EXPECT_EQ(Shown(*popup, name), !row.toggles) << name;
        if (!row.toggles) {
            // In this language the toggle groups are hidden but still hold the answers. Picking
            // "en over 48h" therefore has to turn on toggle 3 of the hidden group, and the save
            // can read one place whichever rows were used.
            Pick(*popup, "BtnInfStartTime", "en over 48h");
            Pick(*popup, "BtnVaccSelect", "en two doses");
            EXPECT_EQ(popup->StartTimeIndex(), 3) << "the picker sets the same group";
            EXPECT_TRUE(Choice(*popup, "ToggleGroupStartTime", 3)->On());
            EXPECT_EQ(popup->VaccinationIndex(), 2);
            EXPECT_TRUE(Shown(*popup, "ObjVaccinateDate"));
        } else {
            EXPECT_EQ(Choice(*popup, "ToggleGroupStartTime", 0)->GetText(), "ko within 12h");
        }
        CloseTopPopup();
    }
    // The language is set through a static call and outlives the form. The "ko" labels used by the
    // other tests belong to language 0.
    Language::SetLANGUAGE_TYPE(0);
}

TEST_F(PopupInputHospitalTest, MissingAnswersAreRefused) {
    struct Row {
        const char* what;
        bool diagnosis;
        bool type;
        int start;
        int vaccination;
        const char* alert;
    };
    // Each influenza row leaves out exactly one answer, with -1 for a toggle group that is not
    // touched, so the alert can only come from that gap. The first row leaves out everything and
    // shows that the diagnosis is asked for before the influenza answers.
    const Row rows[] = {
        {"no diagnosis", false, false, -1, -1, "ko choose a diagnosis"},
        {"no influenza type", true, false, 1, 1, "ko influenza answers missing"},
        {"no start time", true, true, -1, 1, "ko influenza answers missing"},
        {"no vaccination", true, true, 1, -1, "ko influenza answers missing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PopupInputHospital* popup = OpenVisit();
        ASSERT_NE(popup, nullptr);
        if (row.diagnosis) Pick(*popup, "BtnDiagnosis", "ko flu");
        if (row.type) Pick(*popup, "BtnInfType", "ko type B");
        if (row.start >= 0) Choice(*popup, "ToggleGroupStartTime", row.start)->OnBtnOn();
        if (row.vaccination >= 0) Choice(*popup, "ToggleGroupHistory", row.vaccination)->OnBtnOn();
        Later();
        Press(*popup, "BtnSave");
        EXPECT_EQ(TopMessage(), row.alert);
        // The first call closes the alert and the second the form below it, so the next row starts
        // without an open popup.
        CloseTopPopup();
        CloseTopPopup();
        Settle();
        EXPECT_EQ(Notes().Count(), 0);
        EXPECT_TRUE(m_answers.got.empty());
    }
}

TEST_F(PopupInputHospitalTest, EveryPickerRefusesAFutureTimeAtOnce) {
    struct Row {
        const char* button;
        const char* text;
        DateTime picked;
    };
    // Now is 2026-12-18 10:05 in this test. The time row is later by 25 minutes on the same day,
    // the date rows by one to three days at midnight.
    const Row rows[] = {
        {"BtnTime", "TextTime", DateTime(2026, 12, 18, 10, 30)},
        {"BtnDate", "TextDate", DateTime(2026, 12, 19, 0, 0)},
        {"BtnInfStartDate", "TextInfStartDate", DateTime(2026, 12, 20, 0, 0)},
        {"BtnVaccinateDate", "TextVaccinateDate", DateTime(2026, 12, 21, 0, 0)},
    };
    PopupInputHospital* popup = OpenVisit();
    ASSERT_NE(popup, nullptr);
    Pick(*popup, "BtnDiagnosis", "ko flu");
    // Any answer but "no vaccination" brings up the date row, whose button the last table row
    // presses.
    Choice(*popup, "ToggleGroupHistory", 1)->OnBtnOn();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        const std::string before = TextOf(*popup, row.text);
        Press(*popup, row.button);
        AnswerPicker(row.picked);
        // This stops the test on failure, because the next call closes whatever is on top: without
        // an alert that would be the form itself, and the rest of the loop would work on a closed
        // popup.
        ASSERT_EQ(TopMessage(), "ko later than now");
        EXPECT_EQ(TextOf(*popup, row.text), before);
        CloseTopPopup();
        Press(*popup, row.button);
        AnswerPicker(DateTime(2026, 12, 17, 9, 15));
        EXPECT_EQ(TopPopup(), popup->ViewComponent.Get()) << "a past time is taken";
    }
    EXPECT_EQ(TextOf(*popup, "TextInfStartDate"), "2026-12-17");
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 09:15");
}

TEST_F(PopupInputHospitalTest, TheScrollViewHasAFixedHeightUnlessAnInfluenzaVisitIsEdited) {
    PopupInputHospital* popup = OpenVisit(Note(kInfluenzaVisit));
    ASSERT_NE(popup, nullptr);
    engine::Object& scroll = popup->DicMarks["ScrollRect"]->object();
    engine::Object& layout = popup->DicMarks["Layout"]->object();
    // The two states are exact opposites. Flexible means no preferred height (-1), a flexible
    // height of 1 and vertical scrolling; fixed means a preferred height of 400, no flexible
    // height and no scrolling. The size fitter on the layout is enabled only in the fixed state.
    const auto expect = [&](bool a_bFlexible, const char* a_szWhen) {
        SCOPED_TRACE(a_szWhen);
        EXPECT_FLOAT_EQ(scroll.GetComponent<engine::LayoutElement>()->preferredHeight(),
                        a_bFlexible ? -1.f : 400.f);
        EXPECT_FLOAT_EQ(scroll.GetComponent<engine::LayoutElement>()->flexibleHeight(),
                        a_bFlexible ? 1.f : -1.f);
        EXPECT_EQ(scroll.GetComponent<engine::ScrollRect>()->vertical(), a_bFlexible);
        EXPECT_EQ(layout.GetComponent<engine::ContentSizeFitter>()->enabled(), !a_bFlexible);
    };
    expect(false, "reading");
    Press(*popup, "BtnModify");
    expect(true, "editing influenza");
    // The form is still in input mode, so this shows that the height depends on the diagnosis as
    // well as on the mode.
    Pick(*popup, "BtnDiagnosis", "ko cold");
    expect(false, "editing another diagnosis");
}

TEST_F(PopupInputHospitalTest, AFailedWriteShowsTheErrorAndKeepsThePopupOpen) {
    struct Row {
        const char* what;
        bool remove;
    };
    const Row rows[] = {{"a save", false}, {"a delete", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        PopupInputHospital* popup = OpenVisit(Note(kInfluenzaVisit));
        ASSERT_NE(popup, nullptr);
        // Writes are refused for as long as this object lives, which is until the end of the
        // round. It has to be a named local, as a temporary would be gone at once, and it comes
        // after Note(), whose own write must succeed.
        const test::NoteFixture::RefusedWrites refused;
        if (row.remove) {
            Press(*popup, "BtnTrash");
            ConfirmTopAlert();
        } else {
            Press(*popup, "BtnModify");
            Press(*popup, "BtnSave");
        }
        Settle();
        EXPECT_EQ(TopMessage(), "ko error");
        EXPECT_TRUE(m_answers.got.empty());
        EXPECT_EQ(PopupInputHospital::current(), popup);
        // A failed write does not close the form, so both the error alert and the form are closed
        // by hand before the next row.
        CloseTopPopup();
        CloseTopPopup();
    }
}

}  // namespace
