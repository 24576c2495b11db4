/*
 * Defines components that show what the template loader did to them. Fields are public so that
 * they can be registered by member pointer and read back by tests. TplScript's plain methods only
 * append their name and argument to calls, and its hooks take counts and snapshots, so a test can
 * check values, order and timing by comparison.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/UIEvent.h"

// Component kinds the template tests instantiate: a stand-in rect transform, a widget, a button and a screen
// script with one field of every kind.
namespace vesko::test::tpl {

using namespace vesko::engine;

// The numbers matter as well as the names: a template that writes 8 gets LowerRight.
enum class Align { UpperLeft = 0, MiddleCenter = 4, LowerRight = 8 };

class TplRect : public Component {
public:
    Vec2 anchorMin;
    Vec2 anchorMax{1, 1};
    Vec2 sizeDelta;
};

// Lends fields to subclasses; a template cannot create it.
class TplAbstract : public Component {
public:
    virtual void Draw() = 0;
};

class TplWidget : public Component {
public:
    Color m_color = Color::White();
    bool m_bRaycastTarget = true;
    // Not registered as a field; it counts Flash calls, which leave no entry in TplScript's calls.
    int m_nFlashes = 0;
    void Flash() { ++m_nFlashes; }
};

class TplButton : public TplWidget {
public:
    Ref<TplWidget> m_targetGraphic;
    UIEvent<> m_onClick;
};

class TplScript : public Component {
public:
    bool m_bFlag = false;
    int m_nCount = 0;
    float m_fRatio = 0;
    std::string m_strTitle;
    Align m_eAlign = Align::UpperLeft;
    Align m_eOther = Align::UpperLeft;
    Color m_color;
    Color m_tint;
    Vec2 m_v2;
    Vec3 m_v3;
    RectOffset m_padding;
    RectOffset m_spacing;
    std::vector<std::string> m_texts;
    std::vector<Color> m_colors;
    std::vector<int> m_ints;
    std::vector<float> m_floats;
    Ref<Object> m_panel;
    Ref<TplButton> m_button;
    Ref<TplWidget> m_anyWidget;
    Ref<TplButton> m_rowLabel;
    std::vector<Ref<Object>> m_objects;
    std::vector<Ref<TplWidget>> m_widgets;
    TemplateRefOf<TplScript> m_next;
    std::vector<TemplateRef> m_pages;
    SpriteRef m_sprite;
    FontRef m_font;
    AudioClipRef m_clip;
    CurveRef m_curve;
    std::vector<SpriteRef> m_frames;
    // A wired listener without its own argument receives the int passed to Invoke.
    UIEvent<int> m_onPick;

    void OnBtnClose() { calls.push_back("OnBtnClose()"); }
    void SelectTab(int a_n) { calls.push_back("SelectTab(" + std::to_string(a_n) + ")"); }
    void SetTitle(const std::string& a_s) { calls.push_back("SetTitle(" + a_s + ")"); }
    // std::to_string prints a float with six decimals, so 0.5 is recorded as SetVolume(0.500000).
    void SetVolume(float a_f) { calls.push_back("SetVolume(" + std::to_string(a_f) + ")"); }
    void Toggle(bool a_b) { calls.push_back(a_b ? "Toggle(true)" : "Toggle(false)"); }
    // A null object is recorded as "-", which keeps Path() from being called on it.
    void Show(Object* a_o) { calls.push_back("Show(" + (a_o ? a_o->Path() : std::string("-")) + ")"); }
    void OnButtonSound(TplButton* a_b) {
        calls.push_back("OnButtonSound(" + (a_b ? a_b->object().Path() : std::string("-")) + ")");
    }

    void Awake() override {
        // Copied here because a later read of m_nCount could not tell whether it was set before or
        // after Awake ran.
        awakeSawCount = m_nCount;
        awakeSawButton = m_button.Get() != nullptr;
        ++awakes;
    }
    void Start() override { ++starts; }

    std::vector<std::string> calls;
    int awakeSawCount = 0;
    bool awakeSawButton = false;
    int awakes = 0;
    int starts = 0;
};

}  // namespace vesko::test::tpl
