#pragma once

#include <array>
#include <functional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace engine {
class InputField;
}
class ToggleButton;

// What the sign-up, guest, recovery and change-to-member screens share: their alerts, the server reply as
// they read it, the form rules, the four term toggles and closing by "BtnBack" or the back key (which the
// screen answers itself). Main thread only.
class AccountScreen : public ScreenScript<HView> {
public:
    static constexpr int kTermCount = 4;
    static constexpr const char* kPhoneNumber = "000-0000-0000";

    bool OnBtnEscape() override;
    void OnBtnBack();

    // The alert of a check or a reply: the key's text with "BTN_OK".
    static void Alert(const std::string& a_strKey);
    // Any other text with "BTN_OK".
    static void AlertText(const std::string& a_strText);
    // After an answer none of the screen's cases took: a server that gave none cannot be reached (and a guest
    // needs none); another answer offers the help page when the tables name one: "unknown_error" with
    // "BTN_YES" (the address in "URL_CAFE_ERROR" in the system browser) and "BTN_NO".
    static void AlertUnknownError(const std::string& a_strReply);
    // The reply's JSON object (inside its "response" element when it has one); empty for anything else.
    static HKeyValueData ReadReply(const std::string& a_strReply);
    // Its "rc", 0 when missing or not a number.
    static int ReplyCode(HKeyValueData& a_reply);
    static std::string Member(HKeyValueData& a_reply, const char* a_szKey);
    // 8 to 16 characters with an ASCII digit and an ASCII letter; anything else, spaces too, counts along.
    static bool IsPasswordString(const std::string& a_strPassword);
    // Length in characters (not bytes), for the ID rules that test nothing else.
    static bool LengthWithin(const std::string& a_strText, size_t a_nMin, size_t a_nMax);

    engine::InputField* Field(const char* a_szMark);
    ToggleButton* Term(int a_nIndex) const { return m_tbtnTerms[static_cast<size_t>(a_nIndex)].Get(); }

protected:
    AccountScreen() = default;
    AccountScreen(const AccountScreen& a_other) : ScreenScript(a_other) {}

    template <class S>
    void Wire(const char* a_szButton, void (S::*a_method)()) {
        engine::Button* button = Buttons[a_szButton];
        if (!button) return;
        engine::Ref<S> self(static_cast<S*>(this));
        button->onClick().AddListener([self, a_method] {
            if (S* s = self.Get()) (s->*a_method)();
        });
    }

    // Looks up the toggles and term buttons, switches every toggle off and, outside "kr", hides the rows of
    // terms 3 and 4 with their toggles on. a_termName(n) names the HTML resource of term n (1 to 4).
    void InitTerms(std::function<std::string(int)> a_termName);
    bool AllTermsAgreed() const;
    void ShowTerm(int a_nTerm);

private:
    std::array<engine::Ref<ToggleButton>, kTermCount> m_tbtnTerms;
    std::function<std::string(int)> m_termName;
};

}  // namespace vesko
