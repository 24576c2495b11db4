/*
 * Keeps a process-wide map from name to colour, filled from packaged XML at the first lookup.
 * Texts are parsed while loading, so a lookup is only a search in the map, and the hexadecimal
 * form is made anew from the found colour on each call.
 */
#include "framework/core/text/Colors.h"

#include <pugixml.hpp>
#include <unordered_map>

#include "framework/core/text/HColor.h"
#include "framework/core/text/PackagedXmlTable.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

struct State {
    bool m_bInitXml = false;
    NamedEntries<engine::Color> m_dicItems;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Colors::Init() {
    State& s = state();
    if (s.m_bInitXml) return;
    PackagedXmlTable::Load(PackagedXmlTable::FileFor(strFileName, COLOR_TYPE, "normal_colors"), "colors",
                           DEBUG_MODE, [&s](const std::string& a_strName, const pugi::xml_node& a_element) {
                               // Only names that gave a colour are in the map, so a later element
                               // can still supply a name whose earlier text was rejected.
                               if (s.m_dicItems.contains(a_strName)) return false;
                               HColor color;
                               // A colour that is no hexadecimal text is left out; its name reads as black.
                               if (color.TryFromHexString(PackagedXmlTable::InnerText(a_element)))
                                   s.m_dicItems.emplace(a_strName, color.ToColor());
                               else
                                   engine::Log::Error("colors : not a colour => " + a_strName);
                               // Also returned for a rejected text; false is kept for a name
                               // already present.
                               return true;
                           });
    s.m_bInitXml = true;
}

engine::Color Colors::GetColor(std::string_view a_strName) {
    Init();
    const auto& items = state().m_dicItems;
    const auto found = items.find(a_strName);
    return found != items.end() ? found->second : engine::Color::Black();
}

std::string Colors::GetColorHexString(std::string_view a_strName) {
    // An unknown name gives the digits of black, as GetColor falls back to it.
    return HColor::Create().SetColor(GetColor(a_strName)).ToHexString();
}

void Colors::ResetForTests() {
    // Entries left here would win over the reloaded ones, since loading keeps names it already
    // finds.
    state().m_dicItems.clear();
    state().m_bInitXml = false;
}

}  // namespace vesko
