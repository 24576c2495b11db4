/*
 * Checks how the application model comes into being and how it fills its JSON data sets. The
 * configuration lists sources for each set, and InitJsonData tries them in order until one yields
 * a document: an address held in an app value, a packaged resource or a web address. The tests
 * swap the packaged configuration or the server's replies first, then start the load and step
 * engine frames until it completes. Other tests follow state shared with the model, namely the
 * record context and the server cache.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/controller/UiHooksImpl.h"
#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiaryRecordContext.h"
#include "app/core/model/AppData.h"
#include "framework/core/text/PackagedText.h"
#include "tests/app/core/model/AppDataFixture.h"

using namespace vesko;

namespace {

// Adds control over the packaged configuration to the model fixture.
class AppDataTest : public test::AppDataFixture {
protected:
    // The loader has to be put back before Config reads again, otherwise Config would keep a
    // test's data sets. The base destructor resets neither of the two.
    ~AppDataTest() override {
        PackagedText::SetLoader({});
        Config::Init();
    }
    // Packages a configuration whose "LOAD_JSON_DATA" is the given JSON object; every other resource comes
    // from the packaged resources.
    void PackageDataSets(const std::string& a_strNode) {
        // The two closing braces end COMMON and the root, so the argument must be one complete
        // JSON object.
        const std::string config = R"({"COMMON":{"APP_VER":"0.1.0","LOAD_JSON_DATA":)" + a_strNode + "}}";
        // The loader outlives this call, so it holds its own copy of the text.
        PackagedText::SetLoader([config](std::string_view a_strPath) -> std::optional<std::string> {
            if (a_strPath == "String/config") return config;
            return engine::Engine::current()->resources().LoadText(a_strPath);
        });
        // Config must read again after the loader is in place, or the new data sets would go
        // unnoticed.
        Config::Init();
    }
    // A missing resource gives an empty text, so callers check for that before they compare.
    static std::string PackagedJson(const std::string& a_strPath) {
        auto data = HKeyValueData::LoadJsonStringFromResource(a_strPath);
        return data ? data->ToJsonString() : "";
    }
};

}  // namespace

TEST_F(AppDataTest, TheModelIsBuiltOnceInItsOrder) {
    AppData& model = AppData::current();
    EXPECT_EQ(&AppData::current(), &model);
    EXPECT_EQ(DataManager::GetString(OptionData::STORE_KEY).empty(), false) << "the options load at creation";
    ASSERT_TRUE(model.dbFever);
    // The diary object exists as soon as the model does, but no database is open until it is
    // initialised.
    EXPECT_FALSE(model.dbFever->IsInit());
    EXPECT_EQ(model.user.UserNo, 0);
    EXPECT_FLOAT_EQ(model.appValue.BannerTimer, 10);
    EXPECT_EQ(model.Data["MAIN"].Count(), 0) << "a set that is not loaded reads as an empty tree";
    EXPECT_FALSE(model.InitJsonDataEnd());
}

TEST_F(AppDataTest, NewDiaryRecordsFollowTheTestMode) {
    AppData& model = AppData::current();
    // The context is fetched once, before the switch, so the second check shows that it looks up
    // the option at each call.
    const std::shared_ptr<DiaryRecordContext> context = DiaryRecordContext::Get();
    EXPECT_FALSE(context->IsTestMode());
    model.option.SetIsTestMode(true);
    EXPECT_TRUE(context->IsTestMode());
    EXPECT_EQ(context->SelBabyID(), 0) << "no selected child before the caches";
    EXPECT_EQ(context->SelBabyWeight(), 0);

    model.dbFever->OpenDiaryFile("diary.bytes", {world.engine.te().dataFolder(),
                                                 test::TestEngine::SourceFolder() / "resources" / "assets"});
    const HKeyValueDataNode::Ptr record = model.dbFever->NewMDDataItem(1);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["is_test"].Value(), "1");
}

// The cache handed to the UI shares its rows with the model: a write through the returned value
// shows up in the model and in the next request for the same name.
TEST_F(AppDataTest, TheUiServerCacheIsTheModels) {
    UiHooksImpl ui;
    HKeyValueData cache = ui.ServerCache("hospitals");
    cache["a"].SetValue("1");
    EXPECT_EQ(AppData::current().serverCache.Item("hospitals")["a"].Value(), "1");
    EXPECT_EQ(ui.ServerCache("hospitals")["a"].Value(), "1");
    EXPECT_EQ(AppData::current().serverCache["other"].Count(), 0) << "a new name starts empty";
}

TEST_F(AppDataTest, PackagedSetsLoadInTheLanguageOfTheTables) {
    for (const auto& [type, prefix] : {std::pair{0, "ko"}, std::pair{1, "en"}}) {
        // Model and language are both reset before the device setting changes, because the second
        // round must not keep the first one's language or sets.
        AppData::ResetForTests();
        Language::ResetForTests();
        world.fake().ints["LANGUAGE_TYPE"] = type;
        AppData& model = AppData::current();
        ASSERT_TRUE(Await(model.InitJsonData()));
        EXPECT_TRUE(model.InitJsonDataEnd());
        for (const char* set : {"APPDATA", "MAIN", "VACCINE", "COVID19"}) {
            std::string name = set;
            // Lowers ASCII letters only, so COVID19 becomes covid19 and the path Data/covid19_ko.
            for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            const std::string path = "Data/" + name + "_" + prefix;
            const std::string expected = PackagedJson(path);
            EXPECT_NE(expected, "") << path << " is packaged";
            EXPECT_EQ(model.Data[set].ToJsonString(), expected) << set << " " << prefix;
        }
    }
    // If both languages held the same text, the loop above could not notice a wrong choice.
    EXPECT_NE(PackagedJson("Data/main_ko"), PackagedJson("Data/main_en"));
}

// Set A passes an empty app value and a missing resource before it reaches the server. Set B takes
// its address from the app value, where [cc] becomes ko because the fixture reports language type
// 0. Set C runs out of sources, and the load still completes.
TEST_F(AppDataTest, EachSourceFormFailsOverToTheNext) {
    world.server.Reply("/a.json", {200, R"({"from":"server a"})"});
    world.server.Reply("/b_ko.json", {200, R"({"from":"server b"})"});
    world.server.Reply("/empty.json", {200, ""});
    world.server.Reply("/broken.json", {200, "<html>"});
    const std::string node =
        "{"
        R"("A":["AppValue:A_URL","Res:Data/none_[cc]",")" +
        world.server.Url("/a.json") +
        R"("],"B":["AppValue:B_URL","Res:Data/none"],)"
        R"("C":["Res:Data/missing",")" +
        world.server.Url("/empty.json") + R"(",")" + world.server.Url("/broken.json") +
        R"(","ftp://x","")]})";
    PackageDataSets(node);
    AppData& model = AppData::current();
    model.appValue.FromDataString("<AppValues><A_URL></A_URL><B_URL>" + world.server.Url("/b_[cc].json") +
                                  "</B_URL></AppValues>");
    ASSERT_TRUE(Await(model.InitJsonData()));
    EXPECT_TRUE(model.InitJsonDataEnd());
    EXPECT_EQ(model.Data["A"]["from"].Value(), "server a") << "an empty app value falls to the next source";
    EXPECT_EQ(model.Data["B"]["from"].Value(), "server b") << "an app value holding the address";
    EXPECT_FALSE(model.Data.ContainsKey("C")) << "missing, empty and broken documents leave the set absent";
    EXPECT_EQ(world.server.RequestCount("/a.json"), 1u);
}

TEST_F(AppDataTest, ADownloadedSetIsReadFromItsCopyOnTheNextStart) {
    world.server.Reply("/set.json", {200, R"({"N":"1"})"});
    const std::string url = world.server.Url("/set.json");
    EXPECT_TRUE(Await(AppData::current().LoadJsonData("S", url)));
    // A second download would now fail, so the set can only come from the stored copy. Resetting
    // the model drops what it holds in memory.
    world.server.Reply("/set.json", {404, ""});
    AppData::ResetForTests();
    const std::optional<HKeyValueData> again = Await(AppData::current().LoadJsonData("S", url));
    ASSERT_TRUE(again);
    EXPECT_EQ(AppData::current().Data["S"]["N"].Value(), "1");
    EXPECT_EQ(world.server.RequestCount("/set.json"), 1u);
}

// The server holds the reply back, which keeps the first load in flight while the second call is
// made. Completion of the second call says nothing about the data; InitJsonDataEnd does.
TEST_F(AppDataTest, ASecondInitReturnsWhileTheFirstLoads) {
    world.server.Reply("/slow.json", {200, R"({"N":"1"})", "application/json", {}, {}, true});
    PackageDataSets(R"({"S":[")" + world.server.Url("/slow.json") + R"("]})");
    AppData& model = AppData::current();
    // The flag is shared with the callback, so it stays valid even if an assertion leaves the test
    // early.
    auto first = std::make_shared<bool>(false);
    engine::Spawn(model.InitJsonData(), [first] { *first = true; });
    ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
    EXPECT_TRUE(Await(model.InitJsonData())) << "the second call returns at once";
    EXPECT_FALSE(*first);
    EXPECT_FALSE(model.InitJsonDataEnd());
    world.server.Release();
    ASSERT_TRUE(world.StepUntil([&] { return *first; }));
    EXPECT_TRUE(model.InitJsonDataEnd());
    EXPECT_EQ(model.Data["S"]["N"].Value(), "1");
    EXPECT_EQ(world.server.RequestCount("/slow.json"), 1u);
}
