// The clinic model: its fixed units, app values, data sets and sign-out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/PackagedText.h"
#include "tests/app/clinic/ClinicFixture.h"

using namespace vesko;

namespace {

// Drives the clinic model against the loopback server and checks both what it holds and what it
// leaves in the stored settings. Tests put stored text in place before they touch the model,
// because the fixture has just reset it and the first access reads what is stored. The data set
// test packages a configuration of its own, lets Config read it and then starts the load. The
// loader and Config are shared by the whole process, so the destructor replaces them before
// another test runs.
class AppDataHModelTest : public vesko::test::ClinicFixture {
protected:
    ~AppDataHModelTest() override {
        // The loader is replaced before Config reads again; in the other order Config would load
        // the test's own text once more.
        PackagedText::SetLoader({});
        Config::Init();
    }
    // Packages a configuration whose "LOAD_JSON_DATA" is the given JSON object.
    void PackageDataSets(const std::string& a_strNode) {
        // The node is pasted in as raw text, so it must be a complete JSON object. The two closing
        // braces end COMMON and the root.
        const std::string config = R"({"COMMON":{"APP_VER":"0.1.0","LOAD_JSON_DATA":)" + a_strNode + "}}";
        // The loader outlives this call, so it holds its own copy of the text. Other paths still
        // go to the engine's resources.
        PackagedText::SetLoader([config](std::string_view a_strPath) -> std::optional<std::string> {
            if (a_strPath == "String/config") return config;
            return engine::Engine::current()->resources().LoadText(a_strPath);
        });
        Config::Init();
    }
};

TEST_F(AppDataHModelTest, AClinicAlwaysReadsCelsiusAndKilograms) {
    // RingEnable is stored as 0 while its default is on, so reading it as off shows that the
    // stored text was used and that only the units were overruled.
    DataManager::SetString(OptionData::STORE_KEY,
                           R"({"Init":"1","UnitTemp":"1","UnitWeight":"1","RingEnable":"0"})");
    AppDataH::OptionData& option = clinic().option;
    EXPECT_EQ(option.UnitTemp(), 0) << "a stored unit";
    EXPECT_EQ(option.UnitWeight(), 0);
    EXPECT_FALSE(option.RingEnable()) << "the other options are read as stored";
    option.SetUnitTemp(1);
    option.SetUnitWeight(1);
    EXPECT_EQ(option.UnitTemp(), 0) << "a written unit";
    EXPECT_EQ(option.UnitWeight(), 0);
    option.SaveData();
    EXPECT_NE(DataManager::GetString(OptionData::STORE_KEY).find(R"("UnitTemp":"0")"), std::string::npos);
    const std::string labels = Language::GetString("_list_unit_temp");
    ASSERT_NE(labels.find(','), std::string::npos);
    // Unit 0 is the first entry of the comma-separated labels, hence the text before the first
    // comma.
    EXPECT_EQ(option.UnitTempStr(), labels.substr(0, labels.find(',')));
}

TEST_F(AppDataHModelTest, TheFirstStartWritesTheDefaultOptions) {
    AppDataH::OptionData& option = clinic().option;
    EXPECT_TRUE(option.RingEnable());
    EXPECT_TRUE(option.VibrateEnable());
    EXPECT_FLOAT_EQ(option.AlarmVolume(), 0.7f);
    EXPECT_EQ(option.AlarmCount(), 2);
    // Nothing was stored by this test, so the text found here was written by the model itself.
    EXPECT_NE(DataManager::GetString(OptionData::STORE_KEY).find(R"("Init")"), std::string::npos);
}

TEST_F(AppDataHModelTest, AppValuesWithoutTheElementEmptyTheTreeAndKeepTheNumbers) {
    AppDataH::AppValue& values = clinic().appValue;
    values.FromDataString(
        "<AppValues><APP_LATEST_VER>2.0.0</APP_LATEST_VER><SYNC_MINUTES>5</SYNC_MINUTES></AppValues>");
    ASSERT_EQ(values.AppLatestVer, "2.0.0");
    ASSERT_FLOAT_EQ(values.SyncMinutes, 5);
    // This text has no AppValues element. The string member goes back to empty while the number
    // keeps the 5 of the first call, so a number alone does not show that app values are present.
    values.FromDataString(R"({"result":"1"})");
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.AppLatestVer, "");
    EXPECT_FLOAT_EQ(values.SyncMinutes, 5);
}

