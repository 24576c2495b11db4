/*
 * Loads a packaged XML table once, at the first lookup, into a process-wide map from array name to
 * key-value tree. Lookups go through the same load step, so callers need not call it first.
 */
#include "framework/core/text/Arrays.h"

#include <pugixml.hpp>
#include <unordered_map>

#include "framework/core/text/PackagedXmlTable.h"

namespace vesko {

namespace {

struct State {
    bool m_bInitXml = false;
    NamedEntries<HKeyValueData> m_dicItems;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Arrays::Init() {
    State& s = state();
    if (s.m_bInitXml) return;
    PackagedXmlTable::Load(PackagedXmlTable::FileFor(strFileName, ARRAY_TYPE, "array"), "arrays", DEBUG_MODE,
                           [&s](const std::string& a_strName, const pugi::xml_node& a_element) {
                               // The first array of a name wins; a later one leaves the map as it
                               // is.
                               if (s.m_dicItems.contains(a_strName)) return false;
                               HKeyValueData items;
                               // Keys are positions as decimal text, so three child nodes become
                               // "0", "1" and "2".
                               int i = 0;
                               for (pugi::xml_node item = a_element.first_child(); item;
                                    item = item.next_sibling())
                                   items[std::to_string(i++)].SetValue(PackagedXmlTable::InnerText(item));
                               s.m_dicItems.emplace(a_strName, std::move(items));
                               return true;
                           });
    // Set once Load returns, even if it added nothing, so an empty table is not loaded again.
    s.m_bInitXml = true;
}

HKeyValueData Arrays::GetArray(std::string_view a_strName) {
    Init();
    const auto& items = state().m_dicItems;
    const auto found = items.find(a_strName);
    return found != items.end() ? found->second : HKeyValueData();
}

void Arrays::ResetForTests() {
    state().m_dicItems.clear();
    state().m_bInitXml = false;
}

}  // namespace vesko
