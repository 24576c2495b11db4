/*
 * Collects a report with photos and sends it in one coroutine. OnBtnAddFile leads through the
 * gallery to AddPhotoAsync, which saves a copy, records its path in m_ltPhotoFiles and adds a row
 * for it; the row's delete button removes both again. OnBtnDone checks the form and starts
 * SendAsync, which copies the form's values, uploads the attachments and then posts. Since the
 * screen can go away during any wait, the coroutines and callbacks hold it by Ref and ask again
 * before touching it. m_bSending keeps a second send from starting while one runs.
 */
#include "features/account/ViewInputBugReport.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/logs/LogManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "features/account/BugReportContent.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

using engine::Object;
using engine::Ref;

namespace {

// The copy's name: the time to the second, then "_2", "_3"... for further photos of the same second, so that
// no photo replaces one saved before it (by this screen, an earlier one, or an earlier run). A name is
// claimed when it is chosen, since the copies are written later on a worker.
std::string PhotoFileName(const DateTime& a_now) {
    static std::set<std::string> s_claimed;
    const std::string stamp = DBFever::FileStamp(a_now);
    // The first eight characters and the rest are joined by an underscore: the stamp
    // "12345678901234" gives "photo_12345678_901234". The stamp must have at least eight
    // characters, or substr throws.
    const std::string base = "photo_" + stamp.substr(0, 8) + "_" + stamp.substr(8);
    for (int n = 1;; ++n) {
        std::string name = base + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".jpg";
        // Catches a name whose file is not written yet and so cannot be found on disk.
        if (s_claimed.count(name)) continue;
        const std::string path = HResLoader::GetHomeCachePath(name, 0);
        std::error_code ec;
        // With the error code, a failed lookup counts as "not there" instead of throwing. An empty
        // path skips the lookup and the name is taken.
        if (!path.empty() && std::filesystem::exists(path, ec)) continue;
        s_claimed.insert(name);
        return name;
    }
}

// A missing field reads as empty, which OnBtnDone treats as not filled in.
std::string TextOf(const Ref<engine::InputField>& a_field) {
    const engine::InputField* field = a_field.Get();
    return field ? field->text() : std::string();
}

// The answer of a yes/no alert, awaited; no (and the back key) answers false.
engine::Task<bool> AskAsync(std::string a_strKey) {
    // Shared by the popup's callback and this coroutine. It stays without a value until the popup
    // answers, which keeps "no" apart from "not answered yet".
    auto answer = std::make_shared<std::optional<bool>>();
    Navigation* nav = Navigation::current();
    // When no popup can be shown there is nothing to wait for, and the answer is no.
    if (!nav || !nav->PushPopupAlert(
                    Language::GetString(a_strKey),
                    [answer](PopupAlert::ResultCode a_code, const HParams&) {
                        *answer = a_code == PopupAlert::ResultCode::OK;
                    },
                    "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO")))
        co_return false;
    // A named awaiter: this compiler frees a lambda temporary of the co_await expression twice.
    const std::function<bool()> answered = [answer] { return answer->has_value(); };
    engine::Until wait{answered};
    co_await wait;
    co_return answer->value_or(false);
}

}  // namespace

void ViewInputBugReport::OnInit() {
    // A repeated call would wire the buttons twice and put the account's address over what the
    // user has typed.
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    InitDicObject();
    m_appData = &AppData::current();
    m_ifEmail.Reset(Field("InputFieldEmail"));
    m_ifTitle.Reset(Field("InputFieldTitle"));
    m_ifContents.Reset(Field("InputFieldContents"));
    if (HDicMark* mark = DicMarks["TextCategory"])
        m_textCategory.Reset(mark->object().GetComponent<engine::Text>());
    if (HDicMark* mark = DicMarks["FileList"]) m_fileList.Reset(&mark->object());
    if (HDicMark* mark = DicMarks["ScrollRect"])
        m_scrollRect.Reset(mark->object().GetComponent<engine::ScrollRect>());
    // Only a user of type 0 gets the address filled in; others start with the field as it is.
    if (engine::InputField* email = m_ifEmail.Get(); email && m_appData->user.Type == 0)
        email->SetText(m_appData->user.Email);
    Wire("BtnBack", &ViewInputBugReport::OnBtnBack);
    Wire("BtnSelectCategory", &ViewInputBugReport::OnBtnSelectCategory);
    Wire("BtnAddFile", &ViewInputBugReport::OnBtnAddFile);
    Wire("BtnDone", &ViewInputBugReport::OnBtnDone);
    if (Object* list = m_fileList.Get()) {
        // The first child is the row template.
        if (list->childCount() > 0) list->GetChild(0)->SetActive(false);
        // The list stays hidden until AddPhotoRow shows it with the first photo.
        list->SetActive(false);
    }
}

