/*
 * Runs the side menu from its slide-in to the moment it is popped. OnInit wires the rows, hides
 * those that do not apply and starts the slide on the next frame; the button lock then marks a
 * running slide, and the end of each slide leads to the next step. Rows go to a screen, a map or
 * an outside page through a few shared helpers. Callbacks hold an engine::Ref to the menu and test
 * it first, because the menu may be destroyed before they run. Signing out is a free coroutine, so
 * it does not depend on the menu at all.
 */
#include "features/home/PopupMenu.h"

#include <string>

#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HParams.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/DrawerSlide.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/Task.h"
#include "platform/engine/Url.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

using Code = PopupAlert::ResultCode;

// Cuts blanks from both ends only: " a b\n" has first 1 and last 3, so three characters, "a b",
// are kept. A text of nothing but blanks returns early, since there is no first position to cut
// from.
std::string Trimmed(const std::string& a_strText) {
    const size_t first = a_strText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const size_t last = a_strText.find_last_not_of(" \t\r\n");
    return a_strText.substr(first, last - first + 1);
}

// Runs on its own: the menu is destroyed on the way (every popup goes), and the login screen must still come.
engine::Task<void> SignOutAsync() {
    // Navigation is looked up here and again after the two waits, since the pointer from before
    // them may no longer be valid.
    Navigation* nav = Navigation::current();
    if (nav) nav->ShowPopupLoading("", 10.0f);
    // Only the queued ad events go; whether they were accepted does not hold the sign-out up.
    // The callback is named, not a temporary of the co_await, which this compiler may destroy twice.
    DataSyncManager::BoolCallback ignore = [](bool) {};
    auto adSync = DataSyncManager::current().TrySyncAdDataAsync(std::move(ignore));
    co_await std::move(adSync);
    co_await AppData::current().user.LogoutAsync();
    nav = Navigation::current();
    if (!nav) co_return;
    nav->HidePopupLoading();
    nav->PopViewAll(true);
    nav->PopPopupAll(true);
    // Pushed last: the two calls above clear every screen and popup, and would take the login
    // screen with them if it came earlier.
    nav->PushView("ViewLogin");
}

}  // namespace

// A missing node and a blank value both give "", so callers need just one empty() test.
std::string PopupMenu::AppValueText(const std::string& a_strKey) {
    const HKeyValueDataNode* node = AppData::current().appValue.FindChild(a_strKey);
    return node ? Trimmed(node->Value()) : "";
}

// The order matters: the lists of marks and buttons are filled by InitDicObject before rows are
// wired or hidden, and m_appData is set before ApplyRowVisibility reads the user from it.
void PopupMenu::OnInit() {
    TakeBag();
    m_appData = &AppData::current();
    InitDicObject();
    WireRows();
    ApplyRowVisibility();
    ShowBadges();
    HDicMark* panel = DicMarks["Layout"];
    m_slide.Bind(panel ? &panel->object() : nullptr, _Animation.Get());
    // The dimming starts at 0, the same value the slide-in fades from, so the background does not
    // flash dark before the panel moves.
    m_slide.SetBackground(0, false);
    // Held from here until a few frames after the slide-in. OnDestroy lets go of it if the menu is
    // gone before that.
    m_slide.HoldFullFrameRate();
    const engine::Ref<PopupMenu> self(this);
    RunNextFrameOnMainThread(
        [self] {
            if (PopupMenu* p = self.Get()) p->SlideIn();
        },
        1);
}

void PopupMenu::WireRows() {
    popup_script::Wire(*this, "BtnBG", &PopupMenu::OnBtnClose);
    popup_script::Wire(*this, "BtnMenu01", &PopupMenu::OnBtnMenu01);
    popup_script::Wire(*this, "BtnMenu02", &PopupMenu::OnBtnMenu02);
    popup_script::Wire(*this, "BtnMenu03", &PopupMenu::OnBtnMenu03);
    popup_script::Wire(*this, "BtnMenu04", &PopupMenu::OnBtnMenu04);
    popup_script::Wire(*this, "BtnMenu11", &PopupMenu::OnBtnMenu11);
    popup_script::Wire(*this, "BtnMenu12", &PopupMenu::OnBtnMenu12);
    popup_script::Wire(*this, "BtnMenu13", &PopupMenu::OnBtnMenu13);
    popup_script::Wire(*this, "BtnMenu14", &PopupMenu::OnBtnMenu14);
    popup_script::Wire(*this, "BtnMenu15", &PopupMenu::OnBtnMenu15);
    popup_script::Wire(*this, "BtnMenu16", &PopupMenu::OnBtnMenu16);
    popup_script::Wire(*this, "BtnMenu17", &PopupMenu::OnBtnMenu17);
    popup_script::Wire(*this, "BtnMenu18", &PopupMenu::OnBtnMenu18);
    popup_script::Wire(*this, "BtnSetting", &PopupMenu::OnBtnSetting);
    popup_script::Wire(*this, "BtnLogout", &PopupMenu::OnBtnLogout);
}

