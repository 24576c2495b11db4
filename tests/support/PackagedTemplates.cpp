/*
 * Walks the graph of packaged templates breadth first from one root and sorts the paths into those
 * that read and those that do not. ReachFrom takes a path off the queue, loads it and queues the
 * names NamedTemplates finds in its fields. A set of paths already queued keeps shared or circular
 * references from being read again.
 */
#include "tests/support/PackagedTemplates.h"

#include <deque>
#include <filesystem>
#include <set>
#include <variant>

#include "platform/engine/templates/TemplateModel.h"
#include "platform/engine/templates/Templates.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

namespace {

// The template paths one checked template names in its fields (nested copies are already expanded).
std::vector<std::string> NamedTemplates(const engine::templates::Template& a_template) {
    std::vector<std::string> out;
    for (const auto& node : a_template.nodes)
        for (const auto& component : node.components)
            for (const auto& field : component.fields) {
                // Only template reference fields count, so a plain text field that happens to hold
                // a path is not followed. The value may be a single string or a list, hence the
                // two lookups below.
                if (!field.field || field.field->kind != engine::FieldKind::TemplateRef) continue;
                if (const auto* one = std::get_if<std::string>(&field.value)) out.push_back(*one);
                if (const auto* many = std::get_if<std::vector<std::string>>(&field.value))
                    out.insert(out.end(), many->begin(), many->end());
            }
    return out;
}

}  // namespace

ReachedTemplates ReachFrom(std::string_view a_root) {
    const std::filesystem::path folder = TestEngine::SourceFolder() / "resources" / "templates";
    ReachedTemplates reached;
    std::set<std::string> seen{std::string(a_root)};
    std::deque<std::string> queue{std::string(a_root)};
    while (!queue.empty()) {
        const std::string path = std::move(queue.front());
        queue.pop_front();
        std::vector<std::string> errors;
        const auto tmpl = engine::Templates::Get(folder, path, &errors);
        if (!tmpl) {
            // An unreadable template is a leaf: its first error is kept and the walk goes on with
            // the rest of the queue.
            reached.unreadable.push_back(path + ": " + (errors.empty() ? "no error given" : errors.front()));
            continue;
        }
        reached.read.push_back(path);
        // Paths are marked when queued, not when read, so two templates naming the same third one
        // queue it once. The insert copies the name, which leaves it free to be moved into the
        // queue.
        for (std::string& next : NamedTemplates(*tmpl))
            if (!next.empty() && seen.insert(next).second) queue.push_back(std::move(next));
    }
    return reached;
}

}  // namespace vesko::test
