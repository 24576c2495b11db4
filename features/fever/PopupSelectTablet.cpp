#include "features/fever/PopupSelectTablet.h"

#include <string>

#include "framework/ui/popups/PopupScript.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void PopupSelectTablet::OnInit() {
    popup_script::TakeBag(*this, m_cb, m_bTaken);
    InitDicObject();
    popup_script::Wire(*this, "Btn01", &PopupSelectTablet::OnBtn01);
    popup_script::Wire(*this, "Btn02", &PopupSelectTablet::OnBtn02);
    popup_script::Wire(*this, "Btn03", &PopupSelectTablet::OnBtn03);
    popup_script::Wire(*this, "BtnClose", &PopupSelectTablet::OnBtnClose);
    const std::string message = Params.GetString("Message").value_or("");
    if (engine::Text* text = Texts["TextMessage"]) {
        text->SetText(message);
        text->object().SetActive(!message.empty());
    }
    if (engine::Button* two = Buttons["Btn02"]) two->object().SetActive(Params.GetInt("Max") != 1);
}

void PopupSelectTablet::Answer(ResultCode a_code) {
    popup_script::TakeBag(*this, m_cb, m_bTaken);
    popup_script::AnswerOnce(*this, m_bAnswered, [&] {
        if (m_cb) m_cb(a_code, Params);
    });
}

VESKO_COMPONENT(PopupSelectTablet, .Base<HDicObject>()
                                       .Field("ViewComponent", &PopupSelectTablet::ViewComponent)
                                       .Method("OnInit", &PopupSelectTablet::OnInit)
                                       .Method("OnBtn01", &PopupSelectTablet::OnBtn01)
                                       .Method("OnBtn02", &PopupSelectTablet::OnBtn02)
                                       .Method("OnBtn03", &PopupSelectTablet::OnBtn03)
                                       .Method("OnBtnClose", &PopupSelectTablet::OnBtnClose));

}  // namespace vesko
