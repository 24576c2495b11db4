/*
 * Keeps the photos attached to a diary entry, shows them as items in a list and uploads them on
 * save. Each photo has a key from a running number, under which m_ltPhotoFiles holds its addresses
 * or file paths and m_entries its item and pictures. A picked photo passes through AddPicked and
 * PrepareAsync, which decode, copy and shrink it on workers; stored addresses come in through
 * AddStored, and both roads meet in OnAddFileItem. Bind has to come first, because its owner
 * reference guards the callbacks and awaited steps. Full-size pictures are handed to ReleaseLater,
 * so that the main thread does not free them.
 */
#include "features/vaccine/PhotoAttachmentList.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/server/ApiManager.h"
#include "features/vaccine/DiaryEditor.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Url.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

namespace {

// A photo has either the address leaf or the file leaf, and the thumbnail likewise; OnAddFileItem
// picks the leaf by whether the value is a web address.
constexpr const char* kUrl = "url";
constexpr const char* kFilePath = "FilePath";
constexpr const char* kThumb = "thumb";
constexpr const char* kFilePathThumb = "FilePath_Thumb";

}  // namespace

// Empty pieces are kept, and an empty text gives one empty piece; AddStored filters them by
// length.
std::vector<std::string> PhotoAttachmentList::SplitParts(std::string_view a_str, char a_cSep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = a_str.find(a_cSep, start);
        parts.emplace_back(a_str.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// An entry whose upload failed is empty but keeps its place, so a failed second of three gives
// "a,,c".
std::string PhotoAttachmentList::Addresses::Joined() const {
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) joined += ",";
        joined += entries[i];
    }
    return joined;
}

// Other code relies on the shape: FreePhotoFileName cuts the four characters of ".jpg", and
// PrepareAsync replaces the "photo_" prefix for the thumbnail. At 9:07:02 the name ends in
// "_090702.jpg".
std::string PhotoAttachmentList::PhotoFileName(const DateTime& a_when) {
    return fmt::format("photo_{:04}{:02}{:02}_{:02}{:02}{:02}.jpg", a_when.Year(), a_when.Month(),
                       a_when.Day(), a_when.Hour(), a_when.Minute(), a_when.Second());
}

std::string PhotoAttachmentList::FreePhotoFileName(const DateTime& a_when) {
    // Two photos picked within one second would otherwise share one file. The copies are written on workers,
    // so a name handed out is taken before its file exists (the main thread alone asks).
    static std::set<std::string> s_handedOut;
    const std::string name = PhotoFileName(a_when);
    const std::string stem = name.substr(0, name.size() - 4);
    std::string free = name;
    // Tries the plain name first, then the stem with "_1", "_2" and so on.
    for (int n = 1; n < 100; ++n) {
        const std::string path = HResLoader::GetHomeCachePath(free);
        std::error_code ec;
        // An empty path leaves nothing to compare with, so the name is taken. The error code keeps
        // exists from throwing; a failed check counts as no file there.
        if (path.empty() || (!s_handedOut.contains(free) && !std::filesystem::exists(path, ec))) break;
        free = stem + "_" + std::to_string(n) + ".jpg";
    }
    s_handedOut.insert(free);
    return free;
}

// To be set before the first photo is added: OnAddFileItem decides for each photo, at the moment
// it is added, whether thumbnail leaves are stored.
void PhotoAttachmentList::EnableThumbnails(float a_fMaxLength) { m_fThumbSize = a_fMaxLength; }

std::shared_ptr<engine::Texture2D> PhotoAttachmentList::Thumbnail(
    const std::shared_ptr<engine::Texture2D>& a_picture, float a_fMaxLength) {
    return HUtil::CreateThumbnailTexture(a_picture, a_fMaxLength);
}

// Goes down by FindChild, so a missing photo and a missing leaf both read as "".
// UploadWithThumbsAsync takes that as the sign to use the local thumbnail file.
std::string PhotoAttachmentList::ThumbUrl(std::string_view a_strKey) const {
    const HKeyValueDataNode* child = m_ltPhotoFiles.FindChild(a_strKey);
    const HKeyValueDataNode* leaf = child ? child->FindChild(kThumb) : nullptr;
    return leaf ? leaf->Value() : "";
}

