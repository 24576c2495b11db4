/*
 * Reads a template from a JSON file into a flat vector of nodes, where parents, children and
 * references are indices. Load runs three passes that share m_template and m_pending: ParseTree
 * lays out the nodes and copies nested templates in place, ParseComponentShells gives the nodes
 * their components, and ParseFields reads the field values. The order matters, because a reference
 * may name a node or component that comes later in the file. Problems go through Error into the
 * caller's list, and reading goes on where it can, so one load may report several mistakes; a
 * single error makes the result null.
 */
#include "platform/engine/templates/TemplateLoader.h"

#include <algorithm>
#include <set>

#include "platform/engine/templates/TemplateJson.h"

namespace vesko::engine::templates {

namespace {

using simdjson::dom::array;
using simdjson::dom::object;

// Honoured in nodes, components, field lists and listeners, with the value skipped whatever its
// JSON type. In a field list this wins over the registry, so a component field called "comment"
// cannot be set from a template.
bool IsCommentKey(std::string_view a_key) { return a_key == "comment"; }

// The node keys, the component keys and the listener keys; anything else is a typo worth reporting.
bool IsNodeKey(std::string_view k) {
    // A key added here also needs its branch in ParseNode; without one it would be accepted and
    // then silently ignored.
    return k == "name" || k == "active" || k == "template" || k == "position" || k == "rotation" ||
           k == "scale" || k == "rect" || k == "components" || k == "children" || IsCommentKey(k);
}
bool IsComponentKey(std::string_view k) {
    return k == "type" || k == "enabled" || k == "fields" || IsCommentKey(k);
}
bool IsCallKey(std::string_view k) {
    // A text key added here needs its own case in ParseCall too, because the last case there
    // stores whatever key is left as the argKind.
    return k == "target" || k == "component" || k == "method" || k == "arg" || k == "argKind" ||
           k == "eventArg" || IsCommentKey(k);
}

// Compares against ArgKindName, so the spellings live in one place. ArgKind::None is left out of
// the list: a template cannot ask for "no argument" by name, it leaves out "arg" instead.
std::optional<ArgKind> ArgKindByName(std::string_view a_name) {
    for (ArgKind k : {ArgKind::Bool, ArgKind::Int, ArgKind::Float, ArgKind::Text, ArgKind::Vec2,
                      ArgKind::Object, ArgKind::Component})
        if (a_name == ArgKindName(k)) return k;
    return std::nullopt;
}

// "Popup/PopupAlert" gives "PopupAlert"; a path without a slash comes back whole.
std::string LastPart(std::string_view a_path) {
    const auto slash = a_path.rfind('/');
    return std::string(slash == std::string_view::npos ? a_path : a_path.substr(slash + 1));
}

}  // namespace

// a_nested may be empty, in which case a node with a "template" key is an error. a_outer lists the
// templates around this one, outermost first, and serves the nesting chain shown in messages.
TemplateLoader::TemplateLoader(std::filesystem::path a_folder, std::string a_path, std::string a_rectKind,
                               NestedLoader a_nested, std::vector<std::string> a_outer)
    : m_folder(std::move(a_folder)),
      m_path(std::move(a_path)),
      m_rectKind(std::move(a_rectKind)),
      m_nested(std::move(a_nested)),
      m_outer(std::move(a_outer)) {}

// Climbs the parent indices to the root, then joins the names in reverse: node "Title" under
// "Panel" under root "Popup" gives "Popup/Panel/Title". An index of -1 gives an empty text. Needs
// m_template to be set.
std::string TemplateLoader::Where(int a_node) const {
    const auto& nodes = m_template->nodes;
    std::vector<int> up;
    for (int n = a_node; n >= 0; n = nodes[n].parent) up.push_back(n);
    std::string out;
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += nodes[*it].name;
    }
    return out;
}

// With outer templates A and B, this file C and a_next {D}, the result is "A > B > C > D".
std::string TemplateLoader::Chain(const std::vector<std::string>& a_next) const {
    std::string out;
    for (const auto& p : m_outer) out += p + " > ";
    out += m_path;
    for (const auto& p : a_next) out += " > " + p;
    return out;
}

// The count, not the size of the list, decides whether the load fails: the caller's list may
// already hold entries, and the lines passed on from a nested template are pushed without being
// counted.
void TemplateLoader::Error(const std::string& a_where, const std::string& a_message) {
    ++m_errorCount;
    m_errors->push_back(m_path + ": " + (a_where.empty() ? "" : a_where + ": ") + a_message);
}

