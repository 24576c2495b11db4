/*
 * Sets sprites on images, either at once from the package or later from an address. DoAction
 * handles the packaged kind itself and hands the other to LoadInto, which moves the work to the
 * main thread's dispatcher and fills the image when the loader answers.
 */
#include "framework/ui/widgets/HActionSetImage.h"

#include <functional>
#include <utility>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

using engine::Image;
using engine::Ref;
using engine::SpriteHandle;

namespace {

// The address is taken by value and moved into the closure, since the load starts after DoAction
// has returned. The image travels as a Ref and is resolved when the sprite arrives, not when the
// load is asked for.
void LoadInto(Ref<Image> a_image, std::string a_strUrl) {
    HProcManager::RunOnMainThread(
        [a_image, url = std::move(a_strUrl)] {
            engine::Spawn(HResLoader::LoadSpriteAsync(url, true),
                          std::function<void(SpriteHandle)>([a_image](SpriteHandle a_sprite) {
                              if (Image* image = a_image.Get()) image->SetSprite(std::move(a_sprite));
                          }));
        },
        0, 0, "none");
}

}  // namespace

void HActionSetImage::DoAction() {
    for (size_t i = 0; i < _Action.size(); ++i) {
        if (!HasEntry(i, Target.size(), "Target")) continue;
        switch (static_cast<Action>(_Action[i])) {
            case Action::ACTION_SET_IMAGE:
                if (!HasEntry(i, Source.size(), "Source")) break;
                if (Image* image = Target[i].Get()) {
                    engine::UiSystem* ui = engine::UiSystem::Current();
                    // An empty source, or no current UI system, clears the image instead of
                    // leaving its old sprite.
                    image->SetSprite(ui && !Source[i].empty() ? ui->LoadSprite(Source[i].path) : nullptr);
                }
                break;
            case Action::ACTION_LOAD_IMAGE:
                if (HasEntry(i, SourceUrl.size(), "SourceUrl")) LoadInto(Target[i], SourceUrl[i]);
                break;
        }
    }
}

VESKO_COMPONENT(HActionSetImage, .Base<HAction>()
                                     .Field("_Action", &HActionSetImage::_Action)
                                     .Field("Target", &HActionSetImage::Target)
                                     .Field("Source", &HActionSetImage::Source)
                                     .Field("SourceUrl", &HActionSetImage::SourceUrl));

}  // namespace vesko
