/*
 * Turns template files into live object trees, reading and checking each file once per folder and
 * keeping the checked result in a process-wide cache behind one mutex. A load goes from FolderOf
 * through Get to a TemplateLoader, which calls back into Get for nested templates; per-thread
 * state tracks the current run of nesting and its failures. Build then makes the objects in two
 * passes, since a field may refer to a node that comes later. Failures come back as text, and
 * Instantiate logs them and returns null.
 */
#include "platform/engine/templates/Templates.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/templates/TemplateLoader.h"
#include "platform/engine/templates/TemplateModel.h"

namespace vesko::engine {

using templates::Template;

namespace {

struct Cache {
    // Guards the other members. It is not recursive, so code that holds it must not call another
    // method that locks, such as OverlayFolder, RectKind or Get.
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> loaded;
    std::string rectKind = "RectTransform";
    std::filesystem::path overlay;
};

Cache& cache() {
    // Made on first use, so that code running during static initialisation can call in without
    // depending on the order of translation units.
    static Cache c;
    return c;
}

// The templates being read on this thread, outermost first: a nested template met again is a loop.
thread_local std::vector<std::string> t_loading;
// The templates that failed while the outermost one is read: each is read once, however often it is nested,
// so that a failure deep in a fan of nested templates is not read again for every copy.
thread_local std::set<std::string, std::less<>> t_failed;

// Takes the part of a Key after the newline: "ui\nPopup/A" gives "Popup/A". Without a newline,
// find returns npos, npos + 1 wraps to 0 and the whole text comes back.
std::string PathOf(const std::string& a_key) { return a_key.substr(a_key.find('\n') + 1); }

// With A and B being read and A asked for again, this gives "A > B > A".
std::string LoadingChain(std::string_view a_last) {
    std::string chain;
    for (auto& k : t_loading) chain += PathOf(k) + " > ";
    return chain + std::string(a_last);
}

// Keeps t_loading and t_failed right however the read ends.
class Reading {
public:
    explicit Reading(std::string a_key) { t_loading.push_back(std::move(a_key)); }
    ~Reading() {
        t_loading.pop_back();
        // Failures are kept only until the outermost read ends, so that a file mended on disk is
        // read afresh by the next call.
        if (t_loading.empty()) t_failed.clear();
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
};

// The folder is part of the key, so equal paths in the overlay and the main folder are separate
// entries. Normalising is purely textual: "ui/./x" and "ui/x" match, but links are not resolved.
std::string Key(const std::filesystem::path& a_folder, std::string_view a_path) {
    return a_folder.lexically_normal().string() + '\n' + std::string(a_path);
}

}  // namespace

std::filesystem::path Templates::Folder() {
    Engine* e = Engine::current();
    return e ? e->resourcesFolder() / "templates" : std::filesystem::path{};
}

void Templates::SetOverlayFolder(std::filesystem::path a_folder) {
    std::lock_guard lock(cache().mutex);
    // The cache can stay as it is, because its keys carry the folder.
    cache().overlay = std::move(a_folder);
}

std::filesystem::path Templates::OverlayFolder() {
    std::lock_guard lock(cache().mutex);
    return cache().overlay;
}

std::filesystem::path Templates::FolderOf(std::string_view a_path) {
    // Works on a copy, so the mutex is not held during the disk check. With the error_code form, a
    // failed check counts as not found and falls through to Folder().
    const std::filesystem::path overlay = OverlayFolder();
    std::error_code ec;
    if (!overlay.empty() && std::filesystem::is_regular_file(overlay / (std::string(a_path) + ".json"), ec))
        return overlay;
    return Folder();
}

void Templates::ClearCache() {
    std::lock_guard lock(cache().mutex);
    // Trees being built are unaffected: whoever holds a shared_ptr from Get keeps that template
    // alive.
    cache().loaded.clear();
}

void Templates::SetRectKind(std::string a_kind) {
    std::lock_guard lock(cache().mutex);
    cache().rectKind = std::move(a_kind);
    // Cached templates were checked against the former rect kind, so they must be read again.
    // ClearCache() cannot be called here, as it would lock the mutex a second time.
    cache().loaded.clear();
}

std::string Templates::RectKind() {
    std::lock_guard lock(cache().mutex);
    return cache().rectKind;
}

// The checks run from cheapest to dearest: cache, loop, earlier failure, depth, then the read
// itself. Only successes are cached, so a failed template is read again by a later outermost call.
std::shared_ptr<const Template> Templates::Get(const std::filesystem::path& a_folder, std::string_view a_path,
                                               std::vector<std::string>* a_errors) {
    const std::string key = Key(a_folder, a_path);
    {
        std::lock_guard lock(cache().mutex);
        if (auto it = cache().loaded.find(key); it != cache().loaded.end()) return it->second;
    }
    std::vector<std::string> local;
    std::vector<std::string>& errors = a_errors ? *a_errors : local;
    if (std::find(t_loading.begin(), t_loading.end(), key) != t_loading.end()) {
        errors.push_back(std::string(a_path) + ": includes itself (" + LoadingChain(a_path) + ")");
        return nullptr;
    }
    if (t_failed.count(key) > 0) {
        errors.push_back(std::string(a_path) + ": fails (its errors are given above)");
        return nullptr;
    }
    // Each template read nests the next one's reading on the stack, so the run is cut here; a template whose
    // nested ones came from the cache is held to the same limit by the loader.
    if (t_loading.size() >= templates::TemplateLoader::kMaxFiles) {
        errors.push_back(std::string(a_path) + ": templates nest more than " +
                         std::to_string(templates::TemplateLoader::kMaxFiles) + " deep (" +
                         LoadingChain(a_path) + ")");
        return nullptr;
    }
    // Filled before Reading adds this key, so it names just the templates outside this one.
    std::vector<std::string> outer;
    for (auto& k : t_loading) outer.push_back(PathOf(k));
    std::shared_ptr<const Template> t;
    {
        Reading reading(key);
        templates::TemplateLoader loader(
            a_folder, std::string(a_path), RectKind(),
            [a_folder](std::string_view a_nested, std::vector<std::string>& a_nestedErrors) {
                // Runs without the mutex held, since this nested Get locks it again. Nested
                // templates come from the same folder as the outer one; FolderOf is not asked
                // again.
                return Get(a_folder, a_nested, &a_nestedErrors);
            },
            std::move(outer));
        t = loader.Load(errors);
        // Must stay inside the scope of Reading: the size still counts this template, so more than
        // 1 means it is nested.
        if (!t && t_loading.size() > 1) t_failed.insert(key);
    }
    if (t) {
        std::lock_guard lock(cache().mutex);
        // Two threads may read the same template at once; emplace keeps the first entry, and each
        // caller returns its own equally checked copy.
        cache().loaded.emplace(key, t);
    }
    return t;
}

std::vector<std::string> Templates::Load(const std::filesystem::path& a_folder, std::string_view a_path) {
    std::vector<std::string> errors;
    Get(a_folder, a_path, &errors);
    return errors;
}

std::vector<std::string> Templates::Load(std::string_view a_path) {
    const auto folder = FolderOf(a_path);
    if (folder.empty()) return {std::string(a_path) + ": no engine, so no resources folder"};
    return Load(folder, a_path);
}

bool Templates::Exists(std::string_view a_path) {
    const auto folder = FolderOf(a_path);
    std::error_code ec;
    // The empty test comes first because an empty folder would make the path relative to the
    // working directory.
    return !folder.empty() && std::filesystem::is_regular_file(folder / (std::string(a_path) + ".json"), ec);
}

// A missing or unreadable folder gives an empty list, not an exception. Sorting is needed because
// directory iteration has no fixed order.
std::vector<std::string> Templates::List(const std::filesystem::path& a_folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(a_folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        auto rel = std::filesystem::relative(it->path(), a_folder, ec);
        if (ec) continue;
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Templates::CheckFolder(const std::filesystem::path& a_folder) {
    std::error_code ec;
    // Tested here because List answers a missing folder with nothing, which would look like a
    // folder without errors.
    if (!std::filesystem::is_directory(a_folder, ec)) return {a_folder.string() + ": no such folder"};
    std::vector<std::string> errors;
    for (const auto& path : List(a_folder)) {
        auto e = Load(a_folder, path);
        errors.insert(errors.end(), e.begin(), e.end());
    }
    return errors;
}

Object* Templates::Instantiate(std::string_view a_path, Object* a_parent) {
    const auto folder = FolderOf(a_path);
    if (folder.empty()) {
        Log::Error(std::string("template ") + std::string(a_path) + ": no engine");
        return nullptr;
    }
    std::vector<std::string> errors;
    // This shared_ptr keeps the template alive through Build, even if another thread clears the
    // cache meanwhile.
    auto t = Get(folder, a_path, &errors);
    if (!t) {
        for (auto& e : errors) Log::Error("template " + e);
        return nullptr;
    }
    return Build(*t, a_parent);
}

// Expects a template that passed the loader, since node and component indices are used unchecked.
// Parents must precede their children, so that objects[n.parent] is already filled.
Object* Templates::Build(const Template& a_template, Object* a_parent) {
    const auto& nodes = a_template.nodes;
    if (nodes.empty()) return nullptr;
    std::vector<Object*> objects(nodes.size());
    // Running totals that map (node, component) to one flat slot. Component counts 2, 0, 3 give 0,
    // 2, 2, 5, so component 1 of node 2 is at slot 3.
    std::vector<size_t> firstComponent(nodes.size() + 1, 0);
    for (size_t i = 0; i < nodes.size(); ++i)
        firstComponent[i + 1] = firstComponent[i] + nodes[i].components.size();
    std::vector<Component*> components(firstComponent.back(), nullptr);

    // The tree is built inactive so that no hook runs before every field is set; the root's own flag then
    // wakes it all at once, as Instantiate does.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        Object* o =
            i == 0 ? Object::Create(n.name + "(Clone)", a_parent) : Object::Create(n.name, objects[n.parent]);
        if (i == 0 || !n.active) o->SetActive(false);
        if (n.position) o->SetLocalPosition(*n.position);
        if (n.rotation) o->SetLocalEulerAngles(*n.rotation);
        if (n.scale) o->SetLocalScale(*n.scale);
        objects[i] = o;
        for (size_t c = 0; c < n.components.size(); ++c) {
            auto made = n.components[c].kind->factory();
            made->SetEnabled(n.components[c].enabled);
            // The new component is moved into Attach, so the pointer it returns is the one to keep
            // for the second pass.
            components[firstComponent[i] + c] = o->Attach(std::move(made));
        }
    }
    auto objectAt = [&](const templates::RefTarget& r) -> Object* {
        return r.node < 0 ? nullptr : objects[r.node];
    };
    auto componentAt = [&](const templates::RefTarget& r) -> Component* {
        return r.node < 0 || r.component < 0 ? nullptr : components[firstComponent[r.node] + r.component];
    };

    // Second pass: every object and component now exists, so references forward, backward or to
    // the node itself all resolve.
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (size_t c = 0; c < nodes[i].components.size(); ++c) {
            Component* target = components[firstComponent[i] + c];
            for (const auto& f : nodes[i].components[c].fields) {
                const FieldInfo& info = *f.field;
                bool ok = true;
                if (info.kind == FieldKind::Event) {
                    std::vector<PersistentCall> calls;
                    calls.reserve(f.calls.size());
                    for (const auto& spec : f.calls) {
                        PersistentCall call;
                        call.target.Reset(objectAt(spec.target));
                        call.component = spec.component;
                        call.method = spec.method;
                        call.mode = spec.mode;
                        call.arg = spec.arg;
                        // One argRef feeds both slots: node -1 leaves both null, and component -1
                        // gives an object with a null component.
                        call.arg.object.Reset(objectAt(spec.argRef));
                        call.arg.component.Reset(componentAt(spec.argRef));
                        calls.push_back(std::move(call));
                    }
                    ok = info.set(*target, calls);
                } else if (info.kind == FieldKind::ObjectRef) {
                    if (info.isArray) {
                        std::vector<Object*> v;
                        // Null references are pushed too, so array elements keep their positions.
                        for (auto& r : f.refs) v.push_back(objectAt(r));
                        ok = info.set(*target, v);
                    } else {
                        // A single reference needs one entry in refs even when it is null, which
                        // is an entry with node -1.
                        ok = info.set(*target, objectAt(f.refs.front()));
                    }
                } else if (info.kind == FieldKind::ComponentRef) {
                    if (info.isArray) {
                        std::vector<Component*> v;
                        for (auto& r : f.refs) v.push_back(componentAt(r));
                        ok = info.set(*target, v);
                    } else {
                        ok = info.set(*target, componentAt(f.refs.front()));
                    }
                } else {
                    ok = info.set(*target, f.value);
                }
                // A refused value is logged and the build goes on, so the tree is still returned
                // with that field unset by this call.
                if (!ok)
                    Log::Error("template " + a_template.path + ": " + objects[i]->Path() + ": " + info.owner +
                               "." + info.name + " did not take its value");
            }
        }
    }
    if (nodes[0].active) objects[0]->SetActive(true);
    return objects[0];
}

}  // namespace vesko::engine