std::string PhotoAttachmentList::ThumbFilePath(std::string_view a_strKey) const {
    const HKeyValueDataNode* child = m_ltPhotoFiles.FindChild(a_strKey);
    const HKeyValueDataNode* leaf = child ? child->FindChild(kFilePathThumb) : nullptr;
    return leaf ? leaf->Value() : "";
}

// Keeps references rather than plain pointers, so each use asks again whether the object still
// exists. The list's first object is the template: it is hidden here and cloned for each item.
// Without it photos are still recorded and uploaded, only not shown.
void PhotoAttachmentList::Bind(HDicObject& a_owner, HDicMark* a_fileList, HScrollRect* a_scroll,
                               float a_fScrollFactor) {
    m_owner.Reset(&a_owner);
    m_fileList.Reset(a_fileList);
    m_scroll.Reset(a_scroll);
    m_fScrollFactor = a_fScrollFactor;
    if (!a_fileList || a_fileList->Objs.empty() || !a_fileList->Objs[0])
        engine::Log::Warning("PhotoAttachmentList: the list has no item template");
    else
        a_fileList->Objs[0]->SetActive(false);
}

// The order of the rows in m_ltPhotoFiles, which both uploads follow and so the joined addresses
// too.
std::vector<std::string> PhotoAttachmentList::Keys() const {
    std::vector<std::string> keys;
    const HKeyValueDataNode::Ptr root = m_ltPhotoFiles.ToKeyValueDataNode();
    for (int i = 0; i < root->Count(); ++i) keys.push_back((*root)[i]->Key());
    return keys;
}

// Empty for a photo that is still a local file; Open and the uploads then fall back on FilePath.
std::string PhotoAttachmentList::Url(std::string_view a_strKey) const {
    const HKeyValueDataNode* child = m_ltPhotoFiles.FindChild(a_strKey);
    const HKeyValueDataNode* leaf = child ? child->FindChild(kUrl) : nullptr;
    return leaf ? leaf->Value() : "";
}

std::string PhotoAttachmentList::FilePath(std::string_view a_strKey) const {
    const HKeyValueDataNode* child = m_ltPhotoFiles.FindChild(a_strKey);
    const HKeyValueDataNode* leaf = child ? child->FindChild(kFilePath) : nullptr;
    return leaf ? leaf->Value() : "";
}

// Null for an unknown key, for a photo recorded without an item and once the item object is gone.
engine::Object* PhotoAttachmentList::Item(std::string_view a_strKey) const {
    const auto it = m_entries.find(a_strKey);
    return it == m_entries.end() ? nullptr : it->second.item.Get();
}

// Null until ShowPicture has run for the photo, which for a stored one is after its loading.
engine::SpriteHandle PhotoAttachmentList::Picture(std::string_view a_strKey) const {
    const auto it = m_entries.find(a_strKey);
    return it == m_entries.end() ? nullptr : it->second.picture;
}

void PhotoAttachmentList::OnBtnAddFile() {
    // Photos still being prepared count, so quick taps cannot reach a sixth.
    if (Count() + m_nPreparing > kMaxPhotos - 1) {
        DiaryEditor::RefuseOK("ATT_FILE_LIMIT");
        return;
    }
    AppManager* app = AppManager::current();
    HDicObject* owner = m_owner.Get();
    if (!app || !owner) return;
    // The callback may come long after the tap. It checks the owner before touching this list,
    // which therefore has to live as long as the owner does.
    const engine::Ref<HDicObject> self(owner);
    app->PickPhotoFromAlbum(
        [self, this](std::optional<std::string> a_strPath) {
            if (self.Get() && a_strPath) AddPicked(std::move(*a_strPath));
        },
        kPickMaxSize);
}

void PhotoAttachmentList::AddPicked(std::string a_strPath) {
    HDicObject* owner = m_owner.Get();
    if (!owner || a_strPath.empty()) return;
    // Nobody waits for this task; it reports its own failures and takes the owner along to notice
    // when the screen has gone.
    engine::Spawn(PrepareAsync(std::move(a_strPath), engine::Ref<engine::Component>(owner)));
}

