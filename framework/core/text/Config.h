#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueDataNode.h"

namespace vesko {

// The packaged configuration: the JSON text resource "String/config", read at first use. Its section "COMMON"
// holds the keys; the section named after the build's mode replaces them key by key (whole values, no merging
// below the top level). The tree is filled once and only read afterwards.
class Config {
public:
    enum class AppMode : int32_t {
        MODE_NORMAL = 0,
        MODE_SP_IND = 1,
        MODE_NORMAL_TEST_API = 2,
        MODE_DEV = 999,
        MODE_DEV_QV = 1000,
        MODE_HOSPITAL_PC = 1001,
        MODE_HOSPITAL_PC_DEV = 1002,
    };
    // The build's mode: a constant of the build, not a setting.
    static constexpr AppMode BUILD_MODE = AppMode::MODE_NORMAL;

    // (Re)builds the configuration from the resource; a missing resource or text that is not JSON gives an
    // empty configuration.
    static void Init();
    // The text of the top-level key; "" when it is missing (and for objects and arrays).
    static std::string GetString(std::string_view a_strName);
    // The configuration's own node of the top-level key (callers only read it), or none.
    static HKeyValueDataNode::Ptr GetNode(std::string_view a_strName);
    // The prefix of every stored setting's key: "" for MODE_NORMAL, else the mode's name followed by "_".
    static const std::string& APP_MODE_PREFIX();

    // The mode's name, which is also the name of its section in the resource; "" for a value outside the
    // list.
    static const char* AppModeName(AppMode a_mode);
};

}  // namespace vesko
