/*
 * Keeps the process's single model in a function-local static and builds it on first demand.
 * Building it also installs the record context, which reads the selected child, its weight and the
 * test mode from the model each time it is asked. The position source is held outside the model,
 * so it can be set before the model exists and survives ResetForTests().
 */
#include "app/core/model/AppData.h"

#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiaryRecordContext.h"
#include "app/core/model/JsonDataSets.h"
#include "framework/core/data/HString.h"
#include "framework/ui/UiHooks.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

std::unique_ptr<AppData>& instance() {
    static std::unique_ptr<AppData> s;
    return s;
}

std::function<AppData::LocationFix()>& locationSource() {
    static std::function<AppData::LocationFix()> s;
    return s;
}

AppData::LocationFix CurrentLocation() {
    const std::function<AppData::LocationFix()>& source = locationSource();
    return source ? source() : AppData::LocationFix{};
}

// What a new diary record takes from the model: the selected child of the data caches and its weight, and
// the controller's position.
class AppDataRecordContext final : public DiaryRecordContext {
public:
    int64_t SelBabyID() override { return AppData::current().DataCache.SelBabyID(); }
    float SelBabyWeight() override {
        const HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
        const HKeyValueDataNode* weight = child ? child->FindChild("weight") : nullptr;
        // 0 covers both no selected child and a child without a weight.
        return weight ? HString::ToAtof(weight->Value()) : 0;
    }
    // The controller's last fix; none (0) before a controller exists.
    double LocationLatitude() override { return CurrentLocation().latitude; }
    double LocationLongitude() override { return CurrentLocation().longitude; }
    bool IsTestMode() override { return AppData::current().option.IsTestMode(); }
};

}  // namespace

void AppData::SetLocationSource(std::function<LocationFix()> a_source) {
    locationSource() = std::move(a_source);
}

AppData::AppData() : dbFever(std::make_shared<DBFever>()) {
    // The instance pointer is still empty here, so calling current() during construction would
    // start building another model.
    DiaryRecordContext::Install(std::make_shared<AppDataRecordContext>());
}

AppData& AppData::current() {
    auto& s = instance();
    if (!s) s.reset(new AppData());
    return *s;
}

AppData* AppData::existing() { return instance().get(); }

// References taken from current() dangle after this.
void AppData::ResetForTests() { instance().reset(); }

engine::Task<void> AppData::InitJsonData() {
    if (m_bInitJsonData) co_return;
    // Set before the first suspension, so a call arriving during the load returns instead of
    // loading again.
    m_bInitJsonData = true;
    auto load = JsonDataSets::LoadAll(
        [this](std::string a_strName, std::string a_strUrl) { return LoadJsonData(a_strName, a_strUrl); });
    co_await load;
    // Set only after the load has returned, which tells finished from merely started.
    m_bInitJsonDataEnd = true;
}

engine::Task<std::optional<HKeyValueData>> AppData::LoadJsonData(std::string a_strName,
                                                                 std::string a_strUrl) {
    return JsonDataSets::Load(Data, appValue, std::move(a_strName), std::move(a_strUrl),
                              UiHooks::Get()->IsAppDebugMode());
}

}  // namespace vesko