engine::Task<void> PhotoAttachmentList::PrepareAsync(std::string a_strPath,
                                                     engine::Ref<engine::Component> a_owner) {
    // Raised before the first await, so the photo counts against the limit at once. Every exit
    // with a living owner must lower it again; an exit with the owner gone must leave it alone,
    // since this list may no longer exist.
    ++m_nPreparing;
    // Read and decoded on a worker, without the picture cache.
    auto loading = HResLoader::LoadTextureFromStorageAsync(a_strPath);
    std::shared_ptr<engine::Texture2D> texture = co_await std::move(loading);
    // A camera photo's pixels are tens of megabytes: wherever this road stops, a worker lets them go.
    if (!a_owner.Get()) {
        ReleaseLater({std::move(texture)});
        co_return;
    }
    if (!texture) {
        --m_nPreparing;
        engine::Log::Warning("PhotoAttachmentList: the picked file does not decode");
        if (Navigation* nav = Navigation::current()) nav->ShowToast(Language::GetString("NOT_SUPPORT_IMAGE"));
        co_return;
    }
    // The name is chosen only after the picture has decoded, so a file that cannot be read uses up
    // none.
    const std::string name = FreePhotoFileName(HTime::Now());
    // The writer gets a share of the picture, not the only one: the thumbnail or the viewer needs
    // it afterwards.
    auto saving = WriteCopyAsync(texture, name);
    const std::string copy = co_await std::move(saving);
    // The copy stays in the cache when the screen went meanwhile.
    if (!a_owner.Get()) {
        ReleaseLater({std::move(texture)});
        co_return;
    }
    // WriteCopyAsync answers an empty path both when there is no cache path and when the writing
    // failed.
    if (copy.empty()) {
        --m_nPreparing;
        ReleaseLater({std::move(texture)});
        engine::Log::Error("PhotoAttachmentList: the photo could not be copied");
        DiaryEditor::WriteFailed();
        co_return;
    }
    if (HasThumbnails()) {
        // Made from the picture once its copy is written (it resizes the picture in place); the picture goes
        // there whole, held by nothing else, and is let go there.
        auto making = ThumbnailAsync(std::move(texture), m_fThumbSize,
                                     "thumb_" + name.substr(std::string_view("photo_").size()));
        Thumb thumb = co_await std::move(making);
        if (!a_owner.Get()) co_return;
        // No await lies between this and OnAddFileItem, so the photo passes from the preparing
        // count to the list without a gap in which another tap could slip through.
        --m_nPreparing;
        OnAddFileItem(std::move(thumb.sprite), copy, true, thumb.path);
        co_return;
    }
    auto reducing = ShownPictureAsync(texture);
    engine::SpriteHandle shown = co_await std::move(reducing);
    if (!a_owner.Get()) {
        ReleaseLater({std::move(texture)});
        co_return;
    }
    --m_nPreparing;
    // Read before the call, because OnAddFileItem takes this number as the key and moves the
    // counter on.
    const std::string key = std::to_string(m_nFileIdCur);
    OnAddFileItem(std::move(shown), copy, true);
    // Looked up again because OnAddFileItem runs OnChanged, whose handler might have removed the
    // photo. If the entry is there the texture is moved into it and the variable is null;
    // otherwise it still holds the picture, which is then released below.
    if (auto it = m_entries.find(key); it != m_entries.end()) it->second.full = std::move(texture);
    // Without an item the picture is of no use.
    if (texture) ReleaseLater({std::move(texture)});
}

// Writes under a ".part" name and renames at the end, so a write that fails halfway does not leave
// a broken file under the final name. Runs on workers and touches no member of the list.
bool PhotoAttachmentList::WriteJpeg(const engine::Texture2D& a_picture, const std::filesystem::path& a_path) {
    const std::vector<uint8_t> jpeg = a_picture.EncodeToJpg(kJpegQuality);
    if (jpeg.empty()) return false;
    std::error_code error;
    // A failure here is not checked on its own: the file then cannot be opened, which the stream
    // check reports.
    std::filesystem::create_directories(a_path.parent_path(), error);
    std::filesystem::path part = a_path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        if (!out) return false;
    }
    std::filesystem::rename(part, a_path, error);
    return !error;
}

