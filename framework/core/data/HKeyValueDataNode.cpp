/*
 * Implements the tree node: a text value with an ordered list of children, joined by a hash index
 * over the keys once the list has reached kIndexThreshold. FindChild uses the index when there is
 * one, and AppendChild keeps list and index in step. Parents own their children through shared
 * pointers and children point back weakly, so a node has to come from Create for these links to
 * work. Access through an indexer can change the tree: the text form creates a missing child, and
 * both forms empty a child that has expired.
 */
#include "framework/core/data/HKeyValueDataNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HTime.h"
#include "framework/core/data/JsonValue.h"
#include "platform/engine/Log.h"

namespace vesko {

HKeyValueDataNode::Ptr HKeyValueDataNode::Create(std::string a_strKey, std::string a_strValue,
                                                 NodeType a_type, std::string a_strArrayItemName) {
    return std::make_shared<HKeyValueDataNode>(Token{}, std::move(a_strKey), std::move(a_strValue), a_type,
                                               std::move(a_strArrayItemName));
}

HKeyValueDataNode::HKeyValueDataNode(Token, std::string a_strKey, std::string a_strValue, NodeType a_type,
                                     std::string a_strArrayItemName)
    : HValue(std::move(a_strValue)),
      m_type(a_type),
      m_strKey(std::move(a_strKey)),
      m_strKeyArray(std::move(a_strArrayItemName)) {}

HKeyValueDataNode::~HKeyValueDataNode() {
    if (m_list.empty()) return;
    // Children that nobody else holds hand their own children to this list before they go, so every node
    // is destroyed without children and the teardown never recurses.
    std::vector<Ptr> pending;
    pending.reserve(m_list.size());
    for (auto& entry : m_list) pending.push_back(std::move(entry.node));
    m_list.clear();
    while (!pending.empty()) {
        Ptr node = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means this list is the last owner; a child held elsewhere keeps its
        // subtree. In a chain 100,000 levels deep, each node passes through here in turn instead
        // of nesting as many destructor calls.
        if (node && node.use_count() == 1) {
            for (auto& entry : node->m_list) pending.push_back(std::move(entry.node));
            node->m_list.clear();
            node->m_dic.reset();
        }
    }
}

HKeyValueDataNode* HKeyValueDataNode::FindChild(std::string_view a_strKey) const {
    if (m_dic) {
        auto it = m_dic->find(a_strKey);
        return it == m_dic->end() ? nullptr : it->second;
    }
    for (const auto& entry : m_list) {
        // The entry's own key is compared, not the node's, because attaching the node to another
        // parent may change the key stored in the node.
        if (entry.key == a_strKey) return entry.node.get();
    }
    return nullptr;
}

HKeyValueDataNode& HKeyValueDataNode::AppendChild(std::string_view a_strKey, Ptr a_node) {
    // Taken before the pointer is moved into the list. It stays valid when the list grows, since
    // only the entries move and not the nodes.
    HKeyValueDataNode& node = *a_node;
    if (m_dic) {
        m_dic->emplace(std::string(a_strKey), &node);
    } else if (m_list.size() >= kIndexThreshold) {
        // The index is first built when a child arrives at a list of kIndexThreshold entries. The
        // newcomer is not in the list yet, so it is added separately after the loop.
        m_dic = std::make_unique<Index>();
        m_dic->reserve(m_list.size() * 2);
        for (const auto& entry : m_list) m_dic->emplace(entry.key, entry.node.get());
        m_dic->emplace(std::string(a_strKey), &node);
    }
    m_list.push_back(ChildEntry{std::string(a_strKey), std::move(a_node)});
    return node;
}

HKeyValueDataNode& HKeyValueDataNode::ChildRef(std::string_view a_strKey) {
    if (HKeyValueDataNode* child = FindChild(a_strKey)) return *child;
    Ptr child = Create(std::string(a_strKey));
    child->m_parent = weak_from_this();
    return AppendChild(a_strKey, std::move(child));
}

// Expiry empties the node but leaves it in its parent's list, so positions and references held by
// callers stay good.
void HKeyValueDataNode::ClearIfExpired() {
    if (IsExpired()) Clear();
}

HKeyValueDataNode& HKeyValueDataNode::operator[](std::string_view a_strKey) {
    HKeyValueDataNode& child = ChildRef(a_strKey);
    child.ClearIfExpired();
    return child;
}

HKeyValueDataNode::Ptr HKeyValueDataNode::operator[](int a_nIndex) {
    if (a_nIndex < 0 || a_nIndex >= Count()) return nullptr;
    Ptr child = m_list[static_cast<size_t>(a_nIndex)].node;
    child->ClearIfExpired();
    return child;
}

// Unlike the indexers, this does not test for expiry, so an expired child comes back with its
// content.
HKeyValueDataNode::Ptr HKeyValueDataNode::GetChild(std::string_view a_strKey) {
    return ChildRef(a_strKey).shared_from_this();
}

HKeyValueDataNode::Ptr HKeyValueDataNode::SetChild(std::string_view a_strKey, std::string a_strValue) {
    HKeyValueDataNode& child = ChildRef(a_strKey);
    child.SetValue(std::move(a_strValue));
    return child.shared_from_this();
}

void HKeyValueDataNode::Attach(std::string_view a_strKey, Ptr a_node) {
    // The key may be a view of the node's own key, which the assignment frees.
    std::string key(a_strKey);
    a_node->m_strKey = key;
    // A node that already has a parent stays in that parent's list as well; only its back link
    // moves here.
    a_node->m_parent = weak_from_this();
    AppendChild(key, std::move(a_node));
}

void HKeyValueDataNode::SetChild(std::string_view a_strKey, const Ptr& a_node) {
    if (!a_node) {
        engine::Log::Error("HKeyValueDataNode.SetChild(\"" + std::string(a_strKey) + "\"): no node given");
        return;
    }
    if (HKeyValueDataNode* existing = FindChild(a_strKey)) {
        // A snapshot first: the given node may share children with the one it is merged into.
        existing->SetJsonNode(JsonValue::FromNode(*a_node, false));
        return;
    }
    Attach(a_strKey, a_node);
}

void HKeyValueDataNode::AddChild(const Ptr& a_node) {
    // The count is just a starting point, since removals leave gaps: after "0" is removed from
    // "0", "1", "2" the count is 2, "2" is taken, and the new child becomes "3".
    int key = Count();
    char buf[16];
    for (;;) {
        const auto res = std::to_chars(buf, buf + sizeof buf, key);
        const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
        if (!ContainsKey(text)) {
            SetChild(text, a_node);
            return;
        }
        ++key;
    }
}

void HKeyValueDataNode::RemoveEntry(size_t a_nPosition) {
    ChildEntry& entry = m_list[a_nPosition];
    // The entry is a reference into the list, so the index and the back link are dealt with before
    // the erase invalidates it.
    if (m_dic) m_dic->erase(entry.key);
    // A node attached to several parents points back to the last one only, so the link is cut only
    // if it leads here.
    if (entry.node->m_parent.lock().get() == this) entry.node->m_parent.reset();
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(a_nPosition));
}

