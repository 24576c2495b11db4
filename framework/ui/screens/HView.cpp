/*
 * Prepares a view's canvases and shifts its content so that the on-screen keyboard does not cover
 * the edited field. Awake runs InitCanvas, which collects the canvases once into vectors that
 * share one index, and then subscribes to the keyboard's height. Height changes and the fields'
 * begin-edit events meet in OnKeyboardVisible. Two references steer it: m_focusedInputField is the
 * field being edited, m_objFocusedInputField the one the view is panned for. Update only watches
 * for a new screen size.
 */
#include "framework/ui/screens/HView.h"

#include <fmt/format.h>

#include <string>

#include "framework/ui/UiHooks.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/screens/DesignScreen.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/EventHandlers.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

using engine::Object;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace {

// Removes every "(Clone)", so "Shop(Clone)(Clone)" is reported as "Shop" and clones count under
// their template's name. After each erase the search goes on from the same position, where the
// rest of the name now starts.
std::string WithoutClone(std::string a_strName) {
    static constexpr std::string_view kClone = "(Clone)";
    for (size_t at = a_strName.find(kClone); at != std::string::npos; at = a_strName.find(kClone, at))
        a_strName.erase(at, kClone.size());
    return a_strName;
}

// Null when no engine is current; callers test for it and leave their layout alone.
const engine::ScreenState* Screen() {
    const engine::Engine* e = engine::Engine::current();
    return e ? &e->screen() : nullptr;
}

// Reuses a mark the template already has, so its Params stay, and adds one only when there is
// none.
HDicMark* MarkOf(Object& a_object) {
    HDicMark* mark = a_object.GetComponent<HDicMark>();
    return mark ? mark : a_object.AddComponent<HDicMark>();
}

void SetRaycastTarget(engine::Graphic* a_graphic) {
    if (a_graphic) a_graphic->SetRaycastTarget(true);
}

// Screen pixels to the main camera's viewport (0 to 1 from the lower left).
Vec3 ScreenToViewport(Vec3 a_screen) {
    if (const engine::Camera* camera = engine::Camera::main()) {
        Vec3 v = camera->ScreenToViewportPoint(a_screen);
        // When both values are below 0.01, negative ones included, the point is converted once
        // more as a world position, and that second result is used whatever it is.
        if (v.x < 0.01f && v.y < 0.01f) v = camera->WorldToViewportPoint(a_screen);
        return v;
    }
    // Without a main camera the pixels are divided by the screen size: (540, 480) on a 1080 x 1920
    // screen gives (0.5, 0.25). Without a usable size the point comes back unchanged.
    const engine::ScreenState* s = Screen();
    if (!s || s->width <= 0 || s->height <= 0) return a_screen;
    return {a_screen.x / static_cast<float>(s->width), a_screen.y / static_cast<float>(s->height),
            a_screen.z};
}

}  // namespace

// Copies the settings and listeners but not what the set-up builds: canvases, saved positions,
// keyboard subscription and focused fields belong to one instance, and a clone makes its own in
// its Awake.
HView::HView(const HView& a_other)
    : HGameObject(a_other),
      OnViewVisibleListener(a_other.OnViewVisibleListener),
      OnViewInvisibleListener(a_other.OnViewInvisibleListener),
      OnViewActiveListener(a_other.OnViewActiveListener),
      OnViewInactiveListener(a_other.OnViewInactiveListener),
      OnViewWillClose(a_other.OnViewWillClose),
      OnViewClose(a_other.OnViewClose),
      SetCameraBackgroundColorOnEnable(a_other.SetCameraBackgroundColorOnEnable),
      CameraBackgroundColor(a_other.CameraBackgroundColor),
      CheckSafeAreaAndResize(a_other.CheckSafeAreaAndResize),
      UseDefaultButtonSound(a_other.UseDefaultButtonSound),
      RotateOrientation(a_other.RotateOrientation),
      AutoSetCanvasMatch(a_other.AutoSetCanvasMatch),
      AutoSetRaycastTarget(a_other.AutoSetRaycastTarget),
      NativeKeyboardFieldPan(a_other.NativeKeyboardFieldPan),
      Objects(a_other.Objects) {}