engine::Task<std::string> PhotoAttachmentList::WriteCopyAsync(std::shared_ptr<engine::Texture2D> a_picture,
                                                              std::string a_strFileName) {
    struct Work {
        std::shared_ptr<engine::Texture2D> picture;
        std::filesystem::path path;
        bool ok = false;
    };
    // Shared by the worker's job and this coroutine: the input goes in and the result comes back
    // through it, and it lives until both have let go.
    auto work = std::make_shared<Work>();
    work->picture = std::move(a_picture);
    const std::string path = HResLoader::GetHomeCachePath(a_strFileName, 0);
    if (path.empty()) co_return "";
    work->path = path;
    // The image cache's file as HResLoader::SaveTextureToHomeCacheAsync names it, encoded and written on a
    // worker: that service first copies the pixels on the main thread, tens of milliseconds for a camera
    // photo.
    auto run = HProcManager::RunAsync([work] { work->ok = WriteJpeg(*work->picture, work->path); });
    co_await std::move(run);
    // The path is answered only when the file was really written, so callers need to test nothing
    // but emptiness.
    co_return work->ok ? path : std::string();
}

engine::Task<PhotoAttachmentList::Thumb> PhotoAttachmentList::ThumbnailAsync(
    std::shared_ptr<engine::Texture2D> a_picture, float a_fMaxLength, std::string a_strFileName) {
    struct Work {
        std::shared_ptr<engine::Texture2D> picture;
        std::filesystem::path path;
        Thumb thumb;
    };
    auto work = std::make_shared<Work>();
    work->picture = std::move(a_picture);
    work->path = HResLoader::GetHomeCachePath(a_strFileName, 0);
    // All of it on a worker, written as the image cache's saving service would: the main thread neither
    // copies nor frees a picture here, nor waits for a thread of its own.
    auto run = HProcManager::RunAsync([work, a_fMaxLength] {
        std::shared_ptr<engine::Texture2D> thumb = Thumbnail(work->picture, a_fMaxLength);
        // Dropped right here on the worker, as soon as the thumbnail exists, to keep two large
        // pictures from staying in memory together longer than needed.
        work->picture = nullptr;
        // No thumbnail leaves both sprite and path empty; the photo is still added by
        // PrepareAsync.
        if (!thumb) return;
        // A failed write leaves only the path empty. The sprite is made all the same, so the item
        // has a picture while UploadWithThumbsAsync finds no thumbnail to send.
        if (!work->path.empty() && WriteJpeg(*thumb, work->path)) work->thumb.path = work->path.string();
        work->thumb.sprite = engine::CreateSprite(*thumb);
    });
    co_await std::move(run);
    // A worker that failed leaves the picture for whoever goes last; that is never the main thread's frame.
    if (work->picture) ReleaseLater({std::move(work->picture)});
    co_return std::move(work->thumb);
}

engine::Task<engine::SpriteHandle> PhotoAttachmentList::ShownPictureAsync(
    std::shared_ptr<engine::Texture2D> a_full) {
    struct Work {
        std::shared_ptr<engine::Texture2D> full;
        engine::SpriteHandle shown;
    };
    auto work = std::make_shared<Work>();
    work->full = std::move(a_full);
    // A camera photo drawn at full size costs the frame that draws it tens of milliseconds; the item shows a
    // copy fitted into kShownMaxSide, made on a worker.
    auto run = HProcManager::RunAsync([work] {
        const engine::Texture2D& full = *work->full;
        // Measured on the longer side and capped at 1, so a small picture is not enlarged. With a
        // limit of 1000, a 4000 x 3000 picture gets 0.25 and becomes 1000 x 750.
        const float scale = std::min(1.f, static_cast<float>(kShownMaxSide) /
                                              static_cast<float>(std::max(full.width(), full.height())));
        if (scale >= 1.f) {
            work->shown = HUtil::Texture2DToSprite(work->full);
            return;
        }
        // Adding 0.5 rounds to the nearest pixel; the lower bound of 1 keeps a very narrow picture
        // from shrinking to a width of 0.
        const int width = std::max(1, static_cast<int>(static_cast<float>(full.width()) * scale + 0.5f));
        const int height = std::max(1, static_cast<int>(static_cast<float>(full.height()) * scale + 0.5f));
        // When the copy fails the sprite stays null, and OnAddFileItem then loads the picture from
        // the written file instead.
        if (std::shared_ptr<engine::Texture2D> reduced = engine::ScaledCopy(full, width, height))
            work->shown = HUtil::Texture2DToSprite(reduced);
    });
    co_await std::move(run);
    co_return work->shown;
}

