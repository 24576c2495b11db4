#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
struct ScreenState;
class Button;
class Canvas;
class CanvasScaler;
class RectTransform;
}  // namespace engine

class HDicMark;

// The container of one screen or popup template, on the template's root beside the screen's own script.
// When created it sets the template's canvases up (camera, scaler match for the screen's aspect, graphic
// raycasters, safe-area margins, touch targets, orientation) and reports itself as a usage statistic. It
// holds the screen's arguments and back-key handler, shows and hides the template and marks it active or
// inactive for the view stack with an event for each change, and pans the screen while the device keyboard
// covers the native-keyboard field being edited.
//
// The movable content of a screen is the first child of its first canvas (its root view); canvases that take
// part in the match, the margins and the pan need a canvas scaler.
class HView : public HGameObject {
public:
    // The screen's arguments, replaced by the bag of every push.
    HParams Params;
    engine::UIEvent<> OnViewVisibleListener;
    engine::UIEvent<> OnViewInvisibleListener;
    engine::UIEvent<> OnViewActiveListener;
    engine::UIEvent<> OnViewInactiveListener;
    // At the pop (Destroy), and when the engine finally destroys the view a few frames later.
    engine::UIEvent<> OnViewWillClose;
    engine::UIEvent<> OnViewClose;

    bool SetCameraBackgroundColorOnEnable = true;
    engine::Color CameraBackgroundColor = engine::Color::Black();
    bool CheckSafeAreaAndResize = false;
    bool UseDefaultButtonSound = true;
    bool RotateOrientation = false;
    bool AutoSetCanvasMatch = true;
    bool AutoSetRaycastTarget = true;
    bool NativeKeyboardFieldPan = true;
    std::vector<engine::Ref<engine::Object>> Objects;
    // The screen's back-key handler: true lets the navigation pop the view.
    HRunnable::FuncRet<bool> OnBtnBackCallback;

    HView() = default;
    // A copy takes the editor settings and the persistent listeners; a clone sets its own canvases up and
    // starts with an empty bag and no back-key handler.
    HView(const HView& a_other);

    void WillDestroy() override;
    void Awake() override;
    void OnDestroy() override;
    virtual bool IsPopup() const { return false; }
    // The back-key handler's answer; true without a handler.
    virtual bool OnBtnEscape();

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // The canvas set-up, once; later calls only mark it done again.
    void InitCanvas();
    bool IsCanvasInit() const { return m_bInitCanvas; }
    // Per canvas with a scaler: match the height (1) on a screen wider than the design, the width (0) on a
    // narrower one, both (0.5) on the design's own aspect.
    void updateMatchWidthOrHeight();
    void OnUpdateOrientation();
    void UpdateFonts() {}

    // False once destroyed.
    bool IsVisible() const;
    void SetVisible(bool a_bVisible);
    // Only the mark changes; the children are left as they are.
    void SetActiveIncludeChildren(bool a_bActive, bool a_bForceUpdate = false);
    bool IsActive() const { return m_bIsActive; }
    void _OnViewVisible() { OnViewVisibleListener.Invoke(); }
    void _OnViewInvisible() { OnViewInvisibleListener.Invoke(); }
    void _OnViewActive() { OnViewActiveListener.Invoke(); }
    void _OnViewInactive() { OnViewInactiveListener.Invoke(); }

    // Wired to buttons in the templates.
    void OnButtonSound(engine::Button* a_button);

    void OnKeyboardHeightChanged(int a_nKeyboardHeight);
    void PanKeyboardPosition(engine::Object* a_targetObj = nullptr, int a_nKeyboardHeight = 0);
    // None means the field the screen is panned for.
    void RestoreKeyboardPosition(engine::Object* a_targetObj = nullptr);
    // Moves the root view up so that the field's bottom edge is 8 canvas units above a keyboard of that
    // height, when the keyboard would cover it; aligned to the top, its top edge goes to the top of the safe
    // area instead.
    void OnKeyboardVisible(engine::Object* a_objFocusedInputField, int a_nKeyboardHeightPx,
                           bool a_bAlignTop = false);
    void OnKeyboardInvisible(engine::Object* a_objFocusedInputField);

    // The marker of each canvas's root view (none where the canvas has no scaler or no child).
    HDicMark* RootViewMark(size_t a_nCanvas) const;
    engine::Object* PannedField() const { return m_objFocusedInputField.Get(); }
    size_t CanvasCount() const { return m_canvas ? m_canvas->size() : 0; }

protected:
    // The canvases the set-up collected, none before it.
    const std::optional<std::vector<engine::Ref<engine::Canvas>>>& canvases() const { return m_canvas; }

private:
    void FitIntoSafeArea(size_t a_nCanvas, const engine::ScreenState& a_screen);
    void RestrictRaycastTargets();
    void WatchNativeKeyboardFields();
    void PutRootViewBack();
    void StopListeningToKeyboard();

    std::vector<engine::Vec2> m_vtOriginCanvasScaleRes;
    std::vector<engine::Ref<engine::CanvasScaler>> m_canvasScaler;
    std::vector<float> m_fOriginCanvasMatch;
    std::optional<std::vector<engine::Ref<engine::Canvas>>> m_canvas;
    std::vector<engine::Ref<engine::RectTransform>> m_rcCanvas;
    std::vector<engine::Vec3> m_vtRootViewOriginPos;
    engine::Vec2 m_vtRes{};
    std::vector<engine::Ref<HDicMark>> m_dicRootView;
    bool m_bInitCanvas = false;
    int m_nLastKeyboardHeight = 0;
    engine::Ref<engine::Object> m_focusedInputField;
    engine::Ref<engine::Object> m_objFocusedInputField;
    bool m_bIsActive = true;
    int m_nKeyboardListener = 0;
};

}  // namespace vesko
