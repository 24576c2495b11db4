#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HSpriteSelector;

// Picks the banner picture by language: picture 1 in Korean, picture 0 otherwise; again on every resume, so
// a language switch shows at the next one.
class UsBannerSelector : public engine::Component {
public:
    engine::Ref<HSpriteSelector> SprSel;

    void Start() override;
    void OnApplicationPause(bool a_bPaused) override;

private:
    void SelectByLanguage();
};

}  // namespace vesko
