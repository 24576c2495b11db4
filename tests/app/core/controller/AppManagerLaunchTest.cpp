// The start road on the virtual clock against the loopback server: which of the live reply, the one-second
// cache fallback and the time-out takes the launch data, what is stored, and what the user is shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "tests/app/core/controller/AppManagerFixture.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::ScriptedReply;
using Launch = vesko::test::AppServer::Launch;

namespace {

// The event expected to start the controller's init. The test tells them apart by asking
// IsServerDataInitStarted at set moments: before the cache fallback (Reply), at 1.1 s (Fallback)
// and between 9.0 and 10.5 s (TimeOut). Never means the init has not begun at 1.1 s and the launch
// call does not count as made at the end.
enum class InitBy { Reply, Fallback, TimeOut, Never };
// Where the app values in memory come from at the end of a row. Kept apart from Kept because the
// two can differ: the reply after 3 s ends with Live values while the stored reply is still the
// Cached one.
enum class Values { Live, Cached, Defaults };
enum class Kept { Live, Cached, Nothing };

// One start of the controller: what the server does and whether a reply is cached, then the state
// expected once the start has settled. Left out at the end, alertKey and reply mean no alert text
// to compare and the body that belongs to launch.
struct TimelineRow {
    const char* what;
    Launch launch;
    bool cached;
    InitBy initBy;
    Values values;
    Kept kept;
    bool offline;
    bool checkingServer;
    const char* checkingServerData;  // a text key (read in English), the notice itself, or ""
    const char* topPopup;            // "" for none
    const char* alertKey = "";       // the alert's text key when topPopup is "PopupAlert"
    // Replaces the body alone as far as the test goes: launch still decides whether the row is
    // treated as held, so a row with its own reply needs a variant that is answered at once.
    std::optional<ScriptedReply> reply = std::nullopt;  // in place of the variant's
};

class AppManagerLaunchTest : public vesko::test::AppManagerFixture {
protected:
    // Until the client has taken the reply: the controller has started its init, or has decided not to.
    bool ReplyTaken() {
        // Any one sign is enough, since the ways a reply is handled leave different traces: a good
        // reply starts the init, maintenance with a cache sets CheckingServer, and with nothing
        // cached an alert is opened while the init stays unstarted.
        return app && (app->IsServerDataInitStarted() || app->CheckingServer || TopPopup() != nullptr);
    }
};

TEST_F(AppManagerLaunchTest, TheLaunchDataComeFromTheFirstOfReplyFallbackAndTimeOut) {
    const TimelineRow rows[] = {
        {"first run, fast reply", Launch::Normal, false, InitBy::Reply, Values::Live, Kept::Live, false,
         false, "", "PopupPermission"},
        {"cached, reply after 3 s", Launch::Late, true, InitBy::Fallback, Values::Live, Kept::Cached, false,
         false, "", "PopupPermission"},
        {"cached, fast reply", Launch::Normal, true, InitBy::Reply, Values::Live, Kept::Live, false, false,
         "", "PopupPermission"},
        {"cached, maintenance", Launch::Maintenance, true, InitBy::Fallback, Values::Cached, Kept::Cached,
         true, true, AppServer::kMaintenanceNotice, "PopupPermission"},
        {"cached, empty reply", Launch::Empty, true, InitBy::Fallback, Values::Cached, Kept::Cached, true,
         true, "text_checking_server_02", "PopupPermission"},
        {"nothing cached, time-out", Launch::NoAnswer, false, InitBy::TimeOut, Values::Defaults,
         Kept::Nothing, true, false, "", "PopupPermission"},
        {"cached, time-out after the fallback", Launch::NoAnswer, true, InitBy::Fallback, Values::Cached,
         Kept::Cached, true, false, "", "PopupPermission"},
        // A server that answers 500 is there: no offline switch.
        {"nothing cached, HTTP 500", Launch::Http500, false, InitBy::Reply, Values::Defaults, Kept::Nothing,
         false, false, "", "PopupPermission"},
        {"nothing cached, maintenance", Launch::Maintenance, false, InitBy::Never, Values::Defaults,
         Kept::Nothing, false, false, AppServer::kMaintenanceNotice, "PopupAlert", "CHECKING_SERVER"},
        {"nothing cached, empty reply", Launch::Empty, false, InitBy::Never, Values::Defaults, Kept::Nothing,
         false, false, "", "PopupAlert", "COMMON_ERROR_ALERT_ERROR"},
        {"a maintenance flag that is no number reads 0", Launch::Normal, false, InitBy::Reply, Values::Live,
         Kept::Live, false, false, "", "PopupPermission", "",
         ScriptedReply{.body = AppServer::LaunchBody(Launch::Normal) +
                               "<IS_CHECKING_SERVER>yes</IS_CHECKING_SERVER>"}},
        {"line breaks of the reply are dropped before it is read", Launch::Normal, false, InitBy::Reply,
         Values::Live, Kept::Live, false, false, "", "PopupPermission", "",
         ScriptedReply{.body = "\r\n" + AppServer::LaunchBody(Launch::Normal) + "\r\n"}},
    };
    for (const TimelineRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        // Written for rows without a cache too, so that a live reply kept by the row before cannot
        // serve as this row's fallback.
        DataManager::SetString(kLatestKey, row.cached ? kCachedReply : "");
        if (row.reply)
            server.Override("AppLaunch", *row.reply);
        else
            server.ScriptLaunch(row.launch);
        // The wait below looks for a call beyond this number, so requests recorded for earlier
        // rows cannot end it.
        const size_t before = server.Calls("AppLaunch").size();

        StartController();
        ASSERT_TRUE(StepUntil([&] { return server.Calls("AppLaunch").size() > before; }));
        // Late and NoAnswer leave the request hanging at the server until Release. There is no
        // reply to wait for in these rows, so the clock is moved by hand instead.
        const bool held = row.launch == Launch::Late || row.launch == Launch::NoAnswer;
        if (held) {
            // The request has to be hanging at the server before the clock moves; otherwise the
            // times below would not be measured against an outstanding reply.
            ASSERT_TRUE(server.loopback().WaitForHeld(1));
            StepVirtualTo(0.9);
        } else {
            ASSERT_TRUE(StepUntil([&] { return ReplyTaken(); }));
            // Guards the row's meaning: had the reply come after the fallback time, a cached row
            // could have started from the cache, and the next check could not tell the two apart.
            ASSERT_LT(Elapsed(), AppManager::kCacheFallbackSeconds)
                << "the reply came after the fallback time";
        }
        EXPECT_EQ(app->IsServerDataInitStarted(), row.initBy == InitBy::Reply) << "before the fallback time";

        // 0.9 and 1.1 lie on either side of the one-second fallback. Reply rows are still started,
        // Fallback rows have just started, and TimeOut and Never rows must still be waiting.
        StepVirtualTo(1.1);
        EXPECT_EQ(app->IsServerDataInitStarted(),
                  row.initBy == InitBy::Reply || row.initBy == InitBy::Fallback)
            << "after the fallback time";
        if (row.launch == Launch::Late) {
            // By now the init has run from the cache for about two seconds. The reply let go here
            // still replaces the app values, but the check of the stored text below expects the
            // cached reply to stay.
            StepVirtualTo(3.0);
            server.loopback().Release();
            ASSERT_TRUE(StepUntil([] { return AppValueOf("MASK_MAP_DISTANCE") == kLiveDistance; }))
                << "the late reply's app values are loaded by the launch call";
        } else if (row.launch == Launch::NoAnswer) {
            // 9.0 and 10.5 enclose the time-out. With nothing cached the init starts between them;
            // with a cache it started at the fallback, so both checks expect it to be running
            // already.
            StepVirtualTo(9.0);
            EXPECT_EQ(app->IsServerDataInitStarted(), row.initBy != InitBy::TimeOut);
            StepVirtualTo(10.5);
            EXPECT_TRUE(app->IsServerDataInitStarted()) << "the time-out's reply has come";
            // Lets go of the request still hanging, so that it does not stay held into the next
            // row.
            server.loopback().Release();
        }
        world.engine.StepPasses(10);

        const bool ran = row.initBy != InitBy::Never;
        EXPECT_EQ(AppManager::AppLaunchApiCalled, ran);
        const char* distance = row.values == Values::Live     ? kLiveDistance
                               : row.values == Values::Cached ? kCachedDistance
                                                              : "";
        EXPECT_EQ(AppValueOf("MASK_MAP_DISTANCE"), distance);
        // The text expected in storage for Live rows is the body as sent, less its line breaks.
        // For the row that wraps the body in "\r\n" this gives the plain body again.
        std::string live = row.reply ? row.reply->body : AppServer::LaunchBody(Launch::Normal);
        HString::ReplaceAll(live, "\r\n", "");
        EXPECT_EQ(Stored(kLatestKey), row.kept == Kept::Live     ? live
                                      : row.kept == Kept::Cached ? std::string(kCachedReply)
                                                                 : std::string());
        EXPECT_EQ(bool(AppManager::OFFLINE_MODE), row.offline);
        EXPECT_EQ(app->CheckingServer, row.checkingServer);
        // The column holds either a text key or the notice itself. A notice is no key and its
        // lookup gives nothing, so the raw column is expected; "text_checking_server_02" is found
        // and its text is expected.
        const std::string notice = Language::GetString(row.checkingServerData);
        EXPECT_EQ(app->CheckingServerData, notice.empty() ? std::string(row.checkingServerData) : notice);
        // Compares just the beginning of the name, as long as the expected one. With no popup
        // expected that beginning is empty and would match anything, so the next line also
        // compares whether there is a popup at all.
        EXPECT_EQ(TopPopupName().substr(0, std::string(row.topPopup).size()), row.topPopup);
        EXPECT_EQ(TopPopupName().empty(), !*row.topPopup);
        if (*row.alertKey) {
            EXPECT_EQ(TopPopupMessage(), Language::GetString(row.alertKey));
        }
        EXPECT_EQ(AppData::current().InitJsonDataEnd(), ran)
            << "the data sets load once the launch data are in";
    }
}

}  // namespace
