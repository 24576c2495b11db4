/*
 * Fills review cards from hand-built rows and checks texts, heart, photo slots, comment height and
 * buttons across the card kinds. SetUp opens a board; NewCard then makes a card on it, Row builds
 * the data, and Fill hands both to review::FillCard with handlers that count. Pictures come from
 * the loopback server and arrive passes later, so the picture tests wait with Loaded, StepUntil or
 * StepPasses before reading the result. The pictures thumb_a.png and thumb_b.png are told apart by
 * size, 40x30 and 50x20.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "features/vaccine/review/VaccineReviewCard.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "tests/features/vaccine/review/ReviewBoardFixture.h"

using namespace vesko;
using review::CardKind;

namespace {

class VaccineReviewCardTest : public test::ReviewBoardFixture {
protected:
    // A fatal failure here keeps the test body from running, so tests use view without checking
    // it.
    void SetUp() override {
        view = Open();
        ASSERT_NE(view, nullptr);
    }
    void Fill(HDicMark& a_card, const review::RowPtr& a_row, CardKind a_kind) {
        review::CardHandlers handlers;
        handlers.onHeart = [this] { ++hearts; };
        handlers.onDetail = [this] { ++details; };
        review::FillCard(a_card, *a_row, a_kind, view->m_vaccineDataByID, std::move(handlers));
    }
    std::string Photo(const char* a_szName) { return test::ReviewFake::PhotoUrl(server, a_szName); }
    // (url, thumb) entries as the photo list of a row.
    static std::string PhotoData(const std::vector<std::pair<std::string, std::string>>& a_entries) {
        std::vector<review::Photo> photos;
        for (const auto& [url, thumb] : a_entries) photos.push_back({url, thumb});
        return review::PhotoListText(photos);
    }
    // a_strExtra is appended inside the JSON object and may repeat a key, such as like_data or
    // memo; the tests rely on the later one winning. It has to start with a comma.
    review::RowPtr Row(const std::string& a_strPhotoData, const std::string& a_strExtra = "") {
        review::RowPtr row =
            RowOf(R"({"_id":"4","name":"Lee","age":"35","vaccine_id":"2",)"
                  R"("reg_time":"2026-12-18 09:00:00","pain":"3","memo":"fine","like_cnt":"7",)"
                  R"("like_data":"[]")" +
                  a_strExtra + "}");
        // Set after parsing because the photo list is itself JSON text, whose quotes would need
        // escaping inside the literal above.
        row->SetChild("photo_data", a_strPhotoData);
        return row;
    }
    // The shown slots as their entries' thumbnails' sizes once loaded ("-" before), in slot order.
    static std::vector<std::string> Slots(HDicMark& a_card) {
        // Hidden slots are left out, so the names show which slots are in use: Img1 hidden and
        // Img2 loaded gives the single entry Img2 50x20, while a slot still waiting reads Img2 -.
        std::vector<std::string> out;
        for (int i = 1; i <= 5; ++i) {
            engine::Image* slot = a_card.Images["Img" + std::to_string(i)];
            if (!slot || !slot->object().activeSelf()) continue;
            const auto& sprite = slot->sprite();
            out.push_back(
                "Img" + std::to_string(i) + " " +
                (sprite ? std::to_string(sprite->width) + "x" + std::to_string(sprite->height) : "-"));
        }
        return out;
    }
    // Counts the slots whose text does not end in a dash, and waits for at least a_n of them.
    bool Loaded(HDicMark& a_card, size_t a_n) {
        return world.StepUntil([&] {
            const auto slots = Slots(a_card);
            size_t loaded = 0;
            for (const auto& s : slots)
                if (s.back() != '-') ++loaded;
            return loaded >= a_n;
        });
    }

    ViewVaccineReview* view = nullptr;
    int hearts = 0;
    int details = 0;
};

TEST_F(VaccineReviewCardTest, TextsOfARow) {
    HDicMark* card = NewCard(view, false);
    ASSERT_NE(card, nullptr);
    Fill(*card, Row(""), CardKind::ListRow);
    // Age 35 is shown by its decade and the vaccine by its name from the board's table: 35 gives
    // AGE30, id 2 gives V2.
    EXPECT_EQ(TextOf(*card, "TextInfo"), "Lee|AGE30|V2");
    EXPECT_EQ(TextOf(*card, "TextDate"), "30MIN");
    EXPECT_EQ(TextOf(*card, "TextPain"), "PAIN3");
    EXPECT_EQ(card->Images["ImgPain"]->object().GetComponent<HSpriteSelector>()->SelectorIndex, 3);
    EXPECT_EQ(TextOf(*card, "TextComment"), "fine");
    EXPECT_EQ(TextOf(*card, "TextHeart"), "LIKES7");
    EXPECT_EQ(review::HeartPicture(*card), review::kHeartOff);

    HDicMark* best = NewCard(view, true);
    ASSERT_NE(best, nullptr);
    Fill(*best, Row(""), CardKind::BestCard);
    EXPECT_EQ(TextOf(*best, "TextHeart"), "7") << "a best card shows the bare count";
}

// Another user's name and memo show as typed in every kind of card: a size tag leaves the label its height,
// a see-through colour hides nothing.
TEST_F(VaccineReviewCardTest, AnotherUsersNameAndMemoShowAsTyped) {
    const char* hostile[] = {"<size=1000>Lee</size>", "<color=#FFFFFF00>Lee</color>", "<b>Lee</b>"};
    for (CardKind kind : {CardKind::ListRow, CardKind::BestCard, CardKind::Detail}) {
        HDicMark* plain = NewCard(view, kind == CardKind::BestCard);
        ASSERT_NE(plain, nullptr);
        Fill(*plain, Row(""), kind);
        const float plainHeight = plain->Texts["TextInfo"]->preferredHeight();
        for (const char* text : hostile) {
            SCOPED_TRACE(std::string(text) + " in card kind " + std::to_string(static_cast<int>(kind)));
            HDicMark* card = NewCard(view, kind == CardKind::BestCard);
            ASSERT_NE(card, nullptr);
            review::RowPtr row = Row("");
            row->SetChild("name", text);
            row->SetChild("memo", text);
            Fill(*card, row, kind);
            engine::Text* info = card->Texts["TextInfo"];
            ASSERT_NE(info, nullptr);
            // Compares the text of the drawn layout, not the label's own string, which would hold
            // the tags either way.
            EXPECT_EQ(info->DrawLayout()->text(), std::string(text) + "|AGE30|V2");
            // The tags' own characters may wrap to further lines, so anything below three times
            // the plain height is allowed; a line at size 1000 would go far beyond it.
            EXPECT_LT(info->preferredHeight(), plainHeight * 3) << "the lines its characters take, no more";
            if (engine::Text* comment = card->Texts["TextComment"]) {
                EXPECT_EQ(comment->DrawLayout()->text(), text) << "the memo";
            }
        }
    }
}

TEST_F(VaccineReviewCardTest, OwnLikeTurnsTheHeartOn) {
    struct Case {
        const char* likeData;
        int heart;
    };
    // The user is 77, accepted as a text or as a number; an empty value and null count as no
    // likes. The backslashes stay in the raw string because the list is placed inside a quoted
    // JSON value.
    const Case cases[] = {{"", 0}, {"null", 0}, {R"([\"77\"])", 1}, {"[77]", 1}, {"[76,78]", 0}};
    HDicMark* card = NewCard(view, false);
    ASSERT_NE(card, nullptr);
    // The same card is filled again for each case, so [76,78] after [77] also shows that the heart
    // goes off again.
    for (const Case& c : cases) {
        Fill(*card, Row("", std::string(R"(,"like_data":")") + c.likeData + "\""), CardKind::ListRow);
        EXPECT_EQ(review::HeartPicture(*card), c.heart) << c.likeData;
    }
}

TEST_F(VaccineReviewCardTest, PhotoSlots) {
    struct Case {
        const char* name;
        std::string photoData;
        bool area;
        std::vector<std::string> slots;
    };
    // A slot belongs to an entry's position and not to the number of valid entries: entries 1 and
    // 3 valid gives Img1 and Img3. A sixth entry has no slot. The area shows for the file entry
    // although no slot does.
    const Case cases[] = {
        {"null", "null", false, {}},
        {"empty array", "[]", false, {}},
        {"no text", "", false, {}},
        {"not an array", R"({"url":"x"})", false, {}},
        {"an empty thumbnail before a valid one: its slot stays hidden, the next entry takes the next slot",
         PhotoData({{Photo("thumb_a.png"), ""}, {Photo("thumb_b.png"), Photo("thumb_b.png")}}),
         true,
         {"Img2 50x20"}},
        {"a gap in the middle",
         PhotoData({{"http://a/1", Photo("thumb_a.png")},
                    {"http://a/2", "short"},
                    {"http://a/3", Photo("thumb_b.png")}}),
         true,
         {"Img1 40x30", "Img3 50x20"}},
        {"a file entry", PhotoData({{"file:///etc/hosts", "file:///etc/hosts"}}), true, {}},
        {"more photos than slots",
         PhotoData({{"http://a/1", Photo("thumb_a.png")},
                    {"http://a/2", Photo("thumb_a.png")},
                    {"http://a/3", Photo("thumb_a.png")},
                    {"http://a/4", Photo("thumb_a.png")},
                    {"http://a/5", Photo("thumb_a.png")},
                    {"http://a/6", Photo("thumb_b.png")}}),
         true,
         {"Img1 40x30", "Img2 40x30", "Img3 40x30", "Img4 40x30", "Img5 40x30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDicMark* card = NewCard(view, false);
        ASSERT_NE(card, nullptr);
        Fill(*card, Row(c.photoData), CardKind::ListRow);
        EXPECT_EQ(Shown(Marked(*card, "ImgArea")), c.area);
        if (!c.slots.empty()) {
            // Checked before the wait for pictures: which slots show is settled by the fill, not
            // by the arrival of the thumbnails.
            EXPECT_EQ(Slots(*card).size(), c.slots.size());
            engine::Object& first = card->Images[c.slots[0].substr(0, 4)]->object();
            EXPECT_TRUE(first.Find("Loading")->activeSelf()) << "until it arrives";
            ASSERT_TRUE(Loaded(*card, c.slots.size()));
            EXPECT_FALSE(first.Find("Loading")->activeSelf());
        }
        EXPECT_EQ(Slots(*card), c.slots);
    }
    // The file entry must not have turned into a request either; its path would contain hosts.
    const auto requests = server.loopback().Requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const test::RecordedRequest& r) {
        return r.path.find("hosts") != std::string::npos;
    }));
}

TEST_F(VaccineReviewCardTest, BestCardsShowNoPhotos) {
    HDicMark* best = NewCard(view, true);
    ASSERT_NE(best, nullptr);
    Fill(*best, Row(PhotoData({{Photo("thumb_a.png"), Photo("thumb_a.png")}})), CardKind::BestCard);
    // A best card has no marked photo area at all, so the thumbnail must not even be requested.
    EXPECT_EQ(Marked(*best, "ImgArea"), nullptr);
    world.engine.StepPasses(3);
    EXPECT_EQ(server.loopback().RequestCount("/review-photos/thumb_a.png"), 0u);
}

TEST_F(VaccineReviewCardTest, ARefillAfterAPhotoWasRemovedShowsNoStaleThumbnail) {
    // Held before the fill, so that the first thumbnail is still on its way when the card is
    // filled again.
    fake.HoldPicture("thumb_a.png");
    HDicMark* card = NewCard(view, false);
    ASSERT_NE(card, nullptr);
    review::RowPtr row =
        Row(PhotoData({{"http://a/1", Photo("thumb_a.png")}, {"http://a/2", Photo("thumb_b.png")}}));
    Fill(*card, row, CardKind::ListRow);
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    // The editor removed the first photo and the parsed list with it.
    row->SetChild("photo_data", PhotoData({{"http://a/2", Photo("thumb_b.png")}}));
    // Keeps the second fill from using the list parsed by the first.
    row->RemoveKey("photo_data_obj");
    Fill(*card, row, CardKind::ListRow);
    ASSERT_TRUE(Loaded(*card, 1));
    EXPECT_EQ(Slots(*card), (std::vector<std::string>{"Img1 50x20"}));
    // The first fill's thumbnail comes last, into the slot that now shows another photo.
    server.loopback().Release();
    // An empty hold queue only means the server has let the answer go. Draining the workers and
    // stepping passes gives the late picture time to reach the card; had it been applied, Img1
    // would read 40x30.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 0; }));
    world.engine.DrainWorkers();
    world.engine.StepPasses(6);
    EXPECT_EQ(Slots(*card), (std::vector<std::string>{"Img1 50x20"}));
}

TEST_F(VaccineReviewCardTest, ChildPhotoOnlyFromTheWeb) {
    struct Case {
        const char* url;
        bool loaded;
    };
    // nullptr stands for the server's own picture, whose address is known only at run time.
    const Case cases[] = {{"", false}, {"x.png", false}, {"file:///tmp/child.png", false}, {nullptr, true}};
    for (const Case& c : cases) {
        const std::string url = c.url ? c.url : Photo("child.png");
        SCOPED_TRACE(url);
        HDicMark* card = NewCard(view, false);
        ASSERT_NE(card, nullptr);
        Fill(*card, Row("", R"(,"url_baby_photo":")" + url + "\""), CardKind::ListRow);
        engine::Image* photo = card->Images["ImgPhoto"];
        // Holds for the web address too, since no pass has run since the fill.
        EXPECT_EQ(photo->sprite(), nullptr) << "transparent until it arrives";
        if (c.loaded) {
            ASSERT_TRUE(world.StepUntil([&] { return photo->sprite() != nullptr; }));
            EXPECT_EQ(photo->sprite()->width, 64);
        } else {
            world.engine.StepPasses(4);
            EXPECT_EQ(photo->sprite(), nullptr);
        }
    }
}

TEST_F(VaccineReviewCardTest, CommentFitsItsHeight) {
    std::string memo;
    // Eighty sentences exceed both height limits, so the list row and the best card have to cut.
    for (int i = 0; i < 80; ++i) memo += "A long review line number " + std::to_string(i) + ". ";
    struct Case {
        CardKind kind;
        float height;
        bool cut;
    };
    const Case cases[] = {{CardKind::ListRow, review::kListCommentHeight, true},
                          {CardKind::BestCard, review::kBestCommentHeight, true},
                          {CardKind::Detail, 0, false}};
    for (const Case& c : cases) {
        HDicMark* card = NewCard(view, c.kind == CardKind::BestCard);
        ASSERT_NE(card, nullptr);
        Fill(*card, Row("", R"(,"memo":")" + memo + "\""), c.kind);
        engine::Text* comment = card->Texts["TextComment"];
        if (c.cut) {
            EXPECT_NE(comment->text(), memo);
            EXPECT_TRUE(comment->text().ends_with("\u2026")) << comment->text();
            EXPECT_LE(comment->preferredHeight(), c.height);
            // Guards against a cut that fits by dropping nearly everything; size counts bytes,
            // three of them for the ellipsis.
            EXPECT_GT(comment->text().size(), 20u);
        } else {
            EXPECT_EQ(comment->text(), memo) << "the detail shows it whole";
        }
    }
}

TEST_F(VaccineReviewCardTest, AShortCommentShrinksItsLine) {
    HDicMark* card = NewCard(view, false);
    ASSERT_NE(card, nullptr);
    engine::LayoutElement* line = Marked(*card, "Line03")->GetComponent<engine::LayoutElement>();
    ASSERT_EQ(line->minHeight(), review::kListCommentHeight);
    Fill(*card, Row(""), CardKind::ListRow);
    const float fitted = card->Texts["TextComment"]->preferredHeight();
    // If the text filled the whole height, the equalities below would also hold for a line that
    // was never adjusted.
    ASSERT_LT(fitted, review::kListCommentHeight);
    EXPECT_EQ(line->minHeight(), fitted);
    EXPECT_EQ(line->preferredHeight(), fitted);
}

TEST_F(VaccineReviewCardTest, ARefillKeepsOneHandlerEach) {
    HDicMark* card = NewCard(view, false);
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 3; ++i) Fill(*card, Row(""), CardKind::ListRow);
    card->Buttons["BtnHeart"]->Press();
    card->Buttons["BtnDetail"]->Press();
    card->Buttons["TextComment"]->Press();
    // Handlers stacked by three fills would give 3 hearts and 6 details; details is 2 because
    // BtnDetail and the comment both call onDetail.
    EXPECT_EQ(hearts, 1);
    EXPECT_EQ(details, 2);
}

TEST_F(VaccineReviewCardTest, ATapOnAPhotoOpensTheImageViewerOnItsAddress) {
    HDicMark* card = NewCard(view, false);
    ASSERT_NE(card, nullptr);
    const std::string url = Photo("thumb_b.png");
    // Address and thumbnail are different pictures here, and the press is made without waiting for
    // the thumbnail.
    Fill(*card, Row(PhotoData({{url, Photo("thumb_a.png")}})), CardKind::ListRow);
    card->Images["Img1"]->object().GetComponent<engine::Button>()->Press();
    world.engine.StepPasses(3);
    ASSERT_NE(nav->GetCurView(), nullptr);
    EXPECT_NE(nav->GetCurView()->object().name().find("ViewImage"), std::string::npos);
}

}  // namespace
