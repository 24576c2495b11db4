// The navigation's stock screen calls: web, message, image and crop screens, and the system's viewer for
// pictures.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "framework/core/data/HParams.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/ui/navigation/HNavigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Task.h"

namespace vesko {

namespace {

using Texture = std::shared_ptr<engine::Texture2D>;

constexpr float kOpenedImageJpegQuality = 90.f;

// The phone keeps its pictures on local storage; here any absolute path of the file system is one.
bool IsLocalFilePath(const std::string& a_strPath) {
    // Something like "pictures/a.jpg" is not absolute and so does not count as a local file;
    // neither does a web address.
    return !a_strPath.empty() && std::filesystem::path(a_strPath).is_absolute();
}

// "ImageOpen_" + yyyyMMddHHmmss + ".jpg".
std::string OpenedImageName(const DateTime& a_now) {
    // Four digits for the year and two for each other part make 14 characters. 2024-03-05 09:07:02
    // gives "ImageOpen_20240305090702.jpg"; the zero padding keeps names sorted by time.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", a_now.Year(), a_now.Month(), a_now.Day(),
                  a_now.Hour(), a_now.Minute(), a_now.Second());
    return std::string("ImageOpen_") + stamp + ".jpg";
}

// The texture is taken by value, so the coroutine holds its own share of it and does not depend on
// the caller's variable.
engine::Task<void> OpenTextureAsync(Texture a_texture) {
    auto saving = HResLoader::SaveTextureToHomeCacheAsync(std::move(a_texture), OpenedImageName(HTime::Now()),
                                                          0, HResLoader::JPG, kOpenedImageJpegQuality);
    const std::string path = co_await saving;
    // An empty path is how a failed save shows itself; the viewer is not opened then, and the log
    // is the only sign of it.
    if (path.empty()) {
        engine::Log::Warning("HNavigation.PushImageView: the picture could not be saved for the viewer");
        co_return;
    }
    engine::OpenFile(path);
}

template <class Script>
Script* ScriptOf(HView* a_view, const char* a_szCall) {
    // Tells two failures apart in the log: the view could not be created, or it was created but
    // carries no such script. Both give null.
    if (!a_view) {
        engine::Log::Warning(std::string("HNavigation.") + a_szCall + ": no template; nothing is shown");
        return nullptr;
    }
    // The push calls run this after PushView, so a null from here can mean that a view without its
    // script is already on screen.
    Script* script = a_view->GetComponent<Script>();
    if (!script)
        engine::Log::Warning(std::string("HNavigation.") + a_szCall + ": the template has no script");
    return script;
}

}  // namespace

ViewWeb* HNavigation::PushWebView(const std::string& a_strLoadUrl, const std::string& a_strLoadHtml,
                                  const std::string& a_strTitle, bool a_bAllowWebPageBack, bool a_bShowAd) {
    HParams bag;
    bag.SetString("LoadUrl", a_strLoadUrl)
        .SetString("LoadHtml", a_strLoadHtml)
        .SetString("Title", a_strTitle)
        .SetBool("WebPageBack", a_bAllowWebPageBack)
        .SetBool("ShowAd", a_bShowAd);
    HView* view = InstantiateView(_ViewWeb, "");
    // A missing view skips the push but not the return below, where ScriptOf logs it under this
    // call's name.
    if (view) PushView(view, std::move(bag));
    return ScriptOf<ViewWeb>(view, "PushWebView");
}

ViewPushMessage* HNavigation::PushMessageView(const std::string& a_strMessage,
                                              const std::string& a_strLoadUrl, const std::string& a_strTitle,
                                              bool a_bAllowWebPageBack) {
    HParams bag;
    bag.SetString("Title", a_strTitle)
        .SetString("Message", a_strMessage)
        .SetString("LoadUrl", a_strLoadUrl)
        .SetBool("WebPageBack", a_bAllowWebPageBack);
    HView* view = InstantiateView(_ViewPushMessage, "");
    if (view) PushView(view, std::move(bag));
    return ScriptOf<ViewPushMessage>(view, "PushMessageView");
}

// Either hands the picture to the system's viewer or pushes the image screen. A null result does
// not have to be a failure: the system viewer road returns null as well.
ViewImage* HNavigation::PushImageView(const std::string& a_strImageUrl, Texture a_texture,
                                      bool a_bUseNativeContentsOpener) {
    const bool localFile = IsLocalFilePath(a_strImageUrl);
    // With neither a local file nor a texture there is nothing to hand to the system, so a web
    // address alone goes to the image screen even when the flag is set.
    if (a_bUseNativeContentsOpener && (localFile || a_texture)) {
        // A local file wins over a texture given along with it, as it can be opened directly
        // without being saved first.
        if (localFile) {
            // The path is copied into the task, because the caller's string may be gone by the
            // time it runs.
            RunOnMainThread([path = a_strImageUrl] { engine::OpenFile(path); });
        } else {
            // The task shares ownership of the texture until the saving coroutine has taken its
            // own share. The picture has to be saved first, since the viewer opens files.
            RunOnMainThread([texture = std::move(a_texture)] { engine::Spawn(OpenTextureAsync(texture)); });
        }
        return nullptr;
    }
    HParams bag;
    bag.SetString("ImageUrl", a_strImageUrl).Set("Texture", std::move(a_texture));
    HView* view = InstantiateView(_ViewImage, "");
    if (view) PushView(view, std::move(bag));
    return ScriptOf<ViewImage>(view, "PushImageView");
}

ViewImageCrop* HNavigation::PushImageCropView(ViewImageCrop::Callback a_cb, Texture a_texture,
                                              float a_fMaskRatioX, float a_fMaskRatioY,
                                              float a_fMaxResizeWidth, float a_fMaxResizeHeight) {
    HParams bag;
    // Callback, texture, ratios and size limits go into the bag unchecked; nothing is refused here
    // as it is in the picker calls.
    bag.Set("Callback", std::move(a_cb))
        .Set("Texture", std::move(a_texture))
        .SetFloat("MaskRatioX", a_fMaskRatioX)
        .SetFloat("MaskRatioY", a_fMaskRatioY)
        .SetFloat("MaxResizeWidth", a_fMaxResizeWidth)
        .SetFloat("MaxResizeHeight", a_fMaxResizeHeight);
    HView* view = InstantiateView(_ViewImageCrop, "");
    if (view) PushView(view, std::move(bag));
    return ScriptOf<ViewImageCrop>(view, "PushImageCropView");
}

// Creates the screen without pushing it or giving it a bag, so showing it is left to the caller.
ViewWeb* HNavigation::CreateWebView() {
    return ScriptOf<ViewWeb>(InstantiateView(_ViewWeb, ""), "CreateWebView");
}

// As with CreateWebView, the view is not pushed; unlike PushImageView, the system's viewer is not
// considered.
ViewImage* HNavigation::CreateImageView() {
    return ScriptOf<ViewImage>(InstantiateView(_ViewImage, ""), "CreateImageView");
}

}  // namespace vesko
