#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

namespace engine {
class Object;
class ScrollRect;
class Texture2D;
}  // namespace engine

namespace review {

// The photos of a review being written: each entry a picture and its thumbnail, kept in `m_ltPhotoFiles`
// under "1", "2", ... (`m_nFileIdCur`, never reused) with `url` or `FilePath` and `thumb` or
// `FilePath_Thumb`, and shown as an item under the list object (whose first child is the item template)
// with the thumbnail as its picture. Lives on the list object, so a photo still being prepared when the
// screen goes is dropped.
class ReviewPhotoList : public engine::Component {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;

    static constexpr int kLimit = 5;
    static constexpr float kThumbSize = 512;
    static constexpr float kJpegQuality = 90;

    // The screen (which runs the list's frame tasks), the add button (moved to the end after every add), the
    // screen's scroll view and what runs after a change of the list.
    void Setup(engine::Component* a_screen, engine::Object* a_addButton, engine::ScrollRect* a_scroll,
               std::function<void()> a_onChanged);

    // One entry: the web addresses it has, else its local files.
    struct File {
        std::string url;
        std::string filePath;
        std::string thumb;
        std::string filePathThumb;
    };

    int Count() const { return m_ltPhotoFiles.Count(); }
    // The entries in the order added.
    std::vector<File> Files() const;

    // Adds an entry (each value goes to `url`/`thumb` when it is a web address, else to the local member)
    // and its item, which shows the picture, or else the thumbnail through the image cache.
    void AddItem(const std::string& a_strPhoto, const std::string& a_strThumb, Texture a_picture = nullptr);
    void RemoveItem(const std::string& a_strKey);

    // The add button: the limit, then the gallery, then PrepareAsync.
    void OnBtnAdd();
    // A JPEG copy and a thumbnail of the picked file in the image cache, then AddItem with both.
    engine::Task<void> PrepareAsync(std::string a_strPickedPath);

    // The square thumbnail the list makes of a picture: fitted into kThumbSize, then its centred square.
    static Texture Thumbnail(const Texture& a_picture);

    HKeyValueData m_ltPhotoFiles;
    int m_nFileIdCur = 1;
    // Each item object by entry key.
    std::vector<std::pair<std::string, engine::Ref<engine::Object>>> m_items;

private:
    engine::FrameTask ScrollToNextFrame(engine::Ref<engine::Object> a_item);
    engine::Object* ItemTemplate();

    engine::Ref<engine::Component> m_screen;
    engine::Ref<engine::Object> m_addButton;
    engine::Ref<engine::ScrollRect> m_scroll;
    std::function<void()> m_onChanged;
};

}  // namespace review
}  // namespace vesko
