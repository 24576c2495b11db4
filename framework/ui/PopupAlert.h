#pragma once

#include "framework/core/HParams.h"
#include "framework/core/HRunnable.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

// The application's message box, on an alert template beside its popup container: a title, a message, and
// either a row of OK and Cancel or a stack of up to five labelled buttons, optionally a close button. It
// answers once, through the callback in its bag ("Callback"), and then closes itself wherever it stands in
// the popup stack, so a popup that the callback opens stays open. The back key answers Close unless the bag
// says "PreventClose".
class PopupAlert : public HDicObject {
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

    engine::Ref<HPopup> ViewComponent;
    HParams Params;
    Callback m_cb;
    engine::Ref<ScrollRectFaster> m_scrollRect;
    engine::Ref<engine::RectTransform> m_layout;
    bool m_bPreventClose = false;

    PopupAlert() = default;
    // A copy keeps the container reference; bag and callback come with the push.
    PopupAlert(const PopupAlert& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void OnBtnOK() { Answer(ResultCode::OK); }
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    void OnBtnClose() { Answer(ResultCode::Close); }
    void OnBtnVertical(ResultCode a_sel) { Answer(a_sel); }
    // The back-key handler; false, so the navigation pops nothing by itself.
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;

private:
    // The callback and "PreventClose" from the container's bag; also before the first frame, when the back
    // key comes that early.
    void ReadBag();
    void Answer(ResultCode a_code);

    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