// Pieces no longer than kMinStoredLength are skipped, among them the empty places that failed
// uploads leave: "a,,c" with long enough addresses gives two photos. No scrolling, as nothing was
// picked just now.
void PhotoAttachmentList::AddStored(std::string_view a_strJoined) {
    for (const std::string& part : SplitParts(a_strJoined, ','))
        if (part.size() > kMinStoredLength) OnAddFileItem(nullptr, part, false);
}

// Records the photo first and builds its item second, so a photo without template or owner still
// counts and is uploaded. The key is taken from a counter that moves on with each photo, so a
// removed photo's key is not handed to the next one.
void PhotoAttachmentList::OnAddFileItem(engine::SpriteHandle a_sprPhoto, std::string a_strFilePath,
                                        bool a_bScrollTo, std::string a_strThumb) {
    const std::string key = std::to_string(m_nFileIdCur);
    ++m_nFileIdCur;
    m_ltPhotoFiles[key][engine::IsWebAddress(a_strFilePath) ? kUrl : kFilePath].SetValue(a_strFilePath);
    if (HasThumbnails())
        m_ltPhotoFiles[key][engine::IsWebAddress(a_strThumb) ? kThumb : kFilePathThumb].SetValue(a_strThumb);
    const std::string shown = HasThumbnails() ? a_strThumb : a_strFilePath;
    Entry& entry = m_entries[key];

    HDicMark* list = m_fileList.Get();
    engine::Object* itemTemplate = list && !list->Objs.empty() ? list->Objs[0].Get() : nullptr;
    HDicObject* owner = m_owner.Get();
    if (itemTemplate && owner) {
        // The copy becomes a child of the list and goes to its end, so the items stand in the
        // order in which they were added.
        engine::Object* item = engine::Object::Instantiate(*itemTemplate, &list->object());
        item->SetName("Photo" + key);
        item->SetAsLastSibling();
        item->SetActive(true);
        entry.item.Reset(item);
        const engine::Ref<HDicObject> self(owner);
        if (engine::Object* del = item->FindChild("BtnDelete"))
            if (auto* button = del->GetComponent<engine::Button>())
                button->onClick().AddListener([self, this, key] {
                    if (self.Get()) Remove(key);
                });
        if (auto* button = item->GetComponent<engine::Button>())
            button->onClick().AddListener([self, this, key] {
                if (self.Get()) Open(key);
            });
        if (a_sprPhoto) {
            ShowPicture(key, std::move(a_sprPhoto), a_bScrollTo);
        } else {
            HResLoader::LoadSprite(
                shown,
                [self, this, key, a_bScrollTo](engine::SpriteHandle a_sprite) {
                    // Loading takes time: by now the screen may have gone or the photo been
                    // removed, and either way the sprite is dropped.
                    if (self.Get() && a_sprite && m_entries.contains(key))
                        ShowPicture(key, std::move(a_sprite), a_bScrollTo);
                },
                true);
        }
    }
    // Runs last, when rows, entry and item are in place, so that a handler sees the finished list.
    // It runs once for each photo, also for the stored ones.
    if (OnChanged) OnChanged();
}

