#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace vesko {

// Named colours, packaged as "String/normal_colors": each element's inner text is a hexadecimal colour read
// by HColor. Loaded once per process; main thread only.
class Colors {
public:
    static inline int32_t COLOR_TYPE = 0;
    static inline std::vector<std::string> strFileName = {"normal_colors"};
    static inline bool DEBUG_MODE = false;

    static void Init();
    // Opaque black for a name that is not in the table.
    static engine::Color GetColor(std::string_view a_strName);
    // GetColor as eight hexadecimal digits, for rich-text tags "<color=#" + text + ">".
    static std::string GetColorHexString(std::string_view a_strName);
    // Forgets the loaded table, so that the next use loads it again.
    static void ResetForTests();
};

}  // namespace vesko
