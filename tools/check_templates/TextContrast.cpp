/*
 * Reports template texts whose contrast with the plain colour behind them is too low. Nodes are
 * walked in order, and each one's backdrop is composed from its parent's backdrop, the earlier
 * siblings that cover the parent, and its own images. The whole walk runs once with the template's
 * own colours and again for every colour index of each top-level selector, with the colours that
 * selection sets laid over the template's. One set of seen messages spans all the walks, so a
 * repeated finding is reported once.
 */
#include "tools/check_templates/TextContrast.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <utility>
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
    // The colour has a meaning only for Plain.
    enum class Kind { None, Plain, Picture } kind = Kind::None;
    engine::Color colour{};
};

// Null when the field is not set in the template and also when it holds another type, so callers
// must supply a default in both cases.
template <class T>
const T* FieldOf(const ComponentSpec& a_component, const char* a_szName) {
    for (const auto& field : a_component.fields)
        if (field.field && field.field->name == a_szName) return std::get_if<T>(&field.value);
    return nullptr;
}

// Colours that colour selectors set at run time, by (node, component), for one selection.
using Painted = std::map<std::pair<int, int>, engine::Color>;

// A selector's colour goes before the component's own, and a component without a colour field
// counts as white.
engine::Color ColourOf(const ComponentSpec& a_graphic, const Painted& a_painted,
                       std::pair<int, int> a_place) {
    if (const auto it = a_painted.find(a_place); it != a_painted.end()) return it->second;
    const auto* set = FieldOf<engine::Color>(a_graphic, "color");
    return set ? *set : engine::Color::White();
}

// Lays one image over what is already there. A sprite makes the result unknown whatever its tint,
// and a fully transparent colour changes nothing. An opaque colour makes even a picture plain
// again, so texts above it can be judged. With nothing known below, a translucent colour is taken
// to lie on white.
Backdrop Behind(const ComponentSpec& a_image, engine::Color a_colour, const Backdrop& a_below) {
    if (const auto* sprite = FieldOf<std::string>(a_image, "sprite"); sprite && !sprite->empty())
        return {Backdrop::Kind::Picture, {}};
    const engine::Color colour = a_colour;
    if (colour.a <= 0) return a_below;
    if (a_below.kind == Backdrop::Kind::Plain)
        return {Backdrop::Kind::Plain, contrast::Over(colour, a_below.colour)};
    // Over nothing known: opaque colours are what shows; a translucent one over a picture stays unknown.
    if (colour.a >= 1 || a_below.kind == Backdrop::Kind::None)
        return {Backdrop::Kind::Plain, contrast::Over(colour, engine::Color::White())};
    return a_below;
}

// A node stretched over its whole parent: what it draws lies behind its later siblings (a drawn face beside a
// button's label, say).
bool StretchedOverItsParent(const engine::templates::NodeSpec& a_node) {
    for (const auto& component : a_node.components) {
        if (!component.kind || component.kind->name != "RectTransform") continue;
        const auto* min = FieldOf<engine::Vec2>(component, "anchorMin");
        const auto* max = FieldOf<engine::Vec2>(component, "anchorMax");
        // Both anchors must be set in the template; a missing one counts as not stretched. Offsets
        // are not looked at, so a node with stretched anchors and wide margins still counts as
        // covering its parent.
        return min && max && min->x == 0 && min->y == 0 && max->x == 1 && max->y == 1;
    }
    return false;
}

// Expects channels from 0 to 1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128,
// printed as 80. The buffer holds exactly the "#", six digits and the terminator.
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

// One colour selector: the graphics it colours, its colours, and the selectors it passes its index on to.
struct Selector {
    // Pairs of node index and component index, the same keys that Painted uses.
    std::vector<std::pair<int, int>> targets;
    // The position in this list is the index that a selection passes around.
    std::vector<engine::Color> colours;
    std::vector<int> children;  // indices into the list of selectors
};