void ViewInputBugReport::OnBtnSelectCategory() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Built at the first opening and reused afterwards; both vectors are filled together and stay
    // in step.
    if (m_ltCategoryItems.empty()) {
        for (int i = 0; i < BugReportCategory::kCount; ++i) {
            m_arrCategoryItems.push_back(Language::GetString(BugReportCategory::LabelKey(i)));
            m_ltCategoryItems.push_back(
                std::make_shared<PopupPicker::PopupPickerItem>(i, m_arrCategoryItems.back(), false));
        }
    }
    Ref<ViewInputBugReport> self(this);
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList& a_checked, const HParams&) {
            ViewInputBugReport* s = self.Get();
            // Leaving the picker without a choice keeps the category chosen before.
            if (!s || a_code != PopupPicker::ResultCode::OK || a_checked.empty()) return;
            // Index is the loop's i from above, the same number SendAsync later hands to
            // BugReportDocument.
            s->m_nSelCategoryIndex = a_checked[0]->Index;
            if (engine::Text* text = s->m_textCategory.Get()) text->SetText(a_checked[0]->Label);
        },
        m_ltCategoryItems, 1, Language::GetString("txt_select"), false, 1, 0);
}

void ViewInputBugReport::OnBtnAddFile() {
    // Counts the photos still listed, so deleting one of five makes room for another.
    if (m_ltPhotoFiles.Count() >= kMaxPhotos) return Alert("ATT_FILE_LIMIT");
    AppManager* app = AppManager::current();
    if (!app) return;
    Ref<ViewInputBugReport> self(this);
    // The gallery itself answers a cancel or a file that is no image with its toast.
    app->PickPhotoFromAlbum(
        [self](std::optional<std::string> a_strPath) {
            ViewInputBugReport* s = self.Get();
            // The gallery may answer when the screen has gone, or without a path; neither starts a
            // load.
            if (s && a_strPath && !a_strPath->empty()) engine::Spawn(s->AddPhotoAsync(*a_strPath));
        },
        0);
}

// Loads the picked image, saves a JPEG copy and only then enters the photo in the form. The path
// is taken by value because the coroutine outlives the caller's string.
engine::Task<void> ViewInputBugReport::AddPhotoAsync(std::string a_strPath) {
    Ref<ViewInputBugReport> self(this);
    const engine::SpriteHandle sprite = co_await HResLoader::LoadSpriteAsync(a_strPath, false);
    if (!sprite) {
        engine::Log::Warning("ViewInputBugReport: the picked photo could not be loaded");
        co_return;
    }
    const std::shared_ptr<engine::Texture2D> texture = engine::TextureOf(*sprite);
    // An empty path when the copy cannot be saved: the photo is listed and its upload gives an empty line.
    const std::string saved = co_await HResLoader::SaveTextureToHomeCacheAsync(
        texture, PhotoFileName(HTime::Now()), 0, HResLoader::JPG, kPhotoJpegQuality);
    // Asked after the last wait: if the screen closed meanwhile, the photo is not entered
    // anywhere.
    ViewInputBugReport* s = self.Get();
    if (!s) co_return;
    // Taken from the growing counter, not from the count: after "1", "2", "3" and the deletion of
    // "2", the next key is "4", where count plus one would overwrite "3". Nothing waits between
    // here and the increment, so two photos loading at once do not share a key.
    const std::string key = std::to_string(s->m_nFileIdCur);
    s->m_ltPhotoFiles[key].SetChild("FilePath", saved);
    s->AddPhotoRow(key, texture);
    ++s->m_nFileIdCur;
}

