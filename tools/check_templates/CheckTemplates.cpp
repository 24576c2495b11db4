// Reads and checks every template under a folder (default resources/templates) and prints every error.
// Texts that read below the contrast they need over their images' colours are errors, and texts in a
// language the string tables translate (tables from --strings, default the folder's sibling
// "String") are errors too: a template's text would read the same in every language.
// Exit status: 0 when all are sound, 1 when any is not, 2 for bad options.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/templates/Templates.h"
#include "tools/check_templates/FixedTexts.h"
#include "tools/check_templates/TextContrast.h"

int main(int argc, char** argv) {
    using vesko::engine::Templates;
    std::filesystem::path folder = "resources/templates";
    std::filesystem::path strings;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: %s [--rect-kind KIND] [--strings DIR] [FOLDER]\n"
                "Checks every *.json template under FOLDER (default resources/templates); DIR holds the\n"
                "string tables (default FOLDER/../String).\n",
                argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "--rect-kind") == 0 && i + 1 < argc) {
            Templates::SetRectKind(argv[++i]);
        } else if (std::strcmp(argv[i], "--strings") == 0 && i + 1 < argc) {
            strings = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
            return 2;
        } else {
            folder = argv[i];
        }
    }
    vesko::engine::Log::SetConsoleEnabled(false);

    const auto paths = Templates::List(folder);
    auto errors = Templates::CheckFolder(folder);
    if (strings.empty()) {
        std::filesystem::path normal = folder.lexically_normal();
        if (normal.filename().empty()) normal = normal.parent_path();
        strings = normal.parent_path() / "String";
    }
    const auto translated =
        vesko::check_templates::TranslatedTexts(vesko::check_templates::ReadStringTables(strings));
    for (const auto& path : paths) {
        std::vector<std::string> unused;
        if (const auto model = Templates::Get(folder, path, &unused)) {
            for (auto& e : vesko::check_templates::FixedTextErrors(*model, translated))
                errors.push_back(std::move(e));
            for (auto& e : vesko::check_templates::ContrastErrors(*model)) errors.push_back(std::move(e));
        }
    }
    std::set<std::string> failed;
    size_t count = 0;
    for (const auto& e : errors) {
        std::printf("%s\n", e.c_str());
        // Indented lines detail the nested template of the error above them.
        if (e.empty() || e[0] == ' ') continue;
        ++count;
        failed.insert(e.substr(0, e.find(": ")));
    }
    std::printf("%zu error%s in %zu of %zu templates\n", count, count == 1 ? "" : "s", failed.size(),
                paths.size());
    return errors.empty() ? 0 : 1;
}
