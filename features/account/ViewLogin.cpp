/*
 * Takes an ID and password, signs in through the AccountEdition that Edition() returns, and moves
 * on to that edition's main view. OnInit prepares the fields and buttons; OnBtnLogin then locks
 * the screen and sends the request, and either OnLoginAnswer or the timer in UnlockWhenSilent
 * gives the buttons back. The two share m_nPendingSignIn, which tells a timer whether its own
 * sign-in is still open. A sign-up screen returns by another path, CbGoToMain, which signs in with
 * no input from the fields.
 */
#include "features/account/ViewLogin.h"

#include "app/core/settings/DataManager.h"
#include "features/account/AccountEdition.h"
#include "features/account/LoginReply.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

const AccountEdition& ViewLogin::Edition() const { return AccountEdition::Parents(); }

void ViewLogin::OnInit() {
    // Listeners are added below, so after a second run one tap on the login button would send two
    // sign-ins.
    if (m_bInit) return;
    m_bInit = true;
    TakeBag();
    const AccountEdition& edition = Edition();
    edition.LogLoginEvent();
    InitDicObject();
    InitToggleButtons();
    auto mark = [this](const char* a_szName) { return DicMarks[a_szName]; };
    if (HDicMark* id = mark("InputFieldID")) m_ifID.Reset(id->inputField());
    if (HDicMark* pw = mark("InputFieldPW")) m_ifPW.Reset(pw->inputField());
    if (HDicMark* toggle = mark("TogglePassword")) m_tgPW.Reset(toggle->toggleButton());
    // Anything but exactly "Y", an empty value included, hides the guest button together with the
    // separator mark beside it.
    if (edition.AppValue("ALLOW_SIGNUP_GUEST") != "Y") {
        if (HDicMark* pipe = mark("PipeGuest")) pipe->object().SetActive(false);
        if (engine::Button* guest = Buttons["BtnGuest"]) guest->object().SetActive(false);
    }
    Wire("BtnLogin", &ViewLogin::OnBtnLogin);
    Wire("BtnJoin", &ViewLogin::OnBtnJoin);
    Wire("BtnGuest", &ViewLogin::OnBtnGuest);
    Wire("BtnFindID", &ViewLogin::OnBtnFindID);
    Wire("BtnResetPW", &ViewLogin::OnBtnResetPW);

    // The fields are filled only if an ID, type 0 and a stored password are all present; an ID
    // alone leaves both as they were. A missing type reads as 0 and so counts as a regular member.
    const std::string id = DataManager::GetDecryptedString("LAST_LOGIN_ID");
    // A guest's credentials (type 1) are never shown.
    if (!id.empty() && DataManager::GetInt("LAST_LOGIN_TYPE", 0) == 0 &&
        !DataManager::GetDecryptedString("LAST_LOGIN_PW").empty() && m_ifID && m_ifPW) {
        m_ifID->SetText(id);
        // Set without a change event and before the listener below is added, so filling the field
        // is not taken for the user's first edit.
        m_ifPW->SetTextWithoutNotify(kPlaceholder);
        m_bPlaceholder = true;
        // With the toggle shown, the user could reveal the placeholder and take it for the real
        // password.
        if (HDicMark* toggle = mark("TogglePassword")) toggle->object().SetActive(false);
    }
    engine::Ref<ViewLogin> self(this);
    if (engine::InputField* pw = m_ifPW.Get()) {
        // The first edit makes the field a typed password, whatever it then holds.
        pw->onValueChanged().AddListener([self](std::string) {
            if (ViewLogin* s = self.Get()) s->m_bPlaceholder = false;
        });
    }
    if (ToggleButton* toggle = m_tgPW.Get()) {
        toggle->OnToggleChanged.AddListener([self](bool a_bOn, ToggleButton*) {
            ViewLogin* s = self.Get();
            engine::InputField* pw = s ? s->m_ifPW.Get() : nullptr;
            if (pw)
                pw->SetContentType(a_bOn ? engine::InputField::ContentType::Standard
                                         : engine::InputField::ContentType::Password);
        });
    }
    edition.ReportScreenView(edition.LoginView());
}

// Connects a click to a member function. A layout without the named button is accepted and simply
// gets no listener; the Ref is checked at each click because the view may be gone by then.
void ViewLogin::Wire(const char* a_szButton, void (ViewLogin::*a_method)()) {
    engine::Button* button = Buttons[a_szButton];
    if (!button) return;
    engine::Ref<ViewLogin> self(this);
    button->onClick().AddListener([self, a_method] {
        if (ViewLogin* s = self.Get()) (s->*a_method)();
    });
}

void ViewLogin::Alert(const char* a_szKey) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Language::GetString(a_szKey), {}, "", Language::GetString("BTN_OK"));
}

