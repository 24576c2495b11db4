#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;
class Gauge;
class HSpriteSelector;
class MainLocationPopup;
struct MainFeverRows;
class MainReviewBanner;
class MainStartSequence;
class MainTopNotice;
class MainTopText;

namespace engine {
class Button;
class Text;
}  // namespace engine

// The home screen of a signed-in user: the selected child (name and photo), its newest temperature of the
// last 12 hours with the advice on when to measure again, and today's fever-reducer amounts against the
// daily maxima of the two reducer families. Each refresh also closes the child's open fever episode once no
// reading of the last four days reaches the fever thresholds. Its buttons open the diary's screens; it
// handles the home-screen widget intents and keeps itself open on the back key.
class ViewMain : public PublishedScript<ViewMain, ScreenScript<HView>> {
public:
    // The "call_id" of the last intent acted on in this process.
    static inline int m_nLastCallWidgetID = -1;

    ViewMain() = default;
    ViewMain(const ViewMain& a_other) : PublishedScript(a_other) {}

    void Awake() override;
    void OnInit() override;
    // Review popup or quit ad; never lets the view stack pop the main screen.
    bool OnBtnEscape() override;
    void OnApplicationPause(bool a_bPaused) override;
    void OnDestroy() override;

    // --- State (ViewMain.cpp, ViewMainFever.cpp, ViewMainReducer.cpp) ---
    void UpdateView();
    void UpdateData(bool a_bForceUpdate);
    // How a refresh reads the diary: in the frame, for a child whose values are not shown yet (nothing may
    // stand for them meanwhile), or on a worker while the values shown stay until its answer.
    enum class DiaryRead { InFrame, OnWorker };
    void UpdateFeverView(DiaryRead a_read = DiaryRead::OnWorker);
    void UpdateReducerView(DiaryRead a_read = DiaryRead::OnWorker);
    void UpdateBadge();

    // --- Actions (ViewMainActions.cpp) ---
    void OnBtnMenu();
    void OnBtnChild();
    void OnBtnBabyPhoto() { OnBtnChild(); }
    // "ViewAddBaby" in the add mode; a save refreshes this screen. Also the entry screens' way to it.
    void OnBtnAddBaby();
    void OnBtnRecentReport();
    void OnBtnMeasureHistory();
    void OnBtnGraph();
    void OnBtnTimeline();
    void OnBtnReport();
    void OnBtnInputTemp();
    void OnBtnMedicine();
    void OnBtnMemo();
    void OnBtnReducerInfo();
    void OnBtnReducerInfoBG();
    void OnBtnNFC();
    void OnBtnBluetooth();
    void OnBtnQuarelvine();
    void OnInitCovid();
    void OnBtnBack();
    // The widget and reminder intent check; a_cbProcEnd (may be empty) runs once it is over.
    void ProcIntentParams(HRunnable::Func a_cbProcEnd);

    // The selected child's name; "" without one.
    static std::string ChildNameText();

    // --- Start sequence and banners (MainStartSequence, MainTopNotice, MainTopText, MainLocationPopup,
    // MainReviewBanner) ---
    void OnInitTopNotice();
    void OnInitLocationPopup();
    void UpdateTopText();
    void CheckReviewBanner();
    // None before the first activation, or without a dispatcher.
    const MainStartSequence* startSequence() const { return m_startSequence.get(); }

    // Set when the start sequence has ended.
    bool m_bInitProc = false;
    bool m_bInitBanner = false;
    HKeyValueDataNode::Ptr m_dataLocationPopup;

