/*
 * Setting and hinting merely store text; the number is parsed at save time, so a text that does
 * not parse counts as nothing entered.
 */
#include "features/fever/EnteredTemp.h"

#include <utility>

#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"

namespace vesko {

namespace {

constexpr float kMinTempC = 30.0f;

}  // namespace

void EnteredTemp::Hint(std::string a_strText) {
    m_strHint = std::move(a_strText);
    m_strValue.clear();
}

void EnteredTemp::Set(std::string a_strText) { m_strValue = std::move(a_strText); }

std::optional<float> EnteredTemp::Recordable(int a_nUnit) const {
    if (!IsSet()) return std::nullopt;
    const std::optional<double> value = HString::TryParseDouble(m_strValue, false);
    if (!value) return std::nullopt;
    const float shown = static_cast<float>(*value);
    const int unit = a_nUnit == 0 ? 0 : 1;
    // The limit is tested in Celsius while the typed number is returned: 98.6 Fahrenheit passes as
    // 37.0, 85 fails as 29.4.
    if (AppDataFunc::TempConvertor::Create().Set(shown, unit).C < kMinTempC) return std::nullopt;
    return shown;
}

}  // namespace vesko
