/*
 * Gives the template tests' kinds the text names that template JSON uses for component types,
 * fields, methods and enum values. A field or method entry pairs a string with a member pointer,
 * which links a name in the JSON to the member it sets or calls. The strings must match the JSON
 * in the tests exactly. State that the tests only observe, such as the call log and the Awake and
 * Start counters, has no entry here.
 */
#include "tests/platform/engine/templates/TemplateKinds.h"

namespace vesko::test::tpl {

// A template may write a value as its name or as its number: the tests use "MiddleCenter" and also
// 8, which gives LowerRight.
VESKO_ENUM(Align, {"UpperLeft", Align::UpperLeft}, {"MiddleCenter", Align::MiddleCenter},
           {"LowerRight", Align::LowerRight});

// These are the keys of a node's "rect" block once the tests make TplRect the rect kind.
VESKO_COMPONENT(TplRect, .Field("anchorMin", &TplRect::anchorMin)
                             .Field("anchorMax", &TplRect::anchorMax)
                             .Field("sizeDelta", &TplRect::sizeDelta));

// The kind has a pure virtual method, so registering it must not need to construct one.
VESKO_COMPONENT(TplAbstract);

VESKO_COMPONENT(TplWidget, .Field("m_color", &TplWidget::m_color)
                               .Field("m_bRaycastTarget", &TplWidget::m_bRaycastTarget)
                               .Method("Flash", &TplWidget::Flash));

// Base<TplWidget>() lets a template set m_color on a TplButton although only TplWidget lists it,
// so inherited fields are not repeated.
VESKO_COMPONENT(TplButton, .Base<TplWidget>()
                               .Field("m_targetGraphic", &TplButton::m_targetGraphic)
                               .Field("m_onClick", &TplButton::m_onClick));

// The member's C++ type decides what a JSON value becomes: "Body" is an object for m_panel, while
// "Body/Close" is a button component for m_anyWidget.
VESKO_COMPONENT(TplScript, .Field("m_bFlag", &TplScript::m_bFlag)
                               .Field("m_nCount", &TplScript::m_nCount)
                               .Field("m_fRatio", &TplScript::m_fRatio)
                               .Field("m_strTitle", &TplScript::m_strTitle)
                               .Field("m_eAlign", &TplScript::m_eAlign)
                               .Field("m_eOther", &TplScript::m_eOther)
                               .Field("m_color", &TplScript::m_color)
                               .Field("m_tint", &TplScript::m_tint)
                               .Field("m_v2", &TplScript::m_v2)
                               .Field("m_v3", &TplScript::m_v3)
                               .Field("m_padding", &TplScript::m_padding)
                               .Field("m_spacing", &TplScript::m_spacing)
                               .Field("m_texts", &TplScript::m_texts)
                               .Field("m_colors", &TplScript::m_colors)
                               .Field("m_ints", &TplScript::m_ints)
                               .Field("m_floats", &TplScript::m_floats)
                               .Field("m_panel", &TplScript::m_panel)
                               .Field("m_button", &TplScript::m_button)
                               .Field("m_anyWidget", &TplScript::m_anyWidget)
                               .Field("m_rowLabel", &TplScript::m_rowLabel)
                               .Field("m_objects", &TplScript::m_objects)
                               .Field("m_widgets", &TplScript::m_widgets)
                               .Field("m_next", &TplScript::m_next)
                               .Field("m_pages", &TplScript::m_pages)
                               .Field("m_sprite", &TplScript::m_sprite)
                               .Field("m_font", &TplScript::m_font)
                               .Field("m_clip", &TplScript::m_clip)
                               .Field("m_curve", &TplScript::m_curve)
                               .Field("m_frames", &TplScript::m_frames)
                               .Field("m_onPick", &TplScript::m_onPick)
                               .Method("OnBtnClose", &TplScript::OnBtnClose)
                               .Method("SelectTab", &TplScript::SelectTab)
                               .Method("SetTitle", &TplScript::SetTitle)
                               .Method("SetVolume", &TplScript::SetVolume)
                               .Method("Toggle", &TplScript::Toggle)
                               .Method("Show", &TplScript::Show)
                               .Method("OnButtonSound", &TplScript::OnButtonSound));

}  // namespace vesko::test::tpl
