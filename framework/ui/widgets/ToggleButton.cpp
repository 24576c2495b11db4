/*
 * Keeps one on/off state and brings the faces, the extra objects, the buttons and the colour
 * selectors in line with it. The setters and the face button handlers change m_bOn and then call
 * UpdateButton, the one place that applies the state. OnButtonClick goes out before a change and
 * OnToggleChanged after it. The faces' buttons and labels are looked up once and kept for the text
 * and button accessors.
 */
#include "framework/ui/widgets/ToggleButton.h"

#include "framework/ui/widgets/HColorSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Button;
using engine::Object;

namespace {

// A button on the face itself wins over one below it; inactive children count, since one of the
// faces is hidden.
Button* FaceButton(Object* a_face) {
    if (!a_face) return nullptr;
    if (Button* b = a_face->GetComponent<Button>()) return b;
    return a_face->GetComponentInChildren<Button>(true);
}

void SetActive(const engine::Ref<Object>& a_ref, bool a_bActive) {
    if (Object* o = a_ref.Get()) o->SetActive(a_bActive);
}

}  // namespace

// Extra, the interactable flag and the found faces are left out, so a clone starts with their
// defaults and looks up its faces itself. A new member has to be added here or clones lose its
// value.
ToggleButton::ToggleButton(const ToggleButton& a_other)
    : HGameObject(a_other),
      OnToggleChanged(a_other.OnToggleChanged),
      OnButtonClick(a_other.OnButtonClick),
      ObjStatusOn(a_other.ObjStatusOn),
      ObjStatusOff(a_other.ObjStatusOff),
      ObjStatusOnExts(a_other.ObjStatusOnExts),
      ObjStatusOffExts(a_other.ObjStatusOffExts),
      ObjStatusOnAndOffExts(a_other.ObjStatusOnAndOffExts),
      ObjStatusOnAndOffColors(a_other.ObjStatusOnAndOffColors),
      ObjStatucOnActiveButtons(a_other.ObjStatucOnActiveButtons),
      ObjStatucOffInactiveButtons(a_other.ObjStatucOffInactiveButtons),
      DefaultValue(a_other.DefaultValue),
      AutoToggle(a_other.AutoToggle),
      m_bOn(a_other.m_bOn) {}

void ToggleButton::Awake() {
    HGameObject::Awake();
    FindFaces();
    // DefaultValue decides the state here. SetOn writes it as well, so a state set that way before
    // Awake survives.
    m_bOn = DefaultValue;
    UpdateButton();
}

void ToggleButton::FindFaces() {
    if (m_bFacesFound) return;
    // Faces replaced after this first search are not picked up.
    m_bFacesFound = true;
    m_btnOn.Reset(FaceButton(ObjStatusOn.Get()));
    m_btnOff.Reset(FaceButton(ObjStatusOff.Get()));
    m_textOn.Reset(ObjStatusOn ? ObjStatusOn->GetComponentInChildren<engine::Text>(true) : nullptr);
    m_textOff.Reset(ObjStatusOff ? ObjStatusOff->GetComponentInChildren<engine::Text>(true) : nullptr);
}

Button* ToggleButton::OnFaceButton() {
    FindFaces();
    return m_btnOn.Get();
}

Button* ToggleButton::OffFaceButton() {
    FindFaces();
    return m_btnOff.Get();
}

void ToggleButton::SetOn(bool a_bOn) {
    m_bOn = DefaultValue = a_bOn;
    UpdateButton();
}

void ToggleButton::SetButtonOn(bool a_bOn) {
    SetOn(a_bOn);
    // Fires even when the state was the same before; listeners already see the new one.
    OnToggleChanged.Invoke(m_bOn, this);
}

void ToggleButton::OnBtnOn() {
    // Listeners run while the old state still stands. AutoToggle is read after them, and with it
    // off the press changes nothing by itself.
    OnButtonClick.Invoke(true, this);
    if (AutoToggle) SetButtonOn(true);
}

void ToggleButton::OnBtnOff() {
    OnButtonClick.Invoke(false, this);
    if (AutoToggle) SetButtonOn(false);
}

