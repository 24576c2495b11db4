#pragma once

#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HGameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class Button;
class Text;
}  // namespace engine

class HColorSelector;

// The application's check box, switch, radio row and tab button: two faces built in the template (an "on"
// object and an "off" object, each with a button and a label), of which exactly one is shown, and objects,
// buttons and colour selectors that follow the state. The face buttons are wired to OnBtnOn, OnBtnOff or
// OnBtnToggle in the template.
//
// The off state leaves ObjStatusOnExts, ObjStatusOffExts and the two button lists as the on state last set
// them.
class ToggleButton : public HGameObject {
public:
    // (on, the button).
    using ToggleEvent = engine::UIEvent<bool, ToggleButton*>;

    // The state changed through SetButtonOn, the face buttons or OnBtnToggle.
    ToggleEvent OnToggleChanged;
    // A face button was pressed; on is the state asked for.
    ToggleEvent OnButtonClick;
    engine::Ref<engine::Object> ObjStatusOn;
    engine::Ref<engine::Object> ObjStatusOff;
    std::vector<engine::Ref<engine::Object>> ObjStatusOnExts;
    std::vector<engine::Ref<engine::Object>> ObjStatusOffExts;
    std::vector<engine::Ref<engine::Object>> ObjStatusOnAndOffExts;
    std::vector<engine::Ref<HColorSelector>> ObjStatusOnAndOffColors;
    std::vector<engine::Ref<engine::Button>> ObjStatucOnActiveButtons;
    std::vector<engine::Ref<engine::Button>> ObjStatucOffInactiveButtons;
    // Free data a screen attaches to the button (an index, an item); a clone starts with an empty bag.
    HParams Extra;
    bool DefaultValue = false;
    bool AutoToggle = true;

    ToggleButton() = default;
    ToggleButton(const ToggleButton& a_other);

    bool On() const { return m_bOn; }
    // Sets the state and DefaultValue and shows it; no event.
    void SetOn(bool a_bOn);
    // SetOn, then OnToggleChanged.
    void SetButtonOn(bool a_bOn);
    void OnBtnOn();
    void OnBtnOff();
    // Inverts the state (not DefaultValue) and fires OnToggleChanged; no OnButtonClick, AutoToggle or not.
    void OnBtnToggle();
    void UpdateButton();

    // Every button below the toggle, inactive ones included.
    void SetInteractable(bool a_bInteractable);
    bool GetInteractable() const { return m_bInteractable; }
    bool interactable() const { return m_bInteractable; }
    void SetText(const std::string& a_strText);
    // Data (what the user typed, server names) on both faces: shown as typed (Text::SetPlainText).
    void SetPlainText(const std::string& a_strText);
    // The on label's text; "" without one.
    std::string GetText();

    engine::Button* OnFaceButton();
    engine::Button* OffFaceButton();

    void Awake() override;

private:
    // The faces' buttons and first labels, found at creation, or at first use when that comes earlier.
    void FindFaces();

    bool m_bOn = false;
    engine::Ref<engine::Button> m_btnOn;
    engine::Ref<engine::Button> m_btnOff;
    engine::Ref<engine::Text> m_textOn;
    engine::Ref<engine::Text> m_textOff;
    bool m_bFacesFound = false;
    bool m_bInteractable = true;
};

}  // namespace vesko
