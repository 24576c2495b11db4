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
// check instantiates nothing.
//
// The file holds one object, the root node. A node:
//   "name"        text without '/' or ':'; required below the root (the root defaults to the file name)
//   "active"      bool (default true)
//   "position", "rotation", "scale"   [x, y, z] (rotation in degrees; [x, y] means z 0)
//   "rect"        {field: value} of the rect kind (RectTransform), added as the node's first component
//   "components"  [{"type": registered kind, "enabled": bool, "fields": {field: value}}]
//   "children"    [node], in sibling order
//   "template"    "Path/Name": this node is a copy of that template (its own "name", "active", transform,
//                 "components" and "children" are applied to / added after the copy's root)
//   "comment"     ignored, at node, component, field and listener level
// Field values by kind: bool true/false; int a whole number; float a number; text "..."; enum a value name or
// number; colour [r, g, b(, a)] from 0 to 1 or "#RRGGBB(AA)"; Vec2 [x, y]; Vec3 [x, y, z]; rect offsets
// {"left", "right", "top", "bottom"} or [l, r, t, b]; arrays [...]; template and asset references the
// resource path text (or null); object references the path from the root ("" or "." the root, "Body/Title",
// or null); component references "Body/Title:Text" (or "Body/Title": the first component that fits the
// field); events [listener], a listener being
//   {"target": object path, "component": kind on it, "method": registered method, "arg": fixed argument}
// where "arg" is read as the method's parameter (bool, int, float, text, [x, y], an object path or a
// component path); without "arg" the method takes nothing or, failing that, the event's own argument
// ("eventArg": true asks for the latter); "argKind" picks among overloads.
// A template, its nested copies included, holds at most 10000 nodes, 128 levels below its root and a run of
// 16 templates nested in one another (TemplateLoader's limits); past any of them it fails, naming the chain.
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
    // A second folder whose templates come first: a path found there is read from there, any other from
    // Folder(). Test worlds put stand-in screens in it; empty (the default) for none.
    static void SetOverlayFolder(std::filesystem::path a_folder);
    static std::filesystem::path OverlayFolder();
    // The folder a path is read from: the overlay when it holds the path, else Folder().
    static std::filesystem::path FolderOf(std::string_view a_path);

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