TEST_F(AppDataHModelTest, EachDataSetStopsAtItsFirstSourceThatLoads) {
    server.loopback().Reply("/web.json", {200, R"({"from":"web"})"});
    // The path carries the real prefix while the app value below holds [cc], so the request
    // arrives only if the placeholder is also replaced in an address taken from an app value.
    server.loopback().Reply("/second_" + Language::LANGUAGE_PREFIX() + ".json",
                            {200, R"({"from":"second"})"});
    const std::string web = server.loopback().Url("/web.json");
    // COVID19 has a resource that loads, followed by a web source that must stay untouched. B goes
    // from an empty app value to a filled one. C has a single source that does not exist and must
    // end without an entry.
    PackageDataSets(R"({"COVID19":["Res:Data/covid19_[cc]",")" + web + R"("],)" +
                    R"("B":["AppValue:EMPTY_URL","AppValue:B_URL"],"C":["Res:Data/none_[cc]"]})");
    AppDataH& model = clinic();
    model.appValue.FromDataString("<AppValues><EMPTY_URL></EMPTY_URL><B_URL>" +
                                  server.loopback().Url("/second_[cc].json") + "</B_URL></AppValues>");
    ASSERT_TRUE(Await(model.InitJsonData()));
    EXPECT_TRUE(model.InitJsonDataEnd());
    auto packaged =
        HKeyValueData::LoadJsonStringFromResource(std::string("Data/covid19_") + Language::LANGUAGE_PREFIX());
    ASSERT_TRUE(packaged);
    EXPECT_EQ(model.Data["COVID19"].ToJsonString(), packaged->ToJsonString())
        << "[cc] is the language prefix";
    EXPECT_EQ(server.loopback().RequestCount("/web.json"), 0u) << "the web source is never tried";
    EXPECT_EQ(model.Data["B"]["from"].Value(), "second") << "an empty app value falls to the next source";
    EXPECT_FALSE(model.Data.ContainsKey("C"));
}

TEST_F(AppDataHModelTest, ASignOutClosesTheClinicAndASecondClinicSignsInInTheSameRun) {
    server.AddClinic({"H2200002", "clinic2", "pw-two", "cred-2"});
    SignIn();
    ASSERT_EQ(clinic().user.UserID, kHpid);
    // Keeps the first clinic's database alive beyond the sign-out, so that its path can be
    // compared at the end.
    const std::shared_ptr<DBFeverH> first = clinic().dbFever;
    ASSERT_TRUE(first->IsInit());
    DataManager::SetInt("LAST_LOGIN_TYPE", 2);  // what a social sign-in of the same device left

    ASSERT_TRUE(Await(clinic().user.LogoutAsync()));
    // The default of -1 tells a stored 0 from a key that is no longer there.
    EXPECT_EQ(DataManager::GetInt("LAST_LOGIN_TYPE", -1), 0) << "the shared sign-out stores 0 too";
    EXPECT_EQ(clinic().user.UserID, "");
    EXPECT_EQ(clinic().user.SessionKey, "");
    EXPECT_EQ(clinic().user.Count(), 0);
    EXPECT_FALSE(clinic().dbFever->IsInit()) << "the model holds an unopened database";
    for (const char* key : {"LAST_LOGIN_ID", "LAST_LOGIN_PW", "LATEST_RESPONSE_LOGIN"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(DataManager::GetDecryptedString(key), "");
    }

    SignIn("clinic2", "pw-two");
    EXPECT_EQ(clinic().user.UserID, "H2200002");
    ASSERT_TRUE(clinic().dbFever->IsInit());
    // The open path equals the one built from the second clinic's id, so the database belongs to
    // the clinic now signed in.
    EXPECT_EQ(clinic().dbFever->GetDBPath(), clinic().dbFever->GetDBPath("H2200002"));
    EXPECT_NE(clinic().dbFever->GetDBPath(), first->GetDBPath());
}

}  // namespace
