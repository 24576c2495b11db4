/*
 * Checks how the server's flat ad list becomes banner, quit and start lists, and how these are
 * shuffled and expired. Build sorts entries by type and puts banners into groups under a key for
 * their kind. ShuffleAndExpire then works in place on one banner kind, and Shuffle on a plain
 * list. The generator is passed in, so a seed repeats an order.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/device/ads/AdLists.h"
#include "framework/core/data/HKeyValueData.h"

using namespace vesko;

namespace {

// A parse failure is recorded but does not stop the test, which then goes on with whatever the
// list holds.
HKeyValueData List(const char* a_szJson) {
    HKeyValueData list;
    EXPECT_TRUE(list.SetJsonString(a_szJson));
    return list;
}

std::vector<std::string> Keys(HKeyValueDataNode& a_node) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_node.Count(); ++i) keys.push_back(a_node[i]->Key());
    return keys;
}

// Reads through the result of FindChild unchecked, so use it only on nodes whose children are ads
// with an _id, not on a node of groups.
std::vector<std::string> Ids(HKeyValueDataNode& a_node) {
    std::vector<std::string> ids;
    for (int i = 0; i < a_node.Count(); ++i) ids.push_back(a_node[i]->FindChild("_id")->Value());
    return ids;
}

TEST(AdListsTest, SplitsByTypeAndGroupsBannersInOrderOfFirstAppearance) {
    HKeyValueData list = List(R"([
        {"_id":"7","ad_type":"1","is_group":"40"},
        {"_id":"3","ad_type":"2"},
        {"_id":"5","ad_type":"1","is_group":""},
        {"_id":"8","ad_type":"1","is_group":"40"},
        {"_id":"9","ad_type":"3"},
        {"_id":"6","ad_type":"1","is_group":"-2"},
        {"_id":"4","ad_type":"11","is_group":"0"},
        {"_id":"2","ad_type":"2"},
        {"_id":"1","ad_type":"7"}])");
    // Type 2 goes to quit, type 3 to start, and the rest become banner kinds. Ads 7 and 8 share
    // group 40, while 5 with an empty is_group, 6 with -2 and 4 with 0 each stand alone under
    // their own _id.
    AdLists lists = AdLists::Build(list);
    EXPECT_EQ(Keys(*lists.banner.ToKeyValueDataNode()), (std::vector<std::string>{"T1", "T11", "T12", "T7"}));
    HKeyValueDataNode& t1 = lists.banner["T1"];
    EXPECT_EQ(Keys(t1), (std::vector<std::string>{"40", "5", "6"})) << "is_group above 0, else the own _id";
    EXPECT_EQ(Ids(t1["40"]), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(Keys(lists.banner["T11"]), std::vector<std::string>{"4"});
    EXPECT_EQ(lists.banner["T12"].Count(), 0) << "the served kinds exist even when empty";
    EXPECT_EQ(Ids(*lists.quit.ToKeyValueDataNode()), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(Ids(*lists.start.ToKeyValueDataNode()), std::vector<std::string>{"9"});
}

TEST(AdListsTest, EntriesWithoutIdOrWithAnUnreadableTypeAreSkipped) {
    // The first three lack a usable _id: it is absent, empty or not a number. The next two have a
    // type that is a word or absent. Only the last entry is complete.
    HKeyValueData list = List(R"([
        {"ad_type":"1","is_group":"3"},
        {"_id":"","ad_type":"3"},
        {"_id":"x","ad_type":"3"},
        {"_id":"4","ad_type":"banner"},
        {"_id":"5"},
        {"_id":"6","ad_type":"3"}])");
    AdLists lists = AdLists::Build(list);
    EXPECT_EQ(Ids(*lists.start.ToKeyValueDataNode()), std::vector<std::string>{"6"});
    EXPECT_EQ(lists.banner["T1"].Count(), 0);
}

TEST(AdListsTest, ExpiryDropsGroupsByTheirFirstAdAndKeepsTheRest) {
    // Against 2026-12-18 09:30, ad 1 still runs and ad 7 has half an hour left. Ad 2 is over, and
    // 3 and 4 go because their end date is absent or unreadable. Group 50 stays whole on the
    // strength of ad 5, although ad 6 ended in 2020.
    HKeyValueData list = List(R"([
        {"_id":"1","ad_type":"1","view_date_end":"2026-12-31 00:00:00"},
        {"_id":"2","ad_type":"1","view_date_end":"2026-12-01 00:00:00"},
        {"_id":"3","ad_type":"1"},
        {"_id":"4","ad_type":"1","view_date_end":"soon"},
        {"_id":"5","ad_type":"1","is_group":"50","view_date_end":"2027-01-01 00:00:00"},
        {"_id":"6","ad_type":"1","is_group":"50","view_date_end":"2020-01-01 00:00:00"},
        {"_id":"7","ad_type":"1","view_date_end":"2026-12-18 10:00:00"}])");
    AdLists lists = AdLists::Build(list);
    HKeyValueDataNode& t1 = lists.banner["T1"];
    std::mt19937 random(7);
    const DateTime now(2026, 12, 18, 9, 30, 0);
    // The group's first ad decides, before its ads are shuffled.
    AdLists::ShuffleAndExpire(t1, now, random);
    std::vector<std::string> kept = Keys(t1);
    // The groups are shuffled too, so the keys are sorted before comparing.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"1", "50", "7"}));
    EXPECT_EQ(t1["50"].Count(), 2);
}

TEST(AdListsTest, TheSameSeedShufflesTheSameWay) {
    HKeyValueData list = List(R"([{"_id":"1","ad_type":"3"},{"_id":"2","ad_type":"3"},
        {"_id":"3","ad_type":"3"},{"_id":"4","ad_type":"3"},{"_id":"5","ad_type":"3"}])");
    AdLists a = AdLists::Build(list);
    AdLists b = AdLists::Build(list);
    // Two generators with one seed; a shared one would have moved on after the first shuffle.
    std::mt19937 ra(11), rb(11);
    AdLists::Shuffle(*a.start.ToKeyValueDataNode(), ra);
    AdLists::Shuffle(*b.start.ToKeyValueDataNode(), rb);
    EXPECT_EQ(Ids(*a.start.ToKeyValueDataNode()), Ids(*b.start.ToKeyValueDataNode()));
    // Sorting a copy of the ids shows that the shuffle neither dropped nor doubled an ad.
    std::vector<std::string> ids = Ids(*a.start.ToKeyValueDataNode());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5"})) << "nothing lost";
}

}  // namespace
