#pragma once

#include <string>
#include <string_view>

#include "framework/core/data/HParams.h"
#include "platform/engine/Log.h"

// Typed reads of the popup bags that tolerate a caller's mistake.
namespace vesko::popup_bag {

// The value stored under the key as exactly T; none when the key is missing or holds null. A value of another
// type is the caller's fault: it is logged and taken as none, so the popup shows its defaults.
template <class T>
const T* Read(const HParams& a_params, std::string_view a_strKey, std::string_view a_strWho) {
    if (const T* value = a_params.TryGet<T>(a_strKey)) return value;
    if (a_params.ContainKey(a_strKey) && !a_params.IsNull(a_strKey))
        engine::Log::Error(std::string(a_strWho) + ": \"" + std::string(a_strKey) +
                           "\" holds a value of another type; taken as none");
    return nullptr;
}

}  // namespace vesko::popup_bag
