/*
 * Pins down how key-value trees are read from lenient JSON, merged, cloned and written back.
 * Scalars become texts on reading, so numbers, flags and null lose their type but long ids keep
 * their digits. Reading merges into an existing tree, and a text with an error must leave that
 * tree as it was. The writer has its own rules for empty containers and for nodes with both text
 * and children, so several tests compare whole written strings.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/JsonValue.h"
#include "framework/core/data/KeyValueJsonWriter.h"
#include "framework/core/text/PackagedText.h"
#include "platform/engine/Log.h"

using namespace vesko;
using Node = HKeyValueDataNode;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

// Compares through the writer, so a case fails if either the values or the order of the members
// differ.
TEST(HKeyValueDataJsonTest, LenientReaderAcceptsTheSystemsForms) {
    struct Case {
        const char* name;
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"plain object", R"({"a":"x","b":{"c":"y"}})", R"({"a":"x","b":{"c":"y"}})"},
        {"number, flag and null become texts", R"({"t":36.0,"f":true,"z":null})",
         R"({"t":"36","f":"True","z":"null"})"},
        {"flags and null in any case", R"({"a":TRUE,"b":False,"c":NuLL})",
         R"({"a":"True","b":"False","c":"null"})"},
        {"quoted tokens stay strings", R"({"a":"36.0","b":"true","c":"null"})",
         R"({"a":"36.0","b":"true","c":"null"})"},
        {"unquoted names and strings", "{name:Kim, age:3}", R"({"name":"Kim","age":"3"})"},
        {"spaces and tabs outside strings are dropped", "{ \"a\" :\tnew york , b : \" x y \" }",
         R"({"a":"newyork","b":" x y "})"},
        {"line breaks are dropped even inside strings", "{\"a\":\"x\r\ny\",\n\"b\":\r\n1}",
         R"({"a":"xy","b":"1"})"},
        {"line comments outside strings", "{\"a\":1, // the first\n\"b\":\"//kept\" // end\n}",
         R"({"a":"1","b":"//kept"})"},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}", R"({"a":"1"})"},
        {"escapes", R"({"a":"q\"b\\s\/n\nt\tu\u00e9\uD55C\ud83d\ude00"})",
         "{\"a\":\"q\\\"b\\\\s/n\\nt\\tu\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80\"}"},
        {"lone surrogates become U+FFFD", R"({"a":"\ud800x\udc00"})",
         "{\"a\":\"\xEF\xBF\xBDx\xEF\xBF\xBD\"}"},
        {"a broken \\u escape keeps its letters", R"({"a":"\uZZ"})", R"({"a":"uZZ"})"},
        {"a repeated name keeps the last value at the first place", R"({"a":1,"b":2,"a":{"x":3},"a":4})",
         R"({"a":"4","b":"2"})"},
        {"a repeated object replaces, it does not merge", R"({"a":{"x":1},"a":{"y":2}})",
         R"({"a":{"y":"2"}})"},
        {"empty containers are empty texts", R"({"a":{},"b":[],"c":[{}]})", R"({"a":"","b":"","c":[""]})"},
        {"missing values are skipped", R"({"a":,"b":1,,} )", R"({"b":"1"})"},
        {"text before and after the document is ignored", R"(reply={"a":1};)", R"({"a":"1"})"},
        {"a second document after the first is ignored", R"({"a":1}{"b":2})", R"({"a":"1"})"},
        {"a closing bracket of the other kind closes", R"({"a":[1,2}})", R"({"a":["1","2"]})"},
        {"top-level array", R"([1,"two",false,[3]])", R"(["1","two","False",["3"]])"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        HKeyValueData tree;
        EXPECT_TRUE(tree.SetJsonString(c.text)) << c.name;
        EXPECT_EQ(tree.ToJsonString(), c.json) << c.name;
        // These forms are accepted input, not tolerated errors, so not even a warning may be
        // logged.
        EXPECT_EQ(log.Lines().size(), 0u) << c.name;
    }
}

// Numbers are rewritten with up to 15 significant digits: 1.23456789012345678 becomes
// 1.23456789012346. Small ones switch to an exponent below 0.0001. Integers too long for that keep
// their digits, and tokens that are no finite number, such as 1e400 or 1.2.3, stay as written.
TEST(HKeyValueDataJsonTest, NumbersTakeTheGeneralFormatAndLongIntegersKeepTheirDigits) {
    struct Case {
        const char* token;
        const char* text;
    };
    const Case cases[] = {
        {"37.50", "37.5"},
        {"1e3", "1000"},
        {"1E-7", "1E-07"},
        {"1e20", "1E+20"},
        {"-0012", "-12"},
        {"+5", "5"},
        {".5", "0.5"},
        {"-0.25", "-0.25"},
        {"0.0001", "0.0001"},
        {"0.00001", "1E-05"},
        {"5.", "5"},
        {"123456789012345", "123456789012345"},
        {"1234567890.12345", "1234567890.12345"},
        {"1.23456789012345678", "1.23456789012346"},
        {"1234567890123456.5", "1.23456789012346E+15"},
        {"9007199254740993", "9007199254740993"},
        {"12345678901234567890123", "12345678901234567890123"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"00000000000000001234", "1234"},
        {"1e400", "1e400"},
        {"0x1F", "0x1F"},
        {"1.2.3", "1.2.3"},
        {"-", "-"},
        {"NaN", "NaN"},
        {"infinity", "infinity"},
    };
    for (const auto& c : cases) {
        HKeyValueData tree = HKeyValueData::FromJsonString(std::string("{\"n\":") + c.token + "}");
        EXPECT_EQ(tree["n"].Value(), c.text) << c.token;
    }
    // This is the largest unsigned 64-bit value. Read as a double it would be rounded, and the id
    // would point to something else.
    HKeyValueData ids = HKeyValueData::FromJsonString(R"({"id":18446744073709551615})");
    const std::string written = ids.ToJsonString();
    EXPECT_EQ(written, R"({"id":"18446744073709551615"})");
    EXPECT_EQ(HKeyValueData::FromJsonString(written)["id"].Value(), "18446744073709551615")
        << "ids survive a round trip";
}

// A text without an object or array is no error: the call returns true, yet the tree keeps what it
// held. The return value therefore does not say that anything was read.
TEST(HKeyValueDataJsonTest, TextsWithoutADocumentChangeNothing) {
    const char* texts[] = {"", "null", "nullnull", "42", "\"str\"", "   ", "true", "// only a comment"};
    for (const char* text : texts) {
        LogCapture log;
        HKeyValueData tree;
        tree["keep"].SetValue("me");
        EXPECT_TRUE(tree.SetJsonString(text)) << text;
        EXPECT_EQ(tree.ToJsonString(), R"({"keep":"me"})") << text;
        // A new tree made from such a text is simply empty, the same result as for a text with an
        // error.
        EXPECT_EQ(HKeyValueData::FromJsonString(text).Count(), 0) << text;
        EXPECT_EQ(log.Lines().size(), 0u) << text;
    }
}

// The whole text is checked before the tree is touched. In the second case the member a is
// complete before the broken part, and still it must not appear in the target.
TEST(HKeyValueDataJsonTest, ReaderErrorsLeaveTheTargetUnchangedAndANewTreeEmpty) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"unclosed quotation mark", R"({"a":"x})", "unbalanced quotation marks"},
        {"unclosed quotation mark after a complete member", R"({"a":1,"b)", "unbalanced quotation marks"},
        {"closing bracket that closes nothing", R"({"a":1}})", "closes nothing"},
        {"lone closing bracket", "]", "closes nothing"},
        {"unclosed bracket", R"({"a":{"b":1})", "unclosed bracket"},
        {"unclosed bracket after the document", R"({"a":1}[)", "unclosed bracket"},
        {"nesting of 100,000 brackets", std::string(100000, '['), "nesting deeper than 1000"},
        {"nesting of 1,001 closed brackets", std::string(1001, '[') + std::string(1001, ']'),
         "nesting deeper than 1000"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        HKeyValueData tree;
        tree["keep"]["x"].SetValue("1");
        EXPECT_FALSE(tree.SetJsonString(c.text)) << c.name;
        EXPECT_EQ(tree.ToJsonString(), R"({"keep":{"x":"1"}})") << c.name;
        // One error for each text, with its reason. The nesting cases also show that deep input is
        // refused with a message instead of using up the stack.
        EXPECT_EQ(log.Count(LogLevel::Error, c.reason), 1) << c.name;
        EXPECT_EQ(HKeyValueData::FromJsonString(c.text).Count(), 0) << c.name;
        // The node form reports failure with null, while FromJsonString above gives an empty tree.
        EXPECT_EQ(Node::CreateFromJsonString(c.text), nullptr) << c.name;
    }
    // The other side of the limit: 1000 levels are read, 1001 are refused above.
    HKeyValueData deepest;
    EXPECT_TRUE(deepest.SetJsonString(std::string(1000, '[') + "1" + std::string(1000, ']')));
}

// A container member merges into the child of that name and clears its text. A scalar member
// replaces the text and leaves the children alone.
TEST(HKeyValueDataJsonTest, ReadingMergesIntoWhatTheTreeHolds) {
    HKeyValueData tree;
    tree["a"]["x"].SetValue("9");
    tree["a"]["y"].SetValue("2");
    tree["a"].SetValue("own");
    tree["b"]["keep"].SetValue("k");
    ASSERT_TRUE(tree.SetJsonString(R"({"a":{"x":1},"b":"text","c":[]})"));
    EXPECT_EQ(tree["a"]["x"].Value(), "1");
    EXPECT_EQ(tree["a"]["y"].Value(), "2");
    EXPECT_EQ(tree["a"].Value(), "") << "a container member sets the child's text to \"\"";
    EXPECT_EQ(tree["b"].Value(), "text");
    EXPECT_EQ(tree["b"]["keep"].Value(), "k") << "a scalar member keeps the child's children";

    ASSERT_TRUE(tree.SetJsonString(R"(["p","q"])"));
    // An array at the top turns the root into an array, but its older members stay beside the new
    // ones, which get their index as key.
    EXPECT_EQ(tree.ToKeyValueDataNode()->Type(), HKeyValueNodeType::Array);
    EXPECT_TRUE(tree.ContainsKey("a")) << "nothing is removed";
    EXPECT_EQ(tree["0"].Value(), "p");
    EXPECT_EQ(tree["1"].Value(), "q");
}

// Strings inside an array that is itself nested lose one enclosing pair of quotes. Members of an
// object and elements of a top-level array keep theirs, and so do a text of just two quotes and
// one with no closing quote.
TEST(HKeyValueDataJsonTest, NestedArrayElementsLoseOnePairOfQuotes) {
    struct Case {
        const char* text;
        const char* path;
        const char* value;
    };
    const Case cases[] = {
        {R"({"a":["\"abc\""]})", "a/0", "abc"}, {R"({"a":[["\"\"x\"\""]]})", "a/0/0", "\"x\""},
        {R"({"a":["\"\""]})", "a/0", "\"\""},   {R"({"a":["\"ab"]})", "a/0", "\"ab"},
        {R"({"a":"\"abc\""})", "a", "\"abc\""}, {R"(["\"abc\""])", "0", "\"abc\""},
    };
    for (const auto& c : cases) {
        HKeyValueData tree = HKeyValueData::FromJsonString(c.text);
        // A plain pointer is enough here, as the tree owns the nodes during the walk.
        Node* node = tree.ToKeyValueDataNode().get();
        std::string path = c.path;
        // Walks the path key by key. For a/0 the first slash is at 1, so start becomes 2; no
        // further slash is found, min gives the length 3, start becomes 4 and the loop ends.
        for (size_t start = 0; start <= path.size();) {
            const size_t slash = std::min(path.find('/', start), path.size());
            node = node->FindChild(path.substr(start, slash - start));
            ASSERT_NE(node, nullptr) << c.text;
            start = slash + 1;
        }
        EXPECT_EQ(node->Value(), c.value) << c.text;
    }
}

TEST(HKeyValueDataJsonTest, WriterEscapeTable) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"line\nfeed", R"("line\nfeed")"},
        {"quote\"", R"("quote\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"\r\t\b\f", R"("\r\t\b\f")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001F")"},
        {"\x7f", "\"\x7f\""},
        {"a/b", R"("a/b")"},
        {"한글", "\"한글\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        std::string out;
        KeyValueJsonWriter::AppendString(out, c.text);
        EXPECT_EQ(out, c.written) << c.written;
        HKeyValueData tree;
        tree[c.text].SetValue(c.text);
        // The same text serves as key and value, so both go through the escape rules, the empty
        // text included.
        EXPECT_EQ(tree.ToJsonString(), "{" + c.written + ":" + c.written + "}")
            << "keys are escaped the same way";
        EXPECT_EQ(HKeyValueData::FromJsonString(tree.ToJsonString())[c.text].Value(), c.text) << c.written;
    }
}

TEST(HKeyValueDataJsonTest, WriterForms) {
    EXPECT_EQ(HKeyValueData().ToJsonString(), "{}");
    // An empty array at the root is written as brackets, while the empty container inside the
    // object further down comes out as an empty text.
    EXPECT_EQ(Node::Create("", "x", HKeyValueNodeType::Array)->ToJsonString(), "[]");
    HKeyValueData tree;
    tree["n"].SetValueDouble(36.5);
    // SetValueBool stores 1, whereas a true read from JSON becomes True. Code that compares flags
    // meets both forms.
    tree["f"].SetValueBool(true);
    tree["z"].SetNull();
    // In an array the keys x and a are not written; only the order of the children counts.
    tree["list"].SetType(HKeyValueNodeType::Array);
    tree["list"]["x"].SetValue("kept in order");
    tree["list"]["a"]["b"].SetValue("c");
    tree["emptyObject"].SetType(HKeyValueNodeType::Object);
    // A node with text and children is written as its children, and its own text is lost in the
    // output.
    tree["text"].SetValue("own");
    tree["text"]["child"].SetValue("c");
    EXPECT_EQ(
        tree.ToJsonString(),
        R"({"n":"36.5","f":"1","z":"","list":["kept in order",{"b":"c"}],"emptyObject":"","text":{"child":"c"}})");
    // Params belong to the running program and must not reach the written text.
    tree.ToKeyValueDataNode()->Params().SetInt("never", 1);
    EXPECT_EQ(tree.ToJsonString().find("never"), std::string::npos);
}

TEST(HKeyValueDataJsonTest, WrittenTextReadsBackToTheSameText) {
    const std::string source =
        R"({"list":[{"ID":"7","NAME":"김\"민\"","MEMO":"a\nb"},{"ID":8,"TAGS":[1,[2,3]],"X":{}}],"empty":[],"top":"t"})";
    HKeyValueData tree = HKeyValueData::FromJsonString(source);
    // The first writing differs from the source, as 8 becomes a quoted text and {} an empty one.
    // From then on the text must no longer change.
    const std::string once = tree.ToJsonString();
    EXPECT_EQ(HKeyValueData::FromJsonString(once).ToJsonString(), once);
}

TEST(HKeyValueDataJsonTest, AllocCloneRenumbersArraysAndCopiesOnlyData) {
    HKeyValueData tree;
    Node& list = tree["list"];
    list.SetType(HKeyValueNodeType::Array);
    for (const char* key : {"0", "1", "2", "3", "4", "5"}) list[key]["v"].SetValue(key);
    // Leaves the keys 0, 2, 4 and 5. The clone numbers them 0 to 3, so its element 2 is the
    // source's element 4.
    list.RemoveKey("1");
    list.RemoveKey("3");
    list.SetValue("container text");
    // Set on the element that survives as number 2, so the checks below can show that neither
    // Params nor the expiry time is copied.
    list["4"].Params().SetBool("UPLOADED", true);
    list["4"].SetExpireTime(DateTime::MaxValue());
    tree["emptyObject"].SetType(HKeyValueNodeType::Object);

    const Node::Ptr source = tree.ToKeyValueDataNode();
    source->SetValue("root text");
    const Node::Ptr clone = source->AllocClone();
    EXPECT_EQ(clone->Key(), "");
    EXPECT_EQ(clone->Value(), "");
    EXPECT_EQ(clone->Parent(), nullptr);
    Node& copied = (*clone)["list"];
    EXPECT_EQ(copied.Type(), HKeyValueNodeType::Array);
    EXPECT_EQ(copied.Value(), "");
    ASSERT_EQ(copied.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copied[i]->Key(), std::to_string(i));
    EXPECT_EQ(copied["2"]["v"].Value(), "4");
    EXPECT_FALSE(copied["2"].Params().ContainKey("UPLOADED"));
    EXPECT_FALSE(copied["2"].HasExpireTime());
    EXPECT_EQ((*clone)["emptyObject"].Count(), 0);
    // A shared child would carry this change back into the source.
    copied["0"]["v"].SetValue("changed");
    EXPECT_EQ(tree["list"]["0"]["v"].Value(), "0") << "the copy is independent";
}

// Rows are indexed by their ID and rows with the same one are merged: for 7 the later row gives A
// and C, while B remains from the first. The row without an ID goes under the empty key and gains
// an empty ID there.
TEST(HKeyValueDataJsonTest, CreateDataWithNewKeyMergesRowsWithTheSameId) {
    HKeyValueData rows = HKeyValueData::FromJsonString(
        R"([{"ID":7,"A":"first","B":"b"},{"ID":9,"A":"second"},{"ID":7,"A":"third","C":"c"},{"A":"no id"}])");
    HKeyValueData byId = HKeyValueData::CreateDataWithNewKey(rows);
    EXPECT_EQ(
        byId.ToJsonString(),
        R"({"7":{"ID":"7","A":"third","B":"b","C":"c"},"9":{"ID":"9","A":"second"},"":{"A":"no id","ID":""}})");
    EXPECT_EQ(byId["7"].Key(), "7");
    EXPECT_EQ(byId.GetChild("7")->Parent(), byId.ToKeyValueDataNode());
    EXPECT_EQ(rows.Count(), 4) << "the source is not touched";
    // The empty ID was added to the copy; the source row still has none.
    EXPECT_FALSE(rows["3"].ContainsKey("ID"));
    // With A as the key all four values differ, so no rows merge.
    EXPECT_EQ(HKeyValueData::CreateDataWithNewKey(*rows.ToKeyValueDataNode(), "A").Count(), 4);
}

TEST(HKeyValueDataJsonTest, NodeFormsOfTheReader) {
    // In a tree read as a whole the same top-level element would keep its quotes; a node made on
    // its own loses them.
    const Node::Ptr made = Node::CreateFromJsonString(R"(["\"q\"",{"a":1}])");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), HKeyValueNodeType::Array);
    EXPECT_EQ((*made)["0"].Value(), "q") << "a new node reads every level as nested";
    EXPECT_EQ(made->Parent(), nullptr);

    HKeyValueData tree;
    tree["user"]["name"].SetValue("old");
    tree["user"]["age"].SetValue("3");
    Node& user = tree["user"];
    // Reads into the node's place under its parent, so name is replaced and age stays.
    const Node::Ptr read = user.FromJsonString(R"({"name":"new"})");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(tree.ToJsonString(), R"({"user":{"name":"new","age":"3"}})");

    const Node::Ptr detached = Node::Create("x");
    detached->SetChild("a", "1");
    // A result comes back, but without a parent there is no place to merge it, so a keeps its old
    // value.
    ASSERT_NE(detached->FromJsonString(R"({"a":2})"), nullptr);
    EXPECT_EQ((*detached)["a"].Value(), "1") << "a node without a parent is left unchanged";

    LogCapture log;
    // The closing quote is missing: the result is null, the error is logged once and the name read
    // earlier remains.
    EXPECT_EQ(user.FromJsonString(R"({"name":"x)"), nullptr);
    EXPECT_EQ(tree["user"]["name"].Value(), "new");
    EXPECT_EQ(log.Count(LogLevel::Error, "unbalanced"), 1);

    HKeyValueData target;
    target["k"].SetValue("v");
    target.ToKeyValueDataNode()->SetJsonNode(*JsonValue::Parse(R"({"m":[1]})"));
    EXPECT_EQ(target.ToJsonString(), R"({"k":"v","m":["1"]})");
    EXPECT_EQ(JsonValue().IsNone(), true);
    target.ToKeyValueDataNode()->SetJsonNode(JsonValue());
    EXPECT_EQ(target.ToJsonString(), R"({"k":"v","m":["1"]})") << "none changes nothing";
}

TEST(HKeyValueDataJsonTest, PackagedResources) {
    // The loader stands in for the resource files; nullopt means that there is no such resource.
    PackagedText::SetLoader([](std::string_view a_path) -> std::optional<std::string> {
        if (a_path == "String/config") return R"({"VERSION":"1.2"})";
        return std::nullopt;
    });
    auto config = HKeyValueData::LoadJsonStringFromResource("String/config");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ((*config)["VERSION"].Value(), "1.2");
    EXPECT_FALSE(HKeyValueData::LoadJsonStringFromResource("String/missing").has_value());

    // Without a loader the text comes from files below the root folder. The process id in the
    // folder name keeps test runs at the same time apart.
    PackagedText::SetLoader(nullptr);
    const auto dir = std::filesystem::temp_directory_path() / ("vesko_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "String");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "String" / "array.json") << R"({"list":[1,2]})";
    std::ofstream(dir / "secret.json") << R"({"s":1})";
    // The root is the inner folder, so secret.json really exists one level above it. The refusal
    // below is thus due to the path and not to a missing file.
    PackagedText::SetRoot((dir / "String").string());
    auto array = HKeyValueData::LoadJsonStringFromResource("array");
    ASSERT_TRUE(array.has_value());
    EXPECT_EQ(array->ToJsonString(), R"({"list":["1","2"]})");
    EXPECT_FALSE(HKeyValueData::LoadJsonStringFromResource("../secret").has_value())
        << "a resource path stays inside the resource folder";
    // The root is global, so it is set back before the temporary folder is deleted.
    PackagedText::SetRoot("resources");
    std::filesystem::remove_all(dir);
}
