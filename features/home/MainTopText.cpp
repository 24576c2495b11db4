/*
 * Fills the text banner at the top of the main screen from JSON entries, all in one call without
 * waiting. Update hides the button first and shows it last, so each early return leaves no banner.
 * The entries come from the server-check data while a check is on, otherwise from an app value
 * with its own switch. The chosen entry supplies text, icon and link, and Clickable wires the link
 * to the button.
 */
#include "features/home/MainTopText.h"

#include <cmath>
#include <optional>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppValue.h"
#include "app/core/server/ApiManager.h"
#include "features/home/ViewMain.h"
#include "framework/core/text/HColor.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Url.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

// The same for every banner; the entry has no say in it.
constexpr const char* kColour = "4279A4";

void Clickable(engine::Button& a_button, const std::string& a_strLink) {
    // Update runs again on the same button; without this, one click would open and report the
    // links of earlier banners too.
    a_button.onClick().RemoveAllListeners();
    // Only a web address goes to the system browser.
    const bool open = engine::IsWebAddress(a_strLink);
    a_button.SetInteractable(open);
    if (!open) return;
    a_button.onClick().AddListener([a_strLink] {
        ApiManager::current().ReportStatistics("MAIN_WARNING_TEXT", "LINK", 1);
        engine::OpenURL(a_strLink);
    });
}

}  // namespace

void MainTopText::Update(ViewMain& a_view) {
    engine::Button* button = a_view.Buttons["BtnTopText"];
    engine::Text* text = a_view.Texts["TextTopText"];
    if (!button || !text) return;
    button->object().SetActive(false);

    std::string source;
    AppManager* app = AppManager::current();
    // During a server check the app values are not read, not even the banner's switch. Empty check
    // data gives a fixed text from the string tables instead of an entry.
    if (app && app->CheckingServer) {
        source = app->CheckingServerData;
        if (source.empty()) {
            text->SetText(Language::GetString("text_checking_server_01"));
            Clickable(*button, "");
            button->object().SetActive(true);
            return;
        }
    } else {
        if (!MainServerData::AppValueOn("MAIN_TEXT_TOP_YN_V2")) return;
        source = MainServerData::AppValueText("MAIN_TEXT_TOP_DATA_V2");
        if (source.empty()) return;
    }

    HKeyValueData list;
    if (!list.SetJsonString(source)) {
        m_log.WarnOnce("source", "The top text's data is no JSON; the banner is not shown");
        return;
    }
    const HKeyValueData entries = HKeyValueData::CreateDataWithNewKey(list, "ID");
    const std::string prefix = MainServerData::PlatformPrefix();
    // With the prefix "A_KO_" and version 2.5.0, "A_KO_2.5.0" is tried first, then "A_KO_DEFAULT".
    // A version entry with an empty "TEXT" hides the banner; the default is not tried then.
    const HKeyValueDataNode* entry = entries.FindChild(prefix + AppValue::AppCurVer());
    if (!entry) entry = entries.FindChild(prefix + "DEFAULT");
    if (!entry) return;
    const std::string line = MainServerData::Member(*entry, "TEXT");
    if (line.empty()) return;

    if (HDicMark* iconMark = a_view.DicMarks["IconTopText"]) {
        HSpriteSelector* icon = iconMark->hSpriteSelector();
        const int sprites = icon ? static_cast<int>(icon->SourceSprites.size()) : 0;
        const std::string iconText = MainServerData::Member(*entry, "ICON");
        const std::optional<double> index = MainServerData::Number(*entry, "ICON");
        // An empty "ICON" counts as readable and selects sprite 0, as does an index out of range,
        // such as 9 with four sprites. "abc" or "1.5" hides the icon, but the banner still
        // appears.
        const bool readable = iconText.empty() || (index && std::floor(*index) == *index);
        if (!readable)
            m_log.WarnOnce("ICON " + iconText, "The top text's \"ICON\" is no number: \"" + iconText + "\"");
        iconMark->object().SetActive(sprites > 0 && readable);
        if (icon && sprites > 0 && readable) {
            const int at = index ? static_cast<int>(*index) : 0;
            icon->Select(at >= 0 && at < sprites ? at : 0);
        }
    }
    HColor colour = HColor::Create();
    if (engine::Image* image = button->object().GetComponent<engine::Image>();
        image && colour.TryFromHexString(kColour))
        image->SetColor(colour.ToColor());
    text->SetPlainText(line);  // the server's words
    Clickable(*button, MainServerData::Member(*entry, "LINK"));
    button->object().SetActive(true);
}

}  // namespace vesko
