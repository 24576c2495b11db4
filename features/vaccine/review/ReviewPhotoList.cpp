/*
 * Turns a photo picked from the album into a JPEG copy and a thumbnail in the image cache, then
 * into a stored entry with an item on screen. OnBtnAdd checks the limit and opens the album,
 * PrepareAsync loads and saves, and AddItem stores the result; RemoveItem undoes that last step.
 * An entry and its item share one text key, which is how a delete tap finds both. The work crosses
 * callbacks and suspended tasks, so a Ref to the list is checked again after each wait. Setup has
 * to run first, because it supplies the add button, the scroll view and the change callback.
 */
#include "features/vaccine/review/ReviewPhotoList.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/core/AppManager.h"
#include "app/core/DBFever.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko::review {

namespace {

// The gallery hands the file as it is; the size is only passed on.
constexpr int kPickSize = 1920;

// The scheme is looked for anywhere in the text and in lower case only; a value without it is
// treated as a local file, the empty text included.
bool HasWebScheme(const std::string& a_strValue) {
    return a_strValue.find("http://") != std::string::npos ||
           a_strValue.find("https://") != std::string::npos;
}

std::string Member(const HKeyValueDataNode& a_entry, const char* a_szKey) {
    const HKeyValueDataNode* child = a_entry.FindChild(a_szKey);
    return child && child->IsText() ? child->Value() : "";
}

// "yyyyMMdd_HHmmss" of the local time, with "_1", "_2", ... while a photo of that name is in the cache:
// two photos picked within one second would otherwise share one file.
std::string Stamp() {
    // The first 8 characters are the date and the rest is the time: "20240131093005" becomes
    // "20240131_093005". A text shorter than 8 characters would make substr(8) throw.
    const std::string raw = DBFever::FileStamp(HTime::Now());
    const std::string stamp = raw.substr(0, 8) + "_" + raw.substr(8);
    std::string name = stamp;
    // Each round tests the current name and makes the next one if it is taken. With the bare stamp
    // and "_1" in the cache, the third round finds "_2" free and stops.
    for (int n = 1; n < 100; ++n) {
        const std::string path = HResLoader::GetHomeCachePath("photo_" + name + ".jpg");
        std::error_code ec;
        // With the error_code form, exists() reports false instead of throwing on a file system
        // error, so such a name counts as free. An empty cache path ends the search as well.
        if (path.empty() || !std::filesystem::exists(path, ec)) break;
        name = stamp + "_" + std::to_string(n);
    }
    return name;
}

}  // namespace

void ReviewPhotoList::Setup(engine::Component* a_screen, engine::Object* a_addButton,
                            engine::ScrollRect* a_scroll, std::function<void()> a_onChanged) {
    m_screen.Reset(a_screen);
    m_addButton.Reset(a_addButton);
    m_scroll.Reset(a_scroll);
    m_onChanged = std::move(a_onChanged);
    // The template stays in the list, hidden, because AddItem clones it and switches on the clone.
    if (engine::Object* item = ItemTemplate()) item->SetActive(false);
    if (a_addButton)
        if (engine::Button* button = a_addButton->GetComponent<engine::Button>()) {
            // The listener holds a Ref rather than `this`, so a tap that comes after the list is
            // gone finds null and does nothing.
            const engine::Ref<ReviewPhotoList> self(this);
            button->onClick().AddListener([self] {
                if (ReviewPhotoList* list = self.Get()) list->OnBtnAdd();
            });
        }
}

// Null when the list has no children or starts with the add button. AddItem then still stores the
// entry but creates no item for it.
engine::Object* ReviewPhotoList::ItemTemplate() {
    engine::Object& list = object();
    if (list.childCount() == 0) return nullptr;
    engine::Object* first = list.GetChild(0);
    return first == m_addButton.Get() ? nullptr : first;
}

