/*
 * Drives the vaccination popup through the navigation and checks what it shows, what it stores and
 * what it answers to its caller. A test opens it for a new record or for one made by Record(),
 * works it by pressing, ticking and picking, and calls Settle() between a save or delete and the
 * reading of Notes() and m_answers. Dates are measured against the shared clock m_now; a record
 * dated at that very moment is refused, so Later() has to come before its save. The last test runs
 * on a plainer fixture, where the locale has no type array.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/features/vaccine/VaccinationFixture.h"

using namespace vesko;

namespace {

class PopupVaccinationTest : public test::VaccinationFixture {
protected:
    // This name hides the base fixture's check of a single object, so the call inside has to be
    // qualified. The result follows the order of the list here, so an expected list must be
    // written in that order, and an object missing from the list goes unnoticed.
    static std::vector<std::string> Shown(PopupVaccination& a_popup) {
        std::vector<std::string> out;
        for (const char* name : {"BtnTrash", "BtnModify", "BtnOK", "BtnCancel", "BtnSave", "Arrow",
                                 "ObjVaccinTypes", "ScrollRect"})
            if (NoteFixture::Shown(a_popup, name)) out.emplace_back(name);
        return out;
    }
    // One flag for each input, read by position: date, time, names, memo.
    static std::vector<bool> Interactables(PopupVaccination& a_popup) {
        std::vector<bool> out;
        for (const char* name : {"BtnDate", "BtnTime", "BtnVaccineName", "InputFieldMemo"})
            out.push_back(Interactable(a_popup, name));
        return out;
    }
    static engine::Color DateColour(PopupVaccination& a_popup) { return a_popup.Texts["TextDate"]->color(); }
};

TEST_F(PopupVaccinationTest, TheTypeRowsFollowTheLocaleArrayAndSkipTextsWithoutId) {
    PopupVaccination* popup = OpenRecord();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(PopupVaccination::current(), popup);
    std::vector<std::string> labels = {"Type C", "Type G", "Type A", "Type B"};
    // Both ends count, so this adds eleven labels; with the four before and Type N after, sixteen
    // rows are expected.
    for (int i = 20; i <= 30; ++i) labels.push_back("Type " + std::to_string(i));
    labels.push_back("Type N");
    EXPECT_EQ(Labels(*popup), labels);
    std::vector<int> ids;
    for (HScrollItem* row : popup->rows()) {
        ids.push_back(row->Params.GetInt("ID"));
        EXPECT_FALSE(RowToggle(row)->On());
    }
    // Type C leads with ID 3 and Type N ends with ID 14, so an ID is not a row's position. Tick()
    // and the stored type lists work with these IDs.
    EXPECT_EQ(ids.front(), 3);
    EXPECT_EQ(ids.back(), 14);
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), "hint_vacc_name");
}

TEST_F(PopupVaccinationTest, SavingWritesTypesInRowOrderAndNamesInPickedOrder) {
    struct Case {
        const char* what;
        std::vector<int> ticks;
        std::vector<std::string> names;
        const char* types;
        const char* ids;
    };
    // Without names the field holds -1. Index 0 is stored as 999 and index 46 as 888, while other
    // names go in under their own index, so name 2, name 5 and name 46 become 2_5_888.
    const Case cases[] = {
        {"two types, no name", {7, 3}, {}, "3_7", "-1"},
        {"a type past the first ten rows", {14, 1}, {}, "1_14", "-1"},
        {"names", {3, 7}, {"name 2", "name 5", "name 46"}, "3_7", "2_5_888"},
        {"the name of index 0", {1}, {"name 0"}, "1", "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one diary and their records pile up, so each measures its own growth.
        // The answers are cleared for the same reason: one answer must mean one from this case.
        const size_t before = Notes().Count();
        m_answers.got.clear();
        PopupVaccination* popup = OpenRecord();
        ASSERT_NE(popup, nullptr);
        for (int id : c.ticks) Tick(*popup, id);
        if (!c.names.empty()) PickNames(*popup, c.names);
        Type(*popup, "given at the clinic");
        // A new popup starts at the moment it was opened, and Save refuses a date that is not
        // before now. Moving the clock on makes that date valid.
        Later();
        Press(*popup, "BtnSave");
        Settle();
        ASSERT_EQ(m_answers.got.size(), 1u);
        EXPECT_TRUE(m_answers.got[0].GetBool("UPDATED"));
        EXPECT_FALSE(m_answers.got[0].GetBool("DELETED"));
        EXPECT_EQ(PopupVaccination::current(), nullptr) << "closed after the save";
        ASSERT_EQ(Notes().Count(), before + 1);
        // The record just saved is expected at index 0, ahead of those from earlier cases.
        const HKeyValueDataNode::Ptr stored = Notes()[0];
        EXPECT_EQ(Field(stored, "data_1"), "5");
        EXPECT_EQ(Field(stored, "data_2"), c.types);
        EXPECT_EQ(Field(stored, "data_3"), c.ids);
        EXPECT_EQ(Field(stored, "memo"), "given at the clinic");
        // The date stays at the opening time; Later() has moved m_now one minute past it.
        EXPECT_EQ(Field(stored, "date"), HString::ToDateTimeToA(m_now.AddMinutes(-1)));
        EXPECT_NE(TopName(), "UIToast");
    }
}

TEST_F(PopupVaccinationTest, AnExistingRecordShowsItsTypesAndNamesAndKeepsThemWhenOnlyTheMemoChanges) {
    // 999 and 888 are the names of indexes 0 and 46; 60 lies past the names and -2 is no name.
    const HKeyValueDataNode::Ptr record = Record("3_x_14", "999_60_-2_888_5", "old memo");
    PopupVaccination* popup = OpenRecord(record);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextVaccineTypes"), "Type C, Type N");
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), "name 0, name 46, name 5");
    // Entries that name nothing are dropped on loading and the rest keep their order: 60 and -2
    // go, leaving 999_888_5. The flags below are set by index, so 999 sets flag 0 and 888 sets
    // flag 46.
    EXPECT_EQ(popup->m_strSelVaccineIDs, "999_888_5");
    EXPECT_TRUE(popup->m_bArrSelVaccine[0] && popup->m_bArrSelVaccine[46] && popup->m_bArrSelVaccine[5]);
    EXPECT_EQ(Memo(*popup), "old memo");
    EXPECT_EQ(TextOf(*popup, "TextDate"), NoteText::DateText(m_now.AddHours(-1)));

    Press(*popup, "BtnModify");
    // Type 14 is the seventeenth row, built in the second frame of the list.
    std::vector<int> on;
    for (HScrollItem* row : popup->rows())
        if (RowToggle(row)->On()) on.push_back(row->Params.GetInt("ID"));
    EXPECT_EQ(on, (std::vector<int>{3, 14}));
    Type(*popup, "new memo");
    // No Later() is needed here, because Record() dates the record an hour before m_now.
    Press(*popup, "BtnSave");
    Settle();
    ASSERT_EQ(Notes().Count(), 1);
    // The types are written again from the rows that are on, so the unknown x of 3_x_14 is gone
    // although only the memo was edited. The count of 1 above shows that the save replaced the
    // record instead of adding one.
    EXPECT_EQ(Field(Notes()[0], "data_2"), "3_14");
    EXPECT_EQ(Field(Notes()[0], "data_3"), "999_888_5");
    EXPECT_EQ(Field(Notes()[0], "memo"), "new memo");
    ASSERT_EQ(m_answers.got.size(), 1u);
}

TEST_F(PopupVaccinationTest, ReadOnlyAndEditingLooks) {
    PopupVaccination* fresh = OpenRecord();
    ASSERT_NE(fresh, nullptr);
    // The height of the editable form is the yardstick for the looks below: the read-only form is
    // 360 lower.
    const float full = LayoutHeight(*fresh);
    EXPECT_EQ(Shown(*fresh), (std::vector<std::string>{"BtnSave", "Arrow", "ScrollRect"}));
    EXPECT_EQ(Interactables(*fresh), (std::vector<bool>{true, true, true, true}));
    Press(*fresh, "BtnClose");
    EXPECT_TRUE(m_answers.got.empty()) << "closing answers nothing";

    PopupVaccination* popup = OpenRecord(Record("3", "-1", "kept"));
    ASSERT_NE(popup, nullptr);
    struct Look {
        const char* step;
        std::vector<std::string> shown;
        bool editing;
        float height;
    };
    const Look looks[] = {
        {"opened", {"BtnTrash", "BtnModify", "BtnOK", "ObjVaccinTypes"}, false, full - 360},
        {"BtnModify", {"BtnTrash", "BtnCancel", "BtnSave", "Arrow", "ScrollRect"}, true, full},
        {"BtnCancel", {"BtnTrash", "BtnModify", "BtnOK", "ObjVaccinTypes"}, false, full - 360},
    };
    // The looks build on each other in this order. The memo and type 7 entered in the BtnModify
    // step are what BtnCancel is then tested against, and the first look needs no press.
    for (const Look& look : looks) {
        SCOPED_TRACE(look.step);
        if (std::string(look.step) == "BtnModify") {
            Press(*popup, "BtnModify");
            Type(*popup, "typed");
            Tick(*popup, 7);
        } else if (std::string(look.step) == "BtnCancel") {
            Press(*popup, "BtnCancel");
        }
        EXPECT_EQ(Shown(*popup), look.shown);
        EXPECT_EQ(Interactables(*popup), std::vector<bool>(4, look.editing));
        EXPECT_EQ(DateColour(*popup),
                  look.editing ? Colors::GetColor("darkTxtGray") : engine::Color::White());
        EXPECT_FLOAT_EQ(LayoutHeight(*popup), look.height);
    }
    EXPECT_EQ(Memo(*popup), "kept") << "Cancel puts the memo back";
    // Cancel restores the memo but leaves the tick on type 7, so screen and diary differ: 3 and 7
    // are checked while data_2 still holds 3.
    EXPECT_EQ(popup->CheckedTypeIDs(), (std::vector<int>{3, 7})) << "other changes stay on screen";
    EXPECT_EQ(Field(Notes()[0], "data_2"), "3") << "and are not saved";
    Press(*popup, "BtnOK");
    world.engine.StepPasses(3);
    EXPECT_EQ(PopupVaccination::current(), nullptr);
    EXPECT_TRUE(m_answers.got.empty());
}

TEST_F(PopupVaccinationTest, TheNamesPickerOffersTheNamesOfTheTypesSwitchedOn) {
    PopupVaccination* popup = OpenRecord();
    ASSERT_NE(popup, nullptr);
    struct Step {
        const char* what;
        int tick;
        std::vector<std::string> offered;
    };
    // Ticks add up, because ticking a type again switches it off. Name 5 belongs to both type 3
    // and type 7, so it is offered once while both are on and remains when type 3 goes off.
    const Step steps[] = {
        {"type 3", 3, {"name 1", "name 5"}},
        {"and type 7", 7, {"name 1", "name 2", "name 5", "name 46"}},
        {"type 3 off", 3, {"name 2", "name 5", "name 46"}},
        {"and type 1, whose 60 is no name", 1, {"name 0", "name 2", "name 5", "name 46"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Tick(*popup, s.tick);
        Press(*popup, "BtnVaccineName");
        EXPECT_EQ(PickerLabels(), s.offered);
        CloseTopPopup();
    }
    PickNames(*popup, {"name 2"});
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), "name 2");
    // The type of the chosen name goes off: the name stays chosen, but is no longer offered.
    Tick(*popup, 7);
    Tick(*popup, 1);
    // Types 7 and 1 were still on after the steps above. With both off, type 3 alone decides the
    // offer, yet name 2, chosen under type 7, is still saved.
    Tick(*popup, 3);
    Press(*popup, "BtnVaccineName");
    EXPECT_EQ(PickerLabels(), (std::vector<std::string>{"name 1", "name 5"}));
    CloseTopPopup();
    Later();
    Press(*popup, "BtnSave");
    Settle();
    ASSERT_EQ(Notes().Count(), 1);
    EXPECT_EQ(Field(Notes()[0], "data_2"), "3");
    EXPECT_EQ(Field(Notes()[0], "data_3"), "2");
}

TEST_F(PopupVaccinationTest, TheNamesPickerRefusesWithoutNamesAndKeepsTheChoiceOnCancelOrNone) {
    PopupVaccination* popup = OpenRecord();
    ASSERT_NE(popup, nullptr);
    // 0 stands for no tick at all; 2 is a type that has no names. Both lead to the same message
    // and no list.
    for (int tick : {0, 2}) {
        SCOPED_TRACE(tick);
        if (tick) Tick(*popup, tick);
        Press(*popup, "BtnVaccineName");
        EXPECT_EQ(TopMessage(), "memo_guide_4") << "no type, or a type without names";
        EXPECT_TRUE(PickerLabels().empty());
        CloseTopPopup();
    }
    Tick(*popup, 3);
    PickNames(*popup, {"name 5"});
    // Confirming an empty pick keeps the earlier choice, so name 5 cannot be cleared this way.
    PickNames(*popup, {});
    EXPECT_EQ(popup->m_strSelVaccineIDs, "5") << "OK with nothing chosen changes nothing";
    Press(*popup, "BtnVaccineName");
    CloseTopPopup();
    EXPECT_EQ(TextOf(*popup, "TextVaccineNames"), "name 5");
}

TEST_F(PopupVaccinationTest, SaveRefusesWithoutTypeAndAtOrAfterNow) {
    // Pushed by hand because the bag needs an InputDate. Two hours ago is a valid date, so the
    // first refusal below can only come from the missing type.
    HParams params = HParams::Create().Set("Callback", m_answers.cb()).Set("InputDate", m_now.AddHours(-2));
    HPopup* opened = Navigation::current()->PushPopup("PopupVaccination", params);
    world.engine.StepPasses(6);
    ASSERT_NE(opened, nullptr);
    PopupVaccination* popup = PopupVaccination::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_dateInputDateTime, m_now.AddHours(-2)) << "InputDate presets a new record";

    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "memo_guide_4");
    CloseTopPopup();
    Tick(*popup, 3);

    // The pickers take the present moment; Save wants a time before it.
    Press(*popup, "BtnTime");
    AnswerPicker(m_now);
    EXPECT_EQ(popup->m_dateInputDateTime, m_now);
    EXPECT_NE(TopMessage(), "over_time");
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), "over_time");
    CloseTopPopup();
    Press(*popup, "BtnDate");
    AnswerPicker(m_now.AddDays(1));
    EXPECT_EQ(TopMessage(), "over_time") << "a picked time after now is refused";
    CloseTopPopup();
    // The refused pick leaves the earlier value in place, not tomorrow's date.
    EXPECT_EQ(popup->m_dateInputDateTime, m_now);
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    EXPECT_TRUE(m_answers.got.empty());

    // Nothing in the popup changes here; only the clock moves, and the same date is now in the
    // past.
    Later();
    Press(*popup, "BtnSave");
    Settle();
    EXPECT_EQ(Notes().Count(), 1);
}

TEST_F(PopupVaccinationTest, ADoubleSaveStoresOneRecordAndAFailedWriteCanBeRetried) {
    PopupVaccination* popup = OpenRecord();
    ASSERT_NE(popup, nullptr);
    Tick(*popup, 3);
    Later();
    {
        // Writes are refused until this block ends, so Settle() must stay inside it for the save
        // to meet the refusal.
        RefusedWrites refused;
        Press(*popup, "BtnSave");
        Settle();
        EXPECT_EQ(TopMessage(), "COMMON_ERROR_ALERT_ERROR");
        CloseTopPopup();
    }
    EXPECT_TRUE(m_answers.got.empty());
    ASSERT_EQ(PopupVaccination::current(), popup) << "the popup stays open after a failed write";
    // Two clicks with nothing run between them, so the second arrives before the first save has
    // settled. One record and one answer must come out.
    popup->Buttons["BtnSave"]->onClick().Invoke();
    popup->Buttons["BtnSave"]->onClick().Invoke();
    Settle();
    EXPECT_EQ(Notes().Count(), 1);
    EXPECT_EQ(m_answers.got.size(), 1u);
}

TEST_F(PopupVaccinationTest, DeleteCancelsTheChecksOnlyForTheRecordTheyWereArmedFor) {
    struct Case {
        const char* what;
        bool yes;
        int stored;  // hours before now of the stored vaccination date
        bool cancelled;
    };
    // The opened record is dated one hour before m_now. A stored date of 1 matches it and is
    // cleared by Yes, a stored date of 3 does not match and survives, and No keeps even a matching
    // one.
    const Case cases[] = {
        {"the same date", true, 1, true},
        {"another date", true, 3, false},
        {"no", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_answers.got.clear();
        // The record kept by a No, or any other row left behind, would upset the counts below.
        diary().dbItem()->ExecuteNonQuery("DELETE FROM md_data");
        const std::string stored = HString::ToDateTimeToA(m_now.AddHours(-c.stored));
        DataManager::SetString("LATEST_ALARM_VACCINATION_DATE_7", stored);
        PopupVaccination* popup = OpenRecord(Record("3", "-1"));
        ASSERT_NE(popup, nullptr);
        Press(*popup, "BtnTrash");
        EXPECT_EQ(TopMessage(), "really_delete");
        if (c.yes)
            ConfirmTopAlert();
        else
            CloseTopPopup();
        Settle();
        EXPECT_EQ(DataManager::GetString("LATEST_ALARM_VACCINATION_DATE_7"), c.cancelled ? "" : stored);
        EXPECT_EQ(Notes().Count(), c.yes ? 0 : 1);
        if (!c.yes) {
            EXPECT_TRUE(m_answers.got.empty());
            // After No the popup is still open, so it has to be closed before the next case opens
            // its own.
            Press(*popup, "BtnClose");
            continue;
        }
        ASSERT_EQ(m_answers.got.size(), 1u);
        EXPECT_TRUE(m_answers.got[0].GetBool("DELETED"));
        // A delete sets both flags, while a save sets UPDATED alone, so a caller has to look at
        // DELETED to tell them apart.
        EXPECT_TRUE(m_answers.got[0].GetBool("UPDATED"));
        EXPECT_EQ(PopupVaccination::current(), nullptr);
    }
}

}  // namespace

namespace {

// The note texts carry no type array for the locale.
class PopupVaccinationWithoutTypesTest : public test::NoteFixture {};

TEST_F(PopupVaccinationWithoutTypesTest, AMissingTypeArrayShowsNoRowsAndSaveAlwaysRefuses) {
    // Drops the arrays already loaded, so that the popup finds no types when it opens.
    Arrays::ResetForTests();
    // The date is an hour old and therefore valid, which leaves the missing type as the reason for
    // the refusal. With no rows to tick, the user has no way past it.
    HPopup* opened = Navigation::current()->PushPopup(
        "PopupVaccination",
        HParams::Create().Set("Callback", m_answers.cb()).Set("InputDate", m_now.AddHours(-1)));
    world.engine.StepPasses(4);
    ASSERT_NE(opened, nullptr);
    PopupVaccination* popup = PopupVaccination::current();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->rows().empty());
    EXPECT_TRUE(popup->m_arrVaccineType.empty());
    Press(*popup, "BtnSave");
    EXPECT_EQ(TopMessage(), Language::GetString("memo_guide_4"));
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    EXPECT_TRUE(m_answers.got.empty());
}

}  // namespace
