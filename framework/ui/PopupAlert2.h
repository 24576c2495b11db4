#pragma once

#include "framework/core/HParams.h"
#include "framework/core/HRunnable.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;

// The second alert: the keys and answers of PopupAlert, plus the message's line spacing, an icon chosen by
// index from the sprite selector of "ImgIcon", label colours for the stacked buttons and a separator line
// shown with the OK/Cancel row. The back key always answers Close.
class PopupAlert2 : public HDicObject {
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
    using Callback = HRunnable::FuncT<ResultCode, const HParams&>;

    engine::Ref<HPopup> ViewComponent;
    HParams Params;
    Callback m_cb;
    engine::Ref<ScrollRectFaster> m_scrollRect;
    engine::Ref<engine::RectTransform> m_layout;

    PopupAlert2() = default;
    PopupAlert2(const PopupAlert2& a_other) : HDicObject(a_other), ViewComponent(a_other.ViewComponent) {}

    void OnInit();
    void OnBtnOK() { Answer(ResultCode::OK); }
    void OnBtnCancel() { Answer(ResultCode::Cancel); }
    void OnBtnClose() { Answer(ResultCode::Close); }
    void OnBtnVertical(ResultCode a_sel) { Answer(a_sel); }
    bool OnBtnEscape();
    bool IsAnswered() const { return m_bAnswered; }

    void Awake() override;
    void Start() override;

private:
    void ReadBag();
    void Answer(ResultCode a_code);

    bool m_bBagRead = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
