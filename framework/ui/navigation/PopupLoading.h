#pragma once

#include <string>

#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Button;
class Text;
}  // namespace engine

class HDicObject;

// The busy overlay shown while the application waits: an optional message and a close button that appears
// only after a delay. Made once by the view stack and reused: hiding keeps it for the next show. Every show
// takes the message ("MSG") and the close-button delay in seconds ("BACK_BTN_TIME", 0 or less: never) from
// the bag it is pushed with.
class PopupLoading : public HPopup {
public:
    // Whether the back key may pop (and destroy) it.
    bool m_bAllowBackBtn = false;
    engine::Ref<engine::Button> m_btnClose;
    // The widget index with the layouts "Popup01" (with a message) and "Popup02" (without one).
    engine::Ref<HDicObject> _DicObj;
    engine::Ref<engine::Text> m_textMessage;

    PopupLoading() = default;
    PopupLoading(const PopupLoading& a_other)
        : HPopup(a_other),
          m_bAllowBackBtn(a_other.m_bAllowBackBtn),
          m_btnClose(a_other.m_btnClose),
          _DicObj(a_other._DicObj),
          m_textMessage(a_other.m_textMessage) {}

    // The existing loading popup, or none.
    static PopupLoading* current() { return s_current.Get(); }

    void OnInit();
    // May be called while shown; switches between the layouts with and without a message.
    void SetMessage(const std::string& a_strMessage);
    void UpdateView();
    bool IsShowing() const;
    void RefreshBackBtnTimer() { m_fLoadingTimeCur = 0; }
    void SetBackBtnTime(float a_fOnTime) { m_fCloseBtnTime = a_fOnTime; }
    float BackBtnTime() const { return m_fCloseBtnTime; }
    // Wired to the close button: hidden through the view stack, kept for the next show.
    void OnBtnClose();
    bool OnBtnEscape() override { return m_bAllowBackBtn; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // The state of the spinners' animators: one turn, clockwise, looped.
    static constexpr const char* kSpinState = "Spin";
    static constexpr float kSpinTurnSeconds = 0.9f;

private:
    // Every animator below the popup turns its object while the popup is shown; the engine's animation
    // moves it, so no script of ours runs per frame for it.
    void StartSpinners();
    // Takes this show's message and delay from the bag and starts it without a close button.
    void PrepareShow();
    void SetCloseButtonShown(bool a_bShown);

    float m_fLoadingTimeCur = 0;
    float m_fCloseBtnTime = -1;
    std::string m_strMessage;
    bool m_bInit = false;
    static inline engine::Ref<PopupLoading> s_current;
};

}  // namespace vesko
