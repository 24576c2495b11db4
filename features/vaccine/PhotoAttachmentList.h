#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko {

class HDicObject;
namespace engine {
class Component;
class Object;
class Texture2D;
}  // namespace engine

// The photos attached to a diary entry: at most five, each an item of the screen's list (a copy of the
// list's first attached object, with a child "Image" and a child button "BtnDelete"), kept in the order they
// were added under the keys "1", "2", ... (never reused while the screen lives). A child holds "url" for a
// photo already on the server and "FilePath" for the local JPEG copy of a newly picked one; a save uploads
// the local ones one after another. Held by value in the screen that binds it; every callback checks that
// the screen still exists before touching the list.
class PhotoAttachmentList {
public:
    static constexpr int kMaxPhotos = 5;
    static constexpr int kPickMaxSize = 1920;
    static constexpr float kJpegQuality = 90;
    // The longest side of the picture a newly picked photo's item shows; the copy and the full-size view
    // keep the picked size.
    static constexpr int kShownMaxSide = 512;
    static constexpr const char* kUploadDir = "ATTACHED";
    // Stored parts this short are no address (an upload that gave none leaves "").
    static constexpr size_t kMinStoredLength = 5;

    // The photo field of a save: one address per photo in list order, "" where an upload gave none.
    struct Addresses {
        std::vector<std::string> entries;
        int failed = 0;
        std::string Joined() const;
    };

    // A review photo with its thumbnail, as the review's photo list sends them.
    struct PhotoPair {
        std::string url;
        std::string thumb;
    };
    PhotoAttachmentList() = default;
    PhotoAttachmentList(const PhotoAttachmentList&) = delete;
    PhotoAttachmentList& operator=(const PhotoAttachmentList&) = delete;
    ~PhotoAttachmentList();

    // The list mark (its first attached object is the item template) and the scroll view; after a newly
    // picked photo is shown the view scrolls to it, offset by the list's height times a_fScrollFactor.
    void Bind(HDicObject& a_owner, HDicMark* a_fileList, HScrollRect* a_scroll, float a_fScrollFactor = 1);
    // Runs after a photo was added or removed.
    std::function<void()> OnChanged;

    // Thumbnail mode (the review editor): each newly picked photo also gets its square thumbnail, fitted into
    // the length and saved as JPEG under "thumb_" + the photo's own name after "photo_"; an entry keeps it as
    // "thumb" (address) or "FilePath_Thumb" (local file), its item shows the thumbnail, and a tap opens the
    // photo's path or address.
    void EnableThumbnails(float a_fMaxLength = kThumbSize);
    bool HasThumbnails() const { return m_fThumbSize > 0; }
    static constexpr float kThumbSize = 512;

    int Count() const { return m_ltPhotoFiles.Count(); }
    int NextId() const { return m_nFileIdCur; }
    // The keys in list order.
    std::vector<std::string> Keys() const;
    // "url" or "FilePath" of the key's child, "" for none.
    std::string Url(std::string_view a_strKey) const;
    std::string FilePath(std::string_view a_strKey) const;
    // "thumb" or "FilePath_Thumb" of the key's child, "" for none.
    std::string ThumbUrl(std::string_view a_strKey) const;
    std::string ThumbFilePath(std::string_view a_strKey) const;
    engine::Object* Item(std::string_view a_strKey) const;
    // The picture the key's item shows (a newly picked photo's reduced to kShownMaxSide), none until it has
    // one.
    engine::SpriteHandle Picture(std::string_view a_strKey) const;
    bool IsPreparing() const { return m_nPreparing > 0; }

