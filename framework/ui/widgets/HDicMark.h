#pragma once

#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

// A named marker on an object that is not a widget of a known kind, with small parameters for the screen
// that reads it. The widget index keys it by MarkName, or by its object's name when MarkName is empty. Being
// an HDicObject itself, a marker can index its own subtree.
class HDicMark : public HDicObject {
public:
    std::string MarkName;
    // Filled at run time (the view container writes the safe-area margins "MarginTop" and "MarginBottom" of
    // its canvas roots); a clone starts with an empty bag.
    HParams Params;
    std::vector<std::string> StringParams;
    std::vector<engine::Ref<engine::Object>> Objs;

    HDicMark() = default;
    HDicMark(const HDicMark& a_other)
        : HDicObject(a_other),
          MarkName(a_other.MarkName),
          StringParams(a_other.StringParams),
          Objs(a_other.Objs) {}

    // The key the widget index files it under.
    const std::string& Key() const { return MarkName.empty() ? object().name() : MarkName; }
};

}  // namespace vesko
