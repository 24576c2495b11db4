#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/Texture2D.h"

namespace vesko::engine {
class Camera;
class CaptureCamera;
class RectTransform;
class RenderTexture;
}  // namespace vesko::engine

namespace vesko {

// Turns a part of the user interface into a picture without showing it: a copy of the layout goes into the
// capture view, which only the capture camera draws, into its render texture, and is read back from there.
// It also grabs the whole screen as a PNG file, and while USE_KEYBOARD_SHORTCUT_CAPTURE is set, Left Control
// + Left Alt + 3 saves SHORTCUT_CAPTURE_TARGET and + 4 the screen into the user's folder.
//
// Main thread only; every capture is a frame task of this component, so a capture ends unanswered when the
// component's object is deactivated or destroyed (the awaitable form then answers none). Captures share the
// capture view: callers run one at a time.
class CameraCapture : public engine::Component {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;
    using TextureCallback = HRunnable::FuncT<Texture>;
    using StringCallback = HRunnable::FuncT<std::string>;
    // A picture of any height, RGB rows from the top, 3 bytes a pixel.
    struct Rows {
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
    };
    using RowsPtr = std::shared_ptr<const Rows>;

    // The capture camera; the camera on the same object when unset at start.
    engine::Ref<engine::Camera> _camera;
    // The container that layouts are copied into; only the capture camera sees what is below it.
    engine::Ref<engine::RectTransform> _rcView;
    bool USE_KEYBOARD_SHORTCUT_CAPTURE = false;
    // The layout the first shortcut captures; none leaves that shortcut idle.
    engine::Ref<engine::RectTransform> SHORTCUT_CAPTURE_TARGET;

    CameraCapture() = default;
    CameraCapture(const CameraCapture& a_other)
        : engine::Component(a_other),
          _camera(a_other._camera),
          _rcView(a_other._rcView),
          USE_KEYBOARD_SHORTCUT_CAPTURE(a_other.USE_KEYBOARD_SHORTCUT_CAPTURE),
          SHORTCUT_CAPTURE_TARGET(a_other.SHORTCUT_CAPTURE_TARGET) {}

    // The capture component started last, or none.
    static CameraCapture* current() { return s_current.Get(); }

    engine::Camera* Camera() const { return _camera.Get(); }
    engine::RectTransform* View() const { return _rcView.Get(); }
    // The capture camera's target texture, or none before the first capture.
    std::shared_ptr<engine::RenderTexture> RenderTexture() const;