std::vector<ReviewPhotoList::File> ReviewPhotoList::Files() const {
    std::vector<File> files;
    for (int i = 0; i < m_ltPhotoFiles.Count(); ++i) {
        // The cast is only there to reach the index operator; the loop stays below Count() and
        // changes nothing.
        const HKeyValueDataNode::Ptr entry = const_cast<HKeyValueData&>(m_ltPhotoFiles)[i];
        if (!entry) continue;
        // A member the entry lacks reads as "", so a photo stored under `url` has an empty
        // filePath, and the other way round.
        files.push_back({Member(*entry, "url"), Member(*entry, "FilePath"), Member(*entry, "thumb"),
                         Member(*entry, "FilePath_Thumb")});
    }
    return files;
}

void ReviewPhotoList::AddItem(const std::string& a_strPhoto, const std::string& a_strThumb,
                              Texture a_picture) {
    const std::string key = std::to_string(m_nFileIdCur);
    HKeyValueDataNode& entry = m_ltPhotoFiles[key];
    // Photo and thumbnail are sorted separately, so one entry may hold a web photo with a local
    // thumbnail.
    entry.SetChild(HasWebScheme(a_strPhoto) ? "url" : "FilePath", a_strPhoto);
    entry.SetChild(HasWebScheme(a_strThumb) ? "thumb" : "FilePath_Thumb", a_strThumb);

    engine::Object* source = ItemTemplate();
    if (source) {
        engine::Object* item = engine::Object::Instantiate(*source, &object());
        item->SetName("Item" + key);
        item->SetActive(true);
        m_items.emplace_back(key, engine::Ref<engine::Object>(item));
        if (engine::Object* imageObj = item->Find("Image"))
            if (engine::Image* image = imageObj->GetComponent<engine::Image>()) {
                // PrepareAsync passes the thumbnail it has just made, which saves reading it back
                // from disk; callers with addresses only get it loaded from a_strThumb.
                if (a_picture)
                    image->SetSprite(HUtil::Texture2DToSprite(a_picture));
                else
                    HResLoader::LoadSprite(a_strThumb, image, true);
            }
        // The delete handler captures the key and not a position: after entry "2" is removed, the
        // item of "3" still deletes "3".
        const engine::Ref<ReviewPhotoList> self(this);
        if (engine::Object* del = item->Find("BtnDelete"))
            if (engine::Button* button = del->GetComponent<engine::Button>())
                button->onClick().AddListener([self, key] {
                    if (ReviewPhotoList* list = self.Get()) list->RemoveItem(key);
                });
        if (engine::Button* open = item->GetComponent<engine::Button>()) {
            const std::string target = a_strPhoto;
            open->onClick().AddListener([target] {
                if (Navigation* nav = Navigation::current()) nav->PushImageView(target, nullptr, true);
            });
        }
        // Run by the item itself, so that it ends with the item.
        if (engine::Button* own = item->GetComponent<engine::Button>())
            own->StartFrameTask(ScrollToNextFrame(engine::Ref<engine::Object>(item)));
    }
    // Counts up even when there was no template for an item, since the entry has used the key
    // either way.
    ++m_nFileIdCur;
    if (engine::Object* add = m_addButton.Get()) add->SetAsLastSibling();
    // Runs last, so the callback already sees the new Count() and the item in place.
    if (m_onChanged) m_onChanged();
}

// Removes the entry first, then its item if there is one. The change callback runs in both cases,
// even for a key that is not in the list.
void ReviewPhotoList::RemoveItem(const std::string& a_strKey) {
    m_ltPhotoFiles.RemoveKey(a_strKey);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->first != a_strKey) continue;
        if (engine::Object* item = it->second.Get()) engine::Object::Destroy(item);
        // Erasing invalidates the iterator, so the loop has to end here; keys are unique, so there
        // is no second match to look for.
        m_items.erase(it);
        break;
    }
    if (m_onChanged) m_onChanged();
}