// Clones the hidden template, the list's first child, and binds the row to its photo by key.
// Without a list or a template no row appears, but the photo stays in m_ltPhotoFiles and is still
// sent.
void ViewInputBugReport::AddPhotoRow(const std::string& a_strKey,
                                     const std::shared_ptr<engine::Texture2D>& a_texture) {
    Object* list = m_fileList.Get();
    if (!list || list->childCount() == 0) return;
    Object* row = Object::Instantiate(*list->GetChild(0), list);
    // The template was switched off in OnInit and the clone starts out the same way.
    row->SetActive(true);
    row->SetLocalPosition({1, 1, 1});
    HDicMark* mark = row->GetComponent<HDicMark>();
    if (mark) mark->InitDicObject();
    if (mark && mark->Images["Image"]) mark->Images["Image"]->SetSprite(HUtil::Texture2DToSprite(a_texture));
    Ref<ViewInputBugReport> self(this);
    Ref<Object> rowRef(row);
    // The listener holds the texture itself, so the large view does not need the saved file.
    if (engine::Button* open = row->GetComponent<engine::Button>())
        open->onClick().AddListener([a_texture] {
            if (Navigation* nav = Navigation::current()) nav->PushImageView("", a_texture, true);
        });
    if (engine::Button* remove = mark ? mark->Buttons["BtnDelete"] : nullptr)
        remove->onClick().AddListener([self, rowRef, a_strKey] {
            ViewInputBugReport* s = self.Get();
            if (!s) return;
            // The record goes together with the row; SendAsync reads only the records, so a photo
            // left there would still be uploaded.
            s->m_ltPhotoFiles.RemoveKey(a_strKey);
            if (Object* r = rowRef.Get()) Object::Destroy(r);
        });
    list->SetActive(true);
    // Once the row has been laid out.
    HProcManager::RunNextFrameOnMainThread(
        [self, rowRef] {
            ViewInputBugReport* s = self.Get();
            if (s && rowRef.Get()) s->ScrollToRow(rowRef.Get());
        },
        1);
}

// Scrolls by the heights above the list plus the list's own, as new rows are added at its end.
// With a content of 1000, a view of 400, 200 above and a list of 100, it is 300 / 600 = 0.5 of the
// way down.
void ViewInputBugReport::ScrollToRow(Object* a_row) {
    engine::ScrollRect* scroll = m_scrollRect.Get();
    Object* list = m_fileList.Get();
    engine::RectTransform* content = scroll ? scroll->content() : nullptr;
    engine::RectTransform* view = scroll ? engine::RectTransform::Of(scroll->object()) : nullptr;
    engine::RectTransform* listRect = list ? engine::RectTransform::Of(*list) : nullptr;
    if (!content || !view || !listRect || !a_row) return;
    // The child of the content that holds the row, and the height of everything above it.
    const Object* contentObject = &content->object();
    // Climbs from the row to the direct child of the content; a row that is not inside the content
    // ends at null and nothing scrolls.
    const Object* holder = a_row;
    while (holder && holder->parent() != contentObject) holder = holder->parent();
    if (!holder) return;
    float above = 0;
    for (size_t i = 0; i < contentObject->childCount(); ++i) {
        const Object* child = contentObject->GetChild(i);
        if (child == holder) break;
        // Hidden children are left out of the height above.
        if (!child->activeInHierarchy()) continue;
        if (const engine::RectTransform* rt = engine::RectTransform::Of(*child)) above += rt->rect().height;
    }
    const float scrollable = content->rect().height - view->rect().height;
    // Content that fits the view has nowhere to scroll, and the division below needs a value above
    // zero.
    if (scrollable <= 0) return;
    const float at = engine::Clamp01((above + listRect->rect().height) / scrollable);
    // The position runs from 1 at the top to 0 at the bottom, the reverse of the share computed
    // above.
    scroll->SetVerticalNormalizedPosition(1 - at);
}

void ViewInputBugReport::OnBtnDone() {
    if (m_bSending) return;
    // The index is -1 until a category has been picked.
    if (m_nSelCategoryIndex < 0 || TextOf(m_ifTitle).empty() || TextOf(m_ifEmail).empty() ||
        TextOf(m_ifContents).empty())
        return Alert("INPUT_ALL_INFO");
    if (!HString::IsEmailString(TextOf(m_ifEmail))) return Alert("not_match_email_patten");
    engine::Spawn(SendAsync());
}

