/*
 * Shows one picture and can save it to the album. The bag brings a texture or an address; OnInit
 * shows the texture directly or starts LoadTask, which fills m_texture from the loaded sprite.
 * Both ways meet in ShowLater, which hands the texture to the zoom view in a later frame.
 */
#include "framework/ui/screens/ViewImage.h"

#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/lists/PinchableScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

void ViewImage::ReadBag(const HParams& a_params) {
    m_strImageUrl = a_params.GetString("ImageUrl").value_or("");
    m_texture = a_params.Get<std::shared_ptr<engine::Texture2D>>("Texture");
}

void ViewImage::OnInit() {
    // The base goes first, because the code below relies on the values from the bag and on the
    // indexed buttons.
    ImageScreen::OnInit();
    WireCommonButtons();
    const engine::Ref<ViewImage> self(this);
    if (engine::Button* download = Buttons["BtnDownload"])
        download->onClick().AddListener([self] {
            if (ViewImage* v = self.Get()) v->OnBtnDownload();
        });
    // A texture wins over an address: if the bag holds both, nothing is loaded. With neither, the
    // screen stays empty.
    if (m_texture)
        ShowLater();
    else if (!m_strImageUrl.empty())
        StartFrameTask(LoadTask());
}

engine::FrameTask ViewImage::LoadTask() {
    // Ends with the screen: a picture that arrives after it has gone is not shown.
    const engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(m_strImageUrl, true);
    // A failed load ends here and leaves m_texture empty, so the download button keeps doing
    // nothing.
    if (!sprite) co_return;
    m_texture = engine::TextureOf(*sprite);
    if (m_texture) ShowLater();
}

void ViewImage::ShowLater() {
    const engine::Ref<ViewImage> self(this);
    RunNextFrameOnMainThread(
        [self] {
            // The screen is looked up when the callback runs, so one closed in the meantime is
            // skipped, and the texture is read from it at that time.
            if (ViewImage* v = self.Get()) v->SetTexture(v->m_texture, 0);
        },
        1);
}

void ViewImage::OnBtnDownload() {
    if (!m_texture) return;
    // A copy: the album shrinks what it is given in place, and the texture is the opener's too.
    UiHooks::Get()->SaveTextureToAlbum(m_texture->Clone(), "", kAlbumMaxSize, kAlbumMaxSize);
    if (Navigation* nav = Navigation::current())
        nav->ShowToast(Language::GetString("SAVED_TO_ALBUM"), kToastSeconds, UIToast::TOAST_POS::POS_BOTTOM);
}

VESKO_COMPONENT(ViewImage, .Base<StockScreen>()
                               .Field("pinchableScrollRect", &ViewImage::pinchableScrollRect)
                               .Field("ImageContents", &ViewImage::ImageContents)
                               .Method("OnBtnRotateR", &ViewImage::OnBtnRotateR)
                               .Method("OnBtnDownload", &ViewImage::OnBtnDownload));

}  // namespace vesko