// Returns null if an error was counted, with the reasons appended to a_errors. The error count and
// the pending list are not reset here, so use a fresh loader for each load.
std::shared_ptr<Template> TemplateLoader::Load(std::vector<std::string>& a_errors) {
    m_errors = &a_errors;
    // Must come before the path is joined to the folder, since a ".." part could otherwise lead
    // out of it.
    if (!json::IsSafeRelativePath(m_path)) {
        Error("", "not a template path (relative, '/'-separated, no \".\" or \"..\" parts)");
        return nullptr;
    }
    const std::filesystem::path file = m_folder / (m_path + ".json");
    simdjson::padded_string text;
    if (auto err = simdjson::padded_string::load(file.string()).get(text)) {
        Error("",
              std::string("no template file ") + file.string() + " (" + simdjson::error_message(err) + ")");
        return nullptr;
    }
    // The elements kept in m_pending and the string views taken from them point into this parser's
    // document. It has to live until the last pass is done and must not parse a second text
    // meanwhile.
    simdjson::dom::parser parser;
    Element root;
    if (auto err = parser.parse(text).get(root)) {
        Error("", std::string("not valid JSON: ") + simdjson::error_message(err));
        return nullptr;
    }
    if (!root.is_object()) {
        Error("", "the file must hold one object, the root node");
        return nullptr;
    }
    m_template = std::make_shared<Template>();
    m_template->path = m_path;
    // The chain starts with this file alone; ParseNode extends it to the longest run of nested
    // templates found.
    m_template->chain = {m_path};
    ParseTree(root);
    if (m_errorCount > 0) return nullptr;  // references need a sound tree to resolve against
    // The shells of the whole tree come first, because ParseFields resolves references to
    // components by their index in the node. Errors here do not stop the field pass, so both kinds
    // of mistake show up in one load.
    for (auto& p : m_pending) {
        p.where = Where(p.node);
        ParseComponentShells(p);
        // Swapping with an empty string gives the memory back, which clear() need not do, so a big
        // tree does not hold a full path for each pending node.
        std::string().swap(p.where);
    }
    for (auto& p : m_pending) {
        p.where = Where(p.node);
        ParseFields(p);
        std::string().swap(p.where);
    }
    if (m_errorCount > 0) return nullptr;
    return m_template;
}

// Walks depth first with its own stack rather than by recursion, so the depth of the file does not
// use up the call stack. The root enters with parent -1 and depth 0.
void TemplateLoader::ParseTree(Element a_root) {
    std::vector<Visit> todo;
    todo.push_back(Visit{a_root, -1, 0});
    while (!todo.empty()) {
        // Moved out before the call, because ParseNode pushes children onto the same vector and
        // may reallocate it; a reference to the last entry would then dangle.
        Visit v = std::move(todo.back());
        todo.pop_back();
        if (!ParseNode(v, todo)) return;
    }
}

