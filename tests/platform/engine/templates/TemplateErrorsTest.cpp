/*
 * Feeds broken template files to the loader and checks both what it reports and what it leaves
 * behind. The first test runs a table of cases: the case's JSON is written as Bad/T beside any
 * helper files, Templates::Load must return errors holding the expected texts, and
 * Templates::Instantiate must then give null without adding an object or component. The second
 * test covers paths that are refused for their form alone. Expected texts are matched as
 * substrings, so rewording a loader message means changing the table too.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/templates/Templates.h"
#include "tests/platform/engine/templates/TemplateKinds.h"
#include "tests/platform/engine/templates/TemplateWorld.h"

using namespace vesko::engine;
using vesko::test::TemplateWorld;

namespace {

// One broken template and the complaints it must cause. A case passes when each expected text is
// found; further errors do not fail it.
struct BadCase {
    const char* name;
    std::map<std::string, std::string> files;  // besides Bad/T, which is what the case instantiates
    std::string json;
    std::vector<std::string> expected;  // each must appear in some error
};

// Builds a template whose root holds a TplScript with the given fields, so a case spells out only
// the faulty one: "m_nCount": 1.5 becomes the whole content of "fields". The children are there
// for the reference cases. Body holds a TplWidget and no TplButton, so button references to it
// fail, and the two Twins share a name so that "Twin" is ambiguous.
std::string Script(const std::string& a_fields) {
    return R"({"components": [{"type": "TplScript", "fields": {)" + a_fields + "}}], " +
           R"("children": [{"name": "Body", "components": [{"type": "TplWidget"}]},)" +
           R"({"name": "Twin"}, {"name": "Twin"}]})";
}

// Puts one listener into m_onClick of a TplButton on the child B, under a root that holds the
// TplScript. Errors therefore name node T/B and entry m_onClick[0]. B itself has no TplScript,
// which the case with target "B" relies on. The first literal is wrapped in std::string because
// two plain literals cannot be added.
std::string Button(const std::string& a_onClick) {
    return std::string(
               R"({"components": [{"type": "TplScript"}], "children": [{"name": "B", "components": [)") +
           R"({"type": "TplButton", "fields": {"m_onClick": [)" + a_onClick + "]}}]}]}";
}

// Helper files for the template reference cases. Screen/Other has a TplScript on its root and
// Row/Item only a TplWidget, so a reference that wants a TplScript root is refused for Row/Item.
// Screen/Missing is deliberately absent from the map.
const std::map<std::string, std::string> kRow = {
    {"Row/Item", R"({"components": [{"type": "TplWidget"}]})"},
    {"Screen/Other", R"({"components": [{"type": "TplScript"}]})"}};

// The table is built on the first call, from inside a test, when kRow is already initialised and
// can be copied into the cases. Later calls return the same table.
const std::vector<BadCase>& Cases() {
    // A full message reads template, node, place, problem, as in "Bad/T: T/C: components[0]: ...",
    // where the root node goes by the last part of the template's path. Many cases give only the
    // part that matters to them. 4294967296 is 2 to the power 32, one more than 32 bits can hold.
    // ManyErrorsAtOnce needs three errors from one load, so loading must not stop at the first.
    // NestedLoop goes from Bad/T to Row/A and back, and the message must show that chain.
    static const std::vector<BadCase> cases = {
        {"NotJson", {}, "{", {"Bad/T: not valid JSON"}},
        {"NotAnObject", {}, "[]", {"Bad/T: the file must hold one object"}},
        {"UnknownType",
         {},
         R"({"children": [{"name": "C", "components": [{"type": "NoSuchKind"}]}]})",
         {"Bad/T: T/C: components[0]: unknown component type \"NoSuchKind\""}},
        {"ComponentWithoutType",
         {},
         R"({"components": [{"enabled": true}]})",
         {"components[0]: a component needs a \"type\""}},
        {"AbstractKind",
         {},
         R"({"components": [{"type": "TplAbstract"}]})",
         {"components[0]: component type \"TplAbstract\" cannot be created (abstract)"}},
        {"UnknownNodeKey", {}, R"({"childs": []})", {"Bad/T: T: unknown node key \"childs\""}},
        {"UnknownComponentKey",
         {},
         R"({"components": [{"type": "TplWidget", "field": {}}]})",
         {"components[0]: unknown component key \"field\""}},
        {"ChildWithoutName", {}, R"({"children": [{}]})", {"a child node needs a name"}},
        {"NameWithSlash",
         {},
         R"({"children": [{"name": "a/b"}]})",
         {"name \"a/b\" must be non-empty and hold no '/'"}},
        {"WrongActiveType", {}, R"({"active": "yes"})", {"T: active: expected true or false"}},
        {"UnknownField",
         {},
         Script(R"("m_nope": 1)"),
         {"Bad/T: T: TplScript.m_nope: no such field on TplScript"}},
        {"TextForInt",
         {},
         Script(R"("m_nCount": "seven")"),
         {"Bad/T: T: TplScript.m_nCount: expected a whole number, got \"seven\""}},
        {"FractionForInt", {}, Script(R"("m_nCount": 1.5)"), {"TplScript.m_nCount: expected a whole number"}},
        {"IntTooLarge",
         {},
         Script(R"("m_nCount": 4294967296)"),
         {"TplScript.m_nCount: expected a whole number"}},
        {"NumberForText", {}, Script(R"("m_strTitle": 3)"), {"TplScript.m_strTitle: expected a text"}},
        {"BadEnumName",
         {},
         Script(R"("m_eAlign": "Sideways")"),
         {"TplScript.m_eAlign: \"Sideways\" is not a value of Align (UpperLeft, MiddleCenter, LowerRight)"}},
        {"BadEnumValue", {}, Script(R"("m_eAlign": 3)"), {"TplScript.m_eAlign: 3 is not a value of Align"}},
        {"ColourOutOfRange", {}, Script(R"("m_color": [2, 0, 0])"), {"TplScript.m_color: expected a colour"}},
        {"BadHexColour", {}, Script(R"("m_color": "#GG0000")"), {"TplScript.m_color: expected a colour"}},
        {"ShortVector", {}, Script(R"("m_v2": [1])"), {"TplScript.m_v2: expected [x, y]"}},
        {"BadPadding", {}, Script(R"("m_padding": {"middle": 1})"), {"TplScript.m_padding: expected {"}},
        {"ArrayElement",
         {},
         Script(R"("m_ints": [1, "2", 3])"),
         {"TplScript.m_ints[1]: expected a whole number"}},
        {"ScalarForArray", {}, Script(R"("m_texts": "a")"), {"TplScript.m_texts: expected an array"}},
        {"MissingObject",
         {},
         Script(R"("m_panel": "Nowhere")"),
         {"TplScript.m_panel: no object \"Nowhere\" in the template"}},
        {"AmbiguousObject",
         {},
         Script(R"("m_panel": "Twin")"),
         {"TplScript.m_panel: \"Twin\" is ambiguous: T has 2 children named \"Twin\""}},
        {"ComponentOnObjectRef",
         {},
         Script(R"("m_panel": "Body:TplWidget")"),
         {"an object reference names no component"}},
        {"WrongComponentKind",
         {},
         Script(R"("m_button": "Body:TplWidget")"),
         {"TplScript.m_button: \"Body:TplWidget\": TplWidget is not a TplButton"}},
        {"NoComponentThere",
         {},
         Script(R"("m_button": "Body")"),
         {"TplScript.m_button: \"Body\": no TplButton component on Body"}},
        {"UnknownRefKind", {}, Script(R"("m_button": "Body:Nope")"), {"unknown component type \"Nope\""}},
        {"BadRefInArray", {}, Script(R"("m_widgets": ["Body", "Twin/X"])"), {"TplScript.m_widgets[1]"}},
        {"MissingTemplateRef",
         kRow,
         Script(R"("m_next": "Screen/Missing")"),
         {"TplScript.m_next: no readable template \"Screen/Missing\""}},
        {"TemplateRefWrongRoot",
         kRow,
         Script(R"("m_next": "Row/Item")"),
         {"TplScript.m_next: template \"Row/Item\" has no TplScript component on its root"}},
        {"TemplatePathEscapes",
         kRow,
         Script(R"("m_pages": ["Screen/Other", "../../secret"])"),
         {"TplScript.m_pages[1]: \"../../secret\" is not a resource path"}},
        {"AbsoluteAssetPath",
         {},
         Script(R"("m_sprite": "/etc/passwd")"),
         {"TplScript.m_sprite: \"/etc/passwd\" is not a resource path"}},
        {"ManyErrorsAtOnce",
         {},
         Script(R"("m_nCount": true, "m_fRatio": "x", "m_panel": "None")"),
         {"TplScript.m_nCount", "TplScript.m_fRatio", "TplScript.m_panel"}},
        {"ListenerNotAnArray",
         {},
         Script(R"("m_onPick": {})"),
         {"TplScript.m_onPick: expected an array of listeners"}},
        {"ListenerUnknownMethod",
         {},
         Button(R"({"target": "", "component": "TplScript", "method": "Nope"})"),
         {"Bad/T: T/B: TplButton.m_onClick[0]: no method TplScript.Nope"}},
        {"ListenerMissingTarget",
         {},
         Button(R"({"target": "X", "component": "TplScript", "method": "OnBtnClose"})"),
         {"TplButton.m_onClick[0]: no object \"X\""}},
        {"ListenerTargetLacksKind",
         {},
         Button(R"({"target": "B", "component": "TplScript", "method": "OnBtnClose"})"),
         {"TplButton.m_onClick[0]: the target B has no TplScript component"}},
        {"ListenerUnknownKind",
         {},
         Button(R"({"target": "", "component": "Nope", "method": "X"})"),
         {"TplButton.m_onClick[0]: unknown component type \"Nope\""}},
        {"ListenerWrongArg",
         {},
         Button(R"({"target": "", "component": "TplScript", "method": "SelectTab", "arg": "two"})"),
         {"TplButton.m_onClick[0]: TplScript.SelectTab arg: expected a whole number"}},
        {"ListenerNeedsArg",
         {},
         Button(R"({"target": "", "component": "TplScript", "method": "SetTitle"})"),
         {"TplScript.SetTitle takes an argument; give \"arg\""}},
        {"ListenerArgForNoArgMethod",
         {},
         Button(R"({"target": "", "component": "TplScript", "method": "OnBtnClose", "arg": 1})"),
         {"TplScript.OnBtnClose takes no argument"}},
        {"ListenerArgWrongComponent",
         {},
         Button(
             R"({"target": "", "component": "TplScript", "method": "OnButtonSound", "arg": ":TplScript"})"),
         {"\":TplScript\": TplScript is not a TplButton"}},
        {"ListenerIncomplete",
         {},
         Button(R"({"target": "", "method": "OnBtnClose"})"),
         {"a listener needs \"target\", \"component\" and \"method\""}},
        {"ListenerUnknownKey",
         {},
         Button(R"({"target": "", "component": "TplScript", "method": "OnBtnClose", "args": 1})"),
         {"unknown listener key \"args\""}},
        {"MissingNested",
         {},
         R"({"children": [{"name": "N", "template": "Row/Missing"}]})",
         {"Bad/T: T/N: nested template \"Row/Missing\" cannot be used", "Row/Missing: no template file"}},
        {"BadNested",
         {{"Row/Broken", R"({"components": [{"type": "Nope"}]})"}},
         R"({"children": [{"template": "Row/Broken"}]})",
         {"nested template \"Row/Broken\" cannot be used",
          "Row/Broken: Broken: components[0]: unknown component type"}},
        {"NestedLoop",
         {{"Row/A", R"({"children": [{"template": "Bad/T"}]})"}},
         R"({"children": [{"template": "Row/A"}]})",
         {"Bad/T: includes itself (Bad/T > Row/A > Bad/T)"}},
        {"BadRect",
         {},
         R"({"rect": {"anchorMin": 3}})",
         {"Bad/T: T: TplRect.anchorMin: expected [x, y], got 3"}},
        {"DuplicateKey", {}, R"({"name": "A", "name": "B"})", {"key \"name\" given twice"}},
    };
    return cases;
}

}  // namespace

// Load and Instantiate are tried one after the other on the same files, so a template that Load
// has already reported as bad must still be refused when it is instantiated.
TEST(TemplateErrors, EachBadTemplateNamesTheProblemAndInstantiatesNothing) {
    for (const BadCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the object and component counts below are taken in that
        // case's own world.
        TemplateWorld world;
        // The BadRect case expects its message to name TplRect, so that kind has to be set before
        // loading. The setting is static and not part of the world, which is why the end of the
        // loop body sets RectTransform again.
        Templates::SetRectKind("TplRect");
        world.Write("Bad/T", c.json);
        // The helpers must be written before Load, which already follows references and nested
        // templates: without them the Row/Item case would report a missing template instead of a
        // wrong root.
        for (auto& [path, json] : c.files) world.Write(path, json);

        const auto errors = Templates::Load("Bad/T");
        ASSERT_FALSE(errors.empty());
        for (const std::string& want : c.expected) {
            bool found = false;
            // Any one error may hold the text, so the order in which the loader reports does not
            // matter.
            for (auto& e : errors) found = found || e.find(want) != std::string::npos;
            // Collects the errors that did come, so that a failed match shows them beside the text
            // that was wanted.
            std::string all;
            for (auto& e : errors) all += "\n  " + e;
            EXPECT_TRUE(found) << "missing \"" << want << "\" in:" << all;
        }

        // Created before the counts are taken, so the parent is part of the baseline and only what
        // Instantiate adds would show as a difference.
        Object* parent = Object::Create("Parent");
        const size_t objects = world.CountObjects();
        const size_t components = world.engine().liveComponentCount();
        // Set up after Load, so that the entry counted below is the one from Instantiate.
        LogCapture log;
        Log::SetConsoleEnabled(false);  // the failure is the case's own, read from the capture below
        EXPECT_EQ(Templates::Instantiate("Bad/T", parent), nullptr);
        Log::SetConsoleEnabled(true);
        // Together with the two counts this rules out a half-built tree: nothing may hang under
        // the parent, and nothing may be left alive elsewhere either.
        EXPECT_EQ(parent->childCount(), 0u);
        EXPECT_EQ(world.CountObjects(), objects);
        EXPECT_EQ(world.engine().liveComponentCount(), components);
        // Only the first expected text is looked for, and exactly one error entry may match it. A
        // case with several texts should therefore start with one that is logged a single time.
        EXPECT_EQ(log.Count(LogLevel::Error, c.expected.front()), 1) << "the failure is logged";
        Templates::SetRectKind("RectTransform");
    }
}

// The rejected forms include steps upwards, absolute paths, empty and "." segments, a backslash
// and a drive letter.
TEST(TemplateErrors, BadTemplatePathsAreRefusedBeforeAnyFileIsRead) {
    TemplateWorld world;
    for (const char* path : {"", "../outside", "/etc/passwd", "a//b", "a/./b", "a\\b", "C:/x"}) {
        SCOPED_TRACE(path);
        const auto errors = Templates::Load(path);
        // One error and no more: the complaint is about the path itself. A well-formed path
        // without a file gets a different message, "no template file", as the MissingNested case
        // shows.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("not a template path"), std::string::npos) << errors[0];
        // Instantiate gets the same path directly and must refuse it too, here without a parent.
        EXPECT_EQ(Templates::Instantiate(path), nullptr);
    }
}
