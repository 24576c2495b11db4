#include <gtest/gtest.h>

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

// Kinds laid out so that a cast moves the pointer: the interfaces sit before or after the component part.
struct Tappable {
    virtual ~Tappable() = default;
    virtual int Taps() const = 0;
    int m_nPadding[3] = {1, 2, 3};
};
struct Named {
    virtual ~Named() = default;
    virtual std::string Label() const = 0;
};

class Plain : public Component {};
class Base : public Component {};
class Derived : public Base {};
class TapFirst : public Tappable, public Component {
public:
    int Taps() const override { return 1; }
};
class TapLast : public Component, public Named, public Tappable {
public:
    int Taps() const override { return 2; }
    std::string Label() const override { return "last"; }
};
class TapDerived : public TapLast {
public:
    int Taps() const override { return 3; }
};

struct Case {
    const char* name;
    bool plain, base, tappable, named;
};

// Many kinds, each with half of many faces, so that in one thread's remembered answers pairs of kind and face
// share slots: a remembered answer must be the one for the same kind and the same face. Kind N has face I
// (below 8) when bit I of N is set, and face 8 + I when it is not.
constexpr int kFaces = 16;
constexpr int kKinds = 256;
template <int I>
struct Face {
    virtual ~Face() = default;
    int m_nFace = I;
};
template <int N, int I>
using FaceOf = std::conditional_t<((N >> I) & 1) != 0, Face<I>, Face<8 + I>>;
template <int N>
class Many : public Component,
             public FaceOf<N, 0>,
             public FaceOf<N, 1>,
             public FaceOf<N, 2>,
             public FaceOf<N, 3>,
             public FaceOf<N, 4>,
             public FaceOf<N, 5>,
             public FaceOf<N, 6>,
             public FaceOf<N, 7> {};
bool HasFace(int a_nKind, int a_nFace) {
    return a_nFace < 8 ? ((a_nKind >> a_nFace) & 1) != 0 : ((a_nKind >> (a_nFace - 8)) & 1) == 0;
}

template <int... N>
void AddMany(Object* a_root, std::vector<Component*>& a_out, std::integer_sequence<int, N...>) {
    (a_out.push_back(Object::Create("many", a_root)->AddComponent<Many<N>>()), ...);
}

// For each face, whether the component is one, and the face's pointer is the cast's.
template <int... I>
std::array<bool, kFaces> FacesOf(Component* a_c, bool& a_bSamePointers, std::integer_sequence<int, I...>) {
    std::array<bool, kFaces> faces{};
    ((faces[I] = Object::As<Face<I>>(a_c) != nullptr,
      a_bSamePointers = a_bSamePointers && Object::As<Face<I>>(a_c) == dynamic_cast<Face<I>*>(a_c)),
     ...);
    return faces;
}

}  // namespace

// The same questions again and again, across kinds whose answers differ, give what dynamic_cast gives: the
// answer per dynamic type is remembered, so a wrong pointer adjustment or a slot shared by two kinds shows
// here.
TEST(ComponentQueryTest, KindQueriesAnswerAsTheCastDoesAndAdjustThePointer) {
    TestEngine t;
    Object* root = Object::Create("root");
    std::vector<Component*> made;
    made.push_back(Object::Create("plain", root)->AddComponent<Plain>());
    made.push_back(Object::Create("base", root)->AddComponent<Base>());
    made.push_back(Object::Create("derived", root)->AddComponent<Derived>());
    made.push_back(Object::Create("tapFirst", root)->AddComponent<TapFirst>());
    made.push_back(Object::Create("tapLast", root)->AddComponent<TapLast>());
    made.push_back(Object::Create("tapDerived", root)->AddComponent<TapDerived>());
    const Case cases[] = {
        {"plain", true, false, false, false},   {"base", false, true, false, false},
        {"derived", false, true, false, false}, {"tapFirst", false, false, true, false},
        {"tapLast", false, false, true, true},  {"tapDerived", false, false, true, true},
    };
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            const Object& o = made[i]->object();
            EXPECT_EQ(o.GetComponent<Plain>() != nullptr, c.plain);
            EXPECT_EQ(o.GetComponent<Base>() != nullptr, c.base);
            Tappable* tap = o.GetComponent<Tappable>();
            ASSERT_EQ(tap != nullptr, c.tappable);
            if (tap) {
                EXPECT_EQ(tap, dynamic_cast<Tappable*>(made[i]));
                EXPECT_EQ(tap->Taps(), static_cast<int>(i) - 2);
                EXPECT_EQ(tap->m_nPadding[2], 3);
            }
            Named* named = o.GetComponent<Named>();
            ASSERT_EQ(named != nullptr, c.named);
            if (named) {
                EXPECT_EQ(named->Label(), "last");
            }
            EXPECT_EQ(o.GetComponent<Component>(), made[i]);
        }
    }
    // Below the root, in tree order; a derived kind counts as its base.
    const std::vector<Base*> bases = root->GetComponentsInChildren<Base>(true);
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_EQ(bases[0], made[1]);
    EXPECT_EQ(bases[1], made[2]);
    const std::vector<Tappable*> taps = root->GetComponentsInChildren<Tappable>(true);
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps[0]->Taps(), 1);
    EXPECT_EQ(taps[2]->Taps(), 3);
}

// A destroyed component is no longer found, also when the answer for its kind is remembered.
TEST(ComponentQueryTest, ADestroyedComponentIsNotFound) {
    TestEngine t;
    Object* o = Object::Create("o");
    TapLast* first = o->AddComponent<TapLast>();
    TapLast* second = o->AddComponent<TapLast>();
    ASSERT_EQ(o->GetComponent<Tappable>(), dynamic_cast<Tappable*>(first));
    Object::Destroy(first);
    t.StepFrame();
    EXPECT_EQ(o->GetComponent<Tappable>(), dynamic_cast<Tappable*>(second));
    EXPECT_EQ(o->GetComponents<Named>().size(), 1u);
    Object::Destroy(second);
    t.StepFrame();
    EXPECT_EQ(o->GetComponent<Named>(), nullptr);
}

TEST(ComponentQueryTest, ManyKindsAskedForManyFacesEachGetTheirOwnAnswer) {
    TestEngine t;
    Object* root = Object::Create("root");
    std::vector<Component*> made;
    AddMany(root, made, std::make_integer_sequence<int, kKinds>{});
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < kKinds; ++n) {
            bool samePointers = true;
            const std::array<bool, kFaces> faces =
                FacesOf(made[n], samePointers, std::make_integer_sequence<int, kFaces>{});
            for (int i = 0; i < kFaces; ++i)
                ASSERT_EQ(faces[i], HasFace(n, i)) << "kind " << n << " face " << i << " round " << round;
            ASSERT_TRUE(samePointers) << "kind " << n;
        }
    }
}