void HKeyValueDataNode::RemoveAt(int a_nIndex) {
    if (a_nIndex < 0 || a_nIndex >= Count()) return;
    RemoveEntry(static_cast<size_t>(a_nIndex));
}

void HKeyValueDataNode::RemoveKey(std::string_view a_strKey) {
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i].key == a_strKey) {
            RemoveEntry(i);
            return;
        }
    }
}

void HKeyValueDataNode::Clear() {
    SetValue(std::string());
    // The children move to a local list, so this node is already empty when they are unlinked and
    // released.
    std::vector<ChildEntry> children;
    children.swap(m_list);
    m_dic.reset();
    for (auto& entry : children) {
        if (entry.node->m_parent.lock().get() == this) entry.node->m_parent.reset();
    }
}

HParams& HKeyValueDataNode::Params() {
    if (!m_params) m_params = std::make_unique<HParams>();
    return *m_params;
}

void HKeyValueDataNode::SetExpireTime(const DateTime& a_dtExpireTime) {
    m_dtExpireTime = a_dtExpireTime;
    m_bExpireTimeExist = true;
}

// The comparison is strict, so a node is still good at exactly its expiry time. A clock installed
// with HTime::SetNow governs this too.
bool HKeyValueDataNode::IsExpired() const { return m_bExpireTimeExist && m_dtExpireTime < HTime::Now(); }

