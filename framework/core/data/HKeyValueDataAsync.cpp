// The worker forms of the tree's text reading, kept apart so that the reader alone builds without the
// dispatcher.
#include <stdexcept>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HProcManager.h"

namespace vesko {

engine::Task<HKeyValueData> HKeyValueData::FromJsonStringAsync(std::string a_strString) {
    HKeyValueData data;
    // A parse failure is thrown inside the work so that the worker logs it as every failed work item is
    // logged. g++ 12 may destroy temporaries of a co_await expression twice: the awaitable is built
    // beforehand.
    auto work = HProcManager::RunAsync([data, text = std::move(a_strString)]() mutable {
        if (!data.SetJsonString(text)) throw std::runtime_error("the JSON text does not parse");
    });
    co_await work;
    co_return data;
}

}  // namespace vesko
