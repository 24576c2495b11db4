/*
 * Runs the popup that shows a temperature from the NFC patch and checks what the user sees, what
 * the diary gets and what the opener is told. A test opens it with or without a reading, feeds
 * further values directly, through NFCReceivers, through NFCManager or on the wheel picker, then
 * saves or closes. The save goes on after the popup has answered, so tests wait in SavedReading
 * before they look at the stored row. Readings go in as Celsius whatever unit is shown. Rounds of
 * one test share the fixture, so records and answers are cleared where old ones would count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/pickers/TempWheelPicker.h"
#include "app/core/settings/DataManager.h"
#include "app/device/nfc/NFCManager.h"
#include "app/device/nfc/NFCReceivers.h"
#include "features/fever/PopupFeverNFC.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "tests/features/fever/NfcScreensFixture.h"

using namespace vesko;

namespace {

constexpr const char* kPanel = "Canvas/Body/Panel/";

class PopupFeverNFCTest : public test::NfcScreensFixture {
protected:
    // The popup answers its opener with a bool: true for a save, false when it is closed without
    // one. m_answers keeps these in order over all popups of a test.
    PopupFeverNFC* Open(float a_fTemp) {
        HParams params;
        params.SetFloat("Temp", a_fTemp).SetCallback<bool>("Callback", [this](bool a_b) {
            m_answers.push_back(a_b);
        });
        HPopup* popup = Navigation::current()->PushPopup("PopupFeverNFC", std::move(params), true);
        world.engine.StepPasses(2);
        return popup ? popup->object().GetComponent<PopupFeverNFC>() : nullptr;
    }
    // Opened without a reading, as a screen or the gallery may open it.
    PopupFeverNFC* OpenUnread() {
        HParams params;
        params.SetCallback<bool>("Callback", [this](bool a_b) { m_answers.push_back(a_b); });
        HPopup* popup = Navigation::current()->PushPopup("PopupFeverNFC", std::move(params), true);
        world.engine.StepPasses(2);
        return popup ? popup->object().GetComponent<PopupFeverNFC>() : nullptr;
    }
    void GiveReading(PopupFeverNFC& a_popup) {
        a_popup.SetTemperature(37.4f);
        world.engine.StepPasses(2);
    }
    // A tap on the value opens the wheels, which get a few passes before PickerOK looks for them
    // on top.
    void GivePick(PopupFeverNFC& a_popup) {
        ASSERT_TRUE(Press(a_popup.object(), std::string(kPanel) + "TextTemp"));
        world.engine.StepPasses(3);
        PickerOK();
    }
    // Gives the raw text, so a value from the patch includes its size and unit mark-up while a
    // picked one is the bare number.
    static std::string Value(PopupFeverNFC& a_popup) {
        return TextIn(a_popup.object(), std::string(kPanel) + "TextTemp");
    }
    static std::string Message(PopupFeverNFC& a_popup) {
        return TextIn(a_popup.object(), std::string(kPanel) + "TextStatic");
    }
    static bool SaveShown(PopupFeverNFC& a_popup) {
        return ActiveIn(a_popup.object(), std::string(kPanel) + "BtnSave");
    }
    // The bounce is a Scale animation on the value's text, not on the panel.
    static HAnimation* Bounce(PopupFeverNFC& a_popup) {
        engine::Object* o = a_popup.object().Find(std::string(kPanel) + "TextTemp");
        return o ? o->GetComponent<HAnimation>() : nullptr;
    }
    // Steps until the reading is in the diary, the save having gone on without the popup.
    HKeyValueDataNode::Ptr SavedReading() {
        // Type 1 holds the temperature readings. The wait is over at the first row, so records
        // left from an earlier round must be cleared before.
        EXPECT_TRUE(world.StepUntil([] { return Rows(1).Count() > 0; })) << "nothing saved";
        world.engine.StepPasses(2);
        return Rows(1)[0];
    }
    // Answers the open wheel picker with OK, the wheels where they started.
    void PickerOK() {
        HPopup* top = TopPopup();
        PopupScrollPicker* picker = top ? top->object().GetComponent<PopupScrollPicker>() : nullptr;
        ASSERT_NE(picker, nullptr) << "no wheel picker open";
        picker->OnBtnOK();
        world.engine.StepPasses(3);
    }

    std::vector<bool> m_answers;
};

TEST_F(PopupFeverNFCTest, TheReadingShowsInTheUsersUnitAndSavesAsAnArmpitReadingFromThePatch) {
    struct Case {
        int unit;
        const char* shown;
        const char* stored;
        const char* storedUnit;
    };
    // 37.0 Celsius is 37.0 * 9 / 5 + 32 = 98.6 Fahrenheit. The shown text keeps one decimal, while
    // the stored 37 drops the zero.
    const Case cases[] = {
        {1, "98.6<size=100>℉</size>", "98.6", "F"},
        {0, "37.0<size=100>℃</size>", "37", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ClearRecords();
        m_answers.clear();
        SetUnit(c.unit);
        PopupFeverNFC* popup = Open(37.0f);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(PopupFeverNFC::current(), popup);
        EXPECT_EQ(Value(*popup), c.shown);
        EXPECT_EQ(Message(*popup), "t msg_popup_nfc");
        EXPECT_TRUE(SaveShown(*popup));
        popup->OnBtnSave();
        world.engine.StepPasses(2);
        EXPECT_EQ(m_answers, std::vector<bool>{true});
        const HKeyValueDataNode::Ptr row = SavedReading();
        EXPECT_EQ(PopupFeverNFC::current(), nullptr) << "closed";
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Member(row, "data_1"), c.stored);
        EXPECT_EQ(Member(row, "data_2"), c.storedUnit);
        EXPECT_EQ(Member(row, "data_3"), "NFC");
        EXPECT_EQ(Member(row, "data_4"), "1") << "armpit";
        // Lets the rest of the save finish, so that it cannot write into the next round's cleared
        // records.
        world.engine.DrainWorkers();
    }
}

TEST_F(PopupFeverNFCTest, AReadingBelowThirtyDegreesShowsTheUnitsErrorAndNoSave) {
    struct Case {
        int unit;
        const char* message;
    };
    for (const Case& c : {Case{0, "t error_nfc_04_C"}, Case{1, "t error_nfc_04_F"}}) {
        SCOPED_TRACE(c.unit);
        SetUnit(c.unit);
        // 29.9 is just under the limit, which applies to the Celsius reading whatever the unit: in
        // Fahrenheit the same reading is 85.82.
        PopupFeverNFC* popup = Open(29.9f);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Message(*popup), c.message);
        EXPECT_FALSE(SaveShown(*popup));
        popup->OnBtnClose();
        world.engine.StepPasses(2);
    }
    EXPECT_EQ(m_answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(Rows(1).Count(), 0);
}

// Opened before any reading, the value's place says that the popup waits for the patch and takes a tap, over
// the guide's step; whichever way a value comes, the note gives way to it.
TEST_F(PopupFeverNFCTest, BeforeAReadingItShowsTheWaitingNoteAndTheGuideUntilAValueComes) {
    struct Case {
        const char* road;
        bool fromPatch;
    };
    const Case cases[] = {
        {"a reading from the patch", true},
        {"a value on the wheels", false},
    };
    // The note is a child of the value's text with a Text of its own, so Value can be empty while
    // the note is read separately.
    const std::string waiting = std::string(kPanel) + "TextTemp/TextWaiting";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        PopupFeverNFC* popup = OpenUnread();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(ActiveIn(popup->object(), waiting)) << "no blank panel";
        EXPECT_EQ(TextIn(popup->object(), waiting), "t nfc_waiting");
        EXPECT_EQ(Message(*popup), "t msg_nfc_guide_step_4");
        EXPECT_EQ(Value(*popup), "") << "no value that was not measured";
        EXPECT_FALSE(SaveShown(*popup));
        if (c.fromPatch)
            GiveReading(*popup);
        else
            GivePick(*popup);
        EXPECT_FALSE(ActiveIn(popup->object(), waiting)) << "the value shows alone";
        EXPECT_NE(Value(*popup), "");
        EXPECT_TRUE(SaveShown(*popup));
        popup->OnBtnClose();
        world.engine.StepPasses(2);
    }
    PopupFeverNFC* read = Open(37.2f);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(ActiveIn(read->object(), waiting)) << "opened with a reading";
    read->OnBtnClose();
    world.engine.StepPasses(2);
}

TEST_F(PopupFeverNFCTest, APatchReadingTheDiaryCannotRecordIsNotReportedAsSaved) {
    // Both lie above the patch's limit of 30, so Save is offered, but the diary refuses them, one
    // as too low and one as too high.
    for (const float c : {33.0f, 41.5f}) {
        SCOPED_TRACE(c);
        m_answers.clear();
        PopupFeverNFC* popup = Open(c);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(SaveShown(*popup)) << "the patch's own bound is 30 degrees";
        popup->OnBtnSave();
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), "t temp_not_recorded");
        // No answer yet: the popup stays open until another value is saved or it is closed, so the
        // opener is not told of a save that never happened.
        EXPECT_TRUE(m_answers.empty());
        EXPECT_EQ(Rows(1).Count(), 0);
        Navigation::current()->PopPopup();
        world.engine.StepPasses(2);
        ASSERT_EQ(PopupFeverNFC::current(), popup) << "open for another value";
        popup->OnBtnClose();
        world.engine.StepPasses(2);
    }
}

TEST_F(PopupFeverNFCTest, ASecondReadingReplacesValueMessageAndSaveAndBouncesAgain) {
    PopupFeverNFC* popup = Open(29.0f);
    ASSERT_NE(popup, nullptr);
    // 30 passes of 20 ms are 600 ms, enough for the first bounce to run out, so that the one seen
    // later is new.
    world.engine.StepPasses(30);
    HAnimation* bounce = Bounce(*popup);
    ASSERT_NE(bounce, nullptr);
    EXPECT_FALSE(bounce->IsPlaying(HAnimation::AnimationType::Scale)) << "the first bounce is over";
    EXPECT_FALSE(SaveShown(*popup));

    // Readings while the popup is open come through the registered receiver, not through a new
    // push; true means that a popup took the value.
    ASSERT_TRUE(NFCReceivers::SetPopupFeverNFC(38.2f)) << "the open popup takes further readings";
    EXPECT_EQ(Value(*popup), "38.2<size=100>℃</size>");
    EXPECT_EQ(Message(*popup), "t msg_popup_nfc");
    EXPECT_TRUE(SaveShown(*popup));
    EXPECT_TRUE(bounce->IsPlaying(HAnimation::AnimationType::Scale));
    EXPECT_EQ(bounce->QueuedCount(HAnimation::AnimationType::Scale), 3u) << "four steps, the first playing";

    ASSERT_TRUE(NFCReceivers::SetPopupFeverNFC(29.5f));
    EXPECT_FALSE(SaveShown(*popup)) << "and back";
    EXPECT_EQ(Message(*popup), "t error_nfc_04_C");
    EXPECT_EQ(Navigation::current()->GetPopupCount(), 1);
}

TEST_F(PopupFeverNFCTest, TheFlexibleFrameRateIsOffDuringTheBounceAndOnAfterIt) {
    struct Case {
        const char* what;
        bool closeDuringBounce;
    };
    for (const Case& c : {Case{"bounce ends", false}, Case{"closed while bouncing", true}}) {
        SCOPED_TRACE(c.what);
        Navigation* nav = Navigation::current();
        PopupFeverNFC* popup = Open(37.0f);
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(nav->UseFlexibleFrameRate);
        // A reading during the bounce's last step restarts it; only the new bounce's end counts.
        HAnimation* bounce = Bounce(*popup);
        ASSERT_NE(bounce, nullptr);
        // Steps until nothing is queued and only the last step still plays. The limit of 20 passes
        // keeps the loop finite, and the ASSERT after it catches a bounce that is already over.
        for (int pass = 0; pass < 20 && bounce->QueuedCount(HAnimation::AnimationType::Scale) > 0; ++pass)
            world.engine.StepPasses(1);
        ASSERT_TRUE(bounce->IsPlaying(HAnimation::AnimationType::Scale));
        NFCReceivers::SetPopupFeverNFC(37.4f);
        // 6 passes are 120 ms: if the end of the old last step switched the rate back on, it would
        // show here.
        world.engine.StepPasses(6);  // passes of 20 ms: the old last step is over, the new bounce plays
        EXPECT_FALSE(nav->UseFlexibleFrameRate) << "the restarted bounce still plays";
        if (c.closeDuringBounce) {
            popup->OnBtnClose();
            world.engine.StepPasses(3);
        } else {
            world.engine.StepPasses(30);
        }
        EXPECT_TRUE(nav->UseFlexibleFrameRate);
        // The other round has closed it already, so popup must no longer be used there.
        if (!c.closeDuringBounce) popup->OnBtnClose();
        world.engine.StepPasses(3);
    }
}

TEST_F(PopupFeverNFCTest, APickedValueIsWhatSaveStores) {
    struct Case {
        int unit;
        int left, right;  // stored wheel positions
        const char* shown;
        const char* stored;
    };
    // Positions 3 and 5 give 37.5, positions 5 and 6 give 98.6. A Fahrenheit pick is stored as
    // picked, not turned into Celsius.
    const Case cases[] = {
        {0, 3, 5, "37.5", "37.5"},
        {1, 5, 6, "98.6", "98.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ClearRecords();
        SetUnit(c.unit);
        const std::string unit = std::to_string(c.unit);
        // The positions are kept per unit, under the key with the unit's number at the end, and
        // must be in place before the picker opens.
        DataManager::SetInt(TempWheelPicker::LEFT_INDEX_KEY + unit, c.left);
        DataManager::SetInt(TempWheelPicker::RIGHT_INDEX_KEY + unit, c.right);
        // 38.9 (102.02 in Fahrenheit) differs from both picks, so a save of the patch's value
        // would be noticed.
        PopupFeverNFC* popup = Open(38.9f);
        ASSERT_NE(popup, nullptr);
        // The shown value carries its unit mark-up, so the wheels start from the stored positions.
        ASSERT_TRUE(Press(popup->object(), std::string(kPanel) + "TextTemp"));
        world.engine.StepPasses(3);
        PickerOK();
        EXPECT_EQ(Value(*popup), c.shown);
        EXPECT_EQ(Message(*popup), "t msg_popup_nfc") << "the message stays";
        ASSERT_TRUE(Press(popup->object(), std::string(kPanel) + "BtnSave"));
        const HKeyValueDataNode::Ptr row = SavedReading();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Member(row, "data_1"), c.stored) << "not the patch's 38.9";
        world.engine.DrainWorkers();
    }
}

TEST_F(PopupFeverNFCTest, SaveClosesTheTemperatureScreenButNotTheQuestionnaire) {
    struct Case {
        const char* screen;
        bool closed;
    };
    for (const Case& c : {Case{"ViewInputTemp", true}, Case{"ViewInputTemp_QV", false}}) {
        SCOPED_TRACE(c.screen);
        ClearRecords();
        HView* screen = Navigation::current()->PushView("ViewDefault");
        ASSERT_NE(screen, nullptr);
        // A plain view under another name is enough, since the rounds differ in the name alone:
        // whether the popup closes the screen rests on it.
        screen->object().SetName(c.screen);
        world.engine.StepPasses(2);
        PopupFeverNFC* popup = Open(37.0f);
        ASSERT_NE(popup, nullptr);
        popup->OnBtnSave();
        SavedReading();
        EXPECT_EQ(TopViewName() == c.screen, !c.closed);
        if (!c.closed) Navigation::current()->PopView(c.screen);
        world.engine.DrainWorkers();
        world.engine.StepPasses(2);
    }
}

TEST_F(PopupFeverNFCTest, SaveTakesTheOpenEpisodesStart) {
    struct Case {
        const char* what;
        const char* episodeEnd;  // "" open
        std::string expectedStart;
    };
    const std::string start = Ago(120);
    // An empty data_2 marks the episode as open, so the new reading keeps its start. With an end
    // set, the reading begins an episode of its own at m_now.
    const Case cases[] = {
        {"open episode", "", start},
        {"closed episode", "2026-12-18 09:00:00", At(m_now)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        // Type 7 is the episode, with data_1 its start and data_2 its end.
        AddRecord(7, start, R"("data_1":")" + start + R"(","data_2":")" + c.episodeEnd + "\"");
        PopupFeverNFC* popup = Open(38.5f);
        ASSERT_NE(popup, nullptr);
        popup->OnBtnSave();
        SavedReading();
        HKeyValueData episodes = Rows(7);
        ASSERT_GE(episodes.Count(), 1);
        // The closed round leaves the old episode beside the new one; the first row must be the
        // one the reading belongs to.
        EXPECT_EQ(Member(episodes[0], "data_1"), c.expectedStart);
        world.engine.DrainWorkers();
    }
}

TEST_F(PopupFeverNFCTest, CloseAndTheBackKeySaveNothingAndAnswerFalse) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        PopupFeverNFC* popup = Open(37.0f);
        ASSERT_NE(popup, nullptr);
        // The back key's handler does the closing itself and returns false; the other round goes
        // through the button's click.
        if (backKey)
            EXPECT_FALSE(popup->OnBtnEscape());
        else
            ASSERT_TRUE(Press(popup->object(), std::string(kPanel) + "BtnClose"));
        world.engine.StepPasses(3);
        EXPECT_EQ(PopupFeverNFC::current(), nullptr);
        // A registration left behind would send the next reading to a popup that is gone.
        EXPECT_FALSE(NFCReceivers::IsRegistered(NFCReceivers::Kind::PopupFeverNFC)) << "withdrawn with it";
    }
    EXPECT_EQ(m_answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(Rows(1).Count(), 0);
}

TEST_F(PopupFeverNFCTest, TheManagersReadingsOpenOnePopupThatTakesTheNextOnesUntilItAnswers) {
    NFCManager* manager = engine::Object::Create("NFCManager")->AddComponent<NFCManager>();
    world.engine.StepPasses(2);
    Navigation* nav = Navigation::current();
    manager->OnTempReceived(37.0f);
    world.engine.StepPasses(2);
    PopupFeverNFC* popup = PopupFeverNFC::current();
    ASSERT_NE(popup, nullptr) << "pushed by name";
    EXPECT_EQ(Value(*popup), "37.0<size=100>℃</size>");
    manager->OnTempReceived(38.4f);
    world.engine.StepPasses(2);
    EXPECT_EQ(nav->GetPopupCount(), 1) << "no second popup";
    EXPECT_EQ(PopupFeverNFC::current(), popup);
    EXPECT_EQ(Value(*popup), "38.4<size=100>℃</size>");
    popup->OnBtnClose();
    world.engine.StepPasses(20);
    // The manager learns of the close from the popup's answer, after which a reading may open a
    // popup again.
    EXPECT_FALSE(manager->m_bPopupShowing) << "the answer ends its showing";
    manager->OnTempReceived(36.9f);
    world.engine.StepPasses(2);
    ASSERT_NE(PopupFeverNFC::current(), nullptr) << "the next reading opens a new one";
    EXPECT_EQ(Value(*PopupFeverNFC::current()), "36.9<size=100>℃</size>");
    engine::Object::Destroy(&manager->object());
    world.engine.StepFrame();
}

TEST_F(PopupFeverNFCTest, APickAnsweredAfterThePopupIsGoneOnlyStoresThePositions) {
    SetUnit(0);
    PopupFeverNFC* popup = Open(38.0f);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Press(popup->object(), std::string(kPanel) + "TextTemp"));
    world.engine.StepPasses(3);
    HPopup* picker = TopPopup();
    ASSERT_NE(picker, nullptr);
    // The popup is named here because the picker lies above it; a plain PopPopup would take the
    // picker instead.
    Navigation::current()->PopPopup(popup->object().GetComponent<HPopup>());
    world.engine.StepPasses(20);
    ASSERT_EQ(PopupFeverNFC::current(), nullptr);
    // The picker must cope with an opener that no longer exists: its answer has nowhere to go but
    // the stored positions.
    PickerOK();
    // This test stored no positions beforehand, so the wheels start at their defaults, 2 and 5.
    // The fallback of -1 would show that OK stored nothing.
    EXPECT_EQ(DataManager::GetInt(std::string(TempWheelPicker::LEFT_INDEX_KEY) + "0", -1), 2);
    EXPECT_EQ(DataManager::GetInt(std::string(TempWheelPicker::RIGHT_INDEX_KEY) + "0", -1), 5);
    EXPECT_EQ(Rows(1).Count(), 0);
}

}  // namespace
