/*
 * Wires four template buttons by name to handlers that close the popup, open the bug-report
 * screen, open the store page or end the application. The back key shares the close button's path.
 * The review handler stores its record in two places: the flag and the time through UiHooks, the
 * version through AppHooks.
 */
#include "framework/ui/popups/PopupQuit.h"

#include <string>

#include "framework/core/AppHooks.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/ClosePopup.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"

namespace vesko {

void PopupQuit::OnInit() {
    TakeBag();
    InitDicMarks();
    InitButtons();
    popup_script::Wire(*this, "BtnClose", &PopupQuit::OnBtnClose);
    popup_script::Wire(*this, "BtnV01", &PopupQuit::OnBtnBugReport);
    popup_script::Wire(*this, "BtnV02", &PopupQuit::OnBtnReview);
    popup_script::Wire(*this, "BtnV03", &PopupQuit::OnBtnQuit);
}

void PopupQuit::OnBtnClose() { ClosePopup(ViewComponent.Get()); }

void PopupQuit::OnBtnBugReport() {
    OnBtnClose();
    // Without a current navigation the popup just closes and no screen follows.
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewInputBugReport");
}

void PopupQuit::OnBtnReview() {
    // Held for the whole method, so the flag, the time and the platform test use the same hooks
    // object.
    std::shared_ptr<UiHooks> ui = UiHooks::Get();
    ui->SetBool("REVIEW_URL_MOVED", true);
    AppHooks::Get()->SetString("REVIEW_URL_VERSION", Config::GetString("APP_VER"));
    ui->SetDateTime("REVIEW_URL_MOVE_DATETIME", HTime::Now());
    // Every platform other than iOS reads the URL_GOOGLE_PLAY entry.
    engine::OpenURL(Config::GetString(ui->Platform().bIsIOS ? "URL_APP_STORE" : "URL_GOOGLE_PLAY"));
}

// Does not close the popup first; the end is left to FinishApp.
void PopupQuit::OnBtnQuit() { UiHooks::Get()->FinishApp(); }

// False: the popup is already closed, so the navigation has nothing to pop for this key press.
bool PopupQuit::OnBtnEscape() {
    OnBtnClose();
    return false;
}

VESKO_COMPONENT(PopupQuit, .Base<HDicObject>()
                               .Field("ViewComponent", &PopupQuit::ViewComponent)
                               .Method("OnInit", &PopupQuit::OnInit)
                               .Method("OnBtnClose", &PopupQuit::OnBtnClose)
                               .Method("OnBtnBugReport", &PopupQuit::OnBtnBugReport)
                               .Method("OnBtnReview", &PopupQuit::OnBtnReview)
                               .Method("OnBtnQuit", &PopupQuit::OnBtnQuit));

}  // namespace vesko