// Appends one node, or a whole nested template, and queues its children in a_todo. Returns false
// only when the node limit is reached, which ends the walk; after other errors it returns true, so
// that siblings are still read even if this node is dropped.
bool TemplateLoader::ParseNode(const Visit& a_v, std::vector<Visit>& a_todo) {
    const std::string above = a_v.parent < 0 ? std::string() : Where(a_v.parent);
    object obj;
    if (a_v.e.get_object().get(obj)) {
        Error(above, "a node must be an object, got " + json::Describe(a_v.e));
        return true;
    }
    // The root is level 0, so a node at level kMaxDepth itself is still accepted. The children of
    // a refused node are not queued.
    if (a_v.depth > kMaxDepth) {
        Error(above, "nodes nest deeper than " + std::to_string(kMaxDepth));
        return true;
    }
    // Messages name the node by its path; an unnamed one by what it will be called.
    std::string_view given;
    // The name is looked up ahead of the loop below, since keys may come in any order and an error
    // in an earlier key should already name the node.
    std::string here = obj["name"].get_string().get(given) ? std::string() : std::string(given);
    if (here.empty()) {
        std::string_view nestedPath;
        here = a_v.parent < 0                                  ? LastPart(m_path)
               : !obj["template"].get_string().get(nestedPath) ? LastPart(nestedPath)
                                                               : std::string("?");
    }
    if (!above.empty()) here = above + "/" + here;
    std::string why;
    // The parser keeps repeated keys, so they have to be caught here. The views stay valid because
    // they point into the parser's document.
    std::set<std::string_view> seen;
    std::optional<std::string> name, nested;
    std::optional<bool> active;
    std::optional<Vec3> position, rotation, scale;
    Pending pending;
    Element children;
    bool hasChildren = false;
    for (auto [key, value] : obj) {
        if (!seen.insert(key).second) Error(here, "key \"" + std::string(key) + "\" given twice");
        if (!IsNodeKey(key)) {
            Error(here, "unknown node key \"" + std::string(key) + "\"");
        } else if (key == "name") {
            name = json::Text(value, why);
            if (!name) {
                Error(here, "name: " + why);
            } else if (name->empty() || name->find_first_of("/:") != std::string::npos) {
                // Both characters are separators in references: '/' between nodes and ':' before a
                // component type. A name holding one could not be addressed.
                Error(here, "name \"" + *name + "\" must be non-empty and hold no '/' or ':'");
                name.reset();
            }
        } else if (key == "active") {
            if (!(active = json::Bool(value, why))) Error(here, "active: " + why);
        } else if (key == "template") {
            if (!(nested = json::Text(value, why))) Error(here, "template: " + why);
        } else if (key == "position") {
            if (!(position = json::Vector3(value, why))) Error(here, "position: " + why);
        } else if (key == "rotation") {
            if (!(rotation = json::Vector3(value, why))) Error(here, "rotation: " + why);
        } else if (key == "scale") {
            if (!(scale = json::Vector3(value, why))) Error(here, "scale: " + why);
        } else if (key == "rect") {
            if (!value.is_object()) {
                Error(here, "rect: expected an object of " + m_rectKind + " fields");
            } else {
                // Just the element is kept; the rect and the components are read once the whole
                // tree exists.
                pending.rect = value;
                pending.hasRect = true;
            }
        } else if (key == "components") {
            if (!value.is_array()) {
                Error(here, "components: expected an array");
            } else {
                pending.components = value;
                pending.hasComponents = true;
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                Error(here, "children: expected an array");
            } else {
                children = value;
                hasChildren = true;
            }
        }
    }

    auto& nodes = m_template->nodes;
    // The place this node is about to take. For a nested template it is the place of the nested
    // root, and so also the offset for the indices inside the copy.
    const int index = static_cast<int>(nodes.size());
    if (nested) {
        std::vector<std::string> nestedErrors;
        auto sub = m_nested ? m_nested(*nested, nestedErrors) : nullptr;
        if (!sub) {
            Error(here, "nested template \"" + *nested + "\" cannot be used");
            // Indented under the error above and pushed directly, so the nested failure counts as
            // one error here, however many lines it has.
            for (auto& e : nestedErrors) m_errors->push_back("  " + e);
            return true;
        }
        // The limits hold for the expanded tree, whether the nested template was read now or came cached.
        if (nodes.size() + sub->nodes.size() > kMaxNodes) {
            Error(here, "the template grows past " + std::to_string(kMaxNodes) +
                            " nodes: " + std::to_string(nodes.size()) + " so far and " +
                            std::to_string(sub->nodes.size()) + " in nested template \"" + *nested + "\" (" +
                            Chain({*nested}) + ")");
            // Gives up on the whole walk: once the tree is too big, reading further siblings could
            // add nothing but the same message.
            return false;
        }
        // The nested root lands on this node's level, so the depths simply add: a nested depth of
        // 2 placed at level 3 reaches level 5.
        if (a_v.depth + sub->depth > kMaxDepth) {
            Error(here, "nodes nest deeper than " + std::to_string(kMaxDepth) + ": nested template \"" +
                            *nested + "\" is " + std::to_string(sub->depth) + " levels deep at level " +
                            std::to_string(a_v.depth) + " (" + Chain({*nested}) + ")");
            return true;
        }
        // The nested chain holds the longest run of files from that template down, and the 1
        // stands for this file.
        if (sub->chain.size() + 1 > kMaxFiles) {
            Error(here, "templates nest more than " + std::to_string(kMaxFiles) + " deep (" +
                            Chain(sub->chain) + ")");
            return true;
        }
        m_template->depth = std::max(m_template->depth, a_v.depth + sub->depth);
        // Keeps the longest chain, not the sum of them: with {A, B} so far and a nested {C, D}, 2
        // + 1 is more than 2, so the chain becomes {A, C, D}. On a tie the earlier one stays.
        if (sub->chain.size() + 1 > m_template->chain.size()) {
            m_template->chain.resize(1);
            m_template->chain.insert(m_template->chain.end(), sub->chain.begin(), sub->chain.end());
        }
        // Copy the nested tree in place; its references move by this node's index.
        for (const NodeSpec& n : sub->nodes) {
            NodeSpec copy = n;
            // The nested root hangs under this node's parent, the others under their own moved
            // one: at index 5, a node with nested parent 1 gets parent 6. The work is done on a
            // copy, since the nested template may be cached and used again.
            copy.parent = n.parent < 0 ? a_v.parent : n.parent + index;
            for (int& c : copy.children) c += index;
            for (auto& comp : copy.components)
                for (auto& f : comp.fields) {
                    // Negative means no target and must stay so. Component indices need no shift,
                    // as they count within their own node.
                    for (auto& r : f.refs)
                        if (r.node >= 0) r.node += index;
                    for (auto& call : f.calls) {
                        if (call.target.node >= 0) call.target.node += index;
                        if (call.argRef.node >= 0) call.argRef.node += index;
                    }
                }
            nodes.push_back(std::move(copy));
        }
        // A name given here replaces the one the nested root brought along; without it that name
        // stays.
        if (name) nodes[index].name = *name;
    } else {
        if (nodes.size() >= kMaxNodes) {
            Error(here,
                  "the template grows past " + std::to_string(kMaxNodes) + " nodes (" + Chain({}) + ")");
            return false;
        }
        if (!name && a_v.parent >= 0) {
            Error(here, "a child node needs a name");
            // A placeholder, so that the children can still be read and their errors reported; the
            // load itself has already failed.
            name = "?";
        }
        nodes.push_back(NodeSpec{});
        nodes[index].name = name ? *name : LastPart(m_path);
        nodes[index].parent = a_v.parent;
        m_template->depth = std::max(m_template->depth, a_v.depth);
    }
    // Taken after the nodes were appended, because growing the vector would invalidate it. Nothing
    // below in this call adds another.
    NodeSpec& node = nodes[index];
    if (active) node.active = *active;
    // Keys that are absent leave the value alone, so a copied nested root keeps its own position,
    // rotation and scale unless they are given here.
    if (position) node.position = position;
    if (rotation) node.rotation = rotation;
    if (scale) node.scale = scale;
    // Done here and not when the child is queued, so a child that was refused never appears in its
    // parent's list.
    if (a_v.parent >= 0) nodes[a_v.parent].children.push_back(index);

    pending.node = index;
    // The components so far come from the nested template, and there are none on a plain node. The
    // node's own are added behind them, and ParseComponentShells uses this count to tell the two
    // apart.
    pending.firstOwn = nodes[index].components.size();
    m_pending.push_back(std::move(pending));

    array arr;
    if (hasChildren && !children.get_array().get(arr)) {
        // Pushed last child first, so that the walk reads them in order, each subtree before the next
        // sibling.
        const size_t first = a_todo.size();
        // On a copy of a nested template these are added behind the children it already has.
        for (Element child : arr) a_todo.push_back(Visit{child, index, a_v.depth + 1});
        std::reverse(a_todo.begin() + static_cast<std::ptrdiff_t>(first), a_todo.end());
    }
    return true;
}

