#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Log.h"

using namespace vesko;
using Node = HKeyValueDataNode;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

namespace {

std::vector<std::string> Keys(HKeyValueData& a_tree) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_tree.Count(); ++i) keys.push_back(a_tree[i]->Key());
    return keys;
}

}  // namespace

TEST(HKeyValueDataXmlTest, RepeatedElementsTurnTheParentIntoAnArray) {
    HKeyValueData tree = HKeyValueData::FromXmlString("<a>1</a><b>2</b><b>3</b>");
    EXPECT_EQ(Keys(tree), (std::vector<std::string>{"a", "0", "2"}));
    EXPECT_EQ(tree.ToKeyValueDataNode()->Type(), HKeyValueNodeType::Array);
    EXPECT_EQ(tree.ToKeyValueDataNode()->KeyArray(), "b");
    EXPECT_EQ(tree.ToJsonString(), R"(["1","2","3"])");

    HKeyValueData list = HKeyValueData::FromXmlString(
        "<root><item><n>1</n></item><item><n>2</n></item><item><n>3</n><n>4</n></item></root>");
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(list.ToJsonString(), R"([{"n":"1"},{"n":"2"},["3","4"]])");
    EXPECT_EQ(list["1"].Key(), "1") << "an array item keeps its position key";
    EXPECT_EQ(list["2"].Value(), "34") << "inner text of the descendants";
}

TEST(HKeyValueDataXmlTest, ElementsBecomeChildrenWithTheirInnerTexts) {
    struct Case {
        const char* name;
        const char* xml;
        const char* json;
    };
    const Case cases[] = {
        {"nested elements", "<user><name>Kim</name><age>3</age></user>",
         R"({"user":{"name":"Kim","age":"3"}})"},
        {"attributes leave no trace", "<user id=\"7\"><name lang=\"ko\">Kim</name></user>",
         R"({"user":{"name":"Kim"}})"},
        {"entities are decoded", "<a>&lt;x&gt; &amp; &#xD55C;</a>", "{\"a\":\"<x> & \xED\x95\x9C\"}"},
        {"prefixes are dropped", "<x:a xmlns:x=\"urn:x\">1</x:a>", R"({"a":"1"})"},
        {"an empty element is an empty text", "<a/><b></b>", R"({"a":"","b":""})"},
        {"comments, CDATA and instructions leave empty children",
         "<a><!-- note --><![CDATA[<raw>]]><?pi data?></a>",
         R"({"a":{"#comment":"","#cdata-section":"","pi":""}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HKeyValueData::FromXmlString(c.xml).ToJsonString(), c.json) << c.name;

    HKeyValueData mixed = HKeyValueData::FromXmlString("<a>x<b>y</b>z<![CDATA[!]]></a>");
    EXPECT_EQ(mixed["a"].Value(), "xyz!") << "all text inside, CDATA included";
    EXPECT_EQ(mixed["a"]["b"].Value(), "y");
}

TEST(HKeyValueDataXmlTest, AFragmentReadsLikeTheWrappedFragment) {
    const std::string fragment = "<v>1</v><w><x>2</x></w>";
    EXPECT_EQ(HKeyValueData::FromXmlString(fragment).ToJsonString(),
              HKeyValueData::FromXmlString("<root>" + fragment + "</root>").ToJsonString());
    HKeyValueData tree =
        HKeyValueData::FromXmlString("<?xml version=\"1.0\"?><!-- c --><root><v>1</v></root>");
    EXPECT_EQ(tree.ToJsonString(), R"({"v":"1"})") << "a document with its own root element";
    EXPECT_EQ(tree.ToKeyValueDataNode()->Key(), "");
    EXPECT_EQ(tree.ToKeyValueDataNode()->Value(), "") << "the root element leaves key and text alone";
}

TEST(HKeyValueDataXmlTest, ReadingReplacesTheContentButKeepsTheRootType) {
    HKeyValueData tree = HKeyValueData::FromJsonString(R"(["old",{"x":1}])");
    ASSERT_TRUE(tree.SetXmlString("<a>1</a>"));
    EXPECT_EQ(tree.ToKeyValueDataNode()->Type(), HKeyValueNodeType::Array);
    EXPECT_EQ(Keys(tree), (std::vector<std::string>{"a"}));
}

TEST(HKeyValueDataXmlTest, MalformedXmlLeavesTheTreeUntouched) {
    const std::string cases[] = {
        "<a>1</b>",
        "<a>",
        "<a><b></a></b>",
        "<root><a>1</a>",
        "<a x=1>",
        std::string(100000, '<'),
        [] {
            std::string deep;
            for (int i = 0; i < 100000; ++i) deep += "<e>";
            for (int i = 0; i < 100000; ++i) deep += "</e>";
            return deep;
        }(),
    };
    for (const auto& xml : cases) {
        LogCapture log;
        HKeyValueData tree;
        tree["keep"]["x"].SetValue("1");
        EXPECT_FALSE(tree.SetXmlString(xml)) << xml.substr(0, 40);
        EXPECT_EQ(tree.ToJsonString(), R"({"keep":{"x":"1"}})") << xml.substr(0, 40);
        EXPECT_EQ(log.Count(LogLevel::Error, "XML reader error"), 1) << xml.substr(0, 40);
        EXPECT_EQ(HKeyValueData::FromXmlString(xml).Count(), 0) << xml.substr(0, 40);
    }
    std::string deepest;
    for (int i = 0; i < 255; ++i) deepest += "<e>";
    for (int i = 0; i < 255; ++i) deepest += "</e>";
    EXPECT_TRUE(HKeyValueData().SetXmlString(deepest)) << "255 elements inside the root still read";
}

TEST(HKeyValueDataXmlTest, SetXmlNodeReadsOneNode) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<row><id>7</id><id>8</id></row>"));
    const Node::Ptr node = Node::Create("row");
    ASSERT_TRUE(node->SetXmlNode(document.document_element()));
    EXPECT_EQ(node->Key(), "row");
    EXPECT_EQ(node->Value(), "78");
    EXPECT_EQ(node->ToJsonString(), R"(["7","8"])");
    EXPECT_TRUE(node->SetXmlNode(pugi::xml_node())) << "no node changes nothing";
    EXPECT_EQ(node->Count(), 2);
}
