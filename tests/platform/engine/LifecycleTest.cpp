/*
 * Checks the order and timing of component hooks, and the object tree they depend on. Recorder
 * components append a line per hook to the list g_events points to; the fixture sets that pointer,
 * and a test calls Take between actions to compare just the hooks raised since the last call.
 * Waking, enabling and disabling show up at once, whereas Start, Update, destruction and a
 * requested scene load need a stepped frame. The ObjectTest cases record no hooks and query the
 * tree directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

// Not owned: points into the running fixture and is null outside it, which is why Recorder tests
// it before writing.
std::vector<std::string>* g_events = nullptr;

// Writes "<object>.<hook>" for every hook it receives.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (m_bLogUpdates) Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Switched off where a test would otherwise get an Update line in every frame. Instantiate
    // carries the setting over to the clone, as the expected lines without Update show.
    bool m_bLogUpdates = true;

private:
    void Note(const char* a_hook) {
        if (g_events) g_events->push_back(object().name() + "." + a_hook);
    }
};
VESKO_COMPONENT(Recorder);

// In its creation hook, looks for the Recorder of its first child (which must already exist).
class LooksDown : public Component {
public:
    void Awake() override {
        Object* child = object().GetChild(0);
        m_bFoundChildRecorder = child && child->GetComponent<Recorder>() != nullptr;
    }
    bool m_bFoundChildRecorder = false;
};
VESKO_COMPONENT(LooksDown);

// In its Start, creates an object "Child" with a Recorder.
class SpawnsInStart : public Component {
public:
    void Start() override { Object::Create("Child")->AddComponent<Recorder>(); }
};
VESKO_COMPONENT(SpawnsInStart);

// In its Start, enables the target component (a Recorder woken disabled).
class EnablesInStart : public Component {
public:
    void Start() override {
        if (Component* t = m_target.Get()) t->SetEnabled(true);
    }
    Ref<Component> m_target;
};
VESKO_COMPONENT(EnablesInStart);

// Has a late update only.
class LateOnly : public Component {
public:
    void LateUpdate() override { ++m_nLate; }
    int m_nLate = 0;
};
VESKO_COMPONENT(LateOnly);

// Has no per-frame hook at all.
class Quiet : public Component {};
VESKO_COMPONENT(Quiet);

struct Events : ::testing::Test {
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    // Hands over the lines and empties the list in one go, so the next comparison does not see
    // them again.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Lines = std::vector<std::string>;

// A template kept under an inactive holder, the way screens keep their row templates: "T" with child "C".
Object* MakeTemplate() {
    Object* holder = Object::Create("TemporaryItems");
    // Must come before the children are added: a component added to an active object wakes at
    // once, and its hooks would be recorded.
    holder->SetActive(false);
    Object* t = Object::Create("T", holder);
    t->AddComponent<Recorder>()->m_bLogUpdates = false;
    Object* c = Object::Create("C", t);
    c->AddComponent<Recorder>()->m_bLogUpdates = false;
    return t;
}

}  // namespace

TEST_F(Events, InstantiateWakesTheWholeTreeButStartsOnlyAtTheNextFrame) {
    TestEngine te;
    Object* tmpl = MakeTemplate();
    EXPECT_TRUE(Take().empty()) << "an inactive template never wakes";

    struct Case {
        const char* name;
        bool activeClone;
        Lines onInstantiate;
        Lines onNextFrame;
    };
    const Case cases[] = {
        {"active",
         true,
         {"T(Clone).Awake", "T(Clone).OnEnable", "C.Awake", "C.OnEnable"},
         {"T(Clone).Start", "C.Start"}},
        {"inactive", false, {}, {}},
    };
    for (const auto& c : cases) {
        tmpl->SetActive(c.activeClone);  // the clone copies the source's own flag
        // The clone is made without a parent, so the template's inactive holder does not hold it
        // back and its own flag alone decides whether it wakes.
        Object* clone = Object::Instantiate(*tmpl);
        EXPECT_EQ(Take(), c.onInstantiate) << c.name;
        te.StepFrame();
        EXPECT_EQ(Take(), c.onNextFrame) << c.name;
        if (!c.activeClone) {
            clone->SetActive(true);
            EXPECT_EQ(Take(), (Lines{"T(Clone).Awake", "T(Clone).OnEnable", "C.Awake", "C.OnEnable"}))
                << c.name;
            te.StepFrame();
            EXPECT_EQ(Take(), (Lines{"T(Clone).Start", "C.Start"})) << c.name;
        }
        Object::Destroy(clone);
        te.StepFrame();
        // Drops the OnDisable and OnDestroy lines of the clone, so that the next row starts with
        // an empty list.
        Take();
    }
}

TEST_F(Events, CreationHookSeesEveryComponentOfTheInstantiatedTree) {
    TestEngine te;
    Object* tmpl = Object::Create("P");
    // Holds back Awake until the child and its Recorder exist. Left active, the parent would wake
    // inside AddComponent<LooksDown>, before there is a child to find.
    tmpl->SetActive(false);
    tmpl->AddComponent<LooksDown>();
    Object::Create("K", tmpl)->AddComponent<Recorder>();
    tmpl->SetActive(true);  // waking the template itself: the child's component already exists
    EXPECT_TRUE(tmpl->GetComponent<LooksDown>()->m_bFoundChildRecorder);
    Object* clone = Object::Instantiate(*tmpl);
    EXPECT_TRUE(clone->GetComponent<LooksDown>()->m_bFoundChildRecorder);
    EXPECT_EQ(clone->name(), "P(Clone)");
    EXPECT_EQ(clone->GetChild(0)->name(), "K");
}

TEST_F(Events, StartWaitsForEnabledAndActiveAndComesBeforeTheFirstUpdate) {
    TestEngine te;
    Object* o = Object::Create("O");
    auto* r = o->AddComponent<Recorder>();
    r->SetEnabled(false);
    // Waking happens inside AddComponent, before SetEnabled can be called, so the component is
    // enabled once and then disabled, with its Start still owed.
    EXPECT_EQ(Take(), (Lines{"O.Awake", "O.OnEnable", "O.OnDisable"}));
    te.StepFrames(2);
    EXPECT_TRUE(Take().empty()) << "disabled: no start, no update";
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"O.OnEnable"}));
    te.StepFrame();
    EXPECT_EQ(Take(), (Lines{"O.Start", "O.Update"}));
    o->SetActive(false);
    te.StepFrame();
    EXPECT_EQ(Take(), (Lines{"O.OnDisable"}));
    o->SetActive(true);
    te.StepFrame();
    EXPECT_EQ(Take(), (Lines{"O.OnEnable", "O.Update"})) << "start runs once only";
}

TEST_F(Events, AComponentCreatedInAnotherStartStartsInTheSameFrame) {
    TestEngine te;
    Object::Create("Spawner")->AddComponent<SpawnsInStart>();
    te.StepFrame();
    // The child wakes inside the spawner's Start, while starts are being run. That pass has to
    // pick up components added during it and finish before the first Update.
    EXPECT_EQ(Take(), (Lines{"Child.Awake", "Child.OnEnable", "Child.Start", "Child.Update"}))
        << "started in the frame it was made, and updated in it";
}

TEST_F(Events, StartsGoInWakeOrderWhateverTheOrderOfEnabling) {
    TestEngine te;
    Object* a = Object::Create("A");
    auto* ra = a->AddComponent<Recorder>();
    ra->SetEnabled(false);
    Object::Create("B")->AddComponent<Recorder>();
    ra->SetEnabled(true);  // enabled after B, woken before it
    Take();
    te.StepFrame();
    // B was ready to start first, yet A goes first because it woke first. Both starts come before
    // either update.
    EXPECT_EQ(Take(), (Lines{"A.Start", "B.Start", "A.Update", "B.Update"}));
}

TEST_F(Events, AStartEnablingAnotherStartsItInThisFrameOnlyWhenItComesLaterInWakeOrder) {
    struct Case {
        const char* name;
        bool targetWokenFirst;
        Lines firstFrame;
        Lines secondFrame;
    };
    const Case cases[] = {
        {"woken later: started in the same pass", false, {"T.OnEnable", "T.Start", "T.Update"}, {"T.Update"}},
        {"woken earlier: the pass has gone by, so the next frame",
         true,
         {"T.OnEnable"},
         {"T.Start", "T.Update"}},
    };
    for (const Case& c : cases) {
        TestEngine te;
        Recorder* target = nullptr;
        // Calling this before or after the enabler is made sets the wake order. The target is
        // woken and disabled again here, so it still waits for its Start when the enabler runs.
        auto makeTarget = [&] {
            target = Object::Create("T")->AddComponent<Recorder>();
            target->SetEnabled(false);
        };
        if (c.targetWokenFirst) makeTarget();
        auto* enabler = Object::Create("E")->AddComponent<EnablesInStart>();
        if (!c.targetWokenFirst) makeTarget();
        // Early enough although the enabler is already awake, since it reads the target only in
        // its Start, in the frame stepped below.
        enabler->m_target.Reset(target);
        Take();
        te.StepFrame();
        EXPECT_EQ(Take(), c.firstFrame) << c.name;
        te.StepFrame();
        EXPECT_EQ(Take(), c.secondFrame) << c.name;
    }
}

TEST_F(Events, ComponentsWithoutFrameHooksLeaveTheUpdatePassesAndTheOthersStay) {
    TestEngine te;
    Object* o = Object::Create("O");
    for (int i = 0; i < 500; ++i) Object::Create("Q" + std::to_string(i), o)->AddComponent<Quiet>();
    auto* late = o->AddComponent<LateOnly>();
    o->AddComponent<Recorder>();
    Take();
    te.StepFrames(3);
    // The 500 Quiet components must not be counted here, yet their starts have to be settled too:
    // the pending count further down is 0.
    EXPECT_EQ(te.engine().updatingComponentCount(), 2u) << "only the late updater and the recorder";
    EXPECT_EQ(late->m_nLate, 3) << "a class with only a late update keeps getting it";
    EXPECT_EQ(Take(), (Lines{"O.Start", "O.Update", "O.Update", "O.Update"}));
    EXPECT_EQ(te.engine().pendingStartCount(), 0u);

    // Disabled and enabled again, a component neither starts again nor loses its updates.
    o->SetActive(false);
    // Both changes fall between two frames and still raise their hooks at once, so no frame is
    // missed: the late count goes from 3 to 5.
    o->SetActive(true);
    te.StepFrames(2);
    EXPECT_EQ(Take(), (Lines{"O.OnDisable", "O.OnEnable", "O.Update", "O.Update"}));
    EXPECT_EQ(late->m_nLate, 5);
}

TEST_F(Events, AStartPutOffToTheNextFrameSurvivesTheCompactionOfTheComponentList) {
    TestEngine te;
    std::vector<Object*> doomed;
    for (int i = 0; i < 400; ++i) {
        doomed.push_back(Object::Create("D" + std::to_string(i)));
        doomed.back()->AddComponent<Quiet>();
    }
    // Counted from 0 in creation order, the target is component 400. Once the 400 before it are
    // gone it is component 0, and 400 is one of the K components, so a pending start remembered by
    // its old position would reach the wrong one.
    auto* target = Object::Create("T")->AddComponent<Recorder>();
    target->SetEnabled(false);
    // Woken after the target, so by the rule of the previous wake-order test its Start enables the
    // target too late for this frame's pass.
    Object::Create("E")->AddComponent<EnablesInStart>()->m_target.Reset(target);
    // Enough after them that the target's former place still names a component afterwards.
    for (int i = 0; i < 400; ++i) Object::Create("K" + std::to_string(i))->AddComponent<Quiet>();
    for (Object* d : doomed) Object::Destroy(d);
    Take();
    te.StepFrame();  // the start is put off; the destructions at its end free most places in the list
    EXPECT_EQ(Take(), (Lines{"T.OnEnable"}));
    te.StepFrame();
    EXPECT_EQ(Take(), (Lines{"T.Start", "T.Update"}));
    // The target, the enabler and the 400 K components.
    EXPECT_EQ(te.engine().liveComponentCount(), 402u);
}

TEST_F(Events, DestroyingAParentTakesTheSubtreeAtTheEndOfTheFrame) {
    TestEngine te;
    Object* p = Object::Create("P");
    p->AddComponent<Recorder>()->m_bLogUpdates = false;
    Object* c = Object::Create("C", p);
    auto* cr = c->AddComponent<Recorder>();
    cr->m_bLogUpdates = false;
    Object* g = Object::Create("G", c);
    g->SetActive(false);
    g->AddComponent<Recorder>();  // never woken: gets no hooks at all
    te.StepFrame();
    Take();
    Ref<Object> refP(p), refC(c), refG(g);
    Ref<Recorder> refCr(cr);

    Object::Destroy(p);
    Object::Destroy(p);  // twice is harmless
    EXPECT_TRUE(refP && refC) << "still there until the end of the frame";
    EXPECT_TRUE(Take().empty());
    te.StepFrame();
    // Both objects are disabled before either is destroyed, parent first each time. G has no lines
    // because it never woke, but it is gone as well, as its reference shows.
    EXPECT_EQ(Take(), (Lines{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_FALSE(refP);
    EXPECT_FALSE(refC);
    EXPECT_FALSE(refG);
    EXPECT_FALSE(refCr);
    EXPECT_EQ(te.engine().liveComponentCount(), 0u);
}

TEST_F(Events, SceneLoadKeepsOnlyTheMarkedRoots) {
    TestEngine te;
    int builds = 0;
    te.engine().RegisterScene("Start", [&](Engine&) {
        ++builds;
        Object::Create("Built")->AddComponent<Recorder>()->m_bLogUpdates = false;
    });
    ASSERT_TRUE(te.engine().LoadSceneNow("Start"));
    Object* keep = Object::Create("Keep");
    keep->AddComponent<Recorder>()->m_bLogUpdates = false;
    Object* child = Object::Create("Child", keep);
    // Called on the child, but it is the root Keep, with everything below it, that survives the
    // load.
    Object::DontDestroyOnLoad(child);  // marks its root
    Object::Create("Lose")->AddComponent<Recorder>()->m_bLogUpdates = false;
    te.StepFrame();
    Take();

    EXPECT_FALSE(te.engine().LoadScene("Nowhere"));
    ASSERT_TRUE(te.engine().LoadScene("Start"));
    te.StepFrame();
    const Lines events = Take();
    // The old objects go one root after the other, then the scene is built anew. Keep has a
    // Recorder too, and its absence from the list shows that a kept object gets no hooks.
    // Built.Start is missing because the load comes after this frame's starts.
    EXPECT_EQ(events, (Lines{"Built.OnDisable", "Built.OnDestroy", "Lose.OnDisable", "Lose.OnDestroy",
                             "Built.Awake", "Built.OnEnable"}));
    EXPECT_EQ(te.engine().activeScene().name(), "Start");
    EXPECT_EQ(builds, 2);
    EXPECT_NE(te.engine().Find("Keep/Child"), nullptr);
    EXPECT_EQ(te.engine().Find("Lose"), nullptr);
    EXPECT_NE(te.engine().Find("Built"), nullptr);
}

TEST(ObjectTest, TreeQueriesAndReparenting) {
    TestEngine te;
    Object* a = Object::Create("A");
    Object* b = Object::Create("B", a);
    Object* c = Object::Create("C", a);
    Object* d = Object::Create("D", b);
    EXPECT_EQ(a->Find("B/D"), d);
    EXPECT_EQ(te.engine().Find("A/B/D"), d);
    EXPECT_EQ(a->Find("B/X"), nullptr);
    EXPECT_EQ(d->Path(), "A/B/D");
    c->SetAsFirstSibling();
    EXPECT_EQ(a->GetChild(0), c);
    EXPECT_EQ(b->GetSiblingIndex(), 1);

    a->SetLocalPosition({100, 50, 0});
    b->SetLocalPosition({10, 0, 0});
    d->SetLocalPosition({1, 2, 0});
    // The offsets add up along the parents: 100 + 10 + 1 = 111 and 50 + 0 + 2 = 52.
    EXPECT_EQ(d->position(), (Vec3{111, 52, 0}));
    d->SetParent(c, true);
    EXPECT_EQ(d->position(), (Vec3{111, 52, 0})) << "world position kept";
    // C has no offset of its own and so sits at A's (100, 50, 0); the local position becomes the
    // difference, 111 - 100 = 11 and 52 - 50 = 2.
    EXPECT_EQ(d->localPosition(), (Vec3{11, 52 - 50, 0}));
    d->SetParent(b, false);
    // The local (11, 2, 0) now counts from B at (110, 50, 0), which moves the object to (121, 52,
    // 0).
    EXPECT_EQ(d->position(), (Vec3{121, 52, 0})) << "local position kept";
    a->SetParent(d);  // a cycle is refused
    EXPECT_EQ(a->parent(), nullptr);

    b->SetActive(false);
    EXPECT_FALSE(d->activeInHierarchy());
    EXPECT_TRUE(d->activeSelf());
    // D's own flag is still on, but the inactive B above it hides it from a path search unless the
    // second argument asks for inactive objects.
    EXPECT_EQ(te.engine().Find("A/B/D"), nullptr);
    EXPECT_EQ(te.engine().Find("A/B/D", true), d);
}

TEST(ObjectTest, ActivityFollowsEveryChangeAboveAnObject) {
    TestEngine te;
    Object* a = Object::Create("A");
    Object* b = Object::Create("B", a);
    Object* c = Object::Create("C", b);
    Object* d = Object::Create("D", c);
    Object* off = Object::Create("Off");
    off->SetActive(false);
    // The steps run in sequence on one tree, each starting from what the last one left, so their
    // order matters.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool dActive;
        bool cActive;
    };
    const Step steps[] = {
        {"as made", [] {}, true, true},
        {"root off", [&] { a->SetActive(false); }, false, false},
        {"root on", [&] { a->SetActive(true); }, true, true},
        {"middle off", [&] { c->SetActive(false); }, false, false},
        {"middle on", [&] { c->SetActive(true); }, true, true},
        {"under an inactive parent", [&] { c->SetParent(off); }, false, false},
        {"that parent on", [&] { off->SetActive(true); }, true, true},
        {"back and the parent off",
         [&] {
             c->SetParent(b);
             off->SetActive(false);
         },
         true, true},
        {"its own root", [&] { d->SetParent(nullptr); }, true, true},
        {"under the inactive one", [&] { d->SetParent(off); }, false, true},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(d->activeInHierarchy(), s.dActive) << s.name;
        EXPECT_EQ(c->activeInHierarchy(), s.cActive) << s.name;
        // Reading must not change the answer: a wrong value stored by the first query would show
        // in the second.
        EXPECT_EQ(d->activeInHierarchy(), s.dActive) << s.name << " (asked again)";
    }
    // By now D is the only child of the inactive object. Its own flag is on, so the copy of D is
    // inactive only through the cloned root above it.
    Object* clone = Object::Instantiate(*off);
    EXPECT_FALSE(clone->activeInHierarchy());
    EXPECT_FALSE(clone->GetChild(0)->activeInHierarchy());
}
