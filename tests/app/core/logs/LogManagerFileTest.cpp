// The log file upload (the bug report's attachment): the log database and the diary database to the file
// server's "LOG" folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/logs/LogManager.h"
#include "app/core/model/AppData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "tests/app/core/logs/LogManagerFixture.h"
#include "tests/app/core/server/ApiManagerFixture.h"

using namespace vesko;
using engine::Log;

namespace {

// Binary mode keeps every byte as stored, so the result can be compared with uploaded content. A
// file that cannot be opened gives "".
std::string FileText(const std::filesystem::path& a_file) {
    std::ifstream in(a_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogManagerFileTest : public test::ApiManagerFixture {
protected:
    LogManagerFileTest() : files(world.engine.te().dataFolder()) {
        AppManager::ResetForTests();
        Log::SetConsoleEnabled(false);
    }
    // A failed ASSERT leaves the test before the cleanup at the end of its loop, so a keeper that
    // still exists is destroyed here, while the engine can still step a frame.
    ~LogManagerFileTest() override {
        if (LogManager* keeper = LogManager::existing()) {
            engine::Object::Destroy(&keeper->object());
            world.engine.StepFrame();
        }
        Log::SetConsoleEnabled(true);
    }
    void OpenDiary() {
        AppData::current().dbFever->Init(
            kUserNo,
            {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    }

    test::LogFiles files;
};

TEST_F(LogManagerFileTest, TheLogAndTheDiaryGoToTheLogFolderAndWhatCannotBeReadStaysBehind) {
    // Unopened skips OpenDiary. Unreadable opens the diary and then deletes its file, so dbFever
    // has been given a path but nothing is there to read.
    enum class Diary { Open, Unopened, Unreadable };
    struct Case {
        const char* what;
        Diary diary;
        bool logReadable;
        bool sessionKnown;
        std::vector<std::string> parts;  // file names sent; empty: no request
        bool answered;                   // the server stored them and named their addresses
    };
    const Case cases[] = {
        // First: a diary opened once keeps its path.
        {"no diary open", Diary::Unopened, true, true, {"Log.db"}, true},
        {"both files", Diary::Open, true, true, {"Log.db", "Main.db"}, true},
        {"diary file gone", Diary::Unreadable, true, true, {"Log.db"}, true},
        {"log file gone", Diary::Open, false, true, {}, false},
        {"refused upload", Diary::Open, true, false, {"Log.db", "Main.db"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::OpenViewStack("ViewDefault");
        LogManager* keeper = LogManager::shared();
        ASSERT_NE(keeper, nullptr);
        // Work started by making the keeper gets to run before the database files are deleted or
        // uploaded below.
        world.engine.StepPasses(3);
        world.engine.DrainWorkers();
        if (c.diary != Diary::Unopened) OpenDiary();
        if (c.diary == Diary::Unreadable) std::filesystem::remove(AppData::current().dbFever->GetDBPath());
        if (!c.logReadable) std::filesystem::remove(keeper->GetDBPath());
        // With another session the request still reaches the server and is counted, but it is
        // refused, so the upload yields no addresses.
        server.SetSession(kUserNo, c.sessionKnown ? kSessionKey : "another session");
        // The server's request list spans the cases of the loop, so each case is judged by how
        // much the list grew.
        const size_t before = server.RequestsTo(test::AppServer::kFilePath).size();

        const std::vector<std::string> urls = Await(keeper->UploadLogFile());

        const auto requests = server.RequestsTo(test::AppServer::kFilePath);
        // Fatal on a mismatch, because requests.back() below would otherwise be an earlier case's
        // request, or the end of an empty list.
        ASSERT_EQ(requests.size() - before, c.parts.empty() ? 0u : 1u);
        if (!c.parts.empty()) {
            const auto& request = requests.back();
            const std::string fc = std::to_string(c.parts.size());
            // The multipart reader lists the text parts by name.
            const std::map<std::string, std::string> fields(request.fields.begin(), request.fields.end());
            // Comparing whole maps fails on a missing field and on an unexpected one, while the
            // order in which the text parts were sent does not matter. "fc" is the number of
            // files, "1" or "2" here.
            EXPECT_EQ(fields, (std::map<std::string, std::string>{{"f", "UploadFile"},
                                                                  {"uno", "77"},
                                                                  {"dn", "LOG"},
                                                                  {"fh", "77"},
                                                                  {"ssk", kSessionKey},
                                                                  {"fc", fc}}));
            std::vector<std::string> names;
            for (const auto& file : request.files) names.push_back(file.name + "=" + file.fileName);
            // Parts are numbered from 1 with the log first: two files give "file1=Log.db" and
            // "file2=Main.db". These are the names sent, not the names on disk; the keeper's own
            // file is LogManager::kDBName.
            std::vector<std::string> expected;
            for (size_t i = 0; i < c.parts.size(); ++i)
                expected.push_back("file" + std::to_string(i + 1) + "=" + c.parts[i]);
            EXPECT_EQ(names, expected);
            // Guards the index 0 below, since a failed EXPECT on the names does not stop the test.
            ASSERT_FALSE(request.files.empty());
            EXPECT_EQ(request.files[0].content, FileText(keeper->GetDBPath()));
            if (c.parts.size() > 1) {
                EXPECT_EQ(request.files[1].content, FileText(AppData::current().dbFever->GetDBPath()));
            }
        }
        // Stays empty both when no request was made and when the server refused one. For two
        // stored files it holds the address of "LOG/Log.db", then that of "LOG/Main.db".
        std::vector<std::string> expectedUrls;
        if (c.answered) {
            for (const auto& part : c.parts) expectedUrls.push_back(server.FileUrl("LOG/" + part));
        }
        EXPECT_EQ(urls, expectedUrls);

        // The order matters: the keeper goes first and a frame passes, then its file is removed,
        // so the next case makes a new keeper without the old log. Removing a file that is already
        // gone, as in the "log file gone" case, is no error.
        engine::Object::Destroy(&keeper->object());
        world.engine.StepFrame();
        AppData::current().dbFever->CloseDB();
        std::filesystem::remove(files.Path());
    }
}

}  // namespace
