/*
 * Asks how much of a tablet product to take and reports the tapped button once to the callback
 * from the popup's bag. OnInit wires the buttons and fits the view to the bag, and each button
 * ends in Answer. DoseChoice builds a ready callback that turns the reported code into a dose.
 */
#include "features/fever/PopupSelectTablet.h"

#include <string>
#include <utility>

#include "framework/core/data/HString.h"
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
    // Only a "Max" of exactly 1 hides the two-tablet button; 2 or more keeps it.
    if (engine::Button* two = Buttons["Btn02"]) two->object().SetActive(Params.GetInt("Max") != 1);
}

PopupSelectTablet::Callback PopupSelectTablet::DoseChoice(std::string a_strDose,
                                                          std::function<void(const std::string&)> a_setDose,
                                                          std::function<void()> a_typeDose) {
    // The dose and both functions are moved into the returned callback, so it does not depend on
    // the caller's variables when the answer comes later.
    return [dose = std::move(a_strDose), setDose = std::move(a_setDose), typeDose = std::move(a_typeDose)](
               ResultCode a_code, HParams) {
        switch (a_code) {
            case ResultCode::Btn01:
                setDose(dose);
                break;
            case ResultCode::Btn02:
                // The text is converted to a number, doubled and written back as text, so a dose
                // of 2.5 becomes 5.
                setDose(HString::ToFtoa(HString::ToAtof(dose) * 2));
                break;
            case ResultCode::Btn03:
                // Emptied before typing starts, so the one-tablet dose is not left in the field.
                setDose("");
                typeDose();
                break;
            case ResultCode::Cancel:
                break;
        }
    };
}

void PopupSelectTablet::Answer(ResultCode a_code) {
    // Repeats the call in OnInit, so an answer given before OnInit has run can still find the
    // callback.
    popup_script::TakeBag(*this, m_cb, m_bTaken);
    // m_bAnswered lets the first answer through and stops a second tap from calling back again.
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
