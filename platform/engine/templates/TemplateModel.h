#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"
#include "platform/engine/UIEvent.h"

namespace vesko::engine::templates {

// A place inside a checked template: a node, or a component on it. node -1 is the null reference.
struct RefTarget {
    int node = -1;
    int component = -1;  // -1: the object itself
};

// A persistent listener with its target and stored argument as places in the template.
struct CallSpec {
    RefTarget target;
    std::string component;
    std::string method;
    CallMode mode = CallMode::NoArgument;
    FixedArg arg;      // the plain parts; object and component arguments come from argRef
    RefTarget argRef;  // Object and Component arguments
};

// One field value, checked against the registered field. Plain values are ready to set; references and
// listeners are places resolved against the instance's own objects.
struct FieldSpec {
    const FieldInfo* field = nullptr;
    FieldValue value;
    std::vector<RefTarget> refs;
    std::vector<CallSpec> calls;
};

struct ComponentSpec {
    const ComponentKind* kind = nullptr;
    bool enabled = true;
    std::vector<FieldSpec> fields;
};

struct NodeSpec {
    std::string name;
    bool active = true;
    int parent = -1;
    std::vector<int> children;
    std::optional<Vec3> position, rotation, scale;
    std::vector<ComponentSpec> components;
};

// A template that passed every check: its nodes in depth-first order (the root first; a node's subtree
// follows it), with nested templates already expanded in place.
struct Template {
    std::string path;
    std::vector<NodeSpec> nodes;
    int depth = 0;  // the deepest node's level below the root
    std::vector<std::string>
        chain;  // the longest run of templates nested in one another here, this one first
};

}  // namespace vesko::engine::templates
