#pragma once

#include <memory>

#include "features/home/chart/ChartFever.h"

namespace vesko {

// The clinic edition's charts: the same drawing, in the clinic's units, from lists the caller passes only
// (one left out draws nothing), with the template's dose suffix.
class ChartFeverH : public ChartFever {
public:
    ChartFeverH() = default;
    ChartFeverH(const ChartFeverH& a_other) : ChartFever(a_other) {}

    // The clinic model's units, installed by the clinic edition before its screens are made; without them
    // the charts draw in Celsius.
    static void SetUnits(std::shared_ptr<ChartUnits> a_units);

protected:
    ChartFeverSource Source() override;
};

}  // namespace vesko
