/*
 * Drives the review editor inside a simulated app with a fake server: a test records a dose, opens
 * the screen, taps and fills it, then checks messages, flags, uploads and the written data. Opened
 * without a row the editor writes a new review; opened with a server row it changes or deletes
 * that review. Done uploads each photo and its thumbnail first, because the write carries the
 * addresses the uploads produce. A dose must be seeded before the editor opens, otherwise it
 * closes at once. The fake server's call and upload lists keep growing within a test, so tests
 * with several rounds compare against a count taken earlier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "features/vaccine/PhotoAttachmentList.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "features/vaccine/review/ViewVaccineInputReview.h"
#include "framework/core/resources/HResLoader.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"
#include "tests/features/vaccine/review/ReviewEditorFixture.h"

using namespace vesko;
using test::ReviewFake;

namespace {

class ViewVaccineInputReviewTest : public test::ReviewEditorFixture {
protected:
    // Builds the server's photo text with PhotoListText itself, so rows in these tests have the
    // same format the editor writes.
    static std::string Photos(const std::vector<std::pair<std::string, std::string>>& a_entries) {
        std::vector<review::Photo> photos;
        for (const auto& [url, thumb] : a_entries) photos.push_back({url, thumb});
        return review::PhotoListText(photos);
    }
    // The member of a decrypted data text, "" when it has none.
    static std::string Member(const std::string& a_strData, const char* a_szKey) {
        // The found node belongs to this local tree, so its value is returned as a string of its
        // own and not as a pointer.
        HKeyValueData tree = HKeyValueData::FromJsonString(a_strData);
        const HKeyValueDataNode* node = tree.FindChild(a_szKey);
        return node ? node->Value() : "";
    }
};

TEST_F(ViewVaccineInputReviewTest, WithoutADoseTheEditorClosesAndOffersTheFirstDose) {
    // The order of the answers matters: "later" leaves ViewMain on top, so the second round starts
    // from the same place, while the accepting answer moves on to the dose screen and therefore
    // comes last.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "record the dose" : "later");
        ASSERT_NE(nav().PushView("ViewVaccineInputReview"), nullptr);
        world.StepFrames(4);
        EXPECT_EQ(ViewVaccineInputReview::current(), nullptr) << "closed in the frame it opened";
        EXPECT_EQ(world.TopView(), "ViewMain");
        EXPECT_EQ(TopMessage(), T("POPUP_VACCINE_INPUT_REVIEW_TEXT25_CODE"));
        EXPECT_EQ(TopParam("PosBtnText"), T("POPUP_VACCINE_INPUT_REVIEW_TEXT27_CODE"));
        EXPECT_EQ(TopParam("NegBtnText"), T("POPUP_VACCINE_INPUT_REVIEW_TEXT26_CODE"));
        Answer(ok);
        if (!ok) {
            EXPECT_EQ(world.TopView(), "ViewMain");
            continue;
        }
        // The dose screen is not there right after the answer, so frames are stepped until it is.
        ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputVaccine::current() != nullptr; }));
        HView* dose = nav().GetCurView();
        ASSERT_NE(dose, nullptr);
        EXPECT_EQ(dose->Params.GetInt("ViewType"), 0) << "the first dose";
    }
}

// The date decides which dose is reviewed: the second one, of 2021-08-01, lies before the first
// one, of 2021-09-01, and is taken despite its higher number. Its vaccine and round then also
// appear in the written data.
TEST_F(ViewVaccineInputReviewTest, TheEarlierDoseIsReviewedWhateverItsNumber) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-09-01"));
    ASSERT_TRUE(SeedDose("2", "2", "2021-08-01"));
    ViewVaccineInputReview* view = OpenEditor();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Texts["TextDate"]->text(), "2021-08-01");
    EXPECT_NE(view->Texts["TextRounds"]->text().find('2'), std::string::npos)
        << view->Texts["TextRounds"]->text();
    EXPECT_EQ(view->Texts["TextVaccine"]->text(), "v2");
    EXPECT_EQ(view->Texts["TextPlace"]->text(), "p3");
    EXPECT_FALSE(view->Buttons["BtnTrash"]->object().activeSelf()) << "a new review";
    EXPECT_FALSE(view->Texts["TextSymptomLevel"]->object().activeSelf());

    // Done checks the level first, also with an empty text.
    ASSERT_TRUE(Tap(*view, "BtnDone"));
    EXPECT_EQ(TopMessage(), T("POPUP_VACCINE_INPUT_REVIEW_TEXT11"));
    CloseAlerts();
    // With a level chosen and the text still empty, the next Done gets past the level check and
    // stops at the text check with another message. Neither attempt may reach the server.
    Fill(*view, 3, "");
    EXPECT_EQ(view->Texts["TextSymptomLevel"]->text(), T("POPUP_VACCINE_INPUT_REVIEW_TEXT15"));
    ASSERT_TRUE(Tap(*view, "BtnDone"));
    EXPECT_EQ(TopMessage(), T("POPUP_VACCINE_INPUT_REVIEW_TEXT19"));
    CloseAlerts();
    EXPECT_TRUE(world.server.Calls("WriteVaccineReview_V2").empty());

    // The quotes in the memo check that it is escaped in the data. A new review without photos has
    // neither a review_id nor a photo member, and its numbers are sent as texts.
    Fill(*view, 3, "ok \"really\"");
    ASSERT_TRUE(Done(*view));
    EXPECT_EQ(LastWrite(), R"({"user_sn":"12","baby_id":"5","vaccine_id":"2","vaccine_round":"2","age":"36",)"
                           R"("pain":"3","memo":"ok \"really\""})");
}

// Two separate limits are at work: the add button hides from two photos on, while the list itself
// accepts up to five. The test passes through both, with a removal in between to show that the
// button comes back.
TEST_F(ViewVaccineInputReviewTest, TheAddButtonShowsBelowTwoPhotos) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    ViewVaccineInputReview* view = OpenEditor();
    ASSERT_NE(view, nullptr);
    PhotoAttachmentList& photos = view->m_photos;
    EXPECT_TRUE(AddShown(*view)) << "no photo";
    ASSERT_TRUE(AddPhoto(*view, Picture("a.png", 80, 60)));
    EXPECT_TRUE(AddShown(*view)) << "one photo";
    ASSERT_TRUE(AddPhoto(*view, Picture("b.png", 60, 80)));
    EXPECT_FALSE(AddShown(*view)) << "two photos";
    // Photo items are children of the same list as the add button, so each added item must go in
    // before the button.
    HDicMark* list = view->DicMarks["FileList"];
    EXPECT_EQ(list->object().GetChild(list->object().childCount() - 1), &view->Buttons["FileAdd"]->object())
        << "the add button stays last";
    for (const std::string& key : photos.Keys()) {
        EXPECT_FALSE(photos.FilePath(key).empty());
        EXPECT_FALSE(photos.ThumbFilePath(key).empty()) << "a thumbnail per photo";
        const engine::SpriteHandle shown = photos.Picture(key);
        ASSERT_NE(shown, nullptr);
        const auto texture = engine::TextureOf(*shown);
        EXPECT_EQ(texture->width(), texture->height()) << "the item shows the square thumbnail";
    }

    // The first item's delete button removes its entry; the next one gets key 3.
    engine::Object* first = photos.Item(photos.Keys().front());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(world.ui().Tap(*first->Find("BtnDelete")));
    world.StepFrames(2);
    EXPECT_EQ(photos.Count(), 1);
    EXPECT_TRUE(AddShown(*view)) << "after a removal";
    ASSERT_TRUE(AddPhoto(*view, Picture("c.png", 40, 40)));
    // Keys count upwards and are not given out again: after "1" is removed, the third picture
    // becomes "3" though just two are listed.
    EXPECT_EQ(photos.Keys(), (std::vector<std::string>{"2", "3"}));

    // The limit is five, whatever the add button shows.
    photos.OnAddFileItem(nullptr, "https://x/p4.jpg", false, "https://x/t4.jpg");
    photos.OnAddFileItem(nullptr, "https://x/p5.jpg", false, "https://x/t5.jpg");
    photos.OnAddFileItem(nullptr, "https://x/p6.jpg", false, "https://x/t6.jpg");
    ASSERT_EQ(photos.Count(), 5);
    EXPECT_EQ(photos.ThumbUrl("4"), "https://x/t4.jpg");
    // At five photos the request to add ends in a message. The gallery count stays at the three
    // openings made by the AddPhoto calls above.
    photos.OnBtnAddFile();
    world.StepFrames(2);
    EXPECT_EQ(TopMessage(), T("ATT_FILE_LIMIT"));
    EXPECT_TRUE(phone::MediaPicker::Of(world.engine()).opened().size() == 3u) << "the gallery is not asked";
}

// The whole picture is scaled to fit 512 by 512 first, and the short side of that gives the
// square. So 4000x3000 becomes 512x384 and the side is 384; 300x600 becomes 256x512 and the side
// is 256. Cropping before scaling would give 512 for the first one, and the test would fail.
TEST_F(ViewVaccineInputReviewTest, TheThumbnailIsTheCentredSquareFittedInto512) {
    struct Case {
        int w, h, side;
    };
    for (const Case& c :
         {Case{4000, 3000, 384}, Case{800, 400, 256}, Case{300, 600, 256}, Case{512, 512, 512}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Upright colour bands make a sideways shift visible: the centre has to be green, and the
        // border between red and green shows how much was cut off on the left.
        auto picture = engine::Texture2D::Create(c.w, c.h);
        // Left third red, middle third green, right third blue.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                picture->SetPixel(
                    x, y,
                    x < c.w / 3 ? engine::Color{1, 0, 0, 1}
                                : (x < 2 * c.w / 3 ? engine::Color{0, 1, 0, 1} : engine::Color{0, 0, 1, 1}));
        const auto thumb = PhotoAttachmentList::Thumbnail(picture);
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->width(), c.side);
        EXPECT_EQ(thumb->height(), c.side);
        const engine::Color middle = thumb->GetPixel(c.side / 2, c.side / 2);
        EXPECT_GT(middle.g, 0.9f) << "the centre of the picture";
        if (c.w > c.h) {
            // A wide picture loses as much of each side: the red third ends where the fitted width says.
            const int fitted = 512;
            // For 4000x3000 the red band ends at 512 / 3 = 170 in the fitted picture; (512 - 384)
            // / 2 = 64 columns are cut off on the left, which leaves the border at 106. The pixels
            // tested lie six to each side, at 100 and 112, clear of any blending at the border.
            const int edge = fitted / 3 - (fitted - c.side) / 2;
            EXPECT_GT(thumb->GetPixel(edge - 6, c.side / 2).r, 0.9f);
            EXPECT_GT(thumb->GetPixel(edge + 6, c.side / 2).g, 0.9f);
        }
    }
}

// Each case opens the editor, lets act change the photos, presses Done, and compares the written
// data and the upload order. A photo that fails to upload does not stop the write: its entry is
// left out, an alert is shown, and the review is saved all the same.
TEST_F(ViewVaccineInputReviewTest, TheWrittenDataAndTheUploads) {
    struct Case {
        const char* name;
        std::string photoData;  // of the server's row; "-" for a new review
        std::function<void(ViewVaccineInputReview&)> act;
        // The expected `data` with "P1", "T1", "P2", "T2" for the uploaded photos' addresses.
        std::string data;
        std::vector<std::string> uploads;
        bool failedAlert;
    };
    const std::string a = ReviewFake::PhotoUrl(world.server, "thumb_a.png");
    const std::string b = ReviewFake::PhotoUrl(world.server, "thumb_b.png");
    const std::string twoOnServer = Photos({{a, a}, {b, b}});
    // The start of the data for a changed review. It differs from newHead just by review_id, which
    // names the review to change.
    const std::string head = R"({"review_id":"900","user_sn":"12","baby_id":"5","vaccine_id":"1",)"
                             R"("vaccine_round":"1","age":"36","pain":"2","memo":"sore arm")";
    const std::string newHead = R"({"user_sn":"12","baby_id":"5","vaccine_id":"1",)"
                                R"("vaccine_round":"1","age":"36","pain":"2","memo":"sore arm")";
    // Looks up the front key at each call, so calling it twice removes both photos in turn.
    const auto removeFirst = [this](ViewVaccineInputReview& a_view) {
        engine::Object* first = a_view.m_photos.Item(a_view.m_photos.Keys().front());
        ASSERT_TRUE(first && world.ui().Tap(*first->Find("BtnDelete")));
    };
    const Case cases[] = {
        {"new with two photos",
         "-",
         [this](ViewVaccineInputReview& a_view) {
             ASSERT_TRUE(AddPhoto(a_view, Picture("one.png", 64, 48)));
             ASSERT_TRUE(AddPhoto(a_view, Picture("two.png", 48, 64)));
         },
         newHead + R"(,"photo":"[{\"url\":\"P1\",\"thumb\":\"T1\"},{\"url\":\"P2\",\"thumb\":\"T2\"}]"})",
         {"photo1 12 ssk", "thumb1 12 ssk", "photo2 12 ssk", "thumb2 12 ssk"},
         false},
        // The server holds another session for the user: both uploads are refused.
        {"a wrong session leaves the photo out",
         "-",
         [this](ViewVaccineInputReview& a_view) {
             ASSERT_TRUE(AddPhoto(a_view, Picture("one.png", 64, 48)));
             // The session is swapped after the photo was added, so picking still works and the
             // uploads at Done are what fails. The loop puts the right session back before the
             // next case.
             world.server.SetSession(kUserNo, "not-the-session");
         },
         newHead + "}",
         {"photo1 12 ssk", "thumb1 12 ssk"},
         true},
        {"change removing one of two",
         twoOnServer,
         removeFirst,
         head + R"(,"photo":"[{\"url\":\")" + b + R"(\",\"thumb\":\")" + b + R"(\"}]"})",
         {},
         false},
        {"change removing both",
         twoOnServer,
         [&](ViewVaccineInputReview& a_view) {
             // The frames stepped between the two taps let the first removal take effect before
             // the front key is read again.
             removeFirst(a_view);
             world.StepFrames(2);
             removeFirst(a_view);
         },
         head + "}",
         {},
         false},
        {"an entry without a usable thumb, and one not on the web, are not taken over",
         Photos({{a, ""}, {"/etc/passwd", "/etc/hosts"}, {b, b}}),
         [](ViewVaccineInputReview&) {},
         head + R"(,"photo":"[{\"url\":\")" + b + R"(\",\"thumb\":\")" + b + R"(\"}]"})",
         {},
         false},
        {"a failed thumbnail upload leaves the entry out",
         "-",
         [this](ViewVaccineInputReview& a_view) {
             ASSERT_TRUE(AddPhoto(a_view, Picture("one.png", 64, 48)));
             const std::string thumb = a_view.m_photos.ThumbFilePath(a_view.m_photos.Keys().front());
             ASSERT_FALSE(thumb.empty());
             // Deleting the file once the photo is listed makes just the thumbnail fail: the photo
             // itself is uploaded, but an entry needs both addresses and is dropped.
             std::filesystem::remove(thumb);
         },
         newHead + "}",
         {"photo1 12 ssk"},
         true},
    };
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.server.SetSession(kUserNo, AppData::current().user.SessionKey);
        // Uploads of earlier cases are still in the list, so their number is noted here and that
        // many are cut off before comparing.
        const size_t uploadsBefore = Uploads().size();
        review::RowPtr row;
        if (c.photoData != "-") {
            fake.SetRows({OwnRow("900", c.photoData)});
            // The editor gets this very row, which is why the end of the loop can check that
            // saving has updated it.
            row = Node(fake.Rows()[0]);
        }
        ViewVaccineInputReview* view = OpenEditor(row);
        ASSERT_NE(view, nullptr);
        Fill(*view, 2, "sore arm");
        c.act(*view);
        world.StepFrames(2);
        // The local names of the photos, to know the uploads by.
        std::vector<std::string> names;
        for (const std::string& key : view->m_photos.Keys())
            for (const std::string& path : {view->m_photos.FilePath(key), view->m_photos.ThumbFilePath(key)})
                if (!path.empty()) names.push_back(std::filesystem::path(path).filename().string());
        ASSERT_TRUE(Done(*view));
        std::string expected = c.data;
        // Names alternate between photo and thumbnail, so index 0 stands for P1, 1 for T1, 2 for
        // P2 and 3 for T2. Each placeholder is replaced by the address the server gives that file.
        for (size_t i = 0; i < names.size(); ++i)
            HString::ReplaceAll(expected, std::string(i % 2 ? "T" : "P") + std::to_string(i / 2 + 1),
                                FileUrl(names[i]));
        EXPECT_EQ(LastWrite(), expected);
        std::vector<std::string> uploads = Uploads();
        uploads.erase(uploads.begin(), uploads.begin() + static_cast<std::ptrdiff_t>(uploadsBefore));
        std::vector<std::string> want = c.uploads;
        for (std::string& w : want) {
            // "photo1" / "thumb1": the sixth letter is the photo's number.
            const size_t at = static_cast<size_t>(w[5] - '1') * 2 + (w[0] == 't' ? 1 : 0);
            ASSERT_LT(at, names.size());
            w = names[at] + w.substr(w.find(' '));
        }
        EXPECT_EQ(uploads, want) << "photo 1, thumbnail 1, photo 2, thumbnail 2";
        EXPECT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }))
            << "closed after the write";
        EXPECT_TRUE(Flag("Updated"));
        EXPECT_EQ(TopMessage(), c.failedAlert ? T("ATT_FILE_UPLOAD_FAILED") : "");
        // The success toast is expected in all cases, also next to the alert about a failed
        // upload.
        EXPECT_EQ(ToastText(), T("POPUP_VACCINE_INPUT_REVIEW_TEXT32_CODE"));
        CloseAlerts();
        if (row) {
            EXPECT_EQ(review::Text(*row, "pain"), "2");
            EXPECT_EQ(review::Text(*row, "memo"), "sore arm");
            // With both photos removed the write has no photo member, so Member gives "" and the
            // row's photo_data must be empty as well, with a count of 0.
            const std::string sent = Member(LastWrite(), "photo");
            EXPECT_EQ(review::Text(*row, "photo_data"), sent);
            EXPECT_EQ(review::Text(*row, "photo_cnt"), std::to_string(review::PhotosOf(*row).size()));
        }
    }
}

TEST_F(ViewVaccineInputReviewTest, TwoPhotosPickedInOneSecondKeepTheirOwnFiles) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    ViewVaccineInputReview* view = OpenEditor();
    ASSERT_NE(view, nullptr);
    const DateTime fixed = HTime::Now();
    // With the clock standing still, file names built from the time alone would be equal and the
    // second picture would overwrite the first. The lambda holds a copy of the time taken before,
    // as asking HTime::Now inside it would lead back to itself.
    HTime::SetNow([fixed] { return fixed; });
    ASSERT_TRUE(AddPhoto(*view, Picture("one.png", 64, 48)));
    ASSERT_TRUE(AddPhoto(*view, Picture("two.png", 48, 64)));
    HTime::ResetNow();
    const PhotoAttachmentList& photos = view->m_photos;
    ASSERT_EQ(photos.Keys(), (std::vector<std::string>{"1", "2"}));
    EXPECT_NE(photos.FilePath("1"), photos.FilePath("2"));
    EXPECT_NE(photos.ThumbFilePath("1"), photos.ThumbFilePath("2"));
    for (const std::string& key : photos.Keys()) {
        EXPECT_TRUE(std::filesystem::exists(photos.FilePath(key)));
        EXPECT_TRUE(std::filesystem::exists(photos.ThumbFilePath(key)));
    }
}

// Both replies arrive with status 200, so the failure has to be read from the body: one is no
// JSON, the other has an rc other than 1. Level, memo and photo must all survive, so that the user
// can press Done again.
TEST_F(ViewVaccineInputReviewTest, ARefusedOrUnreadableWriteKeepsTheInput) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    for (const char* reply : {"not json at all", R"({"rc":"-1"})"}) {
        SCOPED_TRACE(reply);
        world.server.Override("WriteVaccineReview_V2", test::ScriptedReply{200, reply});
        ViewVaccineInputReview* view = OpenEditor();
        ASSERT_NE(view, nullptr);
        Fill(*view, 1, "kept");
        ASSERT_TRUE(AddPhoto(*view, Picture("one.png", 64, 48)));
        ASSERT_TRUE(Done(*view));
        EXPECT_FALSE(nav().IsShowPopupLoading());
        EXPECT_EQ(TopMessage(), T("POPUP_VACCINE_INPUT_REVIEW_TEXT31_CODE"));
        EXPECT_EQ(ViewVaccineInputReview::current(), view) << "the screen stays";
        EXPECT_FALSE(Flag("Updated"));
        EXPECT_EQ(view->SelectedPain(), 1);
        EXPECT_EQ(view->InputFields["InputFieldMemo"]->text(), "kept");
        EXPECT_EQ(view->m_photos.Count(), 1);
        CloseAlerts();
        // Closes the editor by hand, as the failed write left it open and the next reply needs a
        // fresh one.
        ASSERT_TRUE(Tap(*view, "BtnBack"));
        ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
    }
    world.server.ClearOverride("WriteVaccineReview_V2");
}

TEST_F(ViewVaccineInputReviewTest, ASecondDoneCannotReachTheButtonWhileTheLoadingPopupShows) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    // The held reply keeps the write pending, so the loading popup stays up long enough for a
    // second tap.
    world.server.Override("WriteVaccineReview_V2", test::ScriptedReply{.hold = true});
    ViewVaccineInputReview* view = OpenEditor();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, "once");
    ASSERT_TRUE(Tap(*view, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([&] { return nav().IsShowPopupLoading(); }));
    EXPECT_FALSE(Tap(*view, "BtnDone")) << "the loading popup covers the button";
    // Letting the reply go ends the loading. The call count of one then confirms that the second
    // tap sent nothing.
    world.server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return !nav().IsShowPopupLoading(); }));
    EXPECT_EQ(world.server.Calls("WriteVaccineReview_V2").size(), 1u);
}

TEST_F(ViewVaccineInputReviewTest, DeletingAsksAndOnlyTheAuthorsDeleteGoesThrough) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    // Review 901 belongs to user 99. It is tried first: the refused delete must leave the row on
    // the server and the editor open, before the user's own 900 is deleted.
    fake.SetRows({OwnRow("900", ""), OwnRow("901", "", 99)});
    for (const char* id : {"901", "900"}) {
        SCOPED_TRACE(id);
        std::vector<ReviewFake::Row> rows = fake.Rows();
        review::RowPtr row;
        for (const auto& r : rows)
            if (r.at("_id") == id) row = Node(r);
        ASSERT_NE(row, nullptr);
        ViewVaccineInputReview* view = OpenEditor(row);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->Buttons["BtnTrash"]->object().activeSelf());
        EXPECT_EQ(view->SelectedPain(), 1);
        EXPECT_EQ(view->InputFields["InputFieldMemo"]->text(), "it was fine");
        ASSERT_TRUE(Tap(*view, "BtnTrash"));
        EXPECT_EQ(TopMessage(), T("really_delete"));
        EXPECT_EQ(TopParam("Title"), T("warning"));
        // Taken before the answer, because calls from the earlier round are still in the list.
        const size_t before = world.server.Calls("DeleteVaccineReview_V2").size();
        Answer(true);
        EXPECT_FALSE(nav().IsShowPopupLoading()) << "no loading popup for a delete";
        ASSERT_TRUE(
            world.StepUntil([&] { return world.server.Calls("DeleteVaccineReview_V2").size() > before; }));
        // Either outcome ends the wait: a refused delete brings up a popup, an accepted one closes
        // the editor.
        ASSERT_TRUE(world.StepUntil([&] { return TopPopup() || !ViewVaccineInputReview::current(); }));
        world.StepFrames(3);
        if (std::string(id) == "901") {
            EXPECT_EQ(TopMessage(), T("COMMON_ERROR_ALERT_ERROR")) << "another user's review";
            EXPECT_FALSE(Flag("Deleted"));
            CloseAlerts();
            ASSERT_TRUE(Tap(*view, "BtnBack"));
            ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
        } else {
            ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
            EXPECT_TRUE(Flag("Deleted"));
        }
    }
    // The server's own rows are checked too: 901 is still there, and the last delete named the
    // review by its id and nothing else.
    ASSERT_EQ(fake.Rows().size(), 1u);
    EXPECT_EQ(fake.Rows()[0].at("_id"), "901");
    EXPECT_EQ(world.server.Calls("DeleteVaccineReview_V2").back().Field("data").value_or(""),
              R"({"review_id":"900"})");
}

// Broken stored data must neither keep the editor from opening nor block a save. The vaccine and
// round come from the dose, and "2nd" has to read as 0, not as the 2 it starts with.
TEST_F(ViewVaccineInputReviewTest, BadRowsAndDoseNumbersAreReadSafely) {
    // A dose whose vaccine and round are not whole numbers sends 0 for each.
    ASSERT_TRUE(SeedDose("2nd", "X2", "2021-08-01"));
    const std::string url = ReviewFake::PhotoUrl(world.server, "thumb_a.png");
    // Three ways of not being a list: a single photo object with good addresses, a plain JSON
    // text, and an array that is never closed.
    for (const std::string& photos : {std::string(R"({"url":")") + url + R"(","thumb":")" + url + R"("})",
                                      std::string("\"just text\""), std::string("[1,2")}) {
        SCOPED_TRACE(photos);
        fake.SetRows({OwnRow("900", photos)});
        ViewVaccineInputReview* view = OpenEditor(Node(fake.Rows()[0]));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_photos.Count(), 0) << "a photo field that is not an array gives no photos";
        // Level 0 is a real choice and not the same as none, so Done goes on to write.
        Fill(*view, 0, "x");
        ASSERT_TRUE(Done(*view));
        EXPECT_EQ(Member(LastWrite(), "vaccine_id"), "0");
        EXPECT_EQ(Member(LastWrite(), "vaccine_round"), "0");
        EXPECT_EQ(Member(LastWrite(), "photo"), "");
        ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
        CloseAlerts();
    }
}

}  // namespace
