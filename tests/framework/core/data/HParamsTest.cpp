#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "platform/engine/Log.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

namespace {

std::vector<std::string> Keys(const HParams& a_bag) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_bag.Count(); ++i) keys.push_back(a_bag.At(i)->Key());
    return keys;
}

enum class Keyboard { Default = 0, NumberPad = 4 };

}  // namespace

TEST(HParamsTest, ReplacingAKeyKeepsItsPositionAndRemoveAtDropsFromBothIndexes) {
    HParams bag = HParams::Create().SetInt("a", 1).SetInt("b", 2).SetInt("c", 3);
    bag.SetString("a", "new");
    EXPECT_EQ(Keys(bag), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(bag.GetString("a"), "new");
    bag.RemoveAt(0);
    EXPECT_EQ(Keys(bag), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(bag.ContainKey("a"));
    EXPECT_EQ(bag.GetInt("c"), 3) << "the key index follows the shifted positions";
    bag.SetInt("a", 9);
    EXPECT_EQ(Keys(bag), (std::vector<std::string>{"b", "c", "a"}));
    bag.RemoveAt(1);
    EXPECT_EQ(bag.GetInt("b"), 2);
    EXPECT_EQ(bag.GetInt("a"), 9);
    EXPECT_FALSE(bag.ContainKey("c"));
}

TEST(HParamsTest, RemoveAtOutsideTheBagRemovesNothing) {
    HParams bag = HParams::Create().SetInt("a", 1).SetInt("b", 2).SetInt("c", 3);
    bag.RemoveAt(5);
    bag.RemoveAt(3);
    bag.RemoveAt(-1);
    EXPECT_EQ(bag.Count(), 3);
    EXPECT_EQ(bag.At(3), nullptr);
}

TEST(HParamsTest, MissingKeysAnswerDefaultsWithoutAMessage) {
    const HParams bag;
    LogCapture log;
    EXPECT_EQ(bag.GetInt("x"), 0);
    EXPECT_EQ(bag.GetString("x"), std::optional<std::string>(""));
    EXPECT_FALSE(bag.GetBool("x"));
    EXPECT_EQ(bag.GetFloat("x"), 0.f);
    EXPECT_EQ(bag.GetDouble("x"), 0.0);
    EXPECT_FALSE(bag.GetObject("x").has_value());
    EXPECT_FALSE(bag.GetCallback("x"));
    EXPECT_FALSE(bag.GetCallback<int>("x"));
    EXPECT_EQ(bag.Get<DateTime>("x"), DateTime::MinValue());
    EXPECT_EQ(bag.Get<Keyboard>("x"), Keyboard::Default);
    EXPECT_EQ(bag.Get<std::shared_ptr<int>>("x"), nullptr);
    EXPECT_EQ(bag.TryGet<int>("x"), nullptr);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(HParamsTest, WrongTypeReadsAreLoggedErrorsThatLeaveTheBagUnchanged) {
    HParams bag = HParams::Create()
                      .SetInt("int", 5)
                      .SetString("text", "5")
                      .SetFloat("float", 1.5f)
                      .SetDouble("double", 2.5)
                      .SetBool("bool", true)
                      .Set("null", nullptr);
    struct Case {
        const char* name;
        std::function<bool()> readGivesDefault;
    };
    const Case cases[] = {
        {"GetString of an int", [&] { return bag.GetString("int") == std::optional<std::string>(""); }},
        {"GetInt of a text", [&] { return bag.GetInt("text") == 0; }},
        {"GetDouble of a float", [&] { return bag.GetDouble("float") == 0.0; }},
        {"GetFloat of a double", [&] { return bag.GetFloat("double") == 0.f; }},
        {"GetInt of a null", [&] { return bag.GetInt("null") == 0; }},
        {"GetBool of an int", [&] { return !bag.GetBool("int"); }},
        {"GetInt of a bool", [&] { return bag.GetInt("bool") == 0; }},
        {"GetCallback of an int", [&] { return !bag.GetCallback("int"); }},
        {"Get<DateTime> of a text", [&] { return bag.Get<DateTime>("text") == DateTime::MinValue(); }},
        {"Get<Keyboard> of a null", [&] { return bag.Get<Keyboard>("null") == Keyboard::Default; }},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_TRUE(c.readGivesDefault()) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, "invalid type"), 1) << c.name;
    }
    EXPECT_EQ(bag.Count(), 6);
    EXPECT_EQ(bag.GetInt("int"), 5);
    EXPECT_EQ(bag.GetString("text"), "5");
    EXPECT_EQ(bag.GetFloat("float"), 1.5f);
    EXPECT_EQ(bag.GetDouble("double"), 2.5);
    EXPECT_TRUE(bag.GetBool("bool"));
    LogCapture log;
    bag.GetString("int");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].message.find("\"int\""), std::string::npos) << "the message names the key";
}

