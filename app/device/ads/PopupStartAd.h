#pragma once

#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;

namespace engine {
class Image;
}

// The start ad: one house ad image over the dimmed screen. "IMG_URL" names the image ("" shows none) and
// "cb" (HRunnable::Func) is called when it is tapped, the popup staying open; "Layout" around the image and
// "BtnCancel" close it. The advertising component picks the ad and records its view.
class PopupStartAd : public PublishedScript<PopupStartAd, ScreenScript<HPopup>> {
public:
    void Awake() override;
    void OnInit() override;
    void OnBtnCancel();
    void OnBtnLink();
    bool OnBtnEscape() override;

    engine::Image* imgAd() const { return m_imgAd.Get(); }

private:
    AppData* m_appData = nullptr;
    engine::Ref<engine::Image> m_imgAd;
};

}  // namespace vesko