void HView::Awake() {
    HGameObject::Awake();
    // The canvases are collected before the view subscribes below, so a keyboard height finds them
    // ready.
    InitCanvas();
    UiHooks::Get()->ReportStatistics(WithoutClone(object().name()), "VIEW", 1);
    if (engine::UiSystem* ui = engine::UiSystem::Current()) {
        // The subscription holds a reference, not the bare pointer, so a height that arrives after
        // the view is gone is dropped.
        Ref<HView> self(this);
        m_nKeyboardListener = ui->keyboard().Subscribe([self](int a_nHeight) {
            if (HView* v = self.Get()) v->OnKeyboardHeightChanged(a_nHeight);
        });
    }
}

// An id of 0 means no subscription. WillDestroy and OnDestroy both call this, and the second call
// returns at once.
void HView::StopListeningToKeyboard() {
    if (m_nKeyboardListener == 0) return;
    if (engine::UiSystem* ui = engine::UiSystem::Find()) ui->keyboard().Unsubscribe(m_nKeyboardListener);
    m_nKeyboardListener = 0;
}

// The subscription ends before the listeners run, so a keyboard that closes because of them no
// longer moves this view.
void HView::WillDestroy() {
    StopListeningToKeyboard();
    OnViewWillClose.Invoke();
    HGameObject::WillDestroy();
}

void HView::OnDestroy() {
    // Also reached without Destroy, when the engine takes the view with its scene.
    StopListeningToKeyboard();
    OnViewClose.Invoke();
    HGameObject::OnDestroy();
}

// Without a callback the answer is true, which lets the navigation pop the view.
bool HView::OnBtnEscape() { return OnBtnBackCallback ? OnBtnBackCallback() : true; }

void HView::OnEnable() {
    // A popup leaves the colour alone, since the screen below it is still the one that set it.
    if (!SetCameraBackgroundColorOnEnable || IsPopup()) return;
    if (engine::Camera* camera = engine::Camera::main()) camera->SetBackgroundColor(CameraBackgroundColor);
}

// Records the size Update compares with, so the match is worked out again only for changes after
// this point.
void HView::Start() {
    if (const engine::ScreenState* s = Screen())
        m_vtRes = {static_cast<float>(s->width), static_cast<float>(s->height)};
}

void HView::Update() {
    const engine::ScreenState* s = Screen();
    if (!s) return;
    const Vec2 res{static_cast<float>(s->width), static_cast<float>(s->height)};
    // An exact comparison works here because both sides come from whole pixel counts.
    if (res.x == m_vtRes.x && res.y == m_vtRes.y) return;
    updateMatchWidthOrHeight();
    m_vtRes = res;
}