// Scrolls so that the end of the photo list comes into view. It waits one frame first, so that the
// heights read below can include the new item.
engine::FrameTask ReviewPhotoList::ScrollToNextFrame(engine::Ref<engine::Object> a_item) {
    const engine::Ref<ReviewPhotoList> self(this);
    co_await engine::NextFrame{};
    // The list may have been destroyed during the wait, so this check comes before members are
    // touched.
    if (!self.Get()) co_return;
    engine::ScrollRect* scroll = m_scroll.Get();
    engine::RectTransform* content = scroll ? scroll->content() : nullptr;
    const engine::RectTransform* view = scroll ? engine::RectTransform::Of(scroll->object()) : nullptr;
    if (!a_item.Get() || !content || !view) co_return;
    // The content row holding the list, and everything above it.
    const engine::Object* row = &object();
    while (row && row->parent() != &content->object()) row = row->parent();
    // The climb reached the root without meeting the content, so the list is not inside this
    // scroll view and there is no position to work out.
    if (!row) co_return;
    float above = 0;
    for (size_t i = 0; i < content->object().childCount(); ++i) {
        const engine::Object* child = content->object().GetChild(i);
        if (child == row) break;
        // Hidden rows take up no room and must not add to the distance.
        if (!child->activeInHierarchy()) continue;
        if (const engine::RectTransform* rt = engine::RectTransform::Of(*child)) above += rt->rect().height;
    }
    const engine::RectTransform* list = engine::RectTransform::Of(object());
    const float offset = list ? list->rect().height : 0;
    const float scrollable = content->rect().height - view->rect().height;
    // The content fits into the view: there is nothing to scroll, and the division below would
    // have a zero or negative divisor.
    if (scrollable <= 0) co_return;
    // With 500 above, a list of 400, content of 2000 and a view of 800, this is 900 / 1200 = 0.75
    // from the top. The scroll position counts from the bottom, so 0.25 is set.
    const float a = engine::Clamp01((above + offset) / scrollable);
    scroll->SetNormalizedPosition({scroll->horizontalNormalizedPosition(), 1 - a});
}

void ReviewPhotoList::OnBtnAdd() {
    if (Count() >= kLimit) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("ATT_FILE_LIMIT"), {}, "", "OK");
        return;
    }
    AppManager* app = AppManager::current();
    if (!app) return;
    const engine::Ref<ReviewPhotoList> self(this);
    app->PickPhotoFromAlbum(
        [self](std::optional<std::string> a_strPath) {
            ReviewPhotoList* list = self.Get();
            // No path means that nothing was picked, and the list stays as it is. Otherwise the
            // preparation runs on as a task of its own after this callback returns.
            if (list && a_strPath) engine::Spawn(list->PrepareAsync(*a_strPath));
        },
        kPickSize);
}

ReviewPhotoList::Texture ReviewPhotoList::Thumbnail(const Texture& a_picture) {
    return HUtil::CreateThumbnailTexture(a_picture, kThumbSize);
}

// The path is taken by value because the coroutine outlives the caller's string while it is
// suspended.
engine::Task<void> ReviewPhotoList::PrepareAsync(std::string a_strPickedPath) {
    const engine::Ref<ReviewPhotoList> self(this);
    // Read afresh: a picked file is not one of the cached images.
    Texture picture = co_await HResLoader::OnLoadTextureAsync(a_strPickedPath);
    if (!self.Get()) co_return;
    if (!picture) {
        engine::Log::Warning("ReviewPhotoList: the picked file does not read: " + a_strPickedPath);
        co_return;
    }
    // Taken once and used for both files, so a photo and its thumbnail carry the same stamp and
    // suffix.
    const std::string stamp = Stamp();
    const std::string photoPath = co_await HResLoader::SaveTextureToHomeCacheAsync(
        picture, "photo_" + stamp + ".jpg", 0, HResLoader::JPG, kJpegQuality);
    if (!self.Get()) co_return;
    Texture thumb = Thumbnail(picture);
    std::string thumbPath;
    // Without a thumbnail the photo is still added, with an empty `FilePath_Thumb`.
    if (thumb)
        thumbPath = co_await HResLoader::SaveTextureToHomeCacheAsync(thumb, "thumb_" + stamp + ".jpg", 0,
                                                                     HResLoader::JPG, kJpegQuality);
    ReviewPhotoList* list = self.Get();
    if (!list) co_return;
    list->AddItem(photoPath, thumbPath, thumb);
}

}  // namespace vesko::review
