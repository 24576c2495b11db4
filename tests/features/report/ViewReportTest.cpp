// The report list in the running application: the child's number, the rows with their shared-clinic line,
// delete mode, the soft delete and the reloads on the answers of the screens it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "app/device/push/FirebaseManager.h"
#include "framework/ui/widgets/HSelector.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/report/ReportWorld.h"

using namespace vesko;

namespace {

// The helpers read a row's state from its widgets, so the tests check what is displayed and not
// just the mode the screen stores.
class ViewReportTest : public test::ReportWorld {
protected:
    // Index 0 is the normal look and 1 is delete mode. A row without a selector gives -1, which
    // matches neither, so the comparison fails instead of crashing.
    static int RowMode(HScrollItem& a_row) {
        const HSelector* s = a_row.object().GetComponent<HSelector>();
        return s ? s->SelectorIndex : -1;
    }
    static std::vector<int> RowModes() {
        std::vector<int> out;
        for (HScrollItem* row : Rows()) out.push_back(RowMode(*row));
        return out;
    }
    // A button counts as shown only if it and all its parents are active; a missing button counts
    // as hidden.
    bool Shown(HScrollItem& a_row, const char* a_szButton) {
        engine::Object* o = RowChild(a_row, a_szButton);
        return o && o->activeInHierarchy();
    }
};

TEST_F(ViewReportTest, RowsShowTitlePeriodAndTheirClinicsNewestFirst) {
    // The last number sets the order: the smaller it is, the newer the row. The ids are
    // deliberately not in that order.
    SeedReport("-3", "Three clinics", Day(9), Day(8), "H1,H2,H3", "North,South,East", 30);
    SeedReport("-2", "One clinic", Day(5), Day(3), "H1", "North", 60);
    SeedReport("-1", "Not shared", Day(2), Day(1), "", "", 90);
    SeedReport("-4", "Names short", Day(2), Day(1), "H1,H2", "", 120);
    SeedReport("-9", "Deleted", Day(2), Day(1), "", "", 10, {{"is_delete", "1"}});
    SeedReport("-8", "Other child", Day(2), Day(1), "", "", 10, {{"baby_id", "8"}});
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);
    // The deleted report and the other child's have 10, the smallest number, so they would head
    // the list if they were not filtered out.
    EXPECT_EQ(RowIds(), (std::vector<std::string>{"-3", "-2", "-1", "-4"}));
    // Builds the expected clinic line from the same localized text, filling in the name and the
    // number of further clinics.
    const auto line = [](const char* a_szKey, const std::string& a_strName, const std::string& a_strN) {
        std::string text = L(a_szKey);
        HString::ReplaceAll(text, "[hospital_name]", a_strName);
        HString::ReplaceAll(text, "[n]", a_strN);
        return "\n<color=#FFFFFF><size=35>" + text + "</size></color>";
    };
    const std::vector<HScrollItem*> rows = Rows();
    // Three clinics show the first name and the count of the others, 3 - 1 = 2. A single clinic
    // uses another text, without a count.
    EXPECT_EQ(RowText(*rows[0]),
              "Three clinics\n" + Day(9) + " ~ " + Day(8) + line("text_share_report_03s", "North", "2"));
    EXPECT_EQ(RowText(*rows[1]),
              "One clinic\n" + Day(5) + " ~ " + Day(3) + line("text_share_report_03", "North", ""));
    EXPECT_EQ(RowText(*rows[2]), "Not shared\n" + Day(2) + " ~ " + Day(1));
    // The count comes from the ids, not the names: two ids and no names still give 2 - 1 = 1
    // further clinic.
    EXPECT_EQ(RowText(*rows[3]),
              "Names short\n" + Day(2) + " ~ " + Day(1) + line("text_share_report_03s", "", "1"))
        << "a missing name reads as empty";

    EXPECT_EQ(DetailTextOf(*list, "TextShareReportTitle"),
              L("text_share_report_11") + " (" + L("text_user_no") + " : 7)");
    const std::deque<std::string>& events = world.push().events();
    // Opening the list is enough to log this event; nothing was pressed before.
    EXPECT_NE(std::find(events.begin(), events.end(), "P_ComprehensiveReport"), events.end());
}

// A child the server has not numbered yet (a local guest's, say) has no number a clinic could see.
TEST_F(ViewReportTest, TheTitleShowsTheChildsNumberOnlyOnceTheServerGaveIt) {
    SeedChild({{"_id", "-1"}, {"name", "Local"}});
    // The negative id marks a child known only on the device, so the title must come without the
    // bracketed number.
    AppData::current().DataCache.SetSelBabyID(-1);
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DetailTextOf(*list, "TextShareReportTitle"), L("text_share_report_11"));
}

