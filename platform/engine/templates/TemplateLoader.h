#pragma once

#include <simdjson.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/templates/TemplateModel.h"

namespace vesko::engine::templates {

// Reads one template file and checks all of it against the registry, collecting every error before anyone
// creates an object.
class TemplateLoader {
public:
    // Loads a template nested in this one; null (with its errors added) when it fails or would nest itself.
    using NestedLoader = std::function<std::shared_ptr<const Template>(std::string_view a_path,
                                                                       std::vector<std::string>& a_errors)>;

    // What one template may hold, nested copies included, so that a hostile folder can exhaust neither memory
    // nor the stack. Real screens stay far below: a few dozen nodes, seven levels, two files.
    static constexpr int kMaxDepth = 128;       // node levels below the root
    static constexpr size_t kMaxFiles = 16;     // templates in one run of nesting, the outermost included
    static constexpr size_t kMaxNodes = 10000;  // nodes of one template

    // a_outer: the templates being read that nest this one, outermost first (for messages).
    TemplateLoader(std::filesystem::path a_folder, std::string a_path, std::string a_rectKind,
                   NestedLoader a_nested, std::vector<std::string> a_outer = {});

    std::shared_ptr<Template> Load(std::vector<std::string>& a_errors);

    // The registered kinds on the root of a template file, following a root that is itself a nested template;
    // false when the file cannot be read or its roots nest more than kMaxFiles deep.
    static bool PeekRootKinds(const std::filesystem::path& a_folder, std::string_view a_path,
                              std::vector<std::string>& a_kinds, int a_depth = 0);

private:
    using Element = simdjson::dom::element;
    // A node waiting to be read, with the place it goes.
    struct Visit {
        Element e;
        int parent;  // the node index, -1 for the root
        int depth;
    };
    struct Pending {
        int node;
        std::string where;  // the node's path inside the template, for messages; set only while it is read
        Element rect;
        Element components;
        bool hasRect = false;
        bool hasComponents = false;
        size_t firstOwn = 0;  // components before this index came with a nested template
        std::vector<std::pair<size_t, Element>> fields;  // the "fields" object of each component, by index
    };

    // Reads the tree without recursion, so that no nesting reaches the stack's end.
    void ParseTree(Element a_root);
    // One node; its children go on a_todo. False when the node budget is spent and the walk must stop.
    bool ParseNode(const Visit& a_v, std::vector<Visit>& a_todo);
    // The node's path inside the template ("Root/Body/Title"). Built when needed rather than kept for every
    // node, since long names deep down would otherwise multiply.
    std::string Where(int a_node) const;
    // "A > B > this > a_next": where a limit was met.
    std::string Chain(const std::vector<std::string>& a_next) const;
    void ParseComponentShells(Pending& a_p);
    void ParseFields(Pending& a_p);
    void ParseComponentFields(const Pending& a_p, ComponentSpec& a_c, Element a_fields);
    bool ParseField(const Pending& a_p, const ComponentSpec& a_c, const FieldInfo& a_f, Element a_v,
                    FieldSpec& a_out);
    bool ParseElement(const std::string& a_ctx, const FieldInfo& a_f, Element a_v, FieldSpec& a_out,
                      FieldValue& a_value);
    bool ParseCall(const std::string& a_ctx, const FieldInfo& a_f, Element a_v, CallSpec& a_out);

    // "A/B" below the root ("" is the root); -1 with an error when missing or ambiguous.
    int ResolveNode(std::string_view a_path, const std::string& a_ctx);
    // "A/B" or "A/B:Kind": the first component there that passes the test; -1 node on failure.
    RefTarget ResolveComponent(std::string_view a_ref, std::type_index a_key,
                               const std::function<bool(const Component*)>& a_test, const std::string& a_ctx);
    bool CheckTemplateRef(const std::string& a_ctx, const FieldInfo& a_f, const std::string& a_path);

    void Error(const std::string& a_where, const std::string& a_message);

    std::filesystem::path m_folder;
    std::string m_path;
    std::string m_rectKind;
    NestedLoader m_nested;
    std::vector<std::string> m_outer;
    std::shared_ptr<Template> m_template;
    std::vector<Pending> m_pending;
    std::vector<std::string>* m_errors = nullptr;
    size_t m_errorCount = 0;
};

}  // namespace vesko::engine::templates