void HKeyValueDataNode::ShuffleChilds() {
    thread_local std::mt19937 random{std::random_device{}()};
    // The index maps keys to nodes and not to positions, so reordering the list leaves it correct;
    // the sorts rely on this too.
    std::shuffle(m_list.begin(), m_list.end(), random);
}

namespace {

// Culture-like order: letters compare without regard to case first, then lower case before upper case.
struct CollationKey {
    std::string folded;
    std::string original;
};

CollationKey MakeCollationKey(const std::string& a_str) {
    CollationKey key{a_str, a_str};
    for (char& c : key.folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool CollationLess(const CollationKey& a, const CollationKey& b) {
    if (int c = a.folded.compare(b.folded); c != 0) return c < 0;
    // Equal folded forms have equal length, and where the originals differ one letter is lower
    // case and the other upper, so looking at a alone decides. "apple" comes before "Apple", and
    // both before "Banana".
    const size_t n = a.original.size();
    for (size_t i = 0; i < n; ++i) {
        if (a.original[i] != b.original[i]) {
            const bool aLower = a.original[i] >= 'a' && a.original[i] <= 'z';
            return aLower;
        }
    }
    return false;
}

}  // namespace

// Sorts positions instead of entries, so that a_values, read once in list order, stays aligned
// with a_list until the entries are moved at the end.
template <class Value>
static bool SortChildren(std::vector<Value>& a_values, bool a_bDesc, bool a_bTotalOrder, auto a_less,
                         auto& a_list) {
    using Entry = std::remove_reference_t<decltype(a_list[0])>;
    const size_t n = a_list.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    auto before = [&](size_t x, size_t y) {
        // Descending order swaps the operands instead of negating the result, so rows with equal
        // values keep their earlier order in both directions.
        return a_bDesc ? a_less(a_values[y], a_values[x]) : a_less(a_values[x], a_values[y]);
    };
    if (a_bTotalOrder) {
        // A stable sort gives exactly the order of the selection sort that takes the earliest best each time.
        std::stable_sort(order.begin(), order.end(), before);
    } else {
        // With a NaN among the values, std::less is no strict weak ordering and std::stable_sort
        // would be undefined. This selection sort ends after a fixed number of steps whatever the
        // comparison answers.
        for (size_t i = 0; i < n; ++i) {
            size_t best = i;
            for (size_t j = i + 1; j < n; ++j) {
                if (before(order[j], order[best])) best = j;
            }
            // Brings the best position to the front and shifts the ones it passes by one, keeping
            // their order: with i = 0 and best = 2, [a, b, c] becomes [c, a, b].
            std::rotate(order.begin() + static_cast<std::ptrdiff_t>(i),
                        order.begin() + static_cast<std::ptrdiff_t>(best),
                        order.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        }
    }
    std::vector<Entry> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(a_list[i]));
    a_list = std::move(sorted);
    return true;
}

bool HKeyValueDataNode::SortAsString(std::string_view a_sortKey, bool a_bDesc) {
    if (m_list.size() < 2 || !m_list[0].node->ContainsKey(a_sortKey)) return false;
    std::vector<CollationKey> values;
    values.reserve(m_list.size());
    // Only the first row was checked for the member; the indexer creates it in other rows that
    // lack it, so sorting can add members.
    for (auto& entry : m_list) values.push_back(MakeCollationKey((*entry.node)[a_sortKey].Value()));
    return SortChildren(values, a_bDesc, true, CollationLess, m_list);
}

bool HKeyValueDataNode::SortAsDecimal(std::string_view a_sortKey, bool a_bDesc) {
    if (m_list.size() < 2 || !m_list[0].node->ContainsKey(a_sortKey)) return false;
    std::vector<double> values;
    values.reserve(m_list.size());
    bool totalOrder = true;
    for (auto& entry : m_list) {
        values.push_back((*entry.node)[a_sortKey].ValueDouble());
        if (std::isnan(values.back())) totalOrder = false;
    }
    return SortChildren(values, a_bDesc, totalOrder, std::less<double>(), m_list);
}

// The handle shares this node, so changes made through it show here as well.
HKeyValueData HKeyValueDataNode::ToKeyValueData() { return HKeyValueData(shared_from_this()); }

}  // namespace vesko
