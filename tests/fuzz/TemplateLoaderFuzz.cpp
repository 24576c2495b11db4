// libFuzzer target: a folder of hostile templates. The input is cut at each '`' into the files T0.json,
// T1.json, ... (at most 24), and T0 is read and instantiated. Reading must never crash nor run out of memory,
// must give errors exactly when it refuses, must keep its limits, and must refuse or accept T0 alike whether
// the templates it nests were read before it or not; what it accepts must instantiate whole.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/templates/TemplateLoader.h"
#include "platform/engine/templates/TemplateModel.h"
#include "platform/engine/templates/Templates.h"

using namespace vesko::engine;
using templates::TemplateLoader;

namespace {

constexpr size_t kMaxInputFiles = 24;

[[noreturn]] void Fail(const char* a_szWhat) {
    std::fprintf(stderr, "fuzz check failed: %s\n", a_szWhat);
    std::abort();
}

// One headless engine for the run, its resources in a temporary folder; the component kinds are the template
// tests' own (linked in from their TemplateKinds.cpp).
class World {
public:
    World() {
        std::string dir = (std::filesystem::temp_directory_path() / "vesko-template-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) Fail("no temporary folder");
        m_root = dir;
        Log::SetConsoleEnabled(false);
        EngineOptions options;
        options.clock = std::make_unique<VirtualClock>();
        options.dataFolder = m_root / "data";
        options.resourcesFolder = m_root / "resources";
        m_engine = std::make_unique<Engine>(std::move(options));
        Templates::SetRectKind("TplRect");
    }
    ~World() {
        m_engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() { return *m_engine; }
    std::filesystem::path folder() const { return m_root / "resources" / "templates"; }

    // Replaces the folder's files with the input's parts; answers how many there are.
    size_t Write(std::string_view a_input) const {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
        std::filesystem::create_directories(folder(), ec);
        size_t count = 0;
        while (count < kMaxInputFiles) {
            const size_t cut = a_input.find('`');
            std::ofstream(folder() / ("T" + std::to_string(count) + ".json"), std::ios::binary)
                << a_input.substr(0, cut);
            ++count;
            if (cut == std::string_view::npos) break;
            a_input.remove_prefix(cut + 1);
        }
        return count;
    }

private:
    std::filesystem::path m_root;
    std::unique_ptr<Engine> m_engine;
};

World& TheWorld() {
    static World world;
    return world;
}

void CheckRef(const templates::Template& a_t, const templates::RefTarget& a_r) {
    if (a_r.node < -1 || a_r.node >= static_cast<int>(a_t.nodes.size())) Fail("a reference outside the tree");
    if (a_r.node >= 0 &&
        (a_r.component < -1 || a_r.component >= static_cast<int>(a_t.nodes[a_r.node].components.size())))
        Fail("a reference to a component the node lacks");
}

// What a checked template promises: within the limits, depth-first order, parents and children that agree,
// references inside the tree.
void CheckShape(const templates::Template& a_t) {
    const auto& nodes = a_t.nodes;
    if (nodes.empty() || nodes.size() > TemplateLoader::kMaxNodes) Fail("node count outside 1..kMaxNodes");
    if (a_t.chain.empty() || a_t.chain.size() > TemplateLoader::kMaxFiles || a_t.chain.front() != a_t.path)
        Fail("the chain of nested templates is wrong or too long");
    if (nodes[0].parent != -1) Fail("the root has a parent");
    std::vector<int> level(nodes.size(), 0);
    int deepest = 0;
    size_t children = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        children += n.children.size();
        if (i > 0) {
            if (n.parent < 0 || n.parent >= static_cast<int>(i)) Fail("a node before its parent");
            level[i] = level[n.parent] + 1;
            deepest = std::max(deepest, level[i]);
            bool listed = false;
            for (int c : nodes[n.parent].children) listed = listed || c == static_cast<int>(i);
            if (!listed) Fail("a node missing from its parent's children");
        }
        for (const auto& comp : n.components) {
            if (!comp.kind || !comp.kind->factory) Fail("a component that cannot be made");
            for (const auto& f : comp.fields) {
                if (!f.field) Fail("a field without its registration");
                for (const auto& r : f.refs) CheckRef(a_t, r);
                for (const auto& call : f.calls) {
                    CheckRef(a_t, call.target);
                    CheckRef(a_t, call.argRef);
                }
            }
        }
    }
    if (children != nodes.size() - 1) Fail("children lists that do not match the parents");
    if (deepest != a_t.depth || deepest > TemplateLoader::kMaxDepth)
        Fail("a depth that is wrong or too deep");
}

size_t CountObjects(const Object& a_root) {
    size_t n = 0;
    a_root.Walk(true, [&](const Object&) { return ++n, true; });
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* a_data, std::size_t a_size) {
    World& world = TheWorld();
    const size_t files = world.Write(std::string_view(reinterpret_cast<const char*>(a_data), a_size));

    Templates::ClearCache();
    std::vector<std::string> errors;
    const auto cold = Templates::Get(world.folder(), "T0", &errors);
    if (!cold == errors.empty()) Fail("errors given for a template that loaded, or none for one refused");
    if (cold) CheckShape(*cold);

    // The checker reads every file of a folder in turn, so a nested template often comes from the cache.
    Templates::ClearCache();
    for (size_t i = 1; i < files; ++i) Templates::Load(world.folder(), "T" + std::to_string(i));
    std::vector<std::string> warmErrors;
    const auto warm = Templates::Get(world.folder(), "T0", &warmErrors);
    if (!warm != !cold) Fail("T0 loads or fails by what was read before it");
    if (!warm) return 0;
    if (warm->nodes.size() != cold->nodes.size() || warm->depth != cold->depth)
        Fail("T0 read with its nested templates cached differs");

    LogCapture log;  // fields that refuse their values log and go on
    Object* root = Templates::Instantiate("T0");
    if (!root) Fail("a checked template did not instantiate");
    if (CountObjects(*root) != warm->nodes.size()) Fail("the instance has another number of objects");
    Object::Destroy(root);
    world.engine().Step();
    return 0;
}
