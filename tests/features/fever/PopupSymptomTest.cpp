/*
 * Tests the symptom form, whose rows come from a configurable list and whose ticked IDs are stored
 * as one string joined with underscores. A test opens it empty or on a stored note, ticks rows by
 * ID, saves, and after Settle() reads the diary, the answers and in one case the analytics events.
 * The order of the list decides both the order of the rows and that of the stored IDs. The clock
 * m_now moves only by hand, and a save is accepted only when the note's time is earlier than it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/fever/PopupSymptom.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/fever/NoteFixture.h"

using namespace vesko;

namespace {

class PopupSymptomTest : public test::NoteFixture {
protected:
    PopupSymptom* OpenSymptom(HKeyValueDataNode::Ptr a_item = nullptr) {
        return Open<PopupSymptom>("PopupSymptom", a_item);
    }
    // The toggle sits somewhere below the row's object. The argument true includes inactive
    // children, which matters because the rows are also read in reading mode, while the list is
    // hidden.
    static ToggleButton* RowToggle(HScrollItem* a_row) {
        return a_row->object().GetComponentInChildren<ToggleButton>(true);
    }
    static std::vector<std::string> Labels(PopupSymptom& a_popup) {
        std::vector<std::string> out;
        for (HScrollItem* row : a_popup.rows()) out.push_back(RowToggle(row)->GetText());
        return out;
    }
    // Collects the IDs in the order of the rows, whatever the order of ticking, and so matches the
    // order in which the form stores them.
    static std::vector<int> OnIDs(PopupSymptom& a_popup) {
        std::vector<int> out;
        for (HScrollItem* row : a_popup.rows())
            if (RowToggle(row)->On()) out.push_back(row->Params.GetInt("ID"));
        return out;
    }
    // Flips the row's toggle, so a second call with the same ID clears the tick again. An ID that
    // no row carries changes nothing and raises no failure.
    static void Tick(PopupSymptom& a_popup, int a_nID) {
        for (HScrollItem* row : a_popup.rows())
            if (row->Params.GetInt("ID") == a_nID) RowToggle(row)->OnBtnToggle();
    }
    static float LayoutHeight(PopupSymptom& a_popup) {
        return a_popup.DicMarks["Layout"]->object().GetComponent<engine::RectTransform>()->sizeDelta().y;
    }
    // A minute passes, so that a note timed at the opening lies in the past.
    void Later() { m_now = m_now.AddMinutes(1); }
};

TEST_F(PopupSymptomTest, TheListComesFromTheAppValueOrThePackagedArray) {
    struct Row {
        const char* what;
        const char* value;
        std::vector<std::string> labels;
        const char* name;
    };
    const std::vector<std::string> packaged = {"ko cough", "ko ache", "ko nose", "ko rash"};
    // Only the first value is usable: "symptom_5" and "symptom_2" become the rows rash and nose,
    // in that order. An empty value, cut-off JSON and a valid object with an empty array all fall
    // back to the packaged list, and then the list name is "default" too, even where the value had
    // a readable "winter".
    const Row rows[] = {
        {"a configured list",
         R"({"name":"winter","value":["symptom_5","symptom_2"]})",
         {"ko rash", "ko nose"},
         "winter"},
        {"empty", "", packaged, "default"},
        {"not JSON", "{\"name\":\"winter\",\"value\":[", packaged, "default"},
        {"without content", R"({"name":"winter","value":[]})", packaged, "default"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The value and the analytics have to be in place before the form opens, as opening it
        // builds the rows and already reports the enter event.
        model().appValue.SetChild("SYMPTOM_LIST_ORDER", row.value);
        StartAnalytics();
        PopupSymptom* popup = OpenSymptom();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Labels(*popup), row.labels);
        EXPECT_EQ(popup->listName(), row.name);
        // The first row's ID is read from the row, since the lists differ. One tick is needed for
        // the save to go through and the submit event to be sent.
        Tick(*popup, popup->rows()[0]->Params.GetInt("ID"));
        Later();
        Press(*popup, "BtnSave");
        Settle();
        EXPECT_EQ(Events(), (std::vector<std::string>{std::string("enter_symptom_page_") + row.name,
                                                      std::string("submit_symptom_page_") + row.name}));
        // Each round needs its own event log with exactly two entries, so the analytics object is
        // destroyed, the pointer to it cleared, and one frame run for the destruction to take
        // effect before the next round starts another.
        engine::Object::Destroy(&m_analytics->object());
        m_analytics = nullptr;
        world.engine.StepFrame();
    }
}

TEST_F(PopupSymptomTest, TickedIDsAreStoredInListOrder) {
    PopupSymptom* popup = OpenSymptom();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(OnIDs(*popup), std::vector<int>{}) << "every row starts off";
    // Ticked as 7, then 3, against the order of the packaged list, so that storing by time of
    // ticking would give "7_3" and fail below.
    Tick(*popup, 7);
    Tick(*popup, 3);
    Type(*popup, "after lunch");
    Later();
    Press(*popup, "BtnSave");
    Settle();
    ASSERT_EQ(Notes().Count(), 1);
    const HKeyValueDataNode::Ptr note = Notes()[0];
    EXPECT_EQ(Field(note, "data_1"), "1");
    EXPECT_EQ(Field(note, "data_2"), "3_7") << "3 comes first in the list";
    EXPECT_EQ(Field(note, "memo"), "after lunch");
    EXPECT_EQ(Field(note, "date"), "2026-12-18 10:05:00");
    ASSERT_EQ(m_answers.got.size(), 1u);
    EXPECT_TRUE(m_answers.got[0].GetBool("UPDATED"));
    EXPECT_EQ(PopupSymptom::current(), nullptr) << "closed after the save";
}

TEST_F(PopupSymptomTest, ASecondSaveWhileTheFirstIsWrittenDoesNothing) {
    PopupSymptom* popup = OpenSymptom();
    ASSERT_NE(popup, nullptr);
    Tick(*popup, 5);
    Later();
    // Both calls come before Settle(), so the second arrives while the first write is still
    // pending. It must neither add a note nor send a second answer.
    popup->OnBtnSave();
    popup->OnBtnSave();
    Settle();
    EXPECT_EQ(Notes().Count(), 1) << "one note, not two";
    EXPECT_EQ(m_answers.got.size(), 1u);
}

TEST_F(PopupSymptomTest, AnExistingNoteIsShownReadOnlyWithItsLabelsAndRows) {
    PopupSymptom* popup = OpenSymptom(Note(R"("data_1":"1","data_2":"2_5","memo":"restless")"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextSymptomTypes"), "ko nose, ko rash");
    EXPECT_EQ(OnIDs(*popup), (std::vector<int>{2, 5}));
    EXPECT_EQ(Memo(*popup), "restless");
    EXPECT_EQ(TextOf(*popup, "TextDate"), "2026-12-18");
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 09:05") << "the note's own time";
    const float readHeight = LayoutHeight(*popup);
    // Expected visibility of each part in the two modes. The list and the line of label texts
    // replace each other, as do the buttons for reading and those for input; BtnTrash stays in
    // both, because a stored note can be deleted from either.
    struct Seen {
        const char* name;
        bool reading;
        bool input;
    };
    const Seen seen[] = {{"ScrollRect", false, true}, {"ObjSymptomTypes", true, false},
                         {"BtnModify", true, false},  {"BtnOK", true, false},
                         {"BtnSave", false, true},    {"BtnCancel", false, true},
                         {"BtnTrash", true, true}};
    for (const Seen& s : seen) EXPECT_EQ(Shown(*popup, s.name), s.reading) << s.name << " in reading mode";
    Press(*popup, "BtnModify");
    for (const Seen& s : seen) EXPECT_EQ(Shown(*popup, s.name), s.input) << s.name << " in input mode";
    // The scrolling list needs more room than the line of labels it replaces: the layout grows by
    // 500 units.
    EXPECT_FLOAT_EQ(LayoutHeight(*popup) - readHeight, 500.f);
}

TEST_F(PopupSymptomTest, StoredIDsThatDoNotParseAreSkipped) {
    // Split at the underscores this gives "x", "5", "", "-3" and "99". The first, the empty and
    // the negative part are dropped. 5 has a row and a text. 99 is a valid number without either,
    // so it ticks nothing but still adds an empty label, which leaves the trailing comma and
    // space.
    PopupSymptom* popup = OpenSymptom(Note(R"("data_1":"1","data_2":"x_5__-3_99")"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(OnIDs(*popup), std::vector<int>{5});
    EXPECT_EQ(TextOf(*popup, "TextSymptomTypes"), "ko rash, ") << "99 has no text: an empty label";
}

TEST_F(PopupSymptomTest, ASaveWithoutATickOrWithAFutureTimeIsRefused) {
    PopupSymptom* popup = OpenSymptom();
    ASSERT_NE(popup, nullptr);
    Later();
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko tick a symptom");
    CloseTopPopup();
    Tick(*popup, 3);
    // Brings the clock back to the minute of the opening, so the note's time equals now. Equal is
    // already refused: the time has to be strictly earlier.
    m_now = m_now.AddMinutes(-1);
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "ko later than now") << "a time not earlier than now";
    CloseTopPopup();
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    EXPECT_TRUE(m_answers.got.empty());
    EXPECT_EQ(PopupSymptom::current(), popup);
}

TEST_F(PopupSymptomTest, APickedTimeLaterThanNowIsRefusedAndTheTimeKept) {
    PopupSymptom* popup = OpenSymptom();
    ASSERT_NE(popup, nullptr);
    const std::string before = TextOf(*popup, "TextTime");
    Press(*popup, "BtnTime");
    // The picker itself refuses here, before any save, and the form keeps the time it had.
    AnswerPicker(m_now.AddMinutes(5));
    EXPECT_EQ(TopMessage(), "ko later than now");
    EXPECT_EQ(TextOf(*popup, "TextTime"), before);
    CloseTopPopup();
    Press(*popup, "BtnTime");
    AnswerPicker(DateTime(2026, 12, 18, 8, 30));
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 08:30");
    Press(*popup, "BtnDate");
    // The picker answers with midnight, but only its date is taken over; the 08:30 chosen before
    // stays.
    AnswerPicker(DateTime(2026, 12, 16, 0, 0));
    EXPECT_EQ(TextOf(*popup, "TextDate"), "2026-12-16");
    EXPECT_EQ(TextOf(*popup, "TextTime"), "오전 08:30") << "the date keeps the time of day";
}

TEST_F(PopupSymptomTest, CancellingAChangeRestoresTheMemo) {
    PopupSymptom* popup = OpenSymptom(Note(R"("data_1":"1","data_2":"3","memo":"first")"));
    ASSERT_NE(popup, nullptr);
    Press(*popup, "BtnModify");
    Type(*popup, "changed");
    // For a stored note BtnCancel leaves input mode and keeps the form open on the old memo. No
    // answer goes out, since nothing was written.
    Press(*popup, "BtnCancel");
    EXPECT_EQ(Memo(*popup), "first");
    EXPECT_FALSE(Shown(*popup, "BtnSave")) << "back to reading";
    EXPECT_EQ(PopupSymptom::current(), popup);
    EXPECT_TRUE(m_answers.got.empty());
}

TEST_F(PopupSymptomTest, DeletingAsksAndRemovesTheNote) {
    PopupSymptom* popup = OpenSymptom(Note(R"("data_1":"1","data_2":"3")"));
    ASSERT_NE(popup, nullptr);
    Press(*popup, "BtnTrash");
    EXPECT_EQ(TopMessage(), "ko really");
    // The press on BtnTrash only asks. The delete starts when the alert is confirmed, and it
    // reports UPDATED to the opener just as a save does.
    ConfirmTopAlert();
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    ASSERT_EQ(m_answers.got.size(), 1u);
    EXPECT_TRUE(m_answers.got[0].GetBool("UPDATED"));
    EXPECT_EQ(PopupSymptom::current(), nullptr);
}

TEST_F(PopupSymptomTest, AFailedWriteShowsTheErrorAndKeepsThePopupOpen) {
    struct Row {
        const char* what;
        bool existing;
        bool remove;
    };
    // Covers the three ways to write: adding, changing and deleting. The combination of a new note
    // with a delete is left out, as there is no stored row to remove.
    const Row rows[] = {{"a new note", false, false}, {"a change", true, false}, {"a delete", true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        m_answers.got.clear();
        PopupSymptom* popup = OpenSymptom(row.existing ? Note(R"("data_1":"1","data_2":"3")") : nullptr);
        ASSERT_NE(popup, nullptr);
        // Made after the existing note is stored, and in force until the round ends, so it also
        // covers the write that Settle() completes.
        const test::NoteFixture::RefusedWrites refused;
        if (row.remove) {
            Press(*popup, "BtnTrash");
            ConfirmTopAlert();
        } else {
            // A new note is already in input mode; only a stored one needs BtnModify before its
            // rows are ticked.
            if (row.existing) Press(*popup, "BtnModify");
            Tick(*popup, 7);
            Later();
            Press(*popup, "BtnSave");
        }
        Settle();
        EXPECT_EQ(TopMessage(), "ko error");
        EXPECT_TRUE(m_answers.got.empty()) << "nothing called back";
        EXPECT_EQ(PopupSymptom::current(), popup) << "still open";
        // The alert goes first, then the form that stayed open below it, so that the next round
        // can open a new one.
        CloseTopPopup();
        CloseTopPopup();
    }
}

}  // namespace
