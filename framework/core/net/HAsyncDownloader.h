#pragma once

#include <atomic>

namespace vesko {

// Holds nothing but its debug switch, which the application's debug mode sets with the others.
class HAsyncDownloader {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
};

}  // namespace vesko
