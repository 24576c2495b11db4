#include "app/device/DeviceServices.h"

#include <memory>

#include "app/core/sync/DataSyncManager.h"
#include "app/device/DeviceHooksImpl.h"
#include "app/device/ads/AdManager.h"
#include "app/device/native/DeviceDialogPresenter.h"
#include "platform/phone/native/NativeSide.h"

namespace vesko {

void InstallDeviceServices(engine::Engine& a_engine) {
    phone::NativeSideSlot::Of(a_engine).SetDialogPresenter(std::make_shared<DeviceDialogPresenter>());
    DeviceHooks::Install(std::make_shared<DeviceHooksImpl>());
    // The quit flow's ad events go out with the data sync's ad step.
    AdManager::SetAdSync([] { DataSyncManager::current().TrySyncAdData({}); });
}

}  // namespace vesko