void ToggleButton::OnBtnToggle() {
    m_bOn = !m_bOn;
    UpdateButton();
    OnToggleChanged.Invoke(m_bOn, this);
}

void ToggleButton::UpdateButton() {
    if (m_bOn) {
        SetActive(ObjStatusOff, false);
        SetActive(ObjStatusOn, true);
        for (const auto& o : ObjStatusOnExts) SetActive(o, true);
        for (const auto& o : ObjStatusOffExts) SetActive(o, false);
        for (const auto& b : ObjStatucOnActiveButtons)
            if (Button* button = b.Get()) button->SetInteractable(true);
        for (const auto& b : ObjStatucOffInactiveButtons)
            if (Button* button = b.Get()) button->SetInteractable(false);
    } else {
        SetActive(ObjStatusOff, true);
        SetActive(ObjStatusOn, false);
    }
    // Applied in both states and after the other lists, so this one wins for an object that is
    // also in another.
    for (const auto& o : ObjStatusOnAndOffExts) SetActive(o, m_bOn);
    // Colour 0 belongs to off, colour 1 to on.
    for (const auto& c : ObjStatusOnAndOffColors)
        if (HColorSelector* selector = c.Get()) selector->Select(m_bOn ? 1 : 0);
}

void ToggleButton::SetInteractable(bool a_bInteractable) {
    // Remembers the last request; UpdateButton can still switch single buttons from its two lists
    // without changing this flag.
    m_bInteractable = a_bInteractable;
    for (Button* b : object().GetComponentsInChildren<Button>(true)) b->SetInteractable(a_bInteractable);
}

void ToggleButton::SetText(const std::string& a_strText) {
    FindFaces();
    if (engine::Text* t = m_textOn.Get()) t->SetText(a_strText);
    if (engine::Text* t = m_textOff.Get()) t->SetText(a_strText);
}

void ToggleButton::SetPlainText(const std::string& a_strText) {
    FindFaces();
    if (engine::Text* t = m_textOn.Get()) t->SetPlainText(a_strText);
    if (engine::Text* t = m_textOff.Get()) t->SetPlainText(a_strText);
}

std::string ToggleButton::GetText() {
    FindFaces();
    // Only the on label is read; a different text on the off label is not seen.
    engine::Text* t = m_textOn.Get();
    return t ? t->text() : std::string();
}

// m_bOn is not registered; DefaultValue is the field that carries the starting state.
VESKO_COMPONENT(ToggleButton,
                .Base<HGameObject>()
                    .Field("OnToggleChanged", &ToggleButton::OnToggleChanged)
                    .Field("OnButtonClick", &ToggleButton::OnButtonClick)
                    .Field("ObjStatusOn", &ToggleButton::ObjStatusOn)
                    .Field("ObjStatusOff", &ToggleButton::ObjStatusOff)
                    .Field("ObjStatusOnExts", &ToggleButton::ObjStatusOnExts)
                    .Field("ObjStatusOffExts", &ToggleButton::ObjStatusOffExts)
                    .Field("ObjStatusOnAndOffExts", &ToggleButton::ObjStatusOnAndOffExts)
                    .Field("ObjStatusOnAndOffColors", &ToggleButton::ObjStatusOnAndOffColors)
                    .Field("ObjStatucOnActiveButtons", &ToggleButton::ObjStatucOnActiveButtons)
                    .Field("ObjStatucOffInactiveButtons", &ToggleButton::ObjStatucOffInactiveButtons)
                    .Field("DefaultValue", &ToggleButton::DefaultValue)
                    .Field("AutoToggle", &ToggleButton::AutoToggle)
                    .Method("SetOn", &ToggleButton::SetOn)
                    .Method("SetButtonOn", &ToggleButton::SetButtonOn)
                    .Method("OnBtnOn", &ToggleButton::OnBtnOn)
                    .Method("OnBtnOff", &ToggleButton::OnBtnOff)
                    .Method("OnBtnToggle", &ToggleButton::OnBtnToggle)
                    .Method("UpdateButton", &ToggleButton::UpdateButton)
                    .Method("SetInteractable", &ToggleButton::SetInteractable)
                    .Method("SetText", &ToggleButton::SetText));

}  // namespace vesko