// Works in two passes, because a selector may refer to a child that stands later in the template:
// the first collects the selectors and their raw references, the second turns the references into
// positions in the returned list.
std::vector<Selector> Selectors(const Template& a_template) {
    std::vector<Selector> selectors;
    std::map<std::pair<int, int>, int> index;
    std::vector<std::vector<engine::templates::RefTarget>> childRefs;
    for (size_t n = 0; n < a_template.nodes.size(); ++n) {
        const auto& node = a_template.nodes[n];
        for (size_t c = 0; c < node.components.size(); ++c) {
            const auto& component = node.components[c];
            if (!component.kind || component.kind->name != "HColorSelector") continue;
            Selector selector;
            if (const auto* colours = FieldOf<std::vector<engine::Color>>(component, "SourceColors"))
                selector.colours = *colours;
            std::vector<engine::templates::RefTarget> children;
            for (const auto& field : component.fields) {
                if (!field.field) continue;
                if (field.field->name == "TargetGraphic")
                    for (const auto& ref : field.refs) selector.targets.emplace_back(ref.node, ref.component);
                if (field.field->name == "ChildColorSelector") children = field.refs;
            }
            // Without targets a selector colours the image and the text of its own object.
            if (selector.targets.empty())
                for (size_t other = 0; other < node.components.size(); ++other)
                    selector.targets.emplace_back(static_cast<int>(n), static_cast<int>(other));
            // Taken before the push, when the list's size is the position the new selector is
            // about to get.
            index[{static_cast<int>(n), static_cast<int>(c)}] = static_cast<int>(selectors.size());
            selectors.push_back(std::move(selector));
            childRefs.push_back(std::move(children));
        }
    }
    // A reference that does not lead to a collected selector is dropped here.
    for (size_t s = 0; s < selectors.size(); ++s)
        for (const auto& ref : childRefs[s])
            if (const auto it = index.find({ref.node, ref.component}); it != index.end())
                selectors[s].children.push_back(it->second);
    return selectors;
}

// What selecting a_nIndex on a selector paints: its own colour and its children's, as the selector does.
void Select(const std::vector<Selector>& a_selectors, int a_nSelector, size_t a_nIndex,
            std::vector<bool>& a_visited, Painted& a_painted) {
    const Selector& selector = a_selectors[static_cast<size_t>(a_nSelector)];
    // The visited flag ends the recursion when selectors refer to each other in a circle. An index
    // beyond a selector's colours paints nothing and is not passed on either: with two colours,
    // index 2 stops here even if a child has three.
    if (a_visited[static_cast<size_t>(a_nSelector)] || a_nIndex >= selector.colours.size()) return;
    a_visited[static_cast<size_t>(a_nSelector)] = true;
    // Painted before the children, so a child that shares a target with its parent overwrites the
    // parent's colour.
    for (const auto& target : selector.targets) a_painted[target] = selector.colours[a_nIndex];
    for (const int child : selector.children) Select(a_selectors, child, a_nIndex, a_visited, a_painted);
}

