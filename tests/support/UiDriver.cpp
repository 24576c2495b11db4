/*
 * Turns user gestures into input calls spread over engine frames, and looks up objects and their
 * texts. Press, MoveTo and Release only change the input state; the gestures built on them call
 * StepFrame in between, so that the engine sees each stage in a frame of its own. Methods that
 * take a path resolve it with Find and give false or an empty result when nothing is there.
 */
#include "tests/support/UiDriver.h"

#include <cmath>

#include "platform/engine/HeadlessHost.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/NativeKeyboard.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko::test {

using namespace engine;

int UiDriver::FramesPerSecond() const { return HeadlessHost::FramesPerSecond(m_engine); }

Object* UiDriver::Find(std::string_view a_path) const { return m_engine.Find(a_path, true); }

std::string UiDriver::TextOf(const Object& a_object) const {
    // A field's own text, not what its label shows (a placeholder or stars).
    std::string found;
    // The callback returns true to go on and false once it has a text, so the first match decides.
    // Both field types are tested ahead of Text.
    a_object.Walk(true, [&](const Object& o) {
        if (auto* f = o.GetComponentExact<InputField>()) {
            found = f->text();
        } else if (auto* n = o.GetComponentExact<NativeKeyboardField>()) {
            found = n->text();
        } else if (auto* t = o.GetComponent<Text>()) {
            found = t->text();
        } else {
            return true;
        }
        return false;
    });
    return found;
}

// A missing object and an empty text both give an empty string; call Find to tell them apart.
std::string UiDriver::TextOf(std::string_view a_path) const {
    Object* o = Find(a_path);
    return o ? TextOf(*o) : std::string{};
}

std::vector<std::string> UiDriver::TextsUnder(std::string_view a_path) const {
    std::vector<std::string> out;
    if (Object* o = Find(a_path))
        for (Text* t : o->GetComponentsInChildren<Text>()) out.push_back(t->text());
    return out;
}

Vec2 UiDriver::ScreenCentreOf(const Object& a_object) const {
    // Sizes and positions may be out of date after a change, so the layout is settled before the
    // rectangle is read.
    Canvas::ForceUpdateCanvases();
    RectTransform* rt = RectTransform::Of(a_object);
    // An object without a rectangle answers with its own position.
    if (!rt) {
        const Vec3 p = a_object.position();
        return {p.x, p.y};
    }
    // The centre is in the object's local space and has to go through the local-to-world transform
    // to include parents, scale and pivot.
    const Vec2 c = rt->rect().center();
    const Vec3 p = rt->LocalToWorld().Apply({c.x, c.y, 0});
    return {p.x, p.y};
}

Object* UiDriver::TopmostAt(Vec2 a_screen) const {
    EventSystem* es = EventSystem::current();
    if (!es) return nullptr;
    std::vector<RaycastResult> hits;
    es->RaycastAll(a_screen, hits);
    return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

void UiDriver::Press(Vec2 a_at, int a_nFinger) { input().TouchDown(a_nFinger, a_at); }

void UiDriver::MoveTo(Vec2 a_at, int a_nFinger) { input().TouchMove(a_nFinger, a_at); }

void UiDriver::Release(int a_nFinger) { input().TouchUp(a_nFinger); }

void UiDriver::TapAt(Vec2 a_screen) {
    Press(a_screen);
    // Without a frame here, press and release would fall into the same frame.
    StepFrame();
    Release();
    StepFrame();
}

// The hit is worked out before the tap, because the tap may move or destroy the object. The tap is
// sent even when something covers the object, so false can still mean that another object was
// pressed.
bool UiDriver::Tap(const Object& a_object) {
    const Vec2 at = ScreenCentreOf(a_object);
    Object* top = TopmostAt(at);
    const bool hit = top && top->IsChildOf(&a_object);
    TapAt(at);
    return hit;
}

bool UiDriver::Tap(std::string_view a_path) {
    Object* o = Find(a_path);
    if (!o) return false;
    return Tap(*o);
}

// The last move lands exactly on a_from + a_by. For example, 310 pixels at 1000 pixels per second
// and 50 frames per second allow 20 per frame, so there are 16 moves of 19.375 pixels, plus one
// frame for the press and one for the release.
void UiDriver::Drag(Vec2 a_from, Vec2 a_by, float a_fPixelsPerSecond) {
    const float length = std::sqrt(a_by.x * a_by.x + a_by.y * a_by.y);
    const float perFrame = a_fPixelsPerSecond / static_cast<float>(FramesPerSecond());
    // A speed of zero or less covers the whole way in one move, and a zero length still makes one
    // move.
    const int frames = perFrame > 0 ? std::max(1, static_cast<int>(std::ceil(length / perFrame))) : 1;
    Press(a_from);
    StepFrame();
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        MoveTo({a_from.x + a_by.x * t, a_from.y + a_by.y * t});
        StepFrame();
    }
    Release();
    StepFrame();
}

