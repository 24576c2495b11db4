#pragma once

#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;

namespace engine {
class Image;
}

// The house quit ad: one ad image offering to stay or to quit. "IMG_URL" names the image ("" shows none),
// "cb" (HRunnable::Func) is called when it is tapped, the popup staying open, and "Type" picks the buttons:
// 0 (or missing) "BtnCancel" and "BtnQuit", 1 "BtnClose". "BtnQuit" closes the application.
class PopupQuitAd : public PublishedScript<PopupQuitAd, ScreenScript<HPopup>> {
public:
    void Awake() override;
    void OnInit() override;
    void OnBtnCancel();
    void OnBtnLink();
    void OnBtnQuit();
    bool OnBtnEscape() override;

    engine::Image* imgAd() const { return m_imgAd.Get(); }

private:
    AppData* m_appData = nullptr;
    engine::Ref<engine::Image> m_imgAd;
};

}  // namespace vesko