TEST_F(ViewReportTest, DeleteModeSurvivesAReloadAndTheBackKeyLeavesItFirst) {
    SeedReport("-1", "A", Day(2), Day(1));
    SeedReport("-2", "B", Day(4), Day(3), "", "", 120);
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);
    // Mode 0 shows the edit button on each row and mode 1 the delete button, never both.
    EXPECT_EQ(RowModes(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(Shown(*Rows()[0], "BtnModify"));
    EXPECT_FALSE(Shown(*Rows()[0], "BtnDelete"));

    ASSERT_TRUE(Press(*list, "BtnDelete"));
    EXPECT_EQ(list->Mode(), ViewReport::kModeDelete);
    EXPECT_EQ(RowModes(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(Shown(*Rows()[0], "BtnDelete"));
    EXPECT_FALSE(Shown(*Rows()[0], "BtnModify"));
    EXPECT_TRUE(list->Buttons["BtnEditEnd"]->object().activeInHierarchy());

    SeedReport("-3", "C", Day(1), Day(0), "", "", 1);
    list->UpdateList();
    // The row count alone could be met while the list is still being built, so the wait also asks
    // for ListBuilt.
    ASSERT_TRUE(world.StepUntil([&] { return RowIds().size() == 3 && ListBuilt(); }));
    EXPECT_EQ(RowModes(), (std::vector<int>{1, 1, 1})) << "the rebuilt rows take the mode";

    // The back key is used up by leaving delete mode, so the screen must still be there a few
    // frames later.
    world.BackKey();
    world.StepFrames(3);
    EXPECT_EQ(world.TopView(), "ViewReport") << "the first back press leaves delete mode";
    EXPECT_EQ(RowModes(), (std::vector<int>{0, 0, 0}));

    // BtnEditEnd is the second way out of delete mode and has to give the same result as the back
    // key.
    ASSERT_TRUE(Press(*list, "BtnDelete"));
    ASSERT_TRUE(Press(*list, "BtnEditEnd"));
    EXPECT_EQ(RowModes(), (std::vector<int>{0, 0, 0}));

    // With delete mode already off, the same key now closes the screen.
    world.BackKey();
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
}

TEST_F(ViewReportTest, ADeletedReportLeavesTheListAndIsMarkedForUpload) {
    SeedReport("-1", "Keep", Day(2), Day(1));
    SeedReport("-2", "Drop", Day(4), Day(3), "", "", 30);
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Press(*list, "BtnDelete"));
    // Fixes which row is first, because the taps below go to Rows()[0] and must hit "Drop".
    ASSERT_EQ(RowIds(), (std::vector<std::string>{"-2", "-1"}));

    ASSERT_TRUE(TapRow(*Rows()[0], "BtnDelete"));
    EXPECT_EQ(TopAlert(), L("really_delete"));
    EXPECT_EQ(TopPopup()->Params.GetString("Title").value_or(""), L("warning"));
    AnswerAlert(false);
    // A few frames give a wrongly started delete time to show before the checks.
    world.StepFrames(5);
    EXPECT_EQ(Field(Stored("-2"), "is_delete"), "0") << "No deletes nothing";
    EXPECT_EQ(RowIds().size(), 2u);

    ASSERT_TRUE(TapRow(*Rows()[0], "BtnDelete"));
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([&] { return RowIds() == std::vector<std::string>{"-1"} && ListBuilt(); }));
    // The row can still be read from the database after it left the list, because deleting only
    // marks it. The mark then travels to the server with the next upload.
    const HKeyValueDataNode::Ptr gone = Stored("-2");
    EXPECT_EQ(Field(gone, "is_delete"), "1") << "a soft delete";
    EXPECT_EQ(Field(gone, "is_modified"), "Y") << "marked for the next upload";
    EXPECT_EQ(list->Mode(), ViewReport::kModeDelete) << "still in delete mode";
}

TEST_F(ViewReportTest, TheListIsReadAgainWhenTheScreensItOpensAnswerAChange) {
    SeedReport("-1", "A", Day(2), Day(1));
    // The stub replaces the clinic choice, so the test decides what that screen answers.
    world.stubs().Add(nav(), "ViewReportSelectHospital");
    ViewReport* list = OpenList();
    ASSERT_NE(list, nullptr);

    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "unchanged");
        ASSERT_TRUE(Press(*list, "BtnShareReport"));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportSelectHospital"; }));
        test::StubOpening* choice = world.stubs().Last("ViewReportSelectHospital");
        EXPECT_EQ(choice->bag().Count(), 0) << "a new, empty bag";
        // Changed behind the list's back, as the sharing screens do.
        SeedReport(modified ? "-3" : "-2", "New", Day(1), Day(0), "", "", 1);
        // This flag on the closing view is the whole answer; without it the list keeps what it
        // shows.
        if (modified) choice->view->Params.SetBool("MODIFIED", true);
        choice->Close();
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport"; }));
        world.StepFrames(5);
        ASSERT_TRUE(world.StepUntil([&] { return ListBuilt(); }));
        // After the unchanged pass two reports are stored but one is shown. The modified pass adds
        // a third, and the reload brings in both missing ones.
        EXPECT_EQ(RowIds().size(), modified ? 3u : 1u);
    }

    // The detail's "MODIFIED" reloads the list as well.
    HView* detail = nullptr;
    ASSERT_NE(OpenDetail("-3"), nullptr);
    // The flag has to be set on the detail's own view, so it is taken while the detail is the
    // current one.
    detail = nav().GetCurView();
    SeedReport("-4", "Newest", Day(1), Day(0), "", "", 0);
    detail->Params.SetBool("MODIFIED", true);
    // The list reads the flag once the detail has closed, so it is set before the back key.
    world.BackKey();
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewReport" && RowIds().size() == 4 && ListBuilt(); }));
}

}  // namespace