void PhotoAttachmentList::ShowPicture(const std::string& a_strKey, engine::SpriteHandle a_sprite,
                                      bool a_bScrollTo) {
    const auto it = m_entries.find(a_strKey);
    if (it == m_entries.end()) return;
    // Kept in the entry even when there is no item to draw it, because Open falls back on it; the
    // parameter itself is moved away only afterwards.
    it->second.picture = a_sprite;
    if (engine::Object* item = it->second.item.Get())
        if (engine::Object* image = item->FindChild("Image"))
            if (auto* img = image->GetComponent<engine::Image>()) {
                img->SetSprite(std::move(a_sprite));
                // Opaque white leaves the sprite untinted, whatever colour the template's image
                // had.
                img->SetColor(engine::Color{1, 1, 1, 1});
            }
    if (a_bScrollTo) ScrollToLater(a_strKey);
}

void PhotoAttachmentList::ScrollToLater(const std::string& a_strKey) {
    HDicObject* owner = m_owner.Get();
    if (!owner) return;
    const engine::Ref<HDicObject> self(owner);
    // One frame later the list has laid the new item out.
    owner->RunNextFrameOnMainThread(
        [self, this, a_strKey] {
            HScrollRect* scroll = m_scroll.Get();
            HDicMark* list = m_fileList.Get();
            engine::Object* item = Item(a_strKey);
            if (!self.Get() || !scroll || !list || !item) return;
            const engine::RectTransform* rt = engine::RectTransform::Of(list->object());
            // The offset is a share of the list's own height: a factor of 0.5 on a height of 800
            // gives 400. Without a rectangle it is 0.
            scroll->ScrollTo(item, rt ? rt->rect().height * m_fScrollFactor : 0);
        },
        1);
}

// Takes the full pictures out of the entries first; otherwise destroying the map would free them
// on this thread.
PhotoAttachmentList::~PhotoAttachmentList() {
    std::vector<std::shared_ptr<engine::Texture2D>> pictures;
    for (auto& [key, entry] : m_entries)
        if (entry.full) pictures.push_back(std::move(entry.full));
    ReleaseLater(std::move(pictures));
}

void PhotoAttachmentList::ReleaseLater(std::vector<std::shared_ptr<engine::Texture2D>> a_pictures) {
    // Callers may pass a picture that was never there; with nothing left, no worker is started.
    std::erase(a_pictures, nullptr);
    if (a_pictures.empty()) return;
    // Freeing a camera photo's pixels hands tens of megabytes back to the system; a worker does it.
    auto held = std::make_shared<std::vector<std::shared_ptr<engine::Texture2D>>>(std::move(a_pictures));
    HProcManager::RunInThread([held] { held->clear(); });
}

// An unknown key changes nothing and does not report a change. The files written to the cache stay
// there; only the list forgets them.
void PhotoAttachmentList::Remove(std::string_view a_strKey) {
    const auto it = m_entries.find(a_strKey);
    if (it == m_entries.end()) return;
    // Before the erase, which would otherwise drop the picture on this thread.
    if (it->second.full) ReleaseLater({std::move(it->second.full)});
    if (engine::Object* item = it->second.item.Get()) engine::Object::Destroy(item);
    m_entries.erase(it);
    // Both records must lose the key, since the uploads read this one and the screen uses the
    // other.
    m_ltPhotoFiles.RemoveKey(a_strKey);
    if (OnChanged) OnChanged();
}

void PhotoAttachmentList::Open(std::string_view a_strKey) const {
    if (HasThumbnails()) {
        // The item shows the thumbnail; the viewer gets the photo itself.
        const std::string url = Url(a_strKey);
        // The address wins over the local file; a photo has only one of them.
        const std::string target = url.empty() ? FilePath(a_strKey) : url;
        if (Navigation* nav = Navigation::current(); nav && !target.empty())
            nav->PushImageView(target, nullptr, true);
        return;
    }
    const auto it = m_entries.find(a_strKey);
    if (it == m_entries.end()) return;
    // A picked photo opens at full size. A stored one has no full picture here, so the shown
    // sprite's texture is used, and until that has loaded a tap does nothing.
    std::shared_ptr<engine::Texture2D> texture =
        it->second.full ? it->second.full
                        : (it->second.picture ? engine::TextureOf(*it->second.picture) : nullptr);
    if (!texture) return;
    if (Navigation* nav = Navigation::current()) nav->PushImageView("", std::move(texture), true);
}

