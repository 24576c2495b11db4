/*
 * Opens the packaged screen and popup templates, each case in a fresh TemplateScreenWorld, and
 * checks how they close, which script is current and where a list gets its rows. The tables at the
 * top drive the loops, so a row added there runs through each test that uses the table. Calling
 * FillCache before Open is what keeps a list from asking the server; with an empty cache the
 * request goes to the loopback server and its scripted reply. A held reply freezes a test between
 * request and answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupDefault.h"
#include "framework/ui/popups/PopupDefaultWithScrollList.h"
#include "framework/ui/screens/ServerCacheList.h"
#include "framework/ui/screens/ViewDefault.h"
#include "framework/ui/screens/ViewDefaultWithScrollList.h"
#include "framework/ui/screens/_ViewDefault.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Input.h"
#include "tests/framework/ui/screens/TemplateScreenWorld.h"

using namespace vesko::test::ui;
using vesko::HKeyValueData;
using vesko::HParams;
using vesko::ListStateMessage;
using vesko::ServerCacheList;
using vesko::test::ScriptedReply;

namespace {

// The packaged plain screens: their script and where their back button is.
struct PlainScreen {
    // The name serves both to open the template and to compare with the name of the object on top.
    const char* name;
    const char* backButton;
    bool popsItselfOnBack;  // the back key pops the screen itself and answers false
};
const PlainScreen kPlainScreens[] = {
    {"ViewDefault", "Canvas/Body/BtnBack", false},
    {"ViewDefaultTopbar", "Canvas/Root/Topbar/BtnBack", false},
    {"_ViewDefault", "Canvas/Body/BtnBack", true},
    {"ViewDefaultWithScrollList", "Canvas/Body/BtnBack", false},
    {"ViewDefaultWithScrollListTopbar", "Canvas/Root/Topbar/BtnBack", false},
};

// The three list patterns.
struct ListPattern {
    // The flag goes to Open, which pushes a popup or a screen accordingly.
    const char* name;
    bool popup;
};
const ListPattern kListPatterns[] = {
    {"ViewDefaultWithScrollList", false},
    {"ViewDefaultWithScrollListTopbar", false},
    {"PopupDefaultWithScrollList", true},
};

// The tree is returned by value, yet the tests rely on copies sharing the same data: FillCache
// writes through its copy, and the list opened afterwards shows those entries.
HKeyValueData Cache() { return vesko::UiHooks::Get()->ServerCache(ServerCacheList::kCacheName); }

// Keys start at 100, so FillCache(3) makes "100", "101" and "102" with the titles "cached 0" to
// "cached 2". Call it before Open, since a list that finds the cache empty sends a request.
void FillCache(int a_nEntries) {
    HKeyValueData cache = Cache();
    for (int i = 0; i < a_nEntries; ++i)
        cache[std::to_string(100 + i)]["Title"].SetValue("cached " + std::to_string(i));
}

// Null for a null view or a view without a list. Callers that use the result unchecked count on
// the template having one.
vesko::HScrollRect* ListOf(vesko::HView* a_view) {
    return a_view ? a_view->object().GetComponentInChildren<vesko::HScrollRect>(true) : nullptr;
}

// The keys come in the order of the entries, so comparing the result checks the order as well as
// the content.
std::vector<std::string> Keys(HKeyValueData a_tree) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_tree.Count(); ++i) keys.push_back(a_tree[i]->Key());
    return keys;
}

// Reads the bag from the script's own Params, which shows that the script took it over. The Topbar
// screens have no branch here, so they are found only if a script of theirs also casts to one of
// these classes.
std::string ScriptBag(vesko::HView* a_view, const std::string& a_strKey) {
    for (auto* script : a_view->object().GetComponents<vesko::HDicObject>()) {
        if (auto* s = dynamic_cast<vesko::ViewDefault*>(script))
            return s->Params.GetString(a_strKey).value_or("");
        if (auto* s = dynamic_cast<vesko::_ViewDefault*>(script))
            return s->Params.GetString(a_strKey).value_or("");
        if (auto* s = dynamic_cast<vesko::ViewDefaultWithScrollList*>(script))
            return s->Params.GetString(a_strKey).value_or("");
    }
    // Differs from the "" of a missing key, so a failed check tells a missing script from a
    // missing value.
    return "<no script>";
}

// Gives the current() of each class the same signature. A function returning a pointer to a
// derived class cannot be stored as one returning HDicObject*, while the returned pointer itself
// converts.
template <class Script>
vesko::HDicObject* CurrentOf() {
    return Script::current();
}

// Destroyed, or already removed by the engine.
bool Gone(const Ref<vesko::HView>& a_view) { return !a_view || a_view->IsDestroyed(); }

}  // namespace

// Both ways of closing must end the same: Main on top again, one screen left and the application
// not finished. Each of the five screens is opened once for the button and once for the key, in a
// world of its own, so the first closing cannot affect the second.
TEST(TemplateScreensTest, PlainScreensTakeTheBagAndCloseOnTheBackButtonAndTheBackKey) {
    for (const PlainScreen& s : kPlainScreens) {
        for (const char* how : {"button", "key"}) {
            TemplateScreenWorld w;
            FillCache(1);  // the list screens need no server here
            HParams bag;
            bag.SetString("Title", "From the opener");
            vesko::HView* view = w.Open(s.name, false, bag);
            ASSERT_NE(view, nullptr) << s.name;
            w.Settle();
            EXPECT_EQ(w.TopViewName(), s.name);
            EXPECT_EQ(ScriptBag(view, "Title"), "From the opener")
                << s.name << ": the bag is taken on the first frame";
            // The key goes through the input and the navigation, the button straight to the
            // template's own object; a wrong path in the table fails inside Press.
            if (std::string(how) == "key")
                w.ui.Key(KeyCode::Escape);
            else
                w.Press(view, s.backButton);
            w.Settle();
            EXPECT_EQ(w.TopViewName(), "Main") << s.name << " " << how;
            EXPECT_EQ(w.nav->GetViewCount(), 1) << s.name << " " << how << ": exactly one screen is popped";
            EXPECT_EQ(w.fake().finishApps, 0) << s.name << " " << how;
        }
    }
}

// With nothing below it, a screen that leaves the back key to the navigation stays open and the
// application is finished once. For _ViewDefault it is the other way round: the screen goes and
// finishApps stays 0.
TEST(TemplateScreensTest, OnTheLastScreenTheBackKeyQuitsUnlessTheScreenPopsItself) {
    for (const PlainScreen& s : kPlainScreens) {
        TemplateScreenWorld w;
        FillCache(1);
        // Takes Main away, so that the screen opened next is the last one.
        w.nav->PopViewAll();
        // Held as a Ref because Gone asks about the screen after it may have been destroyed, when
        // a raw pointer could no longer be used.
        const Ref<vesko::HView> view(w.Open(s.name, false));
        w.Settle();
        ASSERT_EQ(w.nav->GetViewCount(), 1) << s.name;
        w.ui.Key(KeyCode::Escape);
        w.Settle();
        EXPECT_EQ(w.fake().finishApps, s.popsItselfOnBack ? 0 : 1) << s.name;
        EXPECT_EQ(Gone(view), s.popsItselfOnBack) << s.name;
    }
}

// The current script is kept per class, so a Topbar variant must not show up as the current one of
// the plain screen, nor a list popup as that of the plain popup.
TEST(TemplateScreensTest, EachScriptIsItsKindsCurrentFromCreationUntilItIsDestroyed) {
    struct Case {
        const char* name;
        bool popup;
        vesko::HDicObject* (*current)();
    };
    // The table holds function pointers rather than results, because current() is asked both while
    // the template is open and after it has gone.
    const Case cases[] = {
        {"ViewDefault", false, &CurrentOf<vesko::ViewDefault>},
        {"ViewDefaultTopbar", false, &CurrentOf<vesko::ViewDefaultTopbar>},
        {"_ViewDefault", false, &CurrentOf<vesko::_ViewDefault>},
        {"ViewDefaultWithScrollList", false, &CurrentOf<vesko::ViewDefaultWithScrollList>},
        {"ViewDefaultWithScrollListTopbar", false, &CurrentOf<vesko::ViewDefaultWithScrollListTopbar>},
        {"PopupDefault", true, &CurrentOf<vesko::PopupDefault>},
        {"PopupDefaultWithScrollList", true, &CurrentOf<vesko::PopupDefaultWithScrollList>},
    };
    for (const Case& c : cases) {
        TemplateScreenWorld w;
        FillCache(1);
        vesko::HView* view = w.Open(c.name, c.popup);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_NE(c.current(), nullptr) << c.name;
        // Not just some instance: it must be the script on the very object that was opened.
        EXPECT_EQ(c.current(), view->GetComponent<vesko::HDicObject>()) << c.name;
        // The other six kinds must have no current script while this one is open. This also shows
        // that the worlds of earlier rounds left nothing behind.
        for (const Case& other : cases) {
            if (&other == &c) continue;
            EXPECT_EQ(other.current(), nullptr) << c.name << " is no " << other.name;
        }
        if (c.popup)
            w.nav->PopPopup(static_cast<vesko::HPopup*>(view), true);
        else
            w.nav->PopView(view, true);
        // Destruction needs frames to run through, so current() is checked only after these
        // passes.
        w.Settle();
        EXPECT_EQ(c.current(), nullptr) << c.name << ": withdrawn once destroyed";
    }
}

// Three of the four rows expect 0, which is also the value without a bag; only the row with page 3
// proves that the key is really read.
TEST(TemplateScreensTest, ThePagedScreenReadsPageIndexWhenTheBagHoldsIt) {
    struct Case {
        const char* what;
        HParams bag;
        int expected;
    };
    const Case cases[] = {
        {"no bag", HParams(), 0},
        {"another key", HParams().SetInt("Page", 4), 0},
        {"page 3", HParams().SetInt("PageIndex", 3), 3},
        {"page 0", HParams().SetInt("PageIndex", 0), 0},
    };
    for (const Case& c : cases) {
        TemplateScreenWorld w;
        vesko::HView* view = w.Open("_ViewDefault", false, c.bag);
        // The bag is read by the end of the first frame, which Open has already run, so no further
        // stepping is needed.
        auto* script = view->GetComponent<vesko::_ViewDefault>();
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->m_nPageIndex, c.expected) << c.what;
        EXPECT_EQ(vesko::_ViewDefault::current(), script);
        EXPECT_NE(script->Buttons["BtnBack"], nullptr) << "buttons are indexed";
    }
}

// Closing a popup must not reach the screen below: Main stays on top and the application is not
// finished, although the back key on a last screen can finish it.
TEST(TemplateScreensTest, PlainPopupsCloseOnTheCloseButtonAndTheBackKeyAndLeaveTheScreen) {
    for (const char* name : {"PopupDefault", "PopupDefaultWithScrollList"}) {
        for (const char* how : {"button", "key"}) {
            TemplateScreenWorld w;
            FillCache(1);
            const Ref<vesko::HView> popup(w.Open(name, true, HParams().SetString("Title", "T")));
            ASSERT_TRUE(popup) << name;
            w.Settle();
            ASSERT_EQ(w.nav->GetPopupCount(), 1) << name;
            if (std::string(how) == "key")
                w.ui.Key(KeyCode::Escape);
            else
                w.Press(popup.Get(), "Canvas/Body/Panel/BtnClose");
            w.Settle();
            EXPECT_EQ(w.nav->GetPopupCount(), 0) << name << " " << how;
            EXPECT_TRUE(Gone(popup)) << name << " " << how;
            EXPECT_EQ(w.TopViewName(), "Main") << name << " " << how;
            EXPECT_EQ(w.fake().finishApps, 0) << name << " " << how;
        }
    }
    // A world of its own for what the script holds while the popup is open, since each round above
    // ends with the popup destroyed.
    TemplateScreenWorld w;
    w.Open("PopupDefault", true, HParams().SetString("Title", "T"));
    auto* script = vesko::PopupDefault::current();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Params.GetString("Title"), "T");
    EXPECT_NE(script->Texts["TextTitle"], nullptr) << "every named child is indexed";
}

TEST(TemplateScreensTest, ACachedListShowsItsRowsWithoutARequestOrTheLoadingPopup) {
    for (const ListPattern& p : kListPatterns) {
        TemplateScreenWorld w;
        FillCache(3);
        vesko::HView* view = w.Open(p.name, p.popup);
        // Checked after the first frame already, before the ten that follow, so that a loading
        // popup shown only briefly would be noticed.
        EXPECT_FALSE(w.LoadingShown()) << p.name;
        w.StepFrames(10);
        vesko::HScrollRect* list = ListOf(view);
        ASSERT_NE(list, nullptr) << p.name;
        EXPECT_EQ(list->ItemList().size(), 3u) << p.name;
        EXPECT_EQ(w.server.RequestCount(), 0u) << p.name;
        EXPECT_EQ(vesko::PopupLoading::current(), nullptr) << p.name << ": never made";
    }
}

// Follows the whole path for each pattern: request sent, loading popup up, reply released, popup
// down, cache filled, rows made. The state message then depends on the number of entries.
TEST(TemplateScreensTest, AnEmptyCacheIsFilledFromTheServerBehindTheLoadingPopup) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> keys;
        std::vector<std::string> titles;
    };
    // In the last row the first item has an unclosed Title and is dropped without spoiling the
    // reply. The second is kept under "4", and its missing Title reads as "".
    const Case cases[] = {
        {"two entries, keyed by DataNo in reply order",
         "<response><rc>1</rc><listItem><DataNo>9</DataNo><Title>Nine</Title></listItem>"
         "<listItem><DataNo>7</DataNo><Title>Seven</Title></listItem></response>",
         {"9", "7"},
         {"Nine", "Seven"}},
        {"rc 1 without listItem: empty", "<response><rc>1</rc></response>", {}, {}},
        {"an item that is no XML is left out",
         "<rc>1</rc><listItem><DataNo>3</DataNo><Title>x</listItem><listItem><DataNo>4</DataNo></listItem>",
         {"4"},
         {""}},
    };
    for (const ListPattern& p : kListPatterns) {
        for (const Case& c : cases) {
            TemplateScreenWorld w;
            ScriptedReply reply{200, c.body};
            // Without the hold the reply could arrive before the loading popup is checked.
            reply.hold = true;
            w.server.Reply("/api", reply);
            vesko::HView* view = w.Open(p.name, p.popup);
            EXPECT_TRUE(w.LoadingShown()) << p.name << ", " << c.what;
            // Waits until the request has reached the server, so that the release finds a reply to
            // let go.
            ASSERT_TRUE(w.de.StepUntil([&] { return w.server.HeldCount() == 1; })) << p.name;
            w.server.Release();
            ASSERT_TRUE(w.de.StepUntil([&] { return !w.LoadingShown(); })) << p.name << ", " << c.what;
            // The loading popup goes first; these frames give the list time to make its rows.
            w.StepFrames(10);

            const auto requests = w.server.Requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].method, "POST");
            EXPECT_EQ(requests[0].Decrypted("abc"), "1234") << "the fixed form, encrypted";
            // The reply order is kept: 9 comes before 7, so the keys are not sorted.
            EXPECT_EQ(Keys(Cache()), c.keys) << p.name << ", " << c.what;
            for (size_t i = 0; i < c.titles.size(); ++i)
                EXPECT_EQ(Cache()[c.keys[i]]["Title"].Value(), c.titles[i]) << p.name << ", " << c.what;
            EXPECT_EQ(ListOf(view)->ItemList().size(), c.keys.size()) << p.name << ", " << c.what;
            EXPECT_EQ(w.AlertMessage(), "") << p.name << ", " << c.what;
            EXPECT_EQ(ListStateMessage::StateOf(&ListOf(view)->object()),
                      c.keys.empty() ? ListStateMessage::State::Empty : ListStateMessage::State::Hidden)
                << p.name << ", " << c.what << ": an empty list says so";
        }
    }
}

// Here the server does answer, but with an rc other than 1 or with none. Codes -100 and -99 have
// texts of their own; rc 0 and a missing rc share the general one.
TEST(TemplateScreensTest, AFailedListRequestHidesTheLoadingPopupAndShowsItsAlert) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        const char* key;
    };
    // The rc 0 reply carries an item on purpose: it must reach neither the cache nor the list.
    const Case cases[] = {
        {"rc -100", {200, "<response><rc>-100</rc></response>"}, "COMMON_ERROR_ALERT_100"},
        {"rc -99", {200, "<response><rc>-99</rc></response>"}, "COMMON_ERROR_ALERT_99"},
        {"rc 0",
         {200, "<response><rc>0</rc><listItem><DataNo>1</DataNo></listItem></response>"},
         "COMMON_ERROR_ALERT_ERROR"},
        {"no rc", {200, "<response></response>"}, "COMMON_ERROR_ALERT_ERROR"},
    };
    for (const ListPattern& p : kListPatterns) {
        for (const Case& c : cases) {
            TemplateScreenWorld w;
            w.server.Reply("/api", c.reply);
            vesko::HView* view = w.Open(p.name, p.popup);
            // For the popup pattern the list popup itself is on top at first. AlertMessage answers
            // "" for it, as it is no PopupAlert, so the wait ends only with the real alert.
            ASSERT_TRUE(w.de.StepUntil([&] { return !w.AlertMessage().empty(); }))
                << p.name << ", " << c.what;
            const std::string text = vesko::Language::GetString(c.key);
            // Makes a key without a text fail under its own name instead of as a mismatch of
            // messages.
            ASSERT_FALSE(text.empty()) << c.key;
            EXPECT_EQ(w.AlertMessage(), text) << p.name << ", " << c.what;
            EXPECT_EQ(w.nav->GetCurPopup()->Params.GetString("PosBtnText"),
                      vesko::Language::GetString("BTN_OK"));
            EXPECT_FALSE(w.LoadingShown()) << p.name << ", " << c.what << ": not left behind the alert";
            EXPECT_EQ(Cache().Count(), 0) << p.name << ", " << c.what;
            EXPECT_EQ(ListOf(view)->ItemList().size(), 0u) << p.name << ", " << c.what;
        }
    }
}

// Without an answer the list says it is not connected, as every list does, and no alert comes.
TEST(TemplateScreensTest, AListRequestWithoutAnAnswerSaysSoOverTheList) {
    // A status of 500 and a 200 with an empty body count alike as no answer, unlike a reply with a
    // bad rc, which brings the alert.
    const std::pair<const char*, ScriptedReply> cases[] = {{"server error", {500, "down"}},
                                                           {"empty reply", {200, ""}}};
    for (const ListPattern& p : kListPatterns) {
        for (const auto& [what, reply] : cases) {
            TemplateScreenWorld w;
            w.server.Reply("/api", reply);
            vesko::HView* view = w.Open(p.name, p.popup);
            const vesko::engine::Object* list = &ListOf(view)->object();
            ASSERT_TRUE(w.de.StepUntil([&] {
                return ListStateMessage::StateOf(list) == ListStateMessage::State::Offline;
            })) << p.name
                << ", " << what;
            EXPECT_EQ(w.AlertMessage(), "") << p.name << ", " << what;
            EXPECT_FALSE(w.LoadingShown()) << p.name << ", " << what;
            EXPECT_EQ(ListOf(view)->ItemList().size(), 0u) << p.name << ", " << what;
        }
    }
}

// The request outlives the screen that sent it. A good reply must still fill the shared cache, and
// a bad one must not raise an alert over a screen that did not ask.
TEST(TemplateScreensTest, AReplyAfterTheScreenHasGoneFillsTheCacheAndShowsNothing) {
    struct Case {
        const char* what;
        const char* body;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"an error: no alert for a screen that is gone", "<rc>-99</rc>", {}},
        {"a list: the cache is the application's, not the screen's",
         "<rc>1</rc><listItem><DataNo>5</DataNo></listItem>",
         {"5"}},
    };
    // Turns on the trace line the test waits for below. The flag is static and would carry over
    // into later tests, so it is set back at the end.
    vesko::HApiManager::DEBUG_MODE = true;
    for (const Case& c : cases) {
        TemplateScreenWorld w;
        LogCapture log;
        ScriptedReply reply{200, c.body};
        reply.hold = true;
        w.server.Reply("/api", reply);
        vesko::HView* view = w.Open("ViewDefaultWithScrollList", false);
        ASSERT_TRUE(w.de.StepUntil([&] { return w.server.HeldCount() == 1; }));
        // The loading popup is taken down first, so that a popup counted at the end can only come
        // from the reply.
        w.nav->HidePopupLoading();
        w.nav->PopView(view, true);
        // The screen must be gone before the release, or the reply would still find it.
        w.Settle();
        w.server.Release();
        // The call base's trace line comes in the frame that hands the reply on.
        ASSERT_TRUE(w.de.StepUntil([&] { return log.Contains("Response =>"); })) << c.what;
        // Leaves an unwanted alert time to appear before the popups are counted.
        w.StepFrames(2);
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << c.what;
        EXPECT_EQ(Keys(Cache()), c.keys) << c.what;
    }
    vesko::HApiManager::DEBUG_MODE = false;
}
