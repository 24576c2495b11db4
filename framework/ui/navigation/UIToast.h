#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace engine {
class Text;
class VerticalLayoutGroup;
}  // namespace engine

class HAnimation;

// The short message that fades in at the bottom or the top of the screen, stays for a while and fades out,
// one at a time from a queue. Made once by the view stack and reused. The queue has its own lock: AddToast
// may be called from any thread once the toast exists; everything that touches widgets runs on the main
// thread.
class UIToast : public HPopup {
public:
    enum class TOAST_POS : int32_t { POS_BOTTOM = 0, POS_TOP = 1 };

    struct ToastItem {
        ToastItem(std::string a_strMessage, float a_fShowTime, TOAST_POS a_pos)
            : strMessage(std::move(a_strMessage)), fShowTime(a_fShowTime), pos(a_pos) {}
        std::string strMessage;
        // Seconds between the end of the fade-in and the start of the fade-out.
        float fShowTime;
        TOAST_POS pos;
    };

    // Seconds of the fades; the body is at most this opaque.
    static constexpr float kFadeInTime = 0.25f;
    static constexpr float kFadeOutTime = 0.5f;
    static constexpr float kMaxAlpha = 0.8f;

    engine::Ref<engine::Text> TextMessage;
    // The body that fades; its first curve is the fade curve.
    engine::Ref<HAnimation> AniLayout;
    // Places the body at the top or the bottom.
    engine::Ref<engine::VerticalLayoutGroup> _LayoutView;

    UIToast() = default;
    UIToast(const UIToast& a_other)
        : HPopup(a_other),
          TextMessage(a_other.TextMessage),
          AniLayout(a_other.AniLayout),
          _LayoutView(a_other._LayoutView) {}

    // The existing toast object, or none.
    static UIToast* current() { return s_current.Get(); }

    // Ends what is shown, drops the queue, and shows this one after the dispatcher's next pass.
    void ShowToast(const std::string& a_strMessage, float a_fShowTime, TOAST_POS a_pos);
    // Queued behind the others; a toast being shown is not interrupted.
    void AddToast(const std::string& a_strMessage, float a_fShowTime, TOAST_POS a_pos);
    // Empties the queue of the toast object and ends its toast; nothing without one.
    static void ClearToast();
    // Ends the toast being shown; the next queued one follows.
    void HideCurrentToast();
    void OnShowToast();
    void OnToastEnd();
    size_t QueuedCount();

    void Awake() override;
    void OnDestroy() override;

private:
    void Enqueue(const std::string& a_strMessage, float a_fShowTime, TOAST_POS a_pos);
    void StopFade();

    std::mutex m_lock;
    std::deque<ToastItem> m_ltToastQueue;
    static inline engine::Ref<UIToast> s_current;
};

}  // namespace vesko
