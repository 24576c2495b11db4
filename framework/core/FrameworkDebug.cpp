/*
 * Sets the separate static debug switches of nine framework classes to one value in a single call.
 */
#include "framework/core/FrameworkDebug.h"

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/net/HAsyncDownloader.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HSoundManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/storage/HDBObject.h"
#include "framework/core/text/Language.h"

namespace vesko {

// The switches are independent and nothing links them, so a further class with its own DEBUG_MODE
// stays unaffected until it gets a line here.
void SetFrameworkDebugMode(bool a_bDebug) {
    HProcManager::DEBUG_MODE = a_bDebug;
    Language::DEBUG_MODE = a_bDebug;
    HResLoader::DEBUG_MODE = a_bDebug;
    HSoundManager::DEBUG_MODE = a_bDebug;
    HApiManager::DEBUG_MODE = a_bDebug;
    HAsyncDownloader::DEBUG_MODE = a_bDebug;
    HURLRequest::DEBUG_MODE = a_bDebug;
    HUtil::DEBUG_MODE = a_bDebug;
    HDBObject::DEBUG_MODE = a_bDebug;
}

}  // namespace vesko