TEST(HParamsTest, NullIsStoredForNewAndExistingKeys) {
    HParams bag = HParams::Create().SetCallback("cb", [] {});
    bag.Set("cb", nullptr).Set("fresh", nullptr);
    LogCapture log;
    for (const char* key : {"cb", "fresh"}) {
        EXPECT_TRUE(bag.ContainKey(key)) << key;
        EXPECT_TRUE(bag.IsNull(key)) << key;
        EXPECT_FALSE(bag.GetCallback(key)) << key;
        EXPECT_EQ(bag.GetString(key), std::nullopt) << "null text stays distinguishable from \"\"";
        EXPECT_FALSE(bag.GetObject(key).has_value()) << key;
        EXPECT_EQ(bag.Get<std::shared_ptr<int>>(key), nullptr) << key;
        EXPECT_EQ(bag.Get<std::string>(key), "") << key;
    }
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(bag.Count(), 2);
}

TEST(HParamsTest, CallbacksAndObjectsAreSharedNotCopied) {
    int calls = 0;
    std::string got;
    HParams bag = HParams::Create()
                      .SetCallback("done", [&calls] { ++calls; })
                      .SetCallback<std::string>("answer", [&got](std::string a_str) { got = a_str; });
    bag.GetCallback("done")();
    bag.GetCallback<std::string>("answer")("ok");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, "ok");
    LogCapture log;
    EXPECT_FALSE(bag.GetCallback("answer")) << "a callback with an argument is another type";
    EXPECT_EQ(log.Count(LogLevel::Error, "invalid type"), 1);

    HKeyValueData tree;
    bag.Set("tree", tree);
    bag.Get<HKeyValueData>("tree")["name"].SetValue("shared");
    EXPECT_EQ(tree["name"].Value(), "shared") << "a tree put in a bag is the same tree";

    auto object = std::make_shared<std::vector<int>>(3, 1);
    bag.SetObject("list", object);
    EXPECT_EQ(bag.Get<std::shared_ptr<std::vector<int>>>("list").get(), object.get());
    EXPECT_EQ(std::any_cast<std::shared_ptr<std::vector<int>>>(bag.GetObject("list")).get(), object.get());

    bag.Set("keyboard", Keyboard::NumberPad);
    EXPECT_EQ(bag.Get<Keyboard>("keyboard"), Keyboard::NumberPad);
    bag.Set("when", DateTime(2024, 5, 6));
    EXPECT_EQ(bag.Get<DateTime>("when"), DateTime(2024, 5, 6));
    ASSERT_NE(bag.TryGet<DateTime>("when"), nullptr);
    EXPECT_EQ(bag.TryGet<int>("when"), nullptr);
}

TEST(HParamsTest, TextStoredAsAnObjectIsStillText) {
    HParams bag;
    bag.SetObject("a", std::string("x")).Set("b", "y").Set("c", std::string_view("z"));
    EXPECT_EQ(bag.GetString("a"), "x");
    EXPECT_EQ(bag.GetString("b"), "y");
    EXPECT_EQ(bag.Get<std::string>("c"), "z");
    EXPECT_EQ(std::any_cast<std::string>(bag.GetObject("b")), "y");
}
