#pragma once

#include <string>
#include <vector>

#include "framework/ui/widgets/LanguageUpdatable.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

namespace engine {
class Image;
class Text;
}  // namespace engine

// Sets a text, its font and its size for the current language, and swaps the pictures an image is given for
// their variants in the language's image folder. The per-language arrays are indexed by language type
// (0 Korean, 1 English).
class HLanguageSelector : public engine::Component, public LanguageUpdatable {
public:
    engine::Ref<engine::Image> TargetImage;
    engine::Ref<engine::Text> TargetText;
    bool LanguageImageCheckAndChangePrefix = false;
    std::string LanguageImageRelativePath;
    bool LanguageImageSetNativeSize = false;
    bool UpdateLanguageOnEnable = false;
    // Font family names; an empty one keeps the text's font.
    std::vector<std::string> LanguageFont;
    // 0 or less keeps the text's size.
    std::vector<int> LanguageFontSize;
    std::vector<std::string> LanguageStrings;
    std::string LanguageStringName;

    // While the component is enabled (its object may be inactive) and has a target text: the fixed text of
    // the language, else the string table's text of LanguageStringName, else the text stays; then the
    // language's font and size where given.
    void UpdateLanguage() override;

    void OnEnable() override;
    void Start() override;

private:
    engine::FrameTask WatchImage();

    engine::SpriteHandle m_sprLastImage;
};

}  // namespace vesko
