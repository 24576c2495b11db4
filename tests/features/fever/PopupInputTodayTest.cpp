/*
 * Exercises the form for a daily note, which has a kind, a memo, a date and a time. Each test
 * opens it empty or on a row stored with Note(), works its buttons and pickers, and after Settle()
 * compares the diary rows and the answers sent back to the opener. Time runs only when a test
 * moves m_now, and a new note is timed at its opening, so tests that save one advance the clock
 * first. A successful save or delete closes the form and sends one answer; a refused or failed one
 * leaves it open and sends none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/fever/PopupInputToday.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/fever/NoteFixture.h"

using namespace vesko;

namespace {

class PopupInputTodayTest : public test::NoteFixture {
protected:
    // No item means a new note in input mode. A stored item opens for reading, and BtnModify has
    // to be pressed before it is edited.
    PopupInputToday* OpenToday(HKeyValueDataNode::Ptr a_item = nullptr) {
        return Open<PopupInputToday>("PopupInputToday", a_item);
    }
    void ChooseKind(PopupInputToday& a_popup, const std::string& a_strLabel) {
        Press(a_popup, "BtnWhat");
        PickLabels({a_strLabel});
    }
    // The absolute height depends on the prefab, so callers take it before and after a change of
    // mode and compare only the difference.
    static float LayoutHeight(PopupInputToday& a_popup) {
        return a_popup.DicMarks["Layout"]->object().GetComponent<engine::RectTransform>()->sizeDelta().y;
    }
};

TEST_F(PopupInputTodayTest, TheKindListNeverOffersTheFirstItem) {
    PopupInputToday* popup = OpenToday();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextWhat"), "ko select") << "the empty drop-down says what it asks for";
    Press(*popup, "BtnWhat");
    // The list leaves out item 0 but the numbering keeps it: meal is 1, sleep 2 and bath 3.
    // Picking the second label shown therefore gives kind 2 and not its zero-based position 1, and
    // the same numbers are what data_2 stores.
    EXPECT_EQ(PickerLabels(), (std::vector<std::string>{"ko meal", "ko sleep", "ko bath"}));
    PickLabels({"ko sleep"});
    EXPECT_EQ(TextOf(*popup, "TextWhat"), "ko sleep");
    EXPECT_EQ(popup->m_nSelMemoType, 2);
}

TEST_F(PopupInputTodayTest, ANewNoteIsSavedWithItsKindTextAndTime) {
    struct Row {
        const char* what;
        const char* memo;
    };
    const Row rows[] = {{"with a text", "slept well"}, {"an empty text", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        // ClearRecords() is for the diary rows; the answers gathered in the round before are
        // dropped separately, or the count of one below would fail in the second round.
        m_answers.got.clear();
        PopupInputToday* popup = OpenToday();
        ASSERT_NE(popup, nullptr);
        ChooseKind(*popup, "ko bath");
        Type(*popup, row.memo);
        m_now = m_now.AddMinutes(1);
        Press(*popup, "BtnSave");
        Settle();
        ASSERT_EQ(Notes().Count(), 1);
        const HKeyValueDataNode::Ptr note = Notes()[0];
        EXPECT_EQ(Field(note, "data_1"), "4");
        EXPECT_EQ(Field(note, "data_2"), "3");
        EXPECT_EQ(Field(note, "memo"), row.memo);
        // The stored time is that of the opening, 10:05, although the clock stands at 10:06 when
        // the save is pressed.
        EXPECT_EQ(Field(note, "date"), "2026-12-18 10:05:00");
        ASSERT_EQ(m_answers.got.size(), 1u);
        EXPECT_TRUE(m_answers.got[0].GetBool("UPDATED"));
        EXPECT_EQ(PopupInputToday::current(), nullptr);
        // Takes back the minute added above, so that the second row also opens at 10:05 and can
        // expect the same stored date.
        m_now = m_now.AddMinutes(-1);
    }
}

TEST_F(PopupInputTodayTest, TheSaveRefusesAMissingKindAndAFutureTimeThePickerTook) {
    PopupInputToday* popup = OpenToday();
    ASSERT_NE(popup, nullptr);
    // With the clock at 10:06 the opening's time has passed, which leaves the missing kind as the
    // one thing to refuse.
    m_now = m_now.AddMinutes(1);
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko choose a kind");
    CloseTopPopup();

    ChooseKind(*popup, "ko meal");
    Press(*popup, "BtnTime");
    // 11:00 is still ahead of 10:06. The time picker accepts it, so for the time of day the check
    // in the save is the one that keeps a future note out of the diary.
    AnswerPicker(DateTime(2026, 12, 18, 11, 0));
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 11:00") << "the time picker takes a future time";
    EXPECT_EQ(TopPopup(), popup->ViewComponent.Get()) << "no alert from the picker";
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko later than now");
    CloseTopPopup();

    Press(*popup, "BtnDate");
    AnswerPicker(DateTime(2026, 12, 19, 0, 0));
    EXPECT_EQ(TopMessage(), "ko later than now") << "the date picker refuses at once";
    EXPECT_EQ(TextOf(*popup, "TextDate"), "2026-12-18");
    CloseTopPopup();
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    EXPECT_TRUE(m_answers.got.empty());
}

TEST_F(PopupInputTodayTest, AnExistingNoteIsShownReadOnlyAndKeepsItsIdWhenSaved) {
    PopupInputToday* popup = OpenToday(Note(R"("data_1":"4","data_2":"1","memo":"rice")"));
    ASSERT_NE(popup, nullptr);
    // Read from the form's own item before the edit, to prove later that the save changed this row
    // instead of adding a second one.
    const std::string id = Field(popup->m_dataCur, "_id");
    EXPECT_EQ(TextOf(*popup, "TextWhat"), "ko meal");
    EXPECT_EQ(Memo(*popup), "rice");
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 09:05");
    EXPECT_FALSE(Shown(*popup, "Arrow"));
    EXPECT_TRUE(Shown(*popup, "BtnModify"));
    EXPECT_FALSE(Shown(*popup, "BtnSave"));
    const float readHeight = LayoutHeight(*popup);
    Press(*popup, "BtnModify");
    // Input mode makes the layout 100 units taller than reading mode.
    EXPECT_FLOAT_EQ(LayoutHeight(*popup) - readHeight, 100.f);
    EXPECT_TRUE(Shown(*popup, "Arrow"));
    Type(*popup, "rice and soup");
    Press(*popup, "BtnSave");
    Settle();
    ASSERT_EQ(Notes().Count(), 1);
    EXPECT_EQ(Field(Notes()[0], "_id"), id);
    EXPECT_EQ(Field(Notes()[0], "memo"), "rice and soup");
    EXPECT_EQ(m_answers.got.size(), 1u);
}

TEST_F(PopupInputTodayTest, CancellingModifyRestoresTheTextOnly) {
    PopupInputToday* popup = OpenToday(Note(R"("data_1":"4","data_2":"1","memo":"rice")"));
    ASSERT_NE(popup, nullptr);
    Press(*popup, "BtnModify");
    Type(*popup, "noodles");
    // Memo, kind and time are all changed before BtnCancel, so that the checks can tell the one
    // value that is restored from the two that stay. Those two live on in the open form only: the
    // stored data_2 is still "1".
    ChooseKind(*popup, "ko sleep");
    Press(*popup, "BtnTime");
    AnswerPicker(DateTime(2026, 12, 18, 8, 0));
    Press(*popup, "BtnCancel");
    EXPECT_EQ(Memo(*popup), "rice");
    EXPECT_EQ(TextOf(*popup, "TextWhat"), "ko sleep") << "the kind stays as changed";
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 08:00") << "and so does the time";
    EXPECT_TRUE(Shown(*popup, "BtnModify"));
    EXPECT_EQ(Field(Notes()[0], "data_2"), "1") << "nothing stored";
}

TEST_F(PopupInputTodayTest, AStoredKindThatDoesNotParseShowsNoLabel) {
    // The stored kind is the word "meal" where a number such as "1" is expected. It is not matched
    // by name, so the form counts as having no kind chosen.
    PopupInputToday* popup = OpenToday(Note(R"("data_1":"4","data_2":"meal")"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextWhat"), "ko select");
    Press(*popup, "BtnModify");
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko choose a kind") << "only a kind the parent confirms is saved";
}

TEST_F(PopupInputTodayTest, AFailedWriteShowsTheErrorAndKeepsThePopupOpen) {
    struct Row {
        const char* what;
        bool remove;
    };
    const Row rows[] = {{"a save", false}, {"a delete", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        PopupInputToday* popup = OpenToday(Note(R"("data_1":"4","data_2":"1","memo":"rice")"));
        ASSERT_NE(popup, nullptr);
        // Refuses writes until the round ends. The note is stored on the lines above, before this
        // object exists.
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
        EXPECT_EQ(PopupInputToday::current(), popup);
        CloseTopPopup();
        CloseTopPopup();
    }
}

TEST_F(PopupInputTodayTest, TheBackKeyClosesWithoutAnAnswer) {
    PopupInputToday* popup = OpenToday(Note(R"("data_1":"4","data_2":"1")"));
    ASSERT_NE(popup, nullptr);
    Navigation::current()->OnBtnBack();
    // Closing is not immediate; the engine needs a few passes before current() is null.
    world.engine.StepPasses(3);
    EXPECT_EQ(PopupInputToday::current(), nullptr);
    EXPECT_TRUE(m_answers.got.empty());
    EXPECT_EQ(Notes().Count(), 1);
}

TEST_F(PopupInputTodayTest, DeletingRemovesTheNoteSoftly) {
    PopupInputToday* popup = OpenToday(Note(R"("data_1":"4","data_2":"1")"));
    ASSERT_NE(popup, nullptr);
    Press(*popup, "BtnTrash");
    EXPECT_EQ(TopMessage(), "ko really");
    ConfirmTopAlert();
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    // Notes() no longer finds the row, but this query, with its last argument true, also returns
    // deleted ones. The delete marks the row and does not erase it.
    EXPECT_EQ(diary().GetMDDataItems(4, 7, {}, "", true).Count(), 1) << "kept as deleted";
    ASSERT_EQ(m_answers.got.size(), 1u);
    EXPECT_TRUE(m_answers.got[0].GetBool("UPDATED"));
    EXPECT_EQ(PopupInputToday::current(), nullptr);
}

}  // namespace
