#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/account/AccountScreen.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;
namespace engine {
class InputField;
class Object;
class ScrollRect;
class Text;
class Texture2D;
}  // namespace engine

// The form on which a user sends a suggestion, an inquiry or a bug report: a category, a title, a contact
// e-mail, the text and up to five photos from the gallery. Sending uploads the photos and, when the user
// agrees, the log and diary databases to the file server, and posts the report to the developers' board;
// a user with a board number also gets an inquiry copy on the board of their own. No bag.
class ViewInputBugReport : public PublishedScript<ViewInputBugReport, AccountScreen> {
public:
    static constexpr int kMaxPhotos = 5;
    static constexpr float kPhotoJpegQuality = 90;

    ViewInputBugReport() = default;
    ViewInputBugReport(const ViewInputBugReport& a_other) : PublishedScript(a_other) {}

    // The attached photos in the order they came, keyed "1", "2", ... ({"FilePath": the saved copy}).
    HKeyValueData m_ltPhotoFiles;
    // The key of the next photo; it only grows.
    int m_nFileIdCur = 1;
    int m_nSelCategoryIndex = -1;
    std::vector<std::string> m_arrCategoryItems;
    PopupPicker::ItemList m_ltCategoryItems;
    AppData* m_appData = nullptr;

    void OnInit() override;
    void OnBtnSelectCategory();
    void OnBtnAddFile();
    void OnBtnDone();
    // Adds the photo of a path the gallery handed over.
    engine::Task<void> AddPhotoAsync(std::string a_strPath);
    // Whether a send runs; the loading popup covers the form meanwhile.
    bool sending() const { return m_bSending; }

private:
    void AddPhotoRow(const std::string& a_strKey, const std::shared_ptr<engine::Texture2D>& a_texture);
    void ScrollToRow(engine::Object* a_row);
    engine::Task<void> SendAsync();

    engine::Ref<engine::InputField> m_ifEmail;
    engine::Ref<engine::InputField> m_ifTitle;
    engine::Ref<engine::InputField> m_ifContents;
    engine::Ref<engine::Text> m_textCategory;
    engine::Ref<engine::Object> m_fileList;
    engine::Ref<engine::ScrollRect> m_scrollRect;
    bool m_bInit = false;
    bool m_bSending = false;
};

}  // namespace vesko