// Creates the node's components without their values and notes in a_p.fields which object of
// values belongs to which component. Components listed on a nested copy are added to those it has;
// they do not replace them.
void TemplateLoader::ParseComponentShells(Pending& a_p) {
    auto& registry = ComponentRegistry::Instance();
    NodeSpec& node = m_template->nodes[a_p.node];
    // Appends a component if its type is known and can be created, otherwise reports it and
    // returns null. The pointer is good until the next append, which may move the vector, so
    // callers use it at once and keep indices instead.
    auto shell = [&](std::string_view a_kind, const std::string& a_ctx) -> ComponentSpec* {
        const ComponentKind* kind = registry.Find(a_kind);
        if (!kind) {
            Error(a_p.where, a_ctx + "unknown component type \"" + std::string(a_kind) + "\"");
            return nullptr;
        }
        if (!kind->factory) {
            Error(a_p.where,
                  a_ctx + "component type \"" + std::string(a_kind) + "\" cannot be created (abstract)");
            return nullptr;
        }
        node.components.push_back(ComponentSpec{kind, true, {}});
        return &node.components.back();
    };
    std::vector<std::pair<size_t, Element>> fields;
    if (a_p.hasRect) {
        // On a copy of a nested template, "rect" adjusts the copy's own rect rather than adding a second one.
        size_t at = a_p.firstOwn;
        // Looks through the components brought by the nested template, comparing the exact type
        // name.
        for (size_t i = 0; i < a_p.firstOwn; ++i)
            if (node.components[i].kind->name == m_rectKind) {
                at = i;
                break;
            }
        // If no rect was found, at equals firstOwn, which is just where shell appends the new one.
        // That holds because the rect is made before the listed components. On a plain node the
        // rect thus becomes component 0.
        if (at < a_p.firstOwn || shell(m_rectKind, "rect: ")) fields.emplace_back(at, a_p.rect);
    }
    array arr;
    if (a_p.hasComponents && !a_p.components.get_array().get(arr)) {
        size_t i = 0;
        for (Element c : arr) {
            const std::string ctx = "components[" + std::to_string(i++) + "]: ";
            object obj;
            if (c.get_object().get(obj)) {
                Error(a_p.where, ctx + "a component must be an object");
                continue;
            }
            std::string_view type;
            std::string why;
            std::optional<bool> enabled;
            Element values;
            bool hasFields = false;
            std::set<std::string_view> seen;
            for (auto [key, value] : obj) {
                if (!seen.insert(key).second)
                    Error(a_p.where, ctx + "key \"" + std::string(key) + "\" given twice");
                if (!IsComponentKey(key)) {
                    Error(a_p.where, ctx + "unknown component key \"" + std::string(key) + "\"");
                } else if (key == "type") {
                    if (value.get_string().get(type)) Error(a_p.where, ctx + "type: expected a text");
                } else if (key == "enabled") {
                    if (!(enabled = json::Bool(value, why))) Error(a_p.where, ctx + "enabled: " + why);
                } else if (key == "fields") {
                    if (!value.is_object()) {
                        Error(a_p.where, ctx + "fields: expected an object");
                    } else {
                        values = value;
                        hasFields = true;
                    }
                }
            }
            // Also reached when "type" was given with a value that is not a text, since the view
            // is then left empty.
            if (type.empty()) {
                Error(a_p.where, ctx + "a component needs a \"type\"");
                continue;
            }
            ComponentSpec* spec = shell(type, ctx);
            if (!spec) continue;
            if (enabled) spec->enabled = *enabled;
            // The index in the node, not the position in the array: with two nested components and
            // a new rect in front, components[0] of the file is index 3.
            if (hasFields) fields.emplace_back(node.components.size() - 1, values);
        }
    }
    a_p.fields = std::move(fields);
}

void TemplateLoader::ParseFields(Pending& a_p) {
    NodeSpec& node = m_template->nodes[a_p.node];
    for (auto& [index, values] : a_p.fields) {
        ParseComponentFields(a_p, node.components[index], values);
    }
}

