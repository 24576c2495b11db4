#pragma once

#include <string>
#include <vector>

#include "framework/ui/widgets/HAction.h"
#include "platform/engine/templates/ResourceRefs.h"

namespace vesko {

namespace engine {
class Image;
}

// Entry i shows packaged sprite i on image i at once, or loads the picture of address i (a web address or
// a local path, through the resource loader's caches) for image i from the dispatcher's next pass on. The
// loader answers none on any failure, and the image then shows no sprite; an image destroyed meanwhile is
// left alone.
class HActionSetImage : public HAction {
public:
    enum class Action : int { ACTION_SET_IMAGE = 0, ACTION_LOAD_IMAGE = 1 };

    std::vector<int> _Action;
    std::vector<engine::Ref<engine::Image>> Target;
    std::vector<engine::SpriteRef> Source;
    std::vector<std::string> SourceUrl;

    void DoAction() override;
};

}  // namespace vesko
