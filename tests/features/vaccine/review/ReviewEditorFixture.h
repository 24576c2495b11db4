/*
 * Runs the review editor inside the whole application and gives tests short steps for it: open,
 * fill in, attach photos, send, answer the alerts. SetUp brings the application to a quiet main
 * screen with a session, a child and the code tables; OpenEditor then pushes the editor and
 * listens for its closing. What the editor did is read from three places: the requests the servers
 * logged, the popup or toast on top, and the flags in its parameter bag. Since that bag goes away
 * with the view, the flags are copied while it closes, and Flag picks whichever source is still
 * there.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/vaccine/PhotoAttachmentList.h"
#include "features/vaccine/review/ViewVaccineInputReview.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/features/vaccine/VaccineRoad.h"
#include "tests/support/AppServerReviews.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

namespace vesko::test {

// User 12 signed in to the application on the loopback servers (the review server knowing the session, the
// file server too), child 5 ("Ari", 36 years old) selected, the vaccines "1" and "2" and the place "3", and
// a gallery that answers the pictures the test writes.
class ReviewEditorFixture : public ::testing::Test {
protected:
    static constexpr int kUserNo = 12;
    static constexpr int kAge = 36;

    void SetUp() override {
        world.SeedLogin(
            {.userNo = kUserNo, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        fake.Install(world.server);
        ASSERT_TRUE(world.Start());
        // An open popup would cover the editor or be taken for its alert by TopMessage, so the
        // main screen must be settled with nothing on top.
        ASSERT_TRUE(world.StepUntil([&] {
            return world.TopView() == "ViewMain" && world.TopPopup().empty() && AppWorld::MainScreenSettled();
        }));
        const UserData& user = AppData::current().user;
        ASSERT_EQ(user.UserNo, kUserNo);
        fake.AddSession(user.UserID, user.SessionKey, kUserNo);
        // The review fake and the file server keep separate sessions. Uploads go to the second, so
        // it needs the same key.
        world.server.SetSession(kUserNo, user.SessionKey);
        // The extra 100 days keep the age at 36 on whatever day the test runs. 36 * 365 + 100 is
        // 13240 days; 36 years hold about 9 leap days, or 13149 days, so the birthday lies some 91
        // days back. The cut to ten characters drops the time.
        const std::string birthday =
            HString::ToDateTimeToA(HTime::Now().AddDays(-(kAge * 365.0 + 100))).substr(0, 10);
        ASSERT_TRUE(
            test::road::SelectChild(world, {{"name", "Ari"}, {"birthday", birthday}, {"weight", "60"}}));
        // Set after the start and the choice of the child, so these small tables are the ones in
        // place when a test opens the editor.
        AppData::current().Data.Set(
            "VACCINE",
            HKeyValueData::FromJsonString(R"({"COVID_VACCINE":[{"ID":"1","NAME_KO":"v1","NAME_EN":"v1"},)"
                                          R"({"ID":"2","NAME_KO":"v2","NAME_EN":"v2"}],)"
                                          R"("VACCINE_PLACE":[{"ID":"3","NAME_KO":"p3","NAME_EN":"p3"}]})"));
        world.StepFrames(3);
    }

    Navigation& nav() { return *Navigation::current(); }
    static std::string T(const char* a_szKey) { return Language::GetString(a_szKey); }

    // A dose record of child 5 dated the given day.
    bool SeedDose(const std::string& a_strRound, const std::string& a_strVaccine,
                  const std::string& a_strDay) {
        // The round is stored in data_3 and the vaccine in data_2, the reverse of the parameter
        // order. data_4 is always "3", the ID of the one place in the table above.
        HKeyValueDataNode::Ptr row = AppData::current().dbFever->NewMDDataItem(104);
        row->SetChild("baby_id", "5");
        row->SetChild("date", a_strDay + " 10:00:00");
        row->SetChild("data_1", a_strDay);
        row->SetChild("data_2", a_strVaccine);
        row->SetChild("data_3", a_strRound);
        row->SetChild("data_4", "3");
        return AppData::current().dbFever->UpdateMDDataItem(*row);
    }

    // Pushes the editor (on the row when given) and waits for its first frame.
    ViewVaccineInputReview* OpenEditor(const review::RowPtr& a_row = nullptr) {
        HParams params;
        // Without a row the bag has no "data" entry at all, which is how the editor is opened for
        // a new review.
        if (a_row) params.SetObject("data", a_row);
        HView* view = nav().PushView("ViewVaccineInputReview", std::move(params));
        editorView.Reset(view);
        // Flags of an editor opened earlier in the same test would otherwise be reported for this
        // one.
        closedFlags.clear();
        // The flags the editor leaves on its bag, read as its opener does: while it closes.
        if (view)
            view->OnViewClose.AddListener([this, view] {
                for (const char* key : {"Updated", "Deleted"}) {
                    const bool* flag = view->Params.TryGet<bool>(key);
                    if (flag && *flag) closedFlags.push_back(key);
                }
            });
        if (!world.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; })) return nullptr;
        world.StepFrames(3);
        return ViewVaccineInputReview::current();
    }
    bool Flag(const std::string& a_strKey) const {
        // While the editor lives, its bag is read directly, so a flag is seen as soon as it is
        // set. Once the reference is empty, the copies taken at closing answer instead. A flag
        // that is present but false counts as not set in both cases.
        if (const HView* view = editorView.Get()) {
            const bool* flag = view->Params.TryGet<bool>(a_strKey);
            return flag && *flag;
        }
        return std::find(closedFlags.begin(), closedFlags.end(), a_strKey) != closedFlags.end();
    }

    // A picture file for the gallery, left half red and right half blue.
    std::string Picture(const std::string& a_strName, int a_nWidth, int a_nHeight) {
        // The halves split at the integer middle: a width of 5 gives two red columns and three
        // blue ones.
        auto texture = engine::Texture2D::Create(a_nWidth, a_nHeight);
        for (int y = 0; y < a_nHeight; ++y)
            for (int x = 0; x < a_nWidth; ++x)
                texture->SetPixel(x, y,
                                  x < a_nWidth / 2 ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 1, 1});
        const std::vector<uint8_t> png = texture->EncodeToPng(1);
        const std::filesystem::path path = gallery.Path() / a_strName;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path.string();
    }
    // Picks the file through the gallery with a tap on the add button, until its item shows.
    bool AddPhoto(ViewVaccineInputReview& a_view, const std::string& a_strPath) {
        engine::Button* add = a_view.Buttons["FileAdd"];
        if (!add) return false;
        const int before = a_view.m_photos.Count();
        // The answer is scripted before the tap, since the tap is what opens the gallery.
        phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(a_strPath);
        if (!world.ui().Tap(add->object())) return false;
        // Success means exactly one item more than before. A picture the editor doesn't take makes
        // this wait run out and return false.
        return world.StepUntil([&] { return a_view.m_photos.Count() == before + 1; });
    }
    // False when the button is missing as well as when it is hidden.
    static bool AddShown(ViewVaccineInputReview& a_view) {
        engine::Button* add = a_view.Buttons["FileAdd"];
        return add && add->object().activeSelf();
    }
    void Fill(ViewVaccineInputReview& a_view, int a_nPain, const std::string& a_strMemo) {
        // A missing selector or memo field is passed over silently, so a wrong form shows up only
        // in what is written later.
        if (HDicMark* mark = a_view.DicMarks["ToggleButtonSelectorPain"])
            mark->toggleButtonSelector()->Select(a_nPain, true);
        if (engine::InputField* memo = a_view.InputFields["InputFieldMemo"]) memo->SetText(a_strMemo);
        world.StepFrames(1);
    }
    bool Tap(ViewVaccineInputReview& a_view, const char* a_szButton) {
        engine::Button* button = a_view.Buttons[a_szButton];
        return button && world.ui().Tap(button->object());
    }
    // Done, then until the loading popup has come and gone.
    bool Done(ViewVaccineInputReview& a_view) {
        // Counted before the tap, so a write from an earlier attempt can't satisfy the wait below.
        const size_t before = world.server.Calls("WriteVaccineReview_V2").size();
        if (!Tap(a_view, "BtnDone")) return false;
        // Written, and either closed or showing its alert.
        return world.StepUntil([&] {
            // True means that a write reached the server and the editor came to rest, not that the
            // review was accepted: an alert ends the wait too. Tests tell the two apart with
            // TopMessage or by whether the editor is still open. An editor that refuses the form
            // without writing makes this return false.
            return world.server.Calls("WriteVaccineReview_V2").size() > before &&
                   !nav().IsShowPopupLoading() &&
                   (!ViewVaccineInputReview::current() || !TopMessage().empty());
        });
    }
    std::string LastWrite() const {
        const std::vector<ApiCall> calls = world.server.Calls("WriteVaccineReview_V2");
        return calls.empty() ? "<none>" : calls.back().Field("data").value_or("<no data>");
    }
    // Each upload as "name uno ssk", in arrival order.
    std::vector<std::string> Uploads() const {
        std::vector<std::string> uploads;
        // Other calls may share the /file path, so only those whose `f` is UploadFile are kept.
        // The session key is reduced to "ssk" or "no-ssk", which lets a test compare against a
        // fixed text such as "a.png 12 ssk" although the key is known only at run time.
        for (const RecordedRequest& r : world.server.RequestsUnder("/file"))
            if (r.Field("f").value_or("") == "UploadFile")
                uploads.push_back(
                    (r.files.empty() ? "?" : r.files[0].fileName) + " " + r.Field("uno").value_or("") + " " +
                    (r.Field("ssk").value_or("") == AppData::current().user.SessionKey ? "ssk" : "no-ssk"));
        return uploads;
    }
    std::string FileUrl(const std::string& a_strName) const {
        return world.server.FileUrl("ATTACHED/" + a_strName);
    }

    HPopup* TopPopup() { return nav().GetCurPopup(); }
    // Empty both without a popup and with a popup that carries no message, so an empty result
    // doesn't prove that nothing is open.
    std::string TopMessage() {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    std::string TopParam(const char* a_szKey) {
        HPopup* popup = TopPopup();
        return popup ? popup->Params.GetString(a_szKey).value_or("") : "";
    }
    // Calls the alert's handlers directly instead of tapping. The assertion stops this helper when
    // the top popup is missing or of another kind, but the calling test goes on.
    void Answer(bool a_bOK) {
        HPopup* popup = TopPopup();
        PopupAlert2* alert = popup ? popup->GetComponent<PopupAlert2>() : nullptr;
        ASSERT_NE(alert, nullptr);
        a_bOK ? alert->OnBtnOK() : alert->OnBtnCancel();
        world.StepFrames(3);
    }
    // Pops whatever is on top until nothing is left, without going through the OK or Cancel
    // handlers as Answer does.
    void CloseAlerts() {
        while (TopPopup()) nav().PopPopup();
        world.StepFrames(2);
    }
    std::string ToastText() {
        UIToast* toast = UIToast::current();
        return toast && toast->TextMessage ? toast->TextMessage->text() : "none";
    }

    // A review row of the server, written by user 12 unless said otherwise.
    ReviewFake::Row OwnRow(const std::string& a_strID, const std::string& a_strPhotos,
                           int a_nAuthor = kUserNo) {
        // Starts from a complete numbered row, so fields not named here keep usable values.
        // photo_cnt is "0" whatever a_strPhotos holds; a test that needs another count sets it on
        // the returned copy.
        ReviewFake::Row row = ReviewFake::NumberedRows(1, HString::ToDateTimeToA(HTime::Now()))[0];
        row["_id"] = a_strID;
        row["user_sn"] = std::to_string(a_nAuthor);
        row["pain"] = "1";
        row["memo"] = "it was fine";
        row["photo_data"] = a_strPhotos;
        row["photo_cnt"] = "0";
        return row;
    }
    // Turns a server row into the form OpenEditor takes, so the same row can be given to the fake
    // and to the editor.
    static review::RowPtr Node(const ReviewFake::Row& a_row) {
        HKeyValueData tree;
        for (const auto& [key, value] : a_row) tree.SetChild(key, value);
        return tree.ToKeyValueDataNode();
    }

    // Ahead of the world, which closes what is still open when it goes.
    std::vector<std::string> closedFlags;
    // Empties itself when the view is destroyed, which is what Flag relies on to switch to
    // closedFlags.
    engine::Ref<HView> editorView;
    AppWorld world;
    ReviewFake fake;
    TempDir gallery;
};

}  // namespace vesko::test