// Reads the values of one component. On the rect of a nested copy they are appended behind the
// fields the nested template set, so the list may then hold the same field twice, the outer value
// last.
void TemplateLoader::ParseComponentFields(const Pending& a_p, ComponentSpec& a_c, Element a_fields) {
    object obj;
    // No message is needed: both places that store these values checked that they are an object.
    if (a_fields.get_object().get(obj)) return;
    auto& registry = ComponentRegistry::Instance();
    std::set<std::string_view> seen;
    for (auto [key, value] : obj) {
        const std::string ctx = a_c.kind->name + "." + std::string(key);
        if (!seen.insert(key).second) {
            Error(a_p.where, ctx + ": given twice");
            continue;
        }
        if (IsCommentKey(key)) continue;
        const FieldInfo* f = registry.FindField(a_c.kind->name, key);
        if (!f) {
            Error(a_p.where, ctx + ": no such field on " + a_c.kind->name);
            continue;
        }
        FieldSpec spec;
        spec.field = f;
        // A field that failed is left out, its errors having been reported inside ParseField.
        if (ParseField(a_p, a_c, *f, value, spec)) a_c.fields.push_back(std::move(spec));
    }
}

// Sorts fields into three shapes: listeners go to a_out.calls, a single value goes straight to
// ParseElement, and an array is read element by element and then gathered into one typed vector.
bool TemplateLoader::ParseField(const Pending& a_p, const ComponentSpec& a_c, const FieldInfo& a_f,
                                Element a_v, FieldSpec& a_out) {
    const std::string ctx = a_p.where + ": " + a_c.kind->name + "." + a_f.name;
    // Compared again at the end: a bad element does not stop the loop, so the rest are checked
    // too, and the field is refused if the count has risen.
    const size_t before = m_errorCount;
    if (a_f.kind == FieldKind::Event) {
        array arr;
        if (a_v.get_array().get(arr)) {
            Error(ctx, "expected an array of listeners");
            return false;
        }
        size_t i = 0;
        for (Element call : arr) {
            CallSpec spec;
            if (ParseCall(ctx + "[" + std::to_string(i++) + "]", a_f, call, spec))
                a_out.calls.push_back(spec);
        }
        // The count is used rather than ParseCall's result, because a call can report an unknown
        // key and still be read to its end.
        return m_errorCount == before;
    }
    if (!a_f.isArray) return ParseElement(ctx, a_f, a_v, a_out, a_out.value);

    array arr;
    if (a_v.get_array().get(arr)) {
        Error(ctx, "expected an array, got " + json::Describe(a_v));
        return false;
    }
    std::vector<FieldValue> items;
    size_t i = 0;
    for (Element e : arr) {
        FieldValue item;
        // For references the item stays at its default, as ParseElement puts the target into
        // a_out.refs.
        if (ParseElement(ctx + "[" + std::to_string(i++) + "]", a_f, e, a_out, item)) items.push_back(item);
    }
    if (m_errorCount != before) return false;
    // Turns the separate items into one vector of the type of a_tag, whose value does not matter:
    // for an Int field, [1, 2] becomes a std::vector<int>. An empty array gives an empty vector.
    auto gather = [&](auto a_tag) {
        using V = decltype(a_tag);
        std::vector<V> out;
        for (auto& it : items)
            if (auto* v = std::get_if<V>(&it)) out.push_back(*v);
        a_out.value = std::move(out);
    };
    switch (a_f.kind) {
        case FieldKind::Int:
            gather(int{});
            break;
        case FieldKind::Float:
            gather(float{});
            break;
        case FieldKind::Color:
            gather(Color{});
            break;
        // Template and asset paths are held as strings, so they are gathered like plain text.
        case FieldKind::Text:
        case FieldKind::TemplateRef:
        case FieldKind::AssetRef:
            gather(std::string{});
            break;
        default:
            break;  // references are gathered in a_out.refs
    }
    return true;
}