// Answers nothing only when the owner is missing or goes meanwhile. A failed upload is no such
// case: it is counted and leaves an empty entry, so the caller must look at the failed count.
engine::Task<std::optional<PhotoAttachmentList::Addresses>> PhotoAttachmentList::UploadAsync() {
    HDicObject* owner = m_owner.Get();
    if (!owner) co_return std::nullopt;
    const engine::Ref<engine::Component> alive(owner);
    // The list as it is now: taps during the uploads change the screen, not this save.
    std::vector<std::pair<bool, std::string>> snapshot;
    for (const std::string& key : Keys()) {
        const std::string url = Url(key);
        snapshot.emplace_back(!url.empty(), url.empty() ? FilePath(key) : url);
    }
    Addresses addresses;
    for (const auto& [isUrl, value] : snapshot) {
        // Already on the server, so the address is passed on unchanged and nothing is sent.
        if (isUrl) {
            addresses.entries.push_back(value);
            continue;
        }
        // One upload at a time, which keeps the entries in list order.
        auto upload = ApiManager::current().UploadFileAsync(value, kUploadDir);
        const std::string reply = co_await std::move(upload);
        // Asked after each upload, because the screen can be closed during any of them; later
        // photos are then not sent.
        if (!alive.Get()) co_return std::nullopt;
        std::string url = HString::ParsingXml(reply, "url", 0, -1, "").Str();
        if (url.empty()) {
            ++addresses.failed;
            engine::Log::Warning("PhotoAttachmentList: a photo was not uploaded");
        }
        addresses.entries.push_back(std::move(url));
    }
    co_return addresses;
}

// Like UploadAsync, but each photo brings its thumbnail along. There is no failure count: a
// picture that did not get through is an empty string in its pair, and the caller has to check for
// that.
engine::Task<std::optional<std::vector<PhotoAttachmentList::PhotoPair>>>
PhotoAttachmentList::UploadWithThumbsAsync() {
    HDicObject* owner = m_owner.Get();
    if (!owner) co_return std::nullopt;
    const engine::Ref<engine::Component> alive(owner);
    // The list as it is now, each value an address or a local file to upload.
    std::vector<std::pair<std::string, std::string>> snapshot;
    for (const std::string& key : Keys()) {
        const std::string url = Url(key), thumb = ThumbUrl(key);
        snapshot.emplace_back(url.empty() ? FilePath(key) : url, thumb.empty() ? ThumbFilePath(key) : thumb);
    }
    std::vector<PhotoPair> pairs;
    for (const auto& [photo, thumb] : snapshot) {
        // Starts with the values as they are, so web addresses and empty values pass through; only
        // a local path is replaced by the address from the reply.
        PhotoPair pair{photo, thumb};
        // Written out twice rather than looped: the compiler mishandles temporaries held across a co_await.
        if (!photo.empty() && !engine::IsWebAddress(photo)) {
            const std::string reply = co_await ApiManager::current().UploadFileAsync(photo, kUploadDir);
            if (!alive.Get()) co_return std::nullopt;
            pair.url = HString::ParsingXml(reply, "url", 0, -1, "").Str();
        }
        if (!thumb.empty() && !engine::IsWebAddress(thumb)) {
            const std::string reply = co_await ApiManager::current().UploadFileAsync(thumb, kUploadDir);
            if (!alive.Get()) co_return std::nullopt;
            pair.thumb = HString::ParsingXml(reply, "url", 0, -1, "").Str();
        }
        if (pair.url.empty() || pair.thumb.empty())
            engine::Log::Warning("PhotoAttachmentList: a review picture was not uploaded");
        // Added even when one half is empty, so the pairs still match the photos one to one.
        pairs.push_back(std::move(pair));
    }
    co_return pairs;
}

}  // namespace vesko
