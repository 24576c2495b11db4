/*
 * Answers the user-interface framework's questions by forwarding each to the clinic edition's
 * current server client, controller or model, looked up at the call, so that no answer is kept
 * here.
 */
#include "app/clinic/UiHooksH.h"

#include <utility>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"

namespace vesko {

void UiHooksH::ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                                int32_t a_nAmount) {
    ApiManagerH::current().ReportStatistics(a_strName, a_strCategory, a_nAmount);
}

bool UiHooksH::IsAppDebugMode() { return AppManagerH::DEBUG_MODE.load(); }

bool UiHooksH::IsAppManagerHInit() { return AppManagerH::Init; }

HKeyValueData UiHooksH::ServerCache(const std::string& a_strName) {
    return AppDataH::current().serverCache.Item(a_strName);
}

// Goes to m_neutral instead of the inherited UiHooksImpl version, which therefore does not run for
// this edition.
void UiHooksH::SaveTextureToAlbum(std::shared_ptr<engine::Texture2D> a_texture,
                                  const std::string& a_strFileName, float a_fResizeWidth,
                                  float a_fResizeHeight) {
    m_neutral.SaveTextureToAlbum(std::move(a_texture), a_strFileName, a_fResizeWidth, a_fResizeHeight);
}

}  // namespace vesko
