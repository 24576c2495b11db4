/*
 * Drives the bug report form inside a running application and checks both what the form shows and
 * what arrives at the test server. Each test builds its own BugReportWorld and opens the form
 * through it, then works the same buttons and fields a user would. Where a report is to go out,
 * the category and the fields are set first, "BtnDone" is pressed, the question about attaching
 * the databases is answered, and the closing alert tells the result. After that the tests read
 * back the recorded posts, the stored files and the state the form still holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/UIToast.h"
#include "platform/engine/Clock.h"
#include "tests/features/account/BugReportWorld.h"

using namespace vesko;

namespace {

using test::BugReportWorld;
using Code = PopupAlert::ResultCode;

// Opened in binary mode so that two files can be compared byte for byte. A file that cannot be
// opened reads as an empty string rather than as a failure.
std::string ReadFile(const std::filesystem::path& a_path) {
    std::ifstream in(a_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sends the filled form: "BtnDone", the attachment question answered, and the closing alert waited for.
std::string Send(BugReportWorld& a_w, ViewInputBugReport& a_view, bool a_bAttach) {
    // The category and the three fields must be valid before this press; otherwise the form raises
    // one of its input alerts and the attachment question never comes.
    a_view.Buttons["BtnDone"]->onClick().Invoke();
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and this
    // function has to return a string.
    EXPECT_TRUE(a_w.UntilAlert("BUG_REPORT_ATTACH_DB"));
    a_w.AnswerAlert(a_bAttach ? Code::OK : Code::Cancel);
    // All three conditions count: the sending has ended, the loading popup is gone and an alert
    // has a text. The message alone would not do, since the question answered just above was an
    // alert with a text too.
    EXPECT_TRUE(a_w.world.StepUntil(
        [&] { return !a_view.sending() && !a_w.nav().IsShowPopupLoading() && !a_w.AlertMessage().empty(); }));
    return a_w.AlertMessage();
}

// All rows run on the same open form, one after the other, so each row also shows that the refusal
// before it left the form usable.
TEST(ViewInputBugReportTest, TheChecksAskForEveryItemAndAValidAddressAndKeepTheForm) {
    BugReportWorld w;
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldEmail"), BugReportWorld::kAccountEmail)
        << "a member's address comes filled in";

    struct Case {
        const char* name;
        bool category;
        std::string title;
        std::string email;
        std::string text;
        const char* alert;
    };
    // The row without a category has to stay first, because nothing in this test takes a choice
    // back once it is made. The last row fills every field, so it gets past the check for empty
    // ones and is stopped by the address alone, "a@example" having no dot after the @.
    const Case cases[] = {
        {"no category, every field filled", false, "Crash", "a@example.org", "It crashes", "INPUT_ALL_INFO"},
        {"no title", true, "", "a@example.org", "It crashes", "INPUT_ALL_INFO"},
        {"no e-mail", true, "Crash", "", "It crashes", "INPUT_ALL_INFO"},
        {"no text", true, "Crash", "a@example.org", "", "INPUT_ALL_INFO"},
        {"a malformed e-mail", true, "Crash", "a@example", "It crashes", "not_match_email_patten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative index means that nothing is chosen yet. The condition holds once, at the
        // second row; from then on the index is 2 and the choice carries over to the remaining
        // rows.
        if (c.category && view->m_nSelCategoryIndex < 0) {
            w.PickCategory(*view, 2);
            // The index counts from 0 and the language keys from 1, so index 2 shows the text of
            // BUG_REPORT_CAT_03.
            EXPECT_EQ(BugReportWorld::CategoryText(*view), Language::GetString("BUG_REPORT_CAT_03"));
        }
        w.Fill(*view, c.title, c.email, c.text);
        view->Buttons["BtnDone"]->onClick().Invoke();
        ASSERT_TRUE(w.UntilAlert(c.alert)) << w.AlertMessage();
        w.AnswerAlert(Code::OK);
        // Read after the alert is answered, so a form that cleared itself on closing the alert
        // would show here.
        EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldTitle"), c.title);
        EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldEmail"), c.email);
        EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldContents"), c.text);
    }
    // Checked once after the loop: none of the five presses may have produced a call.
    EXPECT_TRUE(w.world.server.Calls("WriteDoc_GB_V2").empty());
    EXPECT_EQ(w.world.TopView(), "ViewInputBugReport");
}

TEST(ViewInputBugReportTest, TheCategoryListKeepsTheLastChoiceCheckedAndCancelChangesNothing) {
    BugReportWorld w;
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    w.PickCategory(*view, 1);
    EXPECT_EQ(view->m_nSelCategoryIndex, 1);
    // Fatal on purpose, since the next line indexes the list. The expected size is three, and
    // index 1 is the middle item.
    ASSERT_EQ(view->m_ltCategoryItems.size(), 3u);
    EXPECT_TRUE(view->m_ltCategoryItems[1]->Check);
    // Item 0 is picked but the list is left without confirming, so both the index and the label
    // must still be those of the earlier choice: index 1, shown as BUG_REPORT_CAT_02.
    w.PickCategory(*view, 0, false);
    EXPECT_EQ(view->m_nSelCategoryIndex, 1) << "cancelled";
    EXPECT_EQ(BugReportWorld::CategoryText(*view), Language::GetString("BUG_REPORT_CAT_02"));
}

TEST(ViewInputBugReportTest, PhotosAreKeyedOnceDeletedOnesAreNotSentAndASixthIsRefused) {
    BugReportWorld w;
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->DicMarks["FileList"]->object().activeSelf()) << "no photo yet";

    // A file that is no image is refused by the gallery's own toast.
    const std::string text = w.pictures.Write("notes.txt", "not a picture").string();
    // The gallery's answer has to be scripted before the button is pressed, because the press is
    // what opens the gallery.
    phone::MediaPicker::Of(w.world.engine()).ScriptGalleryAnswer(text);
    view->Buttons["BtnAddFile"]->onClick().Invoke();
    // The toast comes up some frames after the press, and until then current() may be null, so it
    // is tested before its text is read.
    ASSERT_TRUE(w.world.StepUntil([] {
        return UIToast::current() &&
               UIToast::current()->TextMessage->text() == Language::GetString("NOT_SUPPORT_IMAGE");
    }));
    EXPECT_EQ(view->m_ltPhotoFiles.Count(), 0);

    // The red values of the two photos, 0.9 here and 0.1 below, make the files differ, so the
    // stored file can later be told apart by its bytes.
    ASSERT_TRUE(w.AddPhoto(*view, w.Picture("first.jpg", 0.9f)));
    EXPECT_TRUE(view->DicMarks["FileList"]->object().activeSelf());
    ASSERT_EQ(BugReportWorld::PhotoRows(*view).size(), 1u);
    // The entry names the application's own copy under .Cache, not the file that was picked, so
    // what is sent later is read from that copy.
    const std::string firstCopy = view->m_ltPhotoFiles["1"]["FilePath"].Value();
    EXPECT_NE(firstCopy.find("/.Cache/"), std::string::npos) << firstCopy;
    EXPECT_TRUE(std::filesystem::is_regular_file(firstCopy)) << firstCopy;
    // The row's delete button removes the entry and the row.
    BugReportWorld::PhotoRows(*view)[0]->GetComponent<HDicMark>()->Buttons["BtnDelete"]->onClick().Invoke();
    // A few frames pass before the rows are counted, so that a removal finished at the end of a
    // frame is included.
    w.world.StepFrames(3);
    EXPECT_TRUE(BugReportWorld::PhotoRows(*view).empty());
    EXPECT_EQ(view->m_ltPhotoFiles.Count(), 0);

    ASSERT_TRUE(w.AddPhoto(*view, w.Picture("second.jpg", 0.1f)));
    // The key comes from a running number and not from the count: after one photo was added and
    // deleted the list is empty, yet the next photo gets "2".
    EXPECT_EQ(BugReportWorld::PhotoKeys(*view), std::vector<std::string>{"2"}) << "keys are not reused";

    w.PickCategory(*view, 0);
    w.Fill(*view, "Idea", "mira@example.org", "A dark mode");
    // Declining leaves the databases out, so whatever the server stores from this report can only
    // be a photo.
    ASSERT_EQ(Send(w, *view, false), Language::GetString("REG_SUCCESS"));
    const std::vector<std::string> stored = w.StoredLogFiles();
    ASSERT_EQ(stored.size(), 1u) << "only the remaining photo, and no database when declined";
    EXPECT_EQ(ReadFile(w.world.server.FileRoot() / "Files" / "LOG" / stored[0]),
              ReadFile(view->m_ltPhotoFiles["2"]["FilePath"].Value()))
        << "the second photo's copy";
    const std::vector<BugReportWorld::Post> posts = w.Posts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string url = w.world.server.FileUrl("LOG/" + stored[0]);
    // The match includes the line breaks around the address, so a second address under the same
    // heading would break it. The heading for the log and databases is present although they were
    // declined.
    EXPECT_NE(posts[0].Doc("wr_content").find("\n\n[첨부파일]\n" + url + "\n\n\n[로그 및 DB파일]\n"),
              std::string::npos)
        << posts[0].Doc("wr_content");
    w.AnswerAlert(Code::OK);
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewMain"; })) << "OK closes the form";
}

TEST(ViewInputBugReportTest, PhotosOfTheSameSecondKeepTheirOwnCopies) {
    BugReportWorld w;
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    // Every copy is now made at 10:15:00, so a file name built from the time alone would be the
    // same for all three photos.
    HTime::SetNow([] { return DateTime(2026, 12, 19, 10, 15, 0); });
    struct ClockBack {
        // Done in a destructor so that the real time comes back even when a failed ASSERT leaves
        // the test early; otherwise later tests would run with the frozen time.
        ~ClockBack() { HTime::ResetNow(); }
    } clockBack;

    // Three different reds give three different files, without which a replaced copy could not be
    // noticed.
    const float reds[] = {0.9f, 0.5f, 0.1f};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(w.AddPhoto(*view, w.Picture("p" + std::to_string(i) + ".jpg", reds[i])));
    ASSERT_EQ(BugReportWorld::PhotoKeys(*view), (std::vector<std::string>{"1", "2", "3"}));
    std::vector<std::string> contents;
    // The files are read only after all three photos were added. If photo 2 had overwritten the
    // copy of photo 1, both keys would now lead to the same bytes, and the comparison with the
    // earlier contents would fail at key "2".
    for (const std::string key : {"1", "2", "3"}) {
        const std::string path = view->m_ltPhotoFiles[key]["FilePath"].Value();
        SCOPED_TRACE(key + " " + path);
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        for (const std::string& earlier : contents)
            EXPECT_NE(ReadFile(path), earlier) << "a copy was replaced";
        contents.push_back(ReadFile(path));
    }
}

TEST(ViewInputBugReportTest, ASixthPhotoShowsTheLimitAndOpensNoGallery) {
    BugReportWorld w;
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < ViewInputBugReport::kMaxPhotos; ++i) {
        ASSERT_TRUE(w.AddPhoto(*view, w.Picture("p" + std::to_string(i) + ".jpg", 0.1f * i)));
        // A second apart, so that each copy has a name of its own.
        auto& clock = dynamic_cast<engine::VirtualClock&>(w.world.engine().clock());
        // The cast to a reference throws if the engine runs on any other clock, so the test cannot
        // go on with a time that it is unable to move.
        clock.SetWallTime(clock.WallNow() + std::chrono::seconds(1));
    }
    ASSERT_EQ(view->m_ltPhotoFiles.Count(), ViewInputBugReport::kMaxPhotos);
    // Counted before the press, because the five photos added above have already opened the
    // gallery. An unchanged count afterwards shows that the limit is checked before the gallery is
    // asked for.
    const size_t opened = phone::MediaPicker::Of(w.world.engine()).opened().size();
    view->Buttons["BtnAddFile"]->onClick().Invoke();
    ASSERT_TRUE(w.UntilAlert("ATT_FILE_LIMIT"));
    EXPECT_EQ(phone::MediaPicker::Of(w.world.engine()).opened().size(), opened);
    EXPECT_EQ(view->m_ltPhotoFiles.Count(), ViewInputBugReport::kMaxPhotos);
}

// What reaches the board for each kind of user: one post without a board number, an inquiry copy with one.
TEST(ViewInputBugReportTest, ThePostsAtTheServerForEachBoardNumber) {
    struct Case {
        const char* name;
        test::AppServer::Row record;
        // Number of posts expected at the server for one press of "BtnDone".
        size_t posts;
    };
    // A board number of "0" is treated like a missing one. Only the row with "7" leads to a second
    // post.
    const Case cases[] = {
        {"no board number", {{"email", BugReportWorld::kAccountEmail}}, 1},
        {"board number 0", {{"email", BugReportWorld::kAccountEmail}, {"board_uid", "0"}}, 1},
        {"board number 7", {{"email", BugReportWorld::kAccountEmail}, {"board_uid", "7"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, since the user record is handed over when the world is built
        // and the posts of one row must not be counted in the next.
        BugReportWorld w(c.record);
        ViewInputBugReport* view = w.Open();
        ASSERT_NE(view, nullptr);
        w.PickCategory(*view, 1);
        // The member changed the address in the field: the report names the account's, the reply goes to
        // the typed one.
        w.Fill(*view, "Sync", "other@example.org", "Where is my diary?");
        ASSERT_EQ(Send(w, *view, false), Language::GetString("REG_SUCCESS"));
        const std::vector<BugReportWorld::Post> posts = w.Posts();
        ASSERT_EQ(posts.size(), c.posts);
        // The developers' post comes first and the inquiry copy second, so the indexes 0 and 1
        // below also check the order of sending.
        const BugReportWorld::Post& dev = posts[0];
        EXPECT_EQ(dev.board, "dev_report");
        using Fields = std::vector<std::pair<std::string, std::string>>;
        const std::string developer = dev.Doc("wr_content");
        // rfind with position 0 can only match at the very start, so this tests a prefix. The
        // device lines that follow are left out here.
        EXPECT_EQ(developer.rfind("[사용자 정보]\nUserNo : 31\nUserID : mira\nEmail : mira@example.org\n\n\n"
                                  "[문의 내용]\nWhere is my diary?\n\n\n\n[디바이스 정보]\n",
                                  0),
                  0u)
            << developer;
        // The fields are compared as an ordered list of pairs, so an extra, missing or moved field
        // fails as well. The content is taken from the post itself, because only its beginning was
        // checked above.
        EXPECT_EQ(dev.doc, (Fields{{"wr_option", "secret"},
                                   {"ca_name", "문의"},
                                   {"wr_subject", "Sync"},
                                   {"wr_content", developer},
                                   {"mb_id", "devbot"},
                                   {"wr_name", "개발봇"},
                                   {"wr_email", "other@example.org"}}));
        EXPECT_EQ(dev.userSn, "31");
        EXPECT_EQ(dev.ssk, "sess-31");
        const std::vector<std::string> names = dev.fieldNames;
        ASSERT_GE(names.size(), 5u);
        // Only the first five names and their order are fixed; further form fields may follow
        // them. The size check above keeps the iterator range valid.
        EXPECT_EQ((std::vector<std::string>(names.begin(), names.begin() + 5)),
                  (std::vector<std::string>{"f", "board_id", "data", "user_sn", "ssk"}));
        if (c.posts == 2) {
            const BugReportWorld::Post& inq = posts[1];
            EXPECT_EQ(inq.board, "inq");
            // The copy carries just the typed text, without the user and device sections, and is
            // written in the member's own name, where the first post goes out under the bot's.
            EXPECT_EQ(inq.doc, (Fields{{"wr_option", ""},
                                       {"ca_name", "문의"},
                                       {"wr_subject", "Sync"},
                                       {"wr_content", "Where is my diary?"},
                                       {"mb_id", "mira"},
                                       {"wr_name", "사용자31"},
                                       {"wr_email", "other@example.org"}}));
            EXPECT_EQ(inq.userSn, "31");
            EXPECT_EQ(inq.ssk, "sess-31");
        }
    }
}

TEST(ViewInputBugReportTest, OnlyTheFirstReplyDecidesAndAFailureKeepsTheForm) {
    struct Case {
        const char* name;
        std::string devReply;
        std::string inqReply;
        const char* alert;
    };
    // In these replies an rc of "1" counts as accepted and "0" as refused. The first row pairs an
    // accepted report with a refused copy, the other two do the reverse, so the alert shows which
    // of the two replies was used.
    const Case cases[] = {
        {"a failing inquiry copy is not told", "<response>{\"rc\":\"1\"}</response>",
         "<response>{\"rc\":\"0\"}</response>", "REG_SUCCESS"},
        {"a refused report", "<response>{\"rc\":\"0\"}</response>", "<response>{\"rc\":\"1\"}</response>",
         "REG_FAILED"},
        {"a reply that is no JSON", "<response>sorry</response>", "<response>{\"rc\":\"1\"}</response>",
         "REG_FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BugReportWorld w({{"email", BugReportWorld::kAccountEmail}, {"board_uid", "7"}});
        // Both posts go through the same call and differ in board_id, which selects the reply. The
        // row is captured by value, so the handler does not depend on the loop's reference.
        w.world.server.Override("WriteDoc_GB_V2", [c](const test::ApiCall& a_call) {
            return test::ScriptedReply{.body = a_call.Field("board_id") == "inq" ? c.inqReply : c.devReply};
        });
        ViewInputBugReport* view = w.Open();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(w.AddPhoto(*view, w.Picture("shot.jpg", 0.5f)));
        w.PickCategory(*view, 2);
        w.Fill(*view, "Crash", "mira@example.org", "It crashes");
        ASSERT_EQ(Send(w, *view, false), Language::GetString(c.alert));
        // Two posts in every row: the inquiry copy goes out even when the report itself was
        // refused.
        EXPECT_EQ(w.Posts().size(), 2u);
        w.AnswerAlert(Code::OK);
        // Gives the form time to close after the OK, so that finding it still on top in the
        // failing rows means something.
        w.world.StepFrames(5);
        if (std::string(c.alert) == "REG_FAILED") {
            EXPECT_EQ(w.world.TopView(), "ViewInputBugReport");
            EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldTitle"), "Crash");
            EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldContents"), "It crashes");
            EXPECT_EQ(view->m_nSelCategoryIndex, 2);
            // The photo stays listed after a failure as well, along with the texts and the
            // category, so the user can press send again without redoing anything.
            EXPECT_EQ(view->m_ltPhotoFiles.Count(), 1);
        } else {
            EXPECT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewMain"; }));
        }
    }
}

TEST(ViewInputBugReportTest, AGuestsFieldStartsEmptyAndTheBackKeyDeclinesTheDatabases) {
    // This record holds no e-mail address, so there is nothing to fill into the field.
    BugReportWorld w({{"user_type", "1"}}, 1);
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(BugReportWorld::FieldText(*view, "InputFieldEmail"), "");
    w.PickCategory(*view, 0);
    w.Fill(*view, "Idea", "guest@example.org", "More charts");
    // The steps of Send are written out here because the question is answered with the back key
    // and not with one of its buttons.
    view->Buttons["BtnDone"]->onClick().Invoke();
    ASSERT_TRUE(w.UntilAlert("BUG_REPORT_ATTACH_DB"));
    // The back key counts as declining, not as calling off the report: it is still sent, only
    // without the databases.
    w.world.BackKey();
    ASSERT_TRUE(w.world.StepUntil([&] { return !view->sending() && !w.AlertMessage().empty(); }));
    EXPECT_EQ(w.AlertMessage(), Language::GetString("REG_SUCCESS"));
    EXPECT_TRUE(w.StoredLogFiles().empty()) << "no database went out";
    const std::vector<BugReportWorld::Post> posts = w.Posts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string developer = posts[0].Doc("wr_content");
    // Without an address on the account the report names the typed one. For a member with an
    // address the account's is named, even when the field was changed.
    EXPECT_NE(developer.find("Email : guest@example.org\n"), std::string::npos) << developer;
    EXPECT_EQ(developer.find("[첨부파일]"), std::string::npos) << "no photo, no heading";
    const std::string tail = "\n\n[로그 및 DB파일]\n";
    ASSERT_GE(developer.size(), tail.size());
    // Compared with the end of the content: the last heading closes the report and no file address
    // follows it.
    EXPECT_EQ(developer.substr(developer.size() - tail.size()), tail);
}

TEST(ViewInputBugReportTest, TheEarlierVersionsIdIsNamedWhenItDecrypts) {
    BugReportWorld w;
    // Set before the form is opened, so the value is in place whenever the form comes to read it.
    DataManager::SetEncryptedString("OLD_VER_ID", "old-mira");
    ViewInputBugReport* view = w.Open();
    ASSERT_NE(view, nullptr);
    w.PickCategory(*view, 2);
    w.Fill(*view, "Crash", "mira@example.org", "It crashes");
    ASSERT_EQ(Send(w, *view, true), Language::GetString("REG_SUCCESS"));
    const std::vector<BugReportWorld::Post> posts = w.Posts();
    ASSERT_EQ(posts.size(), 1u);
    const std::string developer = posts[0].Doc("wr_content");
    // Everything up to the last heading. With no photo attached, the device lines are followed
    // directly by the heading for the log and databases.
    const std::string expected =
        "[사용자 정보]\nUserNo : 31\nUserID : mira\nEmail : mira@example.org\n"
        "UserID (Old Ver) : old-mira\n\n\n[문의 내용]\nIt crashes\n\n\n\n[디바이스 정보]\n" +
        w.DeviceLines() + "\n\n[로그 및 DB파일]\n";
    ASSERT_GE(developer.size(), expected.size());
    EXPECT_EQ(developer.substr(0, expected.size()), expected);
    // Agreed: the log and the diary databases went to the file server and both addresses close the report.
    const std::vector<std::string> stored = w.StoredLogFiles();
    EXPECT_EQ(stored, (std::vector<std::string>{"Log.db", "Main.db"}));
    // The rest after the prefix must be exactly the two addresses, the log first, each ending in a
    // line break.
    EXPECT_EQ(developer.substr(expected.size()),
              w.world.server.FileUrl("LOG/Log.db") + "\n" + w.world.server.FileUrl("LOG/Main.db") + "\n");
}

}  // namespace
