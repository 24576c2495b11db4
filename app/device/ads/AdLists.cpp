/*
 * Splits the flat house-ad list into start, quit and grouped banner lists, and puts lists into
 * random order. Build copies each usable entry, so the source list keeps its content and order and
 * can be split again. Shuffling works on the split lists in place, by detaching the children and
 * attaching them again in the new order.
 */
#include "app/device/ads/AdLists.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

constexpr int kValidKinds[] = {1, 11, 12};

// Gives a value only for a non-empty text that parses to a number without a fraction: "12" gives
// 12, while "12.5" and a missing node give nothing.
std::optional<int> WholeNumber(HKeyValueDataNode* a_node) {
    if (!a_node) return std::nullopt;
    const std::string& text = a_node->Value();
    if (text.empty()) return std::nullopt;
    const std::optional<double> value = HString::TryParseDouble(text, false);
    if (!value || *value != static_cast<double>(static_cast<long long>(*value))) return std::nullopt;
    return static_cast<int>(*value);
}

// Children of a node, detached in their order.
std::vector<HKeyValueDataNode::Ptr> TakeChildren(HKeyValueDataNode& a_node) {
    std::vector<HKeyValueDataNode::Ptr> children;
    children.reserve(static_cast<size_t>(a_node.Count()));
    // The pointers are collected before Clear, so the children stay alive while they are detached.
    for (int i = 0; i < a_node.Count(); ++i) children.push_back(a_node[i]);
    a_node.Clear();
    return children;
}

}  // namespace

std::string AdLists::GroupKey(HKeyValueDataNode& a_entry) {
    const std::optional<int> id = WholeNumber(a_entry.FindChild("_id"));
    if (!id) return {};
    const std::optional<int> group = WholeNumber(a_entry.FindChild("is_group"));
    // An entry with "_id" 7 and "is_group" 3 gets "3"; with "is_group" 0, missing or unreadable it
    // gets "7" and forms a group under its own id.
    return HString::ToItoa(group && *group > 0 ? *group : *id);
}

AdLists AdLists::Build(HKeyValueData& a_adList) {
    AdLists lists;
    lists.start.SetType(HKeyValueNodeType::Array);
    lists.quit.SetType(HKeyValueNodeType::Array);
    // Indexing creates the node. This is no filter: an entry of another kind, such as 4, gets its
    // own "T4" below.
    for (int kind : kValidKinds) lists.banner["T" + HString::ToItoa(kind)];
    int skipped = 0;
    for (int i = 0; i < a_adList.Count(); ++i) {
        HKeyValueDataNode::Ptr entry = a_adList[i];
        const std::string group = entry ? GroupKey(*entry) : std::string();
        const std::optional<int> type = entry ? WholeNumber(entry->FindChild("ad_type")) : std::nullopt;
        if (group.empty() || !type) {
            ++skipped;
            continue;
        }
        if (*type == kQuitType) {
            lists.quit.AddChild(entry->AllocClone());
        } else if (*type == kStartType) {
            lists.start.AddChild(entry->AllocClone());
        } else {
            HKeyValueDataNode& groups = lists.banner["T" + HString::ToItoa(*type)];
            HKeyValueDataNode& ads = groups[group];
            ads.SetType(HKeyValueNodeType::Array);
            ads.AddChild(entry->AllocClone());
        }
    }
    if (skipped > 0) engine::Log::Warning("AdManager: " + HString::ToItoa(skipped) + " ad entries skipped");
    return lists;
}

void AdLists::Shuffle(HKeyValueDataNode& a_node, std::mt19937& a_random) {
    std::vector<HKeyValueDataNode::Ptr> children = TakeChildren(a_node);
    std::shuffle(children.begin(), children.end(), a_random);
    for (auto& child : children) a_node.SetChild(std::string(child->Key()), child);
}

void AdLists::ShuffleAndExpire(HKeyValueDataNode& a_groups, const DateTime& a_now, std::mt19937& a_random) {
    Shuffle(a_groups, a_random);
    std::vector<HKeyValueDataNode::Ptr> groups = TakeChildren(a_groups);
    for (auto& group : groups) {
        HKeyValueDataNode::Ptr first = group->Count() > 0 ? (*group)[0] : nullptr;
        HKeyValueDataNode* end = first ? first->FindChild("view_date_end") : nullptr;
        const std::optional<DateTime> until = end ? HString::TryParseDateTime(end->Value()) : std::nullopt;
        // The first ad speaks for its whole group, so it is read before the group's own shuffle
        // can change which ad is first. A skipped group is gone, because TakeChildren has already
        // emptied a_groups; an empty group goes the same way.
        if (!until || *until < a_now) continue;
        Shuffle(*group, a_random);
        a_groups.SetChild(std::string(group->Key()), group);
    }
}

}  // namespace vesko
