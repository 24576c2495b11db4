#pragma once

#include <string>

#include "framework/ui/popups/DrawerSlide.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class AppData;
class HAnimation;

// The side menu: a panel that slides in from the left over the main screen and dims the screen itself (it is
// pushed without the shared dimmed background). Its rows open the child profile, the notices, the trends and
// maps, the articles, the measuring guide, the bug report, outside pages and the settings; the last row signs
// the user out. The buttons are locked while the panel slides; the background and the back key slide it out,
// a row closes it at once.
class PopupMenu : public PublishedScript<PopupMenu, ScreenScript<HPopup>> {
public:
    static constexpr float kSlideDistance = 720.0f;
    static constexpr float kSlideInSeconds = 0.3f;
    static constexpr float kSlideOutSeconds = 0.15f;
    static constexpr float kFadeInSeconds = 0.1f;
    // Frames the full rate is held after the panel has arrived.
    static constexpr int kSettleFrames = 5;

    // Set in the template: its target is the menu's own dimmed background.
    engine::Ref<HAnimation> _Animation;

    PopupMenu() = default;
    PopupMenu(const PopupMenu& a_other) : PublishedScript(a_other), _Animation(a_other._Animation) {}

    void OnInit() override;
    // Slides out, as the background does; the view stack never pops the menu itself.
    bool OnBtnEscape() override;
    void OnDestroy() override;

    // The slide-out; ignored while a slide runs.
    void OnBtnClose();
    void OnBtnMenu01();
    void OnBtnMenu02();
    void OnBtnMenu03() {}
    void OnBtnMenu04();
    void OnBtnMenu11();
    void OnBtnMenu12();
    void OnBtnMenu13();
    void OnBtnMenu14();
    void OnBtnMenu15();
    void OnBtnMenu16();
    void OnBtnMenu17();
    void OnBtnMenu18();
    void OnBtnSetting();
    void OnBtnLogout();

    // An app value as the menu reads it: "" when missing or blank.
    static std::string AppValueText(const std::string& a_strKey);

    bool isSliding() const { return IsButtonsLock(); }
    // The slide-in has ended (and no slide-out has begun).
    bool isOpen() const { return m_bOpen; }
    bool holdsFullFrameRate() const { return m_slide.holdingFrameRate(); }

private:
    void WireRows();
    void ApplyRowVisibility();
    void ShowBadges();
    void SlideIn();
    void OnVisibleAnimationEnd();
    void OnInvisibleAnimationEnd();
    // The top popup (this menu) popped at once, without the slide.
    void Close();
    void PushAndClose(const char* a_szEvent, const char* a_szView);
    // The two maps: offline a toast; a guest is asked to become a member; a member gets the map.
    void OpenMemberMap(const char* a_szEvent, const char* a_szView);
    // Opens an http or https address in the system browser; false (logged) for any other text.
    static bool OpenInBrowser(const std::string& a_strUrl, const char* a_szRow);
    void OpenPartnerLink(const char* a_szAppValue, const char* a_szRow);
    void SetRowActive(const char* a_szButton, bool a_bActive);

    AppData* m_appData = nullptr;
    DrawerSlide m_slide;
    bool m_bOpen = false;
};

}  // namespace vesko