    // Hands a_cb a new RGBA texture of a copy of the layout at the scale, the layout's size times the scale
    // in pixels, three frames later. Without a callback nothing happens; without a layout, or when the scaled
    // size has no pixels or is too large for a texture, a_cb gets none at once.
    void CaptureRectTransform(engine::RectTransform* a_rcLayout, TextureCallback a_cb, float a_fScale = 1);
    // The same as an awaitable: none at once where the callback form answers none at once, and none when
    // the component's object is deactivated or destroyed before the texture arrives.
    engine::Task<Texture> CaptureRectTransformAsync(engine::RectTransform* a_rcLayout, float a_fScale = 1);
    // The same for a layout of any height: drawn in strips of about kStripPixels, joined. The width must fit
    // a texture; a scaled height past a_nMaxHeight is drawn at the scale that fits it. Only the layout's
    // active children are drawn, each where it lies in the layout and in the strips its rectangle meets
    // (the layout's own components, such as its layout group, are not copied), copied kCopiesPerFrame a
    // frame and dropped once drawn, so that no frame holds a copy of the whole layout (and none is left in
    // the view when the capture ends, whichever way); each strip is read back and the strips joined on the
    // workers (the dispatcher's), not in a frame. None where the texture form answers none for the width,
    // when the object goes away first, and when the layout's children change before the last strip, even to
    // as many others (logged). a_onCopy, when given, sees each copy as soon as it is made, with the child it
    // copies, before the copy is laid out or drawn: what only the picture should show goes into the copy
    // there, leaving the screen as it is.
    using CopyHook = std::function<void(const engine::Object& a_source, engine::Object& a_copy)>;
    engine::Task<RowsPtr> CaptureTallRectTransformAsync(engine::RectTransform* a_rcLayout, float a_fScale,
                                                        int a_nMaxHeight, CopyHook a_onCopy = {});
    static constexpr int kStripPixels = 1 << 18;
    static constexpr int kCopiesPerFrame = 10;
    // The strip height of tall captures (0: kStripPixels over the width); tests make it small to see the
    // strips join.
    void SetStripHeight(int a_nPixels) { m_nStripHeight = a_nPixels; }
    // Hands a_cb, a frame later, a new RGBA texture of the capture view as it is then; none without a render
    // texture or a view. Without a callback nothing happens.
    void CaptureTexture(TextureCallback a_cb);
    // At the end of the frame, saves the screen as PNG, first fitted inside the resize limits (a limit of 0
    // or less is none), as "capture_" + local time as yyyyMMddHHmmss + ".png" (a file of that name already
    // there or being written adds "_1", "_2" ... before the extension) in the home folder ".Capture", or in
    // a_strSavePath when one is given. a_cb, when given, gets the file's full path, "" on failure.
    void CaptureScreenAndSaveToStorage(StringCallback a_cb, float a_fResizeWidth = 1920,
                                       float a_fResizeHeight = 1920, std::string a_strSavePath = "");
    // Saves a screen capture as PNG under the capture naming above, in the home folder ".Capture" or in
    // a_strSavePath; a_cb, when given, gets the full path, "" on failure.
    static void SaveScreenCapture(Texture a_texture, StringCallback a_cb, std::string a_strSavePath = "");
    // Gives the capture camera a render texture of that size, unless its texture has that size already.
    void SetTextureSize(int32_t a_nWidth, int32_t a_nHeight, int32_t a_nDepth = 24);
    // Destroys (at the end of the frame) what was copied into the capture view.
    void ResetView();

    void Start() override;
    // The engine ends the shortcut watcher with the object's deactivation; it comes back with the object.
    void OnEnable() override;
    void OnDestroy() override;

private:
    // The capture camera component, set up with the view; none (logged) without a camera.
    engine::CaptureCamera* PreparedCaptureCamera() const;
    // Answers none at once (handle empty) or starts the capture.
    engine::FrameTaskHandle StartLayoutCapture(engine::RectTransform* a_rcLayout, float a_fScale,
                                               TextureCallback a_cb);
    engine::FrameTask OnCaptureRectTransform(engine::Ref<engine::RectTransform> a_layout, float a_fScale,
                                             float a_fWidth, float a_fHeight, int a_nWidth, int a_nHeight,
                                             TextureCallback a_cb);
    struct TallStrips;
    engine::FrameTask OnCaptureTall(engine::Ref<engine::RectTransform> a_layout, float a_fScale, int a_nWidth,
                                    int a_nHeight, std::shared_ptr<TallStrips> a_out, CopyHook a_onCopy);
    // Draws the capture view into the camera's texture now and hands that texture over, the camera drawing
    // into a new one of the size after it; none without a render texture.
    std::shared_ptr<engine::RenderTexture> RenderStripNow();
    engine::FrameTask OnCaptureTexture(TextureCallback a_cb);
    engine::Task<Texture> RenderViewAsync();
    // Draws the capture view into a new texture now; none without a render texture.
    Texture RenderViewNow();
    engine::FrameTask OnCaptureScreen(StringCallback a_cb, float a_fResizeWidth, float a_fResizeHeight,
                                      std::string a_strSavePath);
    engine::FrameTask WatchShortcuts();
    void OnShortcutLayoutCaptured(Texture a_texture);
    void StartShortcutWatcher();

    bool m_bStarted = false;
    int m_nStripHeight = 0;
    engine::FrameTaskHandle m_shortcutWatcher;

    static inline engine::Ref<CameraCapture> s_current;
};

}  // namespace vesko
