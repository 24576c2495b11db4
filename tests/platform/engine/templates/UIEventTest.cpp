/*
 * Exercises UIEvent with its two kinds of listener: run-time ones, which are callables known by an
 * id, and persistent ones, which name a target object, a component kind and a method as text.
 * CallSink is registered with its method names so that persistent calls can find them, and it
 * records what arrives in its calls list. The tests compare that list, or a local one, with the
 * expected order after Invoke. They also cover failing listeners, changes made while an event
 * runs, and copying and moving.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/UIEvent.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TestEngine;

namespace {

// Records every call it receives as "Method(argument)".
class CallSink : public Component {
public:
    void Ping() { calls.push_back("Ping()"); }
    void TakeInt(int a_n) { calls.push_back("TakeInt(" + std::to_string(a_n) + ")"); }
    // std::to_string prints six decimals, so 0.5 is recorded as "TakeFloat(0.500000)".
    void TakeFloat(float a_f) { calls.push_back("TakeFloat(" + std::to_string(a_f) + ")"); }
    void TakeText(const std::string& a_s) { calls.push_back("TakeText(" + a_s + ")"); }
    void TakeBool(bool a_b) { calls.push_back(a_b ? "TakeBool(true)" : "TakeBool(false)"); }
    // A null object is recorded as "-", which keeps it apart from an object with a name.
    void TakeObject(Object* a_o) {
        calls.push_back("TakeObject(" + (a_o ? a_o->name() : std::string("-")) + ")");
    }
    void TakeSink(CallSink* a_c) {
        calls.push_back("TakeSink(" + (a_c ? a_c->object().name() : std::string("-")) + ")");
    }
    // Overloads by argument: the listener's mode picks one.
    void Select() { calls.push_back("Select()"); }
    void Select(int a_n) { calls.push_back("Select(" + std::to_string(a_n) + ")"); }
    void Throw() { throw std::runtime_error("sink failed"); }

    std::vector<std::string> calls;
};
// The names given here are the ones the persistent calls below look up. Select is registered twice
// under one name, and each overload needs its cast because the plain address of an overloaded
// method is ambiguous.
VESKO_COMPONENT(CallSink, .Method("Ping", &CallSink::Ping)
                              .Method("TakeInt", &CallSink::TakeInt)
                              .Method("TakeFloat", &CallSink::TakeFloat)
                              .Method("TakeText", &CallSink::TakeText)
                              .Method("TakeBool", &CallSink::TakeBool)
                              .Method("TakeObject", &CallSink::TakeObject)
                              .Method("TakeSink", &CallSink::TakeSink)
                              .Method("Select", static_cast<void (CallSink::*)()>(&CallSink::Select))
                              .Method("Select", static_cast<void (CallSink::*)(int)>(&CallSink::Select))
                              .Method("Throw", &CallSink::Throw));

// A subclass inherits the methods of its registered base.
class DerivedSink : public CallSink {};
VESKO_COMPONENT(DerivedSink, .Base<CallSink>());

using Calls = std::vector<std::string>;

}  // namespace

// Listener a is removed between the two invokes, so 1 reaches both listeners and 2 reaches b
// alone. The second removal with the same id must report false and leave b in place.
TEST(UIEvent, RunTimeListenersRunInOrderAndAreRemovedById) {
    UIEvent<int> ev;
    Calls seen;
    const int a = ev.AddListener([&](int n) { seen.push_back("a" + std::to_string(n)); });
    ev.AddListener([&](int n) { seen.push_back("b" + std::to_string(n)); });
    ev.Invoke(1);
    EXPECT_TRUE(ev.RemoveListener(a));
    EXPECT_FALSE(ev.RemoveListener(a)) << "an id is removed once";
    ev.Invoke(2);
    EXPECT_EQ(seen, (Calls{"a1", "b1", "b2"}));
    EXPECT_EQ(ev.listenerCount(), 1u);
}

TEST(UIEvent, PersistentListenersRunFirstAndSurviveRemoveAllListeners) {
    TestEngine te;
    Object* o = Object::Create("Sink");
    auto* sink = o->AddComponent<CallSink>();
    UIEvent<> ev;
    // The run-time listener is added first on purpose of the check: the expected order below puts
    // the persistent call ahead of it, so the kind decides the order and not the time of adding.
    ev.AddListener([&] { sink->calls.push_back("runtime"); });
    ev.AddPersistentListener(PersistentCall::NoArgument(o, "CallSink", "Ping"));
    ev.Invoke();
    EXPECT_EQ(sink->calls, (Calls{"Ping()", "runtime"}));

    sink->calls.clear();
    ev.RemoveAllListeners();
    ev.Invoke();
    EXPECT_EQ(sink->calls, (Calls{"Ping()"}));
    // listenerCount covers run-time listeners only; the surviving persistent one shows up in
    // persistentCount.
    EXPECT_EQ(ev.listenerCount(), 0u);
    EXPECT_EQ(ev.persistentCount(), 1u);
}

TEST(UIEvent, PersistentListenersPassNoArgumentTheEventArgumentOrTheFixedOne) {
    TestEngine te;
    Object* o = Object::Create("Sink");
    auto* sink = o->AddComponent<CallSink>();
    Object* other = Object::Create("Other");
    // A DerivedSink is passed where TakeSink expects a CallSink, so the component case also checks
    // that a subclass is accepted as an argument.
    auto* otherSink = other->AddComponent<DerivedSink>();

    struct Case {
        PersistentCall call;
        std::string expected;
    };
    // Each event is invoked with 7. An expected 7 therefore means that the event's argument was
    // passed on, while 3 or 2 means that the fixed argument replaced it. The three Select rows
    // share one method name, and the mode of the call chooses between the overload without a
    // parameter and the one taking an int.
    const std::vector<Case> cases = {
        {PersistentCall::NoArgument(o, "CallSink", "Ping"), "Ping()"},
        {PersistentCall::EventArgument(o, "CallSink", "TakeInt"), "TakeInt(7)"},
        {PersistentCall::WithInt(o, "CallSink", "TakeInt", 3), "TakeInt(3)"},
        {PersistentCall::WithFloat(o, "CallSink", "TakeFloat", 0.5f), "TakeFloat(0.500000)"},
        {PersistentCall::WithText(o, "CallSink", "TakeText", "hello"), "TakeText(hello)"},
        {PersistentCall::WithBool(o, "CallSink", "TakeBool", true), "TakeBool(true)"},
        {PersistentCall::WithObject(o, "CallSink", "TakeObject", other), "TakeObject(Other)"},
        {PersistentCall::WithComponent(o, "CallSink", "TakeSink", otherSink), "TakeSink(Other)"},
        {PersistentCall::NoArgument(o, "CallSink", "Select"), "Select()"},
        {PersistentCall::EventArgument(o, "CallSink", "Select"), "Select(7)"},
        {PersistentCall::WithInt(o, "CallSink", "Select", 2), "Select(2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        UIEvent<int> ev;
        ev.AddPersistentListener(c.call);
        // The sink is shared by the cases while the event is new for each, so earlier calls have
        // to be dropped before the comparison.
        sink->calls.clear();
        ev.Invoke(7);
        EXPECT_EQ(sink->calls, (Calls{c.expected}));
    }

    // A derived component answers to its base kind's name and methods.
    UIEvent<int> ev;
    ev.AddPersistentListener(PersistentCall::WithInt(other, "CallSink", "TakeInt", 9));
    ev.AddPersistentListener(PersistentCall::WithInt(other, "DerivedSink", "TakeInt", 10));
    ev.Invoke(0);
    EXPECT_EQ(otherSink->calls, (Calls{"TakeInt(9)", "TakeInt(10)"}));
}

// Five listeners are added and only the last can run. Three fail to resolve, by kind, by method
// and by argument type, and each gives one warning naming the object, the kind and the method; the
// fourth has lost its target.
TEST(UIEvent, UnresolvablePersistentListenersAreLoggedAndSkipped) {
    TestEngine te;
    Object* o = Object::Create("Sink");
    auto* sink = o->AddComponent<CallSink>();
    Object* gone = Object::Create("Gone");
    gone->AddComponent<CallSink>();

    UIEvent<std::string> ev;
    ev.AddPersistentListener(PersistentCall::NoArgument(o, "NoSuchKind", "Ping"));
    ev.AddPersistentListener(PersistentCall::NoArgument(o, "CallSink", "NoSuchMethod"));
    ev.AddPersistentListener(PersistentCall::EventArgument(o, "CallSink", "TakeInt"));  // text, not int
    ev.AddPersistentListener(PersistentCall::NoArgument(gone, "CallSink", "Ping"));
    ev.AddPersistentListener(PersistentCall::EventArgument(o, "CallSink", "TakeText"));
    Object::Destroy(gone);
    // The frame is stepped before the invoke, so the event meets a target whose destruction has
    // already been through a frame.
    te.StepFrame();

    LogCapture log;
    ev.Invoke("x");
    EXPECT_EQ(sink->calls, (Calls{"TakeText(x)"}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "Sink.NoSuchKind.Ping"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Sink.CallSink.NoSuchMethod"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Sink.CallSink.TakeInt: no method taking text"), 1);
    // The total equals the three warnings matched above, which leaves none for the destroyed
    // target.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "a destroyed target is skipped quietly";
}

// One listener of each kind throws, and each is followed by one that records a call. Both "Ping()"
// and "after" must appear, so an exception may end neither its own group nor the step from
// persistent to run-time listeners.
TEST(UIEvent, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    TestEngine te;
    Object* o = Object::Create("Sink");
    auto* sink = o->AddComponent<CallSink>();
    UIEvent<> ev;
    ev.AddPersistentListener(PersistentCall::NoArgument(o, "CallSink", "Throw"));
    ev.AddPersistentListener(PersistentCall::NoArgument(o, "CallSink", "Ping"));
    ev.AddListener([] { throw std::runtime_error("listener failed"); });
    ev.AddListener([&] { sink->calls.push_back("after"); });
    LogCapture log;
    ev.Invoke();
    EXPECT_EQ(sink->calls, (Calls{"Ping()", "after"}));
    EXPECT_EQ(log.Count(LogLevel::Exception, "sink failed"), 1);
    EXPECT_EQ(log.Count(LogLevel::Exception, "listener failed"), 1);
}

TEST(UIEvent, ListenersMayAddAndRemoveListenersWhileTheEventRuns) {
    UIEvent<> ev;
    Calls seen;
    // Captured by reference, because the first listener is added before the third one's id exists.
    int third = 0;
    ev.AddListener([&] {
        seen.push_back("first");
        ev.AddListener([&] { seen.push_back("added"); });
        ev.RemoveListener(third);
    });
    // This clears the listeners while one of them is running, including itself and "added", and
    // then adds "fresh". The first invoke thus yields first and second, and the next one finds
    // only "fresh".
    ev.AddListener([&] {
        seen.push_back("second");
        ev.RemoveAllListeners();
        ev.AddListener([&] { seen.push_back("fresh"); });
    });
    third = ev.AddListener([&] { seen.push_back("third"); });
    ev.Invoke();
    EXPECT_EQ(seen, (Calls{"first", "second"})) << "removed before its turn: does not run; added: waits";
    seen.clear();
    ev.Invoke();
    EXPECT_EQ(seen, (Calls{"fresh"}));
    EXPECT_EQ(ev.listenerCount(), 1u);
}

TEST(UIEvent, AListenerMayDestroyTheEventItIsCalledFrom) {
    auto ev = std::make_unique<UIEvent<>>();
    Calls seen;
    ev->AddListener([&] {
        seen.push_back("first");
        // The reset frees the event in the middle of its own Invoke. Invoke has to return without
        // touching the event again, and "second" must not run.
        ev.reset();
    });
    ev->AddListener([&] { seen.push_back("second"); });
    ev->Invoke();
    EXPECT_EQ(seen, (Calls{"first"}));
}

TEST(UIEvent, ACopyTakesThePersistentListenersOnlyAndAMoveTakesAll) {
    TestEngine te;
    Object* o = Object::Create("Sink");
    auto* sink = o->AddComponent<CallSink>();
    UIEvent<> ev;
    ev.AddPersistentListener(PersistentCall::NoArgument(o, "CallSink", "Ping"));
    ev.AddListener([&] { sink->calls.push_back("runtime"); });

    UIEvent<> copy(ev);
    copy.Invoke();
    EXPECT_EQ(sink->calls, (Calls{"Ping()"}));

    std::vector<UIEvent<>> events;
    // The vector may reallocate in emplace_back and transfer its element again. std::vector copies
    // instead of moving when a copyable type's move constructor may throw, and a copy would lose
    // the "runtime" listener expected below.
    events.push_back(std::move(ev));
    events.emplace_back();
    sink->calls.clear();
    events[0].Invoke();
    EXPECT_EQ(sink->calls, (Calls{"Ping()", "runtime"}));
}
