/*
 * Drives the child profile screen as a user would, from the main screen of a signed-in member, and
 * checks both the widgets and the rows that end up in the local database. A case starts the world,
 * opens the screen in a mode, fills fields through the helpers, saves, and closes the alert that
 * follows. What the screen reports back to its opener is collected in one list, so its length
 * tells how often and when the opener was told. A second fixture adds the country and risk data
 * that editing a stored child needs. Screens and popups change over frames, so each action is
 * followed by stepping the world before anything is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/native/NativeManager.h"
#include "features/account/ViewAddBaby.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/MassiveScrollPicker.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "platform/phone/native/AndroidSide.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// Midnight of the current day. The time is cut off so that the result equals a birthday that holds
// a date only.
DateTime Today() {
    const DateTime now = HTime::Now();
    return DateTime(now.Year(), now.Month(), now.Day());
}

// The signed-in member on the main screen, the weight unit of the case, and the profile screen opened over
// it through the navigation.
class ViewAddBabyTest : public ::testing::Test {
protected:
    // Has to run before anything else in a case, because Open pushes onto the navigation that the
    // started world provides. It returns void since the ASSERT macros need that. A failed ASSERT
    // leaves only the function it stands in, not the test.
    void Start() {
        // Login and settings are seeded before the world starts, so that the app comes up signed
        // in and goes straight to the main screen.
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        world.SeedSetting("AppData.OptionData", R"({"UnitTemp":"0"})");
        ASSERT_TRUE(world.Start());
        // Waits for the popups to go as well. Alert and CloseAlert take whatever popup is on top,
        // so one left over from the start would be mistaken for the screen's own.
        ASSERT_TRUE(
            world.StepUntil([&] { return world.TopView() == "ViewMain" && world.TopPopup().empty(); }));
        // Kilograms unless a case says otherwise; the first run takes the unit from the locale.
        AppData::current().option.SetUnitWeight(0);
        // Everything here is local; without a server the main screen's syncs renumber no child meanwhile.
        world.server.loopback().Stop();
    }
    // Pushes the screen and waits until it reports itself ready. The wait is an EXPECT because the
    // method returns a value, so after a timeout the result can be null and callers assert on it
    // first.
    ViewAddBaby* Open(const std::string& a_strMode, int64_t a_nBabyID = 0,
                      const char* a_szTemplate = "ViewAddBaby") {
        HParams params;
        params.SetString("Mode", a_strMode).SetCallback<HParams>("Callback", [this](HParams a_p) {
            answers.push_back(a_p);
        });
        // Zero means that no id is passed. Negative ids do go through, since local children have
        // them, such as -3 in the renumbering case.
        if (a_nBabyID != 0) params.Set("BabyID", a_nBabyID);
        Navigation::current()->PushView(a_szTemplate, std::move(params));
        EXPECT_TRUE(
            world.StepUntil([&] { return ViewAddBaby::current() && ViewAddBaby::current()->IsReady(); }));
        world.StepFrames(2);
        return ViewAddBaby::current();
    }
    // Sets the text and then raises the end-of-edit event by hand, since no real keyboard closes
    // here to raise it.
    static void TypeName(ViewAddBaby& a_view, const std::string& a_strText) {
        HDicMark* mark = a_view.DicMarks["InputFieldName"];
        auto* field = mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
        ASSERT_NE(field, nullptr);
        field->SetText(a_strText);
        field->onEndEdit().Invoke(a_strText);
    }
    // Null when the template has no such mark or the mark carries no selector.
    static ToggleButtonSelector* Selector(ViewAddBaby& a_view, const char* a_szMark) {
        HDicMark* mark = a_view.DicMarks[a_szMark];
        return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
    }
    static std::string Shown(ViewAddBaby& a_view, const char* a_szText) {
        engine::Text* text = a_view.Texts[a_szText];
        return text ? text->text() : "<none>";
    }
    // The cases expect 0 while a value is still to be chosen and 1 once it is set. A missing text
    // or selector gives -2, which matches neither.
    static int Colour(ViewAddBaby& a_view, const char* a_szText) {
        engine::Text* text = a_view.Texts[a_szText];
        HColorSelector* colour = text ? text->object().GetComponent<HColorSelector>() : nullptr;
        return colour ? colour->SelectedIndex() : -2;
    }
    // Looks at the whole hierarchy, so a row inside a hidden parent counts as hidden. A mark that
    // the template lacks also gives false.
    static bool Shows(ViewAddBaby& a_view, const char* a_szMark) {
        HDicMark* mark = a_view.DicMarks[a_szMark];
        return mark && mark->object().activeInHierarchy();
    }
    // Types into the weight wheel's field and answers OK.
    PopupScrollPicker* OpenWeight(ViewAddBaby& a_view) {
        // Three frames let the popup come up. The result is null when no popup is open or the top
        // one is not a scroll picker.
        a_view.OnBtnWeight();
        world.StepFrames(3);
        HPopup* popup = Navigation::current()->GetCurPopup();
        return popup ? popup->object().GetComponent<PopupScrollPicker>() : nullptr;
    }
    // The number is in the unit the screen was opened with, not always kilograms. OK is pressed
    // without touching the wheels, so the typed text decides.
    void TypeWeight(ViewAddBaby& a_view, const std::string& a_strTyped) {
        PopupScrollPicker* picker = OpenWeight(a_view);
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->m_inputCustom.Get(), nullptr) << "free typing is offered";
        picker->m_inputCustom->SetText(a_strTyped);
        picker->OnBtnOK();
        world.StepFrames(3);
    }
    // Gives the four values that saving insists on. The birthday carries a time, 15:00, to show
    // that only its date is stored, and the selector index 1 is what lands in the gender column.
    void FillAll(ViewAddBaby& a_view) {
        TypeName(a_view, "Dana");
        a_view.ApplyBirthday(DateTime(2025, 3, 4, 15, 0));
        Selector(a_view, "ToggleButtonSelectorGender")->Select(1);
        TypeWeight(a_view, "11.5");
    }
    // Empty both when no popup is open and when the popup carries no message, so compare it with a
    // real text to prove that an alert is there.
    std::string Alert() const {
        HPopup* popup = Navigation::current()->GetCurPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    // Presses OK on the top popup, which must be an alert. On a question such as the delete
    // confirmation this is the "yes".
    void CloseAlert() {
        HPopup* popup = Navigation::current()->GetCurPopup();
        ASSERT_NE(popup, nullptr);
        popup->object().GetComponent<PopupAlert>()->OnBtnOK();
        world.StepFrames(3);
    }
    // Saves and waits for the screen to close or an alert to show.
    void Save(ViewAddBaby& a_view) {
        // Returns on either outcome: a changed profile shows an alert and stays open behind it, an
        // unchanged one closes without a word. The Ref reads null once the screen is gone, so it
        // can be polled where a plain pointer could not.
        a_view.OnBtnSave();
        const engine::Ref<ViewAddBaby> ref(&a_view);
        ASSERT_TRUE(world.StepUntil([&] { return !ref.Get() || !world.TopPopup().empty(); }));
    }
    // The default condition leaves soft-deleted rows out. Pass "1=1" to count those as well.
    static HKeyValueData Children(const DBFever::Where& a_where = "is_delete=0") {
        return AppData::current().dbFever->GetBabyItems(a_where);
    }
    static std::string Column(const char* a_szColumn, int64_t a_nID) {
        HKeyValueData rows = Children("_id=" + std::to_string(a_nID));
        const HKeyValueDataNode* value = rows.Count() == 1 ? rows[0]->FindChild(a_szColumn) : nullptr;
        return value ? value->Value() : "<none>";
    }
    bool SeedChild(test::AppServer::Row a_row) {
        // Emplace doesn't overwrite a key that is already there, so these are defaults: a row
        // given with the name "Bo" stays "Bo", one without a name becomes "Ari".
        a_row.emplace("name", "Ari");
        a_row.emplace("gender", "0");
        a_row.emplace("convulsion", "0");
        return world.SeedChild(std::move(a_row));
    }
    static HKeyValueData CompanionRecords(int64_t a_nBabyID) {
        return AppData::current().dbFever->GetCovidRecordDataItems(a_nBabyID);
    }

    test::AppWorld world;
    // One entry for each time a screen called its opener back, over all screens that Open pushed
    // in the case. A case that counts from zero again has to clear it.
    std::vector<HParams> answers;
};

// Each round saves, expects the alert for the first field still missing, and then fills just that
// one. The next alert can therefore only come from the field after it, which proves the order:
// name, birthday, gender, weight.
TEST_F(ViewAddBabyTest, TheSaveAsksForEachMissingFieldInOrderAndWritesNothing) {
    Start();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Buttons["BtnDel"]->object().activeSelf()) << "no delete for a new child";
    struct Step {
        const char* alert;
        std::function<void()> fill;
    };
    // The values sit at the edges of what counts as given: today is the latest birthday allowed,
    // and gender index 0 is a choice, not a blank.
    const Step steps[] = {
        {"name_hint", [&] { TypeName(*view, "Dana"); }},
        {"birth_hint", [&] { view->ApplyBirthday(Today()); }},
        {"gender_hint", [&] { Selector(*view, "ToggleButtonSelectorGender")->Select(0); }},
        {"weight_hint", [&] { TypeWeight(*view, "9.8"); }},
    };
    for (const Step& s : steps) {
        view->OnBtnSave();
        world.StepFrames(3);
        EXPECT_EQ(Alert(), Language::GetString(s.alert)) << s.alert;
        CloseAlert();
        // Extra frames after the alert has closed give a late write or a late close time to show
        // up before the next two checks.
        world.StepFrames(10);
        EXPECT_EQ(Children().Count(), 0) << s.alert;
        EXPECT_EQ(ViewAddBaby::current(), view) << "still open after " << s.alert;
        s.fill();
    }
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(Colour(*view, "TextBirthday"), 1) << "today is a birthday";
    // The same tap that was refused four times now goes through, so nothing beyond these four
    // fields is required.
    Save(*view);
    EXPECT_EQ(Alert(), Language::GetString("saved")) << "everything given";
}

TEST_F(ViewAddBabyTest, ABirthdayAfterTodayIsRefused) {
    Start();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Colour(*view, "TextBirthday"), 0) << "not chosen yet";
    // One day ahead of now is past the end of today whatever the time of day is.
    view->ApplyBirthday(HTime::Now().AddDays(1));
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("over_time"));
    EXPECT_EQ(Colour(*view, "TextBirthday"), 0);
    // A refused date isn't kept: the field holds today, while the colour stays 0, so the birthday
    // still counts as not chosen.
    EXPECT_EQ(view->m_dateBirthday, Today());
    CloseAlert();
    view->ApplyBirthday(DateTime(2025, 3, 4, 15, 0));
    EXPECT_EQ(Shown(*view, "TextBirthday"), "2025-03-04");
    EXPECT_EQ(Colour(*view, "TextBirthday"), 1);
}

TEST_F(ViewAddBabyTest, APickedFileThatIsNoImageLeavesThePhoto) {
    Start();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    // A marker that is only compared as text. Had the bad pick replaced or cleared the path, the
    // last check would see it.
    view->m_strPhotoPath = "/kept/photo.jpg";
    // Holds the picked file and has to outlive the pick, since the screen reads the file some
    // frames after the tap.
    test::TempDir pictures;
    const std::filesystem::path bad = pictures.Write("broken.jpg", "no JPEG inside");
    phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(bad.string());
    view->OnBtnPhoto();
    ASSERT_TRUE(world.StepUntil([&] {
        return UIToast::current() &&
               UIToast::current()->TextMessage->text() == Language::GetString("NOT_SUPPORT_IMAGE");
    }));
    // The toast alone doesn't prove that the pick ended there, so a few more frames would let a
    // cropper open on top.
    world.StepFrames(10);
    EXPECT_EQ(world.TopView(), "ViewAddBaby") << "no cropper";
    EXPECT_EQ(view->m_strPhotoPath, "/kept/photo.jpg");
}

// Opens the screen for a new child, where no photo has been picked, and checks that both the
// picture and the mark have a sprite to draw.
TEST_F(ViewAddBabyTest, WithoutAPhotoTheProfileShowsAnAvatarWithACameraMark) {
    Start();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    world.StepFrames(3);
    engine::Image* photo = view->Images["ImgPhoto"];
    ASSERT_NE(photo, nullptr);
    EXPECT_NE(photo->sprite(), nullptr) << "a placeholder picture, not a blank square";
    engine::Image* camera = view->Images["ImgCamera"];
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->object().activeInHierarchy());
    EXPECT_NE(camera->sprite(), nullptr);
    EXPECT_FALSE(camera->raycastTarget()) << "a tap on the mark is a tap on the photo button";
}

TEST_F(ViewAddBabyTest, ANewChildIsALocalChildSelectedAndTheOpenerIsTold) {
    Start();
    // Remembered to show below that saving moves the selection to the new child.
    const int64_t before = AppData::current().DataCache.SelBabyID();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    FillAll(*view);
    view->ToggleButtons["ToggleButtonConvulsion"]->SetButtonOn(true);
    // The screen is destroyed before the case ends. From then on only this reference may be asked
    // about it, not the plain pointer.
    const engine::Ref<ViewAddBaby> ref(view);
    Save(*view);
    // The screen is still alive here because it waits behind the alert. The count of one child
    // further down proves that this tap did not write a second row.
    view->OnBtnSave();  // a second tap while the first save runs
    EXPECT_EQ(Alert(), Language::GetString("saved"));
    EXPECT_TRUE(answers.empty()) << "told when the alert closes";
    CloseAlert();
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); })) << "closed";
    HKeyValueData children = Children();
    ASSERT_EQ(children.Count(), 1) << "saved once";
    HKeyValueDataNode& child = *children[0];
    const int64_t id = HString::ToAtoi(child["_id"].Value());
    // Children made on the device get negative ids, which can't collide with the positive ones the
    // server gives out later.
    EXPECT_LT(id, 0) << "a local id";
    EXPECT_NE(id, before);
    EXPECT_EQ(child["name"].Value(), "Dana");
    EXPECT_EQ(child["user_sn"].Value(), "12");
    EXPECT_EQ(child["birthday"].Value(), "2025-03-04");
    EXPECT_EQ(child["gender"].Value(), "1") << "the index of the sex group";
    // Weights are written with two decimals, so 11.5 becomes 11.50.
    EXPECT_EQ(child["weight"].Value(), "11.50");
    EXPECT_EQ(child["convulsion"].Value(), "1");
    EXPECT_EQ(child["highrisks"].Value(), "");
    EXPECT_EQ(child["url_baby_photo"].Value(), "");
    EXPECT_EQ(child["is_modified"].Value(), "Y");
    EXPECT_EQ(AppData::current().DataCache.SelBabyID(), id);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].GetBool("UPDATED"));
    EXPECT_EQ(world.TopView(), "ViewMain");
}

// Follows a weight through the whole circle: typed, shown, stored, then read back into the text
// and the wheels of a reopened screen. The stored column is in kilograms whatever the unit is.
TEST_F(ViewAddBabyTest, TheWeightIsTypedInTheUnitAndStoredInKilograms) {
    struct Case {
        int unit;
        const char* typed;
        const char* shown;
        const char* stored;
    };
    // Unit 1 is pounds. 12.3 lb is 5.579 kg, stored as 5.58, and 5.58 kg is 12.302 lb, shown as
    // 12.3 again. In kilograms 250 is cut to the top of the wheel, 200, but in pounds the wheel
    // reaches 440, so 250 stays and is stored as 113.40.
    const Case cases[] = {
        {1, "12.3", "12.3", "5.58"},
        {0, "250", "200.0", "200.00"},
        {1, "250", "250.0", "113.40"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.unit == 1 ? " lb" : " kg"));
        // The screen reads the unit once, when it opens.
        AppData::current().option.SetUnitWeight(c.unit);
        ViewAddBaby* view = Open("Add");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Shown(*view, "TextUnitWeight"), Language::GetString(c.unit == 1 ? "lb" : "kg"));
        // This already enters a weight of 11.5. The line after it replaces that one, so the last
        // weight given is what counts.
        FillAll(*view);
        TypeWeight(*view, c.typed);
        EXPECT_EQ(Shown(*view, "TextWeight"), c.shown);
        Save(*view);
        CloseAlert();
        // Saving a new child selects it, which is how its id is found here.
        const int64_t id = AppData::current().DataCache.SelBabyID();
        EXPECT_EQ(Column("weight", id), c.stored);
        ViewAddBaby* again = Open("Modify", id);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Shown(*again, "TextWeight"), c.shown) << "shown again in the unit";
        PopupScrollPicker* wheels = OpenWeight(*again);
        ASSERT_NE(wheels, nullptr);
        // The whole-number wheel starts at 1 and has no row for 0, so the row count is also the
        // highest weight on offer.
        EXPECT_EQ(wheels->m_columnItems[0]->ListItems.size(), c.unit == 1 ? 440u : 200u);
        const std::string shown = c.shown;
        // Whole number and tenth are separate wheels, so 12.3 is row "12" joined with row "3".
        EXPECT_EQ(wheels->m_columnItems[0]->SelectedItem() + "." + wheels->m_columnItems[1]->SelectedItem(),
                  shown)
            << "the wheels start at the shown weight";
        wheels->OnBtnCancel();
        world.StepFrames(3);
        EXPECT_EQ(Shown(*again, "TextWeight"), c.shown) << "Cancel changes nothing";
        again->OnBtnBack();
        // The next round must not begin before the old screen is gone, because Open takes the
        // current screen as soon as one is ready.
        ASSERT_TRUE(world.StepUntil([&] { return !ViewAddBaby::current(); }));
    }
}

// Zero can be shown but has no row on the whole-number wheel, whose lowest row is 1. The wheels
// then rest on 1 and 0, and confirming them turns 0.0 into 1.0.
TEST_F(ViewAddBabyTest, AShownWeightOfZeroStartsTheWheelsAtTheirFirstRows) {
    Start();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    // Handed to the screen directly, so that the popup first opens with zero already shown.
    view->ApplyWeight({}, "0");
    EXPECT_EQ(Shown(*view, "TextWeight"), "0.0");
    PopupScrollPicker* wheels = OpenWeight(*view);
    ASSERT_NE(wheels, nullptr);
    EXPECT_EQ(wheels->m_columnItems[0]->SelectedItem(), "1");
    EXPECT_EQ(wheels->m_columnItems[1]->SelectedItem(), "0");
    wheels->OnBtnOK();
    world.StepFrames(3);
    EXPECT_EQ(Shown(*view, "TextWeight"), "1.0") << "OK without typing takes the wheels";
}

// The field and the wheels of the weight popup follow each other, and whichever was changed last
// decides what OK takes. Each round tries typing alone first, then typing followed by a turn of
// the wheel.
TEST_F(ViewAddBabyTest, TypingAWeightTurnsTheWheelsAndTurningThemEmptiesTheField) {
    struct Case {
        int unit;
        const char* typed;
        int whole, tenth;  // wheel positions it stands for
        const char* shown;
    };
    // A wheel position is the whole number less one, as the rows start at 1: 12.3 gives 11 and 3.
    // For 250 kg the wheels stop at their last row, 199, which is 200.0. The same text in pounds
    // fits and gives 249.
    const Case cases[] = {
        {0, "12.3", 11, 3, "12.3"},
        {0, "250", 199, 0, "200.0"},
        {1, "250", 249, 0, "250.0"},
        {0, "8", 7, 0, "8.0"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.unit == 1 ? " lb" : " kg"));
        AppData::current().option.SetUnitWeight(c.unit);
        ViewAddBaby* view = Open("Add");
        ASSERT_NE(view, nullptr);
        PopupScrollPicker* picker = OpenWeight(*view);
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->m_inputCustom.Get(), nullptr);
        MassiveScrollPicker* wheels = picker->m_picker.Get();
        ASSERT_NE(wheels, nullptr);
        ASSERT_EQ(wheels->_PickerScrollRect.size(), 2u);
        // These pointers belong to the popup open now. After OK they are stale, which is why the
        // second half fetches the wheels again.
        engine::PickerScrollRect* whole = wheels->_PickerScrollRect[0].Get();
        engine::PickerScrollRect* tenth = wheels->_PickerScrollRect[1].Get();
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(tenth, nullptr);
        picker->m_inputCustom->SetText(c.typed);
        EXPECT_EQ(whole->lastSelectedIndex(), c.whole) << "the wheels follow the typing";
        EXPECT_EQ(tenth->lastSelectedIndex(), c.tenth);
        // Even a text beyond the range stays as typed: with 250 kg the field reads 250 while the
        // wheels stand at 200.0.
        EXPECT_EQ(picker->m_inputCustom->text(), c.typed) << "following the text leaves it";
        picker->m_inputCustom->SetText("heavy");
        EXPECT_EQ(whole->lastSelectedIndex(), c.whole) << "a text that is no weight moves nothing";
        // The wheels are moved by this text too, and their coming to rest over the next frames
        // must not be taken for a turn by hand, which would empty the field.
        picker->m_inputCustom->SetText(c.typed);
        world.StepFrames(3);
        EXPECT_EQ(picker->m_inputCustom->text(), c.typed) << "resting where the text says keeps it";
        picker->OnBtnOK();
        world.StepFrames(3);
        EXPECT_EQ(Shown(*view, "TextWeight"), c.shown);

        // Typed, then the wheel turned: the wheels say what OK takes.
        picker = OpenWeight(*view);
        ASSERT_NE(picker, nullptr);
        picker->m_inputCustom->SetText(c.typed);
        wheels = picker->m_picker.Get();
        ASSERT_NE(wheels, nullptr);
        // Row 4 is the whole number 5. The tenth wheel isn't touched and keeps what the typing
        // gave it, so 12.3 becomes 5.3 and 250 becomes 5.0.
        wheels->_PickerScrollRect[0]->ScrollToIndexImmediately(4);
        EXPECT_EQ(picker->m_inputCustom->text(), "") << "the turned wheel empties the field";
        picker->OnBtnOK();
        world.StepFrames(3);
        EXPECT_EQ(Shown(*view, "TextWeight"), "5." + std::to_string(c.tenth));
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([&] { return !ViewAddBaby::current(); }));
    }
}

// Looks inside the date popup, at the year column, for both its last row and where it opens.
TEST_F(ViewAddBabyTest, TheBirthdayWheelEndsAtThisYear) {
    Start();
    ViewAddBaby* view = Open("Add");
    ASSERT_NE(view, nullptr);
    view->OnBtnBirthday();
    world.StepFrames(3);
    HPopup* popup = Navigation::current()->GetCurPopup();
    ASSERT_NE(popup, nullptr);
    PopupDatePicker* picker = popup->object().GetComponent<PopupDatePicker>();
    ASSERT_NE(picker, nullptr);
    MassiveDatePicker* date = picker->m_pickerDate.Get();
    ASSERT_NE(date, nullptr);
    engine::PickerScrollRect* years = date->m_YearPickerScrollRect.Get();
    ASSERT_NE(years, nullptr);
    const int thisYear = HTime::Now().Year();
    ASSERT_GT(years->itemCount(), 0);
    EXPECT_EQ(date->GetText(MassiveDatePicker::kColumnYear, years->itemCount() - 1), std::to_string(thisYear))
        << "no year after this one is offered";
    // The year rows begin at 1901, so 2026 would be row 125.
    EXPECT_EQ(years->lastSelectedIndex(), thisYear - 1901) << "a new child's wheel opens at today";
    // Turned to the end, the wheel stays in this year.
    years->ScrollToIndexImmediately(years->itemCount() + 20);
    // Asking for a row 20 past the end must not give a date in a later year, so the request ends
    // up within the rows.
    EXPECT_EQ(date->GetDate().Year(), thisYear);
    picker->OnBtnCancel();
    world.StepFrames(3);
}

}  // namespace

namespace {

// For cases on stored children. SetUp already starts the world, so the cases here must not call
// Start themselves.
class ViewAddBabyEditTest : public ViewAddBabyTest {
protected:
    void SetUp() override {
        Start();
        // The risk list hangs on the country, which is matched by locale, so both are seeded. The
        // gaps between the risk ids make a mix-up of an id with a row position show.
        ASSERT_TRUE(
            test::AppWorld::SeedDataSet("MAIN", R"({"COUNTRY": [{"ID": "1", "LOCALE": "KR", "CN": "1"}],
                        "HIGH_RISK_LIST": [
                          {"ID": "1", "ACTIVE": "Y", "NAME_EN": "Asthma"},
                          {"ID": "3", "ACTIVE": "Y", "NAME_EN": "Heart"},
                          {"ID": "5", "ACTIVE": "Y", "NAME_EN": "Kidney"},
                          {"ID": "7", "ACTIVE": "Y", "NAME_EN": "Premature"}]})"));
        // Replaces whatever was cached under this key during the start with an empty list, so that
        // the rows come from the data set seeded above.
        AppData::current().DataCache.Set("MAIN_HIGH_RISK_LIST", HKeyValueData());
    }
};

}  // namespace

namespace {

// The stored list "3,x,7" has an entry that is no id. It is skipped, and the ids on both sides of
// it are still checked.
TEST_F(ViewAddBabyEditTest, AStoredChildFillsTheWidgetsAndItsRisksAreChecked) {
    ASSERT_TRUE(SeedChild({{"_id", "5"},
                           {"name", "Ari"},
                           {"birthday", "2024-03-01"},
                           {"gender", "1"},
                           {"weight", "12.5"},
                           {"convulsion", "1"},
                           {"highrisks", "3,x,7"}}));
    ViewAddBaby* view = Open("Modify", 5);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nViewMode, ViewAddBaby::kModeModify);
    EXPECT_EQ(Shown(*view, "TextTitle"), Language::GetString("baby_info"));
    EXPECT_TRUE(view->Buttons["BtnDel"]->object().activeInHierarchy());
    EXPECT_EQ(Shown(*view, "TextBirthday"), "2024-03-01");
    EXPECT_EQ(Colour(*view, "TextBirthday"), 1);
    EXPECT_EQ(Shown(*view, "TextWeight"), "12.5");
    EXPECT_EQ(Selector(*view, "ToggleButtonSelectorGender")->SelectedIndex(), 1);
    EXPECT_TRUE(view->ToggleButtons["ToggleButtonConvulsion"]->On());
    // The risk rows arrive after the screen is ready, since they wait for the locale. Reading them
    // earlier would find an empty list and prove nothing.
    ASSERT_TRUE(world.StepUntil([&] { return !view->m_ltPickerRiskItems.empty(); })) << "the locale answered";
    std::vector<std::string> checked;
    for (const auto& row : view->m_ltPickerRiskItems)
        if (row->Check) checked.push_back(row->Extra.GetString("ID").value_or(""));
    EXPECT_EQ(checked, (std::vector<std::string>{"3", "7"}));
    EXPECT_EQ(Shown(*view, "TextRisks"), "Heart, Premature");
    EXPECT_EQ(Colour(*view, "TextRisks"), 1);

    // Unchecked in the picker, which sets the rows' checks in place.
    view->OnBtnRisks();
    world.StepFrames(5);
    ASSERT_NE(Navigation::current()->GetCurPopup(), nullptr) << "the list picker";
    // The picker works on these same rows, so clearing them here is like unticking each one in the
    // list. The screen takes the result over when Done is pressed.
    for (const auto& row : view->m_ltPickerRiskItems) row->Check = false;
    auto* picker = Navigation::current()->GetCurPopup()->object().GetComponent<PopupPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->SelectCount(), ViewAddBaby::kMaxRiskChecks);
    picker->OnBtnDone();
    world.StepFrames(3);
    EXPECT_EQ(Shown(*view, "TextRisks"), Language::GetString("txt_select"));
    EXPECT_EQ(Colour(*view, "TextRisks"), 0);
    Save(*view);
    EXPECT_EQ(Alert(), Language::GetString("saved"));
    // No risk left means an empty column, while the text on the screen falls back to the prompt.
    EXPECT_EQ(Column("highrisks", 5), "");
    EXPECT_EQ(Column("_id", 5), "5") << "an existing child keeps its id";
    EXPECT_EQ(Column("weight", 5), "12.50");
}

// The screen was opened with id -3, but by the time of the save the row is called 1000. The save
// has to follow the new id, or it would miss the row or bring the old one back.
TEST_F(ViewAddBabyEditTest, AProfileOpenedBeforeTheSyncRenumbersItsChildSavesTheRenumberedChild) {
    ASSERT_TRUE(SeedChild({{"_id", "-3"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
    ViewAddBaby* view = Open("Modify", -3);
    ASSERT_NE(view, nullptr);
    // While the profile is open the sync gives the child the server's id.
    HKeyValueData server = Children("_id=-3");
    ASSERT_EQ(server.Count(), 1);
    // Works on a clone so that the new id is set on a copy of the row and not on the query result
    // it came from.
    HKeyValueData row(server[0]->AllocClone());
    row.SetChild("_id", "1000");
    ASSERT_TRUE(AppData::current().dbFever->RenumberBaby(-3, row));

    TypeName(*view, "Mira");
    Save(*view);
    EXPECT_EQ(Alert(), Language::GetString("saved"));
    EXPECT_EQ(Column("name", 1000), "Mira") << "the edit reached the renumbered child";
    EXPECT_EQ(Column("is_modified", 1000), "Y");
    EXPECT_EQ(Column("_id", -3), "<none>") << "no second copy under the local id";
    // Counts soft-deleted rows as well, so a leftover of the old id would be noticed in either
    // state.
    EXPECT_EQ(Children("1=1").Count(), 1);
}

// Both weights are the same number, so the outcome depends on the stored text: the screen shows
// 12.5, which equals "12.5" but differs from "12.50". An unchanged child closes the screen without
// an alert, a callback or a write.
TEST_F(ViewAddBabyEditTest, AnUnchangedChildIsWrittenOnlyWhenItsWeightHasTwoDecimals) {
    struct Case {
        const char* weight;
        bool written;
    };
    int64_t id = 20;
    for (const Case& c : {Case{"12.5", false}, Case{"12.50", true}}) {
        SCOPED_TRACE(c.weight);
        // A fresh child for each round, 21 and then 22, so the second round doesn't start from a
        // row the first one has touched.
        ++id;
        ASSERT_TRUE(
            SeedChild({{"_id", std::to_string(id)}, {"birthday", "2024-03-01"}, {"weight", c.weight}}));
        // Taken before the clock moves on. A later write then gives a different stamp, and an
        // equal stamp means that no write took place.
        const std::string stamp = Column("last_update_de", id);
        world.StepFrames(1100);  // a second on the virtual clock, so that a write shows in the stamp
        answers.clear();
        ViewAddBaby* view = Open("Modify", id);
        ASSERT_NE(view, nullptr);
        const engine::Ref<ViewAddBaby> ref(view);
        Save(*view);
        if (c.written) {
            EXPECT_EQ(Alert(), Language::GetString("saved"));
            CloseAlert();
            EXPECT_EQ(answers.size(), 1u);
        } else {
            EXPECT_TRUE(world.TopPopup().empty()) << "no alert";
            EXPECT_TRUE(answers.empty()) << "no callback";
        }
        ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); })) << "closed either way";
        EXPECT_EQ(Column("last_update_de", id) != stamp, c.written);
        EXPECT_EQ(Column("is_modified", id), c.written ? "Y" : "N");
    }
}

// Neither text can be read, so both fields count as missing. Name and gender come from the seeding
// defaults, which is why the first alert is about the birthday and the next, once that is given,
// about the weight.
TEST_F(ViewAddBabyEditTest, StoredTextsThatDoNotReadAreAskedForAgain) {
    ASSERT_TRUE(SeedChild({{"_id", "6"}, {"birthday", "soon"}, {"weight", "heavy"}}));
    ViewAddBaby* view = Open("Modify", 6);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Colour(*view, "TextBirthday"), 0);
    EXPECT_EQ(Shown(*view, "TextWeight"), "");
    view->OnBtnSave();
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("birth_hint"));
    CloseAlert();
    view->ApplyBirthday(DateTime(2024, 3, 1));
    view->OnBtnSave();
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("weight_hint"));
    CloseAlert();
    // Two refused saves leave the row as it was, unreadable text included.
    EXPECT_EQ(Column("weight", 6), "heavy") << "nothing written";
}

TEST_F(ViewAddBabyEditTest, WithoutThatChildTheSelectedOneIsEditedAndWithoutChildrenTheScreenCloses) {
    // Pushed by hand because Open waits for a ready screen, and with no child to edit the screen
    // closes itself instead. No callback is given either.
    Navigation::current()->PushView("ViewAddBaby",
                                    HParams::Create().SetString("Mode", "Modify").SetInt("BabyID", 9));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && !ViewAddBaby::current(); }))
        << "no child at all";
    ASSERT_TRUE(SeedChild({{"_id", "8"}, {"name", "Bo"}, {"birthday", "2024-03-01"}, {"weight", "9"}}));
    AppData::current().DataCache.SetSelBabyID(8);
    // Child 9 still doesn't exist, but now there is a selected child, 8, to fall back on.
    ViewAddBaby* view = Open("Modify", 9);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_babyDataCur["_id"].Value(), "8");
    EXPECT_EQ(view->DicMarks["InputFieldName"]->object().GetComponent<engine::NativeKeyboardField>()->text(),
              "Bo");
}

// Follows a delete from the question to the last cancelled reminder. The row is kept and only
// marked, so that the change can still be synced, while the reminders, stored alarm texts and
// start popup of that child go away.
TEST_F(ViewAddBabyEditTest, DeletingAChildCancelsEveryReminderAndKeepsTheSelection) {
    const int64_t b = 5;
    ASSERT_TRUE(SeedChild({{"_id", "5"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
    ASSERT_TRUE(SeedChild({{"_id", "6"}, {"birthday", "2023-03-01"}, {"weight", "14.5"}}));
    // Another child is selected: the delete leaves the selection as it is.
    AppData::current().DataCache.SetSelBabyID(6);
    AppDataCache& cache = AppData::current().DataCache;
    // Uses the id of the reminder for day 3, 200008 for child 5, because a start popup is found by
    // its reminder's id when the child is deleted.
    cache.AddStartPopupMessage(static_cast<int>(b + 200003), HTime::Now(), HTime::Now().AddDays(1), "day 3",
                               "", "", "", "");
    // Dates far ahead, so these alarms are still pending when the child is deleted.
    DataManager::SetString("LATEST_ALARM_COVID_5", R"({"date":"2030-01-01 10:00:00"})");
    DataManager::SetString("LATEST_ALARM_COVID_VACCINE_5", R"({"date":"2030-01-01 10:00:00"})");
    ViewAddBaby* view = Open("Modify", b);
    ASSERT_NE(view, nullptr);
    view->OnBtnDel();
    world.StepFrames(3);
    HPopup* confirm = Navigation::current()->GetCurPopup();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->Params.GetString("Title"), Language::GetString("really_delete"));
    EXPECT_EQ(Alert(), Language::GetString("impossible_restore"));
    // Answers yes to the question. A second alert then reports the removal, and the opener is told
    // only after that one is closed.
    CloseAlert();
    ASSERT_TRUE(world.StepUntil([&] { return Alert() == Language::GetString("removed"); }));
    EXPECT_EQ(Children("_id=5 and is_delete=0").Count(), 0) << "not among the live children";
    HKeyValueData deleted = Children("_id=5 and is_delete=1");
    ASSERT_EQ(deleted.Count(), 1) << "the row stays, soft-deleted";
    EXPECT_EQ((*deleted[0])["is_modified"].Value(), "Y");
    EXPECT_EQ(cache.BabyList().Count(), 1) << "the list reloaded";
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(cache.SelBabyID(), 6) << "the selection is left as it is";
    CloseAlert();
    ASSERT_TRUE(world.StepUntil([&] { return !ViewAddBaby::current(); }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].GetBool("UPDATED"));

    // The reminder requests go to the bridge one after another.
    ASSERT_TRUE(world.StepUntil([] { return NativeManager::PendingAlarmRequests() == 0; }));
    // The bridge keeps its latest calls; nothing before the delete cancels this child's reminders.
    std::set<int> cancelled;
    // Calls without an argument are passed over, as they carry no id. A set is enough because
    // cancelling the same reminder twice does no harm here.
    for (const auto& call : world.side().calls())
        if (call.func == "CancelAlarm" && call.arg)
            cancelled.insert(HString::ToAtoi(HKeyValueData::FromJsonString(*call.arg)["alarm_id"].Value()));
    // A reminder's id is the child's id plus an offset for its kind, so child 5 has 5005 for the
    // offset 5000.
    std::vector<int> expected = {5, 5005, 10005, 20005, 80005, 100005};
    // The hour reminders add a thousand per hour: 24 hours gives 24005 and 60 hours gives 60005.
    for (int h : {24, 30, 36, 48, 54, 60}) expected.push_back(5 + h * 1000);
    // The day reminders run from 200006 to 200012 for child 5.
    for (int d = 1; d <= 7; ++d) expected.push_back(200005 + d);
    for (int id : expected) EXPECT_EQ(cancelled.count(id), 1u) << "reminder " << id;
    EXPECT_EQ(DataManager::GetString("LATEST_ALARM_COVID_5", "x"), "");
    EXPECT_EQ(DataManager::GetString("LATEST_ALARM_COVID_VACCINE_5", "x"), "");
    EXPECT_EQ(cache.GetStartPopupMessage(false), nullptr) << "the child's start popup is gone";
}

// The companion template adds questions below the profile. Answering the first with index 1 opens
// two more rows and makes the second question required, while index 0 hides them again and lets
// the save through with the second unanswered.
TEST_F(ViewAddBabyEditTest, CompanionQuestionsOfANewChildWriteTheirRecordAndTellTheOpenerTwice) {
    ViewAddBaby* view = Open("Add", 0, "ViewAddBaby_QV");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsCompanion());
    EXPECT_TRUE(Shows(*view, "InputBox2"));
    EXPECT_FALSE(Shows(*view, "L12"));
    EXPECT_FALSE(Shows(*view, "L13"));
    EXPECT_EQ(Colour(*view, "TextDateCovid"), 1) << "the date counts as set from the start";
    // The profile is completed first, so that the alerts below can only be about the questions.
    FillAll(*view);
    view->OnBtnSave();
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("INPUT_ALL_ITEM")) << "question 1 unanswered";
    CloseAlert();
    Selector(*view, "BtnSelL11")->Select(1);
    world.StepFrames(2);
    EXPECT_TRUE(Shows(*view, "L12"));
    EXPECT_TRUE(Shows(*view, "L13"));
    view->OnBtnSave();
    world.StepFrames(3);
    EXPECT_EQ(Alert(), Language::GetString("INPUT_ALL_ITEM")) << "question 2 unanswered";
    CloseAlert();
    // Going back to 0 has to lift the demand for question 2 as well as hide its row, or the save
    // below would be refused again.
    Selector(*view, "BtnSelL11")->Select(0);
    world.StepFrames(2);
    EXPECT_FALSE(Shows(*view, "L12"));
    Save(*view);
    EXPECT_EQ(Alert(), Language::GetString("saved"));
    // The record is reported during the save and the child when the alert closes, so a caller that
    // reloads on each callback does so twice.
    EXPECT_EQ(answers.size(), 1u) << "once for the record";
    CloseAlert();
    EXPECT_EQ(answers.size(), 2u) << "and once for the child";
    const int64_t child = AppData::current().DataCache.SelBabyID();
    HKeyValueData records = CompanionRecords(child);
    ASSERT_EQ(records.Count(), 1);
    HKeyValueDataNode& record = *records[0];
    EXPECT_EQ(record["data_1"].Value(), "0");
    // No selection is stored as the index -1, which keeps it apart from a real answer of 0.
    EXPECT_EQ(record["data_2"].Value(), "-1") << "unanswered";
    // The date question was never touched, so it holds today. The first ten characters are the
    // date part.
    EXPECT_EQ(record["data_3"].Value(), HString::ToDateTimeToA(Today()).substr(0, 10));
    EXPECT_EQ(record["baby_id"].Value(), std::to_string(child));
    EXPECT_EQ(record["type"].Value(), "101");
}

// The record is written only when an answer changed, and Modify leaves it alone even though it
// uses the same template. The stamp of the seeded record is the witness in both halves.
TEST_F(ViewAddBabyEditTest, AnUnchangedCompanionRecordIsNotWrittenAndModifyAsksNothing) {
    ASSERT_TRUE(SeedChild({{"_id", "5"}, {"birthday", "2024-03-01"}, {"weight", "12.5"}}));
    AppData::current().DataCache.SetSelBabyID(5);
    ASSERT_TRUE(world.SeedRecord({{"_id", "-40"},
                                  {"baby_id", "5"},
                                  {"type", "101"},
                                  {"data_1", "1"},
                                  {"data_2", "1"},
                                  {"data_3", "2026-01-02"}},
                                 std::chrono::minutes(60)));
    const std::string stamp = (*CompanionRecords(5)[0])["last_update_de"].Value();
    // Moves the clock past a full second, so that an unwanted write would show as a new stamp.
    world.StepFrames(1100);

    ViewAddBaby* view = Open("Covid19", 5, "ViewAddBaby_QV");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nViewMode, ViewAddBaby::kModeCovid);
    EXPECT_FALSE(view->Buttons["BtnDel"]->object().activeSelf()) << "no delete here";
    EXPECT_TRUE(Shows(*view, "InputBox2"));
    EXPECT_EQ(Selector(*view, "BtnSelL11")->SelectedIndex(), 1);
    EXPECT_EQ(Selector(*view, "BtnSelL12")->SelectedIndex(), 1);
    // The stored first answer is 1, so the rows that depend on it are open from the start.
    EXPECT_TRUE(Shows(*view, "L13"));
    EXPECT_EQ(Shown(*view, "TextDateCovid"), "2026-01-02");
    const engine::Ref<ViewAddBaby> ref(view);
    Save(*view);
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); })) << "nothing changed: closed";
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(CompanionRecords(5).Count(), 1);
    EXPECT_EQ((*CompanionRecords(5)[0])["last_update_de"].Value(), stamp) << "not written";

    ViewAddBaby* modify = Open("Modify", 5, "ViewAddBaby_QV");
    ASSERT_NE(modify, nullptr);
    EXPECT_FALSE(Shows(*modify, "InputBox2")) << "the questions are hidden in Modify";
    // The seeded gender is 0, so this is a real change. Without one the save would close the
    // screen with no alert.
    Selector(*modify, "ToggleButtonSelectorGender")->Select(1);
    Save(*modify);
    EXPECT_EQ(Alert(), Language::GetString("saved"));
    // In contrast to a new child's save, no record is written here, so the opener hears nothing
    // until the alert closes.
    EXPECT_EQ(answers.size(), 0u) << "the child only, after the alert";
    CloseAlert();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(CompanionRecords(5).Count(), 1) << "no new record";
    EXPECT_EQ((*CompanionRecords(5)[0])["last_update_de"].Value(), stamp);
}

// The limit is ten times 365 days, 3650, with no regard to leap days, so the row disappears a
// little before the tenth birthday. The two ages are the last day under the limit and the limit
// itself.
TEST_F(ViewAddBabyEditTest, TheLastProfileRowIsShownUnderTenYears) {
    struct Case {
        int days;
        bool shown;
    };
    for (const Case& c : {Case{3649, true}, Case{3650, false}}) {
        SCOPED_TRACE(c.days);
        // The last digit of the age keeps the ids apart: 3649 gives 39 and 3650 gives 30.
        const std::string id = std::to_string(30 + c.days % 10);
        const std::string born = HString::ToDateTimeToA(Today().AddDays(-c.days)).substr(0, 10);
        ASSERT_TRUE(SeedChild({{"_id", id}, {"birthday", born}, {"weight", "30"}}));
        ViewAddBaby* view = Open("Covid19", HString::ToAtoi(id), "ViewAddBaby_QV");
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(Shows(*view, "L3"));
        EXPECT_TRUE(Shows(*view, "L4"));
        // Only this row depends on the age. The two before it are checked in both rounds to show
        // that they stay.
        EXPECT_EQ(Shows(*view, "L5"), c.shown);
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([&] { return !ViewAddBaby::current(); }));
    }
}

}  // namespace