// Does its work once: as soon as m_canvas is set, further calls only set the flag at the end.
// Canvases on inactive objects are not collected, so one that is switched on later gets none of
// this set-up.
void HView::InitCanvas() {
    if (!m_canvas) {
        const engine::ScreenState* screen = Screen();
        const std::vector<engine::Canvas*> found = object().GetComponentsInChildren<engine::Canvas>(false);
        const size_t n = found.size();
        // Set even when no canvas was found, so an empty view is not searched again.
        m_canvas.emplace();
        for (engine::Canvas* c : found) m_canvas->emplace_back(c);
        // All vectors get their full size before the loop, so index i means the same canvas in
        // each of them. Slots not yet filled are empty references, which updateMatchWidthOrHeight
        // skips when it runs inside the loop.
        m_canvasScaler.assign(n, {});
        m_rcCanvas.assign(n, {});
        m_vtOriginCanvasScaleRes.assign(n, {});
        m_fOriginCanvasMatch.assign(n, 0.f);
        m_vtRootViewOriginPos.assign(n, {});
        m_dicRootView.assign(n, {});
        for (size_t i = 0; i < n; ++i) {
            engine::Canvas* canvas = found[i];
            Object& canvasObject = canvas->object();
            canvas->SetWorldCamera(engine::Camera::main());
            m_rcCanvas[i].Reset(&canvas->rectTransform());
            engine::CanvasScaler* scaler = canvasObject.GetComponent<engine::CanvasScaler>();
            m_canvasScaler[i].Reset(scaler);
            // A canvas without a scaler gets no raycaster, no safe-area fit and no root mark. If
            // that is canvas 0, the keyboard never pans the view, as OnKeyboardVisible needs its
            // root mark.
            if (!scaler) continue;
            // Has to run before the next line saves the match, because OnUpdateOrientation goes
            // back to the saved value. The call covers the scalers of earlier canvases as well,
            // with the same result as before.
            if (AutoSetCanvasMatch) updateMatchWidthOrHeight();
            m_fOriginCanvasMatch[i] = scaler->matchWidthOrHeight();
            m_vtOriginCanvasScaleRes[i] = scaler->referenceResolution();
            if (!canvasObject.GetComponent<engine::GraphicRaycaster>())
                canvasObject.AddComponent<engine::GraphicRaycaster>();
            if (CheckSafeAreaAndResize && screen) {
                FitIntoSafeArea(i, *screen);
            } else if (canvasObject.childCount() > 0) {
                m_dicRootView[i].Reset(MarkOf(*canvasObject.GetChild(0)));
            }
            // Read after the safe-area fit, which can move the child. PutRootViewBack returns to
            // this position and each pan is measured from it.
            if (canvasObject.childCount() > 0)
                m_vtRootViewOriginPos[i] = canvasObject.GetChild(0)->localPosition();
        }
        // The order matters. RestrictRaycastTargets switches all graphics off first, and
        // WatchNativeKeyboardFields then switches the native fields' graphics on again; the other
        // way round they would get no touches. OnUpdateOrientation needs the match and resolution
        // saved in the loop.
        if (AutoSetRaycastTarget) RestrictRaycastTargets();
        WatchNativeKeyboardFields();
        OnUpdateOrientation();
    }
    m_bInitCanvas = true;
}

// The safe area is in pixels with y counted from the lower edge. On a screen 2400 high with an
// area at y 60 and 2220 high, the bottom margin is 60 and the top margin 2400 - 2220 - 60 = 120,
// so the children are anchored from 0.025 to 0.95 of the height. The full width is kept.
void HView::FitIntoSafeArea(size_t a_nCanvas, const engine::ScreenState& a_screen) {
    engine::Canvas* canvas = (*m_canvas)[a_nCanvas].Get();
    Object& canvasObject = canvas->object();
    const float height = static_cast<float>(a_screen.height);
    const float marginTop = height - a_screen.safeArea.height - a_screen.safeArea.y;
    const float marginBottom = a_screen.safeArea.y;
    for (size_t c = 0; c < canvasObject.childCount(); ++c) {
        Object* child = canvasObject.GetChild(c);
        engine::RectTransform* rect = engine::RectTransform::Of(*child);
        if (!rect) continue;
        HDicMark* mark = MarkOf(*child);
        // Stored in screen pixels; OnKeyboardVisible converts MarginTop to canvas units when it
        // reads it.
        mark->Params.SetFloat("MarginTop", marginTop);
        mark->Params.SetFloat("MarginBottom", marginBottom);
        // Each child is fitted, but only the first becomes the root view, the one the keyboard
        // moves.
        if (c == 0) m_dicRootView[a_nCanvas].Reset(mark);
        if (height > 0) {
            rect->SetAnchorMin({0, marginBottom / height});
            rect->SetAnchorMax({1, 1 - marginTop / height});
        }
    }
    if (UiHooks::Get()->IsAppDebugMode()) {
        const engine::ScreenRect& area = a_screen.safeArea;
        engine::Log::Info(fmt::format("Canvas Height : {}", canvas->rectTransform().rect().height));
        engine::Log::Info(fmt::format("Screen Margin Top : {}", marginTop));
        engine::Log::Info(fmt::format("Screen : {}, {}", a_screen.width, a_screen.height));
        engine::Log::Info(fmt::format("Screen SafeArea : (x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})",
                                      area.x, area.y, area.width, area.height));
    }
}

