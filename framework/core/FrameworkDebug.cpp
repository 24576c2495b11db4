#include "framework/core/FrameworkDebug.h"

#include "framework/core/HApiManager.h"
#include "framework/core/HAsyncDownloader.h"
#include "framework/core/HProcManager.h"
#include "framework/core/HResLoader.h"
#include "framework/core/HSoundManager.h"
#include "framework/core/HURLRequest.h"
#include "framework/core/HUtil.h"
#include "framework/core/Language.h"

namespace vesko {

void SetFrameworkDebugMode(bool a_bDebug) {
    HProcManager::DEBUG_MODE = a_bDebug;
    Language::DEBUG_MODE = a_bDebug;
    HResLoader::DEBUG_MODE = a_bDebug;
    HSoundManager::DEBUG_MODE = a_bDebug;
    HApiManager::DEBUG_MODE = a_bDebug;
    HAsyncDownloader::DEBUG_MODE = a_bDebug;
    HURLRequest::DEBUG_MODE = a_bDebug;
    HUtil::DEBUG_MODE = a_bDebug;
}

}  // namespace vesko
