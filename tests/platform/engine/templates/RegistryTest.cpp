/*
 * Registers a few small component kinds and an enum through the engine's macros, then asks the
 * shared ComponentRegistry about them. The macros stand at namespace scope, so the kinds are known
 * before the tests run and no test registers anything itself. The first tests look at the recorded
 * fields, enum names, generic reads and writes, and ancestry. The last two clone object trees with
 * Object::Instantiate and expect references held in registered fields to follow into the copy. The
 * kinds are shared by the tests, so a field added to one of them changes the counts and orders
 * checked here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

// The values leave gaps so that a value cannot pass for a position: Busy is second in the list but
// must read as 5, and Gone is third but must read as 9.
enum class Mood { Calm = 0, Busy = 5, Gone = 9 };
VESKO_ENUM(Mood, {"Calm", Mood::Calm}, {"Busy", Mood::Busy}, {"Gone", Mood::Gone});

// The base half of the inheritance checks. Its two registered fields and its one method must also
// be found through RegThing.
class RegBase : public Component {
public:
    int m_nBase = 1;
    Ref<Object> m_target;
    void Hello() { ++m_nHellos; }
    // Not registered, so it is no part of the field lists the tests compare; giving it a .Field
    // entry would raise the expected count of 23 and change the RegBase name list.
    int m_nHellos = 0;
};
VESKO_COMPONENT(RegBase, .Field("m_nBase", &RegBase::m_nBase)
                             .Field("m_target", &RegBase::m_target)
                             .Method("Hello", &RegBase::Hello));

// Holds one member for each shape of field the tests tell apart: plain values, vectors of them,
// references to objects, components, templates and sprites, and an event. A new member also needs
// a .Field entry in the registration below, and usually a row in the table of expected kinds.
class RegThing : public RegBase {
public:
    bool m_bFlag = false;
    float m_fValue = 0;
    std::string m_strText;
    Mood m_eMood = Mood::Calm;
    Color m_color;
    Vec2 m_v2;
    Vec3 m_v3;
    RectOffset m_padding;
    std::vector<std::string> m_texts;
    std::vector<Color> m_colors;
    std::vector<int> m_ints;
    std::vector<float> m_floats;
    Ref<RegBase> m_peer;
    std::vector<Ref<Object>> m_objects;
    std::vector<Ref<RegBase>> m_peers;
    TemplateRef m_next;
    TemplateRefOf<RegBase> m_typedNext;
    std::vector<TemplateRef> m_pages;
    SpriteRef m_sprite;
    std::vector<SpriteRef> m_frames;
    UIEvent<int> m_onPick;
};
// Base<RegBase>() is what ties the two kinds together: the inherited fields, the inherited Hello
// and the IsA answers all rest on it, since the macro is otherwise given only RegThing's own
// members.
VESKO_COMPONENT(RegThing, .Base<RegBase>()
                              .Field("m_bFlag", &RegThing::m_bFlag)
                              .Field("m_fValue", &RegThing::m_fValue)
                              .Field("m_strText", &RegThing::m_strText)
                              .Field("m_eMood", &RegThing::m_eMood)
                              .Field("m_color", &RegThing::m_color)
                              .Field("m_v2", &RegThing::m_v2)
                              .Field("m_v3", &RegThing::m_v3)
                              .Field("m_padding", &RegThing::m_padding)
                              .Field("m_texts", &RegThing::m_texts)
                              .Field("m_colors", &RegThing::m_colors)
                              .Field("m_ints", &RegThing::m_ints)
                              .Field("m_floats", &RegThing::m_floats)
                              .Field("m_peer", &RegThing::m_peer)
                              .Field("m_objects", &RegThing::m_objects)
                              .Field("m_peers", &RegThing::m_peers)
                              .Field("m_next", &RegThing::m_next)
                              .Field("m_typedNext", &RegThing::m_typedNext)
                              .Field("m_pages", &RegThing::m_pages)
                              .Field("m_sprite", &RegThing::m_sprite)
                              .Field("m_frames", &RegThing::m_frames)
                              .Field("m_onPick", &RegThing::m_onPick));

// Private fields are declared from inside the class.
class Secretive : public Component {
public:
    int secret() const { return m_nSecret; }
    // A pointer to a private member can be formed only where the class grants access, so the field
    // is described in this static member and the macro below is given no field list. The write to
    // m_nSecret in a later test succeeds only if this description was picked up.
    static void DescribeKind(KindBuilder<Secretive>& a_kind) {
        a_kind.Field("m_nSecret", &Secretive::m_nSecret);
    }

private:
    int m_nSecret = 0;
};
VESKO_COMPONENT(Secretive);

// Registered like the others but outside RegBase's family, so it serves as the component that a
// Ref<RegBase> field must refuse.
class Unrelated : public Component {};
VESKO_COMPONENT(Unrelated);

// Keeps the order of the registry's answer, because the tests compare positions as well as names.
std::vector<std::string> Names(const std::vector<const FieldInfo*>& a_fields) {
    std::vector<std::string> out;
    for (auto* f : a_fields) out.push_back(f->name);
    return out;
}

}  // namespace

TEST(Registry, FieldsAreDeclaredInOneLineAndInheritedFromTheBase) {
    auto& reg = ComponentRegistry::Instance();
    const auto fields = reg.Fields("RegThing");
    // Two fields from RegBase plus 21 declared on RegThing. It is an ASSERT because elements 0 and
    // 1 are read straight after.
    ASSERT_EQ(fields.size(), 23u);
    EXPECT_EQ(Names(fields)[0], "m_nBase") << "the base's fields come first";
    EXPECT_EQ(Names(fields)[1], "m_target");
    EXPECT_EQ(Names(reg.Fields("RegBase")), (std::vector<std::string>{"m_nBase", "m_target"}));

    struct Expect {
        const char* name;
        FieldKind kind;
        bool array;
    };
    // An array field reports the kind of its element with isArray set: m_ints is Int with true,
    // m_nBase is Int with false. The lookups go through RegThing even for m_nBase and m_target, so
    // they also show that FindField reaches inherited fields.
    for (const Expect& e : std::vector<Expect>{{"m_bFlag", FieldKind::Bool, false},
                                               {"m_nBase", FieldKind::Int, false},
                                               {"m_fValue", FieldKind::Float, false},
                                               {"m_strText", FieldKind::Text, false},
                                               {"m_eMood", FieldKind::Enum, false},
                                               {"m_color", FieldKind::Color, false},
                                               {"m_v2", FieldKind::Vec2, false},
                                               {"m_v3", FieldKind::Vec3, false},
                                               {"m_padding", FieldKind::RectOffset, false},
                                               {"m_texts", FieldKind::Text, true},
                                               {"m_colors", FieldKind::Color, true},
                                               {"m_ints", FieldKind::Int, true},
                                               {"m_floats", FieldKind::Float, true},
                                               {"m_target", FieldKind::ObjectRef, false},
                                               {"m_peer", FieldKind::ComponentRef, false},
                                               {"m_objects", FieldKind::ObjectRef, true},
                                               {"m_peers", FieldKind::ComponentRef, true},
                                               {"m_next", FieldKind::TemplateRef, false},
                                               {"m_pages", FieldKind::TemplateRef, true},
                                               {"m_sprite", FieldKind::AssetRef, false},
                                               {"m_frames", FieldKind::AssetRef, true},
                                               {"m_onPick", FieldKind::Event, false}}) {
        SCOPED_TRACE(e.name);
        const FieldInfo* f = reg.FindField("RegThing", e.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, e.kind);
        EXPECT_EQ(f->isArray, e.array);
    }
    EXPECT_EQ(reg.FindField("RegThing", "m_sprite")->assetKind, AssetKind::Sprite);
    EXPECT_EQ(reg.FindField("RegThing", "m_onPick")->eventArg, ArgKind::Int);
    // The typed template reference is told from the plain one by its type alone: m_typedNext
    // carries RegBase, while m_next names no component and carries void.
    EXPECT_EQ(reg.FindField("RegThing", "m_typedNext")->type, std::type_index(typeid(RegBase)));
    EXPECT_EQ(reg.FindField("RegThing", "m_next")->type, std::type_index(typeid(void)));
    EXPECT_EQ(reg.FindField("RegBase", "m_bFlag"), nullptr) << "a base does not see its subclass's fields";

    const EnumInfo* mood = reg.FindEnum(typeid(Mood));
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->ValueOf("Busy"), 5);
    // NameOf is dereferenced here, so the value asked for must be one that was registered. An
    // unknown name is answered by an empty optional, as the next check shows.
    EXPECT_EQ(*mood->NameOf(9), "Gone");
    EXPECT_FALSE(mood->ValueOf("Sleepy").has_value());
}

TEST(Registry, GenericReadAndWriteReachTheMembersAndRefuseWrongValues) {
    // Objects are created below, so an engine is made first and lives until the test ends. The
    // tests that only question the registry do without one.
    TestEngine te;
    auto& reg = ComponentRegistry::Instance();
    Object* o = Object::Create("O");
    auto* t = o->AddComponent<RegThing>();
    auto* other = Object::Create("P")->AddComponent<RegBase>();
    auto* unrelated = Object::Create("U")->AddComponent<Unrelated>();

    EXPECT_TRUE(reg.SetField(*t, "m_nBase", 42));
    // An enum field is written by its integer value: 5 must arrive as Mood::Busy, although Busy is
    // entry 1 of the enum.
    EXPECT_TRUE(reg.SetField(*t, "m_eMood", 5));
    EXPECT_TRUE(reg.SetField(*t, "m_color", Color{1, 0.5f, 0, 1}));
    // Component values travel as plain Component pointers, both in and out, so the compiler cannot
    // check them against Ref<RegBase>. The registry has to check the actual kind at run time,
    // which the Unrelated component puts to the test further down.
    EXPECT_TRUE(reg.SetField(*t, "m_peer", static_cast<Component*>(other)));
    EXPECT_TRUE(reg.SetField(*t, "m_sprite", std::string("Sprites/icon")));
    EXPECT_TRUE(reg.SetField(*t, "m_pages", std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(t->m_nBase, 42);
    EXPECT_EQ(t->m_eMood, Mood::Busy);
    EXPECT_EQ(t->m_color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(t->m_peer.Get(), other);
    EXPECT_EQ(t->m_sprite.path, "Sprites/icon");
    ASSERT_EQ(t->m_pages.size(), 2u);
    EXPECT_EQ(t->m_pages[1].path, "B");
    EXPECT_EQ(std::get<int>(reg.GetField(*t, "m_nBase")), 42);
    EXPECT_EQ(std::get<Component*>(reg.GetField(*t, "m_peer")), other);

    // The text "42" is not converted to a number, although it would parse as one.
    EXPECT_FALSE(reg.SetField(*t, "m_nBase", std::string("42"))) << "wrong value kind";
    EXPECT_FALSE(reg.SetField(*t, "m_peer", static_cast<Component*>(unrelated))) << "wrong component kind";
    EXPECT_EQ(t->m_peer.Get(), other) << "a refused value leaves the field as it was";
    // The first element would be accepted and only the second is wrong, so a writer that stored
    // elements while checking them would leave one entry behind and fail the next check.
    EXPECT_FALSE(reg.SetField(*t, "m_peers", std::vector<Component*>{other, unrelated}));
    EXPECT_TRUE(t->m_peers.empty()) << "an array is set whole or not at all";
    EXPECT_FALSE(reg.SetField(*t, "m_nope", 1));

    auto* s = o->AddComponent<Secretive>();
    EXPECT_TRUE(reg.SetField(*s, "m_nSecret", 7));
    EXPECT_EQ(s->secret(), 7);
}

TEST(Registry, KindsKnowTheirAncestry) {
    auto& reg = ComponentRegistry::Instance();
    // IsA works on kind names and counts a kind as its own ancestor. It does not run from base to
    // subclass, and an unregistered name gives false instead of an error.
    EXPECT_TRUE(reg.IsA("RegThing", "RegBase"));
    EXPECT_TRUE(reg.IsA("RegThing", "RegThing"));
    EXPECT_FALSE(reg.IsA("RegBase", "RegThing"));
    EXPECT_FALSE(reg.IsA("Unrelated", "RegBase"));
    EXPECT_FALSE(reg.IsA("NoSuchKind", "RegBase"));
    const FieldInfo* peer = reg.FindField("RegThing", "m_peer");
    // Uses what the field itself recorded about the components it takes, so a kind can be judged
    // by name without an instance of it. RegThing passes for a Ref<RegBase> because it derives
    // from it.
    EXPECT_TRUE(reg.KindPasses("RegThing", peer->type, peer->accepts));
    EXPECT_FALSE(reg.KindPasses("Unrelated", peer->type, peer->accepts));
    // Exactly one entry: Hello is declared once, on RegBase, and must not be listed a second time
    // for the subclass.
    ASSERT_EQ(reg.Methods("RegThing", "Hello").size(), 1u) << "methods are inherited too";
    EXPECT_NE(reg.FindMethod("RegThing", "Hello", ArgKind::None), nullptr);
}

TEST(Registry, InstantiateRemapsRegisteredRefsIntoTheCloneAndKeepsOutsideOnes) {
    TestEngine te;
    Object* outside = Object::Create("Outside");
    Object* src = Object::Create("Src");
    Object* child = Object::Create("Child", src);
    auto* base = child->AddComponent<RegBase>();
    auto* t = src->AddComponent<RegThing>();
    t->m_target.Reset(child);
    t->m_peer.Reset(base);
    // One reference into the tree and one out of it in the same array, so each element must be
    // decided on its own.
    t->m_objects = {Ref<Object>(child), Ref<Object>(outside)};
    t->m_peers = {Ref<RegBase>(base)};
    // The two listeners mirror each other: here the target lies inside the tree and the argument
    // outside, in the next one it is the other way round. Target and argument must therefore be
    // remapped separately. The event is never fired, so it does not matter that Outside has no
    // RegBase.
    t->m_onPick.AddPersistentListener(PersistentCall::WithObject(child, "RegBase", "Hello", outside));
    t->m_onPick.AddPersistentListener(PersistentCall::WithComponent(outside, "RegBase", "Hello", base));

    Object* clone = Object::Instantiate(*src);
    // The expected pointers are looked up in the clone itself, by component type and child name,
    // and the remapped references are then compared with them.
    auto* ct = clone->GetComponent<RegThing>();
    Object* cchild = clone->FindChild("Child");
    ASSERT_NE(ct, nullptr);
    ASSERT_NE(cchild, nullptr);
    auto* cbase = cchild->GetComponent<RegBase>();
    EXPECT_EQ(ct->m_target.Get(), cchild) << "an inherited ref field is remapped";
    EXPECT_EQ(ct->m_peer.Get(), cbase);
    ASSERT_EQ(ct->m_objects.size(), 2u);
    EXPECT_EQ(ct->m_objects[0].Get(), cchild);
    EXPECT_EQ(ct->m_objects[1].Get(), outside) << "refs out of the cloned tree stay";
    EXPECT_EQ(ct->m_peers[0].Get(), cbase);
    ASSERT_EQ(ct->m_onPick.persistentCount(), 2u);
    EXPECT_EQ(ct->m_onPick.GetPersistent(0).target.Get(), cchild);
    EXPECT_EQ(ct->m_onPick.GetPersistent(0).arg.object.Get(), outside);
    EXPECT_EQ(ct->m_onPick.GetPersistent(1).target.Get(), outside);
    EXPECT_EQ(ct->m_onPick.GetPersistent(1).arg.component.Get(), cbase);
    // Remapping must write to the copy only; a change made through shared state would show here.
    EXPECT_EQ(t->m_target.Get(), child) << "the source keeps its own";
}

// Every component of the copy has its references remapped, however deep it lies and whichever place it has on
// its object: the copy's components are found by a walk of the copy.
TEST(Registry, InstantiateRemapsTheRefsOfComponentsDeepInTheCopy) {
    TestEngine te;
    Object* src = Object::Create("Src");
    Object* row = Object::Create("Row", src);
    Object* leaf = Object::Create("Leaf", row);
    Object* sibling = Object::Create("Sibling", src);
    struct Case {
        const char* name;
        Object* holder;
        Object* target;
    };
    // The pairs point down, sideways, up and back to the same object. Leaf holds two of them, so
    // it gets two RegBase components and the second can be told from the first only by its place.
    const std::vector<Case> cases{{"root to leaf", src, leaf},
                                  {"child to sibling", row, sibling},
                                  {"leaf to root", leaf, src},
                                  {"leaf to itself", leaf, leaf}};
    for (const Case& c : cases) c.holder->AddComponent<RegBase>()->m_target.Reset(c.target);

    Object* clone = Object::Instantiate(*src);
    // Finds the counterpart of a source object by going down the clone one named child at a time.
    // Leaf is the case left over when the other three do not match, so a new source object needs
    // its own branch here.
    const auto copyOf = [&](Object* a_source) -> Object* {
        if (a_source == src) return clone;
        if (a_source == row) return clone->FindChild("Row");
        if (a_source == sibling) return clone->FindChild("Sibling");
        Object* r = clone->FindChild("Row");
        return r ? r->FindChild("Leaf") : nullptr;
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Object* holder = copyOf(c.holder);
        ASSERT_NE(holder, nullptr) << c.name;
        // The holder's components come in the order the cases added them.
        size_t place = 0;
        // Counts the earlier cases with the same holder. For case 3, leaf to itself, case 2 also
        // sits on Leaf, so place is 1; for the other three it is 0.
        for (size_t j = 0; j < i; ++j) place += cases[j].holder == c.holder;
        const std::vector<RegBase*> bases = holder->GetComponents<RegBase>();
        ASSERT_LT(place, bases.size()) << c.name;
        EXPECT_EQ(bases[place]->m_target.Get(), copyOf(c.target)) << c.name;
        // The same place on the source object must still point at the source target, so the
        // original tree was not altered by the cloning.
        EXPECT_EQ(c.holder->GetComponents<RegBase>()[place]->m_target.Get(), c.target) << c.name;
    }
}
