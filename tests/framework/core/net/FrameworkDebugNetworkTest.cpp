/*
 * Flips the framework-wide debug switch both ways and checks that the debug flags of five file and
 * network classes follow it each time.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "framework/core/FrameworkDebug.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/net/HAsyncDownloader.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"

using namespace vesko;

TEST(FrameworkDebugNetworkTest, OneSwitchSetsTheFileAndNetworkClasses) {
    const std::atomic<bool>* switches[] = {&HResLoader::DEBUG_MODE, &HApiManager::DEBUG_MODE,
                                           &HAsyncDownloader::DEBUG_MODE, &HURLRequest::DEBUG_MODE,
                                           &HUtil::DEBUG_MODE};
    // Both values are tried, so a flag that ignores the switch fails one pass whatever it started
    // at.
    for (bool value : {true, false}) {
        SetFrameworkDebugMode(value);
        for (const auto* s : switches) EXPECT_EQ(s->load(), value);
    }
}
