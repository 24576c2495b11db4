#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/vaccine/ReactionDiaryScreen.h"
#include "framework/core/data/HParams.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/pickers/MassiveDatePicker.h"
#include "framework/ui/pickers/MassiveTimePicker.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// A signed-in member (user 12, whose session the file server knows) with child 5 selected, over the real
// diary file, the loopback file server and the gallery stand-in fed from a temporary pictures folder; the
// reaction diaries are opened through the navigation and their answers are recorded.
class ReactionDiaryWorld : public ::testing::Test {
protected:
    static constexpr int64_t kChild = 5;

    explicit ReactionDiaryWorld(AppWorld::Options a_options = {}) : world(std::move(a_options)) {}

    void Start(int a_nLanguage = 1) {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.StepUntil([&] {
            return world.TopView() == "ViewMain" && world.TopPopup().empty() && AppWorld::MainScreenSettled();
        }));
        SeedChild();
        Language::SetLANGUAGE_TYPE(a_nLanguage);
    }
    // Starts the app again over the same files, back on the main screen.
    void RestartApp() {
        ASSERT_TRUE(world.Restart());
        ASSERT_TRUE(world.StepUntil([&] {
            return world.TopView() == "ViewMain" && world.TopPopup().empty() && AppWorld::MainScreenSettled();
        }));
    }
    // A round of a test in the language: the first starts the app, a later one restarts it.
    void StartIn(int a_nLanguage, bool a_bRestart) {
        if (!a_bRestart) return Start(a_nLanguage);
        RestartApp();
        if (::testing::Test::HasFatalFailure()) return;
        // The diary file outlives the restart: the child is still stored, and a seed stamped in the same
        // second as the first one is not newer, so the merge keeps the stored row and answers false.
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(kChild);
        ASSERT_NE(AppData::current().DataCache.GetBabyData(kChild), nullptr)
            << "the child outlives the restart";
        Language::SetLANGUAGE_TYPE(a_nLanguage);
    }
    void SeedChild() {
        ASSERT_TRUE(world.SeedChild({{"_id", std::to_string(kChild)},
                                     {"name", "Ari"},
                                     {"birthday", "2023-03-01"},
                                     {"weight", "12"}}));
        AppData::current().DataCache.UpdateBabyListCache();
        AppData::current().DataCache.SetSelBabyID(kChild);
    }

    // Pushes the screen with the bag and waits for its first frames.
    template <class Screen>
    Screen* Open(const std::string& a_strName, HParams a_params = {}) {
        Navigation::current()->PushView(a_strName, std::move(a_params));
        EXPECT_TRUE(
            world.StepUntil([&] { return Screen::current() != nullptr && world.TopView() == a_strName; }));
        world.StepFrames(3);
        return Screen::current();
    }
    // The editor bag of a stored record, as the timeline gives it.
    HParams EditBag(const HKeyValueDataNode::Ptr& a_record, bool a_bFromTimeline = false) {
        HParams params;
        params.Set("DataItem", a_record);
        params.SetCallback<HParams>("Callback", [this](HParams a_p) { answers.push_back(std::move(a_p)); });
        if (a_bFromTimeline) params.SetString("From", "Timeline");
        return params;
    }
    // A record of the child in the diary file.
    HKeyValueDataNode::Ptr SeedRecord(const std::string& a_strType,
                                      std::vector<std::pair<std::string, std::string>> a_fields) {
        const std::string now = HString::ToDateTimeToA(HTime::Now());
        HKeyValueData row;
        row.SetChild("_id", std::to_string(m_nNextId--));
        row.SetChild("baby_id", std::to_string(kChild));
        row.SetChild("type", a_strType);
        row.SetChild("date", now);
        row.SetChild("is_delete", "0");
        row.SetChild("app_code", "100");
        row.SetChild("memo", "kept");
        row.SetChild("last_update_de", now);
        for (auto& [k, v] : a_fields) row.SetChild(k, v);
        EXPECT_TRUE(AppData::current().dbFever->UpdateMDDataItem(*row.ToKeyValueDataNode()));
        return Stored(row["_id"].Value());
    }
    // Every stored record of the type for the child, deleted ones included, oldest first (local ids count
    // down).
    std::vector<HKeyValueDataNode::Ptr> Records(int a_nType) {
        std::vector<HKeyValueDataNode::Ptr> rows;
        HKeyValueData all =
            AppData::current().dbFever->GetMDDataItems(a_nType, kChild, {}, "order by _id desc", true);
        for (int i = 0; i < all.Count(); ++i) rows.push_back(all[i]);
        return rows;
    }
    HKeyValueDataNode::Ptr Stored(const std::string& a_strId) {
        HKeyValueData rows = AppData::current().dbFever->GetMDDataItems(
            0, kChild, DBFever::Where("_id=" + std::to_string(HString::ToAtoi(a_strId))), "order by _id",
            true);
        return rows.Count() > 0 ? rows[0] : nullptr;
    }
    static std::string Field(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        const HKeyValueDataNode* leaf = a_row ? a_row->FindChild(a_szKey) : nullptr;
        return leaf ? leaf->Value() : "";
    }

    static void SetToggle(HDicObject& a_screen, const std::string& a_strName, bool a_bOn) {
        ToggleButton* toggle = a_screen.ToggleButtons[a_strName];
        ASSERT_NE(toggle, nullptr) << a_strName;
        toggle->SetButtonOn(a_bOn);
    }
    static bool IsOn(HDicObject& a_screen, const std::string& a_strName) {
        ToggleButton* toggle = a_screen.ToggleButtons[a_strName];
        return toggle && toggle->On();
    }
    bool Press(HDicObject& a_screen, const char* a_szButton) {
        engine::Button* button = a_screen.Buttons[a_szButton];
        if (!button || !button->object().activeInHierarchy()) return false;
        button->onClick().Invoke();
        world.StepFrames(2);
        return true;
    }

    // Presses Done and waits until the screen is gone.
    bool Save(ReactionDiaryScreen& a_screen) {
        const engine::Ref<ReactionDiaryScreen> ref(&a_screen);
        a_screen.OnBtnDone();
        return world.StepUntil([&] { return !ref.Get(); });
    }
    // Trash pressed and its question answered.
    void AnswerTrash(ReactionDiaryScreen& a_screen, bool a_bYes) {
        ASSERT_TRUE(Press(a_screen, "BtnTrash"));
        ASSERT_TRUE(WaitMessage("really_delete"));
        AnswerAlert(a_bYes);
    }
    // Yes to the delete question: the screen closes, the record is marked deleted and the caller told once.
    void ExpectYesDeletes(ReactionDiaryScreen& a_screen, const std::string& a_strId) {
        const engine::Ref<ReactionDiaryScreen> ref(&a_screen);
        ASSERT_NO_FATAL_FAILURE(AnswerTrash(a_screen, true));
        ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
        EXPECT_EQ(Field(Stored(a_strId), "is_delete"), "1");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].GetBool("UPDATED"));
    }

    static HPopup* TopPopup() {
        return Navigation::current() ? Navigation::current()->GetCurPopup() : nullptr;
    }
    static std::string TopMessage() {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    bool WaitMessage(const std::string& a_strKey) {
        return world.StepUntil([&] { return TopMessage() == Language::GetString(a_strKey); });
    }
    void AnswerAlert(bool a_bYes) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupAlert2* alert = popup->GetComponent<PopupAlert2>();
        ASSERT_NE(alert, nullptr);
        a_bYes ? alert->OnBtnOK() : alert->OnBtnCancel();
        world.StepFrames(3);
    }
    bool ToastShows(const std::string& a_strKey) {
        return UIToast::current() && UIToast::current()->TextMessage->text() == Language::GetString(a_strKey);
    }

    // The picker opened by the button, set to the value and answered OK.
    void PickDateTime(ReactionDiaryScreen& a_screen, const char* a_szButton, const DateTime& a_dt) {
        ASSERT_TRUE(Press(a_screen, a_szButton));
        ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupDatePicker"; }));
        world.StepFrames(5);
        PopupDatePicker* picker = TopPopup()->GetComponent<PopupDatePicker>();
        ASSERT_NE(picker, nullptr);
        if (picker->m_pickerDate) {
            picker->m_pickerDate->SetDate(a_dt);
            ASSERT_TRUE(world.StepUntil([&] {
                return picker->m_pickerDate->GetDate() == DateTime(a_dt.Year(), a_dt.Month(), a_dt.Day());
            }));
        }
        if (picker->m_pickerTime) picker->m_pickerTime->SetTime(a_dt);
        world.StepFrames(3);
        picker->OnBtnOK();
        world.StepFrames(3);
    }

    // A small picture in the pictures folder.
    std::string Picture(const std::string& a_strName, bool a_bPng = false, int a_nWidth = 48,
                        int a_nHeight = 32) {
        std::shared_ptr<engine::Texture2D> t =
            engine::Texture2D::Create(a_nWidth, a_nHeight, engine::TextureFormat::RGB24);
        for (int y = 0; y < a_nHeight; ++y)
            for (int x = 0; x < a_nWidth; ++x)
                t->SetPixel(x, y, engine::Color{0.8f, y % 2 ? 0.2f : 0.6f, 0.3f, 1});
        t->Apply();
        const std::vector<uint8_t> bytes = a_bPng ? t->EncodeToPng() : t->EncodeToJpg(90);
        return pictures.Write(a_strName, std::string(bytes.begin(), bytes.end())).string();
    }
    // Adds a picture through the add button and the gallery stand-in.
    bool AddPhoto(ReactionDiaryScreen& a_screen, const std::string& a_strPath) {
        const int before = a_screen.m_photos.Count();
        phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(a_strPath);
        if (!Press(a_screen, "BtnAddFile")) return false;
        return world.StepUntil([&] { return a_screen.m_photos.Count() == before + 1; });
    }
    std::vector<RecordedRequest> Uploads() const { return world.server.RequestsTo(AppServer::kFilePath); }

    AppWorld world;
    TempDir pictures;
    std::vector<HParams> answers;
    int m_nNextId = -500;
};

}  // namespace vesko::test
