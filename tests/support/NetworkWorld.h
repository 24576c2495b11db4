#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/engine/Platform.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StartTask.h"

namespace vesko::test {

// Makes the device report this reachability for its lifetime.
class ScopedReachability {
public:
    explicit ScopedReachability(
        engine::NetworkReachability a_value = engine::NetworkReachability::ViaLocalAreaNetwork) {
        engine::Platform::SetInternetReachabilityOverride(a_value);
    }
    ~ScopedReachability() { engine::Platform::SetInternetReachabilityOverride(std::nullopt); }
    ScopedReachability(const ScopedReachability&) = delete;
    ScopedReachability& operator=(const ScopedReachability&) = delete;
};

// What a network test stands on: a started dispatcher on a virtual clock, fake application hooks (online), a
// reachable network and a loopback server. At the default 1000 frames per second a frame lasts 1 ms of
// virtual time and StepUntil sleeps 1 ms of real time per frame, so virtual time never runs ahead of real
// time and a reply-time-out cannot fire merely because the machine is slow.
class NetworkWorld {
public:
    explicit NetworkWorld(int a_fps = 1000, LoopbackServer::Options a_server = {})
        : engine(a_fps), server(a_server) {}

    FakeAppHooks& fake() { return hooks.fake(); }
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = kRealTimeDeadline) {
        return engine.StepUntil(a_condition, a_deadline);
    }
    template <class T>
    bool StepUntilDone(const std::shared_ptr<TaskOutcome<T>>& a_outcome) {
        return StepUntil([&] { return a_outcome->done; });
    }

    ScopedAppHooks hooks;
    ScopedReachability reachability;
    DispatcherEngine engine;
    LoopbackServer server;
};

}  // namespace vesko::test
