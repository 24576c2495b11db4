/*
 * Registers the marker's authored fields on top of those of HDicObject; the bag Params is not
 * among them.
 */
#include "framework/ui/widgets/HDicMark.h"

#include "platform/engine/Registry.h"

namespace vesko {

VESKO_COMPONENT(HDicMark, .Base<HDicObject>()
                              .Field("MarkName", &HDicMark::MarkName)
                              .Field("StringParams", &HDicMark::StringParams)
                              .Field("Objs", &HDicMark::Objs));

}  // namespace vesko
