#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vesko::engine::templates {
struct Template;
}

namespace vesko::check_templates {

// The packaged string tables, by table name ("ko_kr_strings"...): key -> text.
using StringTables = std::map<std::string, std::map<std::string, std::string>>;

// Reads every "*_strings.xml" table in the folder; none when the folder has none. A table is read loosely:
// each <string name="...">text</string> line is one entry, its entities undone.
StringTables ReadStringTables(const std::filesystem::path& a_folder);

// The texts some table gives a key that another table translates differently, e.g. "ON" when the Korean
// table reads "켜짐": shown as it is, such a text would be in one language on every screen.
std::vector<std::string> TranslatedTexts(const StringTables& a_tables);

// One error line for every text component whose own text is in a language the tables translate: Korean
// (Hangul) always, or one of a_translated. Such a text reads the same in every language; a screen's text
// comes from a language selector's table key or from its code, and the template's own text stays empty.
std::vector<std::string> FixedTextErrors(const engine::templates::Template& a_template,
                                         const std::vector<std::string>& a_translated);

}  // namespace vesko::check_templates