    // What the screen last worked out; read by tests and the start sequence.
    bool isInit() const { return m_bInit; }
    int64_t viewBabyID() const { return m_nViewBabyID; }
    int noticeTabIndex() const { return m_nNoticeTabIndex; }
    bool existRecentReport() const { return m_bExistRecentReport; }
    // The syncs this screen started (they outlive it) that have not answered yet.
    static int SyncsRunning() { return s_nSyncsRunning; }
    // The syncs of a run whose engine has ended never answer: the next run counts from none.
    static void ForgetSyncsForTests() { s_nSyncsRunning = 0; }
    // Fever and reducer refreshes that have run to their end (or stopped at a failure).
    int feverRefreshes() const { return m_nFeverDone; }
    int reducerRefreshes() const { return m_nReducerDone; }
    // Refreshes started and not yet ended: at their end, dropped for a later one, or stopped with the screen.
    int refreshesRunning() const { return *m_refreshesRunning; }

private:
    // Counts a refresh as running for as long as its task lives, however the task ends.
    class RunningRefresh {
    public:
        explicit RunningRefresh(std::shared_ptr<int> a_count) : m_count(std::move(a_count)) { ++*m_count; }
        ~RunningRefresh() { --*m_count; }
        RunningRefresh(const RunningRefresh&) = delete;
        RunningRefresh& operator=(const RunningRefresh&) = delete;

    private:
        std::shared_ptr<int> m_count;
    };

    // Shows the assessment's mark in the colour of its level with its label, or hides them without one.
    void ShowRecentReport(const HKeyValueDataNode::Ptr& a_result);
    void WireButtons();
    void UpdatePhoto(const std::string& a_strUrl);
    void UpdateNFCButton();
    void ShowObject(const char* a_szName, bool a_bActive);
    engine::Object* Marked(const char* a_szName);

    engine::FrameTask PhotoTask(std::string a_strUrl);
    engine::FrameTask BluetoothStateTask();
    engine::FrameTask BluetoothTask();
    void AfterSync();
    engine::FrameTask FeverTask(DiaryRead a_read);
    engine::FrameTask ReducerTask(DiaryRead a_read);
    void ShowNewestReading(MainFeverRows& a_rows, const DateTime& a_now);
    void ShowReducers(const std::array<float, 2>& a_max, bool a_bMg, HKeyValueData& a_doses);
    // The dialog "non_baby"'s yes: the add-child entry a tenth of a second later.
    void AddBabyLater();
    void PushAndEnd(const char* a_szView, HRunnable::Func a_cbProcEnd);

    // m_nViewBabyID while the user has no child (local children have negative ids).
    static constexpr int64_t kNoChild = std::numeric_limits<int64_t>::min();

    static inline int s_nSyncsRunning = 0;

    AppData* m_appData = nullptr;
    engine::Ref<engine::Text> m_textBabyName;
    engine::Ref<HSpriteSelector> m_sprBabyPhoto;
    engine::Ref<engine::Text> m_textRecentBabyTemp;
    engine::Ref<engine::Text> m_textMeasureHistory;
    engine::Ref<engine::Text> m_textMedicineHistory;
    std::array<engine::Ref<Gauge>, 2> m_gaugeMedicine;
    std::array<engine::Ref<engine::Text>, 2> m_textMedicine;
    engine::Ref<engine::Button> m_btnNFC;
    engine::Ref<engine::Button> m_btnBLE;
    bool m_bInit = false;
    int64_t m_nViewBabyID = 0;
    std::string m_strPhotoUrlCur;
    int m_nNoticeTabIndex = -1;
    bool m_bExistRecentReport = false;
    int m_nFeverStarted = 0;
    int m_nFeverDone = 0;
    int m_nReducerStarted = 0;
    int m_nReducerDone = 0;
    // Shared with each refresh's guard, which may outlive the screen when the engine drops its tasks.
    std::shared_ptr<int> m_refreshesRunning = std::make_shared<int>(0);
    std::shared_ptr<MainStartSequence> m_startSequence;
    std::shared_ptr<MainTopNotice> m_topNotice;
    std::shared_ptr<MainTopText> m_topText;
    std::shared_ptr<MainLocationPopup> m_locationPopup;
    std::shared_ptr<MainReviewBanner> m_reviewBanner;
};

}  // namespace vesko
