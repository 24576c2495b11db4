/*
 * Decides who answers a gallery or camera request. The permission is checked before anything is
 * recorded, so opened() holds granted calls only. A gallery pick then goes to a scripted answer,
 * to an empty answer or to the chooser, in that order; a camera request gets an empty answer.
 * Answers given here pass through AnswerLater, so the caller has its return value before its
 * callback runs.
 */
#include "platform/phone/media/MediaPicker.h"

#include <utility>

#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/phone/media/MediaFiles.h"
#include "platform/phone/permissions/Permissions.h"

namespace vesko::phone {

using engine::Log;

MediaPicker& MediaPicker::Of(engine::Engine& a_engine) { return a_engine.Extension<MediaPicker>(); }

void MediaPicker::AnswerLater(Answer a_answer, std::optional<std::string> a_strPath) {
    // Calling an empty std::function would throw, so a caller without a callback is left out here.
    if (!a_answer) return;
    // Only what the answer needs: the picker may be gone by then.
    m_engine.Post(
        [answer = std::move(a_answer), path = std::move(a_strPath)]() mutable { answer(std::move(path)); });
}

MediaPicker::Permission MediaPicker::PickFromGallery(std::string_view a_strTitle,
                                                     std::string_view a_strMimeType, Answer a_answer) {
    if (!Permissions::Of(m_engine).IsGranted(kGalleryPermission)) return Permission::Refused;
    const std::string type(a_strMimeType);
    // Recorded ahead of the checks below, so a pick of an unknown type or during an open gallery
    // is listed too.
    m_opened.push_back("gallery " + type);
    // A scripted answer skips the type check, the chooser and the folder.
    if (!m_scripted.empty()) {
        AnswerLater(std::move(a_answer), std::move(m_scripted.front()));
        m_scripted.pop_front();
        return Permission::Granted;
    }
    if (!MediaFiles::IsKnownType(type)) {
        Log::Error("gallery: cannot list files of the type '" + type + "'");
        AnswerLater(std::move(a_answer), std::nullopt);
        return Permission::Granted;
    }
    // Show would close the open gallery and answer its first caller with none; turning the new
    // pick away keeps the first one alive.
    if (m_chooser.shown()) {
        Log::Warning("gallery: a pick while the gallery is open answers none");
        AnswerLater(std::move(a_answer), std::nullopt);
        return Permission::Granted;
    }
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    const bool video = type.rfind("video/", 0) == 0;
    const std::filesystem::path folder = video ? engine::VideosFolder() : engine::PicturesFolder();
    std::string title(a_strTitle);
    if (title.empty()) title = folder.filename().string();
    const std::string empty = std::string(video ? "No videos in " : "No pictures in ") + folder.string();
    if (!m_chooser.Show(title, MediaFiles::List(folder, type), empty, std::move(a_answer)))
        Log::Error("gallery: no engine to show the gallery on");
    return Permission::Granted;
}

MediaPicker::Permission MediaPicker::OpenCamera(std::string a_strWhat, Answer a_answer) {
    if (!Permissions::Of(m_engine).IsGranted(kCameraPermission)) return Permission::Refused;
    m_opened.push_back("camera " + a_strWhat);
    Log::Info("camera: this desktop has no camera; the " + a_strWhat + " answers none");
    AnswerLater(std::move(a_answer), std::nullopt);
    return Permission::Granted;
}

MediaPicker::Permission MediaPicker::TakePicture(int a_nMaxSize, Answer a_answer) {
    // The size goes into the record and the log only: 1920 is recorded as "camera photo 1920".
    return OpenCamera("photo " + std::to_string(a_nMaxSize), std::move(a_answer));
}

MediaPicker::Permission MediaPicker::RecordVideo(Answer a_answer) {
    return OpenCamera("video", std::move(a_answer));
}

}  // namespace vesko::phone
