/*
 * Lays out one to three notice pictures in the top row of the main screen. Run hides the notice,
 * waits for the data sets, picks the entries by prefix and hands each to LayOutCell. A packaged
 * picture is shown there at once; a web picture is requested, and ShowDownloaded puts it in place
 * when it arrives. m_nGeneration links these parts: a waiting run or a download whose number is no
 * longer the current one changes nothing. The row appears as soon as one picture of either kind is
 * there.
 */
#include "features/home/MainTopNotice.h"

#include <cmath>
#include <optional>

#include "app/core/model/AppData.h"
#include "app/device/push/FirebaseManager.h"
#include "features/home/ScreenLink.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/HColor.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Url.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/UiSystem.h"

namespace vesko {

namespace {

constexpr std::string_view kResource = "resource:";

void Show(ViewMain& a_view, const std::string& a_strName, bool a_bActive) {
    if (HDicMark* mark = a_view.DicMarks[a_strName]) mark->object().SetActive(a_bActive);
}

// CellName(3, 2) gives "MainNoticeCol3-2"; LayOutCell puts "Btn" or "Img" before it. The index
// counts from 1.
std::string CellName(int a_nCount, int a_nIndex) {
    return "MainNoticeCol" + std::to_string(a_nCount) + "-" + std::to_string(a_nIndex);
}

// The event is logged only for a "view:" link with that screen name somewhere in it; a web address
// containing the same name is not logged.
void OpenLink(const std::string& a_strLink) {
    if (a_strLink.rfind("view:", 0) == 0 && a_strLink.find("ViewHealthInfo") != std::string::npos)
        FirebaseManager::LogEvent("M_HealthInformation");
    ScreenLink::Open(a_strLink);
}

void WireLink(HDicMark& a_cell, const std::string& a_strLink) {
    engine::Button* button = a_cell.button();
    if (!button) return;
    if (a_strLink.empty()) {
        button->SetInteractable(false);
        return;
    }
    button->SetInteractable(true);
    // The cells are reused at each layout; without this, a click would also open the links of
    // earlier ones.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener([a_strLink] { OpenLink(a_strLink); });
}

void Colour(HDicMark& a_cell, const std::string& a_strBackground) {
    if (a_strBackground.empty()) return;
    HColor colour = HColor::Create();
    if (engine::Image* image = a_cell.image(); image && colour.TryFromHexString(a_strBackground))
        image->SetColor(colour.ToColor());
}

}  // namespace

// Expects a_strImage to begin with "resource:", which LayOutCell has tested, and cuts those nine
// characters. With the language code "ko", "resource:Notice/[language]/a" becomes "Notice/ko/a".
// The checks come after the replacement, so they see the final path.
std::string MainTopNotice::PackagedPath(std::string a_strImage) {
    a_strImage.erase(0, kResource.size());
    HString::ReplaceAll(a_strImage, "[language]", Language::GetString("LANGUAGE_CODE"));
    // Server data names the picture: it stays inside the packaged images.
    if (a_strImage.empty() || a_strImage.front() == '/' || a_strImage.find("..") != std::string::npos ||
        a_strImage.find('\\') != std::string::npos)
        return "";
    return a_strImage;
}

// Each run gets its own number. An earlier run still waiting for the data sets finds itself
// outdated after the wait and stops.
void MainTopNotice::Start(ViewMain& a_view) { a_view.StartFrameTask(Run(a_view, ++m_nGeneration)); }

// The task is the screen's own, so the screen outlives every resumption.
engine::FrameTask MainTopNotice::Run(ViewMain& a_view, int a_nGeneration) {
    // Hidden first, so that each early co_return below leaves no notice.
    Show(a_view, "LayoutMainNotice", false);
    if (Locale::current() != "kr") co_return;
    if (!AppData::current().InitJsonDataEnd())
        co_await engine::Until{[] { return AppData::current().InitJsonDataEnd(); }};
    if (a_nGeneration != m_nGeneration) co_return;
    if (!MainServerData::AppValueOn("MAIN_NOTICE_TOP_YN_V2")) co_return;
    // The previous layout may have used the row of another count.
    for (int n = 1; n <= 3; ++n) Show(a_view, "MainNoticeCol" + std::to_string(n), false);

    const HKeyValueDataNode::Ptr list = MainServerData::DataSetMember("APPDATA", "MAIN_NOTICE_TOP");
    if (!list) co_return;
    const HKeyValueData entries = HKeyValueData::CreateDataWithNewKey(*list, "ID");
    std::string prefix = MainServerData::PlatformPrefix();
    // The "CNT" entry decides the prefix for all cells: if "A_KO_CNT" exists, a missing "A_KO_2"
    // is not looked up as "A_EN_2".
    if (!entries.FindChild(prefix + "CNT")) prefix = MainServerData::FallbackPrefix();
    const HKeyValueDataNode* head = entries.FindChild(prefix + "CNT");
    if (!head) co_return;
    const std::optional<double> count = MainServerData::Number(*head, "CNT");
    // 2 passes; 0, 4 and 2.5 are refused, the last because its floor is 2. The cast below is
    // therefore exact.
    if (!count || *count < 1 || *count > 3 || std::floor(*count) != *count) {
        m_log.WarnOnce("CNT", "The top notice's \"CNT\" is no count from 1 to 3: \"" +
                                  MainServerData::Member(*head, "CNT") + "\"; the notice is not shown");
        co_return;
    }
    const int n = static_cast<int>(*count);
    int shown = 0;
    for (int i = 1; i <= n; ++i)
        if (LayOutCell(a_view, n, i, entries.FindChild(prefix + std::to_string(i)), a_nGeneration)) ++shown;
    if (shown > 0) {
        Show(a_view, "MainNoticeCol" + std::to_string(n), true);
        Show(a_view, "LayoutMainNotice", true);
    }
}

// False can also mean that a download was started: Run counts only packaged pictures, and
// ShowDownloaded shows the row itself when one arrives. The link is wired before either.
bool MainTopNotice::LayOutCell(ViewMain& a_view, int a_nCount, int a_nIndex, const HKeyValueDataNode* a_entry,
                               int a_nGeneration) {
    const std::string name = CellName(a_nCount, a_nIndex);
    HDicMark* cell = a_view.DicMarks["Btn" + name];
    HDicMark* picture = a_view.DicMarks["Img" + name];
    if (!cell || !picture) return false;
    cell->object().SetActive(false);
    picture->object().SetActive(false);
    const std::string image = a_entry ? MainServerData::Member(*a_entry, "IMG") : "";
    const std::string background = a_entry ? MainServerData::Member(*a_entry, "BGC") : "";
    WireLink(*cell, a_entry ? MainServerData::Member(*a_entry, "LINK") : "");

    if (image.rfind(kResource, 0) != 0) {
        const engine::Ref<ViewMain> view(&a_view);
        if (!engine::IsWebAddress(image)) {
            // No picture to fetch: a download that fails.
            m_log.WarnOnce("IMG " + image, "A top-notice picture is no web address: \"" + image + "\"");
            Show(a_view, "LayoutMainNotice", false);
            return false;
        }
        // a_entry points into data local to Run, so the background is copied for a callback that
        // may come after Run has ended.
        HResLoader::LoadSprite(image, [this, view, a_nCount, a_nIndex, a_nGeneration,
                                       background](engine::SpriteHandle a_sprite) {
            ViewMain* v = view.Get();
            // The notice object lives as long as its screen; a later layout owns the cells now.
            if (!v || v->IsDestroyed() || a_nGeneration != m_nGeneration) return;
            ShowDownloaded(*v, a_nCount, a_nIndex, std::move(a_sprite), background);
        });
        return false;
    }

    const std::string path = PackagedPath(image);
    engine::UiSystem* ui = engine::UiSystem::Current();
    const engine::SpriteHandle sprite = ui && !path.empty() ? ui->LoadSprite(path) : nullptr;
    if (!sprite) {
        m_log.WarnOnce("IMG " + image, "A top-notice picture is not packaged: \"" + image + "\"");
        return false;
    }
    if (engine::Image* target = picture->image()) target->SetSprite(sprite);
    cell->object().SetActive(true);
    picture->object().SetActive(true);
    Colour(*cell, background);
    return true;
}

void MainTopNotice::ShowDownloaded(ViewMain& a_view, int a_nCount, int a_nIndex,
                                   engine::SpriteHandle a_sprite, const std::string& a_strBackground) {
    // A failed download hides the whole notice, not just its cell; a picture arriving later shows
    // it again.
    if (!a_sprite) {
        Show(a_view, "LayoutMainNotice", false);
        return;
    }
    const std::string name = CellName(a_nCount, a_nIndex);
    HDicMark* cell = a_view.DicMarks["Btn" + name];
    HDicMark* picture = a_view.DicMarks["Img" + name];
    if (!cell || !picture) return;
    if (engine::Image* target = picture->image()) target->SetSprite(std::move(a_sprite));
    cell->object().SetActive(true);
    picture->object().SetActive(true);
    Colour(*cell, a_strBackground);
    // A picture that arrives shows its row too, also when no packaged picture did.
    Show(a_view, "MainNoticeCol" + std::to_string(a_nCount), true);
    Show(a_view, "LayoutMainNotice", true);
}

}  // namespace vesko
