#pragma once

#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko {

// The root name of the template (what an instance is named before "(Clone)"); "" when the reference is empty
// or the template cannot be read (the errors are logged).
std::string TemplateRootName(const engine::TemplateRef& a_template);

// Instantiates the template under the parent and answers its root object; none, with the errors logged, when
// the reference is empty or the template cannot be built.
engine::Object* InstantiateTemplateObject(const engine::TemplateRef& a_template, engine::Object* a_parent);

// Logs that the template's root lacks the kind asked for, and destroys the instance.
void DiscardWrongTemplate(const engine::TemplateRef& a_template, engine::Object* a_root);

// The same, answering the component of kind T on the instance's root. An instance without one is destroyed
// again and answers none.
template <class T>
T* InstantiateTemplate(const engine::TemplateRef& a_template, engine::Object* a_parent) {
    engine::Object* root = InstantiateTemplateObject(a_template, a_parent);
    if (!root) return nullptr;
    if (T* found = root->GetComponent<T>()) return found;
    DiscardWrongTemplate(a_template, root);
    return nullptr;
}

}  // namespace vesko
