/*
 * Checks that template loading stops at its size limits: 10000 nodes, 128 levels of nodes and 16
 * files nested in one another. Small builders produce JSON text of an exact shape, a case writes
 * it into a TemplateWorld, and the test then loads the target through Templates and looks at the
 * errors, the node count or the objects made. Many numbers sit right at a limit or one past it, so
 * changing a limit or a builder means working them out again. Each case gets its own world, since
 * paths such as T and Chain/C0 are reused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/templates/TemplateLoader.h"
#include "platform/engine/templates/TemplateModel.h"
#include "platform/engine/templates/Templates.h"
#include "tests/platform/engine/templates/TemplateWorld.h"

using namespace vesko::engine;
using vesko::engine::templates::TemplateLoader;
using vesko::test::TemplateWorld;

namespace {

// A root with a_count children, each a copy of a_nested (plain nodes without it).
std::string Fan(int a_count, const std::string& a_nested = "") {
    // Fan(2, "Row") gives {"children": [{"name": "c0", "template": "Row"}, {"name": "c1",
    // "template": "Row"}]}. With plain children the template has a_count + 1 nodes, because the
    // root counts too.
    std::string json = R"({"children": [)";
    for (int i = 0; i < a_count; ++i) {
        json += (i ? ", " : "") + std::string(R"({"name": "c)") + std::to_string(i) + "\"";
        if (!a_nested.empty()) json += R"(, "template": ")" + a_nested + "\"";
        json += "}";
    }
    return json + "]}";
}

// A root a_levels levels deep in one line of children; the deepest node is a copy of a_leaf when given.
std::string Deep(int a_levels, const std::string& a_leaf = "") {
    std::string json;
    // One level takes 29 characters, 27 to open and 2 to close, so 40 a level avoids regrowing the
    // string even for 100000 levels.
    json.reserve(static_cast<size_t>(a_levels) * 40 + 64);
    json += "{";
    // The root is level 0, so Deep(128) holds 129 nodes.
    for (int i = 0; i < a_levels; ++i) json += R"("children": [{"name": "n", )";
    // Each opening piece ends in a comma, so the deepest object needs one more member to be valid
    // JSON; "active": true fills that place when there is no leaf.
    json += a_leaf.empty() ? R"("active": true)" : R"("template": ")" + a_leaf + "\"";
    for (int i = 0; i < a_levels; ++i) json += "}]";
    return json + "}";
}

// Chain/C<a_first> .. Chain/C<a_first + a_count - 1>, each a copy of the next.
void WriteChain(const TemplateWorld& a_world, int a_count, int a_first = 0) {
    // The last file is an empty object, which ends the chain: a count of 3 gives C0 copying C1, C1
    // copying C2, and C2 as {}.
    for (int i = a_first; i < a_first + a_count; ++i)
        a_world.Write("Chain/C" + std::to_string(i),
                      i + 1 < a_first + a_count ? R"({"template": "Chain/C)" + std::to_string(i + 1) + "\"}"
                                                : std::string("{}"));
}

std::string ChainText(int a_from, int a_to) {
    std::string text;
    for (int i = a_from; i <= a_to; ++i) text += (i > a_from ? " > Chain/C" : "Chain/C") + std::to_string(i);
    return text;
}

std::string All(const std::vector<std::string>& a_errors) {
    std::string all;
    for (auto& e : a_errors) all += "\n  " + e;
    return all;
}

// Counts errors, not occurrences: an error that holds the text twice still counts once.
size_t CountContaining(const std::vector<std::string>& a_errors, const std::string& a_text) {
    size_t n = 0;
    for (auto& e : a_errors) n += e.find(a_text) != std::string::npos ? 1 : 0;
    return n;
}

using Writer = std::function<void(const TemplateWorld&)>;

}  // namespace

TEST(TemplateLimits, HostileNestingIsRefusedNamingTheChainAndInstantiatesNothing) {
    struct Case {
        const char* name;
        Writer write;
        std::string target;
        std::vector<std::string> expected;  // each must appear in some error; the first is logged
    };
    const Case cases[] = {
        {"fan-out bomb: ten copies of the next file, eight files deep",
         [](const TemplateWorld& w) {
             // F1 has 11 nodes, F2 has 1 + 10 * 11 = 111 and F3 has 1111. In F4 the root and nine
             // copies of F3 make 1 + 9 * 1111 = 10000, so the tenth copy, c9, is the first to go
             // past the limit. That is why the error names F4 although the target is F8.
             w.Write("Bomb/F1", Fan(10));
             for (int i = 2; i <= 8; ++i)
                 w.Write("Bomb/F" + std::to_string(i), Fan(10, "Bomb/F" + std::to_string(i - 1)));
         },
         "Bomb/F8",
         {"Bomb/F8: F8/c0: nested template \"Bomb/F7\" cannot be used",
          "Bomb/F4: F4/c9: the template grows past 10000 nodes: 10000 so far and 1111 in nested template "
          "\"Bomb/F3\" (Bomb/F8 > Bomb/F7 > Bomb/F6 > Bomb/F5 > Bomb/F4 > Bomb/F3)"}},
        {"a chain of 5000 files, each a copy of the next",
         [](const TemplateWorld& w) { WriteChain(w, 5000); },
         "Chain/C0",
         {"Chain/C0: C0: nested template \"Chain/C1\" cannot be used",
          "Chain/C16: templates nest more than 16 deep (" + ChainText(0, 16) + ")"}},
        {"two files of 100 levels, one nested at the other's deepest node",
         [](const TemplateWorld& w) {
             // Each file alone stays under 128; only the sum, 100 + 100, is too deep, so depth has
             // to be carried across the nesting.
             w.Write("Deep/A", Deep(100, "Deep/B"));
             w.Write("Deep/B", Deep(100));
         },
         "Deep/A",
         {"nodes nest deeper than 128: nested template \"Deep/B\" is 100 levels deep at level 100 (Deep/A > "
          "Deep/B)"}},
        {"one file of 300 levels",
         [](const TemplateWorld& w) { w.Write("Deep/One", Deep(300)); },
         "Deep/One",
         {"Deep/One: One/n/n", "nodes nest deeper than 128"}},
        {"one file of 100000 levels, past what the JSON reader takes",
         [](const TemplateWorld& w) { w.Write("Deep/One", Deep(100000)); },
         "Deep/One",
         {"Deep/One: not valid JSON"}},
        {"a field value 100000 arrays deep",
         [](const TemplateWorld& w) {
             w.Write("Deep/Value", R"({"components": [{"type": "TplScript", "fields": {"m_ints": )" +
                                       std::string(100000, '[') + std::string(100000, ']') + "}}]}");
         },
         "Deep/Value",
         {"Deep/Value: not valid JSON"}},
        {"a field value 300 arrays deep",
         [](const TemplateWorld& w) {
             // At 300 arrays the text still parses, unlike the case before. The outermost array is
             // taken as the vector, and its first element, itself an array, is refused as an int.
             w.Write("Deep/Value", R"({"components": [{"type": "TplScript", "fields": {"m_ints": )" +
                                       std::string(300, '[') + std::string(300, ']') + "}}]}");
         },
         "Deep/Value",
         {"Deep/Value: Value: TplScript.m_ints[0]: expected a whole number, got [[["}},
        {"a loop of three files",
         [](const TemplateWorld& w) {
             // The loop is found when Loop/A comes up again under Loop/C, so the chain in the
             // message begins and ends with Loop/A.
             w.Write("Loop/A", R"({"children": [{"name": "b", "template": "Loop/B"}]})");
             w.Write("Loop/B", R"({"children": [{"name": "c", "template": "Loop/C"}]})");
             w.Write("Loop/C", R"({"children": [{"name": "a", "template": "Loop/A"}]})");
         },
         "Loop/A",
         {"Loop/A: A/b: nested template \"Loop/B\" cannot be used",
          "Loop/A: includes itself (Loop/A > Loop/B > Loop/C > Loop/A)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateWorld world;
        c.write(world);

        const auto errors = Templates::Load(c.target);
        ASSERT_FALSE(errors.empty());
        for (const std::string& want : c.expected)
            EXPECT_GT(CountContaining(errors, want), 0u) << "missing \"" << want << "\" in:" << All(errors);

        Object* parent = Object::Create("Parent");
        // Counted after the parent is made, so that any difference below comes from Instantiate
        // alone.
        const size_t objects = world.CountObjects();
        const size_t components = world.engine().liveComponentCount();
        LogCapture log;
        EXPECT_EQ(Templates::Instantiate(c.target, parent), nullptr);
        EXPECT_EQ(parent->childCount(), 0u);
        EXPECT_EQ(world.CountObjects(), objects);
        EXPECT_EQ(world.engine().liveComponentCount(), components);
        EXPECT_EQ(log.Count(LogLevel::Error, c.expected.front()), 1) << "the failure is logged";
    }
}

TEST(TemplateLimits, TemplatesAtTheLimitsLoadAndOneStepPastFails) {
    struct Case {
        const char* name;
        Writer write;
        std::string target;
        size_t nodes;  // 0: the template must fail
    };
    // The root counts, so Fan(9999) is exactly 10000 nodes and Fan(10000) is one too many. Both
    // are built once, outside the cases, and captured by reference.
    const std::string wide = Fan(9999), wider = Fan(10000);
    const Case cases[] = {
        {"10000 nodes in one file", [&](const TemplateWorld& w) { w.Write("T", wide); }, "T", 10000},
        {"10001 nodes in one file", [&](const TemplateWorld& w) { w.Write("T", wider); }, "T", 0},
        {"10000 nodes with a nested copy",
         [](const TemplateWorld& w) {
             // Row has 1111 nodes, so T has 1 + 9 * 1111 = 10000. Copied nodes count in full, and
             // the child that names Row becomes Row's root instead of adding a node of its own.
             w.Write("Row", Fan(1110));
             w.Write("T", Fan(9, "Row"));
         },
         "T", 10000},
        {"16 files nested", [](const TemplateWorld& w) { WriteChain(w, 16); }, "Chain/C0", 1},
        {"17 files nested", [](const TemplateWorld& w) { WriteChain(w, 17); }, "Chain/C0", 0},
        {"128 levels in one file", [](const TemplateWorld& w) { w.Write("T", Deep(128)); }, "T", 129},
        {"129 levels in one file", [](const TemplateWorld& w) { w.Write("T", Deep(129)); }, "T", 0},
        {"128 levels across two files",
         [](const TemplateWorld& w) {
             // The deepest of the 100 levels becomes Leaf's root, so 28 more levels reach 128,
             // which is 129 nodes with T's root.
             w.Write("T", Deep(100, "Leaf"));
             w.Write("Leaf", Deep(28));
         },
         "T", 129},
        {"129 levels across two files",
         [](const TemplateWorld& w) {
             w.Write("T", Deep(100, "Leaf"));
             w.Write("Leaf", Deep(29));
         },
         "T", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateWorld world;
        c.write(world);
        std::vector<std::string> errors;
        auto t = Templates::Get(world.templatesFolder(), c.target, &errors);
        if (c.nodes == 0) {
            EXPECT_EQ(t, nullptr);
            EXPECT_FALSE(errors.empty());
            LogCapture log;
            EXPECT_EQ(Templates::Instantiate(c.target), nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr) << All(errors);
        // Nested copies are already expanded in nodes, and a copy shares the node that names it:
        // the chain of 16 files has one node.
        EXPECT_EQ(t->nodes.size(), c.nodes);
        const size_t before = world.CountObjects();
        ASSERT_NE(Templates::Instantiate(c.target), nullptr);
        EXPECT_EQ(world.CountObjects(), before + c.nodes);
    }
}

// A nested template that was loaded before must still add its node count, depth and file nesting
// to those of the file around it, or a template could pass a limit in two steps.
TEST(TemplateLimits, LimitsHoldForNestedTemplatesReadEarlier) {
    struct Case {
        const char* name;
        Writer write;
        std::string first;  // read alone first: it loads and is kept in the cache
        std::string target;
        std::string expected;
    };
    // With Chain/C1 already loaded the error names Chain/C0, the file whose nesting goes one too
    // far, whereas reading the long chain from the top reports it at Chain/C16.
    const Case cases[] = {
        {"17 files, the inner 16 read first", [](const TemplateWorld& w) { WriteChain(w, 17); }, "Chain/C1",
         "Chain/C0", "Chain/C0: C0: templates nest more than 16 deep (" + ChainText(0, 16) + ")"},
        {"two copies of 5000 nodes, the copy read first",
         [](const TemplateWorld& w) {
             // Half has 5000 nodes. T's root and the first copy make 5001, and the second would
             // make 10001.
             w.Write("Half", Fan(4999));
             w.Write(
                 "T",
                 R"({"children": [{"name": "a", "template": "Half"}, {"name": "b", "template": "Half"}]})");
         },
         "Half", "T",
         "T: T/b: the template grows past 10000 nodes: 5001 so far and 5000 in nested template \"Half\" (T > "
         "Half)"},
        {"129 levels across two files, the inner one read first",
         [](const TemplateWorld& w) {
             w.Write("T", Deep(100, "Leaf"));
             w.Write("Leaf", Deep(29));
         },
         "Leaf", "T",
         "nodes nest deeper than 128: nested template \"Leaf\" is 29 levels deep at level 100 (T > Leaf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateWorld world;
        c.write(world);
        // The second Load runs only when the assertion fails, to print why.
        ASSERT_TRUE(Templates::Load(c.first).empty()) << All(Templates::Load(c.first));
        const auto errors = Templates::Load(c.target);
        EXPECT_EQ(CountContaining(errors, c.expected), 1u) << All(errors);
        LogCapture log;
        EXPECT_EQ(Templates::Instantiate(c.target), nullptr);
    }
}

TEST(TemplateLimits, AFailureDeepInAFanIsReadAndReportedOnce) {
    // Ten copies of the next file, three files deep, over a broken one: without reading each failure once per
    // outermost template, the broken file would be read and reported 1000 times.
    TemplateWorld world;
    world.Write("Fail/F1", R"({"components": [{"type": "NoSuchKind"}]})");
    for (int i = 2; i <= 4; ++i)
        world.Write("Fail/F" + std::to_string(i), Fan(10, "Fail/F" + std::to_string(i - 1)));
    const auto errors = Templates::Load("Fail/F4");
    EXPECT_EQ(CountContaining(errors, "unknown component type \"NoSuchKind\""), 1u) << All(errors);
    // F4's first child reads F3 and gets its errors in full; c1 to c9 only point back to them,
    // which makes nine.
    EXPECT_EQ(CountContaining(errors, "Fail/F3: fails (its errors are given above)"), 9u) << All(errors);
    EXPECT_EQ(CountContaining(errors, "Fail/F4: F4/c"), 10u) << All(errors);

    // Read alone later, each file still tells its own errors.
    const auto again = Templates::Load("Fail/F2");
    // The earlier report does not shorten this one: only repeats within one Load are cut short.
    EXPECT_EQ(CountContaining(again, "unknown component type \"NoSuchKind\""), 1u) << All(again);
}