// Reads one value according to the kind of the field. Plain values go to a_value; references are
// appended to a_out.refs instead. Reports the reason itself when it returns false, so callers add
// no message.
bool TemplateLoader::ParseElement(const std::string& a_ctx, const FieldInfo& a_f, Element a_v,
                                  FieldSpec& a_out, FieldValue& a_value) {
    std::string why;
    auto fail = [&](const std::string& a_message) {
        Error(a_ctx, a_message);
        return false;
    };
    switch (a_f.kind) {
        case FieldKind::Bool:
            // The comma assigns first and then returns true; the cases below do the same.
            if (auto v = json::Bool(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Int:
            if (auto v = json::Int(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Float:
            if (auto v = json::Float(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Text:
            if (auto v = json::Text(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Color:
            if (auto v = json::Colour(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Vec2:
            if (auto v = json::Vector2(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Vec3:
            if (auto v = json::Vector3(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::RectOffset:
            if (auto v = json::Padding(a_v, why)) return a_value = *v, true;
            return fail(why);
        case FieldKind::Enum: {
            const EnumInfo* names = ComponentRegistry::Instance().FindEnum(a_f.type);
            std::string_view s;
            if (!a_v.get_string().get(s)) {
                // Without registered names a text cannot be turned into a number, so such an enum
                // takes numbers alone, and they are not checked against a list.
                if (!names) return fail("the enum has no registered names; give its value as a number");
                if (auto v = names->ValueOf(s)) return a_value = *v, true;
                std::string known;
                for (auto& [n, v] : names->values) known += (known.empty() ? "" : ", ") + n;
                return fail("\"" + std::string(s) + "\" is not a value of " + names->name + " (" + known +
                            ")");
            }
            auto v = json::Int(a_v, why);
            if (!v) return fail("expected a value name or number, got " + json::Describe(a_v));
            if (names && !names->NameOf(*v))
                return fail(std::to_string(*v) + " is not a value of " + names->name);
            a_value = *v;
            return true;
        }
        case FieldKind::TemplateRef:
        case FieldKind::AssetRef: {
            // Null and "" both mean no resource and are stored as an empty string, so neither
            // reaches the path check below.
            if (a_v.is_null()) return a_value = std::string(), true;
            auto v = json::Text(a_v, why);
            if (!v) return fail(why);
            if (v->empty()) return a_value = std::string(), true;
            if (!json::IsSafeRelativePath(*v))
                return fail("\"" + *v + "\" is not a resource path (relative, no \".\" or \"..\" parts)");
            // A template has to be readable now and have a fitting root; for an asset only the
            // form of the path is checked here.
            if (a_f.kind == FieldKind::TemplateRef && !CheckTemplateRef(a_ctx, a_f, *v)) return false;
            a_value = *v;
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // Starts out as "no target", with a negative node. A null in the file keeps it that
            // way and is still appended, so the entries of an array keep their positions.
            RefTarget target;
            if (!a_v.is_null()) {
                std::string_view s;
                if (a_v.get_string().get(s))
                    return fail("expected a path inside the template, got " + json::Describe(a_v));
                if (a_f.kind == FieldKind::ObjectRef) {
                    if (s.find(':') != std::string_view::npos)
                        return fail("\"" + std::string(s) + "\": an object reference names no component");
                    target.node = ResolveNode(s, a_ctx);
                } else {
                    target = ResolveComponent(s, a_f.type, a_f.accepts, a_ctx);
                }
                // The resolving function has already reported why.
                if (target.node < 0) return false;
            }
            a_out.refs.push_back(target);
            return true;
        }
        case FieldKind::Event:
            break;
    }
    // Event ends up here, since ParseField reads listeners before it would call this method.
    return fail("field kind cannot be read here");
}

// Checks that the template can be read and, if the field has a test, that one component type on
// its root passes it. It looks at the root alone and does not load the template, so two templates
// may refer to each other through fields without an endless loop.
bool TemplateLoader::CheckTemplateRef(const std::string& a_ctx, const FieldInfo& a_f,
                                      const std::string& a_path) {
    std::vector<std::string> kinds;
    if (!PeekRootKinds(m_folder, a_path, kinds)) {
        Error(a_ctx, "no readable template \"" + a_path + "\"");
        return false;
    }
    if (!a_f.accepts) return true;
    auto& registry = ComponentRegistry::Instance();
    for (auto& k : kinds)
        if (registry.KindPasses(k, a_f.type, a_f.accepts)) return true;
    const ComponentKind* wanted = registry.Find(a_f.type);
    Error(a_ctx, "template \"" + a_path + "\" has no " + (wanted ? wanted->name : std::string("suitable")) +
                     " component on its root");
    return false;
}

// Collects the component types named on a template's root, those of the nested template first.
// Returns false if the file, or one it nests at its root, cannot be read; the rest of the tree is
// not checked.
bool TemplateLoader::PeekRootKinds(const std::filesystem::path& a_folder, std::string_view a_path,
                                   std::vector<std::string>& a_kinds, int a_depth) {
    // The depth limit also ends the recursion when a root nests itself, directly or through
    // others: the result is then false.
    if (a_depth >= static_cast<int>(kMaxFiles) || !json::IsSafeRelativePath(a_path)) return false;
    simdjson::padded_string text;
    if (simdjson::padded_string::load((a_folder / (std::string(a_path) + ".json")).string()).get(text))
        return false;
    simdjson::dom::parser parser;
    Element root;
    object obj;
    if (parser.parse(text).get(root) || root.get_object().get(obj)) return false;
    std::string_view s;
    // The view s points into this call's parser. The inner call has its own, so the text stays
    // valid while it runs.
    if (!obj["template"].get_string().get(s) && !PeekRootKinds(a_folder, s, a_kinds, a_depth + 1))
        return false;
    array comps;
    if (!obj["components"].get_array().get(comps))
        for (Element c : comps)
            if (!c["type"].get_string().get(s)) a_kinds.emplace_back(s);
    return true;
}

// Follows a path from the root, whose own name is not part of it: under root "Popup",
// "Panel/Title" finds the child Title of the child Panel. "" and "." mean the root, index 0.
// Returns -1 after reporting an error. There is no way up; ".." would be looked up as a name.
int TemplateLoader::ResolveNode(std::string_view a_path, const std::string& a_ctx) {
    const auto& nodes = m_template->nodes;
    int at = 0;
    std::string_view rest = a_path;
    if (rest == ".") rest = {};
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        int found = -1;
        int count = 0;
        for (int c : nodes[at].children)
            if (nodes[c].name == part) {
                // Counting goes on after the first match, because siblings may share a name. That
                // is fine until a reference names them, when picking the first would be a guess.
                if (found < 0) found = c;
                ++count;
            }
        if (count == 0) {
            Error(a_ctx, "no object \"" + std::string(a_path) + "\" in the template (\"" + std::string(part) +
                             "\" is not a child of " + nodes[at].name + ")");
            return -1;
        }
        if (count > 1) {
            Error(a_ctx, "\"" + std::string(a_path) + "\" is ambiguous: " + nodes[at].name + " has " +
                             std::to_string(count) + " children named \"" + std::string(part) + "\"");
            return -1;
        }
        at = found;
        if (slash == std::string_view::npos) break;
        // Skips the part and its slash. After a trailing slash nothing is left and the loop ends,
        // so "Panel/" means the same as "Panel".
        rest.remove_prefix(slash + 1);
    }
    return at;
}

// Reads "path:Type" or just "path" and returns the node with the index of the first component that
// suits the field. "Panel/Title:Text" looks for a Text on Title, and ":Text" for one on the root.
// The result has a negative node if nothing fits, with the error already reported.
RefTarget TemplateLoader::ResolveComponent(std::string_view a_ref, std::type_index a_key,
                                           const std::function<bool(const Component*)>& a_test,
                                           const std::string& a_ctx) {
    auto& registry = ComponentRegistry::Instance();
    const auto colon = a_ref.rfind(':');
    const std::string_view path = a_ref.substr(0, colon);
    const std::string_view kind =
        colon == std::string_view::npos ? std::string_view{} : a_ref.substr(colon + 1);
    if (!kind.empty() && !registry.IsRegistered(kind)) {
        Error(a_ctx, "\"" + std::string(a_ref) + "\": unknown component type \"" + std::string(kind) + "\"");
        return {};
    }
    const int node = ResolveNode(path, a_ctx);
    if (node < 0) return {};
    const auto& comps = m_template->nodes[node].components;
    bool namedFound = false;
    for (size_t i = 0; i < comps.size(); ++i) {
        const std::string& name = comps[i].kind->name;
        if (!kind.empty()) {
            // IsA, not an equal name, so a reference may name a base type. The component must then
            // still pass the field's own test below.
            if (!registry.IsA(name, kind)) continue;
            namedFound = true;
        }
        if (registry.KindPasses(name, a_key, a_test)) return RefTarget{node, static_cast<int>(i)};
    }
    const ComponentKind* wanted = registry.Find(a_key);
    const std::string wantedName = wanted ? wanted->name : std::string("the field's");
    // Keeps two mistakes apart: the named type is there but does not suit the field, or it is not
    // on the node at all.
    if (namedFound) {
        Error(a_ctx, "\"" + std::string(a_ref) + "\": " + std::string(kind) + " is not a " + wantedName);
    } else {
        Error(a_ctx, "\"" + std::string(a_ref) + "\": no " + (kind.empty() ? wantedName : std::string(kind)) +
                         " component on " + m_template->nodes[node].name);
    }
    return {};
}

// Reads one listener: finds the target node, checks that the component type and method exist, then
// settles where the argument comes from. Without "arg" that is nothing or the event's own
// argument; with it, a fixed value read by the type of the method's parameter.
bool TemplateLoader::ParseCall(const std::string& a_ctx, const FieldInfo& a_f, Element a_v, CallSpec& a_out) {
    object obj;
    if (a_v.get_object().get(obj)) {
        Error(a_ctx, "a listener must be an object {\"target\", \"component\", \"method\", \"arg\"}");
        return false;
    }
    // Optional, so that a missing key differs from an empty text: "target": "" is valid and means
    // the root.
    std::optional<std::string_view> target, component, method, argKindName;
    std::optional<bool> eventArg;
    Element arg;
    bool hasArg = false;
    std::string why;
    for (auto [key, value] : obj) {
        std::string_view s;
        if (!IsCallKey(key)) {
            Error(a_ctx, "unknown listener key \"" + std::string(key) + "\"");
        } else if (key == "arg") {
            arg = value;
            hasArg = true;
        } else if (key == "eventArg") {
            if (!(eventArg = json::Bool(value, why))) Error(a_ctx, "eventArg: " + why);
        } else if (IsCommentKey(key)) {
        } else if (value.get_string().get(s)) {
            Error(a_ctx, std::string(key) + ": expected a text");
        } else {
            (key == "target"      ? target
             : key == "component" ? component
             : key == "method"    ? method
                                  : argKindName) = s;
        }
    }
    if (!target || !component || !method) {
        Error(a_ctx, "a listener needs \"target\", \"component\" and \"method\"");
        return false;
    }
    auto& registry = ComponentRegistry::Instance();
    const std::string desc = std::string(*component) + "." + std::string(*method);
    if (!registry.IsRegistered(*component)) {
        Error(a_ctx, "unknown component type \"" + std::string(*component) + "\"");
        return false;
    }
    const int node = ResolveNode(*target, a_ctx);
    if (node < 0) return false;
    // The target may have a type derived from the named one, so a listener can name a base type.
    bool onTarget = false;
    for (auto& c : m_template->nodes[node].components)
        onTarget = onTarget || registry.IsA(c.kind->name, *component);
    if (!onTarget) {
        Error(a_ctx, "the target " + m_template->nodes[node].name + " has no " + std::string(*component) +
                         " component");
        return false;
    }
    const auto methods = registry.Methods(*component, *method);
    if (methods.empty()) {
        Error(a_ctx, "no method " + desc);
        return false;
    }
    // The component index stays -1 because the listener keeps its component by type name instead.
    a_out.target = RefTarget{node, -1};
    a_out.component = std::string(*component);
    a_out.method = std::string(*method);

    auto find = [&](ArgKind a_kind) -> const MethodInfo* {
        for (auto* m : methods)
            if (m->param == a_kind) return m;
        return nullptr;
    };
    if (!hasArg) {
        // A method without parameters is preferred unless "eventArg" is true. For an event that
        // passes a bool and a method with both forms, leaving out "arg" calls the plain form, and
        // "eventArg": true passes the bool on.
        const bool wantEvent = eventArg.value_or(false);
        if (!wantEvent && find(ArgKind::None)) {
            a_out.mode = CallMode::NoArgument;
            return true;
        }
        // The kinds must be equal here; an event passing an int does not fit a method that takes a
        // float.
        if (a_f.eventArg != ArgKind::None && find(a_f.eventArg)) {
            a_out.mode = CallMode::EventArgument;
            return true;
        }
        Error(a_ctx, desc + (wantEvent ? " takes no " + std::string(ArgKindName(a_f.eventArg)) +
                                             " (the event's argument)"
                                       : " takes an argument; give \"arg\""));
        return false;
    }

    // The method's parameter says how to read "arg"; among overloads, "argKind" or the JSON type decides.
    const MethodInfo* m = nullptr;
    if (argKindName) {
        auto k = ArgKindByName(*argKindName);
        if (!k) {
            Error(a_ctx, "argKind \"" + std::string(*argKindName) +
                             "\" is not one of bool, int, float, text, "
                             "Vec2, object, component");
            return false;
        }
        m = find(*k);
    } else {
        std::vector<const MethodInfo*> withArg;
        for (auto* c : methods)
            if (c->param != ArgKind::None) withArg.push_back(c);
        if (withArg.size() == 1) {
            // With a single candidate its parameter decides, and the JSON type is checked when the
            // value is read below.
            m = withArg[0];
        } else if (withArg.size() > 1) {
            // Integers are tested before numbers in general, because is_number holds for them too.
            // So 3 asks for an int and 3.5 for a float. A text means the text overload; an object
            // or component overload has to be chosen with "argKind".
            const ArgKind byJson = arg.is_bool()     ? ArgKind::Bool
                                   : arg.is_int64()  ? ArgKind::Int
                                   : arg.is_number() ? ArgKind::Float
                                   : arg.is_string() ? ArgKind::Text
                                                     : ArgKind::None;
            m = find(byJson);
            // A whole number may stand for a float when there is no int overload, so 3 works for a
            // method that has float and text forms.
            if (!m && byJson == ArgKind::Int) m = find(ArgKind::Float);
            if (!m) {
                Error(a_ctx, desc + " has several overloads; say which with \"argKind\"");
                return false;
            }
        }
    }
    if (!m) {
        Error(a_ctx,
              desc + " takes no " + (argKindName ? std::string(*argKindName) : std::string("argument")));
        return false;
    }
    a_out.mode = CallMode::Fixed;
    a_out.arg.kind = m->param;
    switch (m->param) {
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            if (auto v = json::Bool(arg, why)) return a_out.arg.b = *v, true;
            break;
        case ArgKind::Int:
            if (auto v = json::Int(arg, why)) return a_out.arg.i = *v, true;
            break;
        case ArgKind::Float:
            if (auto v = json::Float(arg, why)) return a_out.arg.f = *v, true;
            break;
        case ArgKind::Text:
            if (auto v = json::Text(arg, why)) return a_out.arg.text = *v, true;
            break;
        case ArgKind::Vec2:
            if (auto v = json::Vector2(arg, why)) return a_out.arg.v2 = *v, true;
            break;
        case ArgKind::Object:
        case ArgKind::Component: {
            // A null reference is a valid argument: the kind is set and argRef keeps its default,
            // without a target.
            if (arg.is_null()) return true;
            std::string_view s;
            if (arg.get_string().get(s)) {
                why = "expected a path inside the template, got " + json::Describe(arg);
                break;
            }
            if (m->param == ArgKind::Object) {
                a_out.argRef.node = ResolveNode(s, a_ctx);
            } else {
                a_out.argRef = ResolveComponent(s, m->paramType, m->accepts, a_ctx);
            }
            // Resolving reports its own errors, so this returns directly rather than falling
            // through to the message below.
            return a_out.argRef.node >= 0;
        }
    }
    // Reached by the cases that break, where why holds the reason the value could not be read.
    Error(a_ctx, desc + " arg: " + why);
    return false;
}

}  // namespace vesko::engine::templates
