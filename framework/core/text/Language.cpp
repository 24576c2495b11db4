/*
 * Serves texts by key from one table held in a process-wide state. A lookup first makes sure the
 * table is loaded, then passes the key through the age rule, then searches. Changing the language
 * only marks the table stale, so the next lookup reloads it, while changing the locale reloads at
 * once. Each load picks its table from the current language and locale together.
 */
#include "framework/core/text/Language.h"

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>

#include "framework/core/AppHooks.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/PackagedXmlTable.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

namespace vesko {

namespace {

struct State {
    std::string _SelLocale = "us";
    // -1 means no type was set in this process; LANGUAGE_TYPE then asks the stored setting at each
    // call.
    int32_t m_nLanguageType = -1;
    std::optional<std::array<std::string, 2>> _strLanguageNames;
    bool m_bInitXml = false;
    NamedEntries<std::string> m_dicItems;
    HKeyValueDataNode::Ptr _ReplaceStrings;
    bool m_bBadTypeLogged = false;
};

State& state() {
    static State s;
    return s;
}

constexpr std::array<const char*, 2> kLanguageStringName = {"korean", "english"};
constexpr const char* kSettingKey = "LANGUAGE_TYPE";

void ReplaceAll(std::string& a_text, std::string_view a_from, std::string_view a_to) {
    size_t pos = 0;
    while ((pos = a_text.find(a_from, pos)) != std::string::npos) {
        a_text.replace(pos, a_from.size(), a_to);
        // Continues after the inserted text, so a replacement that contains the searched text is
        // not replaced again.
        pos += a_to.size();
    }
}

// The entry's text as the screens show it: "\n" pairs become line feeds, and markup escaped twice in the file
// (a rich-text tag, for instance) arrives as markup.
std::string EntryText(const pugi::xml_node& a_element) {
    std::string text = PackagedXmlTable::InnerText(a_element);
    ReplaceAll(text, "\\n", "\n");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
    // "&amp;" comes last: text reading "&amp;lt;" ends as "&lt;". Done first, it would turn into
    // "<" and lose one more level of escaping than intended.
    ReplaceAll(text, "&amp;", "&");
    return text;
}

// The pointer leads into the table and holds only until the table is cleared, so callers copy the
// text at once.
const std::string* Find(std::string_view a_strKey) {
    if (a_strKey.empty()) return nullptr;
    const auto& items = state().m_dicItems;
    const auto found = items.find(a_strKey);
    return found != items.end() ? &found->second : nullptr;
}

void EnsureLoaded() {
    if (state().m_bInitXml) return;
    // After a language change the old entries are still here. Loading keeps the first entry of a
    // name, so without this clearing the old language's texts would win.
    state().m_dicItems.clear();
    Language::Init(false);
}

}  // namespace

int32_t Language::LANGUAGE_TYPE() {
    State& s = state();
    const int32_t type = s.m_nLanguageType >= 0 ? s.m_nLanguageType : AppHooks::Get()->GetInt(kSettingKey, 0);
    if (type == 0 || type == 1) return type;
    // A value no table exists for would index past the tables: it reads as English.
    if (!s.m_bBadTypeLogged) {
        s.m_bBadTypeLogged = true;
        engine::Log::Warning("Language: LANGUAGE_TYPE " + std::to_string(type) +
                             " is no language; English is used");
    }
    return 1;
}

void Language::SetLANGUAGE_TYPE(int32_t a_nValue) {
    State& s = state();
    // Compares with the type set in this process, not the stored one, so a first call stores its
    // value even if the setting already holds it.
    if (a_nValue == s.m_nLanguageType) return;
    AppHooks::Get()->SetInt(kSettingKey, a_nValue);
    s.m_nLanguageType = a_nValue;
    s.m_bInitXml = false;
}

// LANGUAGE_TYPE answers only 0 or 1, which keeps this index inside the two-element array.
std::string Language::LANGUAGE_PREFIX() { return LANGUAGE_PREFIXS[LANGUAGE_TYPE()]; }

std::string Language::LANGUAGE_NAME() { return GetString(kLanguageStringName[LANGUAGE_TYPE()]); }

const std::array<std::string, 2>& Language::LANGUAGE_NAMES() {
    State& s = state();
    if (!s._strLanguageNames)
        s._strLanguageNames = std::array<std::string, 2>{GetString("korean"), GetString("english")};
    return *s._strLanguageNames;
}

const std::string& Language::SelLocale() { return state()._SelLocale; }

void Language::Init(bool a_bReload) {
    State& s = state();
    if (a_bReload) {
        s.m_bInitXml = false;
        s.m_dicItems.clear();
    }
    // A negative result means no language was stored yet. This must come before the table name is
    // built, since it decides the language, and before the check below, since setting the type
    // clears the loaded flag.
    if (AppHooks::Get()->GetInt(kSettingKey, -1) < 0)
        SetLANGUAGE_TYPE(engine::Platform::GetSystemLanguage() == engine::SystemLanguage::Korean ? 0 : 1);
    if (s.m_bInitXml) return;
    const std::string table =
        std::string(LANGUAGE_PREFIXS[LANGUAGE_TYPE()]) + "_" + s._SelLocale + "_strings";
    PackagedXmlTable::Load(table, "language", DEBUG_MODE,
                           [&s](const std::string& a_strName, const pugi::xml_node& a_element) {
                               return s.m_dicItems.emplace(a_strName, EntryText(a_element)).second;
                           });
    // Set even when the load delivered nothing, so a missing table is not read again at every
    // lookup.
    s.m_bInitXml = true;
}

std::string Language::GetString(std::string_view a_strName) {
    EnsureLoaded();
    // The search uses the key after the age rule only: if a suffixed key has no entry the result
    // is "", not the plain key's text.
    const std::string* text = Find(CheckReplaceStrings(a_strName));
    return text ? *text : std::string();
}

std::string Language::GetString(std::string_view a_strName01, std::string_view a_strName02) {
    EnsureLoaded();
    // An entry with empty text counts as found, so the second key is tried only when the first has
    // no entry.
    if (const std::string* text = Find(CheckReplaceStrings(a_strName01))) return *text;
    if (const std::string* text = Find(CheckReplaceStrings(a_strName02))) return *text;
    return {};
}

// Each missing piece, be it the configuration node, the child's age, the section or its list,
// returns the key unchanged. With a footer "_A", a listed key "K" becomes "K_A". An age of exactly
// 12.0 takes the "IF_AGE_OVER_12" section.
std::string Language::CheckReplaceStrings(std::string_view a_strName) {
    State& s = state();
    if (!s._ReplaceStrings) s._ReplaceStrings = Config::GetNode("REPLACE_LANGUAGE_STRINGS");
    if (!s._ReplaceStrings) return std::string(a_strName);
    const std::optional<double> age = AppHooks::Get()->SelBabyAge();
    if (!age) return std::string(a_strName);
    HKeyValueDataNode* section =
        s._ReplaceStrings->FindChild(*age >= 12.0 ? "IF_AGE_OVER_12" : "IF_AGE_UNDER_12");
    if (!section) return std::string(a_strName);
    HKeyValueDataNode* strings = section->FindChild("STRINGS");
    if (!strings) return std::string(a_strName);
    HParams& listed = strings->Params();
    // The listed keys are copied once into the node's parameters as flags, so later calls find a
    // key by name instead of walking the children.
    if (listed.Count() == 0) {
        for (int i = 0; i < strings->Count(); ++i) {
            if (const auto key = (*strings)[i]) listed.SetBool(key->Value(), true);
        }
    }
    const bool* flag = listed.TryGet<bool>(a_strName);
    if (!flag || !*flag) return std::string(a_strName);
    const HKeyValueDataNode* footer = section->FindChild("FOOTER");
    return std::string(a_strName) + (footer ? footer->Value() : std::string());
}

void Language::SetLocale(std::string_view a_strLocale) {
    State& s = state();
    if (a_strLocale == s._SelLocale) return;
    s._SelLocale = a_strLocale == "kr" ? "kr" : "us";
    Init(true);
}

void Language::ResetForTests() { state() = State(); }

}  // namespace vesko