void ViewLogin::OnBtnLogin() {
    const std::string id = m_ifID ? m_ifID->text() : "";
    const std::string typed = m_ifPW ? m_ifPW->text() : "";
    if (id.empty()) return Alert("input_id");
    if (typed.empty()) return Alert("input_pass");
    // Sent as typed: a member's password may hold spaces.
    std::string password = typed;
    bool encrypted = false;
    // The field's text is only the placeholder here, so the stored value goes out in its place,
    // and the encrypted flag tells Login() which of the two forms it receives.
    if (m_bPlaceholder) {
        password = DataManager::GetDecryptedString("LAST_LOGIN_PW");
        encrypted = !password.empty();
    }
    LockObjects();
    // An edition whose wait is 0 gets neither the button lock nor a timer, and relies on the
    // answer alone to release LockObjects().
    if (const double wait = Edition().SilentSignInSeconds(); wait > 0) {
        // Held against a second sign-in while this one may still answer.
        LockButtons();
        m_nPendingSignIn = ++m_nSignIns;
        StartFrameTask(UnlockWhenSilent(m_nPendingSignIn, wait));
    }
    engine::Ref<ViewLogin> self(this);
    Edition().Login(id, std::move(password), encrypted, [self](std::string a_strReply) {
        if (ViewLogin* s = self.Get()) s->OnLoginAnswer(a_strReply);
    });
}

engine::FrameTask ViewLogin::UnlockWhenSilent(int a_nSignIn, double a_seconds) {
    co_await engine::Seconds{a_seconds};
    // Each timer knows its own sign-in by number. If sign-in 1 was answered and sign-in 2 is now
    // open, timer 1 wakes, finds 2 instead of 1 and leaves the lock of sign-in 2 alone.
    if (m_nPendingSignIn != a_nSignIn) co_return;
    m_nPendingSignIn = 0;
    UnlockButtons();
}

void ViewLogin::OnLoginAnswer(const std::string& a_strReply) {
    // Everything is unlocked before the reply is read, so each return below leaves a usable
    // screen. Clearing the pending number also makes a timer that is still running end without
    // effect.
    UnlockObjects();
    m_nPendingSignIn = 0;
    UnlockButtons();
    const LoginReply reply = LoginReply::Read(a_strReply);
    // Both conditions must hold: an rc of 1 without a signed-in edition falls through to the
    // general error alert.
    if (reply.rc == 1 && Edition().SignedIn()) return GoToMainView();
    // The client has told of a wrong ID or password; any other failure (no reply, an error, a malformed
    // success) says so here.
    if (reply.rc == -1) return;
    const bool noNetwork =
        engine::Platform::InternetReachability() == engine::NetworkReachability::NotReachable;
    // A missing answer is blamed on the device's network only if the platform also reports none;
    // otherwise the checks go on below.
    if (reply.noAnswer && noNetwork) return Alert("COMMON_ERROR_ALERT_1000");
    // A network without the server (the call got no reply at all) says so, and that a guest needs none; the
    // clinic edition has no guest to offer.
    const bool parents = &Edition() == &AccountEdition::Parents();
    // The edition is recognised by address, which relies on Parents() returning the same object on
    // each call. Only that edition, and only without a connection, gets "server_unreachable".
    Alert(parents && !HUtil::IsConnectedInternet() ? "server_unreachable" : "COMMON_ERROR_ALERT_ERROR");
}

void ViewLogin::CbGoToMain() {
    engine::Ref<ViewLogin> self(this);
    // A failed automatic sign-in raises no alert here; the login screen just stays for the user to
    // sign in by hand.
    Edition().TryAutoLogin([self](std::string a_strReply) {
        ViewLogin* s = self.Get();
        if (s && LoginReply::Read(a_strReply).rc == 1 && s->Edition().SignedIn()) s->GoToMainView();
    });
}

void ViewLogin::PushSignUp(const char* a_szView) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    engine::Ref<ViewLogin> self(this);
    nav->PushView(a_szView, HParams::Create().SetCallback("cbGoToMain", [self] {
        if (ViewLogin* s = self.Get()) s->CbGoToMain();
    }));
}

void ViewLogin::OnBtnJoin() { PushSignUp("ViewSignUp"); }
void ViewLogin::OnBtnGuest() { PushSignUp("ViewSignUpGuest"); }

void ViewLogin::OnBtnFindID() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewFindID");
}

void ViewLogin::OnBtnResetPW() {
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewResetPW");
}

void ViewLogin::OnBtnBack() {
    Navigation* nav = Navigation::current();
    if (nav && ViewComponent) nav->PopView(ViewComponent.Get(), true);
}

void ViewLogin::GoToMainView() {
    if (Navigation* nav = Navigation::current()) {
        // Popping comes first, as it would otherwise remove the new main view too.
        nav->PopViewAll(true);
        nav->PushView(Edition().MainView());
    }
}

VESKO_COMPONENT(ViewLogin, .Base<HDicObject>()
                               .Field("ViewComponent", &ViewLogin::ViewComponent)
                               .Method("OnInit", &ViewLogin::OnInit)
                               .Method("OnBtnLogin", &ViewLogin::OnBtnLogin)
                               .Method("OnBtnBack", &ViewLogin::OnBtnBack)
                               .Method("OnBtnEscape", &ViewLogin::OnBtnEscape));

}  // namespace vesko
