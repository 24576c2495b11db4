#pragma once

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class ScrollRectFaster;
namespace engine {
class RectTransform;
}

// What both message boxes share, beside their popup container: the answer codes, the bag with its callback
// ("Callback"), the laid-out widgets and the one answer, after which the popup closes itself wherever it
// stands in the popup stack, so a popup that the callback opens stays open. Self (PopupAlert or PopupAlert2)
// gives each box codes and a callback type of its own; Self::kSecondAlert picks its layout.
template <class Self>
class AlertScript : public ScreenScript<HPopup> {
public:
    enum class ResultCode : int {
        OK = 0,
        Cancel = 1,
        Close = 2,
        BtnV01 = 3,
        BtnV02 = 4,
        BtnV03 = 5,
        BtnV04 = 6,
        BtnV05 = 7
    };
    enum class ButtonType : int { Normal = 0, Vertical = 1 };
    // Called with the code and the popup's bag (the opener's keys included).
    using Callback = HRunnable::FuncT<ResultCode, const HParams&>;

    Callback m_cb;
    engine::Ref<ScrollRectFaster> m_scrollRect;
    engine::Ref<engine::RectTransform> m_layout;

    void OnInit() override;
    void OnBtnOK() { Answer(ResultCode::OK); }
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    void OnBtnClose() { Answer(ResultCode::Close); }
    void OnBtnVertical(ResultCode a_sel) { Answer(a_sel); }
    bool IsAnswered() const { return m_bAnswered; }

protected:
    AlertScript() = default;
    // A copy keeps the container reference; bag and callback come with the push.
    AlertScript(const AlertScript& a_other) : ScreenScript(a_other) {}

    // The callback from the container's bag; also before the first frame, when an answer or the back key
    // comes that early.
    void ReadBag();
    // Reads the box's own keys, once the bag is in Params.
    virtual void OnBagTaken() {}

private:
    void Answer(ResultCode a_code);

    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
