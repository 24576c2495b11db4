/*
 * Gives the account screens their common alerts, reply reading, form checks and term toggles. A
 * server reply passes through ReadReply, then ReplyCode and Member pick values from it, and an
 * answer no case handles ends in AlertUnknownError with the raw reply text. InitTerms has to run
 * before AllTermsAgreed and ShowTerm are of use, since it fills the toggle references and the term
 * names both depend on. Alerts and closing go through the current Navigation and do nothing when
 * there is none.
 */
#include "features/account/AccountScreen.h"

#include <utility>

#include "features/account/LoginReply.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/Utf8.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/core/text/PackagedText.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/InputField.h"

namespace vesko {

// The back key takes the same path as the back button, and the result is false whether or not a
// view was popped.
bool AccountScreen::OnBtnEscape() {
    OnBtnBack();
    return false;
}

void AccountScreen::OnBtnBack() {
    Navigation* nav = Navigation::current();
    if (HView* view = ViewComponent.Get(); nav && view) nav->PopView(view, true);
}

void AccountScreen::Alert(const std::string& a_strKey) { AlertText(Language::GetString(a_strKey)); }

void AccountScreen::AlertText(const std::string& a_strText) {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(a_strText, {}, "", Language::GetString("BTN_OK"));
}

void AccountScreen::AlertUnknownError(const std::string& a_strReply) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Tested first, because a server that gave no answer calls for another message than an answer
    // nobody understood.
    if (LoginReply::Read(a_strReply).noAnswer) return Alert("server_unreachable");
    // Without an address the "BTN_YES" button would have nothing to open, so a plain alert is
    // shown instead.
    if (Language::GetString("URL_CAFE_ERROR").empty()) return Alert("COMMON_ERROR_ALERT_ERROR");
    nav->PushPopupAlert(
        Language::GetString("unknown_error"),
        [](PopupAlert::ResultCode a_code, const HParams&) {
            // The lambda captures nothing, so it stays valid if the screen closes before the
            // popup. The address is looked up again when the button is pressed.
            if (a_code == PopupAlert::ResultCode::OK) engine::OpenURL(Language::GetString("URL_CAFE_ERROR"));
        },
        "", Language::GetString("BTN_YES"), Language::GetString("BTN_NO"));
}

HKeyValueData AccountScreen::ReadReply(const std::string& a_strReply) {
    return HKeyValueData::FromJsonString(LoginReply::Unwrapped(a_strReply));
}

// Member gives an empty string for a missing "rc", which the fallback turns into 0, the same
// result as for text that is no number.
int AccountScreen::ReplyCode(HKeyValueData& a_reply) { return HString::ToAtoi(Member(a_reply, "rc"), 0); }

std::string AccountScreen::Member(HKeyValueData& a_reply, const char* a_szKey) {
    const HKeyValueDataNode* node = a_reply.FindChild(a_szKey);
    return node ? node->Value() : std::string();
}

bool AccountScreen::IsPasswordString(const std::string& a_strPassword) {
    // For example "abcd1234" passes, "abcdefgh" fails for want of a digit and "abc123" for its
    // length of 6.
    return LengthWithin(a_strPassword, 8, 16) && HString::ISContainNumberChar(a_strPassword) &&
           HString::ISContainAlphabetChar(a_strPassword);
}

bool AccountScreen::LengthWithin(const std::string& a_strText, size_t a_nMin, size_t a_nMax) {
    size_t count = 0;
    // Counting stops one past the maximum, so a very long text is not read to its end: with a
    // maximum of 16 the count ends at 17 and the check fails. Two Hangul syllables and "ab" take 8
    // bytes but count as 4.
    for (size_t pos = 0; pos < a_strText.size() && count <= a_nMax; ++count)
        if (!utf8::Decode(a_strText, pos)) ++pos;  // a stray byte counts as one character
    return count >= a_nMin && count <= a_nMax;
}

engine::InputField* AccountScreen::Field(const char* a_szMark) {
    // A missing mark gives null, so callers have to check the result before using the field.
    HDicMark* mark = DicMarks[a_szMark];
    return mark ? mark->inputField() : nullptr;
}

void AccountScreen::InitTerms(std::function<std::string(int)> a_termName) {
    m_termName = std::move(a_termName);
    // Must come before the loop below, which looks the toggles up by name.
    InitToggleButtons();
    static constexpr const char* kToggles[kTermCount] = {"ToggleButtonTerm01", "ToggleButtonTerm02",
                                                         "ToggleButtonTerm03", "ToggleButtonTerm04"};
    for (int i = 0; i < kTermCount; ++i) {
        m_tbtnTerms[static_cast<size_t>(i)].Reset(ToggleButtons[kToggles[i]]);
        if (ToggleButton* toggle = Term(i)) toggle->SetButtonOn(false);
    }
    // Outside "kr" nobody can tap the hidden toggles of terms 3 and 4. They are switched on below,
    // after the loop has switched all four off; in the other order AllTermsAgreed could never hold
    // there.
    const bool korea = Locale::current() == "kr";
    for (const char* line : {"AgreeLine03", "AgreeLine04"})
        if (HDicMark* mark = DicMarks[line]) mark->object().SetActive(korea);
    // Elsewhere only the first two terms are asked for.
    if (!korea)
        for (int i = 2; i < kTermCount; ++i)
            if (ToggleButton* toggle = Term(i)) toggle->SetButtonOn(true);
    // The listeners hold a Ref instead of a bare pointer, so a click after the screen is gone
    // finds null and does nothing.
    engine::Ref<AccountScreen> self(this);
    static constexpr const char* kViews[kTermCount] = {"BtnViewTerms01", "BtnViewTerms02", "BtnViewTerms03",
                                                       "BtnViewTerms04"};
    for (int i = 0; i < kTermCount; ++i)
        if (engine::Button* button = Buttons[kViews[i]])
            button->onClick().AddListener([self, i] {
                // Indexes run from 0 but terms are numbered from 1, so the button at index 0 opens
                // term 1.
                if (AccountScreen* s = self.Get()) s->ShowTerm(i + 1);
            });
}

bool AccountScreen::AllTermsAgreed() const {
    for (int i = 0; i < kTermCount; ++i) {
        const ToggleButton* toggle = Term(i);
        // A toggle that was not found counts as not agreed, so a layout lacking one of the four
        // blocks agreement.
        if (!toggle || !toggle->On()) return false;
    }
    return true;
}

void AccountScreen::ShowTerm(int a_nTerm) {
    if (!m_termName) return;
    const std::string name = m_termName(a_nTerm);
    const std::optional<std::string> html = PackagedText::Load(name);
    // A missing text is only logged; the web view still opens, with an empty page.
    if (!html) engine::Log::Warning("AccountScreen: no term text " + name);
    if (Navigation* nav = Navigation::current())
        nav->PushWebView("", html.value_or(""), Language::GetString("title_clause"), true, false);
}

}  // namespace vesko