// Switches every graphic off and then switches on those that take input, so the first loop must
// stay first, while the order of the others does not matter. A new kind of input widget that none
// of the loops covers would not react to touches until it gets its own.
void HView::RestrictRaycastTargets() {
    const Object& root = object();
    for (engine::Graphic* g : root.GetComponentsInChildren<engine::Graphic>(true)) g->SetRaycastTarget(false);
    for (ScrollRectFaster* scroll : root.GetComponentsInChildren<ScrollRectFaster>(true)) {
        SetRaycastTarget(scroll->object().GetComponent<engine::Graphic>());
        // Either bar may be missing. All graphics below a bar are switched on, so its moving part
        // is included as well as its background.
        for (engine::Scrollbar* bar : {scroll->verticalScrollbar(), scroll->horizontalScrollbar()})
            if (bar)
                for (engine::Graphic* g : bar->object().GetComponentsInChildren<engine::Graphic>(true))
                    g->SetRaycastTarget(true);
    }
    for (engine::PickerScrollRect* wheel : root.GetComponentsInChildren<engine::PickerScrollRect>(true))
        SetRaycastTarget(wheel->object().GetComponent<engine::Graphic>());
    for (engine::Selectable* s : root.GetComponentsInChildren<engine::Selectable>(true))
        SetRaycastTarget(s->object().GetComponent<engine::Graphic>());
    for (engine::LayoutGroup* l : root.GetComponentsInChildren<engine::LayoutGroup>(true))
        SetRaycastTarget(l->object().GetComponent<engine::Graphic>());
    // Finds one Image per canvas, the first on an active object; the canvas's other images depend
    // on the other steps.
    for (const auto& ref : *m_canvas)
        if (engine::Canvas* c = ref.Get())
            SetRaycastTarget(c->object().GetComponentInChildren<engine::Image>(false));
    // A button's target graphic may sit on another object than the button, where the Selectable
    // loop above does not reach it.
    for (engine::Button* b : root.GetComponentsInChildren<engine::Button>(true))
        SetRaycastTarget(b->targetGraphic());
    // A graphic that handles its own pointer input (a web page's links, drags and wheel) must still get it.
    for (engine::Graphic* g : root.GetComponentsInChildren<engine::Graphic>(true))
        if (dynamic_cast<engine::PointerClickHandler*>(g) || dynamic_cast<engine::DragHandler*>(g) ||
            dynamic_cast<engine::ScrollHandler*>(g))
            g->SetRaycastTarget(true);
    for (engine::InputField* f : root.GetComponentsInChildren<engine::InputField>(true))
        SetRaycastTarget(f->targetGraphic());
}

void HView::WatchNativeKeyboardFields() {
    Ref<HView> self(this);
    // Inactive fields are included, so a field that is shown later pans the view too.
    for (engine::NativeKeyboardField* field :
         object().GetComponentsInChildren<engine::NativeKeyboardField>(true)) {
        if (AutoSetRaycastTarget) SetRaycastTarget(field->targetGraphic());
        if (!NativeKeyboardFieldPan) continue;
        // The listeners keep references to the view and the field, as either may be destroyed
        // while the event still holds the listener.
        Ref<Object> fieldObject(&field->object());
        field->onBeginEdit().AddListener([self, fieldObject](const std::string&) {
            HView* v = self.Get();
            if (!v || !fieldObject) return;
            // When the keyboard is already up, going on to another field pans at once with the
            // last height. With a last height of 0 a field that is fully on the screen needs no
            // pan, and OnKeyboardHeightChanged does it when a height arrives.
            v->m_focusedInputField = fieldObject;
            v->OnKeyboardVisible(fieldObject.Get(), v->m_nLastKeyboardHeight, false);
        });
        field->onEndEdit().AddListener([self, fieldObject](const std::string&) {
            HView* v = self.Get();
            // The next field's begin may come before this field's end; without the comparison the
            // late end would clear the new field.
            if (v && v->m_focusedInputField == fieldObject) v->m_focusedInputField.Reset();
        });
    }
}

