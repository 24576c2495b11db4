#include "tools/check_templates/TextContrast.h"

#include <cstdio>
#include <optional>
#include <variant>

#include "framework/core/text/Contrast.h"
#include "platform/engine/Registry.h"
#include "platform/engine/templates/TemplateModel.h"
#include "platform/engine/ui/Text.h"

namespace vesko::check_templates {

namespace {

using engine::templates::ComponentSpec;
using engine::templates::Template;

// What lies behind a node: nothing drawn yet, a plain colour, or a picture whose colours are unknown.
struct Backdrop {
    enum class Kind { None, Plain, Picture } kind = Kind::None;
    engine::Color colour{};
};

template <class T>
const T* FieldOf(const ComponentSpec& a_component, const char* a_szName) {
    for (const auto& field : a_component.fields)
        if (field.field && field.field->name == a_szName) return std::get_if<T>(&field.value);
    return nullptr;
}

Backdrop Behind(const ComponentSpec& a_image, const Backdrop& a_below) {
    if (const auto* sprite = FieldOf<std::string>(a_image, "sprite"); sprite && !sprite->empty())
        return {Backdrop::Kind::Picture, {}};
    const auto* set = FieldOf<engine::Color>(a_image, "color");
    const engine::Color colour = set ? *set : engine::Color::White();
    if (colour.a <= 0) return a_below;
    if (a_below.kind == Backdrop::Kind::Plain)
        return {Backdrop::Kind::Plain, contrast::Over(colour, a_below.colour)};
    // Over nothing known: opaque colours are what shows; a translucent one over a picture stays unknown.
    if (colour.a >= 1 || a_below.kind == Backdrop::Kind::None)
        return {Backdrop::Kind::Plain, contrast::Over(colour, engine::Color::White())};
    return a_below;
}

std::string Hex(engine::Color a_c) {
    char text[8];
    const auto byte = [](float a_v) { return static_cast<unsigned>(a_v * 255.0f + 0.5f); };
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(a_c.r), byte(a_c.g), byte(a_c.b));
    return text;
}

std::string NodePath(const Template& a_template, int a_nNode) {
    std::string path;
    for (int n = a_nNode; n >= 0; n = a_template.nodes[static_cast<size_t>(n)].parent)
        path = a_template.nodes[static_cast<size_t>(n)].name + (path.empty() ? "" : "/" + path);
    return path;
}

}  // namespace

std::vector<std::string> ContrastErrors(const Template& a_template) {
    std::vector<std::string> errors;
    // Depth-first with the root first: a node's parent is always judged before it.
    std::vector<Backdrop> behind(a_template.nodes.size());
    for (size_t n = 0; n < a_template.nodes.size(); ++n) {
        const auto& node = a_template.nodes[n];
        Backdrop here = node.parent >= 0 ? behind[static_cast<size_t>(node.parent)] : Backdrop{};
        for (const auto& component : node.components)
            if (component.kind && component.enabled && component.kind->name == "Image")
                here = Behind(component, here);
        behind[n] = here;
        if (here.kind != Backdrop::Kind::Plain) continue;
        for (const auto& component : node.components) {
            if (!component.kind || !component.enabled || component.kind->name != "Text") continue;
            const auto* set = FieldOf<engine::Color>(component, "color");
            const engine::Color colour = set ? *set : engine::Color::White();
            if (colour.a <= 0) continue;
            const auto* size = FieldOf<int>(component, "fontSize");
            const auto* style = FieldOf<int>(component, "fontStyle");
            const bool bold = style && (*style == static_cast<int>(engine::Text::FontStyle::Bold) ||
                                        *style == static_cast<int>(engine::Text::FontStyle::BoldAndItalic));
            const double needed = contrast::Needed(size ? *size : 14, bold);
            const double ratio = contrast::Ratio(colour, here.colour);
            if (ratio >= needed) continue;
            char figures[64];
            std::snprintf(figures, sizeof figures, " reads at %.2f:1 (needs %.1f:1)", ratio, needed);
            errors.push_back(a_template.path + ": " + NodePath(a_template, static_cast<int>(n)) + ": text " +
                             Hex(colour) + " on " + Hex(here.colour) + figures);
        }
    }
    return errors;
}

}  // namespace vesko::check_templates