// Sign-out depends on the user, the other rows on the locale. In Korea the two partner rows show
// only if their app value holds an address, while rows 03, 04 and 15 stay as the template has
// them. Elsewhere seven rows are hidden, and those not named here are left alone.
void PopupMenu::ApplyRowVisibility() {
    // Nobody to sign out before a sign-in (the menu opened over the login screen).
    SetRowActive("BtnLogout", m_appData->user.UserNo != 0);
    if (Locale::current() == "kr") {
        SetRowActive("BtnMenu11", true);
        SetRowActive("BtnMenu13", true);
        SetRowActive("BtnMenu17", !AppValueText("BUY_ME_A_COFFEE_URL").empty());
        SetRowActive("BtnMenu18", !AppValueText("BRUMELTA_URL").empty());
        return;
    }
    for (const char* row :
         {"BtnMenu03", "BtnMenu04", "BtnMenu11", "BtnMenu13", "BtnMenu15", "BtnMenu17", "BtnMenu18"})
        SetRowActive(row, false);
}

void PopupMenu::ShowBadges() {
    if (HDicMark* notice = DicMarks["NoticeNew"])
        notice->object().SetActive(AppDataFunc::IsShowNoticeNewBadge());
    if (HDicMark* article = DicMarks["HealthInfoNew"])
        article->object().SetActive(AppDataFunc::IsShowHealthInfoNewBadge());
}

// A name the template lacks is skipped, so one list of rows can serve templates that differ.
void PopupMenu::SetRowActive(const char* a_szButton, bool a_bActive) {
    if (engine::Button* button = Buttons[a_szButton]) button->object().SetActive(a_bActive);
}

// The buttons are locked for the whole slide and unlocked in OnVisibleAnimationEnd. The panel
// travels 720 units in 0.3 seconds while the dimming is complete after 0.1, a third of the way.
void PopupMenu::SlideIn() {
    LockButtons();
    m_slide.FreezePanel();
    const engine::Ref<PopupMenu> self(this);
    m_slide.Slide(kSlideDistance, kSlideInSeconds, 0, DrawerSlide::kDimAlpha, kFadeInSeconds, [self] {
        if (PopupMenu* p = self.Get()) p->OnVisibleAnimationEnd();
    });
}

// From here presses count again. The frame rate is released only kSettleFrames later, and not at
// all if a press has locked the buttons for the slide-out by then.
void PopupMenu::OnVisibleAnimationEnd() {
    UnlockButtons();
    m_bOpen = true;
    const engine::Ref<PopupMenu> self(this);
    RunNextFrameOnMainThread(
        [self] {
            // A slide-out that began meanwhile keeps the rate until it ends.
            if (PopupMenu* p = self.Get(); p && !p->IsButtonsLock()) p->m_slide.ReleaseFullFrameRate();
        },
        kSettleFrames);
}

void PopupMenu::OnBtnClose() {
    // The lock covers both slides, so the background and the back key do nothing while the panel
    // is still coming in or already leaving.
    if (IsButtonsLock()) return;
    m_bOpen = false;
    // Taken again because the settling callback may already have released it. If that callback is
    // still due, it sees the lock set below and leaves the rate alone.
    m_slide.HoldFullFrameRate();
    // Locked now rather than on the next frame, so that a second press in between cannot start a second
    // slide-out (whose end would pop the popup below).
    LockButtons();
    const engine::Ref<PopupMenu> self(this);
    RunNextFrameOnMainThread(
        [self] {
            PopupMenu* p = self.Get();
            if (!p) return;
            // The slide-in reversed: the same distance with a minus sign, and the dimming back to
            // 0 over the same 0.15 seconds. The lock is not lifted afterwards, as the end of this
            // slide pops the menu.
            p->m_slide.Slide(-kSlideDistance, kSlideOutSeconds, DrawerSlide::kDimAlpha, 0, kSlideOutSeconds,
                             [self] {
                                 if (PopupMenu* q = self.Get()) q->OnInvisibleAnimationEnd();
                             });
        },
        1);
}