    // The add button: five held (or being prepared) -> "ATT_FILE_LIMIT"; else the gallery.
    void OnBtnAddFile();
    // A picked file: loaded without the picture cache and copied as JPEG (quality kJpegQuality, picked size)
    // into the image cache under "photo_" + PhotoFileName's time, both on workers; then added and scrolled
    // to. A file that does not decode shows "NOT_SUPPORT_IMAGE"; nothing is
    // added once the screen is gone.
    void AddPicked(std::string a_strPath);
    // The photo field of a saved record: every part longer than kMinStoredLength, no scrolling.
    void AddStored(std::string_view a_strJoined);
    // One item; without a picture it is loaded from the path (the thumbnail's, when given) through the
    // picture cache. A thumbnail value goes to "thumb" or "FilePath_Thumb" by the same address test.
    void OnAddFileItem(engine::SpriteHandle a_sprPhoto, std::string a_strFilePath, bool a_bScrollTo,
                       std::string a_strThumb = "");
    void Remove(std::string_view a_strKey);
    // The full-size view of the key's picture.
    void Open(std::string_view a_strKey) const;

    // Uploads the local photos of the list as it is now, one after another, to kUploadDir; the first "url"
    // of each reply is its address. None when the screen is gone meanwhile.
    engine::Task<std::optional<Addresses>> UploadAsync();
    // Thumbnail mode: each entry's photo address, then its thumbnail's, uploading what is local in the order
    // photo 1, thumbnail 1, photo 2, ...; "" for an upload that gave none. None when the screen is gone.
    engine::Task<std::optional<std::vector<PhotoPair>>> UploadWithThumbsAsync();
    // The thumbnail of a picture: fitted into the length, then its centred square.
    static std::shared_ptr<engine::Texture2D> Thumbnail(const std::shared_ptr<engine::Texture2D>& a_picture,
                                                        float a_fMaxLength = kThumbSize);

    static std::string PhotoFileName(const DateTime& a_when);
    // PhotoFileName, with "_1", "_2", ... before ".jpg" while a photo of that name is in the image cache.
    static std::string FreePhotoFileName(const DateTime& a_when);
    // Every part between separators, empty ones included ("" gives one empty part).
    static std::vector<std::string> SplitParts(std::string_view a_str, char a_cSep);

private:
    struct Entry {
        engine::Ref<engine::Object> item;
        engine::SpriteHandle picture;
        // A newly picked photo at its picked size, for the full-size view.
        std::shared_ptr<engine::Texture2D> full;
    };
    // A thumbnail as the item shows it, and the path of its JPEG file ("" when it could not be written).
    struct Thumb {
        engine::SpriteHandle sprite;
        std::string path;
    };
    engine::Task<void> PrepareAsync(std::string a_strPath, engine::Ref<engine::Component> a_owner);
    // Encodes at kJpegQuality and writes through a temporary file that replaces the target; worker side.
    static bool WriteJpeg(const engine::Texture2D& a_picture, const std::filesystem::path& a_path);
    // The thumbnail of the picture, its file in the image cache under the name and its sprite, all made on a
    // worker, where the picture is let go.
    static engine::Task<Thumb> ThumbnailAsync(std::shared_ptr<engine::Texture2D> a_picture,
                                              float a_fMaxLength, std::string a_strFileName);
    static engine::Task<engine::SpriteHandle> ShownPictureAsync(std::shared_ptr<engine::Texture2D> a_full);
    static engine::Task<std::string> WriteCopyAsync(std::shared_ptr<engine::Texture2D> a_picture,
                                                    std::string a_strFileName);
    static void ReleaseLater(std::vector<std::shared_ptr<engine::Texture2D>> a_pictures);
    void ShowPicture(const std::string& a_strKey, engine::SpriteHandle a_sprite, bool a_bScrollTo);
    void ScrollToLater(const std::string& a_strKey);

    engine::Ref<HDicObject> m_owner;
    engine::Ref<HDicMark> m_fileList;
    engine::Ref<HScrollRect> m_scroll;
    float m_fScrollFactor = 1;
    HKeyValueData m_ltPhotoFiles;
    std::map<std::string, Entry, std::less<>> m_entries;
    int m_nFileIdCur = 1;
    int m_nPreparing = 0;
    float m_fThumbSize = 0;
};

}  // namespace vesko
