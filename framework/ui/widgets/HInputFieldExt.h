#pragma once

#include <string>

#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class InputField;
}

// Makes Enter and Tab submit the text field on its object, and optionally move the focus to the next field
// of a form a quarter of a second later. Neither character is ever inserted.
class HInputFieldExt : public HGameObject {
public:
    static constexpr double kNextFieldDelay = 0.25;

    // The field's text at the submit.
    engine::UIEvent<std::string> onSubmit;
    bool MoveNextInputField = false;
    engine::Ref<engine::InputField> NextInputField;
    engine::Ref<engine::InputField> inputField;
    bool m_bOnNextInputField = false;

    HInputFieldExt() = default;
    HInputFieldExt(const HInputFieldExt& a_other);

    // The field's character validator: Tab and line feed submit and are refused, anything else passes.
    char32_t OnCheckForEnter(const std::string& a_text, int a_nCharIndex, char32_t a_addedChar);
    // The focus move; a move already pending makes it end at once.
    engine::FrameTask OnNextInputField();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_nValidator = 0;
};

}  // namespace vesko
