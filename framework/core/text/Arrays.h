#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HKeyValueData.h"

namespace vesko {

// Named arrays of string-table keys, packaged as "String/array": screens build their choice lists from them.
// Each element of the table is one array; its child nodes, in document order, are the items "0", "1", ...
// Loaded once per process; main thread only.
class Arrays {
public:
    static inline int32_t ARRAY_TYPE = 0;
    static inline std::vector<std::string> strFileName = {"array"};
    static inline bool DEBUG_MODE = false;

    static void Init();
    // The array's own shared tree (callers only read it); a new empty tree, not kept, for an unknown name.
    static HKeyValueData GetArray(std::string_view a_strName);
    // Forgets the loaded table, so that the next use loads it again.
    static void ResetForTests();
};

}  // namespace vesko
