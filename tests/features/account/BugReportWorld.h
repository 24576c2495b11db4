/*
 * Drives the bug-report screen inside a running application and reads back what reached the
 * server. The constructor signs in and waits for a quiet main screen; after that a test opens the
 * report screen, fills it, picks a category, adds photos and answers alerts through the same
 * buttons a user would press. The screen helpers step frames until the effect shows, because
 * popups and list rows arrive some frames after the press. The server side is read afterwards from
 * the journalled calls and the stored files.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/account/ViewInputBugReport.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// The phone edition signed in as "mira" (user 31, a member unless asked otherwise) on the main screen, the
// loopback server keeping the uploaded files and journalling the board posts, and the gallery stand-in
// answering with pictures written here.
struct BugReportWorld {
    static constexpr int kUserNo = 31;
    static constexpr const char* kAccountEmail = "mira@example.org";

    // The settings and the seeded login have to be in place before Start, since the sign-in
    // happens while the application comes up. The default record gives the account an e-mail
    // address; a test passes another record to change that, or a_nType for another kind of
    // account.
    explicit BugReportWorld(AppServer::Row a_record = {{"email", kAccountEmail}}, int a_nType = 0) {
        DataManager::SetInt("SKIP_INTRO", 1);
        world.SeedLogin({.userNo = kUserNo,
                         .id = "mira",
                         .password = "pw",
                         .credential = "tok",
                         .record = std::move(a_record)},
                        a_nType);
        EXPECT_TRUE(world.Start());
        // The main view being on top is not enough: the user number, the opened diary database and
        // the settled screen are waited for too, so that a test does not begin in the middle of
        // the sign-in.
        EXPECT_TRUE(world.StepUntil([&] {
            AppData& model = AppData::current();
            return model.user.UserNo == kUserNo && model.dbFever && model.dbFever->IsInit() &&
                   world.TopView() == "ViewMain" && AppWorld::MainScreenSettled();
        }));
        // The frames run before the popups are cleared, so that one raised shortly after the main
        // screen settles is closed as well and cannot be taken for a popup of the report screen.
        world.StepFrames(20);
        nav().PopPopupAll(true);
        world.StepFrames(2);
    }

    Navigation& nav() { return *Navigation::current(); }

    // Gives null when the navigation refuses the push or the screen does not come up in time, so
    // callers should check the result before using it.
    ViewInputBugReport* Open() {
        if (!nav().PushView("ViewInputBugReport")) return nullptr;
        EXPECT_TRUE(world.StepUntil([] { return ViewInputBugReport::current() != nullptr; }));
        world.StepFrames(3);
        return ViewInputBugReport::current();
    }

    static engine::InputField* Field(ViewInputBugReport& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark ? mark->inputField() : nullptr;
    }
    static std::string FieldText(ViewInputBugReport& a_view, const char* a_szName) {
        engine::InputField* field = Field(a_view, a_szName);
        return field ? field->text() : "<none>";
    }
    static std::string CategoryText(ViewInputBugReport& a_view) {
        HDicMark* mark = a_view.DicMarks["TextCategory"];
        engine::Text* text = mark ? mark->object().GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    // Needs the three fields to be present, as the pointers from Field are used without a check.
    void Fill(ViewInputBugReport& a_view, const std::string& a_strTitle, const std::string& a_strEmail,
              const std::string& a_strText) {
        Field(a_view, "InputFieldTitle")->SetText(a_strTitle);
        Field(a_view, "InputFieldEmail")->SetText(a_strEmail);
        Field(a_view, "InputFieldContents")->SetText(a_strText);
    }

    // Null when there is no popup or when the top one is of another kind, so it serves both for
    // waiting until the picker opens and for waiting until it is gone.
    PopupPicker* Picker() {
        HPopup* top = nav().GetCurPopup();
        return top ? top->object().GetComponent<PopupPicker>() : nullptr;
    }
    // Opens the category list, taps the row and answers Done (or Cancel).
    void PickCategory(ViewInputBugReport& a_view, size_t a_nRow, bool a_bDone = true) {
        a_view.Buttons["BtnSelectCategory"]->onClick().Invoke();
        // The rows must have been built before one can be tapped, hence the wait for the list as
        // well as for the popup. A failed ASSERT leaves this helper only; the calling test runs
        // on.
        ASSERT_TRUE(world.StepUntil([&] { return Picker() && !Picker()->Scroll->IsListUpdating(); }));
        world.StepFrames(5);
        PopupPicker* picker = Picker();
        ASSERT_LT(a_nRow, picker->Scroll->ItemList().size());
        // The tap goes to the button inside the row, so the picker's own selection code runs. Rows
        // count from 0.
        picker->Scroll->ItemList()[a_nRow]
            ->object()
            .FindChild("Button")
            ->GetComponent<engine::Button>()
            ->Press();
        world.StepFrames(2);
        picker->Buttons[a_bDone ? "BtnDone" : "BtnCancel"]->Press();
        ASSERT_TRUE(world.StepUntil([&] { return !Picker(); }));
    }

    // An empty result means no popup, a popup of another kind or an alert without a message.
    std::string AlertMessage() {
        HPopup* popup = nav().GetCurPopup();
        return popup && popup->object().GetComponent<PopupAlert>()
                   ? popup->Params.GetString("Message").value_or("")
                   : "";
    }
    // Compares the shown text with the key's text in the current language. The key needs a text
    // that is not empty, because AlertMessage also gives "" when no alert is open.
    bool UntilAlert(const char* a_szKey) {
        return world.StepUntil([&] { return AlertMessage() == Language::GetString(a_szKey); });
    }
    // Call it only with an alert on top, for instance after UntilAlert has returned true; the
    // popup and its alert component are used unchecked.
    void AnswerAlert(PopupAlert::ResultCode a_code) {
        PopupAlert* alert = nav().GetCurPopup()->object().GetComponent<PopupAlert>();
        if (a_code == PopupAlert::ResultCode::OK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
        // An alert with a message also ends the wait, since an answer may lead to a further alert
        // and the popups would then not run out.
        EXPECT_TRUE(
            world.StepUntil([&] { return nav().GetCurPopup() == nullptr || !AlertMessage().empty(); }));
        world.StepFrames(2);
    }

    // A JPEG of a plain colour in the pictures folder.
    std::string Picture(const std::string& a_strName, float a_fRed) {
        auto picture = engine::Texture2D::Create(64, 48, engine::TextureFormat::RGB24);
        // Only the red part varies, so two pictures written with different a_fRed values differ in
        // content while their size stays the same.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) picture->SetPixel(x, y, engine::Color{a_fRed, 0.5f, 0.3f, 1});
        picture->Apply();
        const std::vector<uint8_t> jpeg = picture->EncodeToJpg(90);
        return pictures.Write(a_strName, std::string(jpeg.begin(), jpeg.end())).string();
    }
    // "BtnAddFile" with the gallery answering the path; true once the photo's row has come.
    bool AddPhoto(ViewInputBugReport& a_view, const std::string& a_strPath) {
        const int before = a_view.m_ltPhotoFiles.Count();
        // The answer has to be scripted before the press, because the press is what opens the
        // gallery.
        phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(a_strPath);
        a_view.Buttons["BtnAddFile"]->onClick().Invoke();
        // Waits for exactly one more photo than before, so photos added earlier do not count;
        // false means the new one did not come in time.
        const bool added = world.StepUntil([&] { return a_view.m_ltPhotoFiles.Count() == before + 1; });
        world.StepFrames(3);
        return added;
    }
    // The photo rows on show (the row template left out).
    static std::vector<engine::Object*> PhotoRows(ViewInputBugReport& a_view) {
        std::vector<engine::Object*> rows;
        engine::Object& list = a_view.DicMarks["FileList"]->object();
        // Child 0 is the row template, so the shown rows start at child 1.
        for (size_t i = 1; i < list.childCount(); ++i) rows.push_back(list.GetChild(i));
        return rows;
    }
    static std::vector<std::string> PhotoKeys(ViewInputBugReport& a_view) {
        std::vector<std::string> keys;
        for (int i = 0; i < a_view.m_ltPhotoFiles.Count(); ++i)
            keys.push_back(a_view.m_ltPhotoFiles[i]->Key());
        return keys;
    }

    // The board posts as the server read them: board, the document's fields in order, the session fields.
    struct Post {
        std::string board;
        // A list of pairs and not a map, so a test can check the order of the fields; Doc gives
        // the first value of a key.
        std::vector<std::pair<std::string, std::string>> doc;
        std::vector<std::string> fieldNames;
        std::string userSn;
        std::string ssk;
        std::string Doc(const std::string& a_strKey) const {
            for (const auto& [key, value] : doc)
                if (key == a_strKey) return value;
            return "<none>";
        }
    };
    std::vector<Post> Posts() {
        std::vector<Post> posts;
        for (const ApiCall& call : world.server.Calls("WriteDoc_GB_V2")) {
            Post post;
            post.board = call.Field("board_id").value_or("");
            HKeyValueData doc = HKeyValueData::FromJsonString(call.Field("data").value_or(""));
            for (int i = 0; i < doc.Count(); ++i) post.doc.emplace_back(doc[i]->Key(), doc[i]->Value());
            post.fieldNames = call.Names();
            post.userSn = call.Field("user_sn").value_or("<none>");
            post.ssk = call.Field("ssk").value_or("<none>");
            posts.push_back(std::move(post));
        }
        return posts;
    }
    // The names of the files the file server keeps under "LOG".
    std::vector<std::string> StoredLogFiles() const {
        std::vector<std::string> names;
        const auto dir = world.server.FileRoot() / "Files" / "LOG";
        std::error_code error;
        // With the error code a folder that does not exist yet gives an empty list instead of an
        // exception. Directory order is unspecified, so the names are sorted for comparison.
        for (const auto& entry : std::filesystem::directory_iterator(dir, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The device-info lines the report carries, from the record the device gives.
    std::string DeviceLines() {
        auto info = StartTask(DataManager::GetDeviceInfoAsync());
        EXPECT_TRUE(world.StepUntil([&] { return info->done; }));
        HKeyValueData record = HKeyValueData::FromJsonString(info->value);
        std::string lines;
        for (int i = 0; i < record.Count(); ++i)
            lines += record[i]->Key() + " : " + record[i]->Value() + "\n";
        return lines;
    }

    AppWorld world;
    TempDir pictures;
};

}  // namespace vesko::test
