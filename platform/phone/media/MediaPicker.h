#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phone/media/MediaChooser.h"

namespace vesko::engine {
class Engine;
}

namespace vesko::phone {

// The phone's gallery and camera pickers, one per engine. Each call answers the permission state at once
// (from Permissions; it asks for nothing itself); when refused nothing opens and the answer never comes.
// Otherwise the answer comes once, later, on the main thread: the local path of one file, or none.
// On a desktop the gallery is the chooser over the user's pictures folder ("image/...") or videos folder
// ("video/...") listing the files of that MIME type, newest first; the camera answers none (logged), as a
// desktop has none. Tests may script the gallery's next answers instead of the chooser.
class MediaPicker {
public:
    enum class Permission { Granted, Refused };
    using Answer = std::function<void(std::optional<std::string>)>;
    static constexpr const char* kGalleryPermission = "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr const char* kCameraPermission = "android.permission.CAMERA";

    explicit MediaPicker(engine::Engine& a_engine) : m_engine(a_engine) {}
    static MediaPicker& Of(engine::Engine& a_engine);

    // One file of the MIME type ("image/*", "video/*", "image/png"); an empty title shows the folder's name.
    // A type the gallery cannot list, or a gallery already open, answers none.
    Permission PickFromGallery(std::string_view a_strTitle, std::string_view a_strMimeType, Answer a_answer);
    // a_nMaxSize: the largest side in pixels of the photo handed back (0: no limit).
    Permission TakePicture(int a_nMaxSize, Answer a_answer);
    Permission RecordVideo(Answer a_answer);

    // The next gallery picks answer these, in order, without the chooser.
    void ScriptGalleryAnswer(std::optional<std::string> a_strPath) {
        m_scripted.push_back(std::move(a_strPath));
    }
    MediaChooser& chooser() { return m_chooser; }
    // Every picker opened, in order: "gallery image/*", "camera photo 1920", "camera video".
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    void AnswerLater(Answer a_answer, std::optional<std::string> a_strPath);
    Permission OpenCamera(std::string a_strWhat, Answer a_answer);

    engine::Engine& m_engine;
    MediaChooser m_chooser;
    std::deque<std::optional<std::string>> m_scripted;
    std::vector<std::string> m_opened;
};

}  // namespace vesko::phone