// Compares height by width of the screen with that of each scaler's reference. Against 1080 x 1920
// (1.78) a 1080 x 2400 screen (2.22) is taller and gets match 0, a 1536 x 2048 screen (1.33) is
// wider and gets 1, and equal shapes get 0.5. Scalers that are gone or have no reference width are
// skipped.
void HView::updateMatchWidthOrHeight() {
    const engine::ScreenState* s = Screen();
    if (!s || s->width <= 0) return;
    const float screenAspect = static_cast<float>(s->height) / static_cast<float>(s->width);
    for (const auto& ref : m_canvasScaler) {
        engine::CanvasScaler* scaler = ref.Get();
        if (!scaler) continue;
        const Vec2 res = scaler->referenceResolution();
        if (res.x <= 0) continue;
        const float referenceAspect = res.y / res.x;
        if (screenAspect < referenceAspect)
            scaler->SetMatchWidthOrHeight(1);
        else if (screenAspect > referenceAspect)
            scaler->SetMatchWidthOrHeight(0);
        else
            scaler->SetMatchWidthOrHeight(0.5f);
    }
}

void HView::OnUpdateOrientation() {
    if (!m_canvas || !RotateOrientation) return;
    const engine::ScreenState* s = Screen();
    if (!s) return;
    const bool portrait = s->orientation == engine::DeviceOrientation::Portrait ||
                          s->orientation == engine::DeviceOrientation::PortraitUpsideDown;
    const bool landscape = s->orientation == engine::DeviceOrientation::LandscapeLeft ||
                           s->orientation == engine::DeviceOrientation::LandscapeRight;
    // Any other orientation, such as a device lying flat, keeps the arrangement as it is.
    if (!portrait && !landscape) return;
    // The saved settings fit the design's own orientation; the other one turns them.
    const bool turned = portrait != DesignScreen::IsPortrait();
    for (size_t i = 0; i < m_canvasScaler.size(); ++i) {
        engine::CanvasScaler* scaler = m_canvasScaler[i].Get();
        if (!scaler) continue;
        // Starts from the saved values and not from the scaler's current ones, so repeated calls
        // do not turn the canvas back and forth. A portrait design of 1080 x 1920 with match 0
        // becomes 1920 x 1080 with match 1 in landscape.
        const Vec2 res = m_vtOriginCanvasScaleRes[i];
        scaler->SetMatchWidthOrHeight(turned ? 1 - m_fOriginCanvasMatch[i] : m_fOriginCanvasMatch[i]);
        scaler->SetReferenceResolution(turned ? Vec2{res.y, res.x} : res);
    }
}

// Looks at the object's own switch only: a view below an inactive parent still counts as visible.
bool HView::IsVisible() const { return !IsDestroyed() && object().activeSelf(); }

void HView::SetVisible(bool a_bVisible) {
    if (IsDestroyed() || object().activeSelf() == a_bVisible) return;
    object().SetActive(a_bVisible);
    // The state is read again because code that runs during SetActive may change it; the hook
    // called fits the state the object ended in.
    if (object().activeSelf())
        _OnViewVisible();
    else
        _OnViewInvisible();
}

// Does not switch the object or its children itself: it keeps a flag and calls the matching hook.
// With a_bForceUpdate the hook is called again although the flag does not change.
void HView::SetActiveIncludeChildren(bool a_bActive, bool a_bForceUpdate) {
    if (m_bIsActive == a_bActive && !a_bForceUpdate) return;
    m_bIsActive = a_bActive;
    if (m_bIsActive)
        _OnViewActive();
    else
        _OnViewInactive();
}