bool UiDriver::Drag(std::string_view a_path, Vec2 a_by, float a_fPixelsPerSecond) {
    Object* o = Find(a_path);
    if (!o) return false;
    Drag(ScreenCentreOf(*o), a_by, a_fPixelsPerSecond);
    return true;
}

// Fingers 0 and 1 sit half the distance to either side of the centre. From 100 to 200 over 4
// frames, they are pressed 100 apart and then moved to 125, 150, 175 and 200.
void UiDriver::Pinch(Vec2 a_centre, float a_fFromDistance, float a_fToDistance, int a_nFrames) {
    auto place = [&](float d, bool first) {
        const Vec2 left{a_centre.x - d / 2, a_centre.y}, right{a_centre.x + d / 2, a_centre.y};
        if (first) {
            Press(left, 0);
            Press(right, 1);
        } else {
            MoveTo(left, 0);
            MoveTo(right, 1);
        }
    };
    place(a_fFromDistance, true);
    StepFrame();
    // At least one step, so that a count of zero neither divides by zero nor skips the final
    // distance.
    const int frames = std::max(1, a_nFrames);
    for (int i = 1; i <= frames; ++i) {
        place(a_fFromDistance + (a_fToDistance - a_fFromDistance) * static_cast<float>(i) / frames, false);
        StepFrame();
    }
    // Both fingers lift before the same frame, so no frame sees a single finger left over.
    Release(0);
    Release(1);
    StepFrame();
}

void UiDriver::Wheel(Vec2 a_at, float a_fSteps) {
    input().SetMousePosition(a_at);
    input().AddWheel(a_fSteps);
    StepFrame();
}

void UiDriver::Key(KeyCode a_key) {
    input().SetKey(a_key, true);
    StepFrame();
    input().SetKey(a_key, false);
    StepFrame();
}

// All keys are down before the one frame that reads them, so a modifier and its key are seen
// together.
void UiDriver::Keys(std::initializer_list<KeyCode> a_keys) {
    for (const KeyCode key : a_keys) input().SetKey(key, true);
    StepFrame();
    for (const KeyCode key : a_keys) input().SetKey(key, false);
    StepFrame();
}

void UiDriver::Type(std::string_view a_utf8) {
    input().AddText(a_utf8);
    StepFrame();
}

void UiDriver::SetKeyboardHeight(int a_nPixels) { UiSystem::Current()->keyboard().SetHeight(a_nPixels); }

// Overwrites the safe area, so call SetSafeArea after this and not before.
void UiDriver::SetScreenSize(int a_nWidth, int a_nHeight) {
    ScreenState& s = m_engine.screen();
    s.width = a_nWidth;
    s.height = a_nHeight;
    s.safeArea = {0, 0, static_cast<float>(a_nWidth), static_cast<float>(a_nHeight)};
}

void UiDriver::SetSafeArea(ScreenRect a_area) { m_engine.screen().safeArea = a_area; }

void UiDriver::SetOrientation(DeviceOrientation a_orientation) {
    m_engine.screen().orientation = a_orientation;
}

}  // namespace vesko::test
