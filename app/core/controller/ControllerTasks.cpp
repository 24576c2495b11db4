#include "app/core/controller/ControllerTasks.h"

#include <utility>

#include "framework/core/resources/HUtil.h"
#include "framework/ui/capture/CameraCapture.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

namespace {

constexpr float kLoadingBackKeyDelay = 10.0f;

ControllerTasks::Texture ReadWholeScreen() {
    ControllerTasks::Texture texture = engine::ReadScreen(engine::TextureFormat::RGB24);
    if (!texture) engine::Log::Error("the screen could not be read for a capture");
    return texture;
}

}  // namespace

void ControllerTasks::Shrink(Texture& a_texture, float a_fWidth, float a_fHeight) {
    if (!a_texture) return;
    if ((a_fWidth > 0 && a_fWidth < a_texture->width()) || (a_fHeight > 0 && a_fHeight < a_texture->height()))
        HUtil::AutoResizeTexture(a_texture, a_fWidth, a_fHeight);
}

engine::FrameTask ControllerTasks::CaptureRect(engine::RectTransform* a_rt, engine::CanvasScaler* a_scaler,
                                               TextureCallback a_cb) {
    // Held weakly: either may go away before the frame is drawn.
    return CaptureRectTask(engine::Ref<engine::RectTransform>(a_rt),
                           engine::Ref<engine::CanvasScaler>(a_scaler), std::move(a_cb));
}

engine::FrameTask ControllerTasks::CaptureRectTask(engine::Ref<engine::RectTransform> a_rt,
                                                   engine::Ref<engine::CanvasScaler> a_scaler,
                                                   TextureCallback a_cb) {
    co_await engine::EndOfFrame{};
    Texture texture = HUtil::CaptureRectTransform(a_rt.Get(), a_scaler.Get());
    if (a_cb) a_cb(std::move(texture));
}

engine::FrameTask ControllerTasks::CaptureScreen(TextureCallback a_cb, float a_fResizeWidth,
                                                 float a_fResizeHeight) {
    co_await engine::EndOfFrame{};
    Texture texture = ReadWholeScreen();
    Shrink(texture, a_fResizeWidth, a_fResizeHeight);
    if (a_cb) a_cb(std::move(texture));
}

engine::FrameTask ControllerTasks::CaptureScreenToStorage(PathCallback a_cb, float a_fResizeWidth,
                                                          float a_fResizeHeight, std::string a_strSavePath) {
    co_await engine::EndOfFrame{};
    Texture texture = ReadWholeScreen();
    Shrink(texture, a_fResizeWidth, a_fResizeHeight);
    // The framework's naming keeps a second capture of the same second beside the first.
    CameraCapture::SaveScreenCapture(std::move(texture), std::move(a_cb), std::move(a_strSavePath));
}

engine::FrameTask ControllerTasks::LoadScene(std::string a_strSceneName, std::string a_strWho) {
    Navigation* nav = Navigation::current();
    if (nav) {
        nav->PopAll(true);
        nav->ShowPopupLoading("", kLoadingBackKeyDelay);
    }
    engine::Engine* eng = engine::Engine::current();
    if (!eng || !eng->LoadScene(a_strSceneName)) {
        // An unknown scene would leave the loading popup up for good.
        engine::Log::Error(a_strWho + ": no scene \"" + a_strSceneName + "\" to load");
    } else {
        // The scene is replaced at the end of the frame; done once a later frame has it active (also when
        // it reloads the scene of the same name).
        do {
            co_await engine::NextFrame{};
        } while (eng->activeScene().name() != a_strSceneName);
    }
    if (Navigation* current = Navigation::current()) current->HidePopupLoading();
}

}  // namespace vesko
