#pragma once

#include <functional>

// The callback types that travel in parameter bags and through the dispatcher.
namespace vesko::HRunnable {

// A callback without arguments.
using Func = std::function<void()>;
// A callback with arguments: FuncT<int>, FuncT<std::string, std::any>, ...
template <class... T>
using FuncT = std::function<void(T...)>;
// A callback that answers a value.
template <class R>
using FuncRet = std::function<R()>;

}  // namespace vesko::HRunnable