// Judges every text of the template under one set of painted colours, adding messages that a_seen
// does not hold yet. The entry in behind for a node has to be complete before its children are
// reached, since they start from it.
void JudgeTexts(const Template& a_template, const Painted& a_painted, std::vector<std::string>& a_errors,
                std::set<std::string>& a_seen) {
    // Depth-first with the root first: a node's parent is always judged before it.
    std::vector<Backdrop> behind(a_template.nodes.size());
    const auto isImage = [](const ComponentSpec& a_c) {
        return a_c.kind && a_c.enabled && a_c.kind->name == "Image";
    };
    for (size_t n = 0; n < a_template.nodes.size(); ++n) {
        const auto& node = a_template.nodes[n];
        Backdrop here = node.parent >= 0 ? behind[static_cast<size_t>(node.parent)] : Backdrop{};
        if (node.parent >= 0)
            for (const int sibling : a_template.nodes[static_cast<size_t>(node.parent)].children) {
                // Later siblings are drawn on top of this node, not behind it, so the search ends
                // at the node itself.
                if (sibling == static_cast<int>(n)) break;
                const auto& before = a_template.nodes[static_cast<size_t>(sibling)];
                // Only a sibling's own images count here; what its children draw is not added.
                if (!before.active || !StretchedOverItsParent(before)) continue;
                for (size_t c = 0; c < before.components.size(); ++c)
                    if (isImage(before.components[c]))
                        here = Behind(
                            before.components[c],
                            ColourOf(before.components[c], a_painted, {sibling, static_cast<int>(c)}), here);
            }
        // All images of the node are laid down before any of its texts is judged, whatever the
        // order of its components.
        for (size_t c = 0; c < node.components.size(); ++c)
            if (isImage(node.components[c]))
                here = Behind(
                    node.components[c],
                    ColourOf(node.components[c], a_painted, {static_cast<int>(n), static_cast<int>(c)}),
                    here);
        // Stored before the check below, because children need the backdrop even when this node's
        // texts cannot be judged. A child with an opaque image over a picture is judged again.
        behind[n] = here;
        if (here.kind != Backdrop::Kind::Plain) continue;
        for (size_t c = 0; c < node.components.size(); ++c) {
            const auto& component = node.components[c];
            if (!component.kind || !component.enabled || component.kind->name != "Text") continue;
            const std::pair<int, int> place{static_cast<int>(n), static_cast<int>(c)};
            const engine::Color colour = ColourOf(component, a_painted, place);
            if (colour.a <= 0) continue;
            // A text without these fields is judged as size 14 and not bold.
            const auto* size = FieldOf<int>(component, "fontSize");
            const auto* style = FieldOf<int>(component, "fontStyle");
            const bool bold = style && (*style == static_cast<int>(engine::Text::FontStyle::Bold) ||
                                        *style == static_cast<int>(engine::Text::FontStyle::BoldAndItalic));
            const double needed = contrast::Needed(size ? *size : 14, bold);
            const double ratio = contrast::Ratio(colour, here.colour);
            if (ratio >= needed) continue;
            char figures[64];
            std::snprintf(figures, sizeof figures, " reads at %.2f:1 (needs %.1f:1)", ratio, needed);
            // The words "selector colour" appear only when the text itself is painted; a selection
            // that changes just the background shows in the second colour. The path stands first,
            // as in the fixed-text errors, because the tool counts templates by it.
            std::string error = a_template.path + ": " + NodePath(a_template, static_cast<int>(n)) +
                                ": text " + (a_painted.count(place) ? "selector colour " : "") + Hex(colour) +
                                " on " + Hex(here.colour) + figures;
            if (a_seen.insert(error).second) a_errors.push_back(std::move(error));
        }
    }
}

}  // namespace

std::vector<std::string> ContrastErrors(const Template& a_template) {
    std::vector<std::string> errors;
    std::set<std::string> seen;
    // The first walk has nothing painted and so judges the template as it is stored.
    JudgeTexts(a_template, {}, errors, seen);
    // Every colour a selector can set, with what the same selection paints behind the text.
    // A selector that another one passes its index on to is judged with it, as it is selected.
    const auto selectors = Selectors(a_template);
    std::vector<bool> isChild(selectors.size(), false);
    for (const auto& selector : selectors)
        for (const int child : selector.children) isChild[static_cast<size_t>(child)] = true;
    // Each colour index gets a walk of its own: a selector with three colours leads to three, for
    // indices 0 to 2. Children are skipped here, since their parent's selection paints them along
    // with it.
    for (size_t s = 0; s < selectors.size(); ++s)
        for (size_t index = 0; !isChild[s] && index < selectors[s].colours.size(); ++index) {
            // The flags and the painted colours start empty for each index; otherwise the
            // selectors would count as visited and colours of the previous selection would remain.
            std::vector<bool> visited(selectors.size(), false);
            Painted painted;
            Select(selectors, static_cast<int>(s), index, visited, painted);
            JudgeTexts(a_template, painted, errors, seen);
        }
    return errors;
}

}  // namespace vesko::check_templates
