/*
 * Carries out the controller's screen captures, album saves and media picks, and reports their
 * failures by log or toast. Captures for a callback or a file are handed to ControllerTasks, while
 * the album capture reads the screen here and passes the texture on to the album save. The four
 * pickers share one pattern: ask for a missing permission, start the phone's picker with a
 * callback, and show a toast if the start is refused. Only the photo picker checks the file before
 * it answers its caller. Permission requests are not waited for.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/controller/ControllerTasks.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/capture/CameraCapture.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/media/Album.h"
#include "platform/phone/media/MediaPicker.h"
#include "platform/phone/permissions/Permissions.h"

namespace vesko {

namespace {

using phone::MediaPicker;

constexpr float kToastSeconds = 3.0f;

// Takes a text key, not the text itself. Without a view stack the message is dropped silently.
void Toast(const char* a_szKey) {
    if (Navigation* nav = Navigation::current())
        nav->ShowToast(Language::GetString(a_szKey), kToastSeconds, UIToast::TOAST_POS::POS_BOTTOM);
}

// Asks for the permission when it is missing, without waiting for the answer.
void RequestIfMissing(engine::Engine& a_engine, const char* a_szPermission) {
    phone::Permissions& permissions = phone::Permissions::Of(a_engine);
    // The caller goes on while the question may still be open, so what it starts next can still
    // come back as refused.
    if (!permissions.IsGranted(a_szPermission)) permissions.Request(a_szPermission);
}

void Shrink(AppManager::Texture& a_texture, float a_fWidth, float a_fHeight) {
    ControllerTasks::Shrink(a_texture, a_fWidth, a_fHeight);
}

// Gives null after logging, so callers must test the result. It reads what has been drawn so far
// and does not wait for the frame's end itself.
AppManager::Texture ReadWholeScreen() {
    AppManager::Texture texture = engine::ReadScreen(engine::TextureFormat::RGB24);
    if (!texture) engine::Log::Error("AppManager: the screen could not be read");
    return texture;
}

// A path named as a JPEG or PNG file.
bool NamedAsPhoto(const std::optional<std::string>& a_strPath) {
    if (!a_strPath || a_strPath->empty()) return false;
    std::string lower = *a_strPath;
    // The cast to unsigned char matters for paths with non-ASCII bytes: tolower is undefined for a
    // negative char value.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char a_c) { return static_cast<char>(std::tolower(a_c)); });
    // The search covers the whole lowered path: "/DCIM/IMG_1.JPG" becomes "/dcim/img_1.jpg" and
    // passes, while "/dcim/img_1.heic" is turned away without the cost of decoding. The name is
    // only a first filter; the decoder has the last word.
    return lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos ||
           lower.find(".png") != std::string::npos;
}

// A photo the callers can show is also decodable as one. Decoding a camera photo takes far longer than a
// frame, so the check runs on a worker and the answer comes on the main thread when it is done.
engine::Task<void> AnswerIfDecodable(AppManager::GalleryCallback a_cb, std::string a_strPath) {
    // Shared between the worker's function and this coroutine, so neither can outlive the flag.
    // The worker writes it and the coroutine reads it only after the wait below, so it needs no
    // lock.
    auto decodable = std::make_shared<bool>(false);
    // Named, not a temporary of the co_await (GCC 12 destroys such temporaries twice).
    HProcManager::Func check = [decodable, a_strPath] {
        *decodable = engine::ImageCodec::DecodeFile(a_strPath) != nullptr;
    };
    auto work = HProcManager::RunAsync(std::move(check));
    // Reading the flag before this wait ends would race with the worker and could reject a good
    // photo.
    co_await std::move(work);
    if (*decodable)
        a_cb(std::move(a_strPath));
    else
        Toast("NOT_SUPPORT_IMAGE");
}

// The refused-permission text says what to do about it ("COMMON_ERROR_ALERT_99" is the server's
// maintenance notice).
constexpr const char* kPermissionRefused = "PERMISSION_POPUP_ALERT";

}  // namespace

void AppManager::CaptureRectTransform(TextureCallback a_cb, engine::RectTransform* a_rt,
                                      engine::CanvasScaler* a_scaler) {
    // The capture runs as a frame task of this controller and the texture is delivered through
    // a_cb, so callers must not expect it when this call returns.
    StartFrameTask(ControllerTasks::CaptureRect(a_rt, a_scaler, std::move(a_cb)));
}

engine::Task<AppManager::Texture> AppManager::CaptureRectTransformAsync(engine::RectTransform* a_rt,
                                                                        engine::CanvasScaler* a_scaler) {
    // Hands the caller the task to await, with this controller as its owner, instead of starting
    // it here as the callback form does.
    return ControllerTasks::CaptureRectAsync(this, a_rt, a_scaler);
}

void AppManager::CaptureScreenAndLoadTexture(TextureCallback a_cb, float a_fResizeWidth,
                                             float a_fResizeHeight) {
    StartFrameTask(ControllerTasks::CaptureScreen(std::move(a_cb), a_fResizeWidth, a_fResizeHeight));
}

void AppManager::CaptureScreenAndSaveToStorage(PathCallback a_cb, float a_fResizeWidth, float a_fResizeHeight,
                                               std::string a_strSavePath) {
    StartFrameTask(ControllerTasks::CaptureScreenToStorage(std::move(a_cb), a_fResizeWidth, a_fResizeHeight,
                                                           std::move(a_strSavePath)));
}

engine::FrameTask AppManager::CaptureScreenAndSaveToAlbum(float a_fResizeWidth, float a_fResizeHeight) {
    // Without this wait the read could catch a frame whose drawing is not finished.
    co_await engine::EndOfFrame{};
    Texture texture = ReadWholeScreen();
    if (!texture) co_return;
    // The empty name makes the save build one from the current time.
    SaveTextureToAlbum(std::move(texture), "", a_fResizeWidth, a_fResizeHeight);
}

void AppManager::SaveTextureToAlbum(Texture a_texture, std::string a_strFileName, float a_fResizeWidth,
                                    float a_fResizeHeight) {
    engine::Engine* eng = engine::Engine::current();
    // Also guards the dereference of a_texture at the save below.
    if (!eng || !a_texture) {
        engine::Log::Error("AppManager: no image to save to the album");
        return;
    }
    if (a_strFileName.empty()) {
        const DateTime now = HTime::Now();
        // 2024-03-05 07:08:09 gives "20240305_070809.jpg". The zero padding keeps names in time
        // order when sorted, and two saves within one second get the same name.
        a_strFileName = fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}.jpg", now.Year(), now.Month(), now.Day(),
                                    now.Hour(), now.Minute(), now.Second());
    }
    // Must precede the save, which takes whatever image a_texture then holds.
    Shrink(a_texture, a_fResizeWidth, a_fResizeHeight);
    RequestIfMissing(*eng, phone::Album::kPermission);
    phone::Album::Of(*eng).Save(*a_texture, Language::GetString("APP_NAME"), a_strFileName);
}

void AppManager::PickPhotoFromAlbum(GalleryCallback a_cb, int) {
    engine::Engine* eng = engine::Engine::current();
    // Without an engine the call ends with neither callback nor toast.
    if (!eng) return;
    RequestIfMissing(*eng, MediaPicker::kGalleryPermission);
    // The caller hears back only about a photo that decodes. A cancel, another file type or an
    // undecodable file ends in a toast with a_cb uncalled, so a caller must not block on an
    // answer.
    const auto state = MediaPicker::Of(*eng).PickFromGallery(
        "", "image/*", [cb = std::move(a_cb)](std::optional<std::string> a_path) {
            // With nobody to answer, the checks and their toasts are skipped as well.
            if (!cb) return;
            // A cancel (none) shows the same toast as an unsupported file.
            if (NamedAsPhoto(a_path))
                engine::Spawn(AnswerIfDecodable(cb, std::move(*a_path)));
            else
                Toast("NOT_SUPPORT_IMAGE");
        });
    if (state == MediaPicker::Permission::Refused) Toast(kPermissionRefused);
}

void AppManager::PickVideoFromAlbum(GalleryCallback a_cb) {
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return;
    RequestIfMissing(*eng, MediaPicker::kGalleryPermission);
    const auto state = MediaPicker::Of(*eng).PickFromGallery(
        "Select a video", "video/*", [cb = std::move(a_cb)](std::optional<std::string> a_path) {
            // Unlike the photo pick, the result goes on unchecked, so the caller must handle none
            // after a cancel and judge the file itself.
            if (cb) cb(std::move(a_path));
        });
    if (state == MediaPicker::Permission::Refused) Toast(kPermissionRefused);
}

void AppManager::TakePicture(CameraCallback a_cb, int a_nMaxSize) {
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return;
    RequestIfMissing(*eng, MediaPicker::kCameraPermission);
    // The size limit is left to the picker; the photo's path is neither checked nor altered here.
    const auto state = MediaPicker::Of(*eng).TakePicture(
        a_nMaxSize, [cb = std::move(a_cb)](std::optional<std::string> a_path) {
            if (cb) cb(std::move(a_path));
        });
    // The returned state tells only how the start went; the picture itself arrives through the
    // callback.
    if (state == MediaPicker::Permission::Refused) Toast(kPermissionRefused);
}

void AppManager::RecordVideo(CameraCallback a_cb) {
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return;
    RequestIfMissing(*eng, MediaPicker::kCameraPermission);
    const auto state =
        MediaPicker::Of(*eng).RecordVideo([cb = std::move(a_cb)](std::optional<std::string> a_path) {
            // The path may be none, as with the other pickers that pass their result straight
            // through.
            if (cb) cb(std::move(a_path));
        });
    if (state == MediaPicker::Permission::Refused) Toast(kPermissionRefused);
}

}  // namespace vesko
