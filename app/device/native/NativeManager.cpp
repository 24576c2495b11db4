/*
 * Carries named calls with JSON or plain texts to the phone's native side and brings its answers
 * back. A request that wants an answer files its callback under a new number, the cbid, and is
 * then sent; when the call is not taken, the bridge makes up an answer itself. Both kinds of
 * answer are matched by cbid in one place and run through HProcManager. The async getters use the
 * same path and wait on a shared flag. Keyboard and ad events carry no cbid and come in through
 * handlers of their own.
 */
#include "app/device/native/NativeManager.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace vesko {

namespace {

// The picker decoders take any rc other than 1 as no pick, so this text leaves the caller with its
// default date.
constexpr const char* PICKER_CANCELLED = R"({"rc":"0"})";

// The whole text as a decimal integer, or none.
std::optional<int> ParseInt(std::string_view a_text) {
    int value = 0;
    const char* end = a_text.data() + a_text.size();
    auto [ptr, ec] = std::from_chars(a_text.data(), end, value);
    // The end check refuses trailing text, and from_chars itself takes no leading space or plus
    // sign: "12" gives 12, while "12px", "+12" and "" give none.
    if (a_text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view a_text) {
    double value = 0;
    const char* end = a_text.data() + a_text.size();
    auto [ptr, ec] = std::from_chars(a_text.data(), end, value);
    // from_chars also reads "inf" and "nan" as numbers; the finite test keeps them away from the
    // arithmetic of the callers.
    if (a_text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The shortest decimal text that reads back as the same value.
template <class T>
std::string ShortestText(T a_value) {
    // to_chars writes no closing zero, so the text is cut at the returned pointer. The type
    // matters: 0.1f gives "0.1", but widened to double first it would give "0.10000000149011612".
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), a_value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

// A JSON object; the tree reader alone would take any text around an object, or none, as one.
std::optional<HKeyValueData> ParseObject(std::string_view a_text) {
    const size_t first = a_text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || a_text[first] != '{') return std::nullopt;
    HKeyValueData data;
    if (!data.SetJsonString(a_text)) return std::nullopt;
    return data;
}

// A missing member reads as "", the same as an empty one, so an answer without a "value" still
// runs its callback, with "".
std::string MemberText(const HKeyValueData& a_data, std::string_view a_key) {
    const HKeyValueDataNode* node = a_data.FindChild(a_key);
    return node ? node->Value() : std::string();
}

// None both for a missing member and for one that is not a whole number. Comparing the result with
// 1, as the picker decoders do, then counts none as different.
std::optional<int> MemberInt(const HKeyValueData& a_data, std::string_view a_key) {
    const HKeyValueDataNode* node = a_data.FindChild(a_key);
    if (!node) return std::nullopt;
    return ParseInt(node->Value());
}

// What the bridge answers a request itself when nothing was sent.
std::string SelfAnswer(std::string_view a_func) {
    // These texts must suit the reader of each request: RequestInt turns "0" into 0, which
    // CachedIntAsync does not keep, and IsBLEEnable turns it into false.
    if (a_func == "GetSDKInt" || a_func == "GetStatusBarHeight" || a_func == "IsBLEEnable") return "0";
    // Both getters hand the text on unread, so their callers see "-1" itself.
    if (a_func == "GetBatterySaveMode" || a_func == "GetSystemAlertWindowSetting") return "-1";
    if (a_func == "OpenDatePicker" || a_func == "OpenTimePicker") return PICKER_CANCELLED;
    return "";  // GetLocale, GetNativeAppData, RunRingtonePicker
}

// Looks at the flag once a frame and returns at once if it is already set. Nothing else ends the
// wait, so every callback given to a request that is awaited this way must set the flag on each of
// its paths.
engine::Task<void> AwaitFlag(std::shared_ptr<bool> a_done) {
    while (!*a_done) co_await engine::NextFrame{};
}

}  // namespace

// ---- the component

NativeManager* NativeManager::share() {
    // Makes the component at first use and hands out the same one afterwards; null when there is
    // no engine. The object bears the name that BeginRequest writes as "class", which is how an
    // answer finds its way back, so the two must stay the same.
    if (NativeManager* existing = m_instance.Get()) return existing;
    if (!engine::Engine::current()) return nullptr;
    engine::Object* container = engine::Object::Create(phone::NATIVE_MESSAGE_OBJECT);
    auto* component = container->AddComponent<NativeManager>();
    // An answer may arrive after a scene change, so the object has to survive one while playing.
    if (engine::Engine::isPlaying()) engine::Object::DontDestroyOnLoad(container);
    m_container.Reset(container);
    m_instance.Reset(component);
    return component;
}

NativeManager* NativeManager::Init() {
    NativeManager* component = share();
    // Not awaited: Init returns at once, and the status bar height is in the cache once the answer
    // has come.
    engine::Spawn(OnInit());
    return component;
}

engine::Task<void> NativeManager::OnInit() { co_await GetStatusBarHeightAsync(); }

void NativeManager::OnDestroy() {
    // Only the component that is held now may clear the references; another one going away leaves
    // them alone. After clearing, the next share() makes a new object.
    if (m_instance.Get() == this) {
        m_instance.Reset();
        m_container.Reset();
    }
}

// Puts the state back to its start without destroying the object, only letting go of it. The
// numbering starts again as well, so the next request has cbid 1; filed callbacks are gone, and an
// awaited request still open at this point would not be woken.
void NativeManager::ResetForTests() {
    CallExternFunc = true;
    _keyboardHeight = 0;
    _CallbackID = 0;
    _DicCallbacks.clear();
    m_localeCur.clear();
    m_sdkInt = 0;
    m_statusBarHeightCur = 0;
    m_bRequestingExtAdBanner = false;
    m_cbShowExtEndAd = {};
    m_extAdListener.reset();
    m_alarmRows.reset();
    m_alarmQueue.clear();
    m_bAlarmQueueRunning = false;
    m_instance.Reset();
    m_container.Reset();
}

// ---- sending

bool NativeManager::CallNative(const std::string& a_strFuncName, const std::string& a_strJsonParams) {
    // False means that the call was not made or not taken, and SendRequest relies on it to decide
    // whether it must answer in the side's place.
    if (!DataManager::bIsAndroid() || !CallExternFunc) return false;
    engine::Engine* engine = engine::Engine::current();
    if (!engine) return false;
    return phone::NativeSideSlot::Of(*engine).Call(a_strFuncName, a_strJsonParams);
}

bool NativeManager::CallNative(const std::string& a_strFuncName) {
    if (!DataManager::bIsAndroid() || !CallExternFunc) return false;
    engine::Engine* engine = engine::Engine::current();
    if (!engine) return false;
    // No parameter at all is kept apart from an empty parameter text, which UpdateAppWidgets sends
    // through the other overload.
    return phone::NativeSideSlot::Of(*engine).Call(a_strFuncName, std::nullopt);
}

// Files the callback and returns a request that already holds its return address. Callers may add
// members of their own before SendRequest turns it into text, but must leave "cbid" as it is,
// since the answer is matched by it.
HKeyValueData NativeManager::BeginRequest(TextCallback a_cb, const std::optional<std::string>& a_key) {
    share();  // the object that the answers are addressed to
    HKeyValueData request;
    request.SetChild("class", phone::NATIVE_MESSAGE_OBJECT);
    request.SetChild("func", "OnNativeResponse");
    if (a_key) request.SetChild("key", *a_key);
    // Counted up before use, so a counter at 0 gives 1 first. The callback is filed before
    // anything is sent, because SendRequest may look it up again within the same call.
    const int id = ++_CallbackID;
    _DicCallbacks[id] = std::move(a_cb);
    request.SetChild("cbid", std::to_string(id));
    return request;
}

// The made-up answer takes the same road as one from the phone, so a callback need not know the
// difference. An IsBLEEnable request with cbid 7 that is not taken becomes an answer with cbid 7
// and value "0", and its callback gets false.
void NativeManager::SendRequest(const std::string& a_strFuncName, HKeyValueData& a_request,
                                const std::string& a_selfAnswer) {
    if (CallNative(a_strFuncName, a_request.ToJsonString())) return;
    HKeyValueData answer;
    answer.SetChild("cbid", MemberText(a_request, "cbid"));
    answer.SetChild("value", a_selfAnswer);
    DeliverResponse(answer.ToJsonString());
}

// ---- answers and events

void NativeManager::OnNativeResponse(const std::string& a_jsonParam) { DeliverResponse(a_jsonParam); }

// An answer that cannot be matched is logged and dropped, and no callback runs for it.
void NativeManager::DeliverResponse(const std::string& a_jsonParam) {
    std::optional<HKeyValueData> answer = ParseObject(a_jsonParam);
    if (!answer) {
        engine::Log::Warning("NativeManager: dropped an answer that is not JSON");
        return;
    }
    std::optional<int> id = MemberInt(*answer, "cbid");
    if (!id) {
        engine::Log::Warning("NativeManager: dropped an answer without a readable cbid");
        return;
    }
    auto it = _DicCallbacks.find(*id);
    if (it == _DicCallbacks.end()) {
        engine::Log::Warning("NativeManager: dropped an answer for the unknown cbid " + std::to_string(*id));
        return;
    }
    // The entry stays after its answer, as the side may rely on: a second answer runs the callback again.
    TextCallback cb = it->second;
    // A request may be filed with an empty callback, as GetLocale does when given none; its answer
    // is known and simply ends here.
    if (!cb) return;
    // The function and the value travel inside the queued call, so it does not depend on the entry
    // in _DicCallbacks any more.
    HProcManager::RunOnMainThread([cb = std::move(cb), value = MemberText(*answer, "value")] { cb(value); },
                                  0, 0, "none");
}

void NativeManager::OnEventResponse(const std::string& a_strParam) {
    std::optional<HKeyValueData> event = ParseObject(a_strParam);
    if (!event) {
        engine::Log::Warning("NativeManager: dropped an event that is not JSON");
        return;
    }
    // Events of other kinds are passed over without a warning.
    if (MemberText(*event, "msg") != "keyboard") return;
    std::optional<double> fraction = ParseDouble(MemberText(*event, "height"));
    if (!fraction) {
        engine::Log::Warning("NativeManager: dropped a keyboard event whose height is not a number");
        return;
    }
    engine::Engine* current = engine::Engine::current();
    if (!current) return;
    const double screenHeight = current->screen().height;
    // The height arrives as a fraction of the screen and is cut to whole pixels: 0.25 of a screen
    // 2402 high is 600.5, kept as 600.
    const double pixels = std::trunc(*fraction * screenHeight);
    // Tested before the cast, since converting a double that does not fit into an int is undefined
    // in C++. The last good height stays.
    if (pixels < std::numeric_limits<int>::min() || pixels > std::numeric_limits<int>::max()) {
        engine::Log::Warning("NativeManager: dropped a keyboard height out of range");
        return;
    }
    _keyboardHeight = static_cast<int>(pixels);
}

int NativeManager::GetKeyboardHeight() {
    engine::Log::Warning("NativeManager: the keyboard height cannot be measured without a player view");
    return 0;
}

// ---- the key/value store

engine::Task<std::string> NativeManager::GetNativeAppDataAsync(std::string a_strKey) {
    // The flag and the result are owned by both the task and the filed callback. The callback
    // stays in _DicCallbacks after its answer, so a second answer may still write to them when the
    // task is long over; references to locals would dangle.
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<std::string>();
    HKeyValueData request = BeginRequest(
        [done, result](std::string a_value) {
            *result = std::move(a_value);
            *done = true;
        },
        a_strKey);
    SendRequest("GetNativeAppData", request, SelfAnswer("GetNativeAppData"));
    co_await AwaitFlag(done);
    co_return *result;
}

void NativeManager::GetNativeAppData(const std::string& a_strKey, ValueCallback a_cb) {
    if (!a_cb) return;
    // The callback gets the text wrapped as an HValue, made from "" when the call was not taken.
    HKeyValueData request = BeginRequest(
        [cb = std::move(a_cb)](std::string a_value) { cb(HValue(std::move(a_value))); }, a_strKey);
    SendRequest("GetNativeAppData", request, SelfAnswer("GetNativeAppData"));
}

// The other overloads end here with their value as text. There is no cbid, so no answer is
// expected and the caller is not told whether the value arrived.
void NativeManager::SetNativeAppData(const std::string& a_strKey, const std::string& a_strValue) {
    HKeyValueData request;
    request.SetChild("key", a_strKey);
    request.SetChild("value", a_strValue);
    CallNative("SetNativeAppData", request.ToJsonString());
}

void NativeManager::SetNativeAppData(const std::string& a_strKey, bool a_bValue) {
    // The std::string must be spelled out: a bare "1" is a const char*, which C++ converts to bool
    // before it considers std::string, so the call would choose this same overload and recurse
    // without end.
    SetNativeAppData(a_strKey, std::string(a_bValue ? "1" : "0"));
}

void NativeManager::SetNativeAppData(const std::string& a_strKey, int a_nValue) {
    SetNativeAppData(a_strKey, std::to_string(a_nValue));
}

void NativeManager::SetNativeAppData(const std::string& a_strKey, float a_fValue) {
    // Keeps the float type for the shortest text; std::to_string would write 0.1f as "0.100000"
    // and lose small values altogether.
    SetNativeAppData(a_strKey, ShortestText(a_fValue));
}

void NativeManager::SetNativeAppData(const std::string& a_strKey, double a_dValue) {
    SetNativeAppData(a_strKey, ShortestText(a_dValue));
}

void NativeManager::SetNativeAppData(const std::string& a_strKey, DateTime a_value) {
    SetNativeAppData(a_strKey, HString::ToDateTimeToA(a_value));
}

// ---- cached getters

engine::Task<std::string> NativeManager::GetLocaleAsync() {
    // Only a locale already received is answered at once. Calls made before the first answer each
    // send a request of their own.
    if (!m_localeCur.empty()) co_return m_localeCur;
    auto done = std::make_shared<bool>(false);
    GetLocale([done](std::string a_value) {
        // "" is not kept, so the next call asks again.
        if (!a_value.empty()) m_localeCur = std::move(a_value);
        *done = true;
    });
    co_await AwaitFlag(done);
    // Reads the cache and not the answer, so an empty answer gives "" here as long as no other
    // call has filled it.
    co_return m_localeCur;
}

// Asks the side each time and leaves m_localeCur alone; keeping the answer is the work of
// GetLocaleAsync.
void NativeManager::GetLocale(TextCallback a_cb) {
    HKeyValueData request = BeginRequest(std::move(a_cb));
    SendRequest("GetLocale", request, SelfAnswer("GetLocale"));
}

// An integer answer: 0 when the text is not a number.
void NativeManager::RequestInt(const char* a_szFunc, IntCallback a_cb) {
    // The caller's callback may be empty and is tested when the answer comes, so the request is
    // sent either way.
    HKeyValueData request = BeginRequest([cb = std::move(a_cb)](std::string a_value) {
        if (cb) cb(ParseInt(a_value).value_or(0));
    });
    SendRequest(a_szFunc, request, SelfAnswer(a_szFunc));
}

// The cached value, or the answer of a request; only a useful value (1 or more) is cached.
engine::Task<int> NativeManager::CachedIntAsync(const char* a_szFunc, int& a_nCache) {
    // a_nCache must refer to something that outlives the request, as the members passed below do:
    // the task and the callback left in _DicCallbacks both go on using the reference. An answer of
    // 30 is stored and later calls return it without asking; an answer of 0 leaves the cache as it
    // was, and the next call asks again.
    if (a_nCache >= 1) co_return a_nCache;
    auto done = std::make_shared<bool>(false);
    RequestInt(a_szFunc, [done, &a_nCache](int a_nValue) {
        if (a_nValue >= 1) a_nCache = a_nValue;
        *done = true;
    });
    co_await AwaitFlag(done);
    co_return a_nCache;
}

engine::Task<int> NativeManager::GetSDKIntAsync() { return CachedIntAsync("GetSDKInt", m_sdkInt); }

void NativeManager::GetSDKInt(IntCallback a_cb) { RequestInt("GetSDKInt", std::move(a_cb)); }

engine::Task<int> NativeManager::GetStatusBarHeightAsync() {
    return CachedIntAsync("GetStatusBarHeight", m_statusBarHeightCur);
}

void NativeManager::GetStatusBarHeight(IntCallback a_cb) {
    RequestInt("GetStatusBarHeight", std::move(a_cb));
}

// ---- settings, topics, widgets

void NativeManager::SubscribeTopic(const std::string& a_strTopic) {
    // The topic goes as bare text, not as a JSON object.
    CallNative("SubscribeTopic", a_strTopic);
}

void NativeManager::UnsubscribeTopic(const std::string& a_strTopic) {
    CallNative("UnsubscribeTopic", a_strTopic);
}

void NativeManager::SetPushYn(bool a_bOn, const std::string& a_strToken, bool a_bForceUpdate) {
    // Sends only a change from the last value recorded. With nothing recorded the last one counts
    // as off, so a first call with false sends nothing. The token is not compared: a new token
    // with the same setting needs a_bForceUpdate.
    if (a_bOn == DataManager::GetBool("LAST_SENT_PUSH_YN", false) && !a_bForceUpdate) return;
    DataManager::SetBool("LAST_SENT_PUSH_YN", a_bOn);
    HKeyValueData request;
    request.SetChild("on", a_bOn ? "Y" : "N");
    request.SetChild("token", a_strToken);
    CallNative("SetPushYn", request.ToJsonString());
}

void NativeManager::UpdateAppWidgets() { CallNative("UpdateAppWidgets", ""); }

void NativeManager::GetBatterySaveMode(TextCallback a_cb) {
    HKeyValueData request = BeginRequest(std::move(a_cb));
    SendRequest("GetBatterySaveMode", request, SelfAnswer("GetBatterySaveMode"));
}

void NativeManager::RequestBatterySaveMode() { CallNative("RequestBatterySaveMode"); }

void NativeManager::GetSystemAlertWindowSetting(TextCallback a_cb) {
    HKeyValueData request = BeginRequest(std::move(a_cb));
    SendRequest("GetSystemAlertWindowSetting", request, SelfAnswer("GetSystemAlertWindowSetting"));
}

void NativeManager::OpenSystemAlertWindowSetting() { CallNative("OpenSystemAlertWindowSetting"); }

void NativeManager::OpenNFCSetting() { CallNative("OpenNFCSetting"); }

engine::Task<bool> NativeManager::IsBLEEnableAsync() {
    auto done = std::make_shared<bool>(false);
    // Shared with the callback for the same reason as in GetNativeAppDataAsync.
    auto result = std::make_shared<bool>(false);
    IsBLEEnable([done, result](bool a_bOn) {
        *result = a_bOn;
        *done = true;
    });
    co_await AwaitFlag(done);
    co_return *result;
}

void NativeManager::IsBLEEnable(BoolCallback a_cb) {
    HKeyValueData request = BeginRequest([cb = std::move(a_cb)](std::string a_value) {
        // Exactly "1" means on; "", "0", "true" and "11" all mean off.
        if (cb) cb(a_value.size() == 1 && a_value[0] == '1');
    });
    SendRequest("IsBLEEnable", request, SelfAnswer("IsBLEEnable"));
}

void NativeManager::RequestBLEEnable() { CallNative("RequestBLEEnable"); }

void NativeManager::RunRingtonePicker(const std::string& a_strSelectedUrl, TextCallback a_cb,
                                      const std::string& a_strPikerText) {
    // Without a callback the choice could go nowhere, so no picker is opened. When the call is not
    // taken, the callback gets "".
    if (!a_cb) return;
    HKeyValueData request = BeginRequest(std::move(a_cb));
    request.SetChild("selectedUri", a_strSelectedUrl);
    request.SetChild("message", a_strPikerText);
    SendRequest("RunRingtonePicker", request, SelfAnswer("RunRingtonePicker"));
}

void NativeManager::StartIntent(const std::string& a_strIntentName, const std::string& a_strIntentData) {
    HKeyValueData request;
    request.SetChild("IntentName", a_strIntentName);
    request.SetChild("IntentData", a_strIntentData);
    CallNative("StartIntent", request.ToJsonString());
}

// The result tells the caller whether the call was taken, so it can end the application in another
// way if not.
bool NativeManager::FinishApp() { return CallNative("FinishApp"); }

void NativeManager::ShowToast(const std::string& a_strMessage, int a_nDuration) {
    HKeyValueData request;
    request.SetChild("message", a_strMessage);
    request.SetChild("duration", std::to_string(a_nDuration));
    CallNative("ShowToast", request.ToJsonString());
}

// ---- pickers

std::pair<bool, DateTime> NativeManager::DecodeDatePicker(const std::string& a_strValue,
                                                          DateTime a_dateDefault) {
    // The day comes from the answer and the time of day from the default: with a default of
    // 2024-05-01 08:30 and an answer of 2024, 5, 9 the result is 2024-05-09 08:30. In every
    // failing case the default comes back with false, so the date is usable whatever the flag
    // says.
    std::optional<HKeyValueData> answer = ParseObject(a_strValue);
    if (!answer || MemberInt(*answer, "rc") != 1) return {false, a_dateDefault};
    std::optional<int> year = MemberInt(*answer, "year");
    std::optional<int> month = MemberInt(*answer, "month");
    std::optional<int> day = MemberInt(*answer, "day");
    if (!year || !month || !day) return {false, a_dateDefault};
    DateTime picked(*year, *month, *day, a_dateDefault.Hour(), a_dateDefault.Minute(), a_dateDefault.Second(),
                    a_dateDefault.Millisecond());
    // A day that is not on the calendar is no answer the caller could use.
    if (!picked.IsValid()) return {false, a_dateDefault};
    return {true, picked};
}

std::pair<bool, DateTime> NativeManager::DecodeTimePicker(const std::string& a_strValue,
                                                          DateTime a_dateDefault) {
    // The mirror of DecodeDatePicker: the default gives the day, the seconds and the milliseconds.
    // A default of 2024-05-01 08:30:15 and an answer of 7 and 5 give 07:05:15 on the same day.
    std::optional<HKeyValueData> answer = ParseObject(a_strValue);
    if (!answer || MemberInt(*answer, "rc") != 1) return {false, a_dateDefault};
    std::optional<int> hour = MemberInt(*answer, "hour");
    std::optional<int> minute = MemberInt(*answer, "minute");
    if (!hour || !minute) return {false, a_dateDefault};
    DateTime picked(a_dateDefault.Year(), a_dateDefault.Month(), a_dateDefault.Day(), *hour, *minute,
                    a_dateDefault.Second(), a_dateDefault.Millisecond());
    if (!picked.IsValid()) return {false, a_dateDefault};
    return {true, picked};
}

void NativeManager::OpenDatePicker(DateTime a_dateDefault, DateCallback a_cb) {
    // The default is copied into the callback because it is needed again when the answer comes, to
    // fill in the time of day or to stand as the result of a cancel.
    HKeyValueData request = BeginRequest([a_dateDefault, cb = std::move(a_cb)](std::string a_value) {
        auto [ok, date] = DecodeDatePicker(a_value, a_dateDefault);
        if (cb) cb(ok, date);
    });
    request.SetChild("dateDefault", HString::ToDateTimeToA(a_dateDefault));
    SendRequest("OpenDatePicker", request, SelfAnswer("OpenDatePicker"));
}

void NativeManager::OpenDatePicker(DateTime a_dateDefault, DateTime a_dateMax, DateCallback a_cb) {
    HKeyValueData request = BeginRequest([a_dateDefault, cb = std::move(a_cb)](std::string a_value) {
        auto [ok, date] = DecodeDatePicker(a_value, a_dateDefault);
        if (cb) cb(ok, date);
    });
    request.SetChild("dateDefault", HString::ToDateTimeToA(a_dateDefault));
    // The limit goes to the side for its dialog; DecodeDatePicker takes any day on the calendar.
    request.SetChild("dateMax", HString::ToDateTimeToA(a_dateMax));
    SendRequest("OpenDatePicker", request, SelfAnswer("OpenDatePicker"));
}

void NativeManager::OpenTimePicker(DateTime a_dateDefault, DateCallback a_cb) {
    // The request has the same form as for a date; only the function name and the decoder differ.
    HKeyValueData request = BeginRequest([a_dateDefault, cb = std::move(a_cb)](std::string a_value) {
        auto [ok, date] = DecodeTimePicker(a_value, a_dateDefault);
        if (cb) cb(ok, date);
    });
    request.SetChild("dateDefault", HString::ToDateTimeToA(a_dateDefault));
    SendRequest("OpenTimePicker", request, SelfAnswer("OpenTimePicker"));
}

// ---- the outside ad network

void NativeManager::SetExtAdBannerListener(std::weak_ptr<ExtAdBannerListener> a_listener) {
    // Held weakly, so a listener may be destroyed without signing off. The banner code locks it at
    // the moment of each call and skips the call when it is gone.
    m_extAdListener = std::move(a_listener);
}

std::shared_ptr<ExtAdBannerListener> NativeManager::Listener() { return m_extAdListener.lock(); }

void NativeManager::ShowExtAdBanner(const std::string& a_strApiKey, const std::string& a_strAppId,
                                    const std::string& a_strPackageName, int a_nTimer) {
    // Set before the call, so that an event coming straight back finds the request open.
    // OnExtBannerHandler closes it, or else the timer below does.
    m_bRequestingExtAdBanner = true;
    HKeyValueData request;
    request.SetChild("api_key", a_strApiKey);
    request.SetChild("app_id", a_strAppId);
    request.SetChild("package_name", a_strPackageName);
    request.SetChild("banner_timer", std::to_string(a_nTimer));
    CallNative("ShowExtAdBanner", request.ToJsonString());
    // No answer within a second (there is none off the phone): the banner is given up.
    HProcManager::RunOnMainThread(
        [] {
            if (!m_bRequestingExtAdBanner) return;
            // Closed before hiding, so a banner event that comes later is not announced as
            // visible.
            m_bRequestingExtAdBanner = false;
            HideExtAdBanner();
            if (auto listener = Listener()) listener->DisableExtBanner();
        },
        1.0, 0, "none");
}

void NativeManager::HideExtAdBanner() { CallNative("HideExtAdBanner"); }

// An error takes the banner down whether or not a request is open; any other event counts as a
// banner on show only while one is. Text that is not JSON changes nothing and leaves the decision
// to the timer in ShowExtAdBanner.
void NativeManager::OnExtBannerHandler(const std::string& a_jsonParam) {
    std::optional<HKeyValueData> event = ParseObject(a_jsonParam);
    if (!event) {
        engine::Log::Warning("NativeManager: dropped a banner event that is not JSON");
        return;
    }
    if (MemberText(*event, "isError") == "Y") {
        HProcManager::RunOnMainThread(
            [] {
                HideExtAdBanner();
                if (auto listener = Listener()) listener->DisableExtBanner();
            },
            0, 0, "none");
    } else if (m_bRequestingExtAdBanner) {
        HProcManager::RunOnMainThread(
            [] {
                if (auto listener = Listener()) listener->OnExtBannerVisible();
            },
            0, 0, "none");
    }
    // Closed here for both kinds of event, so that the timer finds the request settled and does
    // not hide a banner that has come.
    m_bRequestingExtAdBanner = false;
}

void NativeManager::ShowExtFad(const std::string& a_strApiKey, const std::string& a_strAppId,
                               const std::string& a_strPackageName, const std::string& a_strImeID,
                               double a_dImeBid) {
    HKeyValueData request;
    request.SetChild("api_key", a_strApiKey);
    request.SetChild("app_id", a_strAppId);
    request.SetChild("package_name", a_strPackageName);
    request.SetChild("ime_id", a_strImeID);
    // The bid goes as the shortest exact text: 0.25 is sent as "0.25".
    request.SetChild("ime_bid", ShortestText(a_dImeBid));
    CallNative("ShowExtFad", request.ToJsonString());
}

void NativeManager::ShowExtEndAd(const std::string& a_strApiKey, const std::string& a_strAppId,
                                 const std::string& a_strPackageName, const std::string& a_strImeID,
                                 double a_dImeBid, DataCallback a_cb) {
    // One callback is held at a time, so a new end ad replaces the one before. It is stored before
    // the call because the result may come during it.
    m_cbShowExtEndAd = std::move(a_cb);
    HKeyValueData request;
    request.SetChild("api_key", a_strApiKey);
    request.SetChild("app_id", a_strAppId);
    request.SetChild("package_name", a_strPackageName);
    request.SetChild("ime_id", a_strImeID);
    request.SetChild("ime_bid", ShortestText(a_dImeBid));
    if (CallNative("ShowExtEndAd", request.ToJsonString())) return;
    // When the call is not taken, the handler is fed an error result, so the caller learns of it
    // through the same callback as for an ad that was sent. share() can give null if the engine
    // has gone by then.
    HProcManager::RunOnMainThread(
        [] {
            if (NativeManager* component = share()) component->OnExtEndAdHandler(R"({"isError":"Y"})");
        },
        0, 0, "none");
}

void NativeManager::OnExtEndAdHandler(const std::string& a_jsonParam) {
    std::optional<HKeyValueData> result = ParseObject(a_jsonParam);
    if (!result) {
        engine::Log::Warning("NativeManager: dropped an end-ad result that is not JSON");
        return;
    }
    // Kept after it runs, as the side may rely on: one end ad can report more than one status.
    if (m_cbShowExtEndAd) {
        DataCallback cb = m_cbShowExtEndAd;  // the callback may replace itself
        cb(*result);
    }
}

// ---- the launch intent

int NativeData::Android::GetIntentIntExtra(const std::string& a_strName, int a_defaultValue) {
    return phone::LaunchIntent::GetIntExtra(a_strName, a_defaultValue);
}

}  // namespace vesko
