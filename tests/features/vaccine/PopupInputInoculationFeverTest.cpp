/*
 * Checks the popup for a temperature note written after a vaccination: its read-only and editing
 * modes, the display in the user's unit, saving, cancelling and deleting. A note is a diary row of
 * type 4 for child 7. Tests either open the popup empty or first write such a row and hand it
 * over, then press buttons, pick a temperature and compare the diary and the answers given to the
 * callback. Saving, deleting and closing end the popup, so those tests hold a handle to it and
 * step the world until the handle is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device/nfc/NFCReceivers.h"
#include "features/vaccine/PopupInputInoculationFever.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Language.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/vaccine/InoculationFeverFixture.h"

using namespace vesko;

namespace {

class PopupInputInoculationFeverTest : public test::InoculationFeverFixture {
protected:
    // Without an item the popup starts a new note; with one it shows that note read-only. The
    // handle covers a popup that closes again during the passes, in which case null is returned.
    PopupInputInoculationFever* OpenNote(HKeyValueDataNode::Ptr a_item = nullptr) {
        HParams params = HParams::Create().Set("Callback", AnswerCallback());
        if (a_item) params.Set("DataItem", a_item);
        const engine::Ref<HPopup> popup(nav().PushPopup("PopupInputInoculationFever", params));
        world.engine.StepPasses(4);
        return popup.Get() ? popup->object().GetComponent<PopupInputInoculationFever>() : nullptr;
    }
    // A note of child 7: its temperature text, its unit ("" leaves data_3 out) and memo.
    HKeyValueDataNode::Ptr AddNote(const std::string& a_strTemp, const std::string& a_strUnit,
                                   const std::string& a_strMemo = "memo") {
        // The piece closes the data_2 string and leaves the data_3 string open for the text that
        // follows. With 37.5 and C the row reads "data_2":"37.5","data_3":"C","memo":"memo"; with
        // an empty unit the same following text closes data_2 directly.
        const std::string unit = a_strUnit.empty() ? "" : R"(","data_3":")" + a_strUnit;
        // The row number is raised for each call so that no two notes share an _id, and the date
        // lies five hours back.
        EXPECT_TRUE(diary().FromMDDataString(
            R"({"_id":")" + std::to_string(++m_nRow) + R"(","baby_id":"7","type":"4","date":")" + Hours(5) +
            R"(","last_update_de":"2020-01-01 00:00:00","data_1":"102","data_2":")" + a_strTemp + unit +
            R"(","memo":")" + a_strMemo + R"("})"));
        return Notes()[0];
    }
    static HKeyValueData Notes() { return diary().GetMDDataItems(4, 7, {}, "order by date desc"); }
    static float LayoutHeight(PopupInputInoculationFever& a_popup) {
        return a_popup.DicMarks["Layout"]->object().GetComponent<engine::RectTransform>()->sizeDelta().y;
    }
    // The word none tells a missing field apart from an empty memo.
    static std::string Memo(PopupInputInoculationFever& a_popup) {
        engine::InputField* f = a_popup.InputFields["InputFieldMemo"];
        return f ? f->text() : "none";
    }
    static void SetMemo(PopupInputInoculationFever& a_popup, const std::string& a_strText) {
        a_popup.InputFields["InputFieldMemo"]->SetText(a_strText);
    }
    static std::string FieldTemp(PopupInputInoculationFever& a_popup) {
        engine::InputField* f = a_popup.InputFields["InputFieldTemp"];
        return f ? f->text() : "none";
    }
    // Looks among the buttons first and then among the input fields. An unknown name also gives
    // false, so a false answer means something just because the editable cases demand true for the
    // same names.
    static bool Interactable(PopupInputInoculationFever& a_popup, const char* a_szName) {
        if (engine::Button* b = a_popup.Buttons[a_szName]) return b->interactable();
        if (engine::InputField* f = a_popup.InputFields[a_szName]) return f->interactable();
        return false;
    }
    // Names come back in the order of this list, so expected lists have to follow it too.
    static std::vector<std::string> ButtonsShown(PopupInputInoculationFever& a_popup) {
        std::vector<std::string> out;
        for (const char* name : {"BtnTrash", "BtnModify", "BtnOK", "BtnCancel", "BtnSave", "BtnReadNFC"})
            if (Shown(a_popup, name)) out.push_back(name);
        return out;
    }
    // Picks on the temperature wheels (OK), or types a text into their field.
    void PickTemp(PopupInputInoculationFever& a_popup, const std::string& a_strTyped = "") {
        // ASSERT macros return from the function, which is why it is void; the caller carries on
        // after such a failure.
        ASSERT_TRUE(Press(a_popup, "BtnInputTemp"));
        world.engine.StepPasses(3);
        HPopup* top = TopPopup();
        PopupScrollPicker* picker = top ? top->object().GetComponent<PopupScrollPicker>() : nullptr;
        ASSERT_NE(picker, nullptr);
        // With no text given, OK takes whatever the wheels stand on when they open.
        if (!a_strTyped.empty()) {
            ASSERT_NE(picker->m_inputCustom.Get(), nullptr);
            picker->m_inputCustom->SetText(a_strTyped);
        }
        picker->OnBtnOK();
        world.engine.StepPasses(3);
    }
};

TEST_F(PopupInputInoculationFeverTest, TheModesShowTheirButtonsColoursAndHeight) {
    const engine::Color gray = Colors::GetColor("darkTxtGray");
    struct Case {
        const char* what;
        bool existing;
        bool modify;
        std::vector<std::string> buttons;
        bool editable;
        // How much lower the layout is than that of a new note.
        float less;
    };
    const Case cases[] = {
        {"new", false, false, {"BtnSave"}, true, 0},
        {"existing", true, false, {"BtnTrash", "BtnModify", "BtnOK"}, false, 100},
        {"existing, modified", true, true, {"BtnTrash", "BtnCancel", "BtnSave"}, true, 0},
    };
    // Set by the first case and compared with in the later ones, so the new note has to stay first
    // in the table.
    float origin = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PopupInputInoculationFever* popup = OpenNote(c.existing ? AddNote("37.5", "C") : nullptr);
        ASSERT_NE(popup, nullptr);
        if (!c.existing) origin = LayoutHeight(*popup);
        if (c.modify) {
            ASSERT_TRUE(Press(*popup, "BtnModify"));
        }
        world.engine.StepPasses(2);
        EXPECT_EQ(ButtonsShown(*popup), c.buttons);
        EXPECT_EQ(popup->m_bInputEnable, c.editable);
        for (const char* name : {"BtnDate", "BtnTime", "InputFieldMemo"})
            EXPECT_EQ(Interactable(*popup, name), c.editable) << name;
        EXPECT_TRUE(Interactable(*popup, "BtnInputTemp")) << "in both modes";
        // The colours may surprise: the texts are grey while the note can be edited and white
        // while it is read-only.
        for (const char* name : {"TextDate", "TextTime", "TextInputTemp"})
            EXPECT_EQ(popup->Texts[name]->color(), c.editable ? gray : engine::Color::White()) << name;
        // A note opened read-only is 100 lower than a new one, and pressing Modify brings back the
        // full height.
        EXPECT_FLOAT_EQ(LayoutHeight(*popup), origin - c.less);
        EXPECT_FALSE(NFCReceivers::IsRegistered(NFCReceivers::Kind::VaccineInputFever)) << "no readings here";
        // Closed before the next round, so that each case opens its popup without the previous one
        // beneath it.
        popup->OnBtnClose();
        world.engine.StepPasses(2);
    }
}

TEST_F(PopupInputInoculationFeverTest, AnExistingNoteShowsItsTemperatureInTheUsersUnit) {
    struct Case {
        const char* what;
        int unit;
        const char* stored;
        const char* storedUnit;
        const char* shown;
        const char* field;
    };
    // Conversion needs a known unit and a number: 99.5 F gives (99.5 - 32) * 5 / 9 = 37.5, and
    // 37.5 C gives 37.5 * 9 / 5 + 32 = 99.5. In the last three cases one of them is missing, so
    // the stored text appears unchanged and without a degree sign, whatever the user's unit.
    const Case cases[] = {
        {"a Celsius note", 0, "37.5", "C", "37.5℃", "37.5"},
        {"a Fahrenheit note for a Celsius user", 0, "99.5", "F", "37.5℃", "37.5"},
        {"a Celsius note for a Fahrenheit user", 1, "37.5", "C", "99.5℉", "99.5"},
        {"a note without its unit", 1, "37.5", "", "37.5", "37.5"},
        {"a note with another unit text", 0, "99.5", "K", "99.5", "99.5"},
        {"a Fahrenheit note whose temperature is no number", 0, "abc", "F", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the popup opens, because the texts are checked as they stand after opening.
        model().option.SetUnitTemp(c.unit);
        PopupInputInoculationFever* popup = OpenNote(AddNote(c.stored, c.storedUnit));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(TextOf(*popup, "TextInputTemp"), c.shown);
        EXPECT_EQ(FieldTemp(*popup), c.field) << "the number alone";
        EXPECT_EQ(Memo(*popup), "memo");
        EXPECT_EQ(TextOf(*popup, "TextDate"), Hours(5).substr(0, 10));
        popup->OnBtnClose();
        world.engine.StepPasses(2);
    }
}

TEST_F(PopupInputInoculationFeverTest, ANewNoteIsSavedWithItsTemperatureUnitAndMemo) {
    // Unit 1 is Fahrenheit, so the typed 99.5 must be stored as it is, together with F, and not
    // turned into Celsius.
    model().option.SetUnitTemp(1);
    PopupInputInoculationFever* popup = OpenNote();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(*popup, "TextInputTemp"), Language::GetString("input_temp_hint")) << "no 0.0";
    PickTemp(*popup, "99.5");
    EXPECT_EQ(TextOf(*popup, "TextInputTemp"), "99.5℉");
    EXPECT_EQ(FieldTemp(*popup), "99.5");
    SetMemo(*popup, "after the second dose");
    // Moved an hour back because a note dated now or later is refused.
    popup->m_dateInputDateTime = m_now.AddHours(-1);
    const engine::Ref<PopupInputInoculationFever> ref(popup);
    ASSERT_TRUE(Press(*popup, "BtnSave"));
    ASSERT_TRUE(world.StepUntil([ref] { return !ref.Get(); }));
    Settle();
    HKeyValueData notes = Notes();
    ASSERT_EQ(notes.Count(), 1);
    EXPECT_EQ(Field(notes[0], "data_1"), "102");
    EXPECT_EQ(Field(notes[0], "data_2"), "99.5");
    EXPECT_EQ(Field(notes[0], "data_3"), "F");
    EXPECT_EQ(Field(notes[0], "memo"), "after the second dose");
    EXPECT_EQ(Field(notes[0], "date"), Hours(1));
    // The callback is told once that something was updated, which lets the opener refresh.
    EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
    // The note must not leak into the other diary types read here, 1 and 7.
    EXPECT_EQ(diary().GetMDDataItems(1, 7).Count(), 0) << "no reading";
    EXPECT_EQ(diary().GetMDDataItems(7, 7).Count(), 0) << "no episode";
}

TEST_F(PopupInputInoculationFeverTest, ASaveIsRefusedBelowThirtyDegreesAndFromNowOn) {
    struct Case {
        const char* what;
        const char* typed;
        double hoursAgo;
        const char* alert;
    };
    // Each case breaks one rule alone: the first has a valid time but no temperature picked, the
    // other two have a valid 37.0 but a time that isn't in the past.
    const Case cases[] = {
        {"the untouched value", "", 1, "null_fever"},
        {"now", "37.0", 0, "over_time"},
        {"ahead", "37.0", -1, "over_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PopupInputInoculationFever* popup = OpenNote();
        ASSERT_NE(popup, nullptr);
        // An empty text skips the picker altogether, so the popup keeps its starting value, which
        // is too low to save.
        if (*c.typed) PickTemp(*popup, c.typed);
        // The sign is turned round: 1 becomes an hour ago, 0 is exactly now, and -1 becomes an
        // hour ahead. The middle case pins the limit, as now itself is already refused.
        popup->m_dateInputDateTime = m_now.AddHours(-c.hoursAgo);
        ASSERT_TRUE(Press(*popup, "BtnSave"));
        Settle();
        EXPECT_EQ(TopPopupMessage(), c.alert);
        // Besides the alert, the diary must have stayed empty.
        EXPECT_EQ(Notes().Count(), 0);
        CloseAlerts();
    }
}

TEST_F(PopupInputInoculationFeverTest, CancelRestoresTheMemoButNotTheTime) {
    PopupInputInoculationFever* popup = OpenNote(AddNote("37.5", "C", "first"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Press(*popup, "BtnModify"));
    SetMemo(*popup, "changed");
    // Set directly on the field instead of going through the picker.
    popup->m_dateInputDateTime = m_now.AddHours(-2);  // as the time picker leaves it
    ASSERT_TRUE(Press(*popup, "BtnCancel"));
    world.engine.StepPasses(2);
    EXPECT_EQ(Memo(*popup), "first");
    EXPECT_EQ(At(popup->m_dateInputDateTime), Hours(2)) << "the time stays as changed";
    // Cancel also leaves the editing mode, while the popup itself stays open.
    EXPECT_FALSE(popup->m_bInputEnable);
}

TEST_F(PopupInputInoculationFeverTest, ReadOnlyTheWheelsStillChangeTheTemperatureAndOKClosesWithoutASave) {
    PopupInputInoculationFever* popup = OpenNote(AddNote("37.5", "C"));
    ASSERT_NE(popup, nullptr);
    // Modify isn't pressed here, so the wheels are used while the rest of the note is read-only.
    PickTemp(*popup, "38.2");
    EXPECT_EQ(TextOf(*popup, "TextInputTemp"), "38.2℃");
    PickTemp(*popup, "abc");
    EXPECT_EQ(TopPopupMessage(), "null_fever") << "asked again";
    // Takes the alert away so that the popup below can be used again.
    nav().PopPopup();
    world.engine.StepPasses(2);
    EXPECT_EQ(TextOf(*popup, "TextInputTemp"), "38.2℃") << "a text that is no number keeps the value";
    const engine::Ref<PopupInputInoculationFever> ref(popup);
    ASSERT_TRUE(Press(*popup, "BtnOK"));
    ASSERT_TRUE(world.StepUntil([ref] { return !ref.Get(); }));
    Settle();
    // The 38.2 lived in the popup alone: the diary still has 37.5, and the callback got no answer.
    EXPECT_EQ(Field(Notes()[0], "data_2"), "37.5");
    EXPECT_EQ(Answers(), std::vector<std::string>{});
}

TEST_F(PopupInputInoculationFeverTest, DeleteAsksAndRemovesTheNote) {
    PopupInputInoculationFever* popup = OpenNote(AddNote("37.5", "C"));
    ASSERT_NE(popup, nullptr);
    // Deleting works straight from the read-only mode; the row goes after the question is answered
    // with yes.
    ASSERT_TRUE(Press(*popup, "BtnTrash"));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "really_delete");
    // Taken before the answer, since yes closes the popup and the raw pointer can't be used after
    // that.
    const engine::Ref<PopupInputInoculationFever> ref(popup);
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([ref] { return !ref.Get(); }));
    Settle();
    EXPECT_EQ(Notes().Count(), 0);
    // The size is asserted first because the next line reads index 0. A deletion reports the same
    // UPDATED flag as a save.
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_TRUE(m_answers[0].GetBool("UPDATED"));
}

}  // namespace
