#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"  // brings Object.h, complete

namespace vesko::engine {

namespace templates {
struct Template;
}

// Screens, popups and rows as data: JSON files under <resources>/templates, named by their path without the
// extension ("Popup/PopupAlert"). A template is read and checked whole once and then kept; one that fails any
// check instantiates nothing. The format is described in docs (see TemplateLoader.cpp for the reader).
class Templates {
public:
    // The clone of the template's tree under the parent (or as a root of the active scene), its root named
    // the template's root + "(Clone)", woken like Object::Instantiate. None, with the errors logged, when the
    // template is missing or fails a check.
    static Object* Instantiate(std::string_view a_path, Object* a_parent = nullptr);

    // Reads and checks without instantiating: every error found, none when the template is sound.
    static std::vector<std::string> Load(std::string_view a_path);
    static std::vector<std::string> Load(const std::filesystem::path& a_folder, std::string_view a_path);

    // Whether a file for the path exists under the current engine's templates folder.
    static bool Exists(std::string_view a_path);

    // The template paths found under a folder (every *.json, without the extension, '/'-separated), sorted.
    static std::vector<std::string> List(const std::filesystem::path& a_folder);
    // Loads every template under the folder and answers every error of every one.
    static std::vector<std::string> CheckFolder(const std::filesystem::path& a_folder);

    // <resources>/templates of the current engine; empty without one.
    static std::filesystem::path Folder();

    // Forgets every parsed template (after template files change on disk).
    static void ClearCache();

    // The registered kind a node's "rect" object fills (default "RectTransform").
    static void SetRectKind(std::string a_kind);
    static std::string RectKind();

    // The checked form, from the cache when already read; null with the errors filled on failure.
    static std::shared_ptr<const templates::Template> Get(const std::filesystem::path& a_folder,
                                                          std::string_view a_path,
                                                          std::vector<std::string>* a_errors);
    // Builds a checked template's tree (see Instantiate).
    static Object* Build(const templates::Template& a_template, Object* a_parent);
};

}  // namespace vesko::engine