void PopupMenu::OnInvisibleAnimationEnd() {
    m_slide.ReleaseFullFrameRate();
    Close();
}

bool PopupMenu::OnBtnEscape() {
    OnBtnClose();
    return false;
}

// Pops whatever popup is on top, so it may be called only while that is this menu. With an alert
// above, the alert would go instead.
void PopupMenu::Close() {
    if (Navigation* nav = Navigation::current()) nav->PopPopup(true);
}

// A null event means that nothing is counted, as for the settings row. The menu closes even when
// there is no navigation to push with, although Close then has nothing to pop either.
void PopupMenu::PushAndClose(const char* a_szEvent, const char* a_szView) {
    if (a_szEvent) FirebaseManager::LogEvent(a_szEvent);
    if (Navigation* nav = Navigation::current()) nav->PushView(a_szView);
    Close();
}

// SelBabyData comes before SelBabyID on purpose: it may make the first child the selected one, and
// the id read afterwards is then that child's. With no child at all the same screen opens in "Add"
// mode.
void PopupMenu::OnBtnMenu01() {
    FirebaseManager::LogEvent("H_UserInfo");
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // The selected child, or else the first one, which then becomes the selected one.
    if (m_appData->DataCache.SelBabyData())
        nav->PushView("ViewAddBaby",
                      HParams::Create()
                          .SetString("Mode", "Modify")
                          .SetInt("BabyID", static_cast<int>(m_appData->DataCache.SelBabyID())));
    else
        nav->PushView("ViewAddBaby", HParams::Create().SetString("Mode", "Add"));
    Close();
}

void PopupMenu::OnBtnMenu02() { PushAndClose("H_NoticeAlarm", "ViewNotice"); }
void PopupMenu::OnBtnMenu04() { PushAndClose("H_TrendyWarning", "ViewEpidemic"); }
// The two maps go through OpenMemberMap because they need a connection and a membership; the
// neighbouring rows open their screens unconditionally.
void PopupMenu::OnBtnMenu11() { OpenMemberMap("H_NorvelanthMap", "ViewMapFever"); }
void PopupMenu::OnBtnMenu12() { OpenMemberMap("H_MicrodustMap", "ViewMapDust"); }
void PopupMenu::OnBtnMenu13() { PushAndClose("H_HealthInformation", "ViewHealthInfo"); }
void PopupMenu::OnBtnMenu14() { PushAndClose("H_TempMeasureMethod", "ViewMeasureTip"); }
void PopupMenu::OnBtnMenu16() { PushAndClose("H_SuggestionInquiry", "ViewInputBugReport"); }
void PopupMenu::OnBtnSetting() { PushAndClose(nullptr, "ViewSetting"); }

