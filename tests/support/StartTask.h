#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Task.h"

namespace vesko::test {

// What an awaitable started from a test has answered so far.
template <class T>
struct TaskOutcome {
    bool done = false;
    T value{};
    double time = 0;     // the engine's frame time at completion
    int64_t frame = -1;  // the engine's frame count at completion
};

// Starts an awaitable owned by nobody on the running engine; it runs to its first wait at once.
template <class T>
std::shared_ptr<TaskOutcome<T>> StartTask(engine::Task<T> a_task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    engine::Spawn(std::move(a_task), std::function<void(T)>([outcome](T a_value) {
                      outcome->value = std::move(a_value);
                      outcome->done = true;
                      if (const engine::Engine* e = engine::Engine::current()) {
                          outcome->time = e->time();
                          outcome->frame = e->frameCount();
                      }
                  }));
    return outcome;
}

}  // namespace vesko::test
