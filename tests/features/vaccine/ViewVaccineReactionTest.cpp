/*
 * Drives the vaccine reaction entry screen and the question page behind it, checking the stored
 * rows of kind 106 together with the upload requests the test server records. A typical test opens
 * the screen new or from a seeded row, sets toggles, date and photos, saves, and then compares the
 * row. Symptoms are kept as comma-separated codes and photos as comma-separated addresses in list
 * order. Saving can destroy the view, so values needed afterwards are copied first and its end is
 * watched through a reference. Further tests cover refused dates, lost connection, deletion,
 * language layouts and settings that survive a restart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/model/ScreenText.h"
#include "app/core/settings/DataManager.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "features/vaccine/ViewVaccineReactionQna.h"
#include "tests/features/vaccine/ReactionDiaryWorld.h"

using namespace vesko;

namespace {

class ViewVaccineReactionTest : public test::ReactionDiaryWorld {
protected:
    ViewVaccineReaction* OpenNew() { return Open<ViewVaccineReaction>("ViewVaccineReaction"); }
    // True only if the text exists and its whole chain of parents is active, so a text inside a
    // hidden container counts as not shown.
    bool Shown(ViewVaccineReaction& a_view, const char* a_szText) {
        engine::Text* t = a_view.Texts[a_szText];
        return t && t->object().activeInHierarchy();
    }
    // A missing text reads as an empty string, so comparing with a non-empty value also proves
    // that the text exists.
    std::string TextOf(ViewVaccineReaction& a_view, const char* a_szText) {
        engine::Text* t = a_view.Texts[a_szText];
        return t ? t->text() : "";
    }
};

TEST_F(ViewVaccineReactionTest, ANewEntryStoresTheSymptomsInGroupOrderAndOpensTheQuestions) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Buttons["BtnTrash"]->object().activeSelf()) << "nothing to delete yet";
    // Pressed as 6, 1, 3 and expected in the row as "1,3,6": the order comes from the toggle
    // group, not from the presses.
    for (const char* name : {"BtnSelTG1-6", "BtnSelTG1-1", "BtnSelTG1-3"}) SetToggle(*view, name, true);
    // Written straight into the field, past the pickers, so that the stored date can be compared
    // with a fixed value.
    view->m_dateInput = DateTime(2026, 5, 2, 9, 15, 0);
    EXPECT_TRUE(Records(106).empty()) << "no row before the first save";
    ASSERT_TRUE(Save(*view));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineReactionQna"; }));
    EXPECT_TRUE(ToastShows("VIEW_INPUT_VACCINE_TEXT10"));
    const std::vector<HKeyValueDataNode::Ptr> rows = Records(106);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Field(rows[0], "data_1"), "1,3,6");
    EXPECT_EQ(Field(rows[0], "data_2"), "");
    EXPECT_EQ(Field(rows[0], "date"), "2026-05-02 09:15:00");
    EXPECT_EQ(Field(rows[0], "baby_id"), "5");
    // Rows that exist only on the device carry a negative id.
    EXPECT_LT(HString::ToAtoi(Field(rows[0], "_id")), 0) << "a local row";
    EXPECT_TRUE(Uploads().empty()) << "no photo, no upload";
}

TEST_F(ViewVaccineReactionTest, WithoutASymptomNothingIsSaved) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    view->OnBtnDone();
    ASSERT_TRUE(WaitMessage("VIEW_INPUT_REACTION_TEXT01"));
    // The extra frames give a wrongly started save time to show up before the checks that nothing
    // happened.
    world.StepFrames(10);
    EXPECT_EQ(ViewVaccineReaction::current(), view) << "the screen stays";
    EXPECT_TRUE(Records(106).empty());
}

TEST_F(ViewVaccineReactionTest, TheAdviceAndTheCheckTimeFollowTheChoice) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    struct Case {
        std::vector<const char*> on;
        bool first, second;
    };
    // Symptoms 1 and 3 show the first advice. With 5 in place of 3 the second one replaces it,
    // although 1 is still on, and with no symptom neither is shown.
    for (const Case& c : {Case{{"BtnSelTG1-1", "BtnSelTG1-3"}, true, false},
                          Case{{"BtnSelTG1-1", "BtnSelTG1-5"}, false, true}, Case{{}, false, false}}) {
        // Clears what the previous case left on, since the same view is used for all three.
        for (const char* name : {"BtnSelTG1-1", "BtnSelTG1-3", "BtnSelTG1-5"}) SetToggle(*view, name, false);
        for (const char* name : c.on) SetToggle(*view, name, true);
        world.StepFrames(1);
        EXPECT_EQ(Shown(*view, "TextType01"), c.first) << c.on.size();
        EXPECT_EQ(Shown(*view, "TextType02"), c.second) << c.on.size();
    }
    view->m_dateInput = DateTime(2026, 3, 1, 23, 30, 0);
    // Assigning the field directly does not go through a picker, so the labels are refreshed by
    // hand before they are read.
    view->UpdateView();
    EXPECT_EQ(TextOf(*view, "TextInputDate"), "2026-03-01");
    EXPECT_EQ(TextOf(*view, "TextInputTime"), ScreenText::AmPmTime(DateTime(2026, 3, 1, 23, 30, 0)));
    // The check time lies three days after the entered one: 1 March 23:30 gives 4 March 23:30, so
    // only the date label differs.
    EXPECT_EQ(TextOf(*view, "TextCheckDate"), "2026-03-04");
    EXPECT_EQ(TextOf(*view, "TextCheckTime"), TextOf(*view, "TextInputTime")) << "the same time of day";
}

TEST_F(ViewVaccineReactionTest, AFutureDateIsRefusedAFutureTimeIsTaken) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    const DateTime opened = view->m_dateInput;
    PickDateTime(*view, "BtnInputDate", HTime::Now().AddDays(2));
    ASSERT_TRUE(WaitMessage("over_time"));
    // The refused pick must leave the value from opening untouched, not clamp it to today.
    EXPECT_EQ(view->m_dateInput, opened);
    AnswerAlert(true);
    const DateTime yesterday = HTime::Now().AddDays(-1);
    PickDateTime(*view, "BtnInputDate", yesterday);
    EXPECT_EQ(view->m_dateInput.Day(), yesterday.Day());
    EXPECT_EQ(TextOf(*view, "TextInputDate"), HString::ToDateTimeToA(view->m_dateInput).substr(0, 10));

    // Later today by the time wheel: taken, and Done does not check it either.
    view->m_dateInput = HTime::Now();
    const DateTime later = HTime::Now().AddHours(3);
    PickDateTime(*view, "BtnInputTime", later);
    EXPECT_EQ(view->m_dateInput.Hour(), later.Hour());
    // An empty top message means that no alert was raised for the later hour.
    EXPECT_EQ(TopMessage(), "");
    SetToggle(*view, "BtnSelTG1-2", true);
    // Copied before the save, because the view may be gone by the time the row is compared.
    const DateTime taken = view->m_dateInput;
    ASSERT_TRUE(Save(*view));
    ASSERT_EQ(Records(106).size(), 1u);
    EXPECT_EQ(Field(Records(106)[0], "date"), HString::ToDateTimeToA(taken));
}

TEST_F(ViewVaccineReactionTest, TwoNewPhotosAreUploadedInListOrderAndStored) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(AddPhoto(*view, Picture("first.jpg")));
    ASSERT_TRUE(AddPhoto(*view, Picture("second.png", true)));
    // Photos get the keys "1", "2" and so on in the order they are added. The file names are taken
    // now, before the save can close the view.
    const std::string a = std::filesystem::path(view->m_photos.FilePath("1")).filename().string();
    const std::string b = std::filesystem::path(view->m_photos.FilePath("2")).filename().string();
    SetToggle(*view, "BtnSelTG1-2", true);
    ASSERT_TRUE(Save(*view));
    const std::vector<test::RecordedRequest> sent = Uploads();
    ASSERT_EQ(sent.size(), 2u);
    // The requests are compared by position, so this checks the sending order as well as the
    // names.
    EXPECT_EQ(sent[0].files.at(0).fileName, a);
    EXPECT_EQ(sent[1].files.at(0).fileName, b);
    for (const auto& r : sent) {
        EXPECT_EQ(r.Field("dn"), "ATTACHED");
        EXPECT_EQ(r.Field("uno"), "12");
    }
    ASSERT_EQ(Records(106).size(), 1u);
    EXPECT_EQ(Field(Records(106)[0], "data_2"),
              world.server.FileUrl("ATTACHED/" + a) + "," + world.server.FileUrl("ATTACHED/" + b));
    // A failure message could arrive some frames after the save, so time passes before its absence
    // is checked.
    world.StepFrames(5);
    EXPECT_EQ(TopMessage(), "") << "no failure to tell";
}

TEST_F(ViewVaccineReactionTest, OfflineTheEntryIsSavedWithoutItsPhotosAndTheParentIsTold) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(AddPhoto(*view, Picture("first.jpg")));
    ASSERT_TRUE(AddPhoto(*view, Picture("second.jpg")));
    SetToggle(*view, "BtnSelTG1-4", true);
    // The server stops only after both photos are ready, so what fails is the upload during the
    // save and not the preparation.
    world.server.loopback().Stop();
    ASSERT_TRUE(Save(*view));
    ASSERT_TRUE(WaitMessage("ATT_FILE_UPLOAD_FAILED"));
    EXPECT_EQ(world.TopView(), "ViewVaccineReactionQna") << "the save went on";
    ASSERT_EQ(Records(106).size(), 1u);
    const HKeyValueDataNode::Ptr row = Records(106)[0];
    // Each failed photo leaves an empty part: two empty parts joined by one comma give ",". When
    // the row is reopened below, such parts yield no photos, hence the count of 0.
    EXPECT_EQ(Field(row, "data_2"), ",");
    AnswerAlert(true);

    ViewVaccineReaction* again = Open<ViewVaccineReaction>("ViewVaccineReaction", EditBag(row));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_photos.Count(), 0) << "no photos come back";
    EXPECT_TRUE(IsOn(*again, "BtnSelTG1-4"));
}

TEST_F(ViewVaccineReactionTest, AnEditUploadsOnlyTheNewPhotoAndKeepsTheRowAndTheOrder) {
    Start();
    const std::string one = world.server.FileUrl("ATTACHED/one.jpg");
    const std::string two = world.server.FileUrl("ATTACHED/two.jpg");
    // The "x" is deliberate. It turns no toggle on when the row is loaded, and because the
    // symptoms are rebuilt from the toggles on saving, "2,x,6" comes back as "2,6".
    const HKeyValueDataNode::Ptr row = SeedRecord(
        "106", {{"data_1", "2,x,6"}, {"data_2", one + "," + two}, {"date", "2026-04-01 10:00:00"}});
    const std::string id = Field(row, "_id");
    ViewVaccineReaction* view = Open<ViewVaccineReaction>("ViewVaccineReaction", EditBag(row));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Buttons["BtnTrash"]->object().activeSelf());
    EXPECT_TRUE(IsOn(*view, "BtnSelTG1-2"));
    EXPECT_TRUE(IsOn(*view, "BtnSelTG1-6"));
    EXPECT_FALSE(IsOn(*view, "BtnSelTG1-1")) << "a part that is no number turns nothing on";
    EXPECT_EQ(view->m_dateInput, DateTime(2026, 4, 1, 10, 0, 0));
    // The two stored addresses take the first two keys, so the photo added next is found under
    // "3".
    EXPECT_EQ(view->m_photos.Keys(), (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(AddPhoto(*view, Picture("third.jpg")));
    const std::string third = std::filesystem::path(view->m_photos.FilePath("3")).filename().string();
    ASSERT_TRUE(Save(*view));
    ASSERT_EQ(Uploads().size(), 1u) << "only the new photo";
    const HKeyValueDataNode::Ptr stored = Stored(id);
    ASSERT_NE(stored, nullptr);
    // Addresses already on the server are written back as they were, and the new one is appended
    // after them.
    EXPECT_EQ(Field(stored, "data_2"), one + "," + two + "," + world.server.FileUrl("ATTACHED/" + third));
    EXPECT_EQ(Field(stored, "data_1"), "2,6");
    // The memo is not among the fields given above, so it comes from SeedRecord. The screen does
    // not set it and must not lose it.
    EXPECT_EQ(Field(stored, "memo"), "kept") << "other fields stay";
    EXPECT_EQ(Records(106).size(), 1u) << "edited in place";
    // The opener gets exactly one answer, and its UPDATED flag tells it that the row changed.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].GetBool("UPDATED"));
}

TEST_F(ViewVaccineReactionTest, APhotoStillBeingPreparedWhenTheScreenClosesIsDropped) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    const engine::Ref<ViewVaccineReaction> ref(view);
    // Calls the photo list directly and steps no frames, so the picture is still in preparation
    // when the screen closes.
    view->m_photos.AddPicked(Picture("late.jpg", false, 640, 480));
    // Without this the test could pass with a photo that was already finished and would prove
    // nothing about late work.
    ASSERT_TRUE(view->m_photos.IsPreparing());
    view->OnBtnBack();
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
    // Gives the abandoned preparation plenty of frames to finish and call back, if it still could.
    world.StepFrames(60);
    EXPECT_EQ(world.TopView(), "ViewMain") << "nothing comes back for the gone screen";
    EXPECT_TRUE(Records(106).empty());
}

TEST_F(ViewVaccineReactionTest, ASecondDoneDuringTheUploadsSavesNothingTwice) {
    Start();
    ViewVaccineReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(AddPhoto(*view, Picture("first.jpg")));
    ASSERT_TRUE(AddPhoto(*view, Picture("second.jpg")));
    SetToggle(*view, "BtnSelTG1-1", true);
    const engine::Ref<ViewVaccineReaction> ref(view);
    view->OnBtnDone();
    // No frame is stepped between the two presses, so the second one surely falls into the running
    // save.
    ASSERT_TRUE(view->IsSaving()) << "the first upload is under way";
    view->OnBtnDone();
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
    // Runs on after the view has closed, so that a second save would have time to add its row or
    // uploads.
    world.StepFrames(20);
    EXPECT_EQ(Records(106).size(), 1u);
    EXPECT_EQ(Uploads().size(), 2u) << "one upload per photo";
}

TEST_F(ViewVaccineReactionTest, DeletingAsksFirstAndLeavesTheServerPhotos) {
    Start();
    const std::string one = world.server.FileUrl("ATTACHED/one.jpg");
    const HKeyValueDataNode::Ptr row = SeedRecord("106", {{"data_1", "1"}, {"data_2", one}});
    const std::string id = Field(row, "_id");
    ViewVaccineReaction* view = Open<ViewVaccineReaction>("ViewVaccineReaction", EditBag(row));
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(AnswerTrash(*view, false));
    // Lets a deletion that was started in spite of the answer become visible in the row.
    world.StepFrames(5);
    EXPECT_EQ(ViewVaccineReaction::current(), view) << "no keeps it";
    EXPECT_EQ(Field(Stored(id), "is_delete"), "0");
    EXPECT_TRUE(answers.empty());

    ASSERT_NO_FATAL_FAILURE(ExpectYesDeletes(*view, id));
    // Deleting the entry removes only the row. A file deletion would show among the recorded
    // requests with DeleteFile in the field "f".
    for (const auto& r : Uploads()) EXPECT_NE(r.Field("f"), "DeleteFile") << "the server's photo stays";
}

TEST_F(ViewVaccineReactionTest, FromTheTimelineASaveReturnsToAFreshTimeline) {
    Start();
    Navigation::current()->PushView("ViewTimeline");
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline"; }));
    world.StepFrames(5);
    HView* first = Navigation::current()->GetCurView();
    const HKeyValueDataNode::Ptr row = SeedRecord("106", {{"data_1", "3"}});
    // EditBag is given true in this test alone, where the save has to lead back to the timeline.
    ViewVaccineReaction* view = Open<ViewVaccineReaction>("ViewVaccineReaction", EditBag(row, true));
    ASSERT_NE(view, nullptr);
    // Both timelines have the same view name, so the name on top cannot tell them apart. This
    // reference turning empty proves that the old one was destroyed.
    const engine::Ref<HView> old(first);
    ASSERT_TRUE(Save(*view));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewTimeline"; }));
    EXPECT_FALSE(old.Get()) << "a freshly opened timeline";
    // Compares the whole stack, so a second timeline or a question page left underneath would fail
    // too.
    EXPECT_EQ(world.Views(), (std::vector<std::string>{"ViewMain", "ViewTimeline"})) << "not the questions";
}

TEST_F(ViewVaccineReactionTest, EnglishRowsTakeFewerTogglesKoreanHidesTheFourthRow) {
    for (const int language : {1, 0}) {
        ASSERT_NO_FATAL_FAILURE(StartIn(language, language == 0));
        ViewVaccineReaction* view = OpenNew();
        ASSERT_NE(view, nullptr);
        const engine::Object& line3 = view->DicMarks["Line3"]->object();
        const engine::Object& line4 = view->DicMarks["Line4"]->object();
        // In language 1, toggle 5 sits in the third row and toggle 7 in the fourth. In language 0
        // both have other parents and the fourth row is switched off.
        EXPECT_EQ(view->ToggleButtons["BtnSelTG1-5"]->object().parent() == &line3, language == 1) << language;
        EXPECT_EQ(view->ToggleButtons["BtnSelTG1-7"]->object().parent() == &line4, language == 1) << language;
        EXPECT_EQ(line4.activeSelf(), language == 1) << language;
        // Pressed as 5, 7, 1 and stored as "1,5,7" in both languages, so moving a toggle to
        // another row must not change its place in the group.
        SetToggle(*view, "BtnSelTG1-5", true);
        SetToggle(*view, "BtnSelTG1-7", true);
        SetToggle(*view, "BtnSelTG1-1", true);
        ASSERT_TRUE(Save(*view));
        EXPECT_EQ(Field(Records(106).back(), "data_1"), "1,5,7") << "the moves keep the group order";
    }
}

TEST_F(ViewVaccineReactionTest, TheQuestionTogglesAreRememberedAcrossARestart) {
    Start();
    auto* qna = Open<ViewVaccineReactionQna>("ViewVaccineReactionQna");
    ASSERT_NE(qna, nullptr);
    EXPECT_FALSE(qna->ToggleButtons["ToggleButtonQ1"]->On()) << "off by default";
    EXPECT_FALSE(qna->ToggleButtons["ToggleButtonQ2"]->On());
    qna->ToggleButtons["ToggleButtonQ1"]->OnBtnOn();
    // The default passed is false, so true can only come from a stored value.
    EXPECT_TRUE(DataManager::GetBool("REACTION_QNA_TOGGLE_ON_Q1", false)) << "written on the change";
    ASSERT_NO_FATAL_FAILURE(RestartApp());
    // The page from before the restart must not be used any more, so the pointer is replaced by a
    // newly opened one.
    qna = Open<ViewVaccineReactionQna>("ViewVaccineReactionQna");
    ASSERT_NE(qna, nullptr);
    EXPECT_TRUE(qna->ToggleButtons["ToggleButtonQ1"]->On());
    EXPECT_FALSE(qna->ToggleButtons["ToggleButtonQ2"]->On());
    // Here the default is true, the opposite of what is expected. Reading false therefore proves
    // that a value was stored, although this toggle was never pressed.
    EXPECT_FALSE(DataManager::GetBool("REACTION_QNA_TOGGLE_ON_Q2", true))
        << "written back unchanged at opening";

    const engine::Ref<ViewVaccineReactionQna> ref(qna);
    ASSERT_TRUE(Press(*qna, "BtnInputMedicine"));
    // Waits for both halves of the replacement, the new screen on top and the old page destroyed,
    // since the two need not happen in the same frame.
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineInputMedicine" && !ref.Get(); }))
        << "the medicine entry replaces the page";
    EXPECT_EQ(world.Views(), (std::vector<std::string>{"ViewMain", "ViewVaccineInputMedicine"}));
}

}  // namespace