void PopupMenu::OpenMemberMap(const char* a_szEvent, const char* a_szView) {
    FirebaseManager::LogEvent(a_szEvent);
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Tested before the membership, so an offline guest gets the toast and not the question. The
    // menu stays open, and the row can be pressed again.
    if (!HUtil::IsConnectedInternet()) {
        nav->ShowToast(Language::GetString("TEXT_NOT_CONNECTED_INTERNET"), 3.0f,
                       UIToast::TOAST_POS::POS_BOTTOM);
        return;
    }
    // Type 1 is the guest, the same test that OnBtnLogout uses to choose its text.
    if (m_appData->user.Type != 1) {
        nav->PushView(a_szView);
        Close();
        return;
    }
    // The menu stays open beneath the question and is still there after "No". Only "Yes" closes it
    // and leads to the membership screen.
    const engine::Ref<PopupMenu> self(this);
    nav->PushPopupAlert(
        Language::GetString("msg_join_regular_member"),
        [self](Code a_code, const HParams&) {
            if (a_code != Code::OK) return;
            // After the alert has gone, so that the menu is the top popup again.
            if (PopupMenu* p = self.Get())
                p->RunNextFrameOnMainThread(
                    [self] {
                        // Checked again, since the menu may have gone in the frame between. Close
                        // would then pop a popup that is not this one.
                        PopupMenu* q = self.Get();
                        if (!q) return;
                        q->Close();
                        if (Navigation* n = Navigation::current()) n->PushView("ViewChangeToRegularMemeber");
                    },
                    1);
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

// The row name serves only the log line. The result tells OpenPartnerLink whether to close the
// menu.
bool PopupMenu::OpenInBrowser(const std::string& a_strUrl, const char* a_szRow) {
    if (!engine::IsWebAddress(a_strUrl)) {
        engine::Log::Warning(std::string("PopupMenu: ") + a_szRow +
                             " has no http or https address to open; nothing is opened");
        return false;
    }
    return engine::OpenURL(a_strUrl);
}

// The address is a language text, so it can differ by language. The result is ignored, and the
// menu stays open whether or not the page opens.
void PopupMenu::OnBtnMenu15() {
    FirebaseManager::LogEvent("H_OfficialCafe");
    OpenInBrowser(Trimmed(Language::GetString("URL_CAFE_MAIN")), "BtnMenu15");
}

void PopupMenu::OpenPartnerLink(const char* a_szAppValue, const char* a_szRow) {
    // Read afresh on each press instead of being kept from OnInit, so the value can be empty by
    // now even though the row is showing. The press then does nothing.
    const std::string url = AppValueText(a_szAppValue);
    if (url.empty()) return;
    if (OpenInBrowser(url, a_szRow)) Close();
}

void PopupMenu::OnBtnMenu17() { OpenPartnerLink("BUY_ME_A_COFFEE_URL", "BtnMenu17"); }
void PopupMenu::OnBtnMenu18() { OpenPartnerLink("BRUMELTA_URL", "BtnMenu18"); }

void PopupMenu::OnBtnLogout() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // A guest is asked with a text of its own; the sign-out that follows is the same for both
    // kinds of user.
    const bool guest = m_appData->user.Type == 1;
    nav->PushPopupAlert(
        Language::GetString(guest ? "msg_logout_02" : "msg_logout_01"),
        [](Code a_code, const HParams&) {
            if (a_code == Code::OK) engine::Spawn(SignOutAsync());
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

// Runs however the menu ends. After a full slide-out the rate has already been released in
// OnInvisibleAnimationEnd, and this call comes second.
void PopupMenu::OnDestroy() {
    // Closed by a row while the rate was held: the release that was due never comes.
    m_slide.ReleaseFullFrameRate();
    PublishedScript::OnDestroy();
}

// The strings are the names under which the fields and handlers are registered, so a renamed
// member needs its entry changed too. "_Animation" is listed because the template sets it.
VESKO_COMPONENT(PopupMenu, .Base<HDicObject>()
                               .Field("ViewComponent", &PopupMenu::ViewComponent)
                               .Field("_Animation", &PopupMenu::_Animation)
                               .Method("OnInit", &PopupMenu::OnInit)
                               .Method("OnBtnEscape", &PopupMenu::OnBtnEscape)
                               .Method("OnBtnClose", &PopupMenu::OnBtnClose)
                               .Method("OnBtnMenu01", &PopupMenu::OnBtnMenu01)
                               .Method("OnBtnMenu02", &PopupMenu::OnBtnMenu02)
                               .Method("OnBtnMenu03", &PopupMenu::OnBtnMenu03)
                               .Method("OnBtnMenu04", &PopupMenu::OnBtnMenu04)
                               .Method("OnBtnMenu11", &PopupMenu::OnBtnMenu11)
                               .Method("OnBtnMenu12", &PopupMenu::OnBtnMenu12)
                               .Method("OnBtnMenu13", &PopupMenu::OnBtnMenu13)
                               .Method("OnBtnMenu14", &PopupMenu::OnBtnMenu14)
                               .Method("OnBtnMenu15", &PopupMenu::OnBtnMenu15)
                               .Method("OnBtnMenu16", &PopupMenu::OnBtnMenu16)
                               .Method("OnBtnMenu17", &PopupMenu::OnBtnMenu17)
                               .Method("OnBtnMenu18", &PopupMenu::OnBtnMenu18)
                               .Method("OnBtnSetting", &PopupMenu::OnBtnSetting)
                               .Method("OnBtnLogout", &PopupMenu::OnBtnLogout));

}  // namespace vesko
