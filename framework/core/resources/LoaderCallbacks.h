#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Task.h"

namespace vesko::detail {

// The callback form of a loader awaitable: the awaitable starts at the dispatcher's next pass on the main
// thread, and the callback, when there is one, gets its result there. A failing callback is logged and goes
// no further.
template <class T, class Cb>
void StartAndCallBack(std::string_view a_strWhat, std::function<engine::Task<T>()> a_start, Cb a_cb) {
    HProcManager::RunOnMainThread(
        [what = std::string(a_strWhat), start = std::move(a_start), cb = std::move(a_cb)] {
            engine::Spawn(start(), std::function<void(T)>([what, cb](T a_result) {
                              if (cb) CallGuarded(what, [&] { cb(std::move(a_result)); });
                          }));
        });
}

}  // namespace vesko::detail
