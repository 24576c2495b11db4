#pragma once

#include "app/device/nfc/NFCReceivers.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

namespace engine {
class Object;
class Text;
}  // namespace engine
class HGameObject;
class HPageView;

// How to read the NFC thermometer patch: pages with the antenna position of this phone model and a read
// prompt that opens by itself on the antenna page when this model has a prompt picture. With "POPUP_MODE"
// true only the read prompt shows, and a read or its close button closes the guide.
class ViewGuideNFC : public PublishedScript<ViewGuideNFC, ScreenScript<HView>> {
public:
    // The page whose picture shows the antenna; the prompt opens this long after it is reached.
    static constexpr int kSensorPage = 3;
    static constexpr float kPromptDelay = 0.5f;

    ViewGuideNFC() = default;
    ViewGuideNFC(const ViewGuideNFC& a_other) : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    bool OnBtnEscape() override { return true; }

    void OnBtnNext();
    void OnBtnBack();
    // Closes the read prompt; in prompt mode the whole guide.
    void OnBtnPopupClose();
    void OnPageChanged(int a_nIndex);
    void OnPageItem(int a_nIndex, HGameObject* a_page);

    int pageIndex() const { return m_nPageIndexCur; }
    bool initGuidePopup() const { return m_bInitGuidePopup; }
    const engine::SpriteHandle& phoneImage() const { return m_sprPhoneImg; }

private:
    engine::FrameTask ShowPromptLater();
    void SetActive(const char* a_szName, bool a_bActive);
    bool IsLastPage() const;

    engine::Ref<HPageView> m_pageView;
    engine::Ref<engine::Text> m_textNext;
    engine::Ref<engine::Object> m_objLayoutPopup;
    engine::SpriteHandle m_sprPhoneImg;
    int m_nPageIndexCur = 0;
    bool m_bInitGuidePopup = false;
    bool m_bPopupMode = false;
    NFCReceivers::Registration m_registration;
};

}  // namespace vesko
