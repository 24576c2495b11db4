#include "tests/support/app/AppWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "apps/phone/PhoneStart.h"
#include "features/fever/DiagnosisManager.h"
#include "features/fever/FeverManager.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Object.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Input.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/native/NativeSide.h"
#include "platform/phone/native/NativeStore.h"
#include "platform/phone/push/PushService.h"

namespace vesko::test {

namespace {

// The launch reply's app values besides the seeded ones: the running version is current.
const std::map<std::string, std::string> kLaunchAppValues = {
    {"APP_LATEST_VER", "0.1.0"}, {"FORCE_UPDATE_VER", "0.0.1"}, {"MASK_MAP_DISTANCE", "5000"}};

}  // namespace

AppWorld::AppWorld() : AppWorld(Options{}) {}

AppWorld::AppWorld(Options a_options) : m_options(std::move(a_options)) {
    m_config.emplace(server, m_options.config);
    m_stubs = std::make_unique<StubScreens>();
    // The script appends its first argument as one line to opened.txt, which Opened reads back.
    // Passing the argument through '%s' keeps percent signs in an address from being taken as
    // format codes.
    const auto script = m_openerDir.Write(
        "opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (m_openerDir / "opened.txt").string() + "'\n");
    // Includes the execute right, without which the script could not be run as a command.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    engine::SetOpenerCommand(script.string());
    // Scripted before the process exists, so that its first launch request already finds the
    // reply.
    ScriptLaunch();
    MakeProcess();
    if (m_options.permissionAnswered) DataManager::SetBool("PERMISSION_POPUP", true);
    if (m_options.startPromptsSeen) {
        for (const char* key : {"SKIP_BEFORE_USING_NORVELANTH", "SKIP_INTRO", "TUTORIAL_01_SKIP"})
            DataManager::SetBool(key, true);
        // The consent date comes with the sign-in reply (SeedLogin), not from the native side.
        DataManager::SetBool("AD_AGREE_NATIVE_CHECK", true);
    }
}

AppWorld::~AppWorld() {
    m_ui.reset();
    m_process.reset();
    ForgetFeatureState();
    engine::SetOpenerCommand("");
    m_stubs.reset();
}

// Ends the old process completely before making the next one on the same data folder, so what the
// old run saved is there for the new one. The driver is rebuilt because it holds a reference to
// the old engine.
void AppWorld::MakeProcess() {
    m_ui.reset();
    m_process.reset();
    ForgetFeatureState();
    m_process = std::make_unique<PhoneProcess>(m_data.Path(), m_options.fps);
    m_ui = std::make_unique<UiDriver>(m_process->engine(), [this] { m_process->StepFrame(); });
    m_ui->SetScreenSize(1080, 1920);
}

// Allows the loader at most ten frames. True means that the navigation exists, not that the main
// screen is ready; MainScreenSettled tells that.
bool AppWorld::Start() {
    if (!StartPhoneEdition(engine())) {
        ADD_FAILURE() << "the start scene could not be built: " << StartSceneProblem();
        return false;
    }
    // The loader makes the navigation on its first frame, before it pushes anything.
    for (int frame = 0; frame < 10 && !Navigation::current(); ++frame) StepFrame();
    Navigation* nav = Navigation::current();
    if (!nav) {
        ADD_FAILURE() << "the start scene made no navigation";
        return false;
    }
    return true;
}

// These statics live outside the engine and survive the end of a process, so they would leak into
// the next run. Callers destroy the process first, so that nothing in it still uses the state
// being reset.
void AppWorld::ForgetFeatureState() {
    // The features' own process-wide state: the recorder and the assessment hold the ended run's model.
    FeverManager::ResetForTests();
    DiagnosisManager::ResetForTests();
    ViewMain::m_nLastCallWidgetID = -1;
    ViewMain::ForgetSyncsForTests();
}

bool AppWorld::Restart() {
    MakeProcess();
    return Start();
}

// Leaves m_process empty until Restart or RestartAt; what is on disk can still be read.
void AppWorld::Stop() {
    m_ui.reset();
    m_process.reset();
    ForgetFeatureState();
}

// The wall time is set between making the process and starting it, so that the start scene already
// sees the new time. Calling Restart and then moving the clock would be too late for that.
bool AppWorld::RestartAt(std::chrono::system_clock::time_point a_wallNow) {
    MakeProcess();
    auto* clock = dynamic_cast<engine::VirtualClock*>(&engine().clock());
    if (!clock) {
        ADD_FAILURE() << "the test process runs on a virtual clock";
        return false;
    }
    clock->SetWallTime(a_wallNow);
    return Start();
}

phone::AndroidSide& AppWorld::side() {
    auto* side = dynamic_cast<phone::AndroidSide*>(phone::NativeSideSlot::Of(engine()).side().get());
    EXPECT_NE(side, nullptr) << "the phone edition installs the Android side's stand-in";
    return *side;
}

phone::PushService& AppWorld::push() { return phone::PushService::Of(engine()); }

// The list covers the life of this object, restarts included. If nothing has been opened the file
// does not exist and the list is empty.
std::vector<std::string> AppWorld::Opened() const {
    std::vector<std::string> out;
    std::ifstream in(m_openerDir / "opened.txt");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

void AppWorld::BackKey() {
    // For two frames after a screen or popup change the navigation reads no back key: a press then is lost.
    StepUntil([] {
        // A missing navigation ends the wait as well, so the key is still sent then.
        const Navigation* nav = Navigation::current();
        return !nav || !nav->IsViewChangeFrameLocked();
    });
    engine::Input::Current()->SetKey(engine::KeyCode::Escape, true);
    // The key stays down for a whole frame so that the press can be read before the release.
    StepFrame();
    engine::Input::Current()->SetKey(engine::KeyCode::Escape, false);
    StepFrame();
}

// Cuts the name at the clone mark: "ViewMain(Clone)" becomes "ViewMain". A null view gives an
// empty name.
std::string AppWorld::NameOf(const HView* a_view) {
    std::string name = a_view ? a_view->object().name() : "";
    if (const auto clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
    return name;
}

std::vector<std::string> AppWorld::Views() const {
    std::vector<std::string> out;
    Navigation* nav = Navigation::current();
    if (!nav) return out;
    engine::Object& root = nav->object();
    for (size_t i = 0; i < root.childCount(); ++i) {
        HView* view = root.GetChild(i)->GetComponent<HView>();
        // A popup is an HView too, so it has to be excluded explicitly; children no longer on the
        // view stack are skipped as well.
        if (!view || dynamic_cast<HPopup*>(view) || !nav->IsSubView(view)) continue;
        out.push_back(NameOf(view));
    }
    // The children keep their order of making; the stack's top is what GetCurView answers.
    const std::string top = TopView();
    // Moves the top view to the end. With children made as [ViewMain, ViewTimeline] and ViewMain
    // on top, the result is [ViewTimeline, ViewMain].
    if (auto it = std::find(out.begin(), out.end(), top); it != out.end() && !top.empty()) {
        out.erase(it);
        out.push_back(top);
    }
    return out;
}

// Meant as a condition for StepUntil: the screen must exist, be initialised and have no sync
// running, since a running sync could still change the data.
bool AppWorld::MainScreenSettled() {
    const ViewMain* main = ViewMain::current();
    return main && main->isInit() && ViewMain::SyncsRunning() == 0;
}

// Empty both when there is no navigation and when no view is open.
std::string AppWorld::TopView() const {
    Navigation* nav = Navigation::current();
    return nav ? NameOf(nav->GetCurView()) : "";
}

std::string AppWorld::TopPopup() const {
    Navigation* nav = Navigation::current();
    return nav ? NameOf(nav->GetCurPopup()) : "";
}

// Also requires that no popup is open, so a view covered by one does not count.
bool AppWorld::OnlyView(const std::string& a_strName) const {
    Navigation* nav = Navigation::current();
    return nav && nav->GetViewCount() == 1 && nav->GetPopupCount() == 0 && TopView() == a_strName;
}

// ---- seeding ----

std::string AppWorld::LoginReply(const AppServer::LoginUser& a_user, int a_nDeviceNo) {
    nlohmann::ordered_json record{{"_id", std::to_string(a_user.userNo)},
                                  {"user_id", a_user.id},
                                  {"pass", a_user.credential},
                                  {"SessionKey", "sess-" + std::to_string(a_user.userNo)}};
    // Applied last, so an entry in the user's record replaces a default field of the same key.
    for (const auto& [key, value] : a_user.record) record[key] = value;
    return nlohmann::ordered_json{{"rc", "1"},
                                  {"data", {{"user", record}, {"DeviceNo", std::to_string(a_nDeviceNo)}}}}
        .dump();
}

void AppWorld::SeedLogin(const AppServer::LoginUser& a_given, int a_nType) {
    AppServer::LoginUser a_user = a_given;
    if (m_options.startPromptsSeen) {
        // A recent marketing consent, so that the main screen's start does not ask for it (Korean locale).
        a_user.record.emplace("agree_ad_yn", "Y");
        // emplace keeps a value the test has already given, so a test can still set its own
        // consent.
        a_user.record.emplace("agree_ad_date", HString::ToDateTimeToA(HTime::Now()));
    }
    // The same account goes to the server and into the saved login, so that the stored reply and a
    // fresh sign-in describe one user.
    server.AddLoginUser(a_user);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", a_user.id);
    DataManager::SetEncryptedString("LAST_LOGIN_PW", a_user.credential);
    DataManager::SetInt("LAST_LOGIN_TYPE", a_nType);
    DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", LoginReply(a_user));
}

void AppWorld::SeedSetting(const std::string& a_strKey, const std::string& a_strValue) {
    DataManager::SetString(a_strKey, a_strValue);
}

void AppWorld::SeedSetting(const std::string& a_strKey, int a_nValue) {
    DataManager::SetInt(a_strKey, a_nValue);
}

void AppWorld::SeedEncrypted(const std::string& a_strKey, const std::string& a_strValue) {
    DataManager::SetEncryptedString(a_strKey, a_strValue);
}

// Works before and after the start: a running Android side gets the value through its own store,
// otherwise it goes into the store file.
void AppWorld::SeedNativeData(const std::string& a_strKey, const std::string& a_strValue) {
    if (auto* side = dynamic_cast<phone::AndroidSide*>(phone::NativeSideSlot::Of(engine()).side().get())) {
        side->store().SetText(a_strKey, a_strValue);
        return;
    }
    // Before the start: the store the Android side reads as it comes up.
    phone::NativeStore(m_data.Path() / phone::AndroidSide::kStoreFileName).SetText(a_strKey, a_strValue);
}

// Rebuilds the whole launch reply, so the value reaches launches requested from now on; one
// already answered keeps the old values.
void AppWorld::SeedAppValue(const std::string& a_strKey, const std::string& a_strValue) {
    m_appValues[a_strKey] = a_strValue;
    ScriptLaunch();
}

void AppWorld::ScriptLaunch() {
    std::map<std::string, std::string> values = kLaunchAppValues;
    // Seeded values win over the defaults: seeding FORCE_UPDATE_VER with "0.2.0" replaces "0.0.1"
    // and leaves the other two as they are.
    for (const auto& [key, value] : m_appValues) values[key] = value;
    std::string xml = "<AppValues>";
    // Keys and values are inserted unescaped, so a key must be a valid element name and a value
    // must not contain "<" or "&".
    for (const auto& [key, value] : values) xml += "<" + key + ">" + value + "</" + key + ">";
    xml += "</AppValues>";
    server.Override(
        "AppLaunch",
        ScriptedReply{.body = "<response>" + nlohmann::ordered_json{{"rc", "1"}, {"AppValues", xml}}.dump() +
                              "</response>"});
}

bool AppWorld::SeedDataSet(const std::string& a_strName, const std::string& a_strJson) {
    HKeyValueData set;
    // Text that does not parse leaves the app's data untouched.
    if (!set.SetJsonString(a_strJson)) return false;
    AppData::current().Data.Set(a_strName, std::move(set));
    return true;
}

// Needs an open diary, so sign in first. The defaults are added with emplace, so a row may bring
// its own is_delete or last_update_de.
bool AppWorld::SeedChild(AppServer::Row a_row) {
    std::shared_ptr<DBFever> db = AppData::current().dbFever;
    if (!db || !db->IsInit()) {
        ADD_FAILURE() << "children are seeded into the signed-in user's diary";
        return false;
    }
    HKeyValueData row;
    a_row.emplace("is_delete", "0");
    a_row.emplace("last_update_de", HString::ToDateTimeToA(HTime::Now()));
    for (const auto& [key, value] : a_row) row.SetChild(key, value);
    // As the server's copy: a seeded child is one the server knows, so the main screen's sync keeps its id.
    const bool ok = db->FromBabyDataString(row.ToJsonString(), true);
    // The list of children is cached separately, so it is refreshed after the write to take in the
    // new child.
    AppData::current().DataCache.UpdateBabyListCache();
    return ok;
}

bool AppWorld::SeedRecord(AppServer::Row a_row, std::chrono::minutes a_ago) {
    std::shared_ptr<DBFever> db = AppData::current().dbFever;
    if (!db || !db->IsInit()) {
        ADD_FAILURE() << "records are seeded into the signed-in user's diary";
        return false;
    }
    // A record from 90 minutes ago, seeded at 14:00, is dated 12:30. If the row has its own
    // "date", that one stays and a_ago has no effect.
    const DateTime at = HTime::Now().AddMinutes(-static_cast<double>(a_ago.count()));
    HKeyValueData row;
    a_row.emplace("date", HString::ToDateTimeToA(at));
    a_row.emplace("is_delete", "0");
    // The update time is now, not the record's own time, so an old record still counts as just
    // changed.
    a_row.emplace("last_update_de", HString::ToDateTimeToA(HTime::Now()));
    for (const auto& [key, value] : a_row) row.SetChild(key, value);
    return db->UpdateMDDataItem(*row.ToKeyValueDataNode());
}

}  // namespace vesko::test
