/*
 * Turns template references into live objects for the screens. The InstantiateTemplate template in
 * the header builds the object here, looks for the wanted component on its root, and hands the
 * object to DiscardWrongTemplate when it is absent.
 */
#include "framework/ui/screens/TemplateInstance.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/templates/TemplateModel.h"
#include "platform/engine/templates/Templates.h"

namespace vesko {

std::string TemplateRootName(const engine::TemplateRef& a_template) {
    if (a_template.empty()) return {};
    std::vector<std::string> errors;
    const auto tmpl =
        engine::Templates::Get(engine::Templates::FolderOf(a_template.path), a_template.path, &errors);
    // A template that loads but holds no nodes is treated like an unreadable one. Only the first
    // error reaches the log.
    if (!tmpl || tmpl->nodes.empty()) {
        engine::Log::Error("template " + a_template.path + " cannot be read" +
                           (errors.empty() ? std::string() : ": " + errors.front()));
        return {};
    }
    // The first node is the template's root.
    return tmpl->nodes.front().name;
}

engine::Object* InstantiateTemplateObject(const engine::TemplateRef& a_template, engine::Object* a_parent) {
    if (a_template.empty()) return nullptr;
    return engine::Templates::Instantiate(a_template.path, a_parent);
}

// The root must not be used after this call, since the instance is given up for destruction.
void DiscardWrongTemplate(const engine::TemplateRef& a_template, engine::Object* a_root) {
    engine::Log::Error("template " + a_template.path + " has no component of the kind asked for on its root");
    engine::Object::Destroy(a_root);
}

}  // namespace vesko
