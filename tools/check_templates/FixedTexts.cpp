/*
 * Finds texts in templates that would stay in one language whatever the player selects. The string
 * tables are read first, then reduced to a sorted list of the texts that differ between tables,
 * and each template's Text components are held against that list and against the Hangul ranges.
 * The steps share no state; the one tie between them is the order of the list, which the last step
 * searches by halves.
 */
#include "tools/check_templates/FixedTexts.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <variant>

#include "platform/engine/Registry.h"
#include "platform/engine/templates/TemplateModel.h"

namespace vesko::check_templates {

namespace {

// Replaces the five predefined XML entities, one kind after another. The ampersand has to come
// last: "&amp;lt;" stands for the literal "&lt;", and undoing "&amp;" first would let a later pass
// turn it into "<". The search resumes behind each replacement, so a new "&" is not read again.
std::string Unescape(std::string a_text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = 0; (at = a_text.find(from, at)) != std::string::npos; at += std::string(to).size())
            a_text.replace(at, std::string(from).size(), to);
    return a_text;
}

// U+AC00..U+D7A3 (Hangul syllables) and U+1100..U+11FF, U+3130..U+318F (jamo) in UTF-8.
bool HasHangul(const std::string& a_text) {
    // Moves on byte by byte; continuation bytes never look like the lead byte of a three-byte
    // sequence, so nothing is decoded from the middle of a character. The bytes EC BC 9C, for
    // example, give U+CF1C, a syllable. The bound keeps both following bytes inside the string.
    for (size_t i = 0; i + 2 < a_text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(a_text[i]);
        if ((b0 & 0xF0u) != 0xE0u) continue;
        const unsigned cp = ((b0 & 0x0Fu) << 12) |
                            ((static_cast<unsigned char>(a_text[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(a_text[i + 2]) & 0x3Fu);
        if ((cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF) ||
            (cp >= 0x3130 && cp <= 0x318F))
            return true;
    }
    return false;
}

// Climbs from the node to the root, whose parent is negative, and puts each name in front:
// "Label", then "Body/Label", then "Canvas/Body/Label".
std::string NodePath(const engine::templates::Template& a_template, int a_nNode) {
    std::string path;
    for (int n = a_nNode; n >= 0; n = a_template.nodes[static_cast<size_t>(n)].parent)
        path = a_template.nodes[static_cast<size_t>(n)].name + (path.empty() ? "" : "/" + path);
    return path;
}

}  // namespace

StringTables ReadStringTables(const std::filesystem::path& a_folder) {
    StringTables tables;
    // With the error code, a folder that cannot be opened gives an empty loop and so no tables,
    // not an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(a_folder, ec)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = "_strings.xml";
        // The name must be longer than the suffix, so a file called just "_strings.xml" is passed
        // over.
        if (file.size() <= suffix.size() ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        auto& table = tables[entry.path().stem().string()];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t name = line.find("<string name=\"");
            if (name == std::string::npos) continue;
            // 14 is the length of the searched tag start, up to and including the opening quote.
            const size_t keyAt = name + 14, keyEnd = line.find('"', keyAt);
            // When the closing quote is not found, this search starts at npos and finds nothing
            // either, so one check below covers all three positions.
            const size_t textAt = line.find('>', keyEnd), textEnd = line.rfind("</string>");
            if (keyEnd == std::string::npos || textAt == std::string::npos || textEnd == std::string::npos ||
                textEnd < textAt)
                continue;
            // The first entry wins when a key occurs twice in a table, because emplace does not
            // overwrite.
            table.emplace(line.substr(keyAt, keyEnd - keyAt),
                          Unescape(line.substr(textAt + 1, textEnd - textAt - 1)));
        }
    }
    return tables;
}

std::vector<std::string> TranslatedTexts(const StringTables& a_tables) {
    std::set<std::string> texts;
    for (const auto& [name, table] : a_tables) {
        for (const auto& [key, text] : table) {
            if (text.empty()) continue;
            for (const auto& [otherName, other] : a_tables) {
                const auto found = other.find(key);
                // A key that the other table lacks is no difference, and a table compared with
                // itself finds equal text, so it needs no exception.
                if (found != other.end() && found->second != text) {
                    texts.insert(text);
                    break;
                }
            }
        }
    }
    // Comes out of the set sorted and without duplicates, as the binary search in FixedTextErrors
    // requires.
    return {texts.begin(), texts.end()};
}

std::vector<std::string> FixedTextErrors(const engine::templates::Template& a_template,
                                         const std::vector<std::string>& a_translated) {
    std::vector<std::string> errors;
    for (size_t n = 0; n < a_template.nodes.size(); ++n) {
        for (const auto& component : a_template.nodes[n].components) {
            if (!component.kind || component.kind->name != "Text") continue;
            for (const auto& field : component.fields) {
                if (!field.field || field.field->name != "text") continue;
                const auto* text = std::get_if<std::string>(&field.value);
                if (!text || text->empty()) continue;
                // Compares the whole text exactly; a translated word inside a longer sentence does
                // not match.
                const bool translated = std::binary_search(a_translated.begin(), a_translated.end(), *text);
                if (!HasHangul(*text) && !translated) continue;
                // The path followed by ": " has to come first: the command-line tool cuts the line
                // there to count the failed templates.
                errors.push_back(a_template.path + ": " + NodePath(a_template, static_cast<int>(n)) +
                                 ": the fixed text \"" + *text +
                                 "\" reads the same in every language (give it a table key)");
            }
        }
    }
    return errors;
}

}  // namespace vesko::check_templates
