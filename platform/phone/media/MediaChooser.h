#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/phone/media/MediaFiles.h"

namespace vesko::engine {
class Button;
class Image;
class Object;
}  // namespace vesko::engine

namespace vesko::phone {

// The gallery's chooser on a desktop: a card over the dimmed application that lists files (name and date)
// in a scroll view; a tap selects one, "OK" hands its path over and "Cancel" hands none. It lives on a canvas
// of its own, kept across scene loads, above every popup and the toast and below the reminders' overlay.
// Main thread.
class MediaChooser {
public:
    static constexpr int32_t kSortingOrder = 1'050'000'000;
    static constexpr float kRowHeight = 150;
    using Answer = std::function<void(std::optional<std::string>)>;

    MediaChooser() = default;
    ~MediaChooser();
    MediaChooser(const MediaChooser&) = delete;
    MediaChooser& operator=(const MediaChooser&) = delete;

    // Shows the files (a_strEmpty when there are none); the answer comes once, after the chooser has closed.
    // False when no engine runs.
    bool Show(const std::string& a_strTitle, std::vector<MediaFile> a_files, const std::string& a_strEmpty,
              Answer a_answer);
    bool shown() const { return m_root.Get() != nullptr; }

    // What the buttons do.
    void Select(size_t a_nIndex);
    void Ok();
    void Cancel();

    // What tests read: the files listed, the row selected, and the objects ("Row0", "BtnOk", "BtnCancel").
    const std::vector<MediaFile>& files() const { return m_files; }
    std::optional<size_t> selected() const { return m_selected; }
    engine::Object* root() const { return m_root.Get(); }

private:
    void Close(std::optional<std::string> a_strPath);

    engine::Ref<engine::Object> m_root;
    engine::Ref<engine::Button> m_btnOk;
    std::vector<engine::Ref<engine::Image>> m_rows;
    std::vector<MediaFile> m_files;
    std::optional<size_t> m_selected;
    Answer m_answer;
};

}  // namespace vesko::phone
