/*
 * Adapts a text and an image to the current language. UpdateLanguage sets the string, font and
 * size, using the language type as an index into the per-language lists. For images, Start
 * launches a task that waits for the sprite to change and swaps in the variant of the same name
 * from the language's image folder. Start also fills in targets left unset from the component's
 * own object.
 */
#include "framework/ui/widgets/HLanguageSelector.h"

#include "framework/core/text/Language.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

namespace {

// Drops one slash per pass and searches again from the start, so "a///b" becomes "a//b" and then
// "a/b".
std::string CollapseSlashes(std::string a_strPath) {
    for (size_t at; (at = a_strPath.find("//")) != std::string::npos;) a_strPath.erase(at, 1);
    return a_strPath;
}

}  // namespace

void HLanguageSelector::OnEnable() {
    // While TargetText is still unset this does nothing; Start resolves it and updates again.
    if (UpdateLanguageOnEnable) UpdateLanguage();
}

void HLanguageSelector::Start() {
    if (!TargetImage) TargetImage.Reset(object().GetComponent<engine::Image>());
    if (!TargetText) TargetText.Reset(object().GetComponent<engine::Text>());
    UpdateLanguage();
    if (LanguageImageCheckAndChangePrefix && TargetImage) StartFrameTask(WatchImage());
}

void HLanguageSelector::UpdateLanguage() {
    engine::Text* text = TargetText.Get();
    if (!enabled() || !text) return;
    // Each list may be shorter than the number of languages and is checked separately. With type 2
    // and two strings, the text comes from LanguageStringName, while a third font entry still
    // applies. An empty font name or a size of zero or less keeps the text's current one.
    const size_t type = static_cast<size_t>(Language::LANGUAGE_TYPE());
    if (type < LanguageStrings.size())
        text->SetText(LanguageStrings[type]);
    else if (!LanguageStringName.empty())
        text->SetText(Language::GetString(LanguageStringName));
    if (type < LanguageFont.size() && !LanguageFont[type].empty()) text->SetFont(LanguageFont[type]);
    if (type < LanguageFontSize.size() && LanguageFontSize[type] > 0)
        text->SetFontSize(LanguageFontSize[type]);
}

engine::FrameTask HLanguageSelector::WatchImage() {
    for (;;) {
        co_await engine::Until{[this] {
            engine::Image* image = TargetImage.Get();
            return !image || image->sprite() != m_sprLastImage;
        }};
        engine::Image* image = TargetImage.Get();
        if (!image) co_return;
        engine::SpriteHandle current = image->sprite();
        // Recorded before the checks below, so a sprite with no name or no variant is tried once
        // and the task then sleeps until the next change.
        m_sprLastImage = current;
        if (!current || current->name.empty()) continue;
        engine::UiSystem* ui = engine::UiSystem::Current();
        // An empty relative path would leave two slashes in a row before the sprite name, which
        // the collapse reduces to one.
        const std::string path = CollapseSlashes("Images/" + Language::LANGUAGE_PREFIX() + "/" +
                                                 LanguageImageRelativePath + "/" + current->name);
        // Without a UI system or a matching variant the image keeps the sprite it was given.
        if (engine::SpriteHandle variant = ui ? ui->LoadSprite(path) : nullptr) {
            image->SetSprite(variant);
            // Remembers the replacement as well; otherwise the task would take its own swap for a
            // new sprite and load again.
            m_sprLastImage = std::move(variant);
        }
    }
}

VESKO_COMPONENT(HLanguageSelector,
                .Field("TargetImage", &HLanguageSelector::TargetImage)
                    .Field("TargetText", &HLanguageSelector::TargetText)
                    .Field("LanguageImageCheckAndChangePrefix",
                           &HLanguageSelector::LanguageImageCheckAndChangePrefix)
                    .Field("LanguageImageRelativePath", &HLanguageSelector::LanguageImageRelativePath)
                    .Field("LanguageImageSetNativeSize", &HLanguageSelector::LanguageImageSetNativeSize)
                    .Field("UpdateLanguageOnEnable", &HLanguageSelector::UpdateLanguageOnEnable)
                    .Field("LanguageFont", &HLanguageSelector::LanguageFont)
                    .Field("LanguageFontSize", &HLanguageSelector::LanguageFontSize)
                    .Field("LanguageStrings", &HLanguageSelector::LanguageStrings)
                    .Field("LanguageStringName", &HLanguageSelector::LanguageStringName)
                    .Method("UpdateLanguage", &HLanguageSelector::UpdateLanguage));

}  // namespace vesko
