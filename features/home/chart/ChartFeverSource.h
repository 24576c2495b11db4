#pragma once

#include <memory>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// The display units the charts draw in, from whichever edition's options.
class ChartUnits {
public:
    virtual ~ChartUnits() = default;
    // 0 Celsius, any other Fahrenheit.
    virtual int UnitTemp() = 0;
    virtual std::string UnitTempStr() = 0;
    virtual std::string UnitDoseStr() = 0;
};

// The selected child's records of a window, both bounds included, for charts whose caller passes none.
class ChartListReader {
public:
    virtual ~ChartListReader() = default;
    virtual HKeyValueData ReadFeverList(const DateTime& a_dtFrom, const DateTime& a_dtTo) = 0;
    virtual HKeyValueData ReadReducerList(const DateTime& a_dtFrom, const DateTime& a_dtTo) = 0;
};

// What an edition's charts read: its units, its lists (none: lists are never read, and a list the caller
// leaves out draws nothing), and whether the dose suffix follows the user's dose unit or stays the
// template's.
struct ChartFeverSource {
    std::shared_ptr<ChartUnits> units;
    std::shared_ptr<ChartListReader> lists;
    bool bSetDoseSuffix = true;
};

}  // namespace vesko