// Asks about the databases, takes over the form, uploads photos and logs, posts to the developers'
// board and, for some users, posts the inquiry copy. The uploads come first because the report's
// text is built from content that holds their addresses.
engine::Task<void> ViewInputBugReport::SendAsync() {
    Ref<ViewInputBugReport> self(this);
    // Set before the first wait, so a second tap while the question is open starts nothing.
    m_bSending = true;
    const bool attachDatabases = co_await AskAsync("BUG_REPORT_ATTACH_DB");
    // If the screen closed during the question, nothing is sent. Past this point the report goes
    // on without it.
    if (!self.Get()) co_return;
    Navigation* nav = Navigation::current();
    if (nav) nav->ShowPopupLoading("", 10);

    // Everything the report says is taken now, the screen's last use; the form stays as it is for another
    // try.
    const UserData& user = AppData::current().user;
    const int userNo = user.UserNo;
    const std::string userId = user.UserID;
    const HKeyValueDataNode* boardUid = user.FindChild("board_uid");
    // A missing, zero or negative "board_uid" means no inquiry copy.
    const bool inquiryCopy = boardUid && HString::ToAtoi(boardUid->Value(), 0) > 0;
    const std::string fieldEmail = TextOf(m_ifEmail);
    BugReportContent content;
    content.userNo = std::to_string(userNo);
    content.userId = userId;
    // A type 0 user is reported with the account's address even if the field was edited; the typed
    // one goes to BugReportDocument separately.
    content.email = user.Type == 0 ? user.Email : fieldEmail;
    content.oldVersionId = DataManager::GetDecryptedString("OLD_VER_ID", "", "");
    content.contents = TextOf(m_ifContents);
    const std::string title = TextOf(m_ifTitle);
    const int category = m_nSelCategoryIndex;
    std::vector<std::string> paths;
    for (int i = 0; i < m_ltPhotoFiles.Count(); ++i)
        if (HKeyValueDataNode::Ptr photo = m_ltPhotoFiles[i]) {
            const HKeyValueDataNode* path = photo->FindChild("FilePath");
            // A record without a path still takes its place in the list as an empty string.
            paths.push_back(path ? path->Value() : std::string());
        }

    content.deviceInfoJson = co_await DataManager::GetDeviceInfoAsync();
    if (!paths.empty()) {
        // Given a value only when there are photos, so "no photos" differs from "photos whose
        // upload gave nothing".
        content.photoUrls.emplace();
        for (const std::string& path : paths) {
            // One upload at a time, which keeps the addresses in the order of the photos.
            const std::string reply = co_await ApiManager::current().UploadFileAsync(path, "LOG");
            content.photoUrls->push_back(HString::ParsingXml(reply, "url").Str());
        }
    }
    if (attachDatabases)
        if (LogManager* logs = LogManager::current()) content.logUrls = co_await logs->UploadLogFile();

    HKeyValueData doc = BugReportDocument(category, title, content.DeveloperText(), fieldEmail);
    const std::string reply = co_await ApiManager::current().WriteDocGBAsync("dev_report", doc);
    if (inquiryCopy) {
        // Reworks the same document, so it must wait until the developers' post has been sent.
        ToInquiryDocument(doc, content.UserText(), userId, userNo);
        // Only the developers' post decides what the user is told.
        co_await ApiManager::current().WriteDocGBAsync("inq", doc);
    }

    HKeyValueData answer = ReadReply(reply);
    // An empty reply counts as failed whatever code would be read from it.
    const bool posted = !reply.empty() && ReplyCode(answer) == 1;
    // Cleared before the alerts, so that after a failure the form can be sent again.
    if (ViewInputBugReport* s = self.Get()) s->m_bSending = false;
    // Fetched anew, as the navigation may have changed during the waits since the loading popup
    // was shown.
    nav = Navigation::current();
    if (nav) {
        nav->HidePopupLoading();
        if (posted)
            nav->PushPopupAlert(
                Language::GetString("REG_SUCCESS"),
                [self](PopupAlert::ResultCode, const HParams&) {
                    // The form closes only after the success alert is answered; a failure leaves
                    // it open with its contents.
                    if (ViewInputBugReport* s = self.Get()) s->OnBtnBack();
                },
                "", Language::GetString("BTN_OK"));
        else
            Alert("REG_FAILED");
    }
}

VESKO_COMPONENT(ViewInputBugReport, .Base<HDicObject>()
                                        .Field("ViewComponent", &ViewInputBugReport::ViewComponent)
                                        .Method("OnInit", &ViewInputBugReport::OnInit)
                                        .Method("OnBtnBack", &ViewInputBugReport::OnBtnBack)
                                        .Method("OnBtnEscape", &ViewInputBugReport::OnBtnEscape));

}  // namespace vesko
