/*
 * Supplies the inherited chart with its units from one process-wide slot: SetUnits fills the slot,
 * and Source reads it at each call.
 */
#include "features/home/chart/ChartFeverH.h"

#include <utility>

#include "app/core/model/AppDataFunc.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

// The clinic edition shows temperatures in Celsius whatever is stored.
class CelsiusUnits : public ChartUnits {
public:
    int UnitTemp() override { return 0; }
    std::string UnitTempStr() override { return AppDataFunc::TempConvertor::UnitC; }
    std::string UnitDoseStr() override { return ""; }
};

std::shared_ptr<ChartUnits>& InstalledUnits() {
    static std::shared_ptr<ChartUnits> units;
    return units;
}

}  // namespace

void ChartFeverH::SetUnits(std::shared_ptr<ChartUnits> a_units) { InstalledUnits() = std::move(a_units); }

ChartFeverSource ChartFeverH::Source() {
    std::shared_ptr<ChartUnits> units = InstalledUnits();
    // The fallback goes into the local copy only, so units installed later still take effect at
    // the next call.
    if (!units) units = std::make_shared<CelsiusUnits>();
    return {std::move(units), nullptr, false};
}

VESKO_COMPONENT(ChartFeverH, .Base<ChartFever>());

}  // namespace vesko
