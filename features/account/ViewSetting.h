#pragma once

#include <string>
#include <vector>

#include "features/account/AccountScreen.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Task.h"

namespace vesko {

// The settings menu: alarm, unit and account screens, becoming a member, the display language, the four
// terms, leaving (members) and, behind 20 taps on the hidden bottom area within 20 seconds, the developer
// test mode with its log upload row. Rows follow the signed-in user's type at every re-activation, so a guest
// who has become a member sees the member rows on coming back. No bag.
class ViewSetting : public PublishedScript<ViewSetting, AccountScreen> {
public:
    static constexpr int kTestModeTaps = 20;
    static constexpr int kTestModeWindowSeconds = 20;

    ViewSetting() = default;
    ViewSetting(const ViewSetting& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void Refresh();

    void OnBtnAlarm();
    void OnBtnUnit();
    void OnBtnLanguage();
    void OnBtnChangeAccount();
    void OnBtnChangeToRegularMemeber();
    void OnBtnTerms(int a_nTerm);
    void OnBtnLeave();
    void OnBtnButtomArea();
    void OnBtnUploadLog();

    // The language picker's OK: the type stored, every open screen's texts, this screen, the reminders.
    void SelectLanguage(int a_nType);

    int testModeClickCount() const { return m_nTestModeClickCount; }
    bool testModeWindowRunning() const;
    const PopupPicker::ItemList& languageItems() const { return m_ltLanguageItems; }

    // "Text/" + language prefix + "_" + valid locale + "_clause_" + n, as the member sign-up shows them.
    static std::string TermName(int a_nTerm);
    // The first address, a line feed and the second; the ones there are when fewer came back.
    static std::string UploadToastText(const std::vector<std::string>& a_urls);

    // After the server has deleted the account: signs out, deletes the left account's diary and exports and
    // the native copy of the sign-in, then only the login screen with the farewell alert. Runs on without
    // the screen, which the pop destroys.
    static engine::Task<void> LeaveAsync();

private:
    engine::FrameTask TestModeWindow();
    void ShowButton(const char* a_szButton, bool a_bShow);

    bool m_bInit = false;
    PopupPicker::ItemList m_ltLanguageItems;
    int m_nTestModeClickCount = 0;
    engine::FrameTaskHandle m_testModeCheck;
};

}  // namespace vesko
