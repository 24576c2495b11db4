#include "features/account/ViewStart.h"

#include "app/core/AppManager.h"
#include "framework/core/text/Language.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewStart::OnInit() {
    TakeBag();
    InitDicObject();
    m_bInit = true;
    ShowStatus();
}

void ViewStart::Update() {
    if (m_bInit) ShowStatus();
}

std::string ViewStart::StatusText() {
    if (!AppManager::AppLaunchApiCalled) return "";
    return Language::GetString(AppManager::OFFLINE_MODE ? "start_status_offline" : "start_status_online");
}

void ViewStart::ShowStatus() {
    // Offline mode may change later (a resume, the server call base), so the line follows it.
    const std::string status = StatusText();
    if (status == m_strShown) return;
    m_strShown = status;
    if (engine::Text* text = Texts["TextStatus"]) text->SetText(status);
}

VESKO_COMPONENT(ViewStart, .Base<HDicObject>()
                               .Field("ViewComponent", &ViewStart::ViewComponent)
                               .Method("OnInit", &ViewStart::OnInit)
                               .Method("OnBtnEscape", &ViewStart::OnBtnEscape));

}  // namespace vesko
