/*
 * Starts the app up to its main screen and checks the main screen's banners there: the top notice,
 * the top text, the location popup and the review banner. Most tests build a BannerWorld, change
 * app values, settings or data sets, call Refresh and then read which marks are active; the
 * refresh comes after the change because UpdateView is what makes the screen look at it.
 * LocationWorld adds a stored location and entries placed at known distances from it. Cases in one
 * loop often share a single running app, so what one case leaves on screen is the starting point
 * of the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/MainReviewBanner.h"
#include "features/home/MainTopNotice.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/home/StartWorld.h"

using namespace vesko;
using test::StartWorld;

namespace {

// A Korean member on the main screen after the start sequence, the prompts seen.
using Values = std::map<std::string, std::string>;

// Owns one started app and waits in the constructor until the start sequence has ended. Values the
// app must find at start go through the constructor, while later changes use the setters below
// followed by Refresh.
struct BannerWorld {
    BannerWorld() : BannerWorld(Values{}) {}
    explicit BannerWorld(const Values& a_appValues) {
        // Seeded before Start so that the start sequence finds the prompts already seen and opens
        // none of them over the banners.
        for (const char* key : {"SKIP_INTRO", "TUTORIAL_01_SKIP", "SKIP_BEFORE_USING_NORVELANTH"})
            w.world.SeedSetting(key, 1);
        for (const auto& [key, value] : a_appValues) w.world.SeedAppValue(key, value);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns from its function and
        // cannot be used in a constructor. A failed start is therefore reported, and the test body
        // still runs.
        EXPECT_TRUE(w.Start());
        EXPECT_TRUE(w.UntilEnded());
        w.StepFrames(5);
    }
    ViewMain& main() { return w.main(); }
    // A name with no mark gives false just as a hidden object does. A true result therefore proves
    // that the mark exists, while a false one does not.
    bool Active(const std::string& a_strName) {
        HDicMark* mark = main().DicMarks[a_strName];
        return mark && mark->object().activeSelf();
    }
    // A refresh, and frames for its tasks.
    void Refresh() {
        // UpdateView only begins part of the work; pictures, for example, arrive over later
        // frames, so tests that depend on them step further after this.
        main().UpdateView();
        w.StepFrames(5);
    }
    // Writes into the running app's values. The screen shows the change after the next Refresh,
    // whereas MainReviewBanner::Periods() can be asked directly.
    static void SetAppValue(const std::string& a_strKey, const std::string& a_strValue) {
        AppData::current().appValue.SetChild(a_strKey, a_strValue);
    }
    // Wraps a JSON array as the MAIN_NOTICE_TOP member of a new set and stores that set as
    // APPDATA. The ASSERT leaves only this helper, so after unreadable JSON the calling test goes
    // on with the earlier set.
    static void SetNotices(const std::string& a_strJson) {
        HKeyValueData set;
        ASSERT_TRUE(set.SetJsonString(R"({"MAIN_NOTICE_TOP":)" + a_strJson + "}"));
        AppData::current().Data.Set("APPDATA", std::move(set));
    }

    StartWorld w;
};

// Gives the loopback server a real picture from the source tree, so that the download can be
// decoded. Binary mode keeps the bytes unchanged, and a file that cannot be opened yields an empty
// string.
std::string PngBytes() {
    std::ifstream in(std::string(VESKO_SOURCE_DIR) + "/resources/assets/Images/Main/icon_top_text_0.png",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Korean entry has no A_KO_CNT beside it, so the whole A_EN_ group is taken instead. Its count
// of 2 picks the two-column layout, and a cell whose picture cannot be loaded stays hidden without
// taking the notice down.
TEST(MainBannersTest, TheTopNoticeFallsBackToEnglishEntriesAndShowsPackagedPictures) {
    BannerWorld b(Values{{"MAIN_NOTICE_TOP_YN_V2", "Y"}});
    // "A_KO_" entries without a count: the "A_EN_" ones are used.
    b.SetNotices(R"([{"ID":"A_KO_1","IMG":"resource:Images/ko/MainNotice/notice_3"},
        {"ID":"A_EN_CNT","CNT":"2"},
        {"ID":"A_EN_1","IMG":"resource:Images/[language]/MainNotice/notice_1","BGC":"FF0000","LINK":"view:ViewHealthInfo"},
        {"ID":"A_EN_2","IMG":"resource:Images/[language]/MainNotice/missing","LINK":""}])");
    b.Refresh();
    // Waits for the layout first, since the checks on columns and cells below mean something only
    // once the notice has been filled.
    ASSERT_TRUE(b.w.StepUntil([&] { return b.Active("LayoutMainNotice"); }));
    EXPECT_TRUE(b.Active("MainNoticeCol2"));
    EXPECT_FALSE(b.Active("MainNoticeCol1"));
    EXPECT_TRUE(b.Active("BtnMainNoticeCol2-1"));
    EXPECT_FALSE(b.Active("BtnMainNoticeCol2-2")) << "a picture that is not packaged is not shown";
    HDicMark* cell = b.main().DicMarks["BtnMainNoticeCol2-1"];
    EXPECT_NE(b.main().DicMarks["ImgMainNoticeCol2-1"]->image()->sprite(), nullptr);
    // BGC "FF0000" is read as hexadecimal red, green and blue, so red is 255 / 255 = 1 and green
    // is 0.
    EXPECT_FLOAT_EQ(cell->image()->color().r, 1.0f);
    EXPECT_FLOAT_EQ(cell->image()->color().g, 0.0f);
    EXPECT_FALSE(b.main().DicMarks["BtnMainNoticeCol2-2"]->button()->interactable()) << "no link";

    // A "view:" link opens the named screen inside the app, and the event is looked up after the
    // screen is on top, when it has been recorded.
    cell->button()->onClick().Invoke();
    ASSERT_TRUE(b.w.StepUntil([&] { return b.w.world.TopView() == "ViewHealthInfo"; }));
    const auto& events = b.w.world.push().events();
    EXPECT_NE(std::find(events.begin(), events.end(), "M_HealthInformation"), events.end());
}

// Feeds the notice counts and addresses it must refuse, next to one it accepts. A count of 1 is
// shown, while 0, 4 and "two" hide the notice even though a usable first entry is there.
TEST(MainBannersTest, TheTopNoticeGuardsItsInput) {
    struct Case {
        const char* name;
        std::string entries;
        bool shown;
    };
    const std::string picture = R"("IMG":"resource:Images/[language]/MainNotice/notice_1")";
    // The accepted case stands first on purpose: the notice is then on screen, so the second case
    // also proves that a refresh takes down a notice already shown.
    const Case cases[] = {
        {"a count of 1", R"([{"ID":"A_KO_CNT","CNT":"1"},{"ID":"A_KO_1",)" + picture + "}]", true},
        {"a count of 4", R"([{"ID":"A_KO_CNT","CNT":"4"},{"ID":"A_KO_1",)" + picture + "}]", false},
        {"a count of 0", R"([{"ID":"A_KO_CNT","CNT":"0"},{"ID":"A_KO_1",)" + picture + "}]", false},
        {"a count that is no number", R"([{"ID":"A_KO_CNT","CNT":"two"},{"ID":"A_KO_1",)" + picture + "}]",
         false},
        {"a path out of the packaged images",
         R"([{"ID":"A_KO_CNT","CNT":"1"},{"ID":"A_KO_1","IMG":"resource:../String/config"}])", false},
        {"a picture that is no address",
         R"([{"ID":"A_KO_CNT","CNT":"1"},{"ID":"A_KO_1","IMG":"/etc/passwd"}])", false},
    };
    BannerWorld b(Values{{"MAIN_NOTICE_TOP_YN_V2", "Y"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.SetNotices(c.entries);
        b.Refresh();
        // That something stays hidden cannot be awaited, so a fixed number of frames gives a
        // wrongly accepted picture time to appear.
        b.w.StepFrames(20);
        EXPECT_EQ(b.Active("LayoutMainNotice"), c.shown);
    }
    // The "resource:" prefix is dropped and [language] becomes the running language, "ko" here. A
    // path that starts with a slash gives an empty string, which means no packaged picture.
    EXPECT_EQ(MainTopNotice::PackagedPath("resource:Images/[language]/a"), "Images/ko/a");
    EXPECT_EQ(MainTopNotice::PackagedPath("resource:/abs/path"), "");
}

// Covers pictures fetched over the network: the notice waits for the download and appears with it,
// and a 404 leaves no notice.
TEST(MainBannersTest, ADownloadedNoticePictureShowsTheNoticeAndAFailedOneHidesIt) {
    BannerWorld b(Values{{"MAIN_NOTICE_TOP_YN_V2", "Y"}});
    auto& loopback = b.w.world.server.loopback();
    // The picture is held at the server until the hidden notice has been looked at.
    loopback.Reply(
        "/notice.png",
        test::ScriptedReply{.status = 200, .body = PngBytes(), .contentType = "image/png", .hold = true});
    loopback.Reply("/gone.png", test::ScriptedReply{.status = 404, .body = "no"});
    // The arriving picture goes first, so the failing round begins with a notice on screen and
    // must remove it.
    for (const bool arrives : {true, false}) {
        SCOPED_TRACE(arrives ? "arrives" : "fails");
        const std::string path = arrives ? "/notice.png" : "/gone.png";
        b.SetNotices(R"([{"ID":"A_KO_CNT","CNT":"1"},{"ID":"A_KO_1","IMG":")" + loopback.Url(path) +
                     R"(","BGC":"00FF00"}])");
        b.Refresh();
        ASSERT_TRUE(b.w.StepUntil([&] { return loopback.RequestCount(path) > 0; }));
        if (arrives) {
            // Waits until the server really holds the reply. The hidden check that follows then
            // falls between request and answer, and cannot pass merely because nothing was asked
            // yet.
            ASSERT_TRUE(b.w.StepUntil([&] { return loopback.HeldCount() == 1; }));
            EXPECT_FALSE(b.Active("LayoutMainNotice")) << "hidden until the picture is there";
            loopback.Release();
            ASSERT_TRUE(b.w.StepUntil([&] { return b.Active("LayoutMainNotice"); }));
            EXPECT_TRUE(b.Active("MainNoticeCol1"));
            EXPECT_TRUE(b.Active("ImgMainNoticeCol1-1"));
        } else {
            // A failed download gives no signal to wait for here, so the test allows it plenty of
            // frames before looking.
            b.w.StepFrames(300);
            EXPECT_FALSE(b.Active("LayoutMainNotice"));
        }
    }
}

// The top text has two sources, the maintenance data and the app value, and both pick their entry
// by an ID made of platform, language and version or DEFAULT. Maintenance text is never clickable
// in these cases, while an ordinary entry is clickable when it has a link.
TEST(MainBannersTest, TheTopTextShowsMaintenanceOrTheEntryOfTheVersion) {
    struct Case {
        const char* name;
        bool maintenance;
        std::string data;
        std::string text;  // "" for a hidden banner; a text key for the maintenance text
        bool clickable;
        bool icon;
    };
    // The DEFAULT entry is listed before the versioned one, so showing "for this version" proves
    // that the match on the version wins over list order.
    const std::string entries =
        R"([{"ID":"A_KO_DEFAULT","TEXT":"for all","LINK":"https://news.example/all","ICON":"1"},
            {"ID":"A_KO_0.1.0","TEXT":"for this version","LINK":"https://news.example/v","ICON":"7"}])";
    // The icon value "x" is not a number and hides the icon without hiding the text. An entry for
    // another platform hides the whole banner.
    const Case cases[] = {
        {"maintenance without data", true, "", "text_checking_server_01", false, true},
        {"maintenance with data", true, R"([{"ID":"A_KO_DEFAULT","TEXT":"back at six"}])", "back at six",
         false, true},
        {"the version's entry first", false, entries, "for this version", true, true},
        {"else the default", false, R"([{"ID":"A_KO_DEFAULT","TEXT":"for all","ICON":"x"}])", "for all",
         false, false},
        {"no entry of this platform", false, R"([{"ID":"I_KO_DEFAULT","TEXT":"ios"}])", "", false, true},
    };
    BannerWorld b;
    AppManager* app = AppManager::current();
    ASSERT_NE(app, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->CheckingServer = c.maintenance;
        // The case's data goes to one source and the other is emptied, so a text on screen can
        // have come only from the source under test.
        app->CheckingServerData = c.maintenance ? c.data : "";
        b.SetAppValue("MAIN_TEXT_TOP_YN_V2", "Y");
        b.SetAppValue("MAIN_TEXT_TOP_DATA_V2", c.maintenance ? "" : c.data);
        b.Refresh();
        engine::Button* button = b.main().Buttons["BtnTopText"];
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->object().activeSelf(), !c.text.empty());
        if (c.text.empty()) continue;
        // The text key is resolved here and not in the table, because the table is built before
        // the app has started.
        const std::string text =
            c.text == "text_checking_server_01" ? Language::GetString(c.text.c_str()) : c.text;
        EXPECT_EQ(b.main().Texts["TextTopText"]->text(), text);
        EXPECT_EQ(button->interactable(), c.clickable);
        // For maintenance without data the icon is left out of the check; only the default text
        // and the button's state are compared.
        if (!c.maintenance || !c.data.empty()) {
            EXPECT_EQ(b.Active("IconTopText"), c.icon);
        }
    }
    // The last case ended with a hidden banner, so the entries are set again to have a link to
    // press. The switch MAIN_TEXT_TOP_YN_V2 is still "Y" from the loop.
    app->CheckingServer = false;
    b.SetAppValue("MAIN_TEXT_TOP_DATA_V2", entries);
    b.Refresh();
    // The entry asks for icon 7, which is outside the selector's range, and the selector falls
    // back to index 0.
    EXPECT_EQ(b.main().DicMarks["IconTopText"]->hSpriteSelector()->SelectorIndex, 0) << "7 of two icons";
    b.main().Buttons["BtnTopText"]->onClick().Invoke();
    ASSERT_TRUE(b.w.StepUntil([&] { return !b.w.world.Opened().empty(); }));
    EXPECT_EQ(b.w.world.Opened().back(), "https://news.example/v");
}

// The location entries around a stored location, at a distance the test knows.
struct LocationWorld : BannerWorld {
    // Both coordinates are exact in a float, so storing them loses nothing and an entry's distance
    // comes from its offset alone.
    static constexpr double kLat = 37.5;
    static constexpr double kLon = 127.0;
    LocationWorld() {
        // The base constructor has already started the app, so these go into its live settings and
        // count from the next Refresh.
        DataManager::SetFloat("LAST_LOCATION_LAT", static_cast<float>(kLat));
        DataManager::SetFloat("LAST_LOCATION_LON", static_cast<float>(kLon));
    }
    // Kilometres from the stored location (as stored) to a point this far north.
    static double Km(double a_fNorth) {
        // The distance comes in metres. One degree of latitude is about 111 km, so an offset of
        // 0.044 gives roughly 4.9.
        return HUtil::distance(static_cast<float>(kLat), static_cast<float>(kLon), kLat + a_fNorth, kLon) /
               1000.0;
    }
    void SetEntries(const std::string& a_strJson) {
        HKeyValueData set;
        ASSERT_TRUE(set.SetJsonString(R"({"LOCATION_POPUP_DATA":)" + a_strJson + "}"));
        AppData::current().Data.Set("APPDATA", std::move(set));
        // The screen keeps the popup entries between refreshes. Clearing its pointer makes the
        // next refresh read the new set and not go on with the previous case's entries.
        main().m_dataLocationPopup = nullptr;
    }
    // Seventeen significant digits bring a double back unchanged when it is parsed. std::to_string
    // would keep six decimals and spoil the case that needs a distance equal to its limit.
    static std::string Exact(double a_fValue) {
        std::ostringstream out;
        out << std::setprecision(17) << a_fValue;
        return out.str();
    }
    // Builds one entry with every value as a JSON string, numbers included. The ID also goes into
    // MSG as "Near <ID>", which Alerts looks for, and into PARAMS. Nothing is escaped, so IDs must
    // be plain text.
    static std::string Entry(const std::string& a_strID, double a_fNorth, double a_fDistance,
                             int a_nInterval = 0, const std::string& a_strLanguage = "ko") {
        return R"({"ID":")" + a_strID + R"(","LANGUAGE":")" + a_strLanguage +
               R"(","ACTIVE":"Y","INTERVAL_DAYS":")" + std::to_string(a_nInterval) + R"(","LAT":")" +
               Exact(kLat + a_fNorth) + R"(","LNG":")" + Exact(kLon) + R"(","DISTANCE":")" +
               Exact(a_fDistance) + R"(","MSG":"Near )" + a_strID +
               R"(","BTN_OK":"Go","LINK":"view:ViewInputBugReport","PARAMS":"from=)" + a_strID + R"("})";
    }
    // Counts the alerts noted since w.seen was last cleared, not those open now, so an alert
    // already answered still counts.
    int Alerts(const std::string& a_strID) {
        return static_cast<int>(std::count(w.seen.begin(), w.seen.end(), "alert:Near " + a_strID));
    }
};

// An entry needs the running language, a readable distance and a position strictly nearer than
// that distance; of several that qualify, the first in the list is offered.
TEST(MainBannersTest, TheLocationPopupOffersTheFirstEntryNearerThanItsDistance) {
    struct Case {
        const char* name;
        std::string entries;
        const char* id;  // the entry of interest
        bool shown;
    };
    // Computed by the same function and from the same stored floats, so that case "b" can use it
    // as a limit and meet the boundary exactly.
    const double d = LocationWorld::Km(0.044);
    // Pins the offset to the range the cases rely on: close under 5 km, so the first case passes
    // only narrowly.
    ASSERT_GT(d, 4.8);
    ASSERT_LT(d, 5.0);
    // Entry "d" lies on the stored location itself and "c" about 1.1 km away, yet "c" is offered
    // because it comes first. Entry "g" is about 11 km off, beyond its 9, so "h" at about 2.2 km
    // follows.
    const Case cases[] = {
        {"4.9 km within 5", "[" + LocationWorld::Entry("a", 0.044, 5) + "]", "a", true},
        {"exactly its distance", "[" + LocationWorld::Entry("b", 0.044, d) + "]", "b", false},
        {"the first in list order",
         "[" + LocationWorld::Entry("c", 0.01, 9) + "," + LocationWorld::Entry("d", 0.0, 9) + "]", "c", true},
        {"the second when the first is not near",
         "[" + LocationWorld::Entry("g", 0.1, 9) + "," + LocationWorld::Entry("h", 0.02, 9) + "]", "h", true},
        {"another language", "[" + LocationWorld::Entry("e", 0.01, 9, 0, "en") + "]", "e", false},
        {"an unreadable distance",
         R"([{"ID":"f","LANGUAGE":"ko","ACTIVE":"Y","LAT":"37.51","LNG":"127","DISTANCE":"far","MSG":"Near f","BTN_OK":"Go"}])",
         "f", false},
    };
    LocationWorld l;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l.SetEntries(c.entries);
        // Forgets the earlier cases' alerts so that the count belongs to this one.
        l.w.seen.clear();
        l.Refresh();
        l.w.StepFrames(10);
        ASSERT_EQ(l.Alerts(c.id), c.shown ? 1 : 0) << l.w.SeenText();
        // Cancel closes the alert without following its link, which leaves the main screen free
        // for the next case.
        if (c.shown) l.w.Answer(StartWorld::Code::Cancel);
    }
    EXPECT_EQ(l.Alerts("d"), 0) << "only the first match";
}

// The date of the last showing is kept per entry ID and compared with INTERVAL_DAYS, here 3: two
// days ago is too soon, four days ago is long enough.
TEST(MainBannersTest, TheLocationLogKeepsAnEntryFromRepeating) {
    LocationWorld l;
    l.SetEntries("[" + LocationWorld::Entry("log", 0.01, 5, 3) + "]");
    DataManager::SetDateTime("LOCATION_POPUP_LOG_log", HTime::Now().AddDays(-2));
    l.Refresh();
    l.w.StepFrames(10);
    EXPECT_EQ(l.Alerts("log"), 0) << "shown two days ago, every three days";

    // The entries are left as they are; only the logged date moves, so the popup that now appears
    // is due to the interval alone.
    DataManager::SetDateTime("LOCATION_POPUP_LOG_log", HTime::Now().AddDays(-4));
    // Three refreshes in one frame: the first one's log keeps the others quiet.
    for (int i = 0; i < 3; ++i) l.main().UpdateView();
    l.w.StepFrames(10);
    EXPECT_EQ(l.Alerts("log"), 1) << l.w.SeenText();
    // Checks the popups open now as well as the alerts noted, so a second one stacked behind the
    // first would be found.
    EXPECT_EQ(l.w.nav().GetPopupCount(), 1);
    // A stand-in in front of the form records the bag the link gave.
    l.w.world.stubs().Add(l.w.nav(), "ViewInputBugReport");
    // OK follows the entry's "view:" link, and its PARAMS text must reach the opened screen
    // unsplit.
    l.w.Answer(StartWorld::Code::OK);
    ASSERT_TRUE(l.w.StepUntil([&] { return l.w.world.stubs().Count("ViewInputBugReport") == 1; }));
    EXPECT_EQ(l.w.world.stubs().Last("ViewInputBugReport")->lastBag.GetString("PARAMS").value_or(""),
              "from=log");
}

// The setting is taken whole or not at all: three numbers, five numbers or one unreadable part
// give back the defaults 7, 90, 30 and 180, with no mixing of the two.
TEST(MainBannersTest, TheReviewHidePeriodsNeedExactlyFourWholeNumbers) {
    struct Case {
        const char* value;
        std::array<int, 4> periods;
    };
    const Case cases[] = {
        {"", {7, 90, 30, 180}},          {"1,2,3", {7, 90, 30, 180}},   {"1,2,3,4", {1, 2, 3, 4}},
        {"1,2,3,4,5", {7, 90, 30, 180}}, {"1,x,3,4", {7, 90, 30, 180}},
    };
    BannerWorld b;
    for (const Case& c : cases) {
        b.SetAppValue("MAIN_REVIEW_BANNER_HIDE_PERIOD", c.value);
        EXPECT_EQ(MainReviewBanner::Periods(), c.periods) << c.value;
    }
}

// Both times are local milliseconds, so their difference divided by 86400000 is in days: a date 36
// hours ahead gives 1.5. An unreadable date gives -1000, far from the values the tests expect, so
// they fail on it.
double DaysUntil(const std::string& a_strDate) {
    const std::optional<DateTime> date = HString::TryParseDateTime(a_strDate);
    if (!date) return -1000;
    return static_cast<double>(date->ToLocalMilliseconds() - HTime::Now().ToLocalMilliseconds()) / 86400000.0;
}

// Starts a fresh app for both launch counts, because the first refresh after a start is itself
// under test. BannerWorld would be too late, as it hands over the screen after the sequence has
// ended.
TEST(MainBannersTest, TheReviewBannerShowsFromTheSecondRefreshAfterSevenLaunches) {
    for (const int launches : {6, 7}) {
        SCOPED_TRACE(launches);
        StartWorld w;
        for (const char* key : {"SKIP_INTRO", "TUTORIAL_01_SKIP"}) w.world.SeedSetting(key, 1);
        w.world.SeedAppValue("MAIN_REVIEW_BANNER_YN", "Y");
        w.world.SeedSetting("LAUNCH_COUNT", launches - 1);  // the start screen counts this launch
        ASSERT_TRUE(w.Start());
        HDicMark* banner = w.main().DicMarks["BannerReview01"];
        ASSERT_NE(banner, nullptr);
        EXPECT_FALSE(banner->object().activeSelf()) << "the first refresh only notes";
        ASSERT_TRUE(w.UntilEnded());
        // This is the second refresh, and the banner's state is read at once, without stepping
        // frames.
        w.main().UpdateView();
        EXPECT_EQ(banner->object().activeSelf(), launches >= 7);
        if (launches >= 7) {
            // Showing the banner already writes the next date, the first default period of 7 days
            // ahead, before a button is pressed.
            EXPECT_NEAR(DaysUntil(DataManager::GetString("DATE_CHECK_REVIEW_BANNER", "")), 7, 0.01);
            EXPECT_FALSE(w.nav().UseFlexibleFrameRate) << "while it opens";
            // The flexible frame rate is switched off during the opening and comes back when it is
            // over, which makes it the signal that the banner has reached full height.
            ASSERT_TRUE(w.StepUntil([&] { return w.nav().UseFlexibleFrameRate; }));
            EXPECT_FLOAT_EQ(banner->object().localScale().y, 1.0f);
        }
    }
}

// Walks the paths through the three banners and checks the date each leaves. The periods 1, 2, 3
// and 4 all differ, so the number of days tells which one was used: No on the first banner gives
// 2, Yes then No gives 3, Yes then Yes gives 4.
TEST(MainBannersTest, EachReviewButtonPutsTheBannerOffOrLeadsOn) {
    struct Case {
        const char* first;   // on "BannerReview01"
        const char* second;  // on the banner it leads to, or none
        double days;         // the date then, from now
        const char* shown;   // the banner left open, or none
    };
    const Case cases[] = {
        {"BtnReview01No", nullptr, 2, "BannerReview03"}, {"BtnReview01No", "BtnReview03No", 2, nullptr},
        {"BtnReview01No", "BtnReview03Yes", 2, nullptr}, {"BtnReview01Yes", nullptr, 1, "BannerReview02"},
        {"BtnReview01Yes", "BtnReview02No", 3, nullptr}, {"BtnReview01Yes", "BtnReview02Yes", 4, nullptr},
    };
    BannerWorld b(Values{{"MAIN_REVIEW_BANNER_YN", "Y"}, {"MAIN_REVIEW_BANNER_HIDE_PERIOD", "1,2,3,4"}});
    // Set after the start, so it is the count the next refresh sees; 9 is above the seven launches
    // the banner needs.
    DataManager::SetInt("LAUNCH_COUNT", 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + (c.second ? c.second : ""));
        // The case before put the banner off by days. Without clearing the date, this refresh
        // would keep it hidden.
        DataManager::SetString("DATE_CHECK_REVIEW_BANNER", "");
        b.Refresh();
        ASSERT_TRUE(b.Active("BannerReview01"));
        b.main().Buttons[c.first]->onClick().Invoke();
        if (c.second) b.main().Buttons[c.second]->onClick().Invoke();
        EXPECT_NEAR(DaysUntil(DataManager::GetString("DATE_CHECK_REVIEW_BANNER", "")), c.days, 0.01);
        // Looks at all three banners, so one left open behind the expected one is caught; with no
        // expected banner all must be closed.
        for (const char* banner : {"BannerReview01", "BannerReview02", "BannerReview03"})
            EXPECT_EQ(b.Active(banner), c.shown && std::string(c.shown) == banner) << banner;
        b.w.StepFrames(3);
        if (c.second && std::string(c.second) == "BtnReview03Yes") {
            ASSERT_TRUE(b.w.StepUntil([&] { return b.w.world.TopView() == "ViewInputBugReport"; }));
            // The bug report screen lies over the main screen and has to go before the next case
            // refreshes.
            b.w.nav().PopView(true);
            b.w.StepFrames(3);
        }
    }
}

// The banner as a user sees it: a white card with its question over the lower part of the screen. The
// program's own headless run never refreshes its main screen a second time, so this one is drawn here.
TEST(MainBannersTest, TheReviewBannerIsDrawnOverTheLowerPartOfTheScreen) {
    BannerWorld b(Values{{"MAIN_REVIEW_BANNER_YN", "Y"}});
    DataManager::SetInt("LAUNCH_COUNT", 9);
    b.Refresh();
    ASSERT_TRUE(b.Active("BannerReview01"));
    // Gives the opening animation time to finish, since a card still growing would have its top
    // edge lower down.
    b.w.StepFrames(400);
    auto frame =
        engine::Texture2D::Create(b.w.world.engine().screen().width, b.w.world.engine().screen().height);
    ASSERT_TRUE(frame && engine::ReadPixels(0, 0, frame->width(), frame->height(), *frame, 0, 0));
    // The card's accent line along its top edge: 530 + 260 - 5 units above the bottom of 1920.
    const engine::Color accent = frame->GetPixel(frame->width() / 2, frame->height() * (530 + 255) / 1920);
    // Little red with much blue tells the accent line from the white card, whose red would be high
    // too.
    EXPECT_LT(accent.r, 0.3f) << accent.r << " " << accent.g << " " << accent.b;
    EXPECT_GT(accent.b, 0.7f);
    // Saves a picture to look at only when the variable names a folder; otherwise the pixel check
    // stands alone.
    if (const char* dir = std::getenv("VESKO_ROAD_CAPTURE_DIR"); dir && *dir) {
        EXPECT_TRUE(engine::SaveScreenPng(std::string(dir) + "/MainReviewBanner.png"));
    }
}

}  // namespace
