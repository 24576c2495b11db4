/*
 * Builds small node trees in memory and pins down how nodes are created, merged, sorted, expired,
 * shared and written as JSON. Two access paths matter throughout: the key indexer creates what it
 * misses and clears what has expired, while FindChild does neither, so a test's choice of accessor
 * is part of what it checks. Data usually goes in through SetChild or chained indexers and is
 * checked through ToJsonString, child keys or node identity. HTime's clock is shared state, which
 * ManualClock replaces for its own lifetime, and LogCapture counts the errors logged while it
 * exists. The last test covers the dictionary that stores whole trees by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"
#include "framework/core/data/HTime.h"
#include "platform/engine/Log.h"

using namespace vesko;
using Node = HKeyValueDataNode;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;

namespace {

// Lists the child keys in position order, so a test can check order and membership in one
// comparison. It reads through the position indexer, which clears expired children; their keys
// stay in the list.
std::vector<std::string> Keys(const Node& a_node) {
    std::vector<std::string> keys;
    auto& node = const_cast<Node&>(a_node);
    for (int i = 0; i < node.Count(); ++i) keys.push_back(node[i]->Key());
    return keys;
}

using Keys_ = std::vector<std::string>;

// A clock that only moves when the test moves it.
class ManualClock {
public:
    // The installed function captures this, so the clock object must stay where it is and must not
    // be copied: a copy's destructor would reset HTime while the first clock is still in use.
    explicit ManualClock(DateTime a_now) : m_now(a_now) {
        HTime::SetNow([this] { return m_now; });
    }
    // Restores HTime's own clock, so later tests don't call a function that points to a destroyed
    // object.
    ~ManualClock() { HTime::ResetNow(); }
    void Advance(double a_dSeconds) { m_now = m_now.AddSeconds(a_dSeconds); }
    DateTime Now() const { return m_now; }

private:
    DateTime m_now;
};

}  // namespace

TEST(HKeyValueDataNodeTest, ReadingMissingKeysCreatesEmptyChildren) {
    HKeyValueData tree;
    // Evaluated left to right: tree["a"] creates a, then ["b"] creates b below it, and the empty
    // text comes from that new node. One read therefore leaves two nodes behind, which the
    // following checks count.
    EXPECT_EQ(tree["a"]["b"].Value(), "");
    ASSERT_EQ(tree.Count(), 1);
    Node& a = *tree[0];
    EXPECT_EQ(a.Key(), "a");
    EXPECT_EQ(a.Type(), HKeyValueNodeType::Object);
    EXPECT_EQ(a.KeyArray(), "ArrItem");
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a[0]->Key(), "b");
    EXPECT_EQ(a[0]->Count(), 0);
    EXPECT_EQ(a[0]->Parent().get(), &a);
    EXPECT_TRUE(tree.ContainsKey("a")) << "children created by reads count";
    EXPECT_EQ(tree.FindChild("zz"), nullptr) << "the internal lookup never creates";
    EXPECT_FALSE(tree.ContainsKey("zz"));
    EXPECT_EQ(tree.Count(), 1);
}

TEST(HKeyValueDataNodeTest, SetChildTextReplacesInPlace) {
    HKeyValueData tree;
    tree.SetChild("w", "0");
    tree.SetChild("x", "1");
    tree.SetChild("y", "0");
    // A grandchild is added before the second SetChild on x, so the test can tell a changed text
    // from a replaced node, which would have lost inner.
    tree["x"]["inner"].SetValue("kept");
    const auto x = tree.SetChild("x", "2");
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_EQ(Keys(*tree.ToKeyValueDataNode()), (Keys_{"w", "x", "y"}));
    EXPECT_EQ(x->Value(), "2");
    EXPECT_EQ(tree["x"]["inner"].Value(), "kept") << "its children stay";
}

TEST(HKeyValueDataNodeTest, AddChildTakesTheFirstFreePositionKey) {
    // The search for a free key starts at the child count, not at 0. With 0, 1, 3 the count is 3,
    // which is taken, so the key is 4 and the gap at 2 stays open. With 3, 4, x it tries 3, then
    // 4, then takes 5. With a, b nothing holds 2, so 2 is used.
    struct Case {
        Keys_ existing;
        const char* added;
    };
    const Case cases[] = {
        {{}, "0"}, {{"0", "1"}, "2"}, {{"0", "1", "3"}, "4"}, {{"3", "4", "x"}, "5"}, {{"a", "b"}, "2"},
    };
    for (const auto& c : cases) {
        auto node = Node::Create();
        for (const auto& key : c.existing) node->SetChild(key, "v");
        // The node brings a key of its own to show that AddChild overwrites it with the position
        // key.
        auto added = Node::Create("ignored", "new");
        node->AddChild(added);
        EXPECT_EQ(added->Key(), c.added);
        EXPECT_EQ(Keys(*node).back(), c.added);
        EXPECT_EQ(added->Parent(), node);
    }
}

TEST(HKeyValueDataNodeTest, PositionsOutsideTheChildrenAnswerNoneAndRemoveNothing) {
    auto node = Node::Create();
    for (const char* key : {"a", "b", "c"}) node->SetChild(key, key);
    // An int selects the position indexer, which answers null outside 0 to Count() - 1; a text key
    // would create a child instead. Index 3 is the edge case, one past the last of three children.
    EXPECT_EQ((*node)[5], nullptr);
    EXPECT_EQ((*node)[3], nullptr);
    EXPECT_EQ((*node)[-1], nullptr);
    node->RemoveAt(-1);
    node->RemoveAt(3);
    node->RemoveKey("zz");
    EXPECT_EQ(node->Count(), 3);
    node->RemoveKey("b");
    EXPECT_EQ(Keys(*node), (Keys_{"a", "c"}));
    node->RemoveAt(0);
    EXPECT_EQ(Keys(*node), (Keys_{"c"}));
    EXPECT_FALSE(node->ContainsKey("a"));
}

TEST(HKeyValueDataNodeTest, ManyChildrenStayConsistentThroughRemovalAndSorting) {
    // Beyond a handful of children the lookup switches to a hash index; it must follow every change.
    auto node = Node::Create();
    // SetChild returns the child, so the chained call puts n on the new node. n runs from 60 for
    // k0 down to 1 for k59, so the decimal sort reverses the list and moves the children to new
    // positions.
    for (int i = 0; i < 60; ++i)
        node->SetChild("k" + std::to_string(i), std::to_string(i))->SetChild("n", std::to_string(60 - i));
    node->RemoveKey("k10");
    node->RemoveAt(0);
    node->SortAsDecimal("n");
    // Added after the sort, because this new k10 has no n. The count goes from 60 to 58 through
    // the two removals and back to 59 here.
    node->SetChild("k10", "back");
    EXPECT_EQ(node->Count(), 59);
    for (int i = 1; i < 60; ++i) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_NE(node->FindChild(key), nullptr) << key;
        EXPECT_EQ(node->FindChild(key)->Value(), i == 10 ? "back" : std::to_string(i)) << key;
    }
    EXPECT_EQ(node->FindChild("k0"), nullptr);
    node->Clear();
    EXPECT_EQ(node->FindChild("k5"), nullptr);
    // The key indexer creates k5 again as an empty node, which is why the count is 1 right after a
    // Clear.
    EXPECT_EQ((*node)["k5"].Value(), "");
    EXPECT_EQ(node->Count(), 1);
}

TEST(HKeyValueDataNodeTest, ClearKeepsTypeItemNameParamsAndExpiry) {
    auto node = Node::Create("k", "text", HKeyValueNodeType::Array, "row");
    node->SetChild("0", "x");
    node->Params().SetBool("UPLOADED", true);
    node->SetExpireTime(DateTime(2100, 1, 1));
    node->Clear();
    EXPECT_EQ(node->Value(), "");
    EXPECT_EQ(node->Count(), 0);
    EXPECT_EQ(node->Type(), HKeyValueNodeType::Array);
    EXPECT_EQ(node->KeyArray(), "row");
    EXPECT_TRUE(node->Params().GetBool("UPLOADED"));
    EXPECT_TRUE(node->HasExpireTime());
    EXPECT_EQ(node->Key(), "k");
}

// Expiry doesn't remove a node by itself; an indexer that reaches an expired child empties it at
// that moment. The order of the checks matters, since one indexer call would destroy the data that
// the FindChild and GetChild checks rely on.
TEST(HKeyValueDataNodeTest, ExpiryIsSeenOnlyThroughTheIndexers) {
    ManualClock clock(DateTime(2024, 1, 1, 12, 0, 0));
    HKeyValueData tree;
    tree["cache"]["a"].SetValue("1");
    tree["cache"].SetExpireTime(clock.Now().AddMinutes(10));
    clock.Advance(60);
    EXPECT_EQ(tree["cache"]["a"].Value(), "1") << "an expiry in the future reads normally";

    // The clock now stands at 12:11, one minute past the expiry of 12:10; the earlier step had
    // reached 12:01.
    clock.Advance(10 * 60);
    // The raw pointer lets the test write into the expired node later without going through an
    // indexer, which would clear it first.
    Node* cache = tree.FindChild("cache");
    EXPECT_EQ(cache->Count(), 1) << "the internal lookup ignores expiry";
    EXPECT_EQ(tree.GetChild("cache")->Count(), 1) << "GetChild ignores expiry";
    EXPECT_TRUE(tree.ContainsKey("cache"));
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree["cache"].Count(), 0) << "the key indexer clears an expired child";
    EXPECT_TRUE(tree.ContainsKey("cache")) << "a cleared child is still there";
    EXPECT_EQ(tree.Count(), 1);

    // Clear keeps the expiry time, so the node remains expired after being emptied, and the next
    // indexer read wipes b as well.
    cache->SetChild("b", "2");
    EXPECT_EQ(tree[0]->Count(), 0) << "the position indexer clears too; data written in between is lost";
    cache->SetChild("c", "3");
    EXPECT_EQ(tree.ToJsonString(), "{\"cache\":\"\"}")
        << "the JSON writer reads through the position indexer";

    // The expiry moves to 13:11, ahead of the clock. It has to be set before d is written, or the
    // next read of cache would clear d.
    cache->SetExpireTime(clock.Now().AddHours(1));
    tree["cache"]["d"].SetValue("4");
    EXPECT_EQ(tree["cache"]["d"].Value(), "4") << "a new expiry ends the clearing";
}

// SetChild with a node merges when the key already exists: the existing node stays in the tree and
// takes over children from the given one. Pointers held to the existing node therefore remain
// valid, and the given node remains unattached.
TEST(HKeyValueDataNodeTest, MergingIntoAnExistingChild) {
    struct Case {
        const char* name;
        std::function<Node::Ptr()> given;
        const char* expected;
    };
    const Case cases[] = {
        {"an object overwrites texts and keeps the rest",
         [] {
             auto n = Node::Create();
             n->SetChild("b", "2");
             return n;
         },
         R"({"e":{"a":"1","b":"2","c":{"d":"x"}}})"},
        {"a leaf changes only the type", [] { return Node::Create("", "z", HKeyValueNodeType::Array); },
         R"({"e":["1","x",{"d":"x"}]})"},
        {"an array fills positions and loses enclosing quotes",
         [] {
             // The two entries end up behind the existing a, b and c. The text "q" loses its
             // quotes, while a text made of just two quotes is kept and appears escaped in the
             // JSON.
             auto n = Node::Create("", "", HKeyValueNodeType::Array);
             n->SetChild("7", "\"q\"");
             n->SetChild("8", "\"\"");
             return n;
         },
         R"({"e":["1","x",{"d":"x"},"q","\"\""]})"},
        {"nested children merge without removing",
         [] {
             // GetChild creates c on the empty node, so the given tree is c with f inside. Merging
             // goes down into the existing c, where d survives next to f.
             auto n = Node::Create();
             n->GetChild("c")->SetChild("f", "new");
             return n;
         },
         R"({"e":{"a":"1","b":"x","c":{"d":"x","f":"new"}}})"},
    };
    for (const auto& c : cases) {
        HKeyValueData tree;
        tree["e"]["a"].SetValue("1");
        tree["e"]["b"].SetValue("x");
        tree["e"]["c"]["d"].SetValue("x");
        // Held as a shared pointer to compare identity after the merge; GetChild is used because
        // it ignores expiry.
        Node::Ptr existing = tree.GetChild("e");
        existing->Params().SetInt("row", 3);
        Node::Ptr given = c.given();
        given->Params().SetInt("row", 99);
        // A date in the past makes a carried-over expiry visible twice: HasExpireTime would be
        // true, and the JSON writer would already have emptied e.
        given->SetExpireTime(DateTime(2000, 1, 1));
        tree.SetChild("e", given);
        EXPECT_EQ(tree.ToJsonString(), c.expected) << c.name;
        EXPECT_EQ(tree.GetChild("e"), existing) << c.name << ": the given node is not attached";
        EXPECT_EQ(given->Parent(), nullptr) << c.name;
        EXPECT_EQ(existing->Params().GetInt("row"), 3) << c.name << ": Params are not carried over";
        EXPECT_FALSE(existing->HasExpireTime()) << c.name << ": expiry is not carried over";
    }
    HKeyValueData tree;
    tree["e"]["b"].SetValue("x");
    auto array = Node::Create("", "", HKeyValueNodeType::Array, "row");
    array->SetChild("0", "y");
    tree.SetChild("e", array);
    // The given array names its items row, yet the existing node keeps the default: a merge
    // changes the type but not the item name.
    EXPECT_EQ(tree["e"].KeyArray(), "ArrItem");
}

TEST(HKeyValueDataNodeTest, MergingANodeIntoItsOwnSubtreeUsesASnapshot) {
    HKeyValueData tree;
    tree["a"]["a"]["x"].SetValue("1");
    const Node::Ptr a = tree.GetChild("a");
    // The node a holds a child a with x, and is merged into that child. The inner a keeps x and
    // gains a child a holding x. Without a snapshot, the merge would walk over children it is
    // adding itself.
    a->SetChild("a", a);
    EXPECT_EQ(tree.ToJsonString(), R"({"a":{"a":{"x":"1","a":{"x":"1"}}}})");
}

// A node can sit in several trees, but it has one key and one parent link, both set by the latest
// attachment. Each tree finds it under the key it was attached with, so Key() may differ from the
// lookup key.
TEST(HKeyValueDataNodeTest, ChildrenAreSharedAndTheParentLinkNeverOwns) {
    HKeyValueData first, second;
    auto shared = Node::Create("", "v");
    first.SetChild("one", shared);
    second.SetChild("two", shared);
    second["two"]["x"].SetValue("seen by both");
    EXPECT_EQ(first["one"]["x"].Value(), "seen by both");
    EXPECT_EQ(shared->Key(), "two");
    EXPECT_TRUE(first.ContainsKey("one")) << "the first parent still indexes it under its own key";
    EXPECT_EQ(shared->Parent(), second.ToKeyValueDataNode());
    std::weak_ptr<Node> root = second.ToKeyValueDataNode();
    // Assigning a new tree releases the last owner of the old root. The shared node survives
    // through first and the local pointer, and its Parent() then answers null.
    second = HKeyValueData();
    EXPECT_TRUE(root.expired()) << "a child does not keep its parent alive";
    EXPECT_EQ(shared->Parent(), nullptr);
    EXPECT_EQ(first["one"].Value(), "v");
    LogCapture log;
    // The typed null pointer selects the overload that takes a node. The call logs one error and
    // leaves the tree unchanged.
    first.SetChild("none", Node::Ptr());
    EXPECT_FALSE(first.ContainsKey("none"));
    EXPECT_EQ(log.Count(LogLevel::Error, "no node"), 1);
}

TEST(HKeyValueDataNodeTest, SortsAreStableSelectionOrders) {
    auto make = [](std::vector<std::pair<std::string, std::string>> a_rows) {
        auto node = Node::Create();
        int i = 0;
        for (const auto& [id, value] : a_rows) {
            auto row = node->SetChild(std::to_string(i++), "");
            row->SetChild("id", id);
            // A dash means the row gets no v at all, whereas an empty text creates v with an empty
            // value. The cases need both, because a first child without the member stops the sort.
            if (value != "-") row->SetChild("v", value);
        }
        return node;
    };
    auto ids = [](Node& a_node) {
        std::string out;
        for (int i = 0; i < a_node.Count(); ++i) out += (*a_node[i])["id"].Value();
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        bool asString;
        bool desc;
        // Expected return value. False means nothing was sorted and the order is unchanged: the
        // first child lacks the member, or there is just one child.
        bool sorted;
        const char* order;
    };
    // For NaN, 2 and 1, the scan starts with NaN as the best candidate and neither number compares
    // as smaller, so a stays first; 1 and 2 are then ordered behind it, giving acb. The values 10,
    // 9.5 and empty give cba as decimals, since empty counts as 0; as text, 10 would come before
    // 9.5.
    const Case cases[] = {
        {"decimal ascending", {{"a", "10"}, {"b", "9.5"}, {"c", ""}}, false, false, true, "cba"},
        {"decimal descending", {{"a", "10"}, {"b", "9.5"}, {"c", ""}}, false, true, true, "abc"},
        {"equal values keep their order",
         {{"a", "2"}, {"b", "1"}, {"c", "2"}, {"d", "1"}},
         false,
         false,
         true,
         "bdac"},
        {"equal values keep their order descending",
         {{"a", "2"}, {"b", "1"}, {"c", "2"}, {"d", "1"}},
         false,
         true,
         true,
         "acbd"},
        {"unreadable numbers are 0", {{"a", "x"}, {"b", "-1"}, {"c", "1"}}, false, false, true, "bac"},
        {"a missing member sorts as empty", {{"a", "5"}, {"b", "-"}, {"c", "3"}}, false, false, true, "bca"},
        {"NaN never wins a comparison", {{"a", "NaN"}, {"b", "2"}, {"c", "1"}}, false, false, true, "acb"},
        {"text without regard to case, lower case first",
         {{"a", "banana"}, {"b", "Apple"}, {"c", "cherry"}, {"d", "apple"}},
         true,
         false,
         true,
         "dbac"},
        {"Hangul in syllable order", {{"a", "하늘"}, {"b", "가방"}, {"c", "나무"}}, true, false, true, "bca"},
        {"text descending keeps equal order", {{"a", "x"}, {"b", "y"}, {"c", "x"}}, true, true, true, "bac"},
        {"first child lacks the member", {{"a", "-"}, {"b", "2"}, {"c", "1"}}, true, false, false, "abc"},
        {"first child lacks the member (decimal)",
         {{"a", "-"}, {"b", "2"}, {"c", "1"}},
         false,
         false,
         false,
         "abc"},
        {"one child", {{"a", "1"}}, false, false, false, "a"},
    };
    for (const auto& c : cases) {
        auto node = make(c.rows);
        const bool result = c.asString ? node->SortAsString("v", c.desc) : node->SortAsDecimal("v", c.desc);
        EXPECT_EQ(result, c.sorted) << c.name;
        EXPECT_EQ(ids(*node), c.order) << c.name;
    }
    auto node = make({{"a", "2"}, {"b", "1"}});
    node->SortAsDecimal("v");
    EXPECT_EQ(Keys(*node), (Keys_{"1", "0"})) << "keys stay with their children";
    // Position 0 now holds the child with key 1, but the key lookup for 0 still finds row a.
    // Positions and keys are independent after a sort.
    EXPECT_EQ((*node)["0"]["id"].Value(), "a");
}

TEST(HKeyValueDataNodeTest, LongListsWithManyEqualValuesKeepTheirOrder) {
    for (const bool asString : {false, true}) {
        for (const bool desc : {false, true}) {
            auto node = Node::Create();
            for (int i = 0; i < 300; ++i) {
                auto row = node->SetChild(std::to_string(i), "");
                // The values cycle through three possibilities, giving 100 rows of each, so most
                // comparisons within a sort meet ties. They are single characters, which lets the
                // check below compare numbers as text.
                row->SetChild("v", asString ? std::string(1, static_cast<char>('a' + (i * 7) % 3))
                                            : std::to_string((i * 7) % 3));
                row->SetChild("id", std::to_string(i));
            }
            ASSERT_TRUE(asString ? node->SortAsString("v", desc) : node->SortAsDecimal("v", desc));
            for (int i = 1; i < 300; ++i) {
                Node& before = *(*node)[i - 1];
                Node& after = *(*node)[i];
                const int order = before["v"].Value().compare(after["v"].Value());
                EXPECT_TRUE(desc ? order >= 0 : order <= 0) << i;
                if (order == 0) {
                    // Ids were given in insertion order, so they must rise within equal values for
                    // descending sorts too; reversing an ascending result would fail here.
                    EXPECT_LT(before["id"].ValueInt(), after["id"].ValueInt())
                        << "equal values keep their order at " << i;
                }
            }
        }
    }
}

TEST(HKeyValueDataNodeTest, ShuffleKeepsEveryChildAndItsKey) {
    auto node = Node::Create();
    for (int i = 0; i < 50; ++i) node->SetChild(std::to_string(i), "v" + std::to_string(i));
    node->ShuffleChilds();
    std::set<std::string> keys;
    for (int i = 0; i < 50; ++i) {
        keys.insert((*node)[i]->Key());
        EXPECT_EQ(node->FindChild(std::to_string(i))->Value(), "v" + std::to_string(i));
    }
    // A set drops duplicates, so 50 distinct keys over 50 positions prove that no child was lost
    // or listed twice. The new order itself is not checked, as a shuffle may give any.
    EXPECT_EQ(keys.size(), 50u);
}

TEST(HKeyValueDataNodeTest, VeryDeepTreesAreWrittenAndDestroyedWithoutRecursion) {
    constexpr int kDepth = 200000;
    LogCapture log;
    std::string json;
    {
        HKeyValueData tree;
        Node* node = tree.ToKeyValueDataNode().get();
        for (int i = 0; i < kDepth; ++i) node = &(*node)["d"];
        node->SetValue("bottom");
        json = tree.ToJsonString();
        // Each level adds six characters, {"d": and the closing brace, and the quoted bottom adds
        // eight: 200000 * 6 + 8 = 1200008.
        EXPECT_EQ(json.size(), static_cast<size_t>(kDepth) * 6 + 8);
        HKeyValueData back;
        EXPECT_FALSE(back.SetJsonString(json)) << "deeper than the reader accepts";
        EXPECT_EQ(back.Count(), 0);
        EXPECT_EQ(log.Count(LogLevel::Error, "nesting deeper"), 1);
    }
    EXPECT_EQ(json.substr(json.size() - kDepth - 8), "\"bottom\"" + std::string(kDepth, '}'));
}

TEST(HKeyValueDataNodeTest, ANodeThatContainsItselfIsWrittenOnce) {
    LogCapture log;
    auto loop = Node::Create();
    loop->SetChild("name", "x");
    // There is no child self yet, so the node is attached rather than merged and becomes its own
    // child. The writer puts an empty text where it meets the node again.
    loop->SetChild("self", loop);
    EXPECT_EQ(loop->ToJsonString(), R"({"name":"x","self":""})");
    EXPECT_EQ(log.Count(LogLevel::Error, "contains itself"), 1);
    // The node owns itself through this child entry, so the cycle has to be broken by hand or it
    // would never be freed.
    loop->RemoveKey("self");
}

TEST(HKeyValueDataNodeTest, TreeHelpers) {
    std::vector<std::pair<std::string, std::string>> pairs{{"b", "2"}, {"a", "1"}, {"b", "3"}};
    HKeyValueData tree = HKeyValueData::FromDictionary(pairs);
    // The repeated key b keeps its first position and takes the last value, 3.
    EXPECT_EQ(tree.ToJsonString(), R"({"b":"3","a":"1"})");
    HKeyValueData view = tree.GetChild("a")->ToKeyValueData();
    view["x"].SetValue("y");
    EXPECT_EQ(tree["a"]["x"].Value(), "y") << "a tree around a node shares it";
    EXPECT_EQ(tree.ToKeyValueDataNode(), HKeyValueData(tree).ToKeyValueDataNode()) << "copies share the root";
    EXPECT_EQ(HKeyValueData(nullptr).Count(), 0);
}

TEST(HKeyValueDataDicTest, ReadingAMissingNameStoresAnEmptyTree) {
    HKeyValueDataDic dic;
    EXPECT_FALSE(dic.ContainsKey("list"));
    EXPECT_EQ(dic["list"].Count(), 0);
    EXPECT_TRUE(dic.ContainsKey("list"));
    dic["list"]["a"].SetValue("1");
    EXPECT_EQ(dic["list"]["a"].Value(), "1") << "the stored tree itself is answered";
    // Set replaces the stored tree as a whole, unlike SetChild on a node, which would have merged
    // and kept a.
    dic.Set("list", HKeyValueData::FromJsonString(R"({"b":"2"})"));
    EXPECT_FALSE(dic["list"].ContainsKey("a"));
    EXPECT_EQ(dic["list"]["b"].Value(), "2");
    dic.Claer();
    EXPECT_FALSE(dic.ContainsKey("list"));
    EXPECT_EQ(dic.Count(), 0);
}
