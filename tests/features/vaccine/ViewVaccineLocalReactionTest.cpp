/*
 * Drives the local reaction entry screen and the information page that follows a save, checking
 * what lands in the stored rows of kind 105. The fixture starts the app world with a report page
 * address, opens the screen and supplies the popup round trip for the free-text reaction. Tests
 * press toggles, save or answer alerts, then step frames until the screen or message they wait for
 * appears, because the results arrive over later frames. Stored rows are also fed back through an
 * edit bag to check that a reopened screen shows the same choices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/vaccine/ViewVaccineLocalReaction.h"
#include "features/vaccine/ViewVaccineLocalReactionSideEffect.h"
#include "framework/ui/popups/PopupInputText.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "tests/features/vaccine/ReactionDiaryWorld.h"
#include "tests/support/HostileText.h"

using namespace vesko;

namespace {

// The address goes in through the base constructor, so it is in place before any test calls Start.
// The information page test expects exactly this address to be opened.
test::AppWorld::Options WithReportPage() {
    test::AppWorld::Options options;
    options.config["URL_KDCL"] = "https://report.example.org/aefi";
    return options;
}

class ViewVaccineLocalReactionTest : public test::ReactionDiaryWorld {
protected:
    ViewVaccineLocalReactionTest() : ReactionDiaryWorld(WithReportPage()) {}

    ViewVaccineLocalReaction* OpenNew() { return Open<ViewVaccineLocalReaction>("ViewVaccineLocalReaction"); }
    static std::string OtherLabel(ViewVaccineLocalReaction& a_view) {
        return a_view.ToggleButtons["BtnSelTG1-999"]->GetText();
    }
    static std::string Plain() { return Language::GetString("VIEW_INPUT_LOCAL_REACTION_TEXT01"); }
    // A press on the other-reaction toggle, the text typed into the popup and its answer.
    void AnswerOther(ViewVaccineLocalReaction& a_view, const std::string& a_strText, bool a_bOK = true) {
        // Pressing calls the handler opposite to the current state, so the popup can be reached
        // from an on toggle as well as an off one. The state must not move until the popup is
        // answered. A fatal check in here leaves only this helper, and the calling test runs on.
        ToggleButton* other = a_view.ToggleButtons["BtnSelTG1-999"];
        const bool was = other->On();
        other->On() ? other->OnBtnOff() : other->OnBtnOn();
        EXPECT_EQ(other->On(), was) << "the toggle does not switch itself";
        PopupInputText* input = nullptr;
        // The popup is built over several frames, so the lambda looks it up afresh on each one and
        // accepts it only once its first input group exists.
        ASSERT_TRUE(world.StepUntil([&] {
            input = TopPopup() ? TopPopup()->GetComponent<PopupInputText>() : nullptr;
            return input && !input->InputGroups.empty() && input->InputGroups[0];
        }));
        world.StepFrames(3);
        EXPECT_EQ(TopMessage(), Language::GetString("VIEW_INPUT_LOCAL_REACTION_TEXT02"));
        auto* field = input->InputGroups[0]->GetComponentInChildren<engine::NativeKeyboardField>(true);
        ASSERT_NE(field, nullptr);
        // This holds even when a text was entered earlier: the old text is not offered for
        // editing, so confirming an untouched field clears it.
        EXPECT_EQ(field->text(), "") << "no preset text";
        field->SetText(a_strText);
        a_bOK ? input->OnBtnOK() : input->OnBtnCancel();
        // Callers read the toggle, the label and the text right after this returns, so the popup
        // must be gone first.
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup().empty(); }));
    }
};

TEST_F(ViewVaccineLocalReactionTest, TheRecordCarriesTheCleanedOtherTextAndTheSizeChoice) {
    Start();
    struct Case {
        const char* size;
        const char* stored;
    };
    // The stored size is the number after the dash, except that choice 0 is stored as an empty
    // string.
    for (const Case& c : {Case{"BtnSelTG2-0", ""}, Case{"BtnSelTG2-2", "2"}}) {
        ViewVaccineLocalReaction* view = OpenNew();
        ASSERT_NE(view, nullptr);
        // 3 is pressed before 1, yet the row is expected to read "1,3,999|ab", so the codes follow
        // the group and not the order of presses.
        SetToggle(*view, "BtnSelTG1-3", true);
        SetToggle(*view, "BtnSelTG1-1", true);
        // The comma, bar, colon and backtick are dropped, leaving "ab". In the stored field a
        // comma separates codes and a bar introduces this text, so neither may come from the typed
        // words.
        AnswerOther(*view, "a,|:`b");
        SetToggle(*view, c.size, true);
        ASSERT_TRUE(Save(*view));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewVaccineLocalReactionSideEffect"; }));
        const HKeyValueDataNode::Ptr row = Records(105).back();
        EXPECT_EQ(Field(row, "data_1"), "1,3,999|ab") << c.size;
        EXPECT_EQ(Field(row, "data_2"), c.stored) << c.size;
        EXPECT_EQ(Field(row, "data_3"), "");
        // Removes the information page that the save opened, so that the next case starts without
        // it.
        Navigation::current()->PopView(Navigation::current()->GetCurView());
        world.StepFrames(3);
    }
    // Fatal, because the loop below indexes both rows.
    ASSERT_EQ(Records(105).size(), 2u);

    // Reopened: the cleaned text in the label and the bag; "" turns no size on, "2" turns its toggle on.
    for (const auto& [row, sizeOn] :
         {std::pair{Records(105)[0], ""}, std::pair{Records(105)[1], "BtnSelTG2-2"}}) {
        ViewVaccineLocalReaction* view =
            Open<ViewVaccineLocalReaction>("ViewVaccineLocalReaction", EditBag(row));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(IsOn(*view, "BtnSelTG1-999"));
        EXPECT_EQ(OtherLabel(*view), Plain() + ": ab");
        EXPECT_EQ(view->OtherText(), "ab");
        // An empty sizeOn equals none of the three names, so for the first row every size is
        // expected to be off.
        for (const char* size : {"BtnSelTG2-0", "BtnSelTG2-1", "BtnSelTG2-2"})
            EXPECT_EQ(IsOn(*view, size), std::string(size) == sizeOn) << size;
        EXPECT_EQ(view->Group2()->SelectedIndex(), std::string(sizeOn).empty() ? -1 : 2);
        view->OnBtnBack();
        world.StepFrames(3);
    }
}

TEST_F(ViewVaccineLocalReactionTest, TheOtherReactionPopupSetsTheToggleAndItsLabel) {
    Start();
    ViewVaccineLocalReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(OtherLabel(*view), Plain());
    AnswerOther(*view, "warm skin");
    EXPECT_TRUE(IsOn(*view, "BtnSelTG1-999"));
    EXPECT_EQ(OtherLabel(*view), Plain() + ": warm skin");
    EXPECT_EQ(view->OtherText(), "warm skin");
    // The toggle is on here, so this press goes through its off handler, and cancelling must still
    // leave it on with the old text.
    AnswerOther(*view, "ignored", false);
    EXPECT_TRUE(IsOn(*view, "BtnSelTG1-999")) << "cancel changes nothing";
    EXPECT_EQ(view->OtherText(), "warm skin");
    // Confirming an empty text is the way to take the reaction back: toggle, label and stored text
    // are all cleared.
    AnswerOther(*view, "");
    EXPECT_FALSE(IsOn(*view, "BtnSelTG1-999"));
    EXPECT_EQ(OtherLabel(*view), Plain());
    EXPECT_EQ(view->OtherText(), "");
}

TEST_F(ViewVaccineLocalReactionTest, TheReactionsAreCheckedBeforeTheSize) {
    Start();
    ViewVaccineLocalReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    view->OnBtnDone();
    ASSERT_TRUE(WaitMessage("VIEW_INPUT_LOCAL_REACTION_TEXT03")) << "first, though the size is missing too";
    // The alert has to be answered before the next Done, otherwise the second wait would start
    // with the first message still open.
    AnswerAlert(true);
    SetToggle(*view, "BtnSelTG1-2", true);
    view->OnBtnDone();
    ASSERT_TRUE(WaitMessage("VIEW_INPUT_LOCAL_REACTION_TEXT04"));
    AnswerAlert(true);
    world.StepFrames(5);
    EXPECT_TRUE(Records(105).empty());
    EXPECT_EQ(ViewVaccineLocalReaction::current(), view);
}

TEST_F(ViewVaccineLocalReactionTest, InEnglishTheFirstRowIs102High) {
    for (const int language : {1, 0}) {
        // The wrapper is needed because a fatal failure inside StartIn ends only StartIn. The
        // second argument is true just for the second pass, which follows an earlier start.
        ASSERT_NO_FATAL_FAILURE(StartIn(language, language == 0));
        ViewVaccineLocalReaction* view = OpenNew();
        ASSERT_NE(view, nullptr);
        auto* layout = view->DicMarks["Line01TG1"]->object().GetComponent<engine::LayoutElement>();
        ASSERT_NE(layout, nullptr);
        // Minimum and preferred height are both checked, 102 for language 1 and 88 for language 0.
        EXPECT_EQ(layout->preferredHeight(), language == 1 ? 102.f : 88.f) << language;
        EXPECT_EQ(layout->minHeight(), language == 1 ? 102.f : 88.f) << language;
        view->OnBtnBack();
        world.StepFrames(3);
    }
}

TEST_F(ViewVaccineLocalReactionTest, APhotoIsUploadedIntoTheThirdField) {
    Start();
    ViewVaccineLocalReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(AddPhoto(*view, Picture("arm.jpg")));
    // Key "1" is the first photo added. Its name is read before the save, while the view is
    // certain to exist.
    const std::string name = std::filesystem::path(view->m_photos.FilePath("1")).filename().string();
    SetToggle(*view, "BtnSelTG1-2", true);
    SetToggle(*view, "BtnSelTG2-1", true);
    ASSERT_TRUE(Save(*view));
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Field(Records(105).back(), "data_3"), world.server.FileUrl("ATTACHED/" + name));
}

TEST_F(ViewVaccineLocalReactionTest, TheInformationPageOpensTheReportPageAndStays) {
    Start();
    auto* page = Open<ViewVaccineLocalReactionSideEffect>("ViewVaccineLocalReactionSideEffect");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Press(*page, "BtnTextLink"));
    ASSERT_TRUE(world.StepUntil([&] { return !world.Opened().empty(); }));
    EXPECT_EQ(world.Opened().back(), "https://report.example.org/aefi");
    world.StepFrames(5);
    EXPECT_EQ(world.TopView(), "ViewVaccineLocalReactionSideEffect") << "the page stays";
    // The reference turns empty once the page is destroyed, which lets the wait below detect the
    // closing without touching the raw pointer.
    const engine::Ref<ViewVaccineLocalReactionSideEffect> ref(page);
    ASSERT_TRUE(Press(*page, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
    EXPECT_EQ(world.TopView(), "ViewMain");
}

TEST_F(ViewVaccineLocalReactionTest, DeletingAsksAndNoKeepsTheEntry) {
    Start();
    const HKeyValueDataNode::Ptr row = SeedRecord("105", {{"data_1", "1"}, {"data_2", "1"}});
    const std::string id = Field(row, "_id");
    ViewVaccineLocalReaction* view = Open<ViewVaccineLocalReaction>("ViewVaccineLocalReaction", EditBag(row));
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(AnswerTrash(*view, false));
    EXPECT_EQ(Field(Stored(id), "is_delete"), "0");
    // Uses the same view again, so answering no must have left the screen open as well as the row
    // undeleted.
    ASSERT_NO_FATAL_FAILURE(ExpectYesDeletes(*view, id));
}

}  // namespace

// What is typed as the other reaction shows as typed on the toggle's faces, whatever tags it holds.
TEST_F(ViewVaccineLocalReactionTest, TheTypedOtherReactionShowsAsTyped) {
    // The samples must be free of the four characters that the popup strips, since the kept text
    // is compared unchanged with what was typed.
    Start();
    ViewVaccineLocalReaction* view = OpenNew();
    ASSERT_NE(view, nullptr);
    for (const std::string& hostile : test::HostileTexts()) {
        SCOPED_TRACE(hostile);
        // One view serves all samples, so from the second one on the popup is opened from an on
        // toggle and the new text replaces the previous one.
        AnswerOther(*view, hostile);
        EXPECT_EQ(view->OtherText(), hostile);
        EXPECT_TRUE(test::ShowsAsTypedUnder(&view->ToggleButtons["BtnSelTG1-999"]->object(), hostile));
    }
}
