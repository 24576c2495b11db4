#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace vesko::detail {

// Runs caller-supplied code at a component's edge: a failure is logged with its text and answered with false,
// never passed on to the engine or the caller's caller.
template <class Fn>
bool CallGuarded(std::string_view a_strWhat, Fn&& a_fn) {
    try {
        a_fn();
        return true;
    } catch (const std::exception& e) {
        engine::Log::Exception(std::string(a_strWhat) + " failed: " + e.what());
    } catch (...) {
        engine::Log::Exception(std::string(a_strWhat) + " failed with an unknown exception");
    }
    return false;
}

}  // namespace vesko::detail
