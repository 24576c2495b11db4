/*
 * Delivers push messages through the push service and checks whether each ends in the message
 * view, in the browser or nowhere. A message is handled over several frames and is held until
 * CouldPushMessageView is true and a navigation exists, so the tests step frames after each
 * delivery. Browser openings are real processes running a small script that appends its argument
 * to a file, which the tests read back. The wrapper's state is static and is reset before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/device/push/FirebaseManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/screens/ViewPushMessage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/PackagedNavWorld.h"

namespace vesko::test {
namespace {

namespace fs = std::filesystem;
using phone::PushMessage;

// Received messages on the packaged navigation, with an opener that writes each address it gets to a file.
class FirebaseManagerMessageTest : public ::testing::Test {
protected:
    FirebaseManagerMessageTest() {
        FirebaseManager::ResetForTests();
        // The script appends one line per call, so several openings collect in the same file. It
        // needs the execute permission set below before it can be run as a command.
        const fs::path script =
            m_dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_opened.string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        engine::SetOpenerCommand(script.string());
        manager = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        world.StepFrames(2);
    }
    ~FirebaseManagerMessageTest() override {
        engine::SetOpenerCommand("");
        // The manager goes before the statics are reset, so that a living manager does not work on
        // cleared state.
        engine::Object::Destroy(&manager->object());
        world.StepFrame();
        FirebaseManager::ResetForTests();
    }

    phone::PushService& service() { return phone::PushService::Of(world.de.te().engine()); }
    ViewPushMessage* MessageView() {
        // Reports only the current view, and null when there is no navigation, which one test
        // brings about on purpose.
        HView* view = world.nav ? world.nav->GetCurView() : nullptr;
        return view ? view->object().GetComponent<ViewPushMessage>() : nullptr;
    }
    // The addresses the opener got, once a marker address opened after them and at least a_nExpected others
    // have arrived. Each opening is a process of its own, so they may land in any order.
    std::vector<std::string> OpenedBefore(const std::string& a_strLast, size_t a_nExpected) {
        // The marker gives the wait something to end on, even when a case expects no address at
        // all.
        engine::OpenURL(a_strLast);
        std::vector<std::string> lines;
        auto read = [&] {
            lines.clear();
            std::string text = fs::exists(m_opened) ? TempDir::Read(m_opened) : std::string();
            // Takes only lines that end in a newline, so an address still being written is left
            // for the next read.
            for (size_t start = 0, nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
                lines.push_back(text.substr(start, nl - start));
        };
        WaitForThreads([&] {
            read();
            // The marker is itself one of the lines, so the count must exceed a_nExpected: with
            // one expected address, two lines are needed.
            return std::find(lines.begin(), lines.end(), a_strLast) != lines.end() &&
                   lines.size() > a_nExpected;
        });
        std::erase(lines, a_strLast);
        return lines;
    }

    // Declared before m_opened, whose path is built from it.
    TempDir m_dir;
    fs::path m_opened = m_dir / "opened.txt";
    ui::PackagedNavWorld world;
    FirebaseManager* manager = nullptr;
};

TEST_F(FirebaseManagerMessageTest, ALinkOpensTheMessageViewOrTheBrowser) {
    struct Case {
        const char* name;
        PushMessage message;
        const char* viewText;  // none: no message view
        std::vector<std::string> opened;
    };
    const std::string url = "https://vesko.example/notice/7";
    // A link opens in the app only with browser "N"; with "Y" or no such member it goes to the
    // browser. The view text is title, newline and body, or the body alone without a title, and
    // the notification's "T" wins over the title "data" among the data members. Rows with neither
    // a view nor an address are links that get dropped, whatever the browser member says.
    const Case cases[] = {
        {"a link of 4 characters", {{{"url", "http"}, {"browser", "N"}}, "T", "B"}, nullptr, {}},
        {"in the app, title and body", {{{"url", url}, {"browser", "N"}}, "T", "B"}, "T\nB", {}},
        {"in the app, no title", {{{"url", url}, {"browser", "N"}}, std::nullopt, "B"}, "B", {}},
        {"the notification part wins",
         {{{"url", url}, {"browser", "N"}, {"title", "data"}}, "T", "B"},
         "T\nB",
         {}},
        {"browser Y", {{{"url", url}, {"browser", "Y"}}, "T", "B"}, nullptr, {url}},
        {"no browser member", {{{"url", url}}, std::nullopt, std::nullopt}, nullptr, {url}},
        {"a script link", {{{"url", "javascript:alert(1)"}, {"browser", "N"}}, "T", "B"}, nullptr, {}},
        {"a phone link", {{{"url", "tel:0212345678"}}, std::nullopt, std::nullopt}, nullptr, {}},
    };
    FirebaseManager::CouldPushMessageView = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // Closes the view left by the row before, so that MessageView() can only find one opened
        // by this row.
        if (MessageView()) world.nav->PopView();
        world.StepFrames(3);
        service().Deliver(c.message);
        world.StepFrames(4);
        ViewPushMessage* view = MessageView();
        if (c.viewText) {
            ASSERT_TRUE(view);
            EXPECT_EQ(view->m_strMessage, c.viewText);
            EXPECT_EQ(view->m_strLoadUrl, url);
            EXPECT_EQ(view->m_strTitle, Language::GetString("PUSH_VIEW_TITLE"));
            EXPECT_FALSE(view->m_strTitle.empty());
        } else {
            EXPECT_FALSE(view);
        }
        EXPECT_EQ(OpenedBefore("https://vesko.example/end", c.opened.size()), c.opened);
        // The next row must start from an empty record, or it would find this row's marker and
        // stop waiting too early.
        fs::remove(m_opened);
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.message.find("javascript"), std::string::npos) << "the dropped link is not logged";
    }
}

TEST_F(FirebaseManagerMessageTest, AMessageWaitsUntilTheMainScreenAllowsIt) {
    service().Deliver({{{"url", "https://vesko.example/a"}, {"browser", "N"}}, "T", "B"});
    world.StepFrames(10);
    // Ten frames pass without a view, yet the message is kept and appears soon after the flag is
    // set, with no second delivery.
    EXPECT_FALSE(MessageView()) << "before CouldPushMessageView";
    FirebaseManager::CouldPushMessageView = true;
    world.StepFrames(4);
    ASSERT_TRUE(MessageView());
    EXPECT_EQ(MessageView()->m_strMessage, "T\nB");
}

TEST_F(FirebaseManagerMessageTest, AMessageWaitsForTheViewStack) {
    FirebaseManager::CouldPushMessageView = true;
    // The flag is already true here, so the missing navigation is the only thing that holds the
    // message back.
    engine::Object::Destroy(&world.nav->object());
    world.nav = nullptr;
    world.StepFrames(2);
    manager->OnMessageReceived(nullptr);  // no message: nothing
    service().Deliver({{{"url", "https://vesko.example/a"}, {"browser", "N"}}, std::nullopt, "B"});
    world.StepFrames(10);
    // A new navigation takes the place of the destroyed one, and the waiting message must find it
    // without being delivered again.
    world.nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
    ASSERT_TRUE(world.nav);
    world.StepFrames(4);
    ASSERT_TRUE(MessageView());
    EXPECT_EQ(MessageView()->m_strMessage, "B");
}

}  // namespace
}  // namespace vesko::test
