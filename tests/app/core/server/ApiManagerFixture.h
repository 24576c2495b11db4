#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HTime.h"
#include "framework/core/net/HApiManager.h"
#include "tests/app/core/model/AppDataFixture.h"
#include "tests/support/AppServer.h"

namespace vesko::test {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The client on the application's loopback servers: the model of AppDataFixture, an AppServer with its
// configuration in place, a signed-in member (number 77) whose session the file server knows, and a fixed
// local time.
class ApiManagerFixture : public AppDataFixture {
protected:
    static constexpr int kUserNo = 77;
    static constexpr const char* kUserID = "mina";
    static constexpr const char* kSessionKey = "sess-77-9f";
    static constexpr const char* kEmail = "mina@example.com";

    ApiManagerFixture() : server(world.server) {
        config.emplace(server);
        HTime::SetNow([] { return DateTime(2026, 12, 18, 9, 30, 0); });
        SignIn(kUserNo, kUserID, kSessionKey);
        server.SetSession(kUserNo, kSessionKey);
    }
    ~ApiManagerFixture() override {
        HApiManager::DEBUG_MODE = false;
        HTime::ResetNow();
    }

    // Puts the configuration with these further members in place.
    void Reconfigure(const std::map<std::string, std::string>& a_members) {
        config.reset();
        config.emplace(server, a_members);
    }
    static void SignIn(int a_nUserNo, const std::string& a_strID, const std::string& a_strSessionKey) {
        UserData& user = AppData::current().user;
        user.UserNo = a_nUserNo;
        user.UserID = a_strID;
        user.SessionKey = a_strSessionKey;
        user.Email = kEmail;
    }
    ApiManager& api() { return ApiManager::current(); }

    // pt, app_ver and api_ver of this build and configuration (language type 0 on Linux).
    static Fields Common() { return {{"pt", "10"}, {"app_ver", "0.1.0"}, {"api_ver", "1"}}; }
    static Fields WithCommon(Fields a_fields) {
        for (auto& field : Common()) a_fields.push_back(std::move(field));
        return a_fields;
    }

    // Answers of a callback-form call: how many came, the last one, and whether one came before the call
    // returned.
    struct Answers {
        int count = 0;
        std::string last;
        bool beforeReturn = false;
    };
    std::shared_ptr<Answers> Start(const std::function<void(ApiManager::StringCallback)>& a_call) {
        auto answers = std::make_shared<Answers>();
        a_call([answers](std::string a_strReply) {
            ++answers->count;
            answers->last = std::move(a_strReply);
        });
        answers->beforeReturn = answers->count > 0;
        return answers;
    }
    // Runs a callback-form call to its answer.
    std::string Run(const std::function<void(ApiManager::StringCallback)>& a_call) {
        auto answers = Start(a_call);
        EXPECT_TRUE(world.StepUntil([&] { return answers->count > 0; })) << "no answer came";
        return answers->last;
    }

    AppServer server;
    std::optional<ScopedAppServerConfig> config;
};

}  // namespace vesko::test