void HView::OnButtonSound(engine::Button* a_button) {
    if (UseDefaultButtonSound) UiHooks::Get()->PlayButtonSound(a_button);
}

void HView::OnKeyboardHeightChanged(int a_nKeyboardHeight) {
    if (a_nKeyboardHeight <= 0) {
        // Cleared so that the next begin-edit does not pan for a keyboard that is gone.
        m_nLastKeyboardHeight = 0;
        RestoreKeyboardPosition(nullptr);
        return;
    }
    // While the same field stays panned, new heights are ignored.
    if (m_focusedInputField == m_objFocusedInputField) return;
    m_nLastKeyboardHeight = a_nKeyboardHeight;
    OnKeyboardVisible(m_focusedInputField.Get(), a_nKeyboardHeight, false);
}

void HView::PanKeyboardPosition(Object* a_targetObj, int a_nKeyboardHeight) {
    OnKeyboardVisible(a_targetObj, a_nKeyboardHeight, false);
}

// Null stands for whichever field the view is panned for. A field other than that one changes
// nothing, as OnKeyboardInvisible compares them.
void HView::RestoreKeyboardPosition(Object* a_targetObj) {
    Object* target = a_targetObj ? a_targetObj : m_objFocusedInputField.Get();
    if (target) OnKeyboardInvisible(target);
}

// Null for an index out of range as well as for a canvas without a root mark, so callers need no
// check of their own.
HDicMark* HView::RootViewMark(size_t a_nCanvas) const {
    return a_nCanvas < m_dicRootView.size() ? m_dicRootView[a_nCanvas].Get() : nullptr;
}

void HView::PutRootViewBack() {
    // A mark at index 0 implies a saved position there too, as InitCanvas sizes both vectors
    // alike.
    if (HDicMark* root = RootViewMark(0)) root->object().SetLocalPosition(m_vtRootViewOriginPos[0]);
    m_objFocusedInputField.Reset();
}

// Moves the first canvas's root view so that the field stands just above the keyboard or, with
// a_bAlignTop, at the top of the canvas. The field's place comes as a fraction of the screen and
// the keyboard in pixels; both are turned into canvas units, the unit of the root's local
// position.
void HView::OnKeyboardVisible(Object* a_objFocusedInputField, int a_nKeyboardHeightPx, bool a_bAlignTop) {
    if (!m_canvas || m_canvas->empty() || m_dicRootView.empty() || !a_objFocusedInputField) return;
    HDicMark* root = RootViewMark(0);
    const engine::RectTransform* canvasRect = m_rcCanvas[0].Get();
    const engine::ScreenState* screen = Screen();
    if (!root || !canvasRect || !screen || screen->height <= 0) return;
    // An earlier pan is undone before the field's position is read; otherwise its shift would be
    // part of the measurement and the new rise would be wrong.
    if (m_objFocusedInputField) PutRootViewBack();

    const Vec3 viewport = ScreenToViewport(a_objFocusedInputField->position());
    const engine::RectTransform* fieldRect = engine::RectTransform::Of(*a_objFocusedInputField);
    const double y = viewport.y;
    const double pivot = fieldRect ? fieldRect->pivot().y : 0.0;
    const double fieldHeight = fieldRect ? fieldRect->rect().height : 0.0;
    const double canvasHeight = canvasRect->rect().height;
    const double screenHeight = screen->height;
    const Vec3 saved = m_vtRootViewOriginPos[0];
    double rise = 0;
    if (!a_bAlignTop) {
        const double bottom = pivot * fieldHeight;
        // Compares the field's lower edge with the keyboard's upper edge. Take canvas and screen
        // 1920 high, a keyboard of 800 and a field 100 high with pivot 0.5 at y 0.25: the edge is
        // at 480 - 50 = 430, below 800, so the rise is 800 - 480 + 50 + 8 = 378 and the edge ends
        // at 808. A field already clear of the keyboard returns here with the root view in its
        // original place.
        if (y - bottom / canvasHeight >= a_nKeyboardHeightPx / screenHeight) return;
        // 8 canvas units stay between the field and the keyboard.
        rise = a_nKeyboardHeightPx / screenHeight * canvasHeight - y * canvasHeight + bottom + 8;
    } else {
        // Pixels to canvas units: a margin of 150 on a screen 2400 high is 120 on a canvas 1920
        // high. The entry exists only after a safe-area fit.
        const double marginTop = root->Params.ContainKey("MarginTop")
                                     ? root->Params.GetFloat("MarginTop") / screenHeight * canvasHeight
                                     : 0;
        // Brings the field's upper edge to the top of the canvas less the margin. With the same
        // field and no margin the rise is 1920 - 480 - 50 = 1390, which takes the edge from 530 to
        // 1920.
        rise = canvasHeight - y * canvasHeight - (1 - pivot) * fieldHeight - marginTop;
    }
    // Added to the saved position, not to the current one, so rises do not pile up; x and z stay.
    root->object().SetLocalPosition({saved.x, static_cast<float>(saved.y + rise), saved.z});
    m_objFocusedInputField.Reset(a_objFocusedInputField);
}

