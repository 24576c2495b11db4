#pragma once

#include <memory>
#include <string>

#include "framework/core/dispatch/HRunnable.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko::engine {
class CanvasScaler;
class RectTransform;
class Texture2D;
}  // namespace vesko::engine

namespace vesko {

// The frame tasks both editions' controllers offer alike: captures of an element or of the whole screen once
// the frame is drawn, and a scene change behind the loading popup. A controller starts them as its own frame
// tasks, so they end with it.
class ControllerTasks {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;
    using TextureCallback = HRunnable::FuncT<Texture>;
    using PathCallback = HRunnable::FuncT<std::string>;

    // The screen pixels under the element after this frame is drawn, scale x size in pixels (RGBA); none
    // when the area cannot be read (logged).
    static engine::FrameTask CaptureRect(engine::RectTransform* a_rt, engine::CanvasScaler* a_scaler,
                                         TextureCallback a_cb);
    // Starts CaptureRect on the owner and answers its texture; none when the owner goes away first.
    template <class Owner>
    static engine::Task<Texture> CaptureRectAsync(Owner* a_owner, engine::RectTransform* a_rt,
                                                  engine::CanvasScaler* a_scaler);
    // The whole screen after this frame (RGB), shrunk to fit the limits when one is smaller (0: none).
    static engine::FrameTask CaptureScreen(TextureCallback a_cb, float a_fResizeWidth, float a_fResizeHeight);
    // The same saved as PNG by the framework's capture naming, in the data folder's ".Capture" or in
    // a_strSavePath; the callback gets the path, "" on failure.
    static engine::FrameTask CaptureScreenToStorage(PathCallback a_cb, float a_fResizeWidth,
                                                    float a_fResizeHeight, std::string a_strSavePath);
    // Fits the texture inside the limits when either is smaller than its side (a limit of 0 or less is none).
    static void Shrink(Texture& a_texture, float a_fWidth, float a_fHeight);

    // Pops every view and popup and loads the scene behind the loading popup (back button after 10 s).
    static engine::FrameTask LoadScene(std::string a_strSceneName, std::string a_strWho);

private:
    static engine::FrameTask CaptureRectTask(engine::Ref<engine::RectTransform> a_rt,
                                             engine::Ref<engine::CanvasScaler> a_scaler,
                                             TextureCallback a_cb);
    struct PendingTexture {
        Texture texture;
        bool done = false;
    };
};

template <class Owner>
engine::Task<ControllerTasks::Texture> ControllerTasks::CaptureRectAsync(Owner* a_owner,
                                                                         engine::RectTransform* a_rt,
                                                                         engine::CanvasScaler* a_scaler) {
    auto state = std::make_shared<PendingTexture>();
    engine::Ref<Owner> self(a_owner);
    const engine::FrameTaskHandle task =
        a_owner->StartFrameTask(CaptureRect(a_rt, a_scaler, [state](Texture a_texture) {
            state->texture = std::move(a_texture);
            state->done = true;
        }));
    // Ends with the owner too, answering none.
    while (!state->done && self.Get() && self.Get()->IsFrameTaskRunning(task)) co_await engine::NextFrame{};
    co_return std::move(state->texture);
}

}  // namespace vesko
