/*
 * Connects the user-interface framework to the application's own services and keeps no state
 * besides the neutral hooks. Targets are looked up at the time of the call rather than stored, so
 * a service installed later is picked up by the next call. Where a missing target is expected, the
 * button sound is skipped and an album save goes to the neutral hooks.
 */
#include "app/core/controller/UiHooksImpl.h"

#include "app/core/controller/AppManager.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/resources/HSoundManager.h"

namespace vesko {

void UiHooksImpl::ReportStatistics(const std::string& a_strName, const std::string& a_strCategory,
                                   int32_t a_nAmount) {
    ApiManager::current().ReportStatistics(a_strName, a_strCategory, a_nAmount);
}

// The button is not looked at: whichever one was pressed, the same default sound plays.
void UiHooksImpl::PlayButtonSound(engine::Button*) {
    // Nothing plays without the sound manager; the click is loaded only when one would play it.
    if (!HSoundManager::current()) return;
    HSoundManager::PlayDefaultButtonSound(DataManager::GetDefaultButtonSound());
}

bool UiHooksImpl::IsAppDebugMode() { return AppManager::DEBUG_MODE.load(); }

bool UiHooksImpl::IsAppManagerInit() { return AppManager::Init; }

// The parents' edition has no clinic controller.
bool UiHooksImpl::IsAppManagerHInit() { return false; }

// The result is used without a test, here and in the other device calls, so DeviceHooks::Get has
// to answer an object whenever one of them is made.
void UiHooksImpl::HideAdmobBanner() { DeviceHooks::Get()->HideAdmobBanner(); }

void UiHooksImpl::HideExtAdBanner() { DeviceHooks::Get()->HideExtAdBanner(); }

void UiHooksImpl::RefreshBanner(bool a_bIgnoreAdmob) { DeviceHooks::Get()->RefreshBanner(a_bIgnoreAdmob); }

void UiHooksImpl::FinishApp() {
    // The local pointer shares ownership, so the hooks object stays alive until the call returns
    // even if another one is installed meanwhile.
    std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    device->FinishApp();
}

// Nothing is returned; the chosen date comes through the callback, which is handed over to the
// device hooks.
void UiHooksImpl::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    device->OpenDatePicker(a_dateDefault, std::move(a_cb));
}

void UiHooksImpl::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    device->OpenTimePicker(a_dateDefault, std::move(a_cb));
}

PlatformFlags UiHooksImpl::Platform() {
    // Called for its effect alone, as the result is dropped; it has to stay ahead of the flag
    // reads.
    DataManager::shared();
    return {DataManager::bIsAndroid(), DataManager::bIsIOS(), DataManager::bIsWindows()};
}

void UiHooksImpl::SetBool(const std::string& a_strKey, bool a_bValue, const std::string& a_strCategory) {
    DataManager::SetBool(a_strKey, a_bValue, a_strCategory);
}

void UiHooksImpl::SetDateTime(const std::string& a_strKey, DateTime a_value,
                              const std::string& a_strCategory) {
    DataManager::SetDateTime(a_strKey, a_value, a_strCategory);
}

}  // namespace vesko

namespace vesko {

HKeyValueData UiHooksImpl::ServerCache(const std::string& a_strName) {
    return AppData::current().serverCache.Item(a_strName);
}

void UiHooksImpl::SaveTextureToAlbum(std::shared_ptr<engine::Texture2D> a_texture,
                                     const std::string& a_strFileName, float a_fResizeWidth,
                                     float a_fResizeHeight) {
    AppManager* app = AppManager::current();
    // The return ends the function here, so the texture is moved to exactly one receiver and the
    // null controller is not reached below.
    if (!app)
        return m_neutral.SaveTextureToAlbum(std::move(a_texture), a_strFileName, a_fResizeWidth,
                                            a_fResizeHeight);
    app->SaveTextureToAlbum(std::move(a_texture), a_strFileName, a_fResizeWidth, a_fResizeHeight);
}

}  // namespace vesko