void HView::OnKeyboardInvisible(Object* a_objFocusedInputField) {
    // A late call for a field the view is no longer panned for must not undo the pan of the
    // current one.
    if (!a_objFocusedInputField || m_objFocusedInputField.Get() != a_objFocusedInputField) return;
    PutRootViewBack();
}

// The fields registered here are the same ones the copy constructor takes over. A new setting
// belongs in both places, or clones start with its default value.
VESKO_COMPONENT(HView,
                .Base<HGameObject>()
                    .Field("OnViewVisibleListener", &HView::OnViewVisibleListener)
                    .Field("OnViewInvisibleListener", &HView::OnViewInvisibleListener)
                    .Field("OnViewActiveListener", &HView::OnViewActiveListener)
                    .Field("OnViewInactiveListener", &HView::OnViewInactiveListener)
                    .Field("OnViewWillClose", &HView::OnViewWillClose)
                    .Field("OnViewClose", &HView::OnViewClose)
                    .Field("SetCameraBackgroundColorOnEnable", &HView::SetCameraBackgroundColorOnEnable)
                    .Field("CameraBackgroundColor", &HView::CameraBackgroundColor)
                    .Field("CheckSafeAreaAndResize", &HView::CheckSafeAreaAndResize)
                    .Field("UseDefaultButtonSound", &HView::UseDefaultButtonSound)
                    .Field("RotateOrientation", &HView::RotateOrientation)
                    .Field("AutoSetCanvasMatch", &HView::AutoSetCanvasMatch)
                    .Field("AutoSetRaycastTarget", &HView::AutoSetRaycastTarget)
                    .Field("NativeKeyboardFieldPan", &HView::NativeKeyboardFieldPan)
                    .Field("Objects", &HView::Objects)
                    .Method("OnButtonSound", &HView::OnButtonSound)
                    .Method("InitCanvas", &HView::InitCanvas)
                    .Method("updateMatchWidthOrHeight", &HView::updateMatchWidthOrHeight)
                    .Method("OnUpdateOrientation", &HView::OnUpdateOrientation)
                    .Method("UpdateFonts", &HView::UpdateFonts)
                    .Method("SetVisible", &HView::SetVisible)
                    .Method("_OnViewVisible", &HView::_OnViewVisible)
                    .Method("_OnViewInvisible", &HView::_OnViewInvisible)
                    .Method("_OnViewActive", &HView::_OnViewActive)
                    .Method("_OnViewInactive", &HView::_OnViewInactive)
                    .Method("OnKeyboardHeightChanged", &HView::OnKeyboardHeightChanged)
                    .Method("RestoreKeyboardPosition", &HView::RestoreKeyboardPosition)
                    .Method("OnKeyboardInvisible", &HView::OnKeyboardInvisible));

}  // namespace vesko
