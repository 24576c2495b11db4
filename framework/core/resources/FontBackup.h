/*
 * Holds three plain values and registers each under a field name for the component registry; those
 * names are separate strings, so renaming a member does not rename the field it fills.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko {

// Editor-set font settings of a text; nothing reads them.
class FontBackup : public engine::Component {
public:
    engine::FontRef font;
    int32_t fontSize = 0;
    std::string backupDate;
};
VESKO_COMPONENT(FontBackup, .Field("font", &FontBackup::font)
                                .Field("fontSize", &FontBackup::fontSize)
                                .Field("backupDate", &FontBackup::backupDate));

}  // namespace vesko
